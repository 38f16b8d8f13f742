/*
 * Implements one VST 3 plug-in instance by forwarding each host call to the framework's
 * HostInterface. It counts its own references and deletes itself at zero. Parameter conversions
 * and descriptions go through the Parameters member. Bus state is kept in atomics that process
 * reads. Preset choices made by the host are tracked apart from presets the plug-in loads itself,
 * through mChosenProgram and mChoosingProgram, which ParamValuesChanged reads to decide how to
 * tell the host about new values.
 */
#include "formats/vst3/vst3_plugin.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "formats/vst3/vst3_editor_view.h"
#include "formats/vst3/vst3_stream.h"
#include "formats/vst3/vst3_strings.h"

namespace tl::vst3 {

namespace {

// Returns 0 for any arrangement other than mono or stereo; setBusArrangements uses that 0 to
// refuse the request.
int ChannelsOf(SpeakerArrangement arrangement)
{
  if (arrangement == speaker::kMono)
    return 1;
  if (arrangement == speaker::kStereo)
    return 2;
  return 0;
}

// Any count other than 1 maps to stereo; mChannels only ever holds 1 or 2.
SpeakerArrangement ArrangementOf(int channels)
{
  return channels == 1 ? speaker::kMono : speaker::kStereo;
}

// Only bus 0 of each audio direction exists, matching getBusCount.
bool IsMainAudioBus(MediaType type, BusDirection dir, int32 index)
{
  return type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
}

}  // namespace

// mParameters binds to *mHost, so mHost must be declared, and so initialised, before it, as the
// header does.
Plugin::Plugin(std::unique_ptr<iplug::HostInterface> host) : mHost(std::move(host)), mParameters(*mHost)
{
  mHost->SetHostCallbacks(this);
}

// Callbacks are cleared before Destroy so the framework cannot call back into an object being torn
// down.
Plugin::~Plugin()
{
  mHost->SetHostCallbacks(nullptr);
  ReleaseComponentHandler();
  mHost->Destroy();
}

// ---- FUnknown

tresult Plugin::queryInterface(const TUID queriedIid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  void* found = nullptr;
  // FUnknown and IPluginBase both resolve through the IComponent base, so every caller sees the
  // same identity pointer.
  if (FUnknown::kIid.Matches(queriedIid) || IPluginBase::kIid.Matches(queriedIid) ||
      IComponent::kIid.Matches(queriedIid))
    found = static_cast<IComponent*>(this);
  else if (IAudioProcessor::kIid.Matches(queriedIid))
    found = static_cast<IAudioProcessor*>(this);
  else if (IEditController::kIid.Matches(queriedIid))
    found = static_cast<IEditController*>(this);
  else if (IUnitInfo::kIid.Matches(queriedIid))
    found = static_cast<IUnitInfo*>(this);
  *obj = found;
  if (!found)
    return kNoInterface;
  // A successful query hands the caller a reference it must release.
  addRef();
  return kResultOk;
}

uint32 Plugin::addRef()
{
  // Incrementing needs no ordering; only the final release has to see other threads' writes.
  return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 Plugin::release()
{
  // acq_rel makes earlier writes from other threads visible to whichever thread performs the
  // delete.
  const uint32 left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    delete this;
  return left;
}

// ---- IPluginBase

tresult Plugin::initialize(FUnknown* context)
{
  const auto lock = ControllerLock();
  // Hosts initialise the one object once as component and once as
  // controller; only the first does the work, and only the last terminate undoes it.
  if (mInitializeCount++ > 0)
    return kResultOk;
  // If Open or the name lookup throws, the count is undone so a later initialize tries again.
  try
  {
    IHostApplication* application = nullptr;
    if (context &&
        context->queryInterface(IHostApplication::kIid.bytes, reinterpret_cast<void**>(&application)) == kResultOk &&
        application)
    {
      String128 name{};
      if (application->getName(name) == kResultOk)
        mHost->SetHostProductName(ToUtf8(name, 128));
      // The reference gained from queryInterface is released whether or not getName succeeded.
      application->release();
    }
    mHost->Open();
  }
  catch (const std::exception&)
  {
    --mInitializeCount;
    return kInternalError;
  }
  return kResultOk;
}

tresult Plugin::terminate()
{
  const auto lock = ControllerLock();
  // Extra terminate calls at zero do nothing; the handler is dropped only when the last initialize
  // is undone.
  if (mInitializeCount > 0 && --mInitializeCount == 0)
    ReleaseComponentHandler();
  return kResultOk;
}

// ---- IComponent

tresult Plugin::getControllerClassId(TUID /*classId*/)
{
  // One object is both: the host asks it for the controller interface.
  return kResultFalse;
}

tresult Plugin::setIoMode(IoMode /*mode*/)
{
  return kResultOk;
}

int32 Plugin::getBusCount(MediaType type, BusDirection dir)
{
  return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
  if (!IsMainAudioBus(type, dir, index))
    return kInvalidArgument;
  bus = BusInfo{};
  bus.mediaType = kAudio;
  bus.direction = dir;
  // Reflects the last arrangement accepted by setBusArrangements, stereo until then.
  bus.channelCount = mChannels.load(std::memory_order_relaxed);
  CopyToUtf16(dir == kInput ? "Input" : "Output", bus.name);
  bus.busType = kMain;
  bus.flags = BusInfo::kDefaultActive;
  return kResultOk;
}

tresult Plugin::getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/)
{
  return kNotImplemented;
}

// Only records the flag; process reads it to treat an inactive bus as having no channels.
tresult Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  if (!IsMainAudioBus(type, dir, index))
    return kInvalidArgument;
  (dir == kInput ? mInputActive : mOutputActive).store(state != 0, std::memory_order_relaxed);
  return kResultOk;
}

