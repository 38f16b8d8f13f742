#pragma once

#include <cstdint>
#include <string>

namespace iplug {

// Longest script text handed to the web view. A call that would be longer is
// cut at this length; the cut text is no longer a complete call, so it fails
// in the page and does not run.
inline constexpr int kMaxEditorScriptLength = 1048576;

// The page functions the plug-in calls. Numbers are printed the same way in
// every process locale: "%i" as a plain decimal integer, "%f" with exactly six
// digits after a "." and no exponent. Payloads travel as base64 between double
// quotes, preceded by the base64 length + 1.

// SPVFD(%i, %f)
std::string FormatSPVFD(int paramIdx, double normalized);
// SCVFD(%i, %f)
std::string FormatSCVFD(int ctrlTag, double value);
// SCMFD(%i, %i, %i, "%s")
std::string FormatSCMFD(int ctrlTag, int msgTag, const uint8_t* data, int size);
// SAMFD(%i, %lu, "%s")
std::string FormatSAMFD(int msgTag, const uint8_t* data, int size);
// SMMFD(%i, %i, %i)
std::string FormatSMMFD(int status, int data1, int data2);

}  // namespace iplug
