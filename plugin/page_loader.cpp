/*
 * Decodes the base64 editor page into a zero-filled buffer and hands it to a web view as an HTML
 * string. PageDecodeSize chooses the buffer length so the decoded bytes are always followed by at
 * least one zero, which LoadHTML needs to find the page's end.
 */
#include "plugin/page_loader.h"

#include <cstdint>

#include "editor_page_data.h"
#include "framework/base64.h"

namespace tl {

int PageDecodeSize(std::string_view base64Text)
{
  const int size = iplug::Base64DecodedSize(static_cast<int>(base64Text.size()));
  const bool padded = !base64Text.empty() && base64Text.back() == '=';
  // An 8-character text padded with "==" gets a 6-byte buffer holding 4 decoded bytes and 2 zeros;
  // 8 characters without padding fill 6 bytes, so the buffer gets 7.
  return padded ? size : size + 1;
}

std::vector<char> DecodePage(std::string_view base64Text)
{
  std::vector<char> buffer(static_cast<std::size_t>(PageDecodeSize(base64Text)), '\0');
  iplug::Base64DecodeInto(base64Text, reinterpret_cast<uint8_t*>(buffer.data()), static_cast<int>(buffer.size()));
  return buffer;
}

void LoadPage(iplug::IWebView& webView, std::string_view base64Text)
{
  const std::vector<char> page = DecodePage(base64Text);
  // The buffer's trailing zero ends the string; the vector lives until this function returns.
  webView.LoadHTML(page.data());
  webView.EnableScroll(false);
}

std::string_view EmbeddedPageText()
{
  return {kEditorPageBase64, static_cast<std::size_t>(kEditorPageBase64Length)};
}

int EmbeddedPageDecodeSize()
{
  return kEditorPageDecodeSize;
}

void LoadEmbeddedPage(iplug::IWebView& webView)
{
  LoadPage(webView, EmbeddedPageText());
}

}  // namespace tl