tresult Plugin::setActive(TBool /*state*/)
{
  return kResultOk;
}

tresult Plugin::setComponentStream(IBStream* state)
{
  if (!state)
    return kInvalidArgument;
  const auto lock = ControllerLock();
  try
  {
    iplug::IByteChunk chunk;
    // The whole stream is read into one chunk before the framework sees it; on any failure the
    // host is not notified.
    if (!ReadWholeStream(*state, chunk) || !mHost->SetVST3State(chunk))
      return kResultFalse;
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  // Forgets the host's earlier preset choice, since the loaded state may have moved to another
  // preset.
  mChosenProgram = -1;
  if (mComponentHandler)
    mComponentHandler->restartComponent(kParamValuesChanged);
  return kResultOk;
}

tresult Plugin::getComponentStream(IBStream* state)
{
  if (!state)
    return kInvalidArgument;
  const auto lock = ControllerLock();
  try
  {
    iplug::IByteChunk chunk;
    if (!mHost->GetVST3State(chunk) || !WriteChunk(*state, chunk))
      return kResultFalse;
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  return kResultOk;
}

// ---- IAudioProcessor

tresult Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                   int32 numOuts)
{
  // Accepts exactly one input and one output with the same mono or stereo layout: stereo in with
  // mono out, or a surround layout, returns kResultFalse.
  if (!inputs || !outputs || numIns != 1 || numOuts != 1 || inputs[0] != outputs[0] || ChannelsOf(inputs[0]) == 0)
    return kResultFalse;
  mChannels.store(ChannelsOf(inputs[0]), std::memory_order_relaxed);
  return kResultTrue;
}

tresult Plugin::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
  if (!IsMainAudioBus(kAudio, dir, index))
    return kInvalidArgument;
  arr = ArrangementOf(mChannels.load(std::memory_order_relaxed));
  return kResultOk;
}

tresult Plugin::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32 Plugin::getLatencySamples()
{
  // Negative latency or tail values are reported as 0.
  return static_cast<uint32>(std::max(mHost->Plug().GetLatency(), 0));
}

