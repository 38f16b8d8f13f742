/*
 * Connects the editor delegate to an IWebView. Host-side values and messages become scripts built
 * by the Format functions and passed to EvaluateJavaScript. JSON from the page is parsed into a
 * PageMessage and dispatched to the matching FromUI call. Every outgoing path does nothing while
 * mWebView is null, and Resize clamps to the limits from SetEditorSizeLimits before forwarding.
 */
#include "framework/web_view_editor_delegate.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "framework/editor_scripts.h"
#include "framework/page_message.h"

namespace iplug {

namespace {

int Limit(int value, int low, int high)
{
  // A bound of zero or less means no bound: Limit(50, 100, 0) gives 100 and Limit(900, 100, 800)
  // gives 800. When low exceeds high, high is applied last and wins.
  if (low > 0)
    value = std::max(value, low);
  if (high > 0)
    value = std::min(value, high);
  return value;
}

}  // namespace

WebViewEditorDelegate::WebViewEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

WebViewEditorDelegate::~WebViewEditorDelegate() = default;

void WebViewEditorDelegate::SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight)
{
  mMinWidth = minWidth;
  mMaxWidth = maxWidth;
  mMinHeight = minHeight;
  mMaxHeight = maxHeight;
}

void WebViewEditorDelegate::OnWebViewReady()
{
  if (mEditorInitFunc)
    mEditorInitFunc();
}

void WebViewEditorDelegate::OnWebContentLoaded(bool success)
{
  if (!success)
    return;
  // Each parameter's description goes out as a control message whose tag is the parameter index,
  // and all of them are sent before OnUIOpen is called.
  for (int i = 0; i < NParams(); ++i)
  {
    std::string json;
    GetParam(i)->GetJSON(json, i);
    SendControlMsgFromDelegate(i, kParamDescriptionMsgTag, static_cast<int>(json.size()), json.data());
  }
  OnUIOpen();
}

void WebViewEditorDelegate::OnMessageFromWebView(const char* json)
{
  if (!json)
    return;
  const std::optional<PageMessage> message = ParsePageMessage(json);
  // Text that does not parse is dropped without any reply.
  if (!message)
    return;
  std::visit(
    [this](const auto& msg) {
      using T = std::decay_t<decltype(msg)>;
      // Each message type maps to one FromUI call. An arbitrary message with no data passes a null
      // pointer with size 0, and MIDI goes out with offset 0.
      if constexpr (std::is_same_v<T, SPVFUIMsg>)
        SendParameterValueFromUI(msg.paramIdx, msg.value);
      else if constexpr (std::is_same_v<T, BPCFUIMsg>)
        BeginInformHostOfParamChangeFromUI(msg.paramIdx);
      else if constexpr (std::is_same_v<T, EPCFUIMsg>)
        EndInformHostOfParamChangeFromUI(msg.paramIdx);
      else if constexpr (std::is_same_v<T, SAMFUIMsg>)
        SendArbitraryMsgFromUI(msg.msgTag, msg.ctrlTag, static_cast<int>(msg.data.size()),
                               msg.data.empty() ? nullptr : msg.data.data());
      else if constexpr (std::is_same_v<T, SMMFUIMsg>)
        SendMidiMsgFromUI(IMidiMsg{0, msg.status, msg.data1, msg.data2});
    },
    *message);
}

void WebViewEditorDelegate::LoadHTML(const char* html)
{
  if (mWebView && html)
    mWebView->LoadHTML(html);
}

void WebViewEditorDelegate::EvaluateJavaScript(const char* script)
{
  if (mWebView && script)
    mWebView->EvaluateJavaScript(script);
}

void WebViewEditorDelegate::EnableScroll(bool enable)
{
  if (mWebView)
    mWebView->EnableScroll(enable);
}

void WebViewEditorDelegate::Resize(int width, int height)
{
  mEditorWidth = Limit(width, mMinWidth, mMaxWidth);
  mEditorHeight = Limit(height, mMinHeight, mMaxHeight);
  // OnEditorResized runs with the clamped size even when no web view is attached.
  if (mWebView)
    mWebView->Resize(mEditorWidth, mEditorHeight);
  OnEditorResized(mEditorWidth, mEditorHeight);
}

void WebViewEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  const IParam* param = GetParam(paramIdx);
  if (!mWebView || !param)
    return;
  // The page always receives a normalised value; a plain value is converted with the parameter's
  // ToNormalized first.
  EvaluateJavaScript(FormatSPVFD(paramIdx, normalized ? value : param->ToNormalized(value)).c_str());
}

void WebViewEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (mWebView)
    EvaluateJavaScript(FormatSCVFD(ctrlTag, normalizedValue).c_str());
}

void WebViewEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (mWebView)
    EvaluateJavaScript(FormatSCMFD(ctrlTag, msgTag, static_cast<const uint8_t*>(data), dataSize).c_str());
}

void WebViewEditorDelegate::SendArbitraryMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  if (mWebView)
    EvaluateJavaScript(FormatSAMFD(msgTag, static_cast<const uint8_t*>(data), dataSize).c_str());
}

void WebViewEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  if (mWebView)
    EvaluateJavaScript(FormatSMMFD(msg.mStatus, msg.mData1, msg.mData2).c_str());
}

}  // namespace iplug
