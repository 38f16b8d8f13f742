#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "formats/editor/editor_protocol.h"
#include "framework/host_interface.h"
#include "framework/web_view.h"

namespace tl::editor {

// One open editor: the web view lives in the helper process `tavriklumeq-editor`
// and this object is the plug-in's IWebView for it. Links no GTK or WebKit.
// Everything here runs on the host's user-interface thread.
class EditorSession final : public iplug::IWebView
{
public:
  // Starts the helper found beside the module that holds this code (never
  // through PATH or a shell), embeds its window in the X11 window parentXid
  // (0: a top-level window of its own), then attaches itself as the host's
  // web view so the page gets loaded. nullptr, after one line on standard
  // error, when the helper cannot be started; the plug-in keeps working.
  static std::unique_ptr<EditorSession> Open(iplug::HostInterface& host, unsigned long parentXid);
  // The same with the helper at an absolute path of the caller's choosing.
  static std::unique_ptr<EditorSession> OpenWithHelper(iplug::HostInterface& host, unsigned long parentXid,
                                                       const std::string& helperPath);

  // Closes the editor (host.CloseEditor) and tells the helper to close; returns
  // at once, the helper is reaped in the background (ReapInBackground).
  ~EditorSession() override;
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // Readable when the helper has something to deliver (for a host's run-loop
  // descriptor handler); -1 once it has ended.
  int EventFd() const { return mFd; }
  // Delivers the helper's events (navigation end, page messages) and ticks the
  // host's timer every 50 ms. Call it often: from effEditIdle, a run-loop timer
  // or descriptor handler. Never blocks.
  void Pump();
  // False once the helper has ended; the editor is then closed.
  bool Alive() const { return mFd >= 0; }
  bool PageLoaded() const { return mPageLoaded; }
  pid_t HelperPid() const { return mPid; }
  // The host's timer ticks so far; tests count ticks rather than wall time.
  std::uint64_t Ticks() const { return mTicks; }
  // Scripts sent to the page so far (values, analyser frames ...).
  std::uint64_t ScriptsSent() const { return mScriptsSent; }
  // Whether the host's window holding the editor is viewable. While it is
  // not, the timer does not tick: the page gets no analyser frames and draws
  // nothing; host changes wait in the framework's queue until it is shown.
  bool HostWindowShown() const { return mHostWindowShown; }
  // Whether the page has the keyboard: the user is editing a field of it, and
  // every key goes to the page.
  bool PageHasKeyboard() const { return mPageHasKeyboard; }

  // The page asked for a new size (already within the configured limits); the
  // helper's window has it. The format resizes the host's window.
  std::function<void(int width, int height)> onResizeRequest;

  // For tests and benches: runs `body` in the page as the body of an async
  // function, pumping meanwhile, and returns the JSON of its result; nullopt
  // on a script error, a timeout, or a helper that ended.
  std::optional<std::string> EvaluateAndWait(std::string_view body, std::chrono::milliseconds timeout);

  // IWebView
  void LoadHTML(const char* html) override;
  void EvaluateJavaScript(const char* script) override;
  // The page hides its own overflow; the web view has nothing to switch.
  void EnableScroll(bool) override {}
  void Resize(int width, int height) override;

private:
  EditorSession(iplug::HostInterface& host, pid_t pid, int fd);

  void Send(FrameType type, std::string_view payload);
  // Writes what the socket takes now; the rest waits for the next pump.
  void Flush();
  void ReadAvailable();
  void Dispatch(const Frame& frame);
  // The helper is gone or broke the protocol: the editor closes, the plug-in carries on.
  void Ended(const std::string& why, bool expected);
  void TickIfDue();

  iplug::HostInterface& mHost;
  pid_t mPid;
  int mFd;
  FrameReader mReader{Direction::kFromHelper};
  std::string mOutgoing;
  std::size_t mOutgoingStart = 0;
  bool mPageLoaded = false;
  std::chrono::steady_clock::time_point mLastTick;
  std::uint64_t mTicks = 0;
  std::uint64_t mScriptsSent = 0;
  bool mHostWindowShown = true;
  bool mPageHasKeyboard = false;
  std::uint32_t mNextEvaluationId = 1;
  std::map<std::uint32_t, std::optional<std::string>> mEvaluations;
};

}  // namespace tl::editor
