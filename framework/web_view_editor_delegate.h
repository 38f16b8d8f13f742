#pragma once

#include <functional>

#include "framework/editor_delegate.h"
#include "framework/web_view.h"

namespace iplug {

// An editor that is a web page. The delegate is itself an IWebView whose calls
// go to the attached web view; while none is attached (editor closed) every
// call and every send is dropped silently. Everything here runs on the
// user-interface thread.
class WebViewEditorDelegate : public IEditorDelegate, public IWebView
{
public:
  // The message tag of the parameter descriptions sent when the page has loaded.
  static constexpr int kParamDescriptionMsgTag = -1;

  explicit WebViewEditorDelegate(int nParams);
  ~WebViewEditorDelegate() override;

  // The editor window: a web view is attached when it opens and detached when
  // it closes. The delegate does not own it.
  void AttachWebView(IWebView* webView) { mWebView = webView; }
  void DetachWebView() { mWebView = nullptr; }
  IWebView* GetWebView() const { return mWebView; }

  // The attached web view is ready: runs mEditorInitFunc (which loads the page).
  void OnWebViewReady();
  // The page's navigation has finished. On success, sends every parameter's
  // description (SCMFD, in index order), then calls OnUIOpen.
  void OnWebContentLoaded(bool success);
  // A message the page posted, as JSON text. Malformed messages are dropped.
  void OnMessageFromWebView(const char* json);

  // IWebView, forwarded to the attached web view.
  void LoadHTML(const char* html) override;
  void EvaluateJavaScript(const char* script) override;
  void EnableScroll(bool enable) override;
  // Takes the new editor size (kept within the configured limits) and passes
  // it to the web view and the host's window.
  void Resize(int width, int height) override;
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }

  // Senders: the page's script calls.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) override;
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr) override;
  void SendArbitraryMsgFromDelegate(int msgTag, int dataSize = 0, const void* data = nullptr) override;
  void SendMidiMsgFromDelegate(const IMidiMsg& msg) override;

  // Loads the page into the web view; set by the plug-in, run by OnWebViewReady.
  std::function<void()> mEditorInitFunc;

protected:
  void SetEditorSize(int width, int height) { mEditorWidth = width; mEditorHeight = height; }
  // 0 for a limit means none.
  void SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight);
  // The editor size changed; the host's window should follow.
  virtual void OnEditorResized(int /*width*/, int /*height*/) {}

private:
  IWebView* mWebView = nullptr;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = 0;
  int mMaxWidth = 0;
  int mMinHeight = 0;
  int mMaxHeight = 0;
};

}  // namespace iplug
