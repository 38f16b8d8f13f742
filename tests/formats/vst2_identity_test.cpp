// What a host's scanner sees: identity, capabilities, pins, editor size, and
// many instances opened and closed.
#include <string_view>

#include "formats/vst2/vst2_editor.h"
#include "tests/formats/vst2_test_support.h"

namespace {

using tl_test::Vst2Instance;
using namespace vst2;

// Adds nothing to the base fixture; the tests use its OpenInstance and sModule.
class Vst2IdentityTest : public tl_test::Vst2ModuleTest
{
};

TEST_F(Vst2IdentityTest, EffectRecordCarriesTheIdentity)
{
  auto instance = OpenInstance();
  const AEffect& e = instance->Effect();
  // The magic is built with FourCC from four characters instead of written as an integer.
  EXPECT_EQ(e.magic, FourCC('V', 's', 't', 'P'));
  EXPECT_EQ(e.uniqueID, 0x56657A49);  // 'VezI'
  EXPECT_EQ(e.version, 10100);
  EXPECT_EQ(e.numPrograms, 14);
  EXPECT_EQ(e.numParams, 26);
  EXPECT_EQ(e.numInputs, 2);
  EXPECT_EQ(e.numOutputs, 2);
  EXPECT_EQ(e.initialDelay, 0);
  // Each flag is checked on its own, and the streamed value names the failing one.
  for (const int32_t flag : {effFlagsCanReplacing, effFlagsCanDoubleReplacing, effFlagsProgramChunks})
    EXPECT_TRUE(e.flags & flag) << flag;
  // Windows has no web view here: the host is told there is no editor.
  EXPECT_EQ((e.flags & effFlagsHasEditor) != 0, vst2::kEditorAvailable);
  // A synth flag would make a host list the module among instruments, not effects.
  EXPECT_FALSE(e.flags & effFlagsIsSynth);
  EXPECT_NE(e.processReplacing, nullptr);
  EXPECT_NE(e.processDoubleReplacing, nullptr);

  // Strings are read through a zeroed 256-byte buffer, so a missing terminator cannot run past it.
  EXPECT_EQ(instance->EffectString(effGetEffectName), "TavrikLumeq");
  EXPECT_EQ(instance->EffectString(effGetVendorString), "Tavrik");
  EXPECT_EQ(instance->EffectString(effGetProductString), "TavrikLumeq");
  EXPECT_EQ(instance->Dispatch(effGetVendorVersion), 10100);
  EXPECT_EQ(instance->Dispatch(effGetPlugCategory), kPlugCategEffect);
  EXPECT_EQ(instance->Dispatch(effGetVstVersion), kVstVersion);
  // A tail size of 0 is expected, so the host is told the effect has no tail.
  EXPECT_EQ(instance->Dispatch(effGetTailSize), 0);
}

TEST_F(Vst2IdentityTest, BothEntryNamesGiveAnEffect)
{
  // Both exported symbol names must lead to the same effect; Open returns null when the symbol is
  // missing or the magic is wrong.
  for (const char* name : {"VSTPluginMain", "main"})
  {
    auto instance = Vst2Instance::Open(*sModule, name);
    ASSERT_TRUE(instance) << name;
    EXPECT_EQ(instance->Effect().uniqueID, 0x56657A49) << name;
  }
}

TEST_F(Vst2IdentityTest, AnswersCanDoForWhatItReallyDoes)
{
  struct Case
  {
    const char* capability;
    intptr_t answer;
  };
  // By the VST2 canDo convention, 1 means yes, -1 means no and 0 means unknown; strings the module
  // does not recognise must get 0.
  const Case cases[] = {
    {"plugAsChannelInsert", 1}, {"plugAsSend", 1},          {"1in1out", 1},          {"2in2out", 1},
    {"receiveVstTimeInfo", -1}, {"receiveVstEvents", -1},   {"receiveVstMidiEvent", -1},
    {"sendVstMidiEvent", -1},   {"offline", -1},            {"bypass", -1},
    {"2in4out", 0},             {"somethingElse", 0},
  };
  auto instance = OpenInstance();
  for (const Case& c : cases)
    EXPECT_EQ(instance->Dispatch(effCanDo, 0, 0, const_cast<char*>(c.capability)), c.answer) << c.capability;
  // A null capability string must not be read, and the answer is 0.
  EXPECT_EQ(instance->Dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(Vst2IdentityTest, PinPropertiesFollowTheArrangement)
{
  auto instance = OpenInstance();
  // Inputs and outputs get the same checks: pins 0 and 1 exist, pin 2, pin -1 and a null record
  // are refused.
  for (const int32_t opcode : {effGetInputProperties, effGetOutputProperties})
  {
    VstPinProperties pin{};
    ASSERT_EQ(instance->Dispatch(opcode, 0, 0, &pin), 1);
    EXPECT_EQ(pin.arrangementType, kSpeakerArrStereo);
    EXPECT_TRUE(pin.flags & kVstPinIsActive);
    EXPECT_TRUE(pin.flags & kVstPinIsStereo);
    // Pin 1 is valid, but only pin 0 carries the stereo flag.
    ASSERT_EQ(instance->Dispatch(opcode, 1, 0, &pin), 1);
    EXPECT_FALSE(pin.flags & kVstPinIsStereo);
    EXPECT_EQ(instance->Dispatch(opcode, 2, 0, &pin), 0);
    EXPECT_EQ(instance->Dispatch(opcode, -1, 0, &pin), 0);
    EXPECT_EQ(instance->Dispatch(opcode, 0, 0, nullptr), 0);
  }
  // After a switch to mono, pin 0 reports the mono arrangement and drops the stereo flag.
  ASSERT_TRUE(instance->SetChannels(1));
  VstPinProperties pin{};
  ASSERT_EQ(instance->Dispatch(effGetInputProperties, 0, 0, &pin), 1);
  EXPECT_EQ(pin.arrangementType, kSpeakerArrMono);
  EXPECT_FALSE(pin.flags & kVstPinIsStereo);
}

TEST_F(Vst2IdentityTest, AcceptsMonoAndStereoArrangementsOnly)
{
  auto instance = OpenInstance();
  for (const int channels : {1, 2})
    EXPECT_TRUE(instance->SetChannels(channels)) << channels;
  // SetChannels labels every count other than 1 as stereo, so these reach the module as stereo
  // arrangements with 0, 3 or 6 channels.
  for (const int channels : {0, 3, 6})
    EXPECT_FALSE(instance->SetChannels(channels)) << channels;
  // A null arrangement pointer gets 0 and is not read.
  EXPECT_EQ(instance->Dispatch(effSetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST_F(Vst2IdentityTest, EditorRectIsTheConfiguredSize)
{
  auto instance = OpenInstance();
  ERect* rect = nullptr;
  // Without an editor, the rect pointer stays untouched and effEditOpen fails.
  if (!vst2::kEditorAvailable)
  {
    EXPECT_EQ(instance->Dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(instance->Dispatch(effEditOpen, 0, 0, nullptr), 0);
    return;
  }
  ASSERT_EQ(instance->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->right, 1080);
  EXPECT_EQ(rect->bottom, 720);
  // A null place for the rect pointer is refused with 0.
  EXPECT_EQ(instance->Dispatch(effEditGetRect, 0, 0, nullptr), 0);
}

// Twenty live instances are resumed and each processes one block before any is closed.
TEST_F(Vst2IdentityTest, TwentyInstancesOpenAndCloseInAnyOrder)
{
  std::vector<std::unique_ptr<Vst2Instance>> instances;
  for (int i = 0; i < 20; ++i)
  {
    instances.push_back(OpenInstance());
    ASSERT_TRUE(instances.back());
    instances.back()->Resume(48000.0, 512);
  }
  tl_test::PlanarBuffer<float> in = tl_test::ResonantSignal<float>(2, 512, 48000.0);
  tl_test::PlanarBuffer<float> out(2, 512);
  for (auto& instance : instances)
    instance->Process(in, out, 512);
  // Close every other one first, then the rest.
  for (std::size_t i = 0; i < instances.size(); i += 2)
    instances[i].reset();
  instances.clear();

  // Opening twenty more after all have closed checks that nothing left behind stops new instances
  // from opening.
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(OpenInstance());
}

TEST_F(Vst2IdentityTest, UnknownAndOutOfRangeCallsAreHarmless)
{
  auto instance = OpenInstance();
  char text[256] = {};
  for (const int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
  {
    // There are 26 parameters, indices 0 to 25, so 26 and -1 are just out of range on either side.
    EXPECT_EQ(instance->Dispatch(opcode, 26, 0, text), 0);
    EXPECT_EQ(instance->Dispatch(opcode, -1, 0, text), 0);
    EXPECT_EQ(instance->Dispatch(opcode, 0, 0, nullptr), 0);
  }
  // 25 is the last valid index, and 26 the first invalid one.
  EXPECT_EQ(instance->Dispatch(effCanBeAutomated, 25), 1);
  EXPECT_EQ(instance->Dispatch(effCanBeAutomated, 26), 0);
  // There are 14 programs, indices 0 to 13.
  EXPECT_EQ(instance->Dispatch(effGetProgramNameIndexed, 14, 0, text), 0);
  EXPECT_EQ(instance->Dispatch(effGetChunk, 0, 0, nullptr), 0);
  // A claimed size of 100 with no data must be refused without reading.
  EXPECT_EQ(instance->Dispatch(effSetChunk, 0, 100, nullptr), 0);
  // An unknown opcode with arbitrary arguments must return 0.
  EXPECT_EQ(instance->Dispatch(9999, 3, 7, text, 1.0f), 0);
  instance->SetParameter(26, 0.5f);
  instance->SetParameter(-1, 0.5f);
  // Setting out-of-range indices must not reach any parameter, and reading one gives 0.
  EXPECT_EQ(instance->GetParameter(26), 0.0f);
}

}  // namespace
