/*
 * Builds the compact JSON texts sent to the editor page: plug-in information, the user preset
 * names as an array, and analyser frames sampled from the engine. Each writer fills an
 * nlohmann::json value and serialises it through DumpCompact, so every payload shares one output
 * form and one way of handling bad bytes.
 */
#include "plugin/editor_payloads.h"

#include <nlohmann/json.hpp>

#include "engine/resonance_suppressor.h"

namespace tl {

namespace {

std::string DumpCompact(const nlohmann::json& value)
{
  // Replacing bad UTF-8 keeps a stray byte in a file or slot name from
  // turning into an exception in the editor's handlers.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string WritePlugInfo(const PlugInfo& info)
{
  nlohmann::json object = nlohmann::json::object();
  object["buildDate"] = info.buildDate;
  object["copyright"] = info.copyright;
  object["dark"] = info.dark;
  object["factoryPresets"] = info.factoryPresets;
  object["height"] = info.height;
  object["manufacturer"] = info.manufacturer;
  object["name"] = info.name;
  object["trackname"] = info.trackname;
  object["version"] = info.version;
  object["width"] = info.width;
  return DumpCompact(object);
}

std::string WriteUserPresetList(const std::vector<std::string>& names)
{
  return DumpCompact(nlohmann::json(names));
}

AnalyserFrame SampleAnalyserFrame(ResonanceSuppressor& engine)
{
  AnalyserFrame frame;
  // The frequency list is sampled first because every curve call below is given it, so all five
  // vectors line up point by point.
  frame.freqs = engine.MakeLogFrequencies(kAnalyserPoints, kAnalyserLowHz, kAnalyserHighHz);
  frame.raw = engine.RawCurve(kAnalyserPoints, frame.freqs);
  frame.smooth = engine.SmoothCurve(kAnalyserPoints, frame.freqs);
  frame.filters = engine.FiltersCurve(kAnalyserPoints, frame.freqs);
  frame.eq = engine.EqCurve(kAnalyserPoints, frame.freqs);
  return frame;
}

std::string WriteAnalyserFrame(const AnalyserFrame& frame)
{
  nlohmann::json object = nlohmann::json::object();
  object["eq"] = frame.eq;
  object["filters"] = frame.filters;
  object["freqs"] = frame.freqs;
  object["raw"] = frame.raw;
  object["smooth"] = frame.smooth;
  return DumpCompact(object);
}

}  // namespace tl
