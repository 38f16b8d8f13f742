// A small VST2 host for tests and benchmarks: opens instances of a loaded
// module through its entry point and drives them through the effect record,
// as a DAW does. Platform-neutral; loading is PluginModule's job.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "formats/vst2/vst2_abi.h"
#include "tests/formats/planar_buffer.h"
#include "tests/formats/plugin_module.h"

namespace tl_test {

// What the plug-in asked of its host, in order.
struct Vst2HostCall
{
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};

class Vst2Instance
{
public:
  // Calls the entry point (VSTPluginMain unless named) and effOpen; nullptr
  // when the module has no such entry or it gives no valid effect. The host
  // names itself productName (kTestHostProductName unless given).
  static std::unique_ptr<Vst2Instance> Open(const PluginModule& module, const char* entryName = "VSTPluginMain",
                                            const char* productName = nullptr);
  // Suspends when resumed, then effClose.
  ~Vst2Instance();
  Vst2Instance(const Vst2Instance&) = delete;
  Vst2Instance& operator=(const Vst2Instance&) = delete;

  vst2::AEffect& Effect() { return *mEffect; }
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  // effSetSampleRate, effSetBlockSize, effMainsChanged(1).
  void Resume(double sampleRate, int maxBlockSize);
  void Suspend();
  // effSetSpeakerArrangement with the same channel count in and out.
  bool SetChannels(int channels);

  void Process(PlanarBuffer<float>& in, PlanarBuffer<float>& out, int frames, int offset = 0);
  void Process(PlanarBuffer<double>& in, PlanarBuffer<double>& out, int frames, int offset = 0);

  void SetParameter(int index, float value);
  float GetParameter(int index);
  std::string ParamName(int index);
  std::string ParamLabel(int index);
  std::string ParamDisplay(int index);

  int Program() { return static_cast<int>(Dispatch(vst2::effGetProgram)); }
  void SetProgram(int program) { Dispatch(vst2::effSetProgram, 0, program); }
  std::string ProgramName();
  std::string ProgramNameIndexed(int program);
  std::string EffectString(int32_t opcode);

  // effGetChunk / effSetChunk: bank (index 0) or program (index 1).
  std::vector<uint8_t> GetChunk(bool program);
  bool SetChunk(bool program, const std::vector<uint8_t>& bytes, std::size_t size);
  bool SetChunk(bool program, const std::vector<uint8_t>& bytes) { return SetChunk(program, bytes, bytes.size()); }

  std::vector<Vst2HostCall> HostCalls() const;

private:
  explicit Vst2Instance(vst2::AEffect* effect) : mEffect(effect) {}
  static intptr_t HostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt);
  template <class Sample>
  void ProcessPointers(PlanarBuffer<Sample>& in, PlanarBuffer<Sample>& out, int frames, int offset);

  vst2::AEffect* mEffect;
  bool mResumed = false;
  mutable std::mutex mCallsLock;
  std::vector<Vst2HostCall> mCalls;
};

// The host's product name the instances are told.
inline constexpr const char* kTestHostProductName = "TavrikLumeq test host";

}  // namespace tl_test
