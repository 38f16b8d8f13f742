// The editor in the host's X11 window: the editor helper's session embeds the
// page in the window the host gives, and the host's run loop drives it (a
// 50 ms timer and the session's descriptor). Size requests from the page go to
// the host's frame; the host's own resizes stay within the configured limits.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "formats/editor/editor_session.h"
#include "formats/vst3/vst3_editor_view.h"
#include "formats/vst3/vst3_plugin.h"

namespace tl::vst3 {

namespace {

constexpr TimerInterval kPumpIntervalMs = 50;

// Hosts may hand any rectangle, reversed or spanning the whole int range:
// the side is taken in 64 bits, then brought within the limits.
int SideWithin(int32 from, int32 to, int minSide, int maxSide)
{
  const std::int64_t side = std::int64_t{to} - std::int64_t{from};
  return static_cast<int>(std::clamp<std::int64_t>(side, minSide, maxSide));
}

// The far edge at from + side; where that passes the int range the rectangle
// moves back so that it ends at the range's end.
void PlaceSide(int32& from, int32& to, int side)
{
  const std::int64_t end = std::int64_t{from} + side;
  const std::int64_t limit = std::numeric_limits<int32>::max();
  if (end > limit)
  {
    to = static_cast<int32>(limit);
    from = static_cast<int32>(limit - side);
    return;
  }
  to = static_cast<int32>(end);
}

class X11EditorView final : public IPlugView, public linux_ui::IEventHandler, public linux_ui::ITimerHandler
{
public:
  explicit X11EditorView(Plugin& plugin) : mPlugin(plugin) { mPlugin.addRef(); }