tresult Plugin::setupProcessing(ProcessSetup& setup)
{
  // The sample size is checked before taking the lock; SetupProcessing returning false becomes
  // kInvalidArgument.
  if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
    return kResultFalse;
  const auto lock = ControllerLock();
  try
  {
    return mHost->SetupProcessing(setup.sampleRate, setup.maxSamplesPerBlock) ? kResultOk : kInvalidArgument;
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
}

tresult Plugin::setProcessing(TBool state)
{
  const auto lock = ControllerLock();
  mHost->SetProcessing(state != 0);
  return kResultOk;
}

void Plugin::ApplyParameterChanges(IParameterChanges* changes)
{
  if (!changes)
    return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i)
  {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (!queue)
      continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    // Only the last point counts: it holds for the whole block.
    if (points < 1 || queue->getPoint(points - 1, offset, value) != kResultOk || std::isnan(value))
      continue;
    // The program change ID and any other unknown ID fall through both branches and are ignored
    // here.
    const ParamID id = queue->getParameterId();
    if (id == kHostBypassId)
      mHost->SetHostBypass(value >= 0.5);
    else if (id < static_cast<ParamID>(mHost->NParams()))
      mHost->SetParameterNormalized(static_cast<int>(id), value, offset);
  }
}

tresult Plugin::process(ProcessData& data)
{
  // Changes are applied even for blocks with no samples or buffers, so host flushes still set
  // values.
  ApplyParameterChanges(data.inputParameterChanges);
  if (data.numSamples <= 0 || data.numOutputs < 1 || !data.outputs)
    return kResultOk;

  const int busChannels = mChannels.load(std::memory_order_relaxed);
  AudioBusBuffers& out = data.outputs[0];
  // Channel counts are clamped to the bus layout: a host passing 2 channels to a mono bus gives 1,
  // and an inactive output gives 0.
  const int nOut = mOutputActive.load(std::memory_order_relaxed) ? std::clamp(out.numChannels, 0, busChannels) : 0;
  int nIn = 0;
  const AudioBusBuffers* in = data.numInputs >= 1 && data.inputs ? &data.inputs[0] : nullptr;
  if (in && mInputActive.load(std::memory_order_relaxed))
    nIn = std::clamp(in->numChannels, 0, busChannels);
  // Outputs are always reported as not silent.
  out.silenceFlags = 0;

  // A missing buffer set for the chosen sample size skips processing but still returns success.
  if (data.symbolicSampleSize == kSample64)
  {
    if (!out.channelBuffers64)
      return kResultOk;
    mHost->ProcessDouble(nIn > 0 ? in->channelBuffers64 : nullptr, nIn, out.channelBuffers64, nOut,
                         data.numSamples);
  }
  else
  {
    if (!out.channelBuffers32)
      return kResultOk;
    mHost->ProcessFloat(nIn > 0 ? in->channelBuffers32 : nullptr, nIn, out.channelBuffers32, nOut,
                        data.numSamples);
  }
  return kResultOk;
}

uint32 Plugin::getTailSamples()
{
  return static_cast<uint32>(std::max(mHost->Plug().GetTailSize(), 0));
}

// ---- IEditController

tresult Plugin::setComponentState(IBStream* /*state*/)
{
  // The component is this object: its setState has already set every value.
  return kResultOk;
}

// The controller keeps no state, so there is nothing to read or write here.
tresult Plugin::setControllerState(IBStream* /*state*/)
{
  return kResultOk;
}

tresult Plugin::getControllerState(IBStream* /*state*/)
{
  return kResultOk;
}

int32 Plugin::getParameterCount()
{
  return mParameters.Count();
}

tresult Plugin::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  return mParameters.Describe(paramIndex, info) ? kResultOk : kInvalidArgument;
}

tresult Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
  // Preset names change on the user-interface thread.
  std::unique_lock<std::recursive_mutex> lock;
  // For other IDs the lock stays empty and holds nothing, so text conversion needs no lock.
  if (id == kProgramChangeId)
    lock = ControllerLock();
  std::string text;
  // A null buffer or an unknown ID gives kInvalidArgument; text longer than 128 units is cut by
  // CopyToUtf16.
  if (!string || !mParameters.DisplayText(id, valueNormalized, text))
    return kInvalidArgument;
  CopyToUtf16(text, string, 128);
  return kResultOk;
}

