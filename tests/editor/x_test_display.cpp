/*
 * Starts a private Xvfb server and window manager for the editor tests and drives windows on it
 * with real input through XTest. XvfbServer claims a display number, waits for Xvfb to report
 * readiness through a pipe and sets DISPLAY. StartWindowManager then launches openbox and waits
 * until it actually maps a window. PlainXWindow and GtkLikeHostWindow each open their own
 * connection with XOpenDisplay(nullptr), so they reach this server only when built after it.
 * GtkLikeHostWindow imitates a host top-level with a header strip, an InputOnly focus window and a
 * parent for the editor, and its Sync answers focus requests and records pressed keys.
 */
#include "x_test_display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// Handed to posix_spawn so children inherit this process's environment, including DISPLAY once
// XvfbServer has set it.
extern char** environ;

namespace tl_test {

namespace {

// Runs `path` (a full path; PATH is not searched) with `args` as argv, args[0] being the program's
// name. When passFd >= 0 it is duplicated onto descriptor 3 in the child, where dup2 clears
// close-on-exec so the child keeps it. Returns the pid, or -1 when the spawn fails.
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

namespace {

// Starts Xvfb on `display` (":N"); the pid, or -1 when it did not come up
// (another server holds that display).
pid_t StartXvfbOn(const std::string& display)
{
  int pipeFds[2];
  // Both ends are close-on-exec so neither leaks into children; Xvfb gets only the copy placed on
  // descriptor 3.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0)
    return -1;
  // Keep the write end off descriptor 3, where dup2 would leave close-on-exec set.
  const int writeEnd = ::fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10);
  ::close(pipeFds[1]);
  // With -displayfd, Xvfb writes its display number and a newline to descriptor 3 once it accepts
  // connections; -noreset keeps it running when its last client disconnects.
  const pid_t pid = Spawn("/usr/bin/Xvfb",
                          {"Xvfb", display, "-displayfd", "3", "-screen", "0", "1280x1024x24",
                           "-nolisten", "tcp", "-noreset"},
                          writeEnd);
  ::close(writeEnd);
  // The parent's write end is closed by now, so if Xvfb exits without writing, the read sees end
  // of file at once instead of waiting out the poll.
  std::string ready;
  for (;;)
  {
    pollfd watch{pipeFds[0], POLLIN, 0};
    // Each byte is given up to 20 seconds; a timeout, a poll error or a failed spawn ends the loop
    // with whatever was read.
    if (pid < 0 || ::poll(&watch, 1, 20000) <= 0)
      break;
    char c = 0;
    // End of file or the newline ends the number: "123\n" leaves ready as "123".
    if (::read(pipeFds[0], &c, 1) != 1 || c == '\n')
      break;
    ready.push_back(c);
  }
  ::close(pipeFds[0]);
  // Nothing read means the server never became ready, for example because the display is taken; it
  // is stopped and reaped so no zombie stays behind.
  if (pid > 0 && ready.empty())
  {
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return -1;
  }
  return pid;
}

void DestroyWithConnection(Display* display, unsigned long window)
{
  if (!display)
    return;
  if (window)
    XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// Real key presses through the server (XTest), to whichever window has the focus.
void PressKeysOn(Display* display, const std::initializer_list<const char*>& keys)
{
  if (!display)
    return;
  for (const char* key : keys)
  {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
  XSync(display, False);
}

// Reads every event that has arrived; what handle sends goes out before it returns.
void HandlePendingEvents(Display* display, const std::function<void(const XEvent&)>& handle)
{
  if (!display)
    return;
  XSync(display, False);
  while (XPending(display))
  {
    XEvent event;
    XNextEvent(display, &event);
    handle(event);
  }
  XSync(display, False);
}

}  // namespace

// The first number comes from the pid, in 100..499, so tests running side by side start apart: pid
// 12345 gives 12345 % 400 = 345, first = 445, and :445 up to :494 are tried.
XvfbServer::XvfbServer()
{
  // Not "-displayfd" alone: two servers started at once by tests running side
  // by side may both pick the same free number and end up sharing one display.
  // A number of our own is taken under Xvfb's lock file, which only one wins.
  const int first = 100 + static_cast<int>(::getpid() % 400);
  for (int attempt = 0; attempt < 50 && mPid < 0; ++attempt)
  {
    char display[16];
    std::snprintf(display, sizeof display, ":%d", first + attempt);
    mPid = StartXvfbOn(display);
    if (mPid > 0)
      mDisplayName = display;
  }
  // DISPLAY is set only on success, so later XOpenDisplay(nullptr) calls in this process and its
  // children reach this server.
  if (mPid > 0)
    ::setenv("DISPLAY", mDisplayName.c_str(), 1);
}

// The first call does the work; once the probe connection exists, later calls return that first
// result without waiting again, and openbox is spawned at most once. False when no server runs or
// openbox cannot be spawned.
bool XvfbServer::StartWindowManager()
{
  if (!Running())
    return false;
  if (mProbeConnection)
    return mWindowManagerReady;
  if (mWindowManager < 0)
    mWindowManager = Spawn("/usr/bin/openbox", {"openbox", "--sm-disable"}, -1);
  if (mWindowManager < 0)
    return false;
  Display* display = XOpenDisplay(mDisplayName.c_str());
  if (!display)
    return false;
  // A window manager that has taken the screen names itself on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  bool managing = false;
  // Up to 3000 polls 10 ms apart, about 30 seconds, for the root property to hold one window.
  for (int i = 0; i < 3000 && !managing; ++i)
  {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && data)
    {
      managing = count == 1;
      XFree(data);
    }
    if (!managing)
      ::usleep(10000);
  }
  // Named, it may still be starting and drop what it is asked meanwhile (a
  // window mapped then would stay unmapped): it is ready once it maps a window.
  bool mapped = false;
  if (managing)
  {
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    // The map request is repeated on each try because one sent while the window manager was still
    // starting may have been dropped.
    for (int i = 0; i < 300 && !mapped; ++i)
    {
      XMapWindow(display, probe);
      XSync(display, False);
      ::usleep(10000);
      XWindowAttributes attributes{};
      mapped = XGetWindowAttributes(display, probe, &attributes) && attributes.map_state == IsViewable;
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
  }
  // Kept open until the destructor even when not ready, so later calls return false without
  // retrying.
  mProbeConnection = display;
  mWindowManagerReady = mapped;
  return mapped;
}

// Closes the probe connection, then stops and reaps the window manager before the server it runs
// on.
XvfbServer::~XvfbServer()
{
  if (mProbeConnection)
    XCloseDisplay(mProbeConnection);
  if (mWindowManager > 0)
  {
    ::kill(mWindowManager, SIGTERM);
    int status = 0;
    while (::waitpid(mWindowManager, &status, 0) < 0 && errno == EINTR)
    {
    }
  }
  if (mPid > 0)
  {
    ::kill(mPid, SIGTERM);
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR)
    {
    }
  }
}

// Opens a black window at the root's origin. If no display can be opened, mDisplay stays null and
// every method below does nothing.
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
  DestroyWithConnection(mDisplay, mWindow);
}

void PlainXWindow::Sync()
{
  HandlePendingEvents(mDisplay, [](const XEvent&) {});
}

// Coordinates are relative to this window; XTest moves the pointer in root coordinates, hence the
// translation.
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

// A button-1 press and release at one point, flushed before returning.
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
  PressKeysOn(mDisplay, keys);
}

