/*
 * Implements the test web view. Each IWebView call is appended to mCalls, and EnableScroll and
 * Resize also update the view state that Clear leaves alone. The queries read back only from the
 * recording.
 */
#include "framework/recording_web_view.h"

#include <utility>

namespace iplug {

namespace {

std::string TextOrEmpty(const char* text)
{
  // A null pointer is recorded as empty text.
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

void RecordingWebView::LoadHTML(const char* html)
{
  mCalls.push_back({WebViewCall::Kind::kLoadHTML, TextOrEmpty(html)});
}

void RecordingWebView::EvaluateJavaScript(const char* script)
{
  mCalls.push_back({WebViewCall::Kind::kEvaluateJavaScript, TextOrEmpty(script)});
}

void RecordingWebView::EnableScroll(bool enable)
{
  mScrollEnabled = enable;
  WebViewCall call{WebViewCall::Kind::kEnableScroll, {}};
  call.enable = enable;
  mCalls.push_back(std::move(call));
}

void RecordingWebView::Resize(int width, int height)
{
  mWidth = width;
  mHeight = height;
  WebViewCall call{WebViewCall::Kind::kResize, {}};
  call.width = width;
  call.height = height;
  mCalls.push_back(std::move(call));
}

// This filters the recording, so scripts removed by Clear are not returned.
std::vector<std::string> RecordingWebView::Scripts() const
{
  std::vector<std::string> scripts;
  for (const WebViewCall& call : mCalls)
    if (call.kind == WebViewCall::Kind::kEvaluateJavaScript)
      scripts.push_back(call.text);
  return scripts;
}

std::string RecordingWebView::LoadedHTML() const
{
  // The scan runs from the end so that a later page replaces an earlier one.
  for (auto it = mCalls.rbegin(); it != mCalls.rend(); ++it)
    if (it->kind == WebViewCall::Kind::kLoadHTML)
      return it->text;
  return {};
}

void RecordingWebView::Clear()
{
  mCalls.clear();
}

void RecordingWebView::SetMessageHandler(MessageHandler handler)
{
  mHandler = std::move(handler);
}

void RecordingWebView::PostMessageFromPage(const std::string& json)
{
  if (mHandler)
    mHandler(json.c_str());
}

}  // namespace iplug
