// The factory presets in the host's own preset menu: the root unit's program
// list and the program-change parameter that picks from it. Choosing a
// program loads the preset as the editor page's list does and as a VST2
// host's program change does, and the host hears of the changed values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/host_interface.h"
#include "plugin/editor_msg_tags.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/formats/plugin_module.h"
#include "tests/formats/vst2_test_host.h"
#include "tests/formats/vst3_test_host.h"
#include "tests/support/factory_preset_names.h"

namespace tl_test::vst3 {
namespace {

constexpr ParamID kProgramId = 0x10001;
constexpr ParamID kHostBypassId = 0x10000;
constexpr ProgramListID kListId = 1;


std::string Text(const char16* text)
{
  return ToUtf8(text, 128);
}

// The parameter values of a state chunk ([int32 length][JSON]) at pos, exactly as stored.
std::vector<double> StateValues(const std::vector<uint8_t>& bytes, std::size_t pos)
{
  int32_t length = 0;
  std::memcpy(&length, bytes.data() + pos, 4);
  const auto json = nlohmann::json::parse(bytes.begin() + static_cast<long>(pos) + 4,
                                          bytes.begin() + static_cast<long>(pos) + 4 + length);
  std::vector<double> values;
  for (const auto& param : json.at("params"))
    values.push_back(param.at("value").get<double>());
  return values;
}

// Off its defaults, Bypass and Delta on: every preset has to move something back.
void MoveAwayFromDefaults(IEditController& controller)
{
  for (const ParamID id : {7u, 24u, 25u, 9u})
    controller.setParamNormalized(id, 0.9);
}

class Vst3Programs : public ::testing::Test
{
protected:
  Vst3Instance instance;
  IEditController& controller = instance.Controller();
  IUnitInfo* units = Query<IUnitInfo>(&controller);

  void TearDown() override
  {
    if (units)
      units->release();
  }
};

TEST_F(Vst3Programs, RootUnitHoldsTheFourteenPresetsInSlotOrder)
{
  ASSERT_NE(units, nullptr);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  EXPECT_EQ(Text(unit.name), "Root");
  EXPECT_EQ(unit.programListId, kListId);

  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(list.id, kListId);
  EXPECT_EQ(Text(list.name), "Factory Presets");
  EXPECT_EQ(list.programCount, 14);
  for (int32 p = 0; p < 14; ++p)
  {
    String128 name{};
    ASSERT_EQ(units->getProgramName(kListId, p, name), kResultOk) << p;
    EXPECT_EQ(Text(name), kFactoryPresetNames[p]);
  }

  String128 name{};
  EXPECT_NE(units->getProgramListInfo(1, list), kResultOk);
  EXPECT_NE(units->getProgramName(kListId, 14, name), kResultOk);
  EXPECT_NE(units->getProgramName(kListId, -1, name), kResultOk);
  EXPECT_NE(units->getProgramName(kNoProgramListId, 0, name), kResultOk);
}

TEST_F(Vst3Programs, ProgramChangeIsAListOfFourteenThatHostsDoNotAutomate)
{
  ASSERT_EQ(controller.getParameterCount(), 28);
  ParameterInfo info{};
  ASSERT_EQ(controller.getParameterInfo(27, info), kResultOk);
  EXPECT_EQ(info.id, kProgramId);
  EXPECT_EQ(Text(info.title), "Preset");
  EXPECT_EQ(info.flags, ParameterInfo::kIsProgramChange | ParameterInfo::kIsList);
  EXPECT_EQ(info.stepCount, 13);
  EXPECT_EQ(info.unitId, kRootUnitId);
  EXPECT_EQ(info.defaultNormalizedValue, 0.0);
  // No other parameter shares its ID.
  for (int32 i = 0; i < 27; ++i)
  {
    ParameterInfo other{};
    ASSERT_EQ(controller.getParameterInfo(i, other), kResultOk);
    EXPECT_NE(other.id, kProgramId);
    EXPECT_EQ(other.flags & ParameterInfo::kIsProgramChange, 0);
  }

  String128 text{};
  for (int p = 0; p < 14; ++p)
  {
    ASSERT_EQ(controller.getParamStringByValue(kProgramId, p / 13.0, text), kResultOk);
    EXPECT_EQ(Text(text), kFactoryPresetNames[p]);
    EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(kProgramId, p / 13.0), p);
    EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(kProgramId, p), p / 13.0);
  }
  double normalized = -1.0;
  CopyToUtf16("Vocals focus", text);
  ASSERT_EQ(controller.getParamValueByString(kProgramId, text, normalized), kResultOk);
  EXPECT_DOUBLE_EQ(normalized, 4.0 / 13.0);
  CopyToUtf16("No such preset", text);
  EXPECT_NE(controller.getParamValueByString(kProgramId, text, normalized), kResultOk);
  EXPECT_EQ(controller.getParamNormalized(kProgramId), 0.0);
}

