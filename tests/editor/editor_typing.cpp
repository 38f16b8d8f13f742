/*
 * Drives the editor only through real X input, as a user reaching it through a plug-in module
 * would: clicks into a field, typed keys, then a click on the host's header. After each step it
 * checks the module's value through the caller's normalized reader, and which window holds the
 * keyboard.
 */
#include "editor_typing.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tl_test {

namespace {

constexpr int kAttack = 5;
constexpr int kGainReduction = 7;

}  // namespace

void TypeIntoTheEditor(GtkLikeHostWindow& host, const std::function<void()>& pump,
                       const std::function<double(int)>& normalized)
{
  // becomes pumps until the module's normalised value for the parameter lies within 1e-6 of the
  // expected one, so float round-off does not fail the check.
  const auto becomes = [&](int index, double value) {
    return PumpUntil(pump, [&] { return std::abs(normalized(index) - value) < 1e-6; });
  };
  ASSERT_TRUE(ClickIntoField(host, kGainReductionField, pump)) << "the editor did not take the keyboard";
  host.PressKeys({"3", "5", "Return"});
  EXPECT_TRUE(becomes(kGainReduction, 0.35)) << "gain reduction at " << normalized(kGainReduction);
  // Return ends the edit: the host has its keyboard back.
  EXPECT_TRUE(PumpUntil(pump, [&] { return host.HasKeyboard(); }));

  ASSERT_TRUE(ClickIntoField(host, kAttackField, pump)) << "the editor did not take the keyboard";
  host.PressKeys({"1", "2", "0", "Tab", "Escape"});
  // 120 ms on 10..1000 ms.
  EXPECT_TRUE(becomes(kAttack, 110.0 / 990.0)) << "attack at " << normalized(kAttack);
  // Tab committed 120 and left the editor holding the keyboard, so Escape went to the page and the
  // host must have received no key at all.
  EXPECT_TRUE(host.EditorHasKeyboard());
  EXPECT_EQ(host.KeysReceived(), std::vector<std::string>{});

  // Back into the host, which has its keyboard again.
  host.ClickHeader(500, GtkLikeHostWindow::kHeaderHeight / 2);
  EXPECT_TRUE(PumpUntil(pump, [&] { return host.HasKeyboard(); }));
  host.PressKeys({"a"});
  EXPECT_TRUE(PumpUntil(pump, [&] { return host.KeysReceived() == std::vector<std::string>{"a"}; }));
}

}  // namespace tl_test
