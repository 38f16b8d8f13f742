// The VST 3 binary interface as far as this plug-in uses it, declared from the
// interface's published behaviour: COM-style interfaces (a table of virtual
// functions whose first three entries are queryInterface, addRef and release),
// plain structures with natural alignment, UTF-16 strings.
//
// Two things differ between platforms and are switched here:
//  - Windows follows COM: results are HRESULT values and a 16-byte interface
//    ID stores its first word little-endian and its second word as two
//    little-endian halves. Elsewhere results are small integers and all four
//    words are stored big-endian.
//  - Functions use the platform's standard calling convention.
// The interfaces and structures themselves are the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Every platform switch below keys off this one flag, so for the same ID words and result names a
// Windows build and any other build produce different bytes and numbers.
#define TL_VST3_COM_COMPATIBLE 1
// Every interface function and exported entry point carries this macro, so plug-in and host agree
// on the calling convention; outside Windows it expands to nothing.
#define TL_VST3_CALL __stdcall
#else
#define TL_VST3_COM_COMPATIBLE 0
#define TL_VST3_CALL
#endif

namespace tl::vst3 {

using int16 = int16_t;
using int32 = int32_t;
using int64 = int64_t;
using uint32 = uint32_t;
using uint64 = uint64_t;
using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using TChar = char16;
using String128 = char16[128];
using FIDString = const char*;
using TUID = char[16];
using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using FileDescriptor = int;
using TimerInterval = uint64;

// Results
#if TL_VST3_COM_COMPATIBLE
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
// These failure codes have the high bit set and so are negative as int32, while kResultOk and
// kResultFalse are 0 and 1. kResultTrue is the same value as kResultOk, so a check for kResultTrue
// also accepts a plain success.
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
// Here only kNoInterface is negative and the other failures are small positive numbers, so a sign
// test would treat kInvalidArgument as success. The code in this document compares against
// kResultOk or kResultTrue instead.
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte class or interface ID from its four 32-bit words, in the
// platform's byte order (see the top of this file).
struct Uid
{
  // Held exactly as the 16 bytes a host passes as a TUID or FIDString, so IDs are compared and
  // copied byte by byte.
  char bytes[16];

  // constexpr, so every kIid below is built at compile time. A first word 0x11223344 gives 44 33
  // 22 11 on Windows and 11 22 33 44 elsewhere. A second word 0xAABBCCDD gives BB AA DD CC on
  // Windows and AA BB CC DD elsewhere.
  static constexpr Uid FromWords(uint32 w1, uint32 w2, uint32 w3, uint32 w4)
  {
    // Value-initialised so the object is fully defined during constant evaluation; all 16 bytes
    // are overwritten below.
    Uid uid{};
#if TL_VST3_COM_COMPATIBLE
    PutLittle32(uid.bytes, w1);
    PutLittle16(uid.bytes + 4, static_cast<uint16_t>(w2 >> 16));
    PutLittle16(uid.bytes + 6, static_cast<uint16_t>(w2 & 0xFFFFu));
#else
    PutBig32(uid.bytes, w1);
    PutBig32(uid.bytes + 4, w2);
#endif
    // The last eight bytes take the same big-endian order on both branches, so words three and
    // four are stored identically everywhere.
    PutBig32(uid.bytes + 8, w3);
    PutBig32(uid.bytes + 12, w4);
    return uid;
  }

  // Whether the 16 bytes at other are this ID.
  bool Matches(const char* other) const
  {
    // A null pointer is a non-match. A null ID given to queryInterface therefore yields
    // kNoInterface, and a null class ID given to createInstance yields kInvalidArgument.
    if (!other)
      return false;
    // Exactly 16 bytes are read with no terminator check, so zero bytes inside an ID compare like
    // any others and the caller must supply 16 readable bytes.
    for (std::size_t i = 0; i < 16; ++i)
      if (bytes[i] != other[i])
        return false;
    return true;
  }

  // Writes exactly 16 bytes; dest must hold that many, as a TUID field does.
  void CopyTo(char* dest) const
  {
    for (std::size_t i = 0; i < 16; ++i)
      dest[i] = bytes[i];
  }

private:
  static constexpr void PutBig32(char* p, uint32 w)
  {
    // Byte i takes bits 31-8i down to 24-8i, most significant first: 0x11223344 becomes 11 22 33
    // 44.
    for (int i = 0; i < 4; ++i)
      p[i] = static_cast<char>((w >> (24 - 8 * i)) & 0xFFu);
  }
#if TL_VST3_COM_COMPATIBLE
  static constexpr void PutLittle32(char* p, uint32 w)
  {
    // Least significant byte first: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i)
      p[i] = static_cast<char>((w >> (8 * i)) & 0xFFu);
  }
  static constexpr void PutLittle16(char* p, uint16_t w)
  {
    // Low byte then high byte: 0xAABB becomes BB AA.
    p[0] = static_cast<char>(w & 0xFFu);
    p[1] = static_cast<char>(w >> 8);
  }
#endif
};

// Interfaces carry no destructor in their tables; objects are deleted by
// their own release.
#define TL_VST3_INTERFACE_END(Name) \
protected:                          \
  ~Name() = default;

// The root of every interface here. The implementations in this document return the count after
// the change from addRef and release. On a match, queryInterface stores the interface pointer and
// adds one reference; on a miss it stores null and returns kNoInterface.
class FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
  virtual tresult TL_VST3_CALL queryInterface(const TUID queriedIid, void** obj) = 0;
  virtual uint32 TL_VST3_CALL addRef() = 0;
  virtual uint32 TL_VST3_CALL release() = 0;
  TL_VST3_INTERFACE_END(FUnknown)
};

