/*
 * Checks RecordingWebView through the IWebView interface: it must record each call's kind in order
 * and keep the scripts, the loaded HTML, the scroll flag and the size. It must also pass page
 * messages only to a handler that has been set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/recording_web_view.h"

namespace iplug {
namespace {

TEST(RecordingWebView, RecordsCallsInOrder)
{
  RecordingWebView view;
  IWebView& webView = view;
  webView.LoadHTML("<p>page</p>");
  webView.EnableScroll(false);
  webView.EvaluateJavaScript("SPVFD(0, 1.000000)");
  webView.Resize(800, 600);
  webView.EvaluateJavaScript("SAMFD(90, 1, \"\")");
  // A null script is recorded as an empty string but still counts as a call.
  webView.EvaluateJavaScript(nullptr);

  using Kind = WebViewCall::Kind;
  const std::vector<Kind> kinds = {Kind::kLoadHTML, Kind::kEnableScroll, Kind::kEvaluateJavaScript,
                                   Kind::kResize, Kind::kEvaluateJavaScript, Kind::kEvaluateJavaScript};
  ASSERT_EQ(view.Calls().size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(view.Calls()[i].kind, kinds[i]) << i;
  EXPECT_EQ(view.Scripts(), (std::vector<std::string>{"SPVFD(0, 1.000000)", "SAMFD(90, 1, \"\")", ""}));
  EXPECT_EQ(view.LoadedHTML(), "<p>page</p>");
  EXPECT_FALSE(view.ScrollEnabled());
  EXPECT_EQ(view.Width(), 800);
  EXPECT_EQ(view.Height(), 600);

  view.Clear();
  EXPECT_TRUE(view.Calls().empty());
  EXPECT_TRUE(view.Scripts().empty());
  EXPECT_EQ(view.LoadedHTML(), "");
  // Clear drops the recording but keeps the view's own state, such as the scroll flag and the
  // size.
  EXPECT_FALSE(view.ScrollEnabled());  // the view's state outlives the recording
  EXPECT_EQ(view.Width(), 800);
}

TEST(RecordingWebView, DeliversPageMessagesToTheHandler)
{
  RecordingWebView view;
  // A message posted before a handler is set is dropped rather than queued, so received starts
  // with the later message.
  view.PostMessageFromPage(R"({"msg":"BPCFUI","paramIdx":1})");  // no handler yet: dropped

  std::vector<std::string> received;
  view.SetMessageHandler([&received](const char* json) { received.emplace_back(json); });
  view.PostMessageFromPage(R"({"msg":"SPVFUI","paramIdx":13,"value":0.5})");
  view.PostMessageFromPage("{}");

  EXPECT_EQ(received, (std::vector<std::string>{R"({"msg":"SPVFUI","paramIdx":13,"value":0.5})", "{}"}));
  // Messages from the page are not recorded as calls on the view.
  EXPECT_TRUE(view.Calls().empty());
}

}  // namespace
}  // namespace iplug
