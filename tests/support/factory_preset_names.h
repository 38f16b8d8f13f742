#pragma once

namespace tl_test {

// The factory presets' names in slot order.
inline constexpr const char* kFactoryPresetNames[] = {"Empty",
                                                     "Fix the kick",
                                                     "Better bass",
                                                     "Snare opener",
                                                     "Vocals focus",
                                                     "Tom de-boxer",
                                                     "Piano sweetener",
                                                     "Wideband fixer",
                                                     "Floor tom cleanup",
                                                     "Overhead improve",
                                                     "Room for improvement",
                                                     "Acoustic guitar lovers",
                                                     "Heavy guitar in the mix",
                                                     "Master sweetener"};

}  // namespace tl_test
