// Where the page lays out the fields the format tests type into, in an editor
// of the configured 1080 x 720 (centres, in the editor's coordinates). The
// live editor tests read them from the page itself; the format tests, which
// cannot ask the page, click here and check what the module reports.
#pragma once

namespace tl_test {

struct FieldPosition
{
  int x, y;
};

inline constexpr FieldPosition kGainReductionField{978, 603};
inline constexpr FieldPosition kAttackField{714, 603};

}  // namespace tl_test
