// The component's state stream: [state chunk][int32 host bypass], restored
// whole or not at all (cut short or damaged: nothing changes), and the
// controller side showing the same values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/formats/vst3_render.h"
#include "tests/formats/vst3_signal.h"

namespace tl_test::vst3 {
namespace {

// These are the parameter IDs the tests move or read. Host bypass lies outside the range 0 to 25
// that AllNormalized walks, so it is appended separately.
constexpr ParamID kAttackId = 5;
constexpr ParamID kGainReductionId = 7;
constexpr ParamID kPreEq2GainId = 13;
constexpr ParamID kDeltaId = 25;
constexpr ParamID kHostBypassId = 0x10000;

// Reads a native-endian int32 at pos through memcpy, so unaligned offsets work. The caller must
// keep pos + 4 within bytes.
int32_t Int32At(const std::vector<uint8_t>& bytes, std::size_t pos)
{
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + pos, 4);
  return value;
}

// Takes 27 values in all: IDs 0 to 25 plus host bypass. The vectors are compared whole, so a
// change in any single parameter fails the check.
std::vector<double> AllNormalized(Vst3Instance& instance)
{
  std::vector<double> values;
  for (ParamID id = 0; id < 26; ++id)
    values.push_back(instance.Normalized(id));
  values.push_back(instance.Normalized(kHostBypassId));
  return values;
}

// An instance whose values differ from the defaults, set the way a host
// does: through the block's queues.
void MoveAwayFromDefaults(Vst3Instance& instance)
{
  // Every change is placed at sample offset 0 of the one block.
  ParameterChanges changes;
  changes.Add(kAttackId, 0, 0.3);
  changes.Add(kGainReductionId, 0, 0.85);
  changes.Add(kPreEq2GainId, 0, 0.9);
  changes.Add(kHostBypassId, 0, 1.0);
  // A zero-frame block with null buffers carries only the parameter queues. The tests call this on
  // instances that were never started.
  float* none[2] = {nullptr, nullptr};
  instance.Process(none, none, 2, 0, &changes);
}

TEST(Vst3State, StreamIsTheStateChunkThenTheHostBypassWord)
{
  Vst3Instance instance;
  for (const int32_t bypass : {0, 1})
  {
    // bypass is 0 or 1, so the int32 converts directly to the normalized value 0.0 or 1.0.
    instance.Controller().setParamNormalized(kHostBypassId, bypass);
    const std::vector<uint8_t> bytes = instance.GetState();
    ASSERT_GT(bytes.size(), 8u);
    // Checks the layout: a 4-byte length, that many bytes of text, then the 4-byte bypass word.
    // For example, a length of 100 means 108 bytes in total.
    const int32_t length = Int32At(bytes, 0);
    ASSERT_EQ(bytes.size(), 4u + static_cast<std::size_t>(length) + 4u);
    const std::string text(bytes.begin() + 4, bytes.begin() + 4 + length);
    // rfind starting at position 0 acts as a prefix test: it returns 0 only when text begins with
    // this JSON.
    EXPECT_EQ(text.rfind("{\"params\":[{\"name\":\"Average num bins\",\"value\":10.0}", 0), 0u);
    EXPECT_EQ(Int32At(bytes, bytes.size() - 4), bypass);
  }
}

TEST(Vst3State, GetSetGetGivesTheSameBytesValuesAndAudio)
{
  const Signal input = ResonantSignal(2, 48000, 48000.0);
  Vst3Instance source;
  ASSERT_TRUE(source.Start(48000.0, 512, kSample64));
  MoveAwayFromDefaults(source);
  // Host bypass is switched off again after MoveAwayFromDefaults, so both renders run with bypass
  // off.
  source.Controller().setParamNormalized(kHostBypassId, 0.0);
  const std::vector<uint8_t> saved = source.GetState();

  Vst3Instance restored;
  ASSERT_TRUE(restored.Start(48000.0, 512, kSample64));
  ASSERT_EQ(restored.SetState(saved), kResultOk);
  // Byte-for-byte equality of the re-saved state shows that SetState keeps everything that
  // GetState writes.
  EXPECT_EQ(restored.GetState(), saved);
  EXPECT_EQ(AllNormalized(restored), AllNormalized(source));
  // The comparison is exact, with no tolerance: the same state, sample type and 512-frame blocks
  // must give identical samples.
  EXPECT_EQ(Render<double>(restored, input, {512}), Render<double>(source, input, {512}));
}

TEST(Vst3State, HostBypassTravelsWithTheState)
{
  Vst3Instance source, restored;
  // MoveAwayFromDefaults sets host bypass to 1.0, and nothing resets it here, so the saved word is
  // 1.
  MoveAwayFromDefaults(source);
  ASSERT_EQ(restored.SetState(source.GetState()), kResultOk);
  EXPECT_EQ(restored.Normalized(kHostBypassId), 1.0);
}

TEST(Vst3State, StreamWithoutTheWholeBypassWordKeepsTheHostBypass)
{
  Vst3Instance source;
  MoveAwayFromDefaults(source);
  source.Controller().setParamNormalized(kHostBypassId, 0.0);
  const std::vector<uint8_t> full = source.GetState();
  // Removing 1 to 4 bytes damages only the trailing bypass word; the state chunk itself stays
  // whole.
  for (std::size_t missing = 1; missing <= 4; ++missing)
  {
    Vst3Instance restored;
    restored.Controller().setParamNormalized(kHostBypassId, 1.0);
    const std::vector<uint8_t> cut(full.begin(), full.end() - static_cast<std::ptrdiff_t>(missing));
    ASSERT_EQ(restored.SetState(cut), kResultOk);
    // restored starts with bypass 1 and source saved 0. Seeing 1 afterwards shows the partial word
    // was ignored, while the gain reduction still arrives from the chunk.
    EXPECT_EQ(restored.Normalized(kHostBypassId), 1.0);
    EXPECT_DOUBLE_EQ(restored.Normalized(kGainReductionId), source.Normalized(kGainReductionId));
  }
}

TEST(Vst3State, StreamsCutShortAreRefusedWithNothingChanged)
{
  Vst3Instance source;
  MoveAwayFromDefaults(source);
  const std::vector<uint8_t> full = source.GetState();

  Vst3Instance target;
  ASSERT_TRUE(target.Start(44100.0, 256, kSample32));
  // Delta gets a non-default value so that a partial restore which reset it would show up.
  target.Controller().setParamNormalized(kDeltaId, 1.0);
  const std::vector<uint8_t> before = target.GetState();
  const std::vector<double> valuesBefore = AllNormalized(target);
  // Every cut inside the state chunk; a cut in the host bypass word keeps the
  // host bypass as it is (above).
  for (std::size_t keep = 0; keep < full.size() - 4; ++keep)
  {
    // keep runs from 0 to size - 5, so every cut ends inside the length word or the text. For
    // example, keep = 0 gives an empty stream.
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep));
    ASSERT_NE(target.SetState(cut), kResultOk) << keep << " bytes";
  }
  // This is checked once, after all the cuts: no refused stream may leave a trace in the state
  // bytes.
  EXPECT_EQ(target.GetState(), before);
  EXPECT_EQ(AllNormalized(target), valuesBefore);
}

