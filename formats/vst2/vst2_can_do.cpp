#include "formats/vst2/vst2_can_do.h"

#include <string_view>

namespace vst2 {

namespace {

struct Answer
{
  std::string_view capability;
  intptr_t answer;
};

// An insert or send effect on a mono or stereo channel; no MIDI, no transport,
// no offline interface, no soft bypass.
constexpr Answer kAnswers[] = {
  {"plugAsChannelInsert", 1},
  {"plugAsSend", 1},
  {"1in1out", 1},
  {"2in2out", 1},
  {"receiveVstTimeInfo", -1},
  {"receiveVstEvents", -1},
  {"receiveVstMidiEvent", -1},
  {"sendVstEvents", -1},
  {"sendVstMidiEvent", -1},
  {"offline", -1},
  {"bypass", -1},
  {"midiProgramNames", -1},
};

}  // namespace

intptr_t CanDo(const char* capability)
{
  if (!capability)
    return 0;
  const std::string_view name(capability);
  for (const Answer& entry : kAnswers)
  {
    if (entry.capability == name)
      return entry.answer;
  }
  return 0;
}

}  // namespace vst2
