#include <cmath>

#include "live_editor_fixture.h"

namespace {

TEST_F(LiveEditorTest, PageShowsTheValuesThePluginHolds)
{
  // Values off their defaults, so a page that shows its own markup's defaults fails.
  for (int i = 0; i < kNumParams; ++i)
    mHost->SetParameterNormalized(i, std::fmod(0.37 + 0.113 * i, 1.0));
  OpenAndWait();
  const std::vector<double> shown = PageValues();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(kNumParams));
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_NEAR(shown[static_cast<std::size_t>(i)], mHost->GetParameterNormalized(i), 1e-6) << "parameter " << i;
}

}  // namespace