TEST(Vst3State, DamagedStreamsAreRefusedWithNothingChanged)
{
  Vst3Instance source;
  MoveAwayFromDefaults(source);  // host bypass on: a refused stream must not pass it on
  const std::vector<uint8_t> saved = source.GetState();
  // Damage starts at offset 4, so the length word stays intact and only the text is bad.
  ASSERT_EQ(saved[4], '{');  // the state text begins behind its length

  Vst3Instance target;
  ASSERT_TRUE(target.Start(48000.0, 512, kSample32));
  const std::vector<uint8_t> stateBefore = target.GetState();
  const std::vector<double> before = AllNormalized(target);
  // The last entry is the target's host bypass, which starts at 0, so a 1 leaking from saved would
  // be seen.
  ASSERT_EQ(before.back(), 0.0);

  std::mt19937 random(4u);
  // The fixed positions are the first two text bytes and the last one (size - 5 is just before the
  // bypass word). Forty random positions between them follow, repeatable because the seed is
  // fixed.
  std::vector<std::size_t> positions = {4, 5, saved.size() - 5};
  for (int n = 0; n < 40; ++n)
    positions.push_back(std::uniform_int_distribution<std::size_t>(4, saved.size() - 5)(random));
  for (const std::size_t pos : positions)
  {
    SCOPED_TRACE(pos);
    std::vector<uint8_t> damaged = saved;
    damaged[pos] = '\x01';  // a control byte is nowhere valid in the text
    EXPECT_NE(target.SetState(damaged), kResultOk);
    EXPECT_EQ(AllNormalized(target), before);
    // The loop stops at the first failing position, so the log reports one position instead of up
    // to 43.
    if (HasFailure())
      break;
  }
  EXPECT_EQ(target.GetState(), stateBefore);
}

TEST(Vst3State, ControllerStateIsEmptyAndAnyControllerStateIsAccepted)
{
  Vst3Instance instance;
  MemoryStream stream;
  // The controller writes nothing into its state stream.
  ASSERT_EQ(instance.Controller().getState(&stream), kResultOk);
  EXPECT_TRUE(stream.Bytes().empty());
  MemoryStream junk(std::vector<uint8_t>{1, 2, 3});
  // The controller accepts even three arbitrary bytes as its state.
  EXPECT_EQ(instance.Controller().setState(&junk), kResultOk);
  // The component refuses a null stream with kInvalidArgument.
  EXPECT_EQ(instance.Component().setState(nullptr), kInvalidArgument);
}

}  // namespace
}  // namespace tl_test::vst3
