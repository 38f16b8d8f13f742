/*
 * Checks how the page embedded as base64 text is decoded and shown. DecodePage returns a buffer of
 * about three quarters of the text's length, and the document is followed by zeros, so reading the
 * buffer as a C string gives the page. LoadPage and LoadEmbeddedPage load that text into the view
 * and then turn scrolling off, decoding again on each call.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base64.h"
#include "framework/recording_web_view.h"
#include "plugin/page_loader.h"

namespace {

using iplug::WebViewCall;

std::string Encode(const std::string& text)
{
  return iplug::Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

TEST(EditorPageLoader, EmbeddedPageDecodesToTheDocumentFollowedByZeros)
{
  const std::string_view text = tl::EmbeddedPageText();
  ASSERT_GT(text.size(), 0u);
  // Whole four-character groups only; the size rules below rely on it.
  ASSERT_EQ(text.size() % 4, 0u);
  const std::vector<char> buffer = tl::DecodePage(text);
  EXPECT_EQ(static_cast<int>(buffer.size()), tl::EmbeddedPageDecodeSize());

  const std::string page(buffer.data());  // up to the first zero
  // Base64 padding is at most two '=' at the end, so counting the last two characters gives the
  // padding.
  const std::size_t padding = static_cast<std::size_t>(std::count(text.end() - 2, text.end(), '='));
  EXPECT_EQ(page.size(), text.size() / 4 * 3 - padding);
  // Three quarters of the text's length; one more byte when there is no
  // padding to leave a zero behind the page.
  EXPECT_EQ(buffer.size(), text.size() * 3 / 4 + (padding == 0 ? 1 : 0));
  EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(page.size()), buffer.end(),
                          [](char c) { return c == '\0'; }));

  EXPECT_EQ(page.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"", 0), 0u);
  EXPECT_EQ(page.substr(0, page.find('\n')).back(), '>');
  EXPECT_TRUE(page.ends_with("</html>\n"));
  // The page is plain ASCII and holds no zero byte, so the C-string read above cannot stop early.
  EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](char c) { return c > 0 && c < 0x80; }));
}

TEST(EditorPageLoader, BufferSizeLeavesAZeroBehindEveryPage)
{
  // Lengths 0, 1, 2, 3, 14 and 6 cover each remainder mod 3. "" encodes to an empty text and gets
  // a 1-byte buffer; "a" becomes four characters and gets a 3-byte buffer.
  for (const std::string page : {"", "a", "ab", "abc", "<html></html>\n", "abcdef"})
  {
    const std::string text = Encode(page);
    const std::vector<char> buffer = tl::DecodePage(text);
    const std::size_t quarterSize = text.size() * 3 / 4;
    EXPECT_EQ(buffer.size(), page.size() % 3 == 0 ? quarterSize + 1 : quarterSize) << page;
    // The buffer is always longer than the page, so a zero follows it even when no padding leaves
    // one.
    ASSERT_GT(buffer.size(), page.size());
    EXPECT_EQ(std::string(buffer.data()), page);
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(page.size()), buffer.end(),
                            [](char c) { return c == '\0'; }));
  }
}

TEST(EditorPageLoader, LoadsTheDocumentThenTurnsScrollingOff)
{
  iplug::RecordingWebView view;
  tl::LoadPage(view, Encode("<html>page</html>\n"));
  ASSERT_EQ(view.Calls().size(), 2u);
  EXPECT_EQ(view.Calls()[0].kind, WebViewCall::Kind::kLoadHTML);
  EXPECT_EQ(view.Calls()[0].text, "<html>page</html>\n");
  EXPECT_EQ(view.Calls()[1].kind, WebViewCall::Kind::kEnableScroll);
  EXPECT_FALSE(view.Calls()[1].enable);

  // Every opening decodes afresh.
  view.Clear();
  tl::LoadEmbeddedPage(view);
  // Two loads give four calls with equal page text, so nothing from the first decode is reused.
  tl::LoadEmbeddedPage(view);
  ASSERT_EQ(view.Calls().size(), 4u);
  EXPECT_EQ(view.Calls()[0].text, view.Calls()[2].text);
  EXPECT_EQ(view.Calls()[0].text, std::string(tl::DecodePage(tl::EmbeddedPageText()).data()));
}

}  // namespace
