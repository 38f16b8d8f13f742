#include "formats/editor/helper_web_view.h"

#include <string>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <webkit2/webkit2.h>

namespace tl::editor {

namespace {

// What the framework adds to every document before the page's own scripts:
// the page's way to the plug-in, and no context menu.
constexpr const char* kDocumentStartScript =
  "function IPlugSendMsg(m) { webkit.messageHandlers.callback.postMessage(m); }\n"
  "document.addEventListener('contextmenu', function (e) { e.preventDefault(); });\n";

// Tells the helper whether a text field has the page's focus, once the focus
// has settled (a click on a field blurs and refocuses it within one event).
constexpr const char* kFieldFocusScript =
  "(function () {\n"
  "  const buttons = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'];\n"
  "  const isField = (e) => !!e && (e.isContentEditable || e.tagName === 'TEXTAREA' ||\n"
  "    (e.tagName === 'INPUT' && !buttons.includes(e.type)));\n"
  "  let pending = false;\n"
  "  const report = () => { pending = false;\n"
  "    webkit.messageHandlers.keyboard.postMessage(isField(document.activeElement)); };\n"
  "  const settle = () => { if (!pending) { pending = true; setTimeout(report, 0); } };\n"
  "  document.addEventListener('focusin', settle, true);\n"
  "  document.addEventListener('focusout', settle, true);\n"
  "})();\n";

constexpr const char* kBlankUri = "about:blank";
// Two analyser frames: the page is live again within that after the host shows it.
constexpr guint kHiddenCheckMs = 100;

struct Evaluation
{
  std::weak_ptr<bool> alive;
  HelperWebView* view;
  std::uint32_t id;
};

std::string ValueAsJson(JSCValue* value)
{
  if (!value || jsc_value_is_undefined(value))
    return "null";
  char* json = jsc_value_to_json(value, 0);
  std::string text = json ? json : "null";
  g_free(json);
  return text;
}

}  // namespace

struct HelperWebViewSignals
{
  static void LoadChanged(WebKitWebView*, WebKitLoadEvent event, HelperWebView* self)
  {
    if (event != WEBKIT_LOAD_FINISHED || !self->mLoading)
      return;
    self->mLoading = false;
    self->mEvents.navigationFinished(!self->mLoadFailed);
  }

  static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, HelperWebView* self)
  {
    self->mLoadFailed = true;
    return FALSE;
  }

