// The VST 2.4 binary interface as this plug-in and our test host use it:
// the effect record, the dispatcher and host-callback opcodes, flags, and the
// small records passed through the dispatcher. Written from the interface's
// published behaviour; only what we call or answer is declared, plus the
// numbering around it so that the values stay readable.
//
// Layout rules: plain C records in the platform's default packing on 64-bit
// Linux and Windows (8-byte pointers, `intptr_t` for pointer-sized values,
// 32-bit ints elsewhere). The host owns every buffer it passes; string
// buffers have the sizes named by the k*Len constants, terminator included.
#pragma once

#include <cstdint>

namespace vst2 {

struct AEffect;

// Host callback: (effect, opcode, index, value, ptr, opt) -> result.
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

// The entry point both exported names point to.
using PluginEntryProc = AEffect* (*)(HostCallback host);

constexpr int32_t FourCC(char a, char b, char c, char d)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = FourCC('V', 's', 't', 'P');
constexpr int32_t kVstVersion = 2400;

// The record a plug-in hands its host. Field order and types are the ABI.
struct AEffect
{
  int32_t magic;  // kEffectMagic
  DispatcherProc dispatcher;
  ProcessProc process;  // the old accumulating call
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  intptr_t resvd1;  // the host's own
  intptr_t resvd2;  // the host's own
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;  // the plug-in's own
  void* user;    // the user's own
  int32_t uniqueID;
  int32_t version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// AEffect::flags
enum EffectFlags : int32_t
{
  effFlagsHasEditor = 1 << 0,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in). index / value / ptr / opt as noted.
enum EffectOpcodes : int32_t
{
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,            // value: program
  effGetProgram = 3,            // returns the program
  effSetProgramName = 4,        // ptr: char[kVstMaxProgNameLen] in
  effGetProgramName = 5,        // ptr: char[kVstMaxProgNameLen] out
  effGetParamLabel = 6,         // index, ptr: char[kVstMaxParamStrLen] out
  effGetParamDisplay = 7,       // index, ptr: char[kVstMaxParamStrLen] out
  effGetParamName = 8,          // index, ptr: char[kVstMaxParamStrLen] out (hosts give kVstExtMaxParamStrLen)
  effSetSampleRate = 10,        // opt: rate
  effSetBlockSize = 11,         // value: maximum frames per process call
  effMainsChanged = 12,         // value: 0 suspend, 1 resume
  effEditGetRect = 13,          // ptr: ERect** out
  effEditOpen = 14,             // ptr: the parent window (an X11 window id on Linux)
  effEditClose = 15,
  effEditIdle = 19,
  effIdentify = 22,
  effGetChunk = 23,             // index: 0 bank, 1 program; ptr: void** out; returns the size
  effSetChunk = 24,             // index: 0 bank, 1 program; value: size; ptr: the bytes
  effProcessEvents = 25,
  effCanBeAutomated = 26,       // index
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,  // index: program; ptr: char[kVstMaxProgNameLen] out
  effGetInputProperties = 33,   // index: pin; ptr: VstPinProperties* out
  effGetOutputProperties = 34,  // index: pin; ptr: VstPinProperties* out
  effGetPlugCategory = 35,
  effSetSpeakerArrangement = 42,  // value: VstSpeakerArrangement* in; ptr: VstSpeakerArrangement* out
  effSetBypass = 44,
  effGetEffectName = 45,        // ptr: char[kVstMaxEffectNameLen] out
  effGetVendorString = 47,      // ptr: char[kVstMaxVendorStrLen] out
  effGetProductString = 48,     // ptr: char[kVstMaxProductStrLen] out
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,                // ptr: the capability's name; returns 1 yes, -1 no, 0 not known
  effGetTailSize = 52,
  effGetParameterProperties = 56,  // index, ptr: VstParameterProperties* out; 1 when answered
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effStartProcess = 71,
  effStopProcess = 72,
  effBeginLoadBank = 75,
  effBeginLoadProgram = 76,
  effSetProcessPrecision = 77,
};

// Host-callback opcodes (plug-in to host).
enum HostOpcodes : int32_t
{
  audioMasterAutomate = 0,      // index: parameter; opt: normalised value
  audioMasterVersion = 1,
  audioMasterCurrentId = 2,
  audioMasterIdle = 3,
  audioMasterGetTime = 7,
  audioMasterIOChanged = 13,
  audioMasterSizeWindow = 15,   // index: width; value: height
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetVendorString = 32,   // ptr: char[kVstMaxVendorStrLen] out
  audioMasterGetProductString = 33,  // ptr: char[kVstMaxProductStrLen] out
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,    // index: parameter
  audioMasterEndEdit = 44,      // index: parameter
};

// String buffer sizes, terminating zero included.
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstExtMaxParamStrLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;

enum PlugCategory : int32_t
{
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
};

// Editor rectangle in pixels.
struct ERect
{
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

enum PinFlags : int32_t
{
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,  // the first pin of a stereo pair
  kVstPinUseSpeaker = 1 << 2,
};

struct VstPinProperties
{
  char label[64];
  int32_t flags;
  int32_t arrangementType;
  char shortLabel[8];
  char future[48];
};

enum SpeakerArrangementType : int32_t
{
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
};

struct VstSpeakerProperties
{
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[64];
  int32_t type;
  char future[28];
};

// Only the first numChannels speakers are meaningful; hosts allocate more.
struct VstSpeakerArrangement
{
  int32_t type;
  int32_t numChannels;
  VstSpeakerProperties speakers[8];
};

// effGetParameterProperties: how a host should present a parameter. Only
// what a flag claims is read; the rest is zero.
enum VstParameterFlags : int32_t
{
  kVstParameterIsSwitch = 1 << 0,           // on/off: two states
  kVstParameterUsesIntegerMinMax = 1 << 1,  // minInteger .. maxInteger
  kVstParameterUsesFloatStep = 1 << 2,      // stepFloat, smallStepFloat, largeStepFloat
  kVstParameterUsesIntStep = 1 << 3,        // stepInteger, largeStepInteger
  kVstParameterSupportsDisplayIndex = 1 << 4,
  kVstParameterSupportsDisplayCategory = 1 << 5,
  kVstParameterCanRamp = 1 << 6,
};

constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;
constexpr int kVstMaxCategLabelLen = 24;

struct VstParameterProperties
{
  float stepFloat;
  float smallStepFloat;
  float largeStepFloat;
  char label[kVstMaxLabelLen];
  int32_t flags;
  int32_t minInteger;
  int32_t maxInteger;
  int32_t stepInteger;
  int32_t largeStepInteger;
  char shortLabel[kVstMaxShortLabelLen];
  int16_t displayIndex;
  int16_t category;
  int16_t numParametersInCategory;
  int16_t reserved;
  char categoryLabel[kVstMaxCategLabelLen];
  char future[16];
};

static_assert(sizeof(VstParameterProperties) == 152);

enum ProcessPrecision : int32_t
{
  kVstProcessPrecision32 = 0,
  kVstProcessPrecision64 = 1,
};

}  // namespace vst2
