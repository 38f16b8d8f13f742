/*
 * Implements the helper's end of the socket to the plug-in. The constructor registers a GLib
 * descriptor watch that calls OnReadable on input, hang-up or error; ReadAvailable decodes frames
 * and passes each to the frame handler. The end handler is called when the peer closes, a read
 * fails or a frame is refused. mEnded then stops reading and makes Send fail. PeerIsParent checks
 * the inherited descriptor before a channel is built on it.
 */
#include "formats/editor/helper_channel.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <glib-unix.h>

namespace tl::editor {

HelperChannel::HelperChannel(int fd, FrameHandler onFrame, EndHandler onEnd)
  : mFd(fd), mOnFrame(std::move(onFrame)), mOnEnd(std::move(onEnd))
{
  mWatch = g_unix_fd_add(mFd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                         reinterpret_cast<GUnixFDSourceFunc>(&HelperChannel::OnReadable), this);
}

HelperChannel::~HelperChannel()
{
  if (mWatch)
    g_source_remove(mWatch);
}

int HelperChannel::OnReadable(int, unsigned, void* self)
{
  auto* channel = static_cast<HelperChannel*>(self);
  if (channel->ReadAvailable())
    return G_SOURCE_CONTINUE;
  // G_SOURCE_REMOVE drops the watch, so mWatch is zeroed to keep the destructor from removing it
  // again.
  channel->mWatch = 0;
  return G_SOURCE_REMOVE;
}

bool HelperChannel::ReadAvailable()
{
  char buffer[65536];
  // Each wake-up reads once; if more is pending, the watch fires again.
  const ssize_t got = ::recv(mFd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR))
    return true;
  if (got <= 0)
  {
    mEnded = true;
    mOnEnd(got == 0 ? "the plug-in closed the connection" : std::string("read: ") + std::strerror(errno), false);
    return false;
  }
  mReader.Append(buffer, static_cast<std::size_t>(got));
  for (;;)
  {
    FrameReader::Result next = mReader.Next();
    if (auto* frame = std::get_if<Frame>(&next))
    {
      mOnFrame(*frame);
      if (mEnded)
        return false;
      continue;
    }
    if (auto* error = std::get_if<FrameReader::Error>(&next))
    {
      // Still able to tell the plug-in why.
      mOnEnd("refused input: " + error->reason, true);
      mEnded = true;
      return false;
    }
    return true;
  }
}

bool HelperChannel::Send(FrameType type, std::string_view payload)
{
  if (mEnded)
    return false;
  const std::string bytes = EncodeFrame(type, payload);
  std::size_t sent = 0;
  while (sent < bytes.size())
  {
    const ssize_t n = ::send(mFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    // A zero or failed send returns false without setting mEnded.
    if (n <= 0)
      return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool PeerIsParent(int fd, std::string& reason)
{
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
  {
    reason = "descriptor 3 is not a stream socket";
    return false;
  }
  ucred peer{};
  length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
  {
    reason = "descriptor 3 has no peer credentials";
    return false;
  }
  // The peer's process and user must both match, so a socket handed in by any other process is
  // refused.
  if (peer.pid != ::getppid() || peer.uid != ::getuid())
  {
    reason = "the other end of descriptor 3 is not the parent process";
    return false;
  }
  return true;
}

}  // namespace tl::editor
