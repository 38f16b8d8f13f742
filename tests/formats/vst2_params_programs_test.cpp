// Parameters and programs through the dispatcher, against the framework's
// own answers for the same values (an instance made in this program).
#include <memory>
#include <string>

#include "framework/host_interface.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/formats/vst2_test_support.h"
#include "tests/support/factory_preset_names.h"

namespace {

using tl_test::Vst2Instance;
using namespace vst2;

// Each test compares the module, reached through the VST2 dispatcher, with a framework instance
// built in this process.
class Vst2ParamsProgramsTest : public tl_test::Vst2ModuleTest
{
protected:
  // The framework's own view of a fresh, opened instance.
  static std::unique_ptr<iplug::HostInterface> Reference()
  {
    // The reference gets the same product name the test host gives by default and is opened, so it
    // starts where a freshly opened module instance starts.
    auto host = iplug::HostInterface::Create<TavrikLumeq>(tl_test::kTestHostProductName);
    host->Open();
    return host;
  }

  // The framework's text in a buffer of the host's size for that opcode.
  static std::string Cut(const std::string& text, int size) { return text.substr(0, static_cast<std::size_t>(size - 1)); }
};

TEST_F(Vst2ParamsProgramsTest, NamesLabelsAndAutomationMatchTheFramework)
{
  auto instance = OpenInstance();
  auto reference = Reference();
  // Every one of the 26 parameters must match the framework's name and label and be automatable.
  for (int i = 0; i < 26; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(instance->ParamName(i), reference->GetParameterName(i));
    EXPECT_EQ(instance->ParamLabel(i), reference->GetParameterLabel(i));
    EXPECT_EQ(instance->Dispatch(effCanBeAutomated, i), 1);
  }
  // Fixed texts pin the names and units themselves, not only their agreement with the framework.
  EXPECT_EQ(instance->ParamName(0), "Average num bins");
  EXPECT_EQ(instance->ParamName(20), "Pre Eq Band 4 Bypass");
  EXPECT_EQ(instance->ParamLabel(2), "Hz");
  EXPECT_EQ(instance->ParamLabel(5), "ms");
  EXPECT_EQ(instance->ParamLabel(7), "%");
  EXPECT_EQ(instance->ParamLabel(9), "dB");
  // A parameter with no unit gives an empty label, not a placeholder.
  EXPECT_EQ(instance->ParamLabel(4), "");
}

TEST_F(Vst2ParamsProgramsTest, DisplayTextsAtMinimumDefaultAndMaximum)
{
  auto instance = OpenInstance();
  auto reference = Reference();
  for (int i = 0; i < 26; ++i)
  {
    SCOPED_TRACE(i);
    // Read before any set, so this is the module's default, and it must equal the framework's
    // normalized default.
    const float defaultValue = instance->GetParameter(i);
    EXPECT_FLOAT_EQ(defaultValue, static_cast<float>(reference->GetParameterNormalized(i)));
    // Each parameter is set to 0, to its default and to 1, and the same value is sent to both
    // sides.
    for (const float normalized : {0.0f, defaultValue, 1.0f})
    {
      instance->SetParameter(i, normalized);
      reference->SetParameterNormalized(i, static_cast<double>(normalized));
      // The framework's text is cut to kVstMaxParamStrLen - 1 characters, since the host's buffer
      // must also hold the terminator.
      EXPECT_EQ(instance->ParamDisplay(i), Cut(reference->GetParameterDisplayText(i), kVstMaxParamStrLen))
        << normalized;
      // Reading back checks that both sides store the same normalized value after the set.
      EXPECT_FLOAT_EQ(instance->GetParameter(i), static_cast<float>(reference->GetParameterNormalized(i)));
    }
  }
  // A few texts as a user reads them.
  auto fresh = OpenInstance();
  // A fresh instance, so the sets in the loop above do not change these texts.
  EXPECT_EQ(fresh->ParamDisplay(2), "10000");
  EXPECT_EQ(fresh->ParamDisplay(4), "8.0");
  EXPECT_EQ(fresh->ParamDisplay(24), "off");
  fresh->SetParameter(24, 1.0f);
  EXPECT_EQ(fresh->ParamDisplay(24), "on");
  fresh->SetParameter(10, 1.0f);
  EXPECT_EQ(fresh->ParamDisplay(10), "20000.0");
}

TEST_F(Vst2ParamsProgramsTest, SetParameterSnapsLikeTheFramework)
{
  auto instance = OpenInstance();
  auto reference = Reference();
  for (int i = 0; i < 26; ++i)
  {
    // Negative and greater-than-one values are included: whatever the framework does with them,
    // clamping or snapping, the module must do the same.
    for (const float normalized : {0.25f, 0.5f, 0.77f, -3.0f, 7.0f})
    {
      instance->SetParameter(i, normalized);
      reference->SetParameterNormalized(i, static_cast<double>(normalized));
      EXPECT_FLOAT_EQ(instance->GetParameter(i), static_cast<float>(reference->GetParameterNormalized(i)))
        << i << " at " << normalized;
    }
  }
}

TEST_F(Vst2ParamsProgramsTest, AllFourteenProgramsSwitchWithTheirNamesAndValues)
{
  const auto& kNames = tl_test::kFactoryPresetNames;
  auto instance = OpenInstance();
  auto reference = Reference();
  // A new instance starts on program 0.
  EXPECT_EQ(instance->Program(), 0);
  for (int p = 0; p < 14; ++p)
    EXPECT_EQ(instance->ProgramNameIndexed(p), kNames[p]) << p;
  // Forward, then backward, so that every switch changes something.
  for (const int p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 12, 5, 0})
  {
    SCOPED_TRACE(p);
    instance->SetProgram(p);
    // The reference must accept every index in the sequence, or the values compared below would be
    // meaningless.
    ASSERT_TRUE(reference->SetProgram(p));
    EXPECT_EQ(instance->Program(), p);
    EXPECT_EQ(instance->ProgramName(), kNames[p]);
    // After each switch, all 26 values must equal the framework's values for that program.
    for (int i = 0; i < 26; ++i)
      EXPECT_FLOAT_EQ(instance->GetParameter(i), static_cast<float>(reference->GetParameterNormalized(i))) << i;
  }
  // The sequence ended on program 0, so these two calls check that 14 and -1 leave the program at
  // 0.
  instance->SetProgram(14);
  instance->SetProgram(-1);
  EXPECT_EQ(instance->Program(), 0);
}

TEST_F(Vst2ParamsProgramsTest, RenamingTheCurrentProgram)
{
  auto instance = OpenInstance();
  instance->SetProgram(3);
  // The buffer has the size the VST2 interface publishes for program names.
  char name[kVstMaxProgNameLen] = "My snare";
  instance->Dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(instance->ProgramName(), "My snare");
  EXPECT_EQ(instance->ProgramNameIndexed(3), "My snare");
  // Renaming program 3 leaves the factory name of its neighbour untouched.
  EXPECT_EQ(instance->ProgramNameIndexed(2), "Better bass");
  // A name without a terminator within the published size is cut there.
  char unterminated[kVstMaxProgNameLen];
  // No terminator anywhere in the buffer; the module must stop reading within it.
  std::fill(std::begin(unterminated), std::end(unterminated), 'x');
  instance->Dispatch(effSetProgramName, 0, 0, unterminated);
  // Only kVstMaxProgNameLen - 1 characters are kept, leaving room for the terminator.
  EXPECT_EQ(instance->ProgramName(), std::string(kVstMaxProgNameLen - 1, 'x'));
}

}  // namespace
