/*
 * Defines a seven-parameter plug-in for framework tests that records the callbacks it receives.
 * Parameter changes go into paramCalls and messages into messages; resets, idle ticks, UI opens
 * and process calls increment public counters. Tests drive the plug through a host and then read
 * these fields directly. onReset and onMessage let a test run its own code inside those callbacks.
 * ProcessBlock halves each connected input channel into the matching output.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/plug.h"

// A small plug-in with one parameter of each kind, recording what the
// framework calls.
class TestPlug final : public iplug::IPlug
{
public:
  enum EParams
  {
    kGain = 0,
    kLowerLimit,
    kBins,
    kSwitch,
    kAttack,
    kAmount,
    kQ,
    kNumParams
  };
  static constexpr int kNumPresets = 4;
  static constexpr int kUniqueID = 0x54735067;  // "TsPg"

  struct ParamCall
  {
    int paramIdx;
    iplug::EParamSource source;
    bool ui;  // OnParamChangeUI rather than OnParamChange
    // The defaulted comparison lets tests compare whole recorded call lists with EXPECT_EQ.
    bool operator==(const ParamCall&) const = default;
  };

  static iplug::Config MakeConfig()
  {
    iplug::Config config;
    config.nParams = kNumParams;
    config.nPresets = kNumPresets;
    // Two channel layouts: mono to mono and stereo to stereo.
    config.channelIOStr = "1-1 2-2";
    config.pluginName = "TestPlug";
    config.productName = "TestPlug";
    config.mfrName = "Tester";
    config.vendorVersion = 0x00010203;
    config.uniqueID = kUniqueID;
    config.mfrID = 0x54657374;
    config.plugDoesChunks = true;
    config.plugHasUI = true;
    config.plugWidth = 400;
    config.plugHeight = 300;
    config.plugMinWidth = 800;
    config.plugMaxWidth = 200;
    config.plugMinHeight = 100;
    config.plugMaxHeight = 900;
    return config;
  }

  explicit TestPlug(const iplug::InstanceInfo& info) : IPlug(info, MakeConfig())
  {
    GetParam(kGain)->InitGain("Gain", 0.0, -18.0, 18.0, 0.5);
    GetParam(kLowerLimit)->InitFrequency("Lower limit", 50.0, 20.0, 20000.0, 1.0, iplug::IParam::kFlagMeta);
    GetParam(kBins)->InitInt("Average num bins", 10, 2, 50);
    GetParam(kSwitch)->InitBool("Switch", false);
    GetParam(kAttack)->InitMilliseconds("Attack", 100.0, 10.0, 1000.0);
    GetParam(kAmount)->InitPercentage("Amount", 50.0, 0.0, 100.0);
    GetParam(kQ)->InitDouble("Filters Q", 8.0, 1.0, 12.0, 0.1);
  }

  void OnParamChange(int paramIdx, iplug::EParamSource source, int) override
  {
    paramCalls.push_back({paramIdx, source, false});
  }
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override
  {
    paramCalls.push_back({paramIdx, source, true});
  }
  bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override
  {
    const auto* bytes = static_cast<const char*>(data);
    // Copies dataSize bytes only when data is non-null. nullData records whether the pointer was
    // null, so a test can tell a null payload from an empty one.
    messages.push_back({msgTag, ctrlTag, dataSize, bytes ? std::string(bytes, bytes + dataSize) : std::string(),
                        data == nullptr});
    if (onMessage)
      onMessage(msgTag);
    // Always reports the message as handled.
    return true;
  }
  void OnReset() override
  {
    ++resetCount;
    // Captures the rate and block size at the moment of the reset, so tests see what the framework
    // had set before calling it.
    sampleRateAtReset = GetSampleRate();
    blockSizeAtReset = GetBlockSize();
    if (onReset)
      onReset();
  }
  void OnIdle() override { ++idleCount; }
  void OnUIOpen() override
  {
    ++uiOpenCount;
    // Calls the base so the framework's own open handling still runs after counting.
    IPlug::OnUIOpen();
  }

  // Halves every connected channel; records what it saw.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override
  {
    ++processCount;
    lastFrames = nFrames;
    // Only connected inputs are processed; outputs past that count are left as they were.
    lastInputs = NChannelsConnected(iplug::kInput);
    for (int c = 0; c < lastInputs; ++c)
      for (int i = 0; i < nFrames; ++i)
        outputs[c][i] = 0.5 * inputs[c][i];
  }

  // A slot's stored chunk, for tests that need one no public call makes.
  iplug::IByteChunk& SlotChunk(int idx) { return GetPresetSlot(idx)->mChunk; }

  struct Message
  {
    int msgTag;
    int ctrlTag;
    int dataSize;
    std::string data;
    bool nullData;
  };

  // Run inside OnReset and OnMessage, for tests that act there.
  std::function<void()> onReset;
  std::function<void(int msgTag)> onMessage;
  std::vector<ParamCall> paramCalls;
  std::vector<Message> messages;
  int resetCount = 0;
  double sampleRateAtReset = 0.0;
  int blockSizeAtReset = 0;
  int idleCount = 0;
  int uiOpenCount = 0;
  int processCount = 0;
  int lastFrames = 0;
  // -1 until the first ProcessBlock, which tells "never processed" apart from zero connected
  // inputs.
  int lastInputs = -1;
};