GtkLikeHostWindow::GtkLikeHostWindow(int width, int height)
{
  mDisplay = XOpenDisplay(nullptr);
  if (!mDisplay)
    return;
  const int screen = DefaultScreen(mDisplay);
  const unsigned long grey = 0x404040;
  // The top-level is kHeaderHeight taller than requested: a header strip on top, with
  // mEditorParent below it at y = kHeaderHeight.
  mTopLevel = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height + kHeaderHeight), 0, grey, grey);
  XSelectInput(mDisplay, mTopLevel, KeyPressMask | KeyReleaseMask | ButtonPressMask | FocusChangeMask | StructureNotifyMask);
  XStoreName(mDisplay, mTopLevel, "Host");
  // With WM_TAKE_FOCUS the window manager asks the client to set focus itself; Sync answers by
  // moving focus to mFocusWindow.
  Atom protocols[] = {XInternAtom(mDisplay, "WM_TAKE_FOCUS", False), XInternAtom(mDisplay, "WM_DELETE_WINDOW", False)};
  mTakeFocus = protocols[0];
  XSetWMProtocols(mDisplay, mTopLevel, protocols, 2);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(mDisplay, mTopLevel, &hints);
  // At the screen's corner, whole on the screen, wherever other windows are.
  XSizeHints position{};
  // USPosition marks the 0,0 position as the user's, which a window manager keeps rather than
  // placing the window itself.
  position.flags = USPosition;
  XSetWMNormalHints(mDisplay, mTopLevel, &position);
  XSetWindowAttributes attributes{};
  attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask;
  // A 1x1 InputOnly child outside the visible area that takes the keyboard focus and selects key
  // and focus events.
  mFocusWindow = XCreateWindow(mDisplay, mTopLevel, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  XMapWindow(mDisplay, mFocusWindow);
  mEditorParent = XCreateSimpleWindow(mDisplay, mTopLevel, 0, kHeaderHeight, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(mDisplay, mEditorParent);
  XMapWindow(mDisplay, mTopLevel);
  XSync(mDisplay, False);
}

GtkLikeHostWindow::~GtkLikeHostWindow()
{
  DestroyWithConnection(mDisplay, mTopLevel);
}

void GtkLikeHostWindow::Sync()
{
  HandlePendingEvents(mDisplay, [this](const XEvent& event) {
    // data.l[0] holds the protocol atom and data.l[1] the request's timestamp, which the focus
    // change reuses.
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == mTakeFocus)
      XSetInputFocus(mDisplay, mFocusWindow, RevertToParent, static_cast<Time>(event.xclient.data.l[1]));
    else if (event.type == KeyPress)
    {
      XKeyEvent key = event.xkey;
      // Index 0 gives the unshifted keysym; "?" is recorded when it has no name.
      const char* name = XKeysymToString(XLookupKeysym(&key, 0));
      mKeys.emplace_back(name ? name : "?");
    }
  });
}

