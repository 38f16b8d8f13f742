#include "x_test_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace tl_test {

namespace {

pid_t Spawn(const std::string& path, const std::vector<std::string>& args, int passFd)
{
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (passFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, passFd, 3);
  pid_t pid = -1;
  const int result = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return result == 0 ? pid : -1;
}

}  // namespace

XvfbServer::XvfbServer()
{
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    return;
  // Keep the write end off descriptor 3, where dup2 would leave close-on-exec set.
  const int writeEnd = ::fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10);
  ::close(pipeFds[1]);
  mPid = Spawn("/usr/bin/Xvfb",
               {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, writeEnd);
  ::close(writeEnd);
  std::string number;
  for (;;)
  {
    pollfd watch{pipeFds[0], POLLIN, 0};
    if (mPid < 0 || ::poll(&watch, 1, 20000) <= 0)
      break;
    char c = 0;
    if (::read(pipeFds[0], &c, 1) != 1 || c == '\n')
      break;
    number.push_back(c);
  }
  ::close(pipeFds[0]);
  if (number.empty())
    return;
  mDisplayName = ":" + number;
  ::setenv("DISPLAY", mDisplayName.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
  if (mPid > 0)
  {
    ::kill(mPid, SIGTERM);
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR)
    {
    }
  }
}

PlainXWindow::PlainXWindow(int width, int height)
{
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay)
    return;
  const int screen = DefaultScreen(mDisplay);
  mWindow = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, BlackPixel(mDisplay, screen),
                                BlackPixel(mDisplay, screen));
  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
}

PlainXWindow::~PlainXWindow()
{
  if (!mDisplay)
    return;
  if (mWindow)
    XDestroyWindow(mDisplay, mWindow);
  XCloseDisplay(mDisplay);
}

void PlainXWindow::Sync()
{
  if (!mDisplay)
    return;
  XSync(mDisplay, False);
  while (XPending(mDisplay))
  {
    XEvent event;
    XNextEvent(mDisplay, &event);
  }
}

void PlainXWindow::MovePointer(int x, int y)
{
  if (!mDisplay)
    return;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
  XSync(mDisplay, False);
}

void PlainXWindow::Click(int x, int y)
{
  if (!mDisplay)
    return;
  MovePointer(x, y);
  XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
  XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
  XSync(mDisplay, False);
}

void PlainXWindow::Focus()
{
  if (!mDisplay)
    return;
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
  XSync(mDisplay, False);
}

void PlainXWindow::PressKeys(const std::initializer_list<const char*>& keys)
{
  if (!mDisplay)
    return;
  for (const char* key : keys)
  {
    const KeyCode code = XKeysymToKeycode(mDisplay, XStringToKeysym(key));
    XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
  }
  XSync(mDisplay, False);
}

int RunProgram(const std::string& path, const std::initializer_list<std::string>& args)
{
  const pid_t pid = Spawn(path, std::vector<std::string>(args), -1);
  if (pid < 0)
    return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tl_test
