// The keyboard inside a GTK host's plug-in window under a real window manager:
// the host keeps the X input focus on a focus window of its own, so the editor
// must take the keyboard for a field the user clicks into, keep every key of
// the edit (Return, Tab, Escape too) from the host, and give it back.
#include <cmath>

#include "editor_field_positions.h"
#include "framework/plug_api_base.h"
#include "live_editor_fixture.h"

namespace {

using tl_test::GtkLikeHostWindow;

class LiveEditorKeyboardTest : public LiveEditorTest
{
protected:
  void SetUp() override
  {
    LiveEditorTest::SetUp();
    ASSERT_TRUE(sServer->StartWindowManager()) << "openbox did not start";
    mHostWindow = std::make_unique<GtkLikeHostWindow>(1080, 720);
    ASSERT_TRUE(mHostWindow->Activate([this] { PumpOnce(); }))
      << "the window manager did not focus the host";
    OpenAndWait();
  }

  void TearDown() override
  {
    mSession.reset();
    mHostWindow.reset();
    LiveEditorTest::TearDown();
  }

  unsigned long EditorParent() override { return mHostWindow->EditorParent(); }
  void SyncWindows() override
  {
    mWindow->Sync();
    if (mHostWindow)
      mHostWindow->Sync();
  }

  bool ValueBecomes(int param, double value)
  {
    return PumpUntil([&] { return std::abs(mHost->GetParameterValue(param) - value) < 1e-9; }, kPatience);
  }

  // A real click into the field, once the page is ready for it.
  void ClickInto(const std::string& id)
  {
    const auto [x, y] = Centre(id);
    mHostWindow->Click(x, y);
    ASSERT_TRUE(PageUntil("document.activeElement.id === '" + id + "' && document.hasFocus()"))
      << "the field did not get the keyboard";
  }

  std::unique_ptr<GtkLikeHostWindow> mHostWindow;
};

TEST_F(LiveEditorKeyboardTest, FieldsAreWhereTheFormatTestsClick)
{
  for (const auto& [id, at] : {std::pair{"gainreduction", tl_test::kGainReductionField}, std::pair{"attack", tl_test::kAttackField}})
  {
    const auto [x, y] = Centre(id);
    EXPECT_NEAR(x, at.x, 10) << id;
    EXPECT_NEAR(y, at.y, 10) << id;
  }
}

TEST_F(LiveEditorKeyboardTest, TypingIntoAFieldSetsTheParameterAndNoKeyReachesTheHost)
{
  ClickInto("gainreduction");
  mHostWindow->PressKeys({"3", "5", "Return"});
  EXPECT_TRUE(ValueBecomes(kGainReduction, 35.0)) << "gain reduction is " << mHost->GetParameterValue(kGainReduction);
  // Return ends the edit: the host has its keyboard again.
  EXPECT_TRUE(PumpUntil([this] { return mHostWindow->HasKeyboard(); }, kPatience));

  ClickInto("attack");
  mHostWindow->PressKeys({"1", "2", "0", "Tab"});
  EXPECT_TRUE(ValueBecomes(kAttack, 120.0)) << "attack is " << mHost->GetParameterValue(kAttack);
  // Tab moves on to the next field, which keeps the keyboard; Escape stays in the page too.
  EXPECT_TRUE(PageUntil("document.activeElement.id === 'release'"));
  mHostWindow->PressKeys({"Escape"});
  PumpTicks(4);
  EXPECT_EQ(mHostWindow->KeysReceived(), std::vector<std::string>{});

  // Back into the host: it has the keyboard again, and the page no key of it.
  const double release = mHost->GetParameterValue(kRelease);
  mHostWindow->ClickHeader(500, GtkLikeHostWindow::kHeaderHeight / 2);
  EXPECT_TRUE(PumpUntil([this] { return mHostWindow->HasKeyboard(); }, kPatience));
  mHostWindow->PressKeys({"7", "a"});
  EXPECT_TRUE(PumpUntil([this] { return mHostWindow->KeysReceived().size() == 2; }, kPatience));
  EXPECT_EQ(mHostWindow->KeysReceived(), (std::vector<std::string>{"7", "a"}));
  EXPECT_EQ(mHost->GetParameterValue(kRelease), release);
}

// Ardour hides a plug-in's window rather than closing the editor: while it is
// hidden the plug-in sends nothing and the page draws nothing.
TEST_F(LiveEditorKeyboardTest, HiddenHostWindowGetsNoFramesAndNoDrawing)
{
  // Counts the page's rendering updates.
  Page("window.drawn = 0; (function count() { window.drawn++; requestAnimationFrame(count); })();");
  ASSERT_TRUE(PumpTicks(2));
  mHostWindow->Hide();
  ASSERT_TRUE(PumpUntil([this] { return !mSession->HostWindowShown(); }, kPatience));
  const std::uint64_t scripts = mSession->ScriptsSent();
  const double drawn = Page("return window.drawn;").get<double>();
  // As long as twenty timer intervals, with the host's idle calls going on.
  PumpFor(std::chrono::milliseconds(20 * iplug::IPlugAPIBase::kTimerIntervalMs));
  EXPECT_EQ(mSession->ScriptsSent(), scripts) << "frames sent to a hidden page";
  EXPECT_EQ(Page("return window.drawn;").get<double>(), drawn) << "the hidden page drew";

  mHostWindow->Show();
  EXPECT_TRUE(PumpUntil([this] { return mSession->HostWindowShown(); }, kPatience));
  EXPECT_TRUE(PumpUntil([&] { return mSession->ScriptsSent() >= scripts + 2; }, kPatience));
  EXPECT_TRUE(PageUntil("window.drawn > " + std::to_string(drawn + 2)));
}

}  // namespace
