// The 14 factory preset slots: "Empty" with the JSON state of the defaults,
// then 13 named presets as plain parameter lists.
#include <iterator>

#include "plugin/tavrik_lumeq.h"

namespace {

// One factory preset row: the slot name and a full set of parameter values, passed as a whole to
// MakePresetFromValues.
struct FactoryPreset
{
  const char* name;
  // Sized by kNumParams, so a row with fewer initialisers is filled with zeros and a row with more
  // does not compile; the order must follow the parameter indices.
  double values[kNumParams];
};

// One row per preset, values in parameter index order. Several lie between
// their parameters' steps on purpose; only Bool and Int values are snapped.
constexpr FactoryPreset kFactoryPresets[] = {
  {"Fix the kick",
   {5, 30, 4000, 10, 4, 10, 500, 50, 0, 0, 50.000114, 0.7, 0, 12, 200.120226, 3, 0, 0, 3000, 0.999999, 0, 0,
    5999.996481, 0.999999, 0, 0}},
  {"Better bass",
   {30, 30, 4000, 10, 6, 300, 600, 50, 0, 0, 400.000925, 0.999999, 0, 0, 999.997687, 0.999999, 0, 0,
    3000.005118, 0.999999, 0, 0, 5999.996481, 0.999999, 0, 0}},
  {"Snare opener",
   {5, 50, 10000, 10, 4, 10, 1000, 50, 0, 9, 500, 0.999999, 0, 0, 999.997687, 0.999999, 0, 0, 3000.005118,
    0.999999, 0, 0, 5999.996481, 0.999999, 0, 0}},
  {"Vocals focus",
   {30, 100, 8000, 20, 8, 50, 3000, 25, 0, 0, 400.000925, 1, 0, 0, 999.997687, 0.999999, 0, 0, 3000.005118,
    0.999999, 0, 15.181395, 5775.818374, 0.5, 0, 0}},
  {"Tom de-boxer",
   {5, 50, 10000, 10, 4, 10, 2000, 50, 0, -12.502326, 149.514804, 1, 0, 11, 400, 0.7, 0, 0, 3000.005118,
    0.999999, 0, 0, 5999.996481, 0.999999, 0, 0}},
  {"Piano sweetener",
   {10, 50, 4000, 10, 10, 200, 2000, 50, 0, 6.148837, 70, 0.7, 0, 6, 400, 0.5, 0, 0, 3000.005118, 0.999999, 0,
    0, 5999.996481, 0.999999, 0, 0}},
  {"Wideband fixer",
   {30, 30, 15000, 50, 10, 100, 1000, 25, 0, 3, 400.000925, 0.5, 0, 0, 999.997687, 0.999999, 0, 3,
    3000.005118, 0.5, 0, 3, 5999.996481, 0.5, 0, 0}},
  {"Floor tom cleanup",
   {5, 50, 10000, 10, 4, 10, 2000, 50, 0, -6, 80, 0.999999, 0, 10, 250, 0.7, 0, 0, 3000.005118, 0.999999, 0, 0,
    5999.996481, 0.999999, 0, 0}},
  {"Overhead improve",
   {20, 100, 10000, 10, 4, 100, 2000, 50, 0, 6, 400, 0.7, 0, 0, 999.997687, 0.999999, 0, 0, 3000.005118,
    0.999999, 0, 8, 5000, 0.7025, 0, 0}},
  {"Room for improvement",
   {30, 30, 10000, 10, 4, 10, 2000, 50, 0, 9, 50, 0.999999, 0, 12, 300, 0.999999, 0, 0, 3000.005118, 0.999999,
    0, 13, 4000, 0.5, 0, 0}},
  {"Acoustic guitar lovers",
   {5, 50, 10000, 30, 12, 10, 600, 30, 0, 6, 392.457165, 0.5, 0, 0, 999.997687, 0.999999, 0, 6, 3000, 0.999999,
    0, 6, 5999.996481, 0.7, 0, 0}},
  {"Heavy guitar in the mix",
   {5, 80, 5000, 10, 4, 80, 2000, 30, 0, -2.827907, 150, 0.999999, 0, 3, 300, 0.7, 0, 8.037209, 3000, 0.5, 0,
    0, 5999.996481, 0.999999, 0, 0}},
  {"Master sweetener",
   {10, 50, 15000, 50, 10, 300, 2400, 30, 0, 0, 400.000925, 0.999999, 0, 0, 999.997687, 0.999999, 0, 0,
    3000.005118, 0.999999, 0, 0, 5999.996481, 0.999999, 0, 0}},
};

// The table plus the default slot made first must equal kNumPresets, so adding or removing a row
// without changing that constant fails the build rather than leaving slots empty or overflowing.
static_assert(std::size(kFactoryPresets) + 1 == TavrikLumeq::kNumPresets);

}  // namespace

void TavrikLumeq::MakeFactoryPresets()
{
  // Made before the table so the default state takes the first slot; the table's rows then fill
  // the following slots in row order, which is the order the host and the page list them by index.
  MakeDefaultPreset(nullptr, 1);
  // Every row hands over all kNumParams values, so no parameter keeps a value from an earlier
  // preset.
  for (const FactoryPreset& preset : kFactoryPresets)
    MakePresetFromValues(preset.name, preset.values, kNumParams);
}
