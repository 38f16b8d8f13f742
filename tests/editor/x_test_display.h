#pragma once

#include <string>
#include <sys/types.h>

typedef struct _XDisplay Display;

namespace tl_test {

// A private X server (Xvfb) for one test program: it picks a free display
// number itself (-displayfd) and DISPLAY points at it while it runs.
class XvfbServer
{
public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return !mDisplayName.empty(); }
  const std::string& DisplayName() const { return mDisplayName; }

private:
  pid_t mPid = -1;
  std::string mDisplayName;
};

// A plain X11 window, as a host's editor frame would be: no toolkit, no XEmbed.
class PlainXWindow
{
public:
  PlainXWindow(int width, int height);
  ~PlainXWindow();
  PlainXWindow(const PlainXWindow&) = delete;
  PlainXWindow& operator=(const PlainXWindow&) = delete;

  unsigned long Id() const { return mWindow; }
  // Handles pending events so the server's state stays current.
  void Sync();

  // Real input through the server (XTest), as a user's mouse and keyboard give it.
  // x, y are in the window's coordinates; keys are X key names ("2", "Return").
  void Click(int x, int y);
  // Moves the pointer without pressing a button, as a user's hover does.
  void MovePointer(int x, int y);
  // Gives this window the keyboard focus, as a window manager does for a host's focused window.
  void Focus();
  void PressKeys(const std::initializer_list<const char*>& keys);

private:
  Display* mDisplay = nullptr;
  unsigned long mWindow = 0;
};

// Runs a program (absolute path, no shell) and waits for it; its exit status, or -1.
int RunProgram(const std::string& path, const std::initializer_list<std::string>& args);

}  // namespace tl_test
