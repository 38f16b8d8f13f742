/*
 * Drives a TestPlug through HostInterface, with a RecordingWebView that records every call made on
 * it as the editor's view and a HostRecorder that captures the host callbacks, and checks what
 * reaches the page and what page messages do. SetUp connects the view's message handler to
 * DeliverPageMessage, so PostMessageFromPage takes the same path into the plug that a real page
 * message would. Most tests start from OpenLoaded, which runs the full open-then-loaded sequence
 * and then clears the recordings, so only the output of the step under test is compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/editor_scripts.h"
#include "framework/host_interface.h"
#include "framework/recording_web_view.h"
#include "test_plug.h"

using iplug::HostInterface;
using iplug::RecordingWebView;
using iplug::WebViewCall;

namespace {

// Turns each host callback into one text event with its arguments, so a test can compare a whole
// sequence at once; std::to_string prints doubles with six decimals, which is why expectations
// read "perform 2 0.500000".
struct HostRecorder : iplug::IHostCallbacks
{
  void BeginEdit(int paramIdx) override { events.push_back("begin " + std::to_string(paramIdx)); }
  void PerformEdit(int paramIdx, double normalized) override
  {
    events.push_back("perform " + std::to_string(paramIdx) + " " + std::to_string(normalized));
  }
  void EndEdit(int paramIdx) override { events.push_back("end " + std::to_string(paramIdx)); }
  void ResizeEditorWindow(int width, int height) override
  {
    events.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  std::vector<std::string> events;
};

class EditorDelegateTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The host must exist before anything else here, because Plug() and the message handler both
    // dereference it.
    host = HostInterface::Create<TestPlug>("Test Host");
    host->SetHostCallbacks(&hostRecorder);
    // OpenEditor runs this init function; the first test expects exactly these two calls, in this
    // order, before the page reports that it has loaded.
    Plug().mEditorInitFunc = [this] {
      Plug().LoadHTML("<!DOCTYPE html><p>page</p>");
      Plug().EnableScroll(false);
    };
    view.SetMessageHandler([this](const char* json) { host->DeliverPageMessage(json); });
  }

  // The cast is valid only because SetUp creates the host with Create<TestPlug>.
  TestPlug& Plug() { return static_cast<TestPlug&>(host->Plug()); }

  void OpenLoaded()
  {
    host->OpenEditor(view);
    host->EditorContentLoaded(true);
    // Clearing after the load drops the descriptions and values sent on opening, so a test sees
    // only what its own step sends.
    view.Clear();
    Plug().paramCalls.clear();
  }

  // Builds the value scripts a full refresh is expected to send: one per parameter, in index
  // order, from the current normalized values.
  std::vector<std::string> CurrentValueScripts()
  {
    std::vector<std::string> scripts;
    for (int i = 0; i < TestPlug::kNumParams; ++i)
      scripts.push_back(iplug::FormatSPVFD(i, Plug().GetParam(i)->GetNormalized()));
    return scripts;
  }

  std::unique_ptr<HostInterface> host;
  HostRecorder hostRecorder;
  RecordingWebView view;
};

// Opening happens in two phases: OpenEditor only loads the page, and EditorContentLoaded(true)
// sends one description per parameter followed by one value per parameter.
TEST_F(EditorDelegateTest, OpeningLoadsThePageThenSendsDescriptionsThenValues)
{
  host->OpenEditor(view);
  ASSERT_EQ(view.Calls().size(), 2u);
  EXPECT_EQ(view.Calls()[0].kind, WebViewCall::Kind::kLoadHTML);
  EXPECT_EQ(view.LoadedHTML(), "<!DOCTYPE html><p>page</p>");
  EXPECT_EQ(view.Calls()[1].kind, WebViewCall::Kind::kEnableScroll);
  EXPECT_FALSE(view.Calls()[1].enable);
  view.Clear();

  host->EditorContentLoaded(true);
  EXPECT_EQ(Plug().uiOpenCount, 1);
  std::vector<std::string> expected;
  for (int i = 0; i < TestPlug::kNumParams; ++i)
  {
    std::string json;
    Plug().GetParam(i)->GetJSON(json, i);
    // Each description is the parameter's JSON, sent with -1 as the second argument.
    expected.push_back(iplug::FormatSCMFD(i, -1, reinterpret_cast<const uint8_t*>(json.data()),
                                          static_cast<int>(json.size())));
  }
  for (const std::string& script : CurrentValueScripts())
    expected.push_back(script);
  EXPECT_EQ(view.Scripts(), expected);
  // Descriptions fill the first kNumParams scripts, so this index selects the value script of
  // kLowerLimit, whose default of 50 the malformed-message test also relies on.
  EXPECT_EQ(view.Scripts()[TestPlug::kNumParams + TestPlug::kLowerLimit], "SPVFD(1, 0.132647)");
}

// A failed load sends no script and never counts the UI as opened.
TEST_F(EditorDelegateTest, FailedNavigationSendsNothing)
{
  host->OpenEditor(view);
  view.Clear();
  host->EditorContentLoaded(false);
  EXPECT_TRUE(view.Calls().empty());
  EXPECT_EQ(Plug().uiOpenCount, 0);
}

TEST_F(EditorDelegateTest, ClosedEditorDropsEverySend)
{
  const uint8_t payload[] = {'h', 'i'};
  // Covers every send path, including host parameter changes, timer ticks and a late load
  // notification, so none of them can reach a closed view.
  auto sendAll = [&] {
    Plug().SendArbitraryMsgFromDelegate(90, 2, payload);
    Plug().SendControlMsgFromDelegate(0, -1, 2, payload);
    Plug().SendParameterValueFromDelegate(0, 0.5, true);
    Plug().SendCurrentParamValuesFromDelegate();
    Plug().LoadHTML("<p>");
    host->SetParameterNormalized(TestPlug::kAttack, 0.5);
    host->TickTimer();
    host->EditorContentLoaded(true);
  };
  // The first pass runs before any open and the second runs after a close; both must leave the
  // view untouched.
  sendAll();  // never opened
  EXPECT_TRUE(view.Calls().empty());

  OpenLoaded();
  host->CloseEditor();
  EXPECT_FALSE(host->IsEditorOpen());
  sendAll();
  EXPECT_TRUE(view.Calls().empty());

  // Reopening repeats the whole opening.
  host->OpenEditor(view);
  host->EditorContentLoaded(true);
  // 2 * kNumParams is one description plus one value per parameter, the same as the first opening.
  EXPECT_EQ(view.Scripts().size(), 2u * TestPlug::kNumParams);
}

// Host changes are queued and sent only on a tick, one script per change in arrival order; two
// changes to kAttack stay separate and are not merged into one. The second tick sends nothing
// because the queue was drained.
TEST_F(EditorDelegateTest, TimerForwardsHostChangesInArrivalOrder)
{
  OpenLoaded();
  host->SetParameterNormalized(TestPlug::kAttack, 0.5);
  host->SetParameterNormalized(TestPlug::kSwitch, 1.0);
  host->SetParameterNormalized(TestPlug::kAttack, 0.25);
  EXPECT_TRUE(view.Calls().empty());  // nothing before the tick
  host->TickTimer();
  EXPECT_EQ(view.Scripts(), (std::vector<std::string>{"SPVFD(4, 0.500000)", "SPVFD(3, 1.000000)",
                                                       "SPVFD(4, 0.250000)"}));
  EXPECT_EQ(Plug().idleCount, 1);
  view.Clear();
  host->TickTimer();
  EXPECT_TRUE(view.Calls().empty());
}

TEST_F(EditorDelegateTest, OverflowingHostQueueEndsInAFullRefresh)
{
  OpenLoaded();
  // Fifty more changes than the queue can hold, so the overflow path is taken.
  const int changes = static_cast<int>(iplug::IPlugAPIBase::kHostChangeQueueSize) + 50;
  for (int i = 0; i < changes; ++i)
    host->SetParameterNormalized(TestPlug::kAmount, (i % 100) / 100.0);
  host->TickTimer();
  const std::vector<std::string> scripts = view.Scripts();
  // The expected output is one script per queued change (the queue's capacity) followed by a full
  // refresh of every parameter, whose values must match the current state.
  ASSERT_EQ(scripts.size(), iplug::IPlugAPIBase::kHostChangeQueueSize + TestPlug::kNumParams);
  const std::vector<std::string> refresh(scripts.end() - TestPlug::kNumParams, scripts.end());
  EXPECT_EQ(refresh, CurrentValueScripts());
}

// A begin, value and end sequence from the page sets the value, is passed to the host as
// begin/perform/end, and is recorded twice in paramCalls. The final tick shows that a change made
// by the page is not echoed back to the page.
TEST_F(EditorDelegateTest, PageParameterValueSetsValueAndTellsTheHost)
{
  OpenLoaded();
  view.PostMessageFromPage(R"({"msg":"BPCFUI","paramIdx":2})");
  view.PostMessageFromPage(R"({"msg":"SPVFUI","paramIdx":2,"value":0.5})");
  view.PostMessageFromPage(R"({"msg":"EPCFUI","paramIdx":2})");
  EXPECT_EQ(host->GetParameterValue(TestPlug::kBins), 26.0);
  EXPECT_EQ(Plug().paramCalls, (std::vector<TestPlug::ParamCall>{{TestPlug::kBins, iplug::kUI, false},
                                                                  {TestPlug::kBins, iplug::kUI, true}}));
  EXPECT_EQ(hostRecorder.events, (std::vector<std::string>{"begin 2", "perform 2 0.500000", "end 2"}));
  host->TickTimer();
  EXPECT_TRUE(view.Calls().empty());  // no value goes back to the page
}

// The three messages cover an 8-character payload that arrives as 6 bytes ending in a zero, an
// empty payload that arrives with size 0 and a null data pointer, and a message without a ctrlTag.
TEST_F(EditorDelegateTest, PageArbitraryMessagesReachOnMessage)
{
  OpenLoaded();
  view.PostMessageFromPage(R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"RW1wdHk="})");
  view.PostMessageFromPage(R"({"msg":"SAMFUI","msgTag":101,"ctrlTag":-1,"data":""})");
  view.PostMessageFromPage(R"({"msg":"SAMFUI","msgTag":102,"data":"YWJj"})");
  ASSERT_EQ(Plug().messages.size(), 3u);
  EXPECT_EQ(Plug().messages[0].msgTag, 100);
  EXPECT_EQ(Plug().messages[0].ctrlTag, -1);
  EXPECT_EQ(Plug().messages[0].dataSize, 6);
  EXPECT_EQ(Plug().messages[0].data, std::string("Empty\0", 6));
  EXPECT_EQ(Plug().messages[1].dataSize, 0);
  EXPECT_TRUE(Plug().messages[1].nullData);
  EXPECT_EQ(Plug().messages[2].dataSize, 3);
  EXPECT_EQ(Plug().messages[2].data, "abc");
}

TEST_F(EditorDelegateTest, MalformedPageMessagesAreDropped)
{
  OpenLoaded();
  // Covers text that is not a message, out-of-range indexes, a wrong value type, data of the wrong
  // type, an unhandled message name and, below, a null pointer. None of them may reach the plug or
  // the host, or change the kLowerLimit default of 50.
  const char* messages[] = {
    "", "not json", "[]", R"({"msg":"SPVFUI","paramIdx":99,"value":0.5})", R"({"msg":"SPVFUI","paramIdx":-1,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":1,"value":"0.5"})", R"({"msg":"SAMFUI","msgTag":5,"data":7})",
    R"({"msg":"BPCFUI","paramIdx":1000})", R"({"msg":"SSMFUI","data":0})",
  };
  for (const char* message : messages)
    host->DeliverPageMessage(message);
  host->DeliverPageMessage(nullptr);
  EXPECT_TRUE(Plug().paramCalls.empty());
  EXPECT_TRUE(Plug().messages.empty());
  EXPECT_TRUE(hostRecorder.events.empty());
  EXPECT_EQ(host->GetParameterValue(TestPlug::kLowerLimit), 50.0);
}

TEST_F(EditorDelegateTest, ResizeFollowsTheLimits)
{
  OpenLoaded();
  Plug().Resize(500, 607);
  EXPECT_EQ(view.Width(), 500);
  EXPECT_EQ(view.Height(), 607);
  // With limits of 200..800 by 100..900, the width of 100 is raised to 200 and the height of 5000
  // is lowered to 900; the host is told the clamped size.
  Plug().Resize(100, 5000);  // limits 200..800 x 100..900
  EXPECT_EQ(Plug().GetEditorWidth(), 200);
  EXPECT_EQ(Plug().GetEditorHeight(), 900);
  EXPECT_EQ(hostRecorder.events, (std::vector<std::string>{"resize 500x607", "resize 200x900"}));
}

// Restoring a preset and restoring VST3 state each send every parameter's value, matching
// CurrentValueScripts.
TEST_F(EditorDelegateTest, RestoresSendEveryValue)
{
  Plug().MakeDefaultPreset();
  OpenLoaded();
  ASSERT_TRUE(Plug().RestorePreset(0));
  EXPECT_EQ(view.Scripts(), CurrentValueScripts());

  view.Clear();
  iplug::IByteChunk stream;
  // The state is saved from the host itself, so the restore round-trips the current values.
  host->GetVST3State(stream);
  ASSERT_TRUE(host->SetVST3State(stream));
  EXPECT_EQ(view.Scripts(), CurrentValueScripts());
}

}  // namespace
