// tavriklumeq-editor: the editor page's web view, out of the host's process.
// Started by the plug-in with its end of a socket as descriptor 3; speaks only
// the editor protocol, and only with its parent. Ends when the plug-in closes
// the editor or goes away.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "formats/editor/editor_protocol.h"
#include "formats/editor/helper_channel.h"
#include "formats/editor/helper_web_view.h"

namespace {

using namespace tl::editor;

constexpr int kChannelFd = 3;

class Helper
{
public:
  Helper()
    : mChannel(
        kChannelFd, [this](const Frame& frame) { OnFrame(frame); },
        [this](const std::string& reason, bool refused) { Quit(reason, refused); })
  {
  }

  ~Helper() { mView.reset(); }

  int ExitCode() const { return mExitCode; }

private:
  void OnFrame(const Frame& frame)
  {
    if (mQuitting)
      return;
    if (!mView && frame.type != FrameType::kHello)
      return Quit("refused input: the first frame was not a greeting", true);
    switch (frame.type)
    {
      case FrameType::kHello:
        return Start(frame.payload);
      case FrameType::kLoadHtml:
        return mView->LoadHtml(frame.payload);
      case FrameType::kEvaluateScript:
        return mView->EvaluateScript(frame.payload);
      case FrameType::kSetSize:
        if (const std::optional<SizePayload> size = DecodeSize(frame.payload))
          return mView->SetSize(size->width, size->height);
        return Quit("refused input: bad window size", true);
      case FrameType::kClose:
        return Quit("", false);
      case FrameType::kEvaluateAndReturn:
        if (const std::optional<EvaluationRequest> request = DecodeEvaluationRequest(frame.payload))
          return mView->EvaluateAndReturn(request->id, request->body);
        return Quit("refused input: bad evaluation request", true);
      default:
        return Quit("refused input: frame of the wrong direction", true);
    }
  }

  void Start(const std::string& payload)
  {
    if (mView)
      return Quit("refused input: a second greeting", true);
    const std::optional<HelloPayload> hello = DecodeHello(payload);
    if (!hello)
      return Quit("refused input: not our protocol's greeting", true);
    HelperWebView::Events events;
    events.navigationFinished = [this](bool ok) {
      mChannel.Send(FrameType::kNavigationFinished, std::string(1, ok ? '\1' : '\0'));
    };
    events.pageMessage = [this](const std::string& json) { mChannel.Send(FrameType::kPageMessage, json); };
    events.evaluationResult = [this](std::uint32_t id, bool ok, const std::string& text) {
      mChannel.Send(FrameType::kEvaluationResult, EncodeEvaluationResult(id, ok, text));
    };
    events.ended = [this](const std::string& reason, bool failed) { Quit(reason, failed); };
    events.keyboard = [this](bool taken) { mChannel.Send(FrameType::kKeyboard, std::string(1, taken ? '\1' : '\0')); };
    events.visibility = [this](bool shown) {
      mChannel.Send(FrameType::kVisibility, std::string(1, shown ? '\1' : '\0'));
    };
    mView = std::make_unique<HelperWebView>(hello->parentWindow, hello->width, hello->height, std::move(events));
    if (!mView->WindowError().empty())
      Quit(mView->WindowError(), true);
  }

  // Tells the plug-in why (when it is still there) and leaves the main loop.
  void Quit(const std::string& reason, bool failed)
  {
    if (mQuitting)
      return;
    mQuitting = true;
    if (failed)
      mExitCode = 1;
    mChannel.Send(FrameType::kHelperClosed, EncodeClosed(failed, reason));
    gtk_main_quit();
  }

  HelperChannel mChannel;
  std::unique_ptr<HelperWebView> mView;
  bool mQuitting = false;
  int mExitCode = 0;
};

}  // namespace

int main(int argc, char**)
{
  std::string reason;
  if (argc != 1 || !PeerIsParent(kChannelFd, reason))
  {
    std::fprintf(stderr, "tavriklumeq-editor: %s; this program is started by the TavrikLumeq plug-in only\n",
                 argc != 1 ? "no arguments are taken" : reason.c_str());
    return 2;
  }
  // WebKit's own processes must not inherit the channel.
  ::fcntl(kChannelFd, F_SETFD, FD_CLOEXEC);

  // Embedding needs X11 window ids.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr))
  {
    const std::string text = "no X11 display";
    const std::string frame = EncodeFrame(FrameType::kHelperClosed, EncodeClosed(true, text));
    [[maybe_unused]] const ssize_t ignored = ::write(kChannelFd, frame.data(), frame.size());
    return 1;
  }
  // The host's window can vanish under ours at any moment; a request that then
  // fails must not end the helper (the default X error handler exits).
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  Helper helper;
  gtk_main();
  return helper.ExitCode();
}
