// One VST2 plug-in instance: the effect record the host sees, glued to the
// framework's host interface.
//
// Threads, as real hosts call:
// - processReplacing, processDoubleReplacing: the audio thread. They never
//   lock, allocate or call the system.
// - setParameter, getParameter: any thread (automation comes from the host's
//   parameter thread; the framework's values are atomics).
// - dispatcher: the host's main thread, but also other threads (editors are
//   opened from wherever the host's window lives). Every opcode that touches
//   more than atomics runs under one recursive lock, which the audio thread
//   never takes; re-entry from host callbacks is fine.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "formats/vst2/vst2_abi.h"
#include "formats/vst2/vst2_editor.h"
#include "formats/vst2/vst2_host_callbacks.h"
#include "framework/byte_chunk.h"
#include "framework/host_interface.h"

namespace vst2 {

class Vst2Effect
{
public:
  // A new instance for the host; nullptr (one line on stderr) when it cannot
  // be created. The host frees it with effClose.
  static AEffect* Create(HostCallback host);

  Vst2Effect(const Vst2Effect&) = delete;
  Vst2Effect& operator=(const Vst2Effect&) = delete;

private:
  explicit Vst2Effect(HostCallback host);
  ~Vst2Effect();

  static Vst2Effect* From(AEffect* effect);
  static intptr_t DispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);
  static void ProcessFloatEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
  static void ProcessDoubleEntry(AEffect* effect, double** inputs, double** outputs, int32_t frames);
  static void SetParameterEntry(AEffect* effect, int32_t index, float value);
  static float GetParameterEntry(AEffect* effect, int32_t index);

  // The opcodes that only read constants or atomics; the rest go to Dispatch under mLock.
  bool DispatchLockFree(int32_t opcode, int32_t index, intptr_t value, void* ptr, intptr_t& result);
  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  // Processing set-up (vst2_processing.cpp)
  void SetSampleRate(float rate);
  void SetBlockSize(intptr_t frames);
  void SetMainsOn(bool on);
  intptr_t SetSpeakerArrangement(const VstSpeakerArrangement* input, const VstSpeakerArrangement* output);
  intptr_t GetPinProperties(bool input, int32_t index, VstPinProperties* props) const;

  // Programs, parameters and chunks (vst2_programs.cpp)
  intptr_t GetParamString(int32_t opcode, int32_t index, char* text) const;
  intptr_t GetParameterProperties(int32_t index, VstParameterProperties* props) const;
  intptr_t SetProgram(intptr_t program);
  intptr_t GetProgramNameIndexed(int32_t program, char* text) const;
  intptr_t GetChunk(bool program, void** data);
  intptr_t SetChunk(bool program, intptr_t size, const void* data);

  AEffect mEffect{};
  HostCallback mHost;
  std::unique_ptr<iplug::HostInterface> mInstance;
  HostCallbacks mCallbacks;
  std::recursive_mutex mLock;

  // Processing set-up as the host gave it, and what was last applied.
  double mSampleRate = 44100.0;
  int mBlockSize = 512;
  bool mResumed = false;
  double mAppliedSampleRate = 0.0;
  int mAppliedBlockSize = 0;
  std::atomic<int> mInputs{2};
  std::atomic<int> mOutputs{2};

  // What effGetChunk handed out; the host reads it until its next call.
  iplug::IByteChunk mChunkOut;

  Editor mEditor;
};

}  // namespace vst2
