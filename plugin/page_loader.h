#pragma once

#include <string_view>
#include <vector>

#include "framework/web_view.h"

namespace tl {

// The editor page travels inside the plug-in as one base64 text and is decoded
// afresh at every opening of the editor; no copy is kept in between.

// Size of the zero-filled buffer a page text decodes into: three quarters of
// the text's length, which leaves the one or two bytes behind a padded text
// zero. A text without "=" padding would fill the whole buffer, so it gets one
// byte more to keep the page zero-terminated.
int PageDecodeSize(std::string_view base64Text);

// The page decoded into a zero-filled buffer of PageDecodeSize bytes.
std::vector<char> DecodePage(std::string_view base64Text);

// Decodes the page, loads it into the web view as an HTML text, then turns the
// web view's scrolling off.
void LoadPage(iplug::IWebView& webView, std::string_view base64Text);

// The page built into the plug-in.
std::string_view EmbeddedPageText();
// Its decoding buffer size, fixed when the page is embedded.
int EmbeddedPageDecodeSize();
void LoadEmbeddedPage(iplug::IWebView& webView);

}  // namespace tl
