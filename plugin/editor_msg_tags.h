#pragma once

// Tags of the arbitrary messages between the plug-in and its editor page.

// Plug-in to page
inline constexpr int kMsgTagParamDescription = -1;  // SCMFD, control tag = parameter index
inline constexpr int kMsgTagPlugInfo = -2;
inline constexpr int kMsgTagUserPresetList = 200;
inline constexpr int kMsgTagAnalyserFrame = 90;
// Page to plug-in
inline constexpr int kMsgTagLoadFactoryPreset = 100;
inline constexpr int kMsgTagLoadUserPreset = 101;
inline constexpr int kMsgTagSaveUserPreset = 102;
inline constexpr int kMsgTagSetPreferences = 999;
inline constexpr int kMsgTagResizeEditor = -99;
