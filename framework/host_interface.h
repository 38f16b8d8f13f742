#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/byte_chunk.h"
#include "framework/make_plug.h"
#include "framework/plug.h"

namespace iplug {

// Drives one plug-in instance the way a host does. Threads: Process* on the
// audio thread, SetParameterNormalized on the audio or an automation thread,
// everything else on the host's user-interface thread. The audio thread
// never waits for the others: a block that meets the processing set-up
// changing the buffers passes its input through instead.
class HostInterface
{
public:
  // Creates the instance under the process-wide creation lock.
  template <class T>
  static std::unique_ptr<HostInterface> Create(std::string_view hostProductName)
  {
    InstanceInfo info;
    info.mHostProductName = std::string(hostProductName);
    return std::make_unique<HostInterface>(MakePlug<T>(info));
  }

  explicit HostInterface(std::unique_ptr<IPlug> plug);
  ~HostInterface();
  HostInterface(const HostInterface&) = delete;
  HostInterface& operator=(const HostInterface&) = delete;

  IPlug& Plug() { return *mPlug; }
  const IPlug& Plug() const { return *mPlug; }

  // The host names itself after creation (VST3 initialise): the product name
  // sets the host identity, as if given to Create.
  void SetHostProductName(std::string_view hostProductName) { mPlug->SetHostProductName(hostProductName); }
  // The host has opened the instance: every parameter is replayed with kReset.
  void Open();
  // Destroys the instance; nothing may be called afterwards.
  void Destroy();

  // Processing. SetupProcessing stores the rate and maximum block size, sizes
  // the buffers and calls OnReset; false (nothing changed) for a rate that is
  // not a positive number or a block size below 1. Block sizes above
  // kLargestBlockSize are set up as that size (longer calls are processed in
  // pieces). An allocation that fails (std::bad_alloc) leaves everything as
  // it was.
  static constexpr int kLargestBlockSize = 65536;
  bool SetupProcessing(double sampleRate, int maxBlockSize);
  // Switching processing off calls OnReset.
  void SetProcessing(bool on);
  // nInputs/nOutputs: the channel arrays' lengths, the connected channels.
  // Blocks longer than the maximum block size are processed in pieces. No
  // allocation.
  void ProcessFloat(const float* const* inputs, int nInputs, float* const* outputs, int nOutputs, int nFrames);
  void ProcessDouble(const double* const* inputs, int nInputs, double* const* outputs, int nOutputs,
                     int nFrames);
  // The host's own bypass: audio passes through and ProcessBlock is not called.
  // Tail after the input stops, in samples (0: none reported).
  int GetTailSize() const { return mPlug->GetTailSize(); }
  int GetLatency() const { return mPlug->GetLatency(); }
  void SetHostBypass(bool bypass) { mHostBypass.store(bypass, std::memory_order_relaxed); }
  bool GetHostBypass() const { return mHostBypass.load(std::memory_order_relaxed); }

  // Parameters
  int NParams() const { return mPlug->NParams(); }
  // sampleOffset: where in the coming block the host's value belongs, -1 for none.
  void SetParameterNormalized(int paramIdx, double normalizedValue, int sampleOffset = -1);
  // The host's controller side (VST3) shows a value it has also sent, or will
  // send, to the processing side: the value is stored and the editor gets it at
  // once as given; the plug-in hears of it from the processing side.
  void ShowParameterNormalized(int paramIdx, double normalizedValue);
  double GetParameterValue(int paramIdx) const;
  double GetParameterNormalized(int paramIdx) const;
  std::string GetParameterDisplayText(int paramIdx) const;
  std::string GetParameterName(int paramIdx) const;
  // The unit ("Hz", "ms", ...); empty for a plain number.
  std::string GetParameterLabel(int paramIdx) const;

