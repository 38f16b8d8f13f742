#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "formats/editor/editor_protocol.h"

namespace tl::editor {

// The helper's end of the socket to the plug-in, watched from the GTK main loop.
class HelperChannel
{
public:
  using FrameHandler = std::function<void(const Frame&)>;
  // The plug-in went away, or sent something that is not our protocol.
  using EndHandler = std::function<void(const std::string& reason, bool refused)>;

  HelperChannel(int fd, FrameHandler onFrame, EndHandler onEnd);
  ~HelperChannel();
  HelperChannel(const HelperChannel&) = delete;
  HelperChannel& operator=(const HelperChannel&) = delete;

  // Blocks until sent: the plug-in reads whenever its host pumps the editor.
  // False once the plug-in has gone.
  bool Send(FrameType type, std::string_view payload);

private:
  static int OnReadable(int fd, unsigned condition, void* self);
  bool ReadAvailable();

  int mFd;
  unsigned mWatch = 0;
  bool mEnded = false;
  FrameReader mReader{Direction::kToHelper};
  FrameHandler mOnFrame;
  EndHandler mOnEnd;
};

// True when fd is a Unix stream socket whose other end belongs to this process's
// parent, running as the same user; else reason says why not.
bool PeerIsParent(int fd, std::string& reason);

}  // namespace tl::editor
