/*
 * Implements the test host. Vst3Module loads the built module once, runs its platform entry
 * function and keeps the factory it gets. Each Vst3Instance creates the factory's first class as a
 * component, then queries the processor and controller from that same object and initialises the
 * controller with the same host application. Start prepares processing in a fixed order: bus
 * arrangement, setupProcessing, activation, then processing on. Stop and the destructor undo those
 * steps in reverse. Process wraps the caller's channel pointers into one input bus and one output
 * bus for either sample size, and SetState hands the same bytes first to the component and then to
 * the controller.
 */
#include "tests/formats/vst3_test_host.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tl_test::vst3 {

Vst3Module& Vst3Module::Get()
{
  // A function-local static is built on first use and lives until the program exits. If the
  // constructor throws, it stays unbuilt, so the next Get tries the load again.
  static Vst3Module module;
  return module;
}

Vst3Module::Vst3Module()
{
  std::string error;
  // TL_VST3_MODULE_PATH is set by the build. On failure, error holds the loader's reason.
  mModule = PluginModule::Load(TL_VST3_MODULE_PATH, error);
  if (!mModule)
    throw std::runtime_error("cannot load the module: " + error);
  using FactoryFn = IPluginFactory*(TL_VST3_CALL*)();
  const auto getFactory = mModule->Entry<FactoryFn>("GetPluginFactory");
#if defined(_WIN32)
  const auto entry = mModule->Entry<bool (*)()>("InitDll");
  // The exit function is only checked for here, never called, because the module stays loaded
  // until the program ends.
  if (!entry || !getFactory || !mModule->Symbol("ExitDll"))
    throw std::runtime_error("the module lacks an entry point");
  if (!entry())
    throw std::runtime_error("InitDll failed");
#else
  const auto entry = mModule->Entry<bool (*)(void*)>("ModuleEntry");
  if (!entry || !getFactory || !mModule->Symbol("ModuleExit"))
    throw std::runtime_error("the module lacks an entry point");
  if (!entry(nullptr))
    throw std::runtime_error("ModuleEntry failed");
#endif
  // The factory is asked for only after the entry function has succeeded, in the same order a host
  // uses.
  mFactory = getFactory();
  if (!mFactory)
    throw std::runtime_error("GetPluginFactory gave nothing");
  // Released and unloaded with the program: instances made by tests that
  // failed halfway may still exist.
}

IPluginFactory3* Vst3Module::Factory3() const
{
  // Query hands back a new reference that the caller owns, or nullptr if the interface is missing.
  return Query<IPluginFactory3>(mFactory);
}

std::vector<char> Vst3Module::ClassId() const
{
  PClassInfo info{};
  // Index 0 is the module's one class. Its ID is exactly 16 bytes, copied out of the
  // zero-initialised PClassInfo.
  mFactory->getClassInfo(0, &info);
  return std::vector<char>(info.cid, info.cid + 16);
}

Vst3Instance::Vst3Instance(const std::string& hostName) : mApplication(hostName)
{
  // Every instance is made from the one shared module's factory.
  const std::vector<char> cid = Vst3Module::Get().ClassId();
  void* obj = nullptr;
  if (Vst3Module::Get().Factory()->createInstance(cid.data(), IComponent::kIid.bytes, &obj) != kResultOk || !obj)
    throw std::runtime_error("createInstance failed");
  // The object was created for IComponent's IID, so a plain cast is enough and no further query is
  // needed.
  mComponent = static_cast<IComponent*>(obj);
  if (mComponent->initialize(&mApplication) != kResultOk)
    throw std::runtime_error("initialize failed");
  mProcessor = Query<IAudioProcessor>(mComponent);
  mController = Query<IEditController>(mComponent);
  if (!mProcessor || !mController)
    throw std::runtime_error("processor or controller missing");
  // The same object is initialised a second time, now through its controller interface, with the
  // same host application.
  mController->initialize(&mApplication);
  mController->setComponentHandler(&mHandler);
}