  static void ScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, HelperWebView* self)
  {
    self->mEvents.pageMessage(ValueAsJson(webkit_javascript_result_get_js_value(result)));
  }

  // The page is a document of our own: it never navigates anywhere else or opens windows.
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               HelperWebView*)
  {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
      return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    {
      WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (uri && g_strcmp0(uri, kBlankUri) == 0)
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void FieldFocus(WebKitUserContentManager*, WebKitJavascriptResult* result, HelperWebView* self)
  {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    self->OnFieldFocus(value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value));
  }

  static gboolean PointerPressed(GtkWidget*, GdkEventButton* event, HelperWebView* self)
  {
    if (event->type == GDK_BUTTON_PRESS)
      self->mUserClicked = true;
    return FALSE;
  }

  static gboolean PointerLeft(GtkWidget*, GdkEventCrossing* event, HelperWebView* self)
  {
    // Only the pointer really leaving the editor: not into a child window, not
    // a grab (a drop-down list), not a drag that is still going on.
    constexpr guint kButtons = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK;
    if (event->mode == GDK_CROSSING_NORMAL && event->detail != GDK_NOTIFY_INFERIOR && !(event->state & kButtons) &&
        !self->PointerInside())
      self->GiveKeyboardBack(true);
    return FALSE;
  }

  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
  {
    return TRUE;
  }

  static void WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, HelperWebView* self)
  {
    self->Ended(reason == WEBKIT_WEB_PROCESS_CRASHED ? "the page's web process crashed"
                                                      : "the page's web process ended",
                true);
  }

  // The host destroyed its window (and ours with it) before closing the editor:
  // end before GTK works on a window that is gone.
  static GdkFilterReturn HostWindowGone(GdkXEvent* xevent, GdkEvent*, gpointer data)
  {
    auto* self = static_cast<HelperWebView*>(data);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->type == MapNotify || event->type == UnmapNotify || event->type == ReparentNotify)
      self->HostWindowChanged(event->type == ReparentNotify);
    if (event->type != DestroyNotify || !self->mWindow ||
        event->xdestroywindow.window != GDK_WINDOW_XID(gtk_widget_get_window(self->mWindow)))
      return GDK_FILTER_CONTINUE;
    self->mWindowGone = true;
    self->Ended("the host's window was destroyed", false);
    return GDK_FILTER_REMOVE;
  }

  static void WindowDestroyed(GtkWidget*, HelperWebView* self)
  {
    self->mWindow = nullptr;
    self->mView = nullptr;
    self->Ended("the editor window was destroyed", false);
  }

  static void Evaluated(GObject* view, GAsyncResult* result, gpointer data)
  {
    std::unique_ptr<Evaluation> request(static_cast<Evaluation*>(data));
    GError* error = nullptr;
    JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (request->alive.expired())
    {
      if (value)
        g_object_unref(value);
      g_clear_error(&error);
      return;
    }
    if (error)
    {
      const std::string message = error->message;
      g_error_free(error);
      request->view->mEvents.evaluationResult(request->id, false, message);
      return;
    }
    const std::string json = ValueAsJson(value);
    g_object_unref(value);
    request->view->mEvents.evaluationResult(request->id, true, json);
  }
};

HelperWebView::HelperWebView(std::uint64_t parentWindow, int width, int height, Events events)
  : mEvents(std::move(events))
{
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // A script run before the page's own, and the handler its messages go to.
  const auto addScript = [&](const char* script, const char* handler, GCallback received) {
    webkit_user_content_manager_add_script(
      content, webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_register_script_message_handler(content, handler);
    g_signal_connect(content, (std::string("script-message-received::") + handler).c_str(), received, this);
  };
  addScript(kDocumentStartScript, "callback", G_CALLBACK(HelperWebViewSignals::ScriptMessage));
  if (parentWindow != 0)
    addScript(kFieldFocusScript, "keyboard", G_CALLBACK(HelperWebViewSignals::FieldFocus));

  mView = WEBKIT_WEB_VIEW(
    g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(mView);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The editor shares the machine with the host's audio. Its page is a 2-D
  // chart; drawn in software it costs a fraction of the CPU and display delay
  // of accelerated compositing (a software GL rasteriser on many hosts).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  g_signal_connect(mView, "load-changed", G_CALLBACK(HelperWebViewSignals::LoadChanged), this);
  g_signal_connect(mView, "load-failed", G_CALLBACK(HelperWebViewSignals::LoadFailed), this);
  g_signal_connect(mView, "decide-policy", G_CALLBACK(HelperWebViewSignals::DecidePolicy), this);
  g_signal_connect(mView, "context-menu", G_CALLBACK(HelperWebViewSignals::ContextMenu), this);
  g_signal_connect(mView, "web-process-terminated", G_CALLBACK(HelperWebViewSignals::WebProcessTerminated), this);

  if (parentWindow != 0)
  {
    // A popup lays itself out without a window manager or an XEmbed socket;
    // reparented, it lives inside the host's window and moves with it.
    mWindow = gtk_window_new(GTK_WINDOW_POPUP);
    mEmbedded = true;
  }
  else
  {
    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(mWindow), "TavrikLumeq");
  }
  g_signal_connect(mWindow, "destroy", G_CALLBACK(HelperWebViewSignals::WindowDestroyed), this);
  gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
  gtk_window_set_default_size(GTK_WINDOW(mWindow), width, height);
  SetSize(width, height);
  if (mEmbedded)
  {
    gtk_widget_realize(mWindow);
    GdkDisplay* display = gtk_widget_get_display(mWindow);
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(parentWindow));
    if (!parent)
    {
      mWindowError = "the host's window does not exist";
      return;
    }
    gdk_window_reparent(gtk_widget_get_window(mWindow), parent, 0, 0);
    g_object_unref(parent);
    mParent = static_cast<unsigned long>(parentWindow);
    WatchAncestors();
    gdk_window_add_filter(nullptr, HelperWebViewSignals::HostWindowGone, this);
    gtk_widget_add_events(GTK_WIDGET(mView), GDK_BUTTON_PRESS_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(mView, "button-press-event", G_CALLBACK(HelperWebViewSignals::PointerPressed), this);
    g_signal_connect(mView, "leave-notify-event", G_CALLBACK(HelperWebViewSignals::PointerLeft), this);
  }
  gtk_widget_show_all(mWindow);
  if (mEmbedded)
    HostWindowChanged(false);
}

HelperWebView::~HelperWebView()
{
  *mAlive = false;
  mAlive.reset();
  mEnded = true;
  if (mEmbedded)
    gdk_window_remove_filter(nullptr, HelperWebViewSignals::HostWindowGone, this);
  if (mHiddenCheck)
    g_source_remove(mHiddenCheck);
  if (!mWindowGone)
    GiveKeyboardBack(false);
  // A window the host destroyed is left alone: the process is about to end.
  if (mWindow && !mWindowGone)
  {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(mView), this);
    g_signal_handlers_disconnect_by_data(mView, this);
    g_signal_handlers_disconnect_by_data(mWindow, this);
    gtk_widget_destroy(mWindow);
  }
}