// ---- Streams

enum : int32
{
  kIBSeekSet = 0,
  kIBSeekCur = 1,
  kIBSeekEnd = 2,
};

// The host's stream for saved state; setState and getState of the component and of the controller
// read and write through it.
class IBStream : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
  virtual tresult TL_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult TL_VST3_CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult TL_VST3_CALL seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult TL_VST3_CALL tell(int64* pos) = 0;
  TL_VST3_INTERFACE_END(IBStream)
};

// ---- Plug-in base, factory

class IPluginBase : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
  virtual tresult TL_VST3_CALL initialize(FUnknown* context) = 0;
  virtual tresult TL_VST3_CALL terminate() = 0;
  TL_VST3_INTERFACE_END(IPluginBase)
};

// Fixed 8-bit text fields plus flags: 64 + 256 + 128 + 4 gives the 452 bytes asserted at the end
// of this file.
struct PFactoryInfo
{
  enum : int32
  {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  char vendor[64];
  char url[256];
  char email[128];
  int32 flags;
};

// The largest int32. The factory reports it as its class's cardinality, which sets no limit on how
// many instances the host makes.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

// TUID is a char array, so no padding arises: 16 + 4 + 32 + 64 = 116 bytes.
struct PClassInfo
{
  TUID cid;
  int32 cardinality;
  char category[32];
  char name[64];
};

// PClassInfo's 116 bytes followed by 4 + 128 + 3 × 64, giving 440.
struct PClassInfo2
{
  TUID cid;
  int32 cardinality;
  char category[32];
  char name[64];
  uint32 classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
};

// Like PClassInfo2, except that name, vendor, version and sdkVersion are UTF-16 and twice as wide
// in bytes, while category and subCategories stay 8-bit: 52 + 128 + 4 + 128 + 3 × 128 = 696.
struct PClassInfoW
{
  TUID cid;
  int32 cardinality;
  char category[32];
  char16 name[64];
  uint32 classFlags;
  char subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};

// Class flags of an audio effect class.
enum : uint32
{
  // The factory sets only kSimpleModeSupported for its class, not kDistributable.
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1,
};

// IPluginFactory2 and IPluginFactory3 each derive from the previous interface in a single chain.
// Their tables extend it by appending entries, and the factory answers all of their IDs with the
// same pointer.
class IPluginFactory : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
  virtual tresult TL_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 TL_VST3_CALL countClasses() = 0;
  virtual tresult TL_VST3_CALL getClassInfo(int32 index, PClassInfo* info) = 0;
  // Both IDs arrive as char pointers to 16 bytes, not as text, and are compared with Uid::Matches.
  virtual tresult TL_VST3_CALL createInstance(FIDString cid, FIDString queriedIid, void** obj) = 0;
  TL_VST3_INTERFACE_END(IPluginFactory)
};

class IPluginFactory2 : public IPluginFactory
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
  virtual tresult TL_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;
  TL_VST3_INTERFACE_END(IPluginFactory2)
};

class IPluginFactory3 : public IPluginFactory2
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
  virtual tresult TL_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult TL_VST3_CALL setHostContext(FUnknown* context) = 0;
  TL_VST3_INTERFACE_END(IPluginFactory3)
};

class IHostApplication : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
  virtual tresult TL_VST3_CALL getName(String128 name) = 0;
  virtual tresult TL_VST3_CALL createInstance(TUID cid, TUID queriedIid, void** obj) = 0;
  TL_VST3_INTERFACE_END(IHostApplication)
};

// ---- Component

enum : MediaType
{
  kAudio = 0,
  kEvent = 1,
};

enum : BusDirection
{
  kInput = 0,
  kOutput = 1,
};

enum : BusType
{
  kMain = 0,
  kAux = 1,
};

