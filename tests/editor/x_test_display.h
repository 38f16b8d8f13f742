#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include <sys/types.h>

typedef struct _XDisplay Display;

namespace tl_test {

// A private X server (Xvfb) for one test program: it takes a free display
// number of its own and DISPLAY points at it while it runs.
class XvfbServer
{
public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return !mDisplayName.empty(); }
  const std::string& DisplayName() const { return mDisplayName; }

  // Starts a real window manager (openbox) on the server, as on a desktop,
  // and waits until it manages the screen; false when it cannot.
  bool StartWindowManager();

private:
  pid_t mPid = -1;
  pid_t mWindowManager = -1;
  std::string mDisplayName;
  // Open while the server runs: the X server hands a closed connection's window
  // ids to the next client, and openbox, still finishing with the probe window
  // it was shown, would give a host's new window that id's old geometry.
  Display* mProbeConnection = nullptr;
  bool mWindowManagerReady = false;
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

// A GTK host's plug-in window, as Ardour's and Audacity's are: a top-level
// window the window manager manages and focuses, a strip of the host's own
// (y < kHeaderHeight) above the window the plug-in's editor goes into, and
// the X input focus on a 1x1 focus window of the host's own (GTK answers the
// window manager's WM_TAKE_FOCUS so), which is not an ancestor of the editor.
// Every key that reaches the host is recorded.
class GtkLikeHostWindow
{
public:
  static constexpr int kHeaderHeight = 40;

  GtkLikeHostWindow(int width, int height);
  ~GtkLikeHostWindow();
  GtkLikeHostWindow(const GtkLikeHostWindow&) = delete;
  GtkLikeHostWindow& operator=(const GtkLikeHostWindow&) = delete;

  // The window the editor is embedded in.
  unsigned long EditorParent() const { return mEditorParent; }
  unsigned long TopLevel() const { return mTopLevel; }
  // Handles pending events: answers the window manager, records keys.
  void Sync();
  // Whether the host's top-level or its focus window holds the X input focus.
  bool HasKeyboard();
  // Clicks the host's header until the window manager has given it the focus,
  // as a user brings a window to the front; pump runs the host's event loops.
  bool Activate(const std::function<void()>& pump);
  // Whether the X input focus is in the editor (its window or one inside it).
  bool EditorHasKeyboard();
  // The names of the keys the host received (X key names, "Return", "7").
  const std::vector<std::string>& KeysReceived() const { return mKeys; }

  // Real input through the server (XTest); x, y in the editor's coordinates,
  // or in the host's header for ClickHeader.
  void Click(int x, int y);
  void ClickHeader(int x, int y);
  void PressKeys(const std::initializer_list<const char*>& keys);

  // Hides and shows the top-level as Ardour does with a plug-in window
  // (the editor's window stays mapped, but is no longer viewable).
  void Hide();
  void Show();
  // Whether the editor's window in EditorParent is mapped (it may still be
  // unviewable, when the host's window is hidden).
  bool EditorMapped();

private:
  void ClickAt(unsigned long window, int x, int y);
  bool OnScreen();
  // Where the X input focus is, once pending events are handled.
  unsigned long FocusedWindow();

  Display* mDisplay = nullptr;
  unsigned long mTopLevel = 0;
  unsigned long mFocusWindow = 0;
  unsigned long mEditorParent = 0;
  unsigned long mTakeFocus = 0;
  std::vector<std::string> mKeys;
};

// Runs a program (absolute path, no shell) and waits for it; its exit status, or -1.
int RunProgram(const std::string& path, const std::initializer_list<std::string>& args);

}  // namespace tl_test
