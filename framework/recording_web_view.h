#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/web_view.h"

namespace iplug {

// One call made on a RecordingWebView.
struct WebViewCall
{
  enum class Kind
  {
    kLoadHTML,
    kEvaluateJavaScript,
    kEnableScroll,
    kResize,
  };

  Kind kind;
  std::string text;  // LoadHTML / EvaluateJavaScript
  int width = 0;     // Resize
  int height = 0;    // Resize
  bool enable = false;  // EnableScroll
};

// A web view without a page, for tests: it records every call in order and lets
// a test post messages as the page would.
class RecordingWebView : public IWebView
{
public:
  using MessageHandler = std::function<void(const char* json)>;

  void LoadHTML(const char* html) override;
  void EvaluateJavaScript(const char* script) override;
  void EnableScroll(bool enable) override;
  void Resize(int width, int height) override;

  // Every call since construction or the last Clear(), in order.
  const std::vector<WebViewCall>& Calls() const { return mCalls; }
  // The evaluated scripts in order.
  std::vector<std::string> Scripts() const;
  // The text of the last LoadHTML call ("" when there was none).
  std::string LoadedHTML() const;

  // View state: survives Clear(), which forgets only the recording.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  bool ScrollEnabled() const { return mScrollEnabled; }

  void Clear();

  // The receiver of page messages (the framework's parser in practice).
  void SetMessageHandler(MessageHandler handler);
  // Delivers json to the handler as the page's IPlugSendMsg would; dropped
  // when no handler is set.
  void PostMessageFromPage(const std::string& json);

private:
  std::vector<WebViewCall> mCalls;
  int mWidth = 0;
  int mHeight = 0;
  bool mScrollEnabled = true;
  MessageHandler mHandler;
};

}  // namespace iplug