  tresult TL_VST3_CALL queryInterface(const TUID queriedIid, void** obj) override
  {
    if (!obj)
      return kInvalidArgument;
    void* found = nullptr;
    if (FUnknown::kIid.Matches(queriedIid) || IPlugView::kIid.Matches(queriedIid))
      found = static_cast<IPlugView*>(this);
    else if (linux_ui::IEventHandler::kIid.Matches(queriedIid))
      found = static_cast<linux_ui::IEventHandler*>(this);
    else if (linux_ui::ITimerHandler::kIid.Matches(queriedIid))
      found = static_cast<linux_ui::ITimerHandler*>(this);
    *obj = found;
    if (!found)
      return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 TL_VST3_CALL addRef() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32 TL_VST3_CALL release() override
  {
    const uint32 left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
      delete this;
    return left;
  }

  tresult TL_VST3_CALL isPlatformTypeSupported(FIDString type) override
  {
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
  }

  tresult TL_VST3_CALL attached(void* parent, FIDString type) override
  {
    if (!parent || isPlatformTypeSupported(type) != kResultTrue || mSession)
      return kResultFalse;
    const auto lock = mPlugin.ControllerLock();
    mSession = editor::EditorSession::Open(mPlugin.Host(), reinterpret_cast<unsigned long>(parent));
    if (!mSession)
      return kResultFalse;
    mSession->onResizeRequest = [this](int width, int height) { AskHostToResize(width, height); };
    StartPumping();
    return kResultOk;
  }

  tresult TL_VST3_CALL removed() override
  {
    const auto lock = mPlugin.ControllerLock();
    StopPumping();
    mSession.reset();
    return kResultOk;
  }

  tresult TL_VST3_CALL onWheel(float) override { return kResultFalse; }
  // Keys a host forwards: while the user edits a field of the page, the page
  // has the X input focus and gets every key itself (Return and Tab included),
  // so the host must not act on them; otherwise none is the page's.
  tresult TL_VST3_CALL onKeyDown(char16, int16, int16) override { return PageKey(); }
  tresult TL_VST3_CALL onKeyUp(char16, int16, int16) override { return PageKey(); }

  tresult TL_VST3_CALL getSize(ViewRect* size) override
  {
    if (!size)
      return kInvalidArgument;
    auto& plug = mPlugin.Host().Plug();
    *size = ViewRect{0, 0, plug.GetEditorWidth(), plug.GetEditorHeight()};
    return kResultOk;
  }

  tresult TL_VST3_CALL onSize(ViewRect* newSize) override
  {
    if (!newSize)
      return kInvalidArgument;
    const iplug::Config& config = mPlugin.Host().Plug().GetConfig();
    const int width = SideWithin(newSize->left, newSize->right, config.plugMinWidth, config.plugMaxWidth);
    const int height = SideWithin(newSize->top, newSize->bottom, config.plugMinHeight, config.plugMaxHeight);
    // The editor follows the host's window; the host is not asked again.
    const auto lock = mPlugin.ControllerLock();
    mHostResizing = true;
    mPlugin.Host().Plug().Resize(width, height);
    mHostResizing = false;
    return kResultOk;
  }

  tresult TL_VST3_CALL onFocus(TBool) override { return kResultOk; }

  tresult TL_VST3_CALL setFrame(IPlugFrame* frame) override
  {
    StopPumping();
    if (mRunLoop)
      mRunLoop->release();
    mRunLoop = nullptr;
    if (mFrame)
      mFrame->release();
    mFrame = frame;
    if (!mFrame)
      return kResultOk;
    mFrame->addRef();
    void* runLoop = nullptr;
    if (mFrame->queryInterface(linux_ui::IRunLoop::kIid.bytes, &runLoop) == kResultOk)
      mRunLoop = static_cast<linux_ui::IRunLoop*>(runLoop);
    StartPumping();
    return kResultOk;
  }

  // The page sets its size; the host's window does not.
  tresult TL_VST3_CALL canResize() override { return kResultFalse; }

  tresult TL_VST3_CALL checkSizeConstraint(ViewRect* rect) override
  {
    if (!rect)
      return kInvalidArgument;
    const iplug::Config& config = mPlugin.Host().Plug().GetConfig();
    PlaceSide(rect->left, rect->right, SideWithin(rect->left, rect->right, config.plugMinWidth, config.plugMaxWidth));
    PlaceSide(rect->top, rect->bottom, SideWithin(rect->top, rect->bottom, config.plugMinHeight, config.plugMaxHeight));
    return kResultTrue;
  }

  void TL_VST3_CALL onFDIsSet(FileDescriptor) override { Pump(); }
  void TL_VST3_CALL onTimer() override { Pump(); }

private:
  ~X11EditorView()
  {
    removed();
    setFrame(nullptr);
    mPlugin.release();
  }

  tresult PageKey() const { return mSession && mSession->PageHasKeyboard() ? kResultTrue : kResultFalse; }

  void Pump()
  {
    const auto lock = mPlugin.ControllerLock();
    if (!mSession)
      return;
    mSession->Pump();
    // A helper that ended leaves nothing to watch.
    if (!mSession->Alive())
      StopPumping();
  }

  // Without a run loop from the host nothing drives the editor; it still shows.
  void StartPumping()
  {
    if (mPumping || !mRunLoop || !mSession || !mSession->Alive())
      return;
    mRunLoop->registerEventHandler(this, mSession->EventFd());
    mRunLoop->registerTimer(this, kPumpIntervalMs);
    mPumping = true;
  }

  void StopPumping()
  {
    if (mRunLoop && mPumping)
    {
      mRunLoop->unregisterTimer(this);
      mRunLoop->unregisterEventHandler(this);
    }
    mPumping = false;
  }

  void AskHostToResize(int width, int height)
  {
    if (mHostResizing || !mFrame)
      return;
    ViewRect size{0, 0, width, height};
    mFrame->resizeView(this, &size);
  }

  std::atomic<uint32> mRefCount{1};
  Plugin& mPlugin;
  IPlugFrame* mFrame = nullptr;
  linux_ui::IRunLoop* mRunLoop = nullptr;
  std::unique_ptr<editor::EditorSession> mSession;
  bool mPumping = false;
  bool mHostResizing = false;
};

}  // namespace

IPlugView* CreateEditorView(Plugin& plugin, FIDString name)
{
  // The one view this plug-in has: the editor.
  if (std::strcmp(name, "editor") != 0)
    return nullptr;
  return new X11EditorView(plugin);
}

}  // namespace tl::vst3