tresult Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
  if (!string)
    return kInvalidArgument;
  std::unique_lock<std::recursive_mutex> lock;
  if (id == kProgramChangeId)
    lock = ControllerLock();
  // Text that names no value gives kResultFalse, keeping kInvalidArgument for a null string.
  return mParameters.ParseText(id, ToUtf8(string, 128), valueNormalized) ? kResultOk : kResultFalse;
}

ParamValue Plugin::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  return mParameters.ToPlain(id, valueNormalized);
}

ParamValue Plugin::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  return mParameters.ToNormalized(id, plainValue);
}

ParamValue Plugin::getParamNormalized(ParamID id)
{
  if (id == kHostBypassId)
    return mHost->GetHostBypass() ? 1.0 : 0.0;
  // Shows the host's last choice if it still stands, otherwise the current preset.
  if (id == kProgramChangeId)
    return mParameters.ProgramToNormalized(ShownProgram());
  if (id >= static_cast<ParamID>(mHost->NParams()))
    return 0.0;
  return mHost->GetParameterNormalized(static_cast<int>(id));
}

tresult Plugin::setParamNormalized(ParamID id, ParamValue value)
{
  // IsKnown also rejects the program change ID when there are no presets.
  if (!mParameters.IsKnown(id) || std::isnan(value))
    return kInvalidArgument;
  const auto lock = ControllerLock();
  try
  {
    if (id == kHostBypassId)
      mHost->SetHostBypass(value >= 0.5);
    else if (id == kProgramChangeId)
      ChooseProgram(mParameters.NormalizedToProgram(value));
    else
      mHost->ShowParameterNormalized(static_cast<int>(id), value);
  }
  catch (const std::bad_alloc&)
  {
    return kOutOfMemory;
  }
  catch (const std::exception&)
  {
    return kInternalError;
  }
  return kResultOk;
}

// mChosenProgram is set first so ShownProgram reports the host's choice. While ChoosePreset runs,
// mChoosingProgram makes ParamValuesChanged keep that choice and report edits instead of a
// restart, and the Chosen guard clears the flag even if ChoosePreset throws.
void Plugin::ChooseProgram(int program)
{
  // The host's preset menu loads a preset as the editor's list does; the
  // host hears of the new values through ParamValuesChanged.
  mChosenProgram = program;
  mChoosingProgram = true;
  struct Chosen
  {
    bool& choosing;
    ~Chosen() { choosing = false; }
  } chosen{mChoosingProgram};
  mHost->ChoosePreset(program);
}

int Plugin::ShownProgram() const
{
  const int chosen = mChosenProgram.load(std::memory_order_relaxed);
  // For example, after the host picks 3 this returns 3; after the editor loads a preset,
  // mChosenProgram is -1 and GetProgram answers.
  return chosen >= 0 ? chosen : mHost->GetProgram();
}

tresult Plugin::setComponentHandler(IComponentHandler* handler)
{
  const auto lock = ControllerLock();
  // Returning early for the same handler keeps it from being released and then stored without a
  // reference.
  if (handler == mComponentHandler)
    return kResultOk;
  // The new handler gains its reference before the old one is released, then replaces it.
  if (handler)
    handler->addRef();
  ReleaseComponentHandler();
  mComponentHandler = handler;
  return kResultOk;
}

void Plugin::ReleaseComponentHandler()
{
  if (mComponentHandler)
    mComponentHandler->release();
  mComponentHandler = nullptr;
}

IPlugView* Plugin::createView(FIDString name)
{
  if (!name)
    return nullptr;
  try
  {
    // Any exception from building the view becomes null, which tells the host there is no editor.
    return CreateEditorView(*this, name);
  }
  catch (const std::exception&)
  {
    return nullptr;
  }
}

// ---- IUnitInfo

int32 Plugin::getUnitCount()
{
  return 1;
}

