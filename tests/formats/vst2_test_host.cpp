/*
 * Wraps one VST2 effect from a loaded module for the tests. Open calls the entry point with
 * HostCallback, stores the wrapper's address in the effect's resvd1 and then sends effOpen; the
 * destructor sends effMainsChanged off if the effect was resumed, and then effClose. HostCallback
 * records each call the plug-in makes once resvd1 is set, under a mutex, so that HostCalls can
 * return a copy. It answers the version query and the product and vendor strings, and accepts
 * automation, edit and resize calls. Text getters go through a zeroed 256-byte buffer, and the
 * chunk methods copy bytes in both directions.
 */
#include "tests/formats/vst2_test_host.h"

#include <algorithm>
#include <cstring>

namespace tl_test {

namespace {

// At most 8 channel pointers are passed to processing; any further channels are left out.
constexpr int kMaxChannels = 8;

// The product name the host gives while an instance is being created.
thread_local const char* tProductName = kTestHostProductName;

// size must be at least 1. strncpy leaves no terminator when the text fills size - 1 bytes, so the
// last byte is set explicitly; a null dest is skipped, and the caller still answers 1.
void CopyString(void* dest, const char* text, std::size_t size)
{
  if (!dest)
    return;
  std::strncpy(static_cast<char*>(dest), text, size - 1);
  static_cast<char*>(dest)[size - 1] = '\0';
}

// Reads a text the plug-in wrote into a zeroed buffer of generous size.
template <class Call>
std::string ReadText(Call call)
{
  char text[256] = {};
  call(text);
  // Even if the plug-in fills all 256 bytes, the last one becomes the terminator, so the string
  // never runs past the buffer.
  text[sizeof(text) - 1] = '\0';
  return text;
}

}  // namespace

std::unique_ptr<Vst2Instance> Vst2Instance::Open(const PluginModule& module, const char* entryName,
                                                 const char* productName)
{
  // Returns null when the module exports no such symbol.
  const auto entry = module.Entry<vst2::PluginEntryProc>(entryName);
  if (!entry)
    return nullptr;
  // The override is visible only to HostCallback calls made during the entry point, and is
  // restored right after. Because it is thread_local, opens on other threads are unaffected.
  tProductName = productName ? productName : kTestHostProductName;
  vst2::AEffect* effect = entry(&HostCallback);
  tProductName = kTestHostProductName;
  // A null effect or a wrong magic means no instance is made, and effOpen is never sent.
  if (!effect || effect->magic != vst2::kEffectMagic)
    return nullptr;
  std::unique_ptr<Vst2Instance> instance(new Vst2Instance(effect));
  // Set only after the entry point returns, so callbacks made during creation find resvd1 unset
  // and are answered but not recorded.
  effect->resvd1 = reinterpret_cast<intptr_t>(instance.get());
  // Sent after resvd1 is set, so the callbacks effOpen causes are recorded.
  instance->Dispatch(vst2::effOpen);
  return instance;
}

Vst2Instance::~Vst2Instance()
{
  // Suspending first gives the effect the same off-then-close order a host would use.
  if (mResumed)
    Suspend();
  Dispatch(vst2::effClose);
}

intptr_t Vst2Instance::HostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt)
{
  // While the entry point runs the effect is not ours yet.
  auto* self = effect ? reinterpret_cast<Vst2Instance*>(effect->resvd1) : nullptr;
  if (self)
  {
    // Callbacks can arrive from any thread that drives the effect, such as audio or editor
    // threads, so every append is made under the lock that HostCalls also takes.
    std::lock_guard<std::mutex> lock(self->mCallsLock);
    self->mCalls.push_back({opcode, index, value, opt});
  }
  switch (opcode)
  {
    // The callback reports the VST2 version this header defines.
    case vst2::audioMasterVersion:
      return vst2::kVstVersion;
    case vst2::audioMasterGetProductString:
      CopyString(ptr, tProductName, vst2::kVstMaxProductStrLen);
      return 1;
    case vst2::audioMasterGetVendorString:
      CopyString(ptr, "Tavrik tests", vst2::kVstMaxVendorStrLen);
      return 1;
    // These calls are acknowledged with 1 and otherwise only recorded; every other opcode gets 0.
    case vst2::audioMasterAutomate:
    case vst2::audioMasterBeginEdit:
    case vst2::audioMasterEndEdit:
    case vst2::audioMasterSizeWindow:
      return 1;
    default:
      return 0;
  }
}

intptr_t Vst2Instance::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void Vst2Instance::Resume(double sampleRate, int maxBlockSize)
{
  // The rate and the block size are sent before effMainsChanged 1, so the effect knows both when
  // it is switched on.
  Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(vst2::effSetBlockSize, 0, maxBlockSize);
  Dispatch(vst2::effMainsChanged, 0, 1);
  mResumed = true;
}