void HelperWebView::Ended(const std::string& reason, bool failed)
{
  if (mEnded)
    return;
  mEnded = true;
  mEvents.ended(reason, failed);
}

// An embedded editor gets no keys of its own: GTK hosts (Ardour, Audacity)
// keep the X input focus on a 1x1 focus window of theirs, which is not an
// ancestor of ours, so X delivers every key there. The editor therefore takes
// the focus when a click of the user's puts a text field of the page in focus,
// and gives it back to where it was when the field loses the focus or the
// pointer leaves the editor (on its way back into the host).
void HelperWebView::OnFieldFocus(bool fieldFocused)
{
  if (!fieldFocused)
  {
    // Without the keyboard there is nothing to give back, and a blur reported
    // late, after the user's next click, must not undo that click.
    if (mHasKeyboard)
      GiveKeyboardBack(false);
    return;
  }
  // Only a click of the user's takes the keyboard, not a field the page focuses by itself.
  if (mHasKeyboard || !mUserClicked || !mWindow)
    return;
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(mWindow));
  const Window ours = GDK_WINDOW_XID(gtk_widget_get_window(mWindow));
  Window current = None;
  int revert = 0;
  XGetInputFocus(display, &current, &revert);
  mHostFocus = current;
  mHasKeyboard = true;
  mEvents.keyboard(true);
  // Not the click's time: openbox answers the same click by asking the host to
  // take the focus (WM_TAKE_FOCUS with the click's time), and the host's answer
  // may come after ours; stamped later than the click, ours stands.
  XSetInputFocus(display, ours, RevertToParent, CurrentTime);
  mUserClicked = false;
  XFlush(display);
}

// openbox's focus-on-click grab sends the editor a plain leave while the
// pointer is still over it: only where the pointer really is counts.
bool HelperWebView::PointerInside() const
{
  if (!mWindow || !gtk_widget_get_window(mWindow))
    return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(mWindow));
  const Window ours = GDK_WINDOW_XID(gtk_widget_get_window(mWindow));
  // Down from the root through the windows under the pointer: a host's window
  // over ours (a menu) is not inside.
  for (Window window = DefaultRootWindow(display); window != None;)
  {
    if (window == ours)
      return true;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
      return false;
    window = child;
  }
  return false;
}

