/*
 * Runs the plug-in's side of an editor whose web view lives in a helper process. OpenWithHelper
 * starts the helper, wraps its socket in a session, queues a hello frame and hands the session to
 * the host as its web view. Outgoing frames are appended to mOutgoing and written without blocking
 * by Flush, with mOutgoingStart marking what the socket has already taken. Pump, called repeatedly
 * by the host, flushes, reads and dispatches incoming frames, then ticks the host's timer. Ended
 * handles failures and helper closes by setting mFd to -1, which every method checks before
 * touching the socket, and EvaluateAndWait builds a blocking request and reply on the same pump
 * through mEvaluations.
 */
#include "formats/editor/editor_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "formats/editor/helper_process.h"
#include "formats/editor/helper_reaper.h"
#include "framework/plug_api_base.h"

namespace tl::editor {

namespace {

// How long a closed helper has to exit by itself before it is killed.
constexpr auto kCloseGrace = std::chrono::milliseconds(2000);
// A helper that stops reading is dropped rather than left to fill the host's memory.
constexpr std::size_t kMaxOutgoing = 64u << 20;
// The tick pace comes from the framework's timer interval; the same value caps each poll wait in
// EvaluateAndWait.
constexpr auto kTimerInterval = std::chrono::milliseconds(iplug::IPlugAPIBase::kTimerIntervalMs);

// Every failure the session reports becomes one prefixed line on standard error; nothing is thrown
// to the host.
void Report(const std::string& text) { std::fprintf(stderr, "TavrikLumeq: %s\n", text.c_str()); }

}  // namespace

std::unique_ptr<EditorSession> EditorSession::Open(iplug::HostInterface& host, unsigned long parentXid)
{
  return OpenWithHelper(host, parentXid, HelperPathBesideThisModule());
}

std::unique_ptr<EditorSession> EditorSession::OpenWithHelper(iplug::HostInterface& host, unsigned long parentXid,
                                                             const std::string& helperPath)
{
  HelperProcess process;
  std::string error;
  // When the helper cannot be spawned, no session is created and the caller gets nullptr, leaving
  // the plug-in without an editor.
  if (!StartHelper(helperPath, process, error))
  {
    Report("the editor cannot open: " + error);
    return nullptr;
  }
  // new is used because the constructor is private, which std::make_unique could not reach.
  std::unique_ptr<EditorSession> session(new EditorSession(host, process.pid, process.fd));
  HelloPayload hello;
  hello.parentWindow = parentXid;
  hello.width = host.Plug().GetEditorWidth();
  hello.height = host.Plug().GetEditorHeight();
  // The hello is queued before the host attaches the session, so it is the first frame the helper
  // reads; the helper quits on any other first frame.
  session->Send(FrameType::kHello, EncodeHello(hello));
  // Attaching lets the host load the page through LoadHTML, and those frames queue behind the
  // hello.
  host.OpenEditor(*session);
  return session;
}

EditorSession::EditorSession(iplug::HostInterface& host, pid_t pid, int fd)
  : mHost(host), mPid(pid), mFd(fd), mLastTick(std::chrono::steady_clock::now())
{
}

EditorSession::~EditorSession()
{
  // Detaching first keeps the host from calling into a web view that is being destroyed.
  if (mHost.Plug().GetWebView() == this)
    mHost.CloseEditor();
  if (mFd >= 0)
  {
    // The close frame is queued behind any unsent frames and flushed once without blocking;
    // shutdown then signals end of stream even if the close itself did not fit.
    Send(FrameType::kClose, {});
    // Whatever did not fit is dropped: the end of the stream closes the helper just as well.
    Flush();
    ::shutdown(mFd, SHUT_WR);
    ::close(mFd);
    mFd = -1;
  }
  // The helper ends by itself once it has read the close; the host's thread does not wait for it.
  ReapInBackground(mPid, kCloseGrace);
}

void EditorSession::Send(FrameType type, std::string_view payload)
{
  if (mFd < 0)
    return;
  // Only unsent bytes count: with 60 MiB pending and a 5 MiB payload, 65 MiB exceeds the 64 MiB
  // limit and the session ends instead of queueing more.
  if (mOutgoing.size() - mOutgoingStart + payload.size() > kMaxOutgoing)
    return Ended("the editor helper stopped reading", false);
  mOutgoing += EncodeFrame(type, payload);
  Flush();
}

void EditorSession::Flush()
{
  // A partial send only advances mOutgoingStart, so the remaining bytes stay in place for the next
  // Flush.
  while (mFd >= 0 && mOutgoingStart < mOutgoing.size())
  {
    const ssize_t n = ::send(mFd, mOutgoing.data() + mOutgoingStart, mOutgoing.size() - mOutgoingStart,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    // EINTR retries, EAGAIN leaves the rest for the next pump, and any other error or a
    // zero-length send ends the session.
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN)
      return;
    if (n <= 0)
      return Ended(std::string("the editor helper's connection broke: ") + std::strerror(errno), false);
    mOutgoingStart += static_cast<std::size_t>(n);
  }
  // The buffer is reset only when fully drained, so consumed bytes at the front stay until the
  // whole backlog is gone.
  if (mOutgoingStart == mOutgoing.size())
  {
    mOutgoing.clear();
    mOutgoingStart = 0;
  }
}

void EditorSession::Pump()
{
  Flush();
  // Reading before ticking means a visibility frame delivered in this pump already decides whether
  // the timer ticks.
  ReadAvailable();
  TickIfDue();
}

void EditorSession::TickIfDue()
{
  // Nobody sees the page: no analyser frames, and host changes wait in their queue.
  if (!mHostWindowShown)
    return;
  const auto now = std::chrono::steady_clock::now();
  // With a 50 ms interval, a pump 120 ms after the last tick ticks once and restarts the count
  // from now.
  if (now - mLastTick < kTimerInterval)
    return;
  // A late pump ticks once, not once per missed interval.
  mLastTick = now;
  ++mTicks;
  mHost.TickTimer();
}

void EditorSession::ReadAvailable()
{
  char buffer[65536];
  // Drains the socket until recv would block; Next yields frames until it has neither a frame nor
  // an error, and the loop then returns to recv for more bytes.
  while (mFd >= 0)
  {
    const ssize_t got = ::recv(mFd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0 && errno == EAGAIN)
      return;
    if (got <= 0)
      return Ended(got == 0 ? "the editor helper ended" : std::string("read: ") + std::strerror(errno), false);
    mReader.Append(buffer, static_cast<std::size_t>(got));
    for (;;)
    {
      FrameReader::Result next = mReader.Next();
      if (const auto* frame = std::get_if<Frame>(&next))
      {
        Dispatch(*frame);
        // A dispatched frame can end the session, as a helper-closed frame does through Ended, so
        // the descriptor is checked before reading on.
        if (mFd < 0)
          return;
        continue;
      }
      if (const auto* error = std::get_if<FrameReader::Error>(&next))
        return Ended("the editor helper sent something else than its protocol: " + error->reason, false);
      break;
    }
  }
}

void EditorSession::Dispatch(const Frame& frame)
{
  switch (frame.type)
  {
    case FrameType::kNavigationFinished:
      // The helper sends each flag as a single byte, 1 for true; any other payload counts as
      // false.
      mPageLoaded = frame.payload == std::string(1, '\1');
      mHost.EditorContentLoaded(mPageLoaded);
      return;
    case FrameType::kKeyboard:
      mPageHasKeyboard = frame.payload == std::string(1, '\1');
      return;
    case FrameType::kVisibility:
    {
      const bool shown = frame.payload == std::string(1, '\1');
      // Shown again: the next pump ticks, so the analyser is live at once.
      if (shown && !mHostWindowShown)
        mLastTick = std::chrono::steady_clock::now() - kTimerInterval;
      mHostWindowShown = shown;
      return;
    }
    case FrameType::kPageMessage:
      mHost.DeliverPageMessage(frame.payload.c_str());
      return;
    case FrameType::kHelperClosed:
      // A clean close is passed as expected and prints nothing; a failed one is reported.
      if (const std::optional<ClosedPayload> closed = DecodeClosed(frame.payload))
        return Ended(std::string(closed->reason), !closed->failed);
      return Ended("the editor helper closed with a malformed reason", false);
    case FrameType::kEvaluationResult:
      if (const std::optional<EvaluationResult> result = DecodeEvaluationResult(frame.payload))
      {
        // Only an id still waiting in mEvaluations is filled, so an answer after a timeout is
        // ignored; a failed evaluation removes its id, which EvaluateAndWait reads as an error.
        if (const auto it = mEvaluations.find(result->id); it != mEvaluations.end())
          it->second = result->ok ? std::optional<std::string>(std::string(result->text))
                                  : std::optional<std::string>(std::nullopt);
        if (!result->ok)
          mEvaluations.erase(result->id);
      }
      return;
    default:
      return;
  }
}

void EditorSession::Ended(const std::string& why, bool expected)
{
  // The first call closes mFd; any later call returns here, so teardown happens once.
  if (mFd < 0)
    return;
  ::close(mFd);
  mFd = -1;
  mOutgoing.clear();
  mOutgoingStart = 0;
  // If waitpid finds no exit yet, the background reaper gives the helper the grace period before
  // killing it.
  const std::string how = mPid > 0 ? ReapIfEnded(mPid) : std::string();
  if (how.empty())
    ReapInBackground(mPid, kCloseGrace);
  mPid = -1;
  if (!expected)
    Report("the editor closed: " + (why.empty() ? std::string("the editor helper ended") : why) +
           (how.empty() ? std::string() : " (" + how + ")"));
  // Detaching here leaves the plug-in running without an editor after the helper dies.
  if (mHost.Plug().GetWebView() == this)
    mHost.CloseEditor();
}

void EditorSession::LoadHTML(const char* html)
{
  if (html)
    Send(FrameType::kLoadHtml, html);
}

void EditorSession::EvaluateJavaScript(const char* script)
{
  if (!script)
    return;
  ++mScriptsSent;
  Send(FrameType::kEvaluateScript, script);
}

void EditorSession::Resize(int width, int height)
{
  // The helper gets the new size first, then onResizeRequest, if set, resizes the host's window.
  Send(FrameType::kSetSize, EncodeSize(width, height));
  if (onResizeRequest)
    onResizeRequest(width, height);
}

std::optional<std::string> EditorSession::EvaluateAndWait(std::string_view body, std::chrono::milliseconds timeout)
{
  const std::uint32_t id = mNextEvaluationId++;
  // An entry holding nullopt means still waiting; each call takes a fresh id.
  mEvaluations[id] = std::nullopt;
  Send(FrameType::kEvaluateAndReturn, EncodeEvaluationRequest(id, body));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Ends when the answer arrives, an error reply erases the id, the deadline passes, or the helper
  // ends.
  while (mFd >= 0)
  {
    const auto it = mEvaluations.find(id);
    if (it == mEvaluations.end())
      return std::nullopt;  // answered with an error
    if (it->second)
    {
      std::optional<std::string> result = std::move(it->second);
      mEvaluations.erase(it);
      return result;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd watch{mFd, POLLIN, 0};
    ::poll(&watch, 1, static_cast<int>(std::min<long long>(left.count(), kTimerInterval.count())));
    Pump();
  }
  // Erasing the id makes Dispatch ignore a late answer for it.
  mEvaluations.erase(id);
  return std::nullopt;
}

}  // namespace tl::editor
