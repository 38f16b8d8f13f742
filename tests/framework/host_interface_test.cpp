/*
 * Drives a TestPlug through HostInterface the way a host would. It covers setup and reset, float
 * and double blocks, bypass, parameter changes from the host and the editor, timer ticks, host
 * naming, and the callbacks that tell the host about changes it did not make. The expectations
 * show TestPlug's output as half its input, and TestPlug records resets, process calls and
 * parameter notifications for the tests to compare. Buffers and Ramp supply samples as one pointer
 * per channel, the form the process calls take.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/host_interface.h"
#include "framework/recording_web_view.h"
#include "test_plug.h"

using iplug::HostInterface;

namespace {

class HostInterfaceTest : public ::testing::Test
{
protected:
  void SetUp() override { host = HostInterface::Create<TestPlug>("Test Host"); }

  TestPlug& Plug() { return static_cast<TestPlug&>(host->Plug()); }

  std::unique_ptr<HostInterface> host;
};

template <class S>
struct Buffers
{
  // Owns one vector per channel and keeps pointers to their storage in ptrs. Moving a Buffers
  // keeps those pointers valid because each channel vector stays where it is, but a copy would
  // still point at the source's samples.
  Buffers(int nChannels, int nFrames)
    : data(static_cast<std::size_t>(nChannels), std::vector<S>(static_cast<std::size_t>(nFrames)))
  {
    for (auto& channel : data)
      ptrs.push_back(channel.data());
  }
  std::vector<std::vector<S>> data;
  std::vector<S*> ptrs;
};

template <class S>
Buffers<S> Ramp(int nChannels, int nFrames)
{
  // Each channel is a sine of amplitude 0.9, shifted by its channel index in radians, so the two
  // channels differ.
  Buffers<S> buffers(nChannels, nFrames);
  for (int c = 0; c < nChannels; ++c)
    for (int i = 0; i < nFrames; ++i)
      buffers.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
        static_cast<S>(std::sin(0.01 * i + c) * 0.9);
  return buffers;
}

TEST_F(HostInterfaceTest, OnResetAfterSetupAndWhenSwitchedOff)
{
  EXPECT_EQ(Plug().resetCount, 0);
  // Setup causes one reset with the new rate and block size; turning processing on does not reset,
  // but turning it off does.
  ASSERT_TRUE(host->SetupProcessing(48000.0, 256));
  EXPECT_EQ(Plug().resetCount, 1);
  EXPECT_EQ(Plug().sampleRateAtReset, 48000.0);
  EXPECT_EQ(Plug().blockSizeAtReset, 256);
  host->SetProcessing(true);
  EXPECT_EQ(Plug().resetCount, 1);
  host->SetProcessing(false);
  EXPECT_EQ(Plug().resetCount, 2);

  // A zero or NaN rate and a zero block size are refused without a reset and without changing the
  // stored rate.
  EXPECT_FALSE(host->SetupProcessing(0.0, 256));
  EXPECT_FALSE(host->SetupProcessing(std::nan(""), 256));
  EXPECT_FALSE(host->SetupProcessing(44100.0, 0));
  EXPECT_EQ(Plug().resetCount, 2);
  EXPECT_EQ(Plug().GetSampleRate(), 48000.0);
}

TEST_F(HostInterfaceTest, FloatAndDoubleBlocksGiveTheSameResult)
{
  host->SetupProcessing(44100.0, 64);
  auto inDouble = Ramp<double>(2, 64);
  auto inFloat = Ramp<float>(2, 64);
  Buffers<double> outDouble(2, 64);
  Buffers<float> outFloat(2, 64);
  host->ProcessDouble(inDouble.ptrs.data(), 2, outDouble.ptrs.data(), 2, 64);
  host->ProcessFloat(inFloat.ptrs.data(), 2, outFloat.ptrs.data(), 2, 64);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 64; ++i)
    {
      EXPECT_EQ(outDouble.data[c][i], 0.5 * inDouble.data[c][i]);
      // The float path must equal halving in double and then rounding back to float.
      EXPECT_EQ(outFloat.data[c][i], static_cast<float>(0.5 * static_cast<double>(inFloat.data[c][i])));
    }
  // The host's input is left as it was.
  EXPECT_EQ(inDouble.data[1][10], Ramp<double>(2, 64).data[1][10]);
}

TEST_F(HostInterfaceTest, ConnectedInputCounts)
{
  host->SetupProcessing(44100.0, 32);
  for (int nInputs : {0, 1, 2})
  {
    auto in = Ramp<float>(2, 32);
    Buffers<float> out(2, 32);
    // Outputs start at 7, so a zero afterwards proves the host wrote silence into channels that
    // have no connected input.
    out.data[0].assign(32, 7.0f);
    out.data[1].assign(32, 7.0f);
    host->ProcessFloat(in.ptrs.data(), nInputs, out.ptrs.data(), 2, 32);
    EXPECT_EQ(Plug().lastInputs, nInputs);
    for (std::size_t c = 0; c < 2; ++c)
    {
      const float expected = static_cast<int>(c) < nInputs ? 0.5f * in.data[c][5] : 0.0f;
      EXPECT_EQ(out.data[c][5], expected) << nInputs << " inputs, channel " << c;
    }
  }
  // No channel arrays at all.
  host->ProcessFloat(nullptr, 0, nullptr, 0, 32);
  // Null channel arrays with zero channels still reach the plug-in, reporting zero inputs.
  EXPECT_EQ(Plug().lastInputs, 0);
}

TEST_F(HostInterfaceTest, BlocksLongerThanTheMaximumArrivesInPieces)
{
  host->SetupProcessing(44100.0, 16);
  auto in = Ramp<double>(2, 16 * 3 + 5);
  Buffers<double> out(2, 16 * 3 + 5);
  host->ProcessDouble(in.ptrs.data(), 2, out.ptrs.data(), 2, 16 * 3 + 5);
  // With a maximum of 16 frames, 53 frames arrive as 16 + 16 + 16 + 5: four calls, the last one of
  // 5 frames, with the output continuous across the seams.
  EXPECT_EQ(Plug().processCount, 4);
  EXPECT_EQ(Plug().lastFrames, 5);
  for (std::size_t i = 0; i < in.data[1].size(); ++i)
    EXPECT_EQ(out.data[1][i], 0.5 * in.data[1][i]);
}

TEST_F(HostInterfaceTest, HugeMaximumBlockSizesAreSetUpAs65536Frames)
{
  // The buffers hold what the plug-in is told, whatever the host asks for.
  ASSERT_TRUE(host->SetupProcessing(48000.0, 1 << 22));
  // 1 << 22 asks for 4194304 frames, but the setup is capped at 65536 and the plug-in is told that
  // size.
  EXPECT_EQ(Plug().blockSizeAtReset, 65536);
  EXPECT_EQ(Plug().GetBlockSize(), 65536);
  const int frames = 65536 + 100;
  auto in = Ramp<double>(2, frames);
  Buffers<double> out(2, frames);
  host->ProcessDouble(in.ptrs.data(), 2, out.ptrs.data(), 2, frames);
  // The 65636 frames split into 65536 and 100.
  EXPECT_EQ(Plug().processCount, 2);
  EXPECT_EQ(Plug().lastFrames, 100);
  for (std::size_t i = 0; i < in.data[0].size(); i += 997)
    EXPECT_EQ(out.data[0][i], 0.5 * in.data[0][i]);
}

TEST_F(HostInterfaceTest, HostBypassPassesAudioThroughWithoutProcessBlock)
{
  host->SetHostBypass(true);
  auto in = Ramp<float>(1, 32);
  Buffers<float> out(2, 32);
  host->ProcessFloat(in.ptrs.data(), 1, out.ptrs.data(), 2, 32);
  // Bypass copies input 0 to output 0 and silences output 1, which has no input, without calling
  // the plug-in.
  EXPECT_EQ(Plug().processCount, 0);
  EXPECT_EQ(out.data[0], in.data[0]);
  EXPECT_EQ(out.data[1], std::vector<float>(32, 0.0f));
}

TEST_F(HostInterfaceTest, OpenReplaysEveryParameterWithReset)
{
  host->Open();
  // Two notifications per parameter in index order: first with false in the last field, then with
  // true.
  ASSERT_EQ(Plug().paramCalls.size(), 2u * TestPlug::kNumParams);
  for (int i = 0; i < TestPlug::kNumParams; ++i)
  {
    EXPECT_EQ(Plug().paramCalls[2u * i], (TestPlug::ParamCall{i, iplug::kReset, false}));
    EXPECT_EQ(Plug().paramCalls[2u * i + 1], (TestPlug::ParamCall{i, iplug::kReset, true}));
  }
}

TEST_F(HostInterfaceTest, HostParameterChangesGoThroughShapeAndStep)
{
  host->SetParameterNormalized(TestPlug::kLowerLimit, 0.5);
  // The exponential shape gives 20 * 1000^0.5, about 632.4555, and reading back gives the same
  // 0.5.
  EXPECT_NEAR(host->GetParameterValue(TestPlug::kLowerLimit), 632.4555, 1e-3);
  EXPECT_NEAR(host->GetParameterNormalized(TestPlug::kLowerLimit), 0.5, 1e-12);
  host->SetParameterNormalized(TestPlug::kBins, 0.5);  // 2 + 24 = 26
  EXPECT_EQ(host->GetParameterValue(TestPlug::kBins), 26.0);
  // 0.7 is above the bool's 0.5 threshold, so the switch shows on.
  host->SetParameterNormalized(TestPlug::kSwitch, 0.7);
  EXPECT_EQ(host->GetParameterDisplayText(TestPlug::kSwitch), "on");
  host->SetParameterNormalized(99, 0.5);  // ignored
  // Three valid changes give three notifications, and the out-of-range index 99 adds none.
  ASSERT_EQ(Plug().paramCalls.size(), 3u);
  EXPECT_EQ(Plug().paramCalls[0], (TestPlug::ParamCall{TestPlug::kLowerLimit, iplug::kHost, false}));
  EXPECT_EQ(host->GetParameterName(TestPlug::kBins), "Average num bins");
}

TEST_F(HostInterfaceTest, TimerCallsOnIdle)
{
  host->TickTimer();
  host->TickTimer();
  EXPECT_EQ(Plug().idleCount, 2);
}

TEST_F(HostInterfaceTest, LogicHostIsRecognised)
{
  auto logic = HostInterface::Create<TestPlug>("Logic Pro");
  EXPECT_EQ(logic->Plug().GetHost(), iplug::kHostLogic);
  EXPECT_EQ(host->Plug().GetHost(), iplug::kHostUnknown);
  // A host that names itself after creating the instance.
  auto late = HostInterface::Create<TestPlug>("");
  // An empty name leaves the host uninitialised until SetHostProductName. After that, a longer
  // name containing the recognised one still matches and is stored as given.
  EXPECT_EQ(late->Plug().GetHost(), iplug::kHostUninit);
  late->SetHostProductName("Logic Pro X");
  EXPECT_EQ(late->Plug().GetHost(), iplug::kHostLogic);
  EXPECT_EQ(late->Plug().GetHostProductName(), "Logic Pro X");
}

TEST_F(HostInterfaceTest, ControllerValuesReachTheEditorAtOnceAndNotThePlugin)
{
  iplug::RecordingWebView view;
  host->OpenEditor(view);
  const std::size_t before = view.Scripts().size();
  Plug().paramCalls.clear();
  host->ShowParameterNormalized(TestPlug::kLowerLimit, 0.5);
  host->ShowParameterNormalized(TestPlug::kLowerLimit, std::nan(""));  // ignored
  host->ShowParameterNormalized(99, 0.5);                              // ignored
  // Only the valid call produced a script, with the value written to six decimals and sent to the
  // editor at once.
  ASSERT_EQ(view.Scripts().size(), before + 1);
  EXPECT_EQ(view.Scripts().back(), "SPVFD(1, 0.500000)");
  EXPECT_NEAR(host->GetParameterValue(TestPlug::kLowerLimit), 632.4555, 1e-3);
  EXPECT_TRUE(Plug().paramCalls.empty());  // the processing side brings it to the plug-in
}

// What the host hears of values it did not set.
class HostCallbacksRecorder final : public iplug::IHostCallbacks
{
public:
  void PerformEdit(int paramIdx, double) override { edits.push_back(paramIdx); }
  void ParamValuesChanged(const std::vector<int>& paramIdxs) override { changes.push_back(paramIdxs); }
  // One index per PerformEdit, that is, per gesture the page made itself.
  std::vector<int> edits;
  // One entry per ParamValuesChanged call, each listing the indexes that changed.
  std::vector<std::vector<int>> changes;
};

TEST_F(HostInterfaceTest, ValuesAPageRequestChangedAreToldToTheHostOnce)
{
  HostCallbacksRecorder recorder;
  host->SetHostCallbacks(&recorder);
  Plug().onMessage = [this](int msgTag) {
    if (msgTag == 100)
    {
      Plug().GetParam(TestPlug::kAttack)->Set(250.0);
      Plug().GetParam(TestPlug::kBins)->Set(7.0);
      Plug().GetParam(TestPlug::kGain)->Set(0.0);  // unchanged
    }
  };
  Plug().SendArbitraryMsgFromUI(100, -1, 0, nullptr);
  ASSERT_EQ(recorder.changes.size(), 1u);
  // The two real changes come in one call, kBins before kAttack, and kGain is left out because it
  // was set to the value it already had.
  EXPECT_EQ(recorder.changes[0], (std::vector<int>{TestPlug::kBins, TestPlug::kAttack}));
  // A request that changes nothing, and one that sets the same values again, say nothing.
  Plug().SendArbitraryMsgFromUI(999, -1, 0, nullptr);
  Plug().SendArbitraryMsgFromUI(100, -1, 0, nullptr);
  EXPECT_EQ(recorder.changes.size(), 1u);
  // A value the page sets itself is its own gesture, reported as an edit.
  Plug().SendParameterValueFromUI(TestPlug::kAmount, 0.25);
  EXPECT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.edits, std::vector<int>{TestPlug::kAmount});
  // Cleared before the stack-held recorder goes out of scope, so the host keeps no pointer to it.
  host->SetHostCallbacks(nullptr);
}

TEST_F(HostInterfaceTest, APresetTheHostChoseIsRestoredAndItsChangesTold)
{
  HostCallbacksRecorder recorder;
  host->SetHostCallbacks(&recorder);
  Plug().GetParam(TestPlug::kAmount)->Set(80.0);
  Plug().MakeDefaultPreset("Eighty");  // slot 0
  Plug().GetParam(TestPlug::kAmount)->Set(20.0);
  // Restores slot 0 and makes it current, reporting kAmount's move from 20 back to 80 as one
  // change.
  host->ChoosePreset(0);
  EXPECT_EQ(host->GetParameterValue(TestPlug::kAmount), 80.0);
  EXPECT_EQ(host->GetProgram(), 0);
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0], std::vector<int>{TestPlug::kAmount});
  host->SetHostCallbacks(nullptr);
}

// Hosts send back the values they were told: as floats of the normalised
// value (VST2) or of the value in its unit (Ardour's VST3 controls). Those
// keep the exact value; anything else is a change.
TEST_F(HostInterfaceTest, HostEchoesKeepExactValuesAndOtherValuesChangeThem)
{
  iplug::IParam& freq = *Plug().GetParam(TestPlug::kLowerLimit);
  iplug::IParam& q = *Plug().GetParam(TestPlug::kQ);
  for (const double exact : {50.000114, 3999.9964, 19999.0})
  {
    freq.Set(exact);
    const double normalized = freq.GetNormalized();
    // Casting the normalised value to float imitates a host echo, and the parameter keeps its
    // exact double rather than the float's nearby value.
    host->SetParameterNormalized(TestPlug::kLowerLimit, static_cast<float>(normalized));
    EXPECT_EQ(freq.Value(), exact);
    // An echo made as a float of the value in its unit, converted back to normalised, must also be
    // kept exact.
    host->SetParameterNormalized(TestPlug::kLowerLimit,
                                 freq.ToNormalized(static_cast<float>(freq.FromNormalized(normalized))));
    EXPECT_EQ(freq.Value(), exact);
    host->ShowParameterNormalized(TestPlug::kLowerLimit, static_cast<float>(normalized));
    EXPECT_EQ(freq.Value(), exact);
  }
  q.Set(7.3);
  host->SetParameterNormalized(TestPlug::kQ, q.ToNormalized(static_cast<float>(7.3)));
  EXPECT_EQ(q.Value(), 7.3);
  // The difference of 0.0001 is far larger than float rounding near 7.3, so this is a real change
  // and is applied.
  host->SetParameterNormalized(TestPlug::kQ, q.ToNormalized(7.3001));
  EXPECT_NEAR(q.Value(), 7.3001, 1e-12);
  host->SetParameterNormalized(TestPlug::kLowerLimit, 0.5);
  EXPECT_NEAR(freq.Value(), 632.4555, 1e-3);
}

}  // namespace