void Vst2Instance::Suspend()
{
  Dispatch(vst2::effMainsChanged, 0, 0);
  mResumed = false;
}

bool Vst2Instance::SetChannels(int channels)
{
  vst2::VstSpeakerArrangement in{};
  vst2::VstSpeakerArrangement out{};
  // Every count other than 1 is labelled stereo, and input and output always get the same
  // arrangement.
  in.type = out.type = channels == 1 ? vst2::kSpeakerArrMono : vst2::kSpeakerArrStereo;
  in.numChannels = out.numChannels = channels;
  // The input arrangement travels in value as an integer, the output one in ptr; true only when
  // the effect answers 1.
  return Dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out) == 1;
}

template <class Sample>
void Vst2Instance::ProcessPointers(PlanarBuffer<Sample>& in, PlanarBuffer<Sample>& out, int frames, int offset)
{
  // Fixed arrays: processing itself must not allocate in the host either.
  Sample* ins[kMaxChannels] = {};
  Sample* outs[kMaxChannels] = {};
  // Each channel pointer is moved on by offset, so processing starts at that frame; with offset
  // 512, channel c starts at pointers[c] + 512. Slots past the buffer's channel count stay null.
  for (int c = 0; c < std::min(in.Channels(), kMaxChannels); ++c)
    ins[c] = in.pointers[static_cast<std::size_t>(c)] + offset;
  for (int c = 0; c < std::min(out.Channels(), kMaxChannels); ++c)
    outs[c] = out.pointers[static_cast<std::size_t>(c)] + offset;
  // The sample width picks processReplacing or processDoubleReplacing at compile time.
  if constexpr (sizeof(Sample) == sizeof(float))
    mEffect->processReplacing(mEffect, ins, outs, frames);
  else
    mEffect->processDoubleReplacing(mEffect, ins, outs, frames);
}

void Vst2Instance::Process(PlanarBuffer<float>& in, PlanarBuffer<float>& out, int frames, int offset)
{
  ProcessPointers(in, out, frames, offset);
}

void Vst2Instance::Process(PlanarBuffer<double>& in, PlanarBuffer<double>& out, int frames, int offset)
{
  ProcessPointers(in, out, frames, offset);
}

void Vst2Instance::SetParameter(int index, float value)
{
  mEffect->setParameter(mEffect, index, value);
}

float Vst2Instance::GetParameter(int index)
{
  return mEffect->getParameter(mEffect, index);
}

std::string Vst2Instance::ParamName(int index)
{
  return ReadText([&](char* text) { Dispatch(vst2::effGetParamName, index, 0, text); });
}

std::string Vst2Instance::ParamLabel(int index)
{
  return ReadText([&](char* text) { Dispatch(vst2::effGetParamLabel, index, 0, text); });
}

std::string Vst2Instance::ParamDisplay(int index)
{
  return ReadText([&](char* text) { Dispatch(vst2::effGetParamDisplay, index, 0, text); });
}

std::string Vst2Instance::ProgramName()
{
  return ReadText([&](char* text) { Dispatch(vst2::effGetProgramName, 0, 0, text); });
}

std::string Vst2Instance::ProgramNameIndexed(int program)
{
  return ReadText([&](char* text) { Dispatch(vst2::effGetProgramNameIndexed, program, 0, text); });
}

std::string Vst2Instance::EffectString(int32_t opcode)
{
  return ReadText([&](char* text) { Dispatch(opcode, 0, 0, text); });
}

std::vector<uint8_t> Vst2Instance::GetChunk(bool program)
{
  void* data = nullptr;
  // The effect writes its own data pointer into data and returns the size; the bytes are copied
  // into a vector right away.
  const intptr_t size = Dispatch(vst2::effGetChunk, program ? 1 : 0, 0, &data);
  // A null pointer or a size of zero or less gives an empty vector.
  if (!data || size <= 0)
    return {};
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

bool Vst2Instance::SetChunk(bool program, const std::vector<uint8_t>& bytes, std::size_t size)
{
  // A copy of exactly `size` bytes, so that reading past it is caught.
  std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
  // An empty copy is sent as a null pointer with size 0; true only when the effect answers 1.
  return Dispatch(vst2::effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()),
                  copy.empty() ? nullptr : copy.data()) == 1;
}

std::vector<Vst2HostCall> Vst2Instance::HostCalls() const
{
  std::lock_guard<std::mutex> lock(mCallsLock);
  // Returns a copy taken under the lock, so the caller can go through it while new callbacks keep
  // arriving.
  return mCalls;
}

}  // namespace tl_test