// 4 + 4 + 4 + 256 + 4 + 4 = 276 bytes; String128 takes 256 bytes because each of its 128 units is
// two bytes.
struct BusInfo
{
  enum : uint32
  {
    kDefaultActive = 1 << 0,
    kIsControlVoltage = 1 << 1,
  };
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo
{
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

class IComponent : public IPluginBase
{
public:
  static constexpr Uid kIid = Uid::FromWords(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
  virtual tresult TL_VST3_CALL getControllerClassId(TUID classId) = 0;
  virtual tresult TL_VST3_CALL setIoMode(IoMode mode) = 0;
  virtual int32 TL_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult TL_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult TL_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult TL_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult TL_VST3_CALL setActive(TBool state) = 0;
  virtual tresult TL_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult TL_VST3_CALL getState(IBStream* state) = 0;
  TL_VST3_INTERFACE_END(IComponent)
};

// ---- Audio processor

namespace speaker {
// Each speaker is one bit and an arrangement is their union, so kStereo is 1 | 2 = 3. kMono is bit
// 19 alone (524288), not kL, so a mono bus and a left-only bus are different arrangements.
inline constexpr SpeakerArrangement kL = 1u << 0;
inline constexpr SpeakerArrangement kR = 1u << 1;
inline constexpr SpeakerArrangement kM = 1u << 19;
inline constexpr SpeakerArrangement kMono = kM;
inline constexpr SpeakerArrangement kStereo = kL | kR;
}  // namespace speaker

enum : int32
{
  // Selects which member of AudioBusBuffers' pointer union holds the channels: 32-bit float or
  // 64-bit double.
  kSample32 = 0,
  kSample64 = 1,
};

enum : int32
{
  kRealtime = 0,
  kPrefetch = 1,
  kOffline = 2,
};

// Three int32 take 12 bytes, padding to 16 aligns the double, and 16 + 8 gives the asserted 24.
struct ProcessSetup
{
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

// The count is padded to 8 bytes before the 64-bit flags, then one pointer follows. Only the union
// member that matches the block's symbolicSampleSize may be read.
struct AudioBusBuffers
{
  int32 numChannels;
  uint64 silenceFlags;
  union
  {
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};

// No kIid is declared: these queues arrive from the host inside ProcessData and are used through
// the pointers found there, not requested by ID.
class IParamValueQueue : public FUnknown
{
public:
  virtual ParamID TL_VST3_CALL getParameterId() = 0;
  virtual int32 TL_VST3_CALL getPointCount() = 0;
  virtual tresult TL_VST3_CALL getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult TL_VST3_CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
  TL_VST3_INTERFACE_END(IParamValueQueue)
};

class IParameterChanges : public FUnknown
{
public:
  virtual int32 TL_VST3_CALL getParameterCount() = 0;
  virtual IParamValueQueue* TL_VST3_CALL getParameterData(int32 index) = 0;
  virtual IParamValueQueue* TL_VST3_CALL addParameterData(const ParamID& id, int32& index) = 0;
  TL_VST3_INTERFACE_END(IParameterChanges)
};

// Declared only, so the pointers to them in ProcessData can be held or passed on but not
// dereferenced.
class IEventList;      // no events are used
struct ProcessContext;  // not read

// Five int32 take 20 bytes and the first pointer is aligned up to 24, as asserted below; that
// assertion holds only where pointers are 8 bytes.
struct ProcessData
{
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
  virtual tresult TL_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult TL_VST3_CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult TL_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 TL_VST3_CALL getLatencySamples() = 0;
  virtual tresult TL_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult TL_VST3_CALL setProcessing(TBool state) = 0;
  virtual tresult TL_VST3_CALL process(ProcessData& data) = 0;
  virtual uint32 TL_VST3_CALL getTailSamples() = 0;
  TL_VST3_INTERFACE_END(IAudioProcessor)
};

// ---- Edit controller

struct ParameterInfo
{
  enum : int32
  {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  // id takes 4 bytes and the three String128 768 more, so stepCount ends at 776, where the double
  // is already 8-aligned. unitId and flags then finish at 792; both values are asserted below.
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

// restartComponent flags
enum : int32
{
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
};

class IComponentHandler : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
  virtual tresult TL_VST3_CALL beginEdit(ParamID id) = 0;
  virtual tresult TL_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult TL_VST3_CALL endEdit(ParamID id) = 0;
  virtual tresult TL_VST3_CALL restartComponent(int32 flags) = 0;
  TL_VST3_INTERFACE_END(IComponentHandler)
};

// Edges, not a size: width is right - left and height is bottom - top. A host may pass reversed or
// extreme edges, which the X11 view widens to 64 bits before clamping.
struct ViewRect
{
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
};

// The only platform type the X11 view accepts, compared with strcmp.
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugView;

class IPlugFrame : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
  // The X11 view calls this to ask the host for a new size, passing a rectangle at the origin.
  virtual tresult TL_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;
  TL_VST3_INTERFACE_END(IPlugFrame)
};

class IPlugView : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
  virtual tresult TL_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult TL_VST3_CALL attached(void* parent, FIDString type) = 0;
  virtual tresult TL_VST3_CALL removed() = 0;
  virtual tresult TL_VST3_CALL onWheel(float distance) = 0;
  virtual tresult TL_VST3_CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult TL_VST3_CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult TL_VST3_CALL getSize(ViewRect* size) = 0;
  virtual tresult TL_VST3_CALL onSize(ViewRect* newSize) = 0;
  virtual tresult TL_VST3_CALL onFocus(TBool state) = 0;
  virtual tresult TL_VST3_CALL setFrame(IPlugFrame* frame) = 0;
  virtual tresult TL_VST3_CALL canResize() = 0;
  virtual tresult TL_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;
  TL_VST3_INTERFACE_END(IPlugView)
};

class IEditController : public IPluginBase
{
public:
  static constexpr Uid kIid = Uid::FromWords(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
  virtual tresult TL_VST3_CALL setComponentState(IBStream* state) = 0;
  virtual tresult TL_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult TL_VST3_CALL getState(IBStream* state) = 0;
  virtual int32 TL_VST3_CALL getParameterCount() = 0;
  virtual tresult TL_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult TL_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult TL_VST3_CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue TL_VST3_CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue TL_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue TL_VST3_CALL getParamNormalized(ParamID id) = 0;
  virtual tresult TL_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult TL_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* TL_VST3_CALL createView(FIDString name) = 0;
  TL_VST3_INTERFACE_END(IEditController)
};

// ---- Units
// A unit's programListId names the program list its program-change parameter
// (kIsProgramChange, stepCount = programs - 1) selects from.

struct UnitInfo
{
  // 4 + 4 + 256 + 4 = 268 bytes, and ProgramListInfo has 4 + 256 + 4 = 264, both without padding.
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo
{
  ProgramListID id;
  String128 name;
  int32 programCount;
};

class IUnitInfo : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
  virtual int32 TL_VST3_CALL getUnitCount() = 0;
  virtual tresult TL_VST3_CALL getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 TL_VST3_CALL getProgramListCount() = 0;
  virtual tresult TL_VST3_CALL getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult TL_VST3_CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult TL_VST3_CALL getProgramInfo(ProgramListID listId, int32 programIndex, const char* attributeId,
                                              String128 attributeValue) = 0;
  virtual tresult TL_VST3_CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult TL_VST3_CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                   String128 name) = 0;
  virtual UnitID TL_VST3_CALL getSelectedUnit() = 0;
  virtual tresult TL_VST3_CALL selectUnit(UnitID unitId) = 0;
  virtual tresult TL_VST3_CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                            UnitID& unitId) = 0;
  virtual tresult TL_VST3_CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
  TL_VST3_INTERFACE_END(IUnitInfo)
};

// ---- Linux run loop: the host's UI thread calls these handlers.

namespace linux_ui {

// The X11 view registers itself under this interface for the editor session's descriptor and under
// ITimerHandler for a 50 ms timer; both callbacks pump the session.
class IEventHandler : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
  virtual void TL_VST3_CALL onFDIsSet(FileDescriptor fd) = 0;
  TL_VST3_INTERFACE_END(IEventHandler)
};

class ITimerHandler : public FUnknown
{
public:
  static constexpr Uid kIid = Uid::FromWords(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
  virtual void TL_VST3_CALL onTimer() = 0;
  TL_VST3_INTERFACE_END(ITimerHandler)
};

class IRunLoop : public FUnknown
{
public:
  // Not handed in directly: the X11 view asks the host's IPlugFrame for it through queryInterface,
  // and the editor still shows without it.
  static constexpr Uid kIid = Uid::FromWords(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
  virtual tresult TL_VST3_CALL registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  virtual tresult TL_VST3_CALL unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult TL_VST3_CALL registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult TL_VST3_CALL unregisterTimer(ITimerHandler* handler) = 0;
  TL_VST3_INTERFACE_END(IRunLoop)
};

}  // namespace linux_ui

#undef TL_VST3_INTERFACE_END

// Layouts every host relies on.
static_assert(sizeof(PFactoryInfo) == 452);
// These sizes fix the byte layout shared with the host. Changing a field's type, order or array
// length here fails to compile rather than misreading the host's structures.
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(sizeof(BusInfo) == 276);
static_assert(sizeof(ProcessSetup) == 24);
static_assert(sizeof(AudioBusBuffers) == 8 + 8 + sizeof(void*));
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(sizeof(UnitInfo) == 268);
static_assert(sizeof(ProgramListInfo) == 264);
static_assert(sizeof(ViewRect) == 16);

}  // namespace tl::vst3