unsigned long GtkLikeHostWindow::FocusedWindow()
{
  // Pending take-focus messages are answered first, so the focus read reflects them.
  Sync();
  Window focus = None;
  int revert = 0;
  XGetInputFocus(mDisplay, &focus, &revert);
  return focus;
}

bool GtkLikeHostWindow::HasKeyboard()
{
  if (!mDisplay)
    return false;
  const Window focus = FocusedWindow();
  // The window manager focuses the top-level on a click, GTK moves it on to its focus window.
  return focus == mFocusWindow || focus == mTopLevel;
}

bool GtkLikeHostWindow::Activate(const std::function<void()>& pump)
{
  if (!mDisplay)
    return false;
  // Polls for up to 30 seconds, running pump on every pass so the host and editor keep working
  // meanwhile.
  const auto start = std::chrono::steady_clock::now();
  bool moved = false;
  bool clicked = false;
  while (std::chrono::steady_clock::now() < start + std::chrono::seconds(30))
  {
    pump();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(mDisplay, mTopLevel, &attributes) || attributes.map_state != IsViewable)
      continue;
    // Framed and mapped: to the screen's corner, whole on the screen.
    if (!moved)
    {
      // Done once, on the first pass that finds the window viewable; the next pass re-reads its
      // attributes.
      XMoveWindow(mDisplay, mTopLevel, 0, 0);
      XSync(mDisplay, False);
      moved = true;
      continue;
    }
    if (HasKeyboard() && OnScreen())
      return true;
    // A window manager that does not focus new windows focuses one the user clicks.
    if (!clicked && std::chrono::steady_clock::now() > start + std::chrono::seconds(5) && OnScreen())
    {
      // Clicks the header's middle once after 5 seconds: with a width of 1080 that is x = 540.
      ClickHeader(attributes.width / 2, kHeaderHeight / 2);
      clicked = true;
    }
  }
  return false;
}