// Choosing program k in VST3, effSetProgram(k) in VST2 and picking the
// preset's name in the page's list give the same exact values.
TEST(Vst3ProgramChoice, GivesTheValuesOfTheVst2ProgramAndOfThePagesLoad)
{
  std::string error;
  const std::unique_ptr<PluginModule> vst2Module = PluginModule::Load(TL_VST2_MODULE, error);
  ASSERT_TRUE(vst2Module) << error;
  for (int p = 0; p < 14; ++p)
  {
    SCOPED_TRACE(kFactoryPresetNames[p]);
    Vst3Instance instance;
    MoveAwayFromDefaults(instance.Controller());
    ASSERT_EQ(instance.Controller().setParamNormalized(kProgramId, p / 13.0), kResultOk);
    const std::vector<double> chosen = StateValues(instance.GetState(), 0);
    EXPECT_DOUBLE_EQ(instance.Controller().getParamNormalized(kProgramId), p / 13.0);

    const std::unique_ptr<Vst2Instance> vst2 = Vst2Instance::Open(*vst2Module);
    ASSERT_TRUE(vst2);
    for (const int i : {7, 24, 25, 9})
      vst2->SetParameter(i, 0.9f);
    vst2->SetProgram(p);
    // The program chunk: [magic][version][state].
    EXPECT_EQ(chosen, StateValues(vst2->GetChunk(true), 8));

    auto page = iplug::HostInterface::Create<TavrikLumeq>("page");
    page->Open();
    for (const int i : {7, 24, 25, 9})
      page->SetParameterNormalized(i, 0.9);
    const std::string name = kFactoryPresetNames[p];
    page->Plug().SendArbitraryMsgFromUI(kMsgTagLoadFactoryPreset, -1, static_cast<int>(name.size()), name.data());
    iplug::IByteChunk state;
    ASSERT_TRUE(page->GetStateChunk(state));
    EXPECT_EQ(chosen, StateValues(std::vector<uint8_t>(state.GetData(), state.GetData() + state.Size()), 0));
  }
}

TEST_F(Vst3Programs, ChoosingTellsTheHostEveryChangedValueAsAnEdit)
{
  MoveAwayFromDefaults(controller);
  const std::size_t editsBefore = instance.Handler().Edits().size();
  ASSERT_EQ(controller.setParamNormalized(kProgramId, 1.0 / 13.0), kResultOk);  // Fix the kick
  const std::vector<ComponentHandler::Edit> edits = instance.Handler().Edits();
  ASSERT_GT(edits.size(), editsBefore);
  // Each changed value as begin, perform, end; Ardour deadlocks on
  // restartComponent from inside its own setParamNormalized call.
  ASSERT_EQ((edits.size() - editsBefore) % 3, 0u);
  std::vector<ParamID> performed;
  for (std::size_t e = editsBefore; e < edits.size(); e += 3)
  {
    EXPECT_EQ(edits[e].kind, 'b');
    EXPECT_EQ(edits[e + 1].kind, 'p');
    EXPECT_EQ(edits[e + 2].kind, 'e');
    EXPECT_EQ(edits[e].id, edits[e + 1].id);
    EXPECT_EQ(edits[e + 2].id, edits[e + 1].id);
    EXPECT_EQ(edits[e + 1].value, controller.getParamNormalized(edits[e + 1].id));
    performed.push_back(edits[e + 1].id);
  }
  // Gain Reduction 50 %, Bypass and Delta off, band 1's gain 0 dB, and what Fix the kick sets.
  for (const ParamID id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 11u, 13u, 14u, 15u, 24u, 25u})
    EXPECT_NE(std::find(performed.begin(), performed.end(), id), performed.end()) << id;
  EXPECT_TRUE(instance.Handler().Restarts().empty());

  // The same program again changes nothing, so nothing is told.
  const std::size_t editsAfter = instance.Handler().Edits().size();
  controller.setParamNormalized(kProgramId, 1.0 / 13.0);
  EXPECT_EQ(instance.Handler().Edits().size(), editsAfter);
}

TEST_F(Vst3Programs, HostEchoesOfTheEditsKeepThePresetsExactValues)
{
  ASSERT_EQ(controller.setParamNormalized(kProgramId, 4.0 / 13.0), kResultOk);  // Vocals focus
  const std::vector<double> exact = StateValues(instance.GetState(), 0);
  // Ardour sends each edited value back to the processor as the float of its
  // plain value, and to the controller.
  ASSERT_TRUE(instance.Start(48000.0, 256));
  ParameterChanges changes;
  for (ParamID id = 0; id < 26; ++id)
  {
    const double plain = static_cast<float>(controller.normalizedParamToPlain(id, controller.getParamNormalized(id)));
    changes.Add(id, 0, controller.plainParamToNormalized(id, plain));
    controller.setParamNormalized(id, static_cast<float>(controller.getParamNormalized(id)));
  }
  float* none[2] = {nullptr, nullptr};
  instance.Process(none, none, 2, 0, &changes);
  EXPECT_EQ(StateValues(instance.GetState(), 0), exact);
  EXPECT_EQ(exact[22], 5775.818374);  // band 4's frequency, between steps
}

TEST_F(Vst3Programs, ProgramChangeReachingTheProcessorIsLeftToTheController)
{
  // Hosts queue the program change for the processor as well; loading a
  // preset there would allocate on the audio thread.
  ASSERT_TRUE(instance.Start(48000.0, 256));
  const std::vector<uint8_t> before = instance.GetState();
  ParameterChanges changes;
  changes.Add(kProgramId, 0, 2.0 / 13.0);
  float* none[2] = {nullptr, nullptr};
  EXPECT_EQ(instance.Process(none, none, 2, 0, &changes), kResultOk);
  EXPECT_EQ(instance.GetState(), before);
  EXPECT_EQ(controller.getParamNormalized(kHostBypassId), 0.0);
}

TEST_F(Vst3Programs, TheStateStreamCarriesNoProgram)
{
  Vst3Instance source;
  source.Controller().setParamNormalized(7, 0.2);
  const std::vector<uint8_t> state = source.GetState();
  controller.setParamNormalized(kProgramId, 3.0 / 13.0);
  EXPECT_DOUBLE_EQ(controller.getParamNormalized(kProgramId), 3.0 / 13.0);
  ASSERT_EQ(instance.SetState(state), kResultOk);
  EXPECT_EQ(instance.GetState(), state);
}

}  // namespace
}  // namespace tl_test::vst3
