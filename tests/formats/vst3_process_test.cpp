// Audio through the VST 3 interface: the same bits as the framework's own
// host interface gives, at every rate, block size and sample size; parameter
// changes from the block's queues; the host's bypass; unusual call orders.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "plugin/tavrik_lumeq.h"
#include "tests/formats/vst3_render.h"
#include "tests/formats/vst3_signal.h"

namespace tl_test::vst3 {
namespace {

// Parameter IDs as the plug-in's controller numbers them; the host's bypass sits at a separate,
// higher ID.
constexpr ParamID kGainReductionId = 7;
constexpr ParamID kFiltersQId = 4;
constexpr ParamID kDeltaId = 25;
constexpr ParamID kHostBypassId = 0x10000;

// A reference host that bypasses VST 3: the framework's own host interface, opened and set up with
// the same rate and largest block, whose rendering the VST 3 output must match exactly.
std::unique_ptr<iplug::HostInterface> DirectHost(double rate, int maxBlock)
{
  Vst3Module::Get();  // points the settings folder at a temporary one
  auto host = iplug::HostInterface::Create<TavrikLumeq>("TL Test Host");
  host->Open();
  host->SetupProcessing(rate, maxBlock);
  return host;
}

// False on the first NaN or infinity in any channel.
bool AllFinite(const Signal& signal)
{
  for (const auto& channel : signal)
    for (const double x : channel)
      if (!std::isfinite(x))
        return false;
  return true;
}

// blocks lists the frame counts of successive process calls, where 0 is an empty call; channels is
// 1 or 2.
struct RunCase
{
  double rate;
  int maxBlock;
  std::vector<int> blocks;
  int channels;
};

// For example, {96000, 64, {64, 63, 1}, 2} reads as "96000 Hz, 2 ch, blocks 64 63 1".
std::string Describe(const RunCase& c)
{
  std::ostringstream text;
  text << c.rate << " Hz, " << c.channels << " ch, blocks";
  for (const int b : c.blocks)
    text << ' ' << b;
  return text.str();
}

// Between them: one full block, mixed sizes that include 1 and empty blocks, blocks one short of
// the maximum, mono at a low rate, empty blocks first, and a block longer than announced.
const RunCase kRunCases[] = {
    {44100.0, 512, {512}, 2},
    {48000.0, 1024, {1024, 1, 0, 333, 1024, 17, 0}, 2},
    {96000.0, 64, {64, 63, 1}, 2},
    {22050.0, 4096, {4096, 100}, 1},
    {48000.0, 256, {0, 0, 256}, 1},
    {44100.0, 128, {400}, 2},  // longer than the maximum the host announced
};

TEST(Vst3Process, SameBitsAsTheHostInterfaceAtEveryRateBlockSizeAndSampleSize)
{
  for (const RunCase& c : kRunCases)
  {
    SCOPED_TRACE(Describe(c));
    // Half a second of signal per case, for example 22050 frames at 44100 Hz.
    const Signal input = ResonantSignal(c.channels, static_cast<int>(c.rate / 2), c.rate);
    {
      // Each sample size gets a fresh instance and a fresh direct host, so neither run carries
      // filter state into the other.
      Vst3Instance instance;
      ASSERT_TRUE(instance.Start(c.rate, c.maxBlock, kSample64, c.channels));
      auto direct = DirectHost(c.rate, c.maxBlock);
      const Signal viaVst3 = Render<double>(instance, input, c.blocks);
      EXPECT_TRUE(AllFinite(viaVst3));
      // Signals are compared exactly, bit for bit, not within a tolerance.
      EXPECT_EQ(viaVst3, RenderDirect<double>(*direct, input, c.blocks));
      // The plug-in must change the audio, so the match above cannot come from both paths just
      // passing the input through.
      EXPECT_NE(viaVst3, input);
    }
    {
      Vst3Instance instance;
      ASSERT_TRUE(instance.Start(c.rate, c.maxBlock, kSample32, c.channels));
      auto direct = DirectHost(c.rate, c.maxBlock);
      EXPECT_EQ(Render<float>(instance, input, c.blocks), RenderDirect<float>(*direct, input, c.blocks));
    }
  }
}

TEST(Vst3Process, InPlaceBuffersGiveTheSameAudio)
{
  const Signal input = ResonantSignal(2, 24000, 48000.0);
  for (const bool doubles : {false, true})
  {
    Vst3Instance separate, inPlace;
    const int32 size = doubles ? kSample64 : kSample32;
    ASSERT_TRUE(separate.Start(48000.0, 512, size));
    ASSERT_TRUE(inPlace.Start(48000.0, 512, size));
    // The final true asks Render for in-place buffers on the second instance only.
    if (doubles)
      EXPECT_EQ(Render<double>(separate, input, {512}), Render<double>(inPlace, input, {512}, true));
    else
      EXPECT_EQ(Render<float>(separate, input, {512}), Render<float>(inPlace, input, {512}, true));
  }
}

TEST(Vst3Process, SeveralInstancesAtOnceEachAsAlone)
{
  const Signal input = ResonantSignal(2, 12000, 44100.0);
  // Four instances are alive together; each renders after the others, and each must give the first
  // one's output, so no instance changes another's audio.
  std::vector<std::unique_ptr<Vst3Instance>> instances;
  for (int i = 0; i < 4; ++i)
  {
    instances.push_back(std::make_unique<Vst3Instance>());
    ASSERT_TRUE(instances.back()->Start(44100.0, 512, kSample32));
  }
  const Signal first = Render<float>(*instances[0], input, {512});
  for (std::size_t i = 1; i < instances.size(); ++i)
    EXPECT_EQ(Render<float>(*instances[i], input, {512}), first);
  // Released out of creation order.
  instances.erase(instances.begin() + 1);
  // Erasing index 1 and then index 0 leaves the instances created third and fourth, which still
  // have to agree.
  instances.erase(instances.begin());
  EXPECT_EQ(Render<float>(*instances.back(), input, {512}), Render<float>(*instances.front(), input, {512}));
}

TEST(Vst3Buses, MonoOrStereoOnBothSidesOnly)
{
  Vst3Instance instance;
  IAudioProcessor& processor = instance.Processor();
  struct Case
  {
    SpeakerArrangement in, out;
    bool accepted;
  };
  const Case cases[] = {
      {speaker::kMono, speaker::kMono, true},
      {speaker::kStereo, speaker::kStereo, true},
      {speaker::kMono, speaker::kStereo, false},
      {speaker::kStereo, speaker::kMono, false},
      {speaker::kL | speaker::kR | (1u << 2), speaker::kL | speaker::kR | (1u << 2), false},
  };
  for (const Case& c : cases)
  {
    SpeakerArrangement in = c.in, out = c.out;
    // Any result other than kResultTrue counts as refused.
    EXPECT_EQ(processor.setBusArrangements(&in, 1, &out, 1) == kResultTrue, c.accepted);
  }
  // After the cases, mono on both sides must be taken and reported back as a one-channel output
  // bus.
  SpeakerArrangement mono = speaker::kMono;
  ASSERT_EQ(processor.setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
  BusInfo bus{};
  ASSERT_EQ(instance.Component().getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  EXPECT_EQ(bus.channelCount, 1);
  EXPECT_EQ(instance.Component().getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(instance.Component().getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(processor.canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(processor.canProcessSampleSize(kSample64), kResultTrue);
  // 7 is neither the 32-bit nor the 64-bit sample size.
  EXPECT_EQ(processor.canProcessSampleSize(7), kResultFalse);
}

TEST(Vst3ParameterQueues, LastPointOfEachQueueHoldsForTheWholeBlock)
{
  const Signal input = ResonantSignal(2, 48000, 48000.0);
  Vst3Instance ramped, stepped;
  ASSERT_TRUE(ramped.Start(48000.0, 512, kSample64));
  ASSERT_TRUE(stepped.Start(48000.0, 512, kSample64));
  // Block 20 ramps two parameters inside the block; the other instance gets
  // only the final values, at the block's start.
  const auto ramps = [](int block, ParameterChanges& changes) {
    if (block != 20)
      return;
    changes.Add(kGainReductionId, 0, 0.2);
    changes.Add(kGainReductionId, 100, 0.9);
    changes.Add(kGainReductionId, 300, 0.4);
    changes.Add(kFiltersQId, 17, 0.0);
    changes.Add(kFiltersQId, 511, 1.0);
  };
  const auto steps = [](int block, ParameterChanges& changes) {
    if (block != 20)
      return;
    changes.Add(kGainReductionId, 0, 0.4);
    changes.Add(kFiltersQId, 0, 1.0);
  };
  EXPECT_EQ(Render<double>(ramped, input, {512}, false, ramps), Render<double>(stepped, input, {512}, false, steps));
  // Normalized 0.4 reads as plain 40 and normalized 1.0 as plain 12.
  EXPECT_DOUBLE_EQ(ramped.Plain(kGainReductionId), 40.0);
  EXPECT_DOUBLE_EQ(ramped.Plain(kFiltersQId), 12.0);
}

TEST(Vst3ParameterQueues, ChangesArriveWithEmptyBlocksAndUnknownIdsAreIgnored)
{
  Vst3Instance instance;
  ASSERT_TRUE(instance.Start(44100.0, 512, kSample32));
  ParameterChanges changes;
  changes.Add(kDeltaId, 0, 1.0);
  // IDs 12345 and 26 are expected to be ignored without an error.
  changes.Add(12345, 0, 1.0);
  changes.Add(26, 0, 1.0);
  // A zero-frame call with null channel pointers carries only the parameter changes.
  float* none[2] = {nullptr, nullptr};
  EXPECT_EQ(instance.Process(none, none, 2, 0, &changes), kResultOk);
  EXPECT_EQ(instance.Normalized(kDeltaId), 1.0);
  // Delta on with nothing cut yet: silence.
  const Signal input = ResonantSignal(2, 512, 44100.0);
  const Signal out = Render<float>(instance, input, {512});
  // ASSERT stops at the first sample that is not exactly zero.
  for (const auto& channel : out)
    for (const double x : channel)
      ASSERT_EQ(x, 0.0);
}

TEST(Vst3HostBypass, PassesTheInputThroughBitForBit)
{
  const Signal input = ResonantSignal(2, 9600, 48000.0);
  // Eight runs: bypass set from the controller or from block 0's queue, in float or double, with
  // separate or in-place buffers.
  for (const bool fromController : {false, true})
    for (const bool doubles : {false, true})
      for (const bool inPlace : {false, true})
      {
        SCOPED_TRACE(std::string(fromController ? "controller" : "queue") + (doubles ? " double" : " float") +
                     (inPlace ? " in place" : ""));
        Vst3Instance instance;
        ASSERT_TRUE(instance.Start(48000.0, 512, doubles ? kSample64 : kSample32));
        if (fromController)
        {
          ASSERT_EQ(instance.Controller().setParamNormalized(kHostBypassId, 1.0), kResultOk);
        }
        const auto bypass = [&](int block, ParameterChanges& changes) {
          if (block == 0 && !fromController)
            changes.Add(kHostBypassId, 0, 1.0);
        };
        Signal out = doubles ? Render<double>(instance, input, {512}, inPlace, bypass)
                             : Render<float>(instance, input, {512}, inPlace, bypass);
        if (doubles)
        {
          EXPECT_EQ(out, input);
        }
        else
        {
          // The float path can carry only float precision, so the expected output is the input
          // rounded to float, matched exactly.
          Signal rounded = input;
          for (auto& channel : rounded)
            for (double& x : channel)
              x = static_cast<float>(x);
          EXPECT_EQ(out, rounded);
        }
        EXPECT_EQ(instance.Normalized(kHostBypassId), 1.0);
      }
}

TEST(Vst3HostBypass, OffAgainProcessesAsBefore)
{
  const Signal input = ResonantSignal(2, 24000, 48000.0);
  Vst3Instance toggled;
  ASSERT_TRUE(toggled.Start(48000.0, 512, kSample64));
  // Bypass is on for block 0 and off again from block 1, so most of the 24000 frames are processed
  // and the output must differ from the input.
  const auto toggle = [](int block, ParameterChanges& changes) {
    if (block == 0)
      changes.Add(kHostBypassId, 0, 1.0);
    if (block == 1)
      changes.Add(kHostBypassId, 0, 0.0);
  };
  const Signal a = Render<double>(toggled, input, {512}, false, toggle);
  EXPECT_EQ(toggled.Normalized(kHostBypassId), 0.0);
  EXPECT_NE(a, input);
}

TEST(Vst3HostName, LogicGetsTheLongTail)
{
  struct Case
  {
    const char* host;
    uint32 tail;
  };
  // The long tail is 0xFFFFFF samples for this host name and 0 for the other; one block is
  // rendered before the tail is asked for.
  for (const Case& c : {Case{"Logic Pro X", 0xFFFFFFu}, Case{"Ardour", 0u}})
  {
    Vst3Instance instance(c.host);
    ASSERT_TRUE(instance.Start(44100.0, 512, kSample32));
    Render<float>(instance, ResonantSignal(2, 512, 44100.0), {512});
    EXPECT_EQ(instance.Processor().getTailSamples(), c.tail) << c.host;
  }
}

// Orders seen in real hosts: initialise twice as component and controller,
// terminate twice, initialise again; optional interfaces asked for and
// declined; the controller class asked for; state set while processing runs.
TEST(Vst3HostOrders, ArdourLikeOrderKeepsStateAndAudio)
{
  const Signal input = ResonantSignal(2, 24000, 48000.0);
  Vst3Instance instance("Ardour");
  ASSERT_TRUE(instance.Start(48000.0, 1024, kSample32));
  TUID controllerClass{};
  // The component offers no separate controller class.
  EXPECT_NE(instance.Component().getControllerClassId(controllerClass), kResultOk);
  for (const Uid& optional : {Uid::FromWords(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1),
                              Uid::FromWords(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0),
                              Uid::FromWords(1, 2, 3, 4)})
  {
    // obj starts non-null, so the test sees that a declined query writes null.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(instance.Component().queryInterface(optional.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
  }
  // Normalized 0.8 gives plain 80, which the second instance must read back after the state is
  // set.
  ASSERT_EQ(instance.Controller().setParamNormalized(kGainReductionId, 0.8), kResultOk);
  Render<float>(instance, input, {1024});
  const std::vector<uint8_t> state = instance.GetState();

  // Everything again on a fresh instance, with extra initialise/terminate
  // pairs and the state set between blocks.
  Vst3Instance other("Ardour");
  // Both halves are terminated and initialised again with a null context before processing is set
  // up.
  ASSERT_EQ(other.Component().terminate(), kResultOk);
  ASSERT_EQ(other.Controller().terminate(), kResultOk);
  ASSERT_EQ(other.Component().initialize(nullptr), kResultOk);
  ASSERT_EQ(other.Controller().initialize(nullptr), kResultOk);
  // The last terminate let the handler go; hosts set it again.
  ASSERT_EQ(other.Controller().setComponentHandler(&other.Handler()), kResultOk);
  ASSERT_TRUE(other.Start(48000.0, 1024, kSample32));
  Render<float>(other, ResonantSignal(2, 4096, 48000.0), {1024});
  // The state arrives after a block has already run, and the handler must hear kParamValuesChanged
  // as the last restart.
  ASSERT_EQ(other.SetState(state), kResultOk);
  EXPECT_EQ(other.GetState(), state);
  EXPECT_DOUBLE_EQ(other.Plain(kGainReductionId), 80.0);
  ASSERT_FALSE(other.Handler().Restarts().empty());
  EXPECT_EQ(other.Handler().Restarts().back(), kParamValuesChanged);
  EXPECT_TRUE(AllFinite(Render<float>(other, input, {1024})));
}

TEST(Vst3HostOrders, ProcessingWithoutSetUpAndBadSetUpsRefused)
{
  Vst3Instance instance;
  // Rendering with no setup at all, in a 700-frame block, must still give finite audio.
  EXPECT_TRUE(AllFinite(Render<float>(instance, ResonantSignal(2, 4096, 44100.0), {700})));
  // The fields are mode, sample size, largest block and rate; a largest block of 0, a rate of -1
  // and a sample size of 5 must each be refused.
  ProcessSetup bad{kRealtime, kSample32, 0, 44100.0};
  EXPECT_NE(instance.Processor().setupProcessing(bad), kResultOk);
  bad = ProcessSetup{kRealtime, kSample32, 512, -1.0};
  EXPECT_NE(instance.Processor().setupProcessing(bad), kResultOk);
  bad = ProcessSetup{kRealtime, 5, 512, 44100.0};
  EXPECT_NE(instance.Processor().setupProcessing(bad), kResultOk);
}

}  // namespace
}  // namespace tl_test::vst3