// Teardown reverses the constructor: stop processing, detach the handler, terminate the controller
// and then the component, then drop the three references taken.
Vst3Instance::~Vst3Instance()
{
  Stop();
  mController->setComponentHandler(nullptr);
  mController->terminate();
  mComponent->terminate();
  mController->release();
  mProcessor->release();
  mComponent->release();
}

bool Vst3Instance::Start(double sampleRate, int maxBlockSize, int32 sampleSize, int channels)
{
  // Any channel count other than 1 gets a stereo arrangement.
  SpeakerArrangement arrangement = channels == 1 ? speaker::kMono : speaker::kStereo;
  SpeakerArrangement in = arrangement;
  SpeakerArrangement out = arrangement;
  // If the arrangement is refused, Start returns before any set-up or activation happens.
  if (mProcessor->setBusArrangements(&in, 1, &out, 1) != kResultTrue)
    return false;
  // The aggregate's field order is process mode, symbolic sample size, maximum block size, sample
  // rate.
  ProcessSetup setup{kRealtime, sampleSize, maxBlockSize, sampleRate};
  if (mProcessor->setupProcessing(setup) != kResultOk)
    return false;
  // The component is made active before processing is switched on; Stop undoes these two steps in
  // the opposite order.
  mComponent->setActive(1);
  mProcessor->setProcessing(1);
  mStarted = true;
  return true;
}

void Vst3Instance::Stop()
{
  // This guard lets Stop run a second time, for example from the destructor after an explicit
  // Stop, without deactivating twice.
  if (!mStarted)
    return;
  mProcessor->setProcessing(0);
  mComponent->setActive(0);
  mStarted = false;
}

template <class S>
tresult Vst3Instance::ProcessBlock(S** in, S** out, int channels, int nFrames, IParameterChanges* changes,
                                   int32 sampleSize)
{
  AudioBusBuffers inBus{};
  AudioBusBuffers outBus{};
  inBus.numChannels = channels;
  outBus.numChannels = channels;
  // Sample size decides which pointer field the plug-in reads: float fills channelBuffers32,
  // double fills channelBuffers64.
  if constexpr (sizeof(S) == sizeof(float))
  {
    inBus.channelBuffers32 = in;
    outBus.channelBuffers32 = out;
  }
  else
  {
    inBus.channelBuffers64 = in;
    outBus.channelBuffers64 = out;
  }
  ProcessData data{};
  data.processMode = kRealtime;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = nFrames;
  // There is one bus each way, and both buses carry the same channel count.
  data.numInputs = 1;
  data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  // This may be null, which means the block carries no parameter changes.
  data.inputParameterChanges = changes;
  return mProcessor->process(data);
}

tresult Vst3Instance::Process(float** in, float** out, int channels, int nFrames, IParameterChanges* changes)
{
  return ProcessBlock(in, out, channels, nFrames, changes, kSample32);
}

tresult Vst3Instance::Process(double** in, double** out, int channels, int nFrames, IParameterChanges* changes)
{
  return ProcessBlock(in, out, channels, nFrames, changes, kSample64);
}

std::vector<uint8_t> Vst3Instance::GetState()
{
  MemoryStream stream;
  if (mComponent->getState(&stream) != kResultOk)
    return {};
  return stream.Bytes();
}

tresult Vst3Instance::SetState(const std::vector<uint8_t>& bytes)
{
  MemoryStream stream(bytes);
  // Only the component's result is returned; the controller's answer is never reported.
  const tresult result = mComponent->setState(&stream);
  // As hosts do: the controller gets the same stream from its start.
  MemoryStream again(bytes);
  // A fresh stream is used so the controller reads from byte 0, not from wherever the component
  // stopped reading.
  mController->setComponentState(&again);
  return result;
}

}  // namespace tl_test::vst3
