// What a host sees before it makes an instance: the factory, the class, the
// parameter list and the unit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/formats/vst3_test_host.h"

namespace tl_test::vst3 {
namespace {

// Reads at most 128 UTF-16 code units, the size of a String128, so a title or unit that lacks a
// terminator still ends inside the buffer.
std::string Text(const char16* text) { return ToUtf8(text, 128); }

TEST(Vst3Factory, DescribesOneEffectClassInEveryForm)
{
  IPluginFactory* factory = Vst3Module::Get().Factory();
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Tavrik");
  EXPECT_EQ(info.flags, 16);
  ASSERT_EQ(factory->countClasses(), 1);

  PClassInfo plain{};
  ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
  EXPECT_EQ(plain.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(plain.category, "Audio Module Class");
  EXPECT_STREQ(plain.name, "TavrikLumeq");
  // The factory counts one class, so index 1 is past the end and must be refused.
  EXPECT_NE(factory->getClassInfo(1, &plain), kResultOk);

  // The interface returned here is released at the end of this block.
  IPluginFactory2* factory2 = Query<IPluginFactory2>(factory);
  ASSERT_NE(factory2, nullptr);
  PClassInfo2 info2{};
  ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
  EXPECT_EQ(info2.classFlags, 2u);
  EXPECT_STREQ(info2.subCategories, "Fx|Equalizer");
  EXPECT_STREQ(info2.vendor, "Tavrik");
  EXPECT_STREQ(info2.version, "1.1.0");
  EXPECT_STREQ(info2.sdkVersion, "VST 3.7.7");
  factory2->release();

  IPluginFactory3* factory3 = Vst3Module::Get().Factory3();
  ASSERT_NE(factory3, nullptr);
  PClassInfoW infoW{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &infoW), kResultOk);
  EXPECT_EQ(ToUtf8(infoW.name, 64), "TavrikLumeq");
  EXPECT_EQ(ToUtf8(infoW.vendor, 64), "Tavrik");
  EXPECT_EQ(ToUtf8(infoW.version, 64), "1.1.0");
  EXPECT_EQ(ToUtf8(infoW.sdkVersion, 64), "VST 3.7.7");
  EXPECT_STREQ(infoW.subCategories, "Fx|Equalizer");
  // Compares all 16 bytes as raw data. A C-string comparison would stop at the first zero byte,
  // and class ids may contain zeros.
  EXPECT_EQ(std::string(infoW.cid, 16), std::string(plain.cid, 16));
  factory3->release();
}

TEST(Vst3Factory, ClassIdIsTheFourWordsWithMakerAndUniqueId)
{
  // F2AEE70D 00DE4F4E, 'TvRk', 'VezI'; on Linux every word big-endian, on
  // Windows in COM order (the first word and the second's two halves little-endian).
#if defined(_WIN32)
  const unsigned char expected[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                      'T',  'v',  'R',  'k',  'V',  'e',  'z',  'I'};
#else
  const unsigned char expected[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                      'T',  'v',  'R',  'k',  'V',  'e',  'z',  'I'};
#endif
  // Checked byte by byte against the platform's table, so a mismatch names the exact byte.
  const std::vector<char> cid = Vst3Module::Get().ClassId();
  ASSERT_EQ(cid.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(static_cast<unsigned char>(cid[i]), expected[i]) << "byte " << i;
}

TEST(Vst3Factory, RefusesOtherClassesAndInterfaces)
{
  IPluginFactory* factory = Vst3Module::Get().Factory();
  std::vector<char> cid = Vst3Module::Get().ClassId();
  // A non-null seed, so each EXPECT_EQ below proves that a refused createInstance writes nullptr
  // rather than leaving obj untouched.
  void* obj = reinterpret_cast<void*>(1);
  std::vector<char> other = cid;
  // Flipping the lowest bit of the last byte gives an id that differs from the real one in a
  // single bit.
  other[15] ^= 1;
  EXPECT_NE(factory->createInstance(other.data(), IComponent::kIid.bytes, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  obj = reinterpret_cast<void*>(1);
  // The right class but an interface the object does not offer must fail with kNoInterface
  // exactly.
  EXPECT_EQ(factory->createInstance(cid.data(), IPlugFrame::kIid.bytes, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // Every interface of the one object leads back to the same object.
  ASSERT_EQ(factory->createInstance(cid.data(), IEditController::kIid.bytes, &obj), kResultOk);
  auto* controller = static_cast<IEditController*>(obj);
  // Each query adds a reference. Once `again` and `component` are released, the controller's own
  // release must return 0, showing that no reference was leaked.
  IComponent* component = Query<IComponent>(controller);
  ASSERT_NE(component, nullptr);
  IEditController* again = Query<IEditController>(component);
  EXPECT_EQ(again, controller);
  again->release();
  component->release();
  EXPECT_EQ(controller->release(), 0u);
}

class Vst3ParameterList : public ::testing::Test
{
protected:
  Vst3Instance instance;
  // Bound to the instance declared just above; members initialize in declaration order, so the
  // instance exists before this reference is taken.
  IEditController& controller = instance.Controller();

  ParameterInfo Info(int index)
  {
    // Zeroed so that a failing call still returns a defined record.
    ParameterInfo info{};
    EXPECT_EQ(controller.getParameterInfo(index, info), kResultOk);
    return info;
  }
};

TEST_F(Vst3ParameterList, TwentySixParametersByIndexThenTheHostBypassAndTheProgramChange)
{
  // 26 plug-in parameters, then the host bypass at index 26 and the program change at index 27.
  ASSERT_EQ(controller.getParameterCount(), 28);
  for (int i = 0; i < 26; ++i)
  {
    const ParameterInfo info = Info(i);
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate) << i;
  }
  const ParameterInfo bypass = Info(26);
  EXPECT_EQ(bypass.id, 0x10000u);
  EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
  EXPECT_EQ(bypass.stepCount, 1);
  EXPECT_EQ(Info(27).id, 0x10001u);
  ParameterInfo none{};
  // One past the end and a negative index must both be refused.
  EXPECT_NE(controller.getParameterInfo(28, none), kResultOk);
  EXPECT_NE(controller.getParameterInfo(-1, none), kResultOk);
}

TEST_F(Vst3ParameterList, NamesUnitsStepsAndDefaults)
{
  struct Row
  {
    int index;
    const char* title;
    const char* units;
    int steps;
    double defaultNormalized;
  };
  // Defaults are normalized values. Rows 1 and 2 map as 20 Hz times 1000 to the power n, so
  // log(2.5)/log(1000) gives 50 Hz and log(500)/log(1000) gives 10000 Hz.
  const Row rows[] = {
      {0, "Average num bins", "", 48, 8.0 / 48.0},
      {1, "Lower limit", "Hz", 0, std::log(2.5) / std::log(1000.0)},
      {2, "Upper limit", "Hz", 0, std::log(500.0) / std::log(1000.0)},
      {3, "Number of filters", "", 45, 15.0 / 45.0},
      {4, "Filters Q", "", 0, 7.0 / 11.0},
      {5, "Attack", "ms", 0, 90.0 / 990.0},
      {6, "Release", "ms", 0, 900.0 / 4900.0},
      {7, "Gain Reduction", "%", 0, 0.5},
      {8, "Pre Eq Band 1 Bypass", "", 1, 0.0},
      {9, "Pre Eq Band 1 Gain", "dB", 0, 0.5},
      {10, "Pre Eq Band 1 Freq", "Hz", 0, 0.4337},
      {11, "Pre Eq Band 1 Q", "", 0, 1.0 / 9.0},
      {14, "Pre Eq Band 2 Freq", "Hz", 0, 0.5663},
      {18, "Pre Eq Band 3 Freq", "Hz", 0, 0.7254},
      {22, "Pre Eq Band 4 Freq", "Hz", 0, 0.8257},
      {24, "Bypass", "", 1, 0.0},
      {25, "Delta", "", 1, 0.0},
  };
  for (const Row& row : rows)
  {
    const ParameterInfo info = Info(row.index);
    EXPECT_EQ(Text(info.title), row.title);
    EXPECT_EQ(Text(info.units), row.units) << row.title;
    EXPECT_EQ(info.stepCount, row.steps) << row.title;
    // Both the declared default and the controller's current value are checked, so a fresh
    // instance must start at its defaults. The 1e-4 tolerance covers rounded defaults such as
    // 0.4337.
    EXPECT_NEAR(info.defaultNormalizedValue, row.defaultNormalized, 1e-4) << row.title;
    EXPECT_NEAR(controller.getParamNormalized(info.id), row.defaultNormalized, 1e-4) << row.title;
  }
}

TEST_F(Vst3ParameterList, PlainValuesAndTextsGoThroughTheShapes)
{
  // 20 Hz times 1000 to the power 0.5 gives about 632.456 Hz, and 20000 Hz maps back to the top of
  // the range.
  EXPECT_NEAR(controller.normalizedParamToPlain(1, 0.5), 632.456, 1e-3);
  EXPECT_NEAR(controller.plainParamToNormalized(1, 20000.0), 1.0, 1e-12);
  // Parameter 7 spans 0 to 100 %, so 0.25 gives 25.
  EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(7, 0.25), 25.0);
  EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(0, 7.5), 6.0 / 48.0);  // stepped: 7.5 gives 8
  EXPECT_DOUBLE_EQ(controller.plainParamToNormalized(4, 0.5), 0.0);         // clamped to 1
  // The host bypass has one step, so 0.7 snaps to plain 1.
  EXPECT_DOUBLE_EQ(controller.normalizedParamToPlain(0x10000, 0.7), 1.0);

  String128 text{};
  ASSERT_EQ(controller.getParamStringByValue(24, 1.0, text), kResultOk);
  EXPECT_EQ(Text(text), "on");
  // For this one-step switch, 0.4 lies below the midpoint and reads "off".
  ASSERT_EQ(controller.getParamStringByValue(24, 0.4, text), kResultOk);
  EXPECT_EQ(Text(text), "off");
  // These calls take a ParamID, not a list index. No parameter has id 26, since the list ends at
  // id 25 and then jumps to 0x10000.
  EXPECT_NE(controller.getParamStringByValue(26, 0.0, text), kResultOk);

  // Seeded outside the 0 to 1 range, so a successful parse visibly overwrites it.
  double normalized = -1.0;
  String128 input{};
  CopyToUtf16("on", input);
  ASSERT_EQ(controller.getParamValueByString(25, input, normalized), kResultOk);
  EXPECT_EQ(normalized, 1.0);
  CopyToUtf16("50 %", input);
  // The unit suffix is accepted: 50 on the 0 to 100 % range gives 0.5.
  ASSERT_EQ(controller.getParamValueByString(7, input, normalized), kResultOk);
  EXPECT_DOUBLE_EQ(normalized, 0.5);
  CopyToUtf16("loud", input);
  // Text with no number in it must be refused.
  EXPECT_NE(controller.getParamValueByString(7, input, normalized), kResultOk);
}

}  // namespace
}  // namespace tl_test::vst3