void HelperWebView::GiveKeyboardBack(bool blurField)
{
  mUserClicked = false;
  if (!mHasKeyboard || !mWindow)
    return;
  mHasKeyboard = false;
  mEvents.keyboard(false);
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(mWindow));
  const Window ours = GDK_WINDOW_XID(gtk_widget_get_window(mWindow));
  Window current = None;
  int revert = 0;
  XGetInputFocus(display, &current, &revert);
  // Someone else (the window manager, the host) has moved it on already.
  if (current == ours)
    XSetInputFocus(display, mHostFocus == ours ? PointerRoot : mHostFocus, RevertToParent, CurrentTime);
  XFlush(display);
  // The field leaves editing as with a click elsewhere: its text applies, and
  // the next click into it focuses it afresh.
  if (blurField && mView)
    webkit_web_view_evaluate_javascript(mView, "document.activeElement && document.activeElement.blur();", -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Ardour hides a plug-in's window rather than closing the editor. While the
// host's window is not viewable the page's window is unmapped, so WebKit
// renders nothing and the page's animation frames stop; the plug-in is told
// and sends nothing meanwhile. Map and unmap of every window between the
// host's and the root tell when that changes.
void HelperWebView::WatchAncestors()
{
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(mWindow));
  for (Window window = mParent; window != None;)
  {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
      break;
    XSelectInput(display, window, attributes.your_event_mask | StructureNotifyMask);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
      break;
    if (children)
      XFree(children);
    window = parent == root ? None : parent;
  }
}

void HelperWebView::HostWindowChanged(bool reparented)
{
  if (!mWindow || mWindowGone || mParent == 0)
    return;
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(mWindow));
  // A window manager that frames the host's top-level adds an ancestor.
  if (reparented)
    WatchAncestors();
  XWindowAttributes attributes{};
  const bool shown = XGetWindowAttributes(display, mParent, &attributes) && attributes.map_state == IsViewable;
  if (shown == mShown)
    return;
  mShown = shown;
  if (shown)
  {
    if (mHiddenCheck)
      g_source_remove(mHiddenCheck);
    mHiddenCheck = 0;
    gtk_widget_show(mWindow);
  }
  else
  {
    GiveKeyboardBack(false);
    gtk_widget_hide(mWindow);
    // A map that comes with a change of ancestors (a window manager framing
    // the window anew) can pass unseen: while hidden, look again now and then.
    mHiddenCheck = g_timeout_add(
      kHiddenCheckMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<HelperWebView*>(data);
        const guint check = self->mHiddenCheck;
        self->mHiddenCheck = 0;  // ends with this call when the window is shown
        self->HostWindowChanged(true);
        if (self->mShown)
          return G_SOURCE_REMOVE;
        self->mHiddenCheck = check;
        return G_SOURCE_CONTINUE;
      },
      this);
  }
  mEvents.visibility(shown);
}

void HelperWebView::LoadHtml(const std::string& html)
{
  if (!mView)
    return;
  mLoading = true;
  mLoadFailed = false;
  webkit_web_view_load_html(mView, html.c_str(), nullptr);
}

void HelperWebView::EvaluateScript(std::string_view script)
{
  if (mView)
    webkit_web_view_evaluate_javascript(mView, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void HelperWebView::EvaluateAndReturn(std::uint32_t id, std::string_view body)
{
  if (!mView)
  {
    mEvents.evaluationResult(id, false, "no web view");
    return;
  }
  auto* request = new Evaluation{mAlive, this, id};
  webkit_web_view_call_async_javascript_function(mView, body.data(), static_cast<gssize>(body.size()), nullptr,
                                                 nullptr, nullptr, nullptr, HelperWebViewSignals::Evaluated, request);
}

void HelperWebView::SetSize(int width, int height)
{
  if (!mWindow)
    return;
  gtk_widget_set_size_request(GTK_WIDGET(mView), width, height);
  gtk_window_resize(GTK_WINDOW(mWindow), width, height);
}

}  // namespace tl::editor