tresult Plugin::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex != 0)
    return kInvalidArgument;
  info = UnitInfo{};
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  CopyToUtf16(kRootUnitName, info.name);
  // The unit names a program list only when presets exist, matching getProgramListCount.
  info.programListId = mParameters.HasPrograms() ? kFactoryProgramListId : kNoProgramListId;
  return kResultOk;
}

int32 Plugin::getProgramListCount()
{
  return mParameters.HasPrograms() ? 1 : 0;
}

tresult Plugin::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
  if (listIndex != 0 || !mParameters.HasPrograms())
    return kInvalidArgument;
  info = ProgramListInfo{};
  info.id = kFactoryProgramListId;
  CopyToUtf16(kFactoryProgramListName, info.name);
  info.programCount = mHost->NPrograms();
  return kResultOk;
}

tresult Plugin::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
  // Arguments are checked before the lock is taken; only the name lookup runs under it.
  if (!name || listId != kFactoryProgramListId || programIndex < 0 || programIndex >= mHost->NPrograms())
    return kInvalidArgument;
  const auto lock = ControllerLock();
  CopyToUtf16(mHost->GetProgramName(programIndex), name, 128);
  return kResultOk;
}

tresult Plugin::getProgramInfo(ProgramListID /*listId*/, int32 /*programIndex*/, const char* /*attributeId*/,
                               String128 /*attributeValue*/)
{
  return kInvalidArgument;
}

tresult Plugin::hasProgramPitchNames(ProgramListID /*listId*/, int32 /*programIndex*/)
{
  return kResultFalse;
}

tresult Plugin::getProgramPitchName(ProgramListID /*listId*/, int32 /*programIndex*/, int16 /*midiPitch*/,
                                    String128 /*name*/)
{
  return kResultFalse;
}

UnitID Plugin::getSelectedUnit()
{
  return kRootUnitId;
}

tresult Plugin::selectUnit(UnitID unitId)
{
  return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult Plugin::getUnitByBus(MediaType /*type*/, BusDirection /*dir*/, int32 /*busIndex*/, int32 /*channel*/,
                             UnitID& unitId)
{
  // Every bus and channel belongs to the single root unit.
  unitId = kRootUnitId;
  return kResultOk;
}

tresult Plugin::setUnitProgramData(int32 /*listOrUnitId*/, int32 /*programIndex*/, IBStream* /*data*/)
{
  return kNotImplemented;
}

// ---- Editor gestures to the host

void Plugin::BeginEdit(int paramIdx)
{
  // Parameter indices are passed as IDs because IDs 0..n-1 are the parameter indices.
  if (mComponentHandler)
    mComponentHandler->beginEdit(static_cast<ParamID>(paramIdx));
}

void Plugin::PerformEdit(int paramIdx, double normalizedValue)
{
  if (mComponentHandler)
    mComponentHandler->performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void Plugin::EndEdit(int paramIdx)
{
  if (mComponentHandler)
    mComponentHandler->endEdit(static_cast<ParamID>(paramIdx));
}

void Plugin::ResizeEditorWindow(int /*width*/, int /*height*/)
{
  // The open view hears of new sizes from its editor session.
}

void Plugin::ParamValuesChanged(const std::vector<int>& paramIdxs)
{
  // Values changed outside ChooseProgram mean the plug-in loaded a preset itself, so the host's
  // earlier choice no longer holds.
  if (!mChoosingProgram)
    mChosenProgram = -1;
  if (!mComponentHandler)
    return;
  if (mChoosingProgram)
  {
    // Inside the host's own setParamNormalized call, as a user's edits:
    // Ardour holds a lock there that its restartComponent waits for.
    for (const int paramIdx : paramIdxs)
    {
      const auto id = static_cast<ParamID>(paramIdx);
      mComponentHandler->beginEdit(id);
      // Each value is sent as one complete gesture with its current normalised value.
      mComponentHandler->performEdit(id, mHost->GetParameterNormalized(paramIdx));
      mComponentHandler->endEdit(id);
    }
    return;
  }
  // The host reads every value again, the program change included.
  mComponentHandler->restartComponent(kParamValuesChanged);
}

}  // namespace tl::vst3
