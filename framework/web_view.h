#pragma once

namespace iplug {

// The editor's web view as the framework drives it. Calls return at once;
// scripts are evaluated in the order they were handed over.
class IWebView
{
public:
  virtual ~IWebView() = default;

  virtual void LoadHTML(const char* html) = 0;
  virtual void EvaluateJavaScript(const char* script) = 0;
  virtual void EnableScroll(bool enable) = 0;
  virtual void Resize(int width, int height) = 0;
};

}  // namespace iplug