bool GtkLikeHostWindow::OnScreen()
{
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(mDisplay, mTopLevel, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child);
  XWindowAttributes root{}, top{};
  XGetWindowAttributes(mDisplay, DefaultRootWindow(mDisplay), &root);
  XGetWindowAttributes(mDisplay, mTopLevel, &top);
  // Only the window's own size is compared, without the window manager's frame.
  return x >= 0 && y >= 0 && x + top.width <= root.width && y + top.height <= root.height;
}

bool GtkLikeHostWindow::EditorHasKeyboard()
{
  if (!mDisplay)
    return false;
  // Walks up from the focused window until a parent is mEditorParent, so only windows inside the
  // editor count, not mEditorParent itself. Stops at None, PointerRoot or the root.
  for (Window window = FocusedWindow(); window != None && window != PointerRoot;)
  {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(mDisplay, window, &root, &parent, &children, &count))
      return false;
    if (children)
      XFree(children);
    if (parent == mEditorParent)
      return true;
    // Reaching the root's child without a match ends the walk.
    window = parent == root ? None : parent;
  }
  return false;
}

void GtkLikeHostWindow::ClickAt(unsigned long window, int x, int y)
{
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
  XTestFakeButtonEvent(mDisplay, 1, True, CurrentTime);
  XTestFakeButtonEvent(mDisplay, 1, False, CurrentTime);
  XSync(mDisplay, False);
}

void GtkLikeHostWindow::Click(int x, int y)
{
  if (!mDisplay)
    return;
  // The pointer is over the editor's own window (the window manager may still
  // be placing the host's) before the button goes down.
  for (int i = 0; i < 200; ++i)
  {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(mDisplay, mEditorParent, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
    XSync(mDisplay, False);
    Window root = 0, under = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(mDisplay, mEditorParent, &root, &under, &rootX, &rootY, &wx, &wy, &mask) && under != None &&
        wx == x && wy == y)
      break;
    ::usleep(10000);
  }
  ClickAt(mEditorParent, x, y);
}

void GtkLikeHostWindow::ClickHeader(int x, int y)
{
  if (mDisplay)
    ClickAt(mTopLevel, x, y);
}

void GtkLikeHostWindow::PressKeys(const std::initializer_list<const char*>& keys)
{
  PressKeysOn(mDisplay, keys);
}

void GtkLikeHostWindow::Hide()
{
  if (!mDisplay)
    return;
  // Unmaps the top-level and tells the window manager it is withdrawn; Show maps it again.
  XWithdrawWindow(mDisplay, mTopLevel, DefaultScreen(mDisplay));
  XSync(mDisplay, False);
}

void GtkLikeHostWindow::Show()
{
  if (!mDisplay)
    return;
  XMapWindow(mDisplay, mTopLevel);
  XSync(mDisplay, False);
}

bool GtkLikeHostWindow::EditorMapped()
{
  if (!mDisplay)
    return false;
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(mDisplay, mEditorParent, &root, &parent, &children, &count))
    return false;
  bool mapped = false;
  // Any child not unmapped counts, including one that is unviewable only because the host is
  // hidden.
  for (unsigned int i = 0; i < count && !mapped; ++i)
  {
    XWindowAttributes attributes{};
    mapped = XGetWindowAttributes(mDisplay, children[i], &attributes) && attributes.map_state != IsUnmapped;
  }
  if (children)
    XFree(children);
  return mapped;
}

// Runs the program and waits for it, retrying on EINTR. Returns its exit status, or -1 when it
// cannot start, waiting fails or it ended without exiting, such as by a signal.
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