  // The Set* functions return false, with every parameter left as it was,
  // for bytes that do not hold a whole state (cut short, or too damaged for
  // the plug-in's reader).
  // State chunk alone.
  bool GetStateChunk(IByteChunk& chunk) const;
  bool SetStateChunk(const IByteChunk& chunk);
  // VST2 chunks: program [header][state], bank [header][slots].
  bool GetProgramChunk(IByteChunk& chunk) const;
  bool GetBankChunk(IByteChunk& chunk);
  bool SetProgramChunk(const IByteChunk& chunk) { return SetVST2Chunk(chunk, false); }
  bool SetBankChunk(const IByteChunk& chunk) { return SetVST2Chunk(chunk, true); }
  // VST3 stream: [state chunk][int32 host bypass]. A stream that ends before
  // the whole host bypass word keeps the host bypass as it is.
  bool GetVST3State(IByteChunk& stream) const;
  bool SetVST3State(const IByteChunk& stream);

  // Programs (the preset slots).
  int NPrograms() const { return mPlug->NPresets(); }
  int GetProgram() const { return mPlug->GetCurrentPresetIdx(); }
  bool SetProgram(int idx) { return mPlug->RestorePreset(idx); }
  std::string GetProgramName(int idx) const { return mPlug->GetPresetName(idx); }
  // Names the current program, as a VST 2 host does after loading a program
  // file into it; the program takes the current settings with the name.
  void SetProgramName(std::string_view name) { mPlug->ModifyCurrentPreset(std::string(name).c_str()); }
  // The host picked a preset from the plug-in's list in its own menu (VST 3):
  // the plug-in loads it as its editor would, the editor shows the values and
  // the host is told of every value that changed (IHostCallbacks).
  void ChoosePreset(int idx) { mPlug->ChoosePresetFromHost(idx); }

  // Editor. Opening attaches the web view and tells the plug-in it is ready
  // (the page gets loaded); the web view then reports the end of its
  // navigation with EditorContentLoaded and passes the page's messages to
  // DeliverPageMessage. Closing detaches it.
  void OpenEditor(IWebView& webView);
  void EditorContentLoaded(bool success) { mPlug->OnWebContentLoaded(success); }
  void DeliverPageMessage(const char* json) { mPlug->OnMessageFromWebView(json); }
  void CloseEditor() { mPlug->DetachWebView(); }
  bool IsEditorOpen() const { return mPlug->GetWebView() != nullptr; }
  // The editor's current size (the configured size until the page resizes it).
  int GetEditorWidth() const { return mPlug->GetEditorWidth(); }
  int GetEditorHeight() const { return mPlug->GetEditorHeight(); }

  // User-interface timer: call every IPlugAPIBase::kTimerIntervalMs on the UI thread.
  void TickTimer() { mPlug->OnTimer(); }

  void SetHostCallbacks(IHostCallbacks* callbacks) { mPlug->SetHostCallbacks(callbacks); }
  void SetTrackName(std::string_view name) { mPlug->SetHostTrackName(name); }

private:
  template <class S>
  void Process(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int nFrames);
  template <class S>
  void ProcessSlice(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int offset, int nFrames);
  template <class S>
  static void PassThrough(const S* const* inputs, int nInputs, S* const* outputs, int nOutputs, int offset,
                          int nFrames);
  bool SetVST2Chunk(const IByteChunk& chunk, bool isBank);

  // The planar buffers the plug-in processes in, for blocks of up to `frames`.
  struct Buffers
  {
    int frames = 0;
    std::vector<double> inputStorage;
    std::vector<double> outputStorage;
    std::vector<double*> inputPtrs;
    std::vector<double*> outputPtrs;
  };
  Buffers MakeBuffers(int maxBlockSize) const;

  std::unique_ptr<IPlug> mPlug;
  // Held by a block while it processes (try-lock: the audio thread never
  // waits) and by the set-up while it swaps the buffers and resets.
  std::mutex mProcessMutex;
  Buffers mBuffers;
  std::atomic<bool> mHostBypass{false};
};

}  // namespace iplug
