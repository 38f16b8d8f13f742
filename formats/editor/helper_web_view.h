#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tl::editor {

// The page's web view in a window of its own or embedded in a foreign X11
// window. Everything runs on the GTK main thread.
class HelperWebView
{
public:
  struct Events
  {
    std::function<void(bool ok)> navigationFinished;
    std::function<void(const std::string& json)> pageMessage;
    std::function<void(std::uint32_t id, bool ok, const std::string& text)> evaluationResult;
    // The window went away (its parent was destroyed, or the user closed it:
    // not a failure) or the page's web process ended (a failure).
    std::function<void(const std::string& reason, bool failed)> ended;
    // The page took the keyboard for a field (true) or gave it back (false).
    std::function<void(bool taken)> keyboard;
    // The host's window became viewable (true) or hidden (false).
    std::function<void(bool shown)> visibility;
  };

  HelperWebView(std::uint64_t parentWindow, int width, int height, Events events);
  ~HelperWebView();
  HelperWebView(const HelperWebView&) = delete;
  HelperWebView& operator=(const HelperWebView&) = delete;

  void LoadHtml(const std::string& html);
  void EvaluateScript(std::string_view script);
  void EvaluateAndReturn(std::uint32_t id, std::string_view body);
  void SetSize(int width, int height);
  // Why the window could not be made; "" when it stands.
  const std::string& WindowError() const { return mWindowError; }

private:
  friend struct HelperWebViewSignals;

  void Ended(const std::string& reason, bool failed);
  void OnFieldFocus(bool fieldFocused);
  void WatchAncestors();
  // reparented: the window manager may have put a frame around the host's window.
  void HostWindowChanged(bool reparented);
  bool PointerInside() const;
  // blurField: the page's field leaves editing too (the pointer left the editor).
  void GiveKeyboardBack(bool blurField);

  Events mEvents;
  GtkWidget* mWindow = nullptr;
  WebKitWebView* mView = nullptr;
  bool mEmbedded = false;
  bool mWindowGone = false;
  std::string mWindowError;
  bool mLoading = false;
  bool mLoadFailed = false;
  bool mEnded = false;
  // The user clicked into the page and the keyboard has not been taken for it yet.
  bool mUserClicked = false;
  bool mHasKeyboard = false;
  // The X window that had the input focus when the editor took it.
  unsigned long mHostFocus = 0;
  // The host's window the editor is embedded in (0: a window of its own).
  unsigned long mParent = 0;
  bool mShown = true;
  unsigned mHiddenCheck = 0;
  // Outstanding evaluations hold this so their answers after destruction are dropped.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace tl::editor
