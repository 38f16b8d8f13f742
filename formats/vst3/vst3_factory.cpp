/*
 * Serves the plug-in's single class to the host. It holds the configuration, a class ID derived
 * from it and a function that makes instances, and it answers factory and class queries in both
 * 8-bit and UTF-16 forms. createInstance accepts only that class ID, wraps a new instance in a
 * Plugin and returns the interface the host asks for. Reference counting is kept but never frees
 * the factory, which lives as a function-static object.
 */
#include "formats/vst3/vst3_factory.h"

#include <new>
#include <string>

#include "formats/vst3/vst3_plugin.h"
#include "formats/vst3/vst3_strings.h"

namespace tl::vst3 {

namespace {

// Unpacks vendorVersion as major in bits 16-31, minor in bits 8-15 and patch in bits 0-7:
// 0x00010203 gives "1.2.3" and 0x000A0000 gives "10.0.0".
std::string VersionText(int vendorVersion)
{
  return std::to_string((vendorVersion >> 16) & 0xFFFF) + "." + std::to_string((vendorVersion >> 8) & 0xFF) + "." +
         std::to_string(vendorVersion & 0xFF);
}

}  // namespace

// Only the last two words vary, taken from mfrID and uniqueID, so the class ID stays the same
// while those two settings do; changing either one gives hosts a different class.
Uid MakeClassId(const iplug::Config& config)
{
  return Uid::FromWords(0xF2AEE70D, 0x00DE4F4E, static_cast<uint32>(config.mfrID),
                        static_cast<uint32>(config.uniqueID));
}

Factory::Factory(iplug::Config config, InstanceMaker makeInstance)
  : mConfig(std::move(config)), mClassId(MakeClassId(mConfig)), mMakeInstance(std::move(makeInstance))
{
}

tresult Factory::queryInterface(const TUID queriedIid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  if (FUnknown::kIid.Matches(queriedIid) || IPluginFactory::kIid.Matches(queriedIid) ||
      IPluginFactory2::kIid.Matches(queriedIid) || IPluginFactory3::kIid.Matches(queriedIid))
  {
    *obj = this;
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 Factory::addRef()
{
  return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Counts down but stops at zero and never deletes. A weak exchange that fails reloads count and
// retries, so a release with the count already at 0 returns 0 and leaves it there.
uint32 Factory::release()
{
  uint32 count = mRefCount.load(std::memory_order_relaxed);
  while (count > 0 && !mRefCount.compare_exchange_weak(count, count - 1, std::memory_order_relaxed))
  {
  }
  return count > 0 ? count - 1 : 0;
}

tresult Factory::getFactoryInfo(PFactoryInfo* info)
{
  if (!info)
    return kInvalidArgument;
  *info = PFactoryInfo{};
  CopyToAscii(mConfig.mfrName, info->vendor);
  CopyToAscii("", info->url);
  CopyToAscii("", info->email);
  info->flags = PFactoryInfo::kUnicode;
  return kResultOk;
}

int32 Factory::countClasses()
{
  return 1;
}

tresult Factory::getClassInfo(int32 index, PClassInfo* info)
{
  // Only index 0 exists, matching countClasses. Each info struct is zeroed before it is filled, so
  // bytes past the copied text stay zero.
  if (index != 0 || !info)
    return kInvalidArgument;
  *info = PClassInfo{};
  mClassId.CopyTo(info->cid);
  info->cardinality = kManyInstances;
  CopyToAscii(kEffectCategory, info->category);
  CopyToAscii(mConfig.pluginName, info->name);
  return kResultOk;
}

tresult Factory::getClassInfo2(int32 index, PClassInfo2* info)
{
  if (index != 0 || !info)
    return kInvalidArgument;
  *info = PClassInfo2{};
  mClassId.CopyTo(info->cid);
  info->cardinality = kManyInstances;
  CopyToAscii(kEffectCategory, info->category);
  CopyToAscii(mConfig.pluginName, info->name);
  info->classFlags = kSimpleModeSupported;
  CopyToAscii(kEffectSubCategories, info->subCategories);
  CopyToAscii(mConfig.mfrName, info->vendor);
  CopyToAscii(VersionText(mConfig.vendorVersion), info->version);
  CopyToAscii(kSdkVersion, info->sdkVersion);
  return kResultOk;
}

tresult Factory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
  if (index != 0 || !info)
    return kInvalidArgument;
  *info = PClassInfoW{};
  mClassId.CopyTo(info->cid);
  info->cardinality = kManyInstances;
  CopyToAscii(kEffectCategory, info->category);
  CopyToUtf16(mConfig.pluginName, info->name);
  info->classFlags = kSimpleModeSupported;
  CopyToAscii(kEffectSubCategories, info->subCategories);
  CopyToUtf16(mConfig.mfrName, info->vendor);
  CopyToUtf16(VersionText(mConfig.vendorVersion), info->version);
  CopyToUtf16(kSdkVersion, info->sdkVersion);
  return kResultOk;
}

tresult Factory::createInstance(FIDString cid, FIDString queriedIid, void** obj)
{
  if (!obj)
    return kInvalidArgument;
  *obj = nullptr;
  // *obj is already null here, so a wrong class ID leaves the caller with no pointer.
  if (!mClassId.Matches(cid))
    return kInvalidArgument;
  Plugin* plugin = nullptr;
  try
  {
    // Any std::exception from making the instance or the Plugin, not only bad_alloc, is reported
    // as kOutOfMemory.
    plugin = new Plugin(mMakeInstance());
  }
  catch (const std::exception&)
  {
    return kOutOfMemory;
  }
  const tresult result = plugin->queryInterface(queriedIid, obj);
  plugin->release();  // the caller's reference, if any, keeps it
  return result;
}

tresult Factory::setHostContext(FUnknown* /*context*/)
{
  return kResultOk;
}

}  // namespace tl::vst3
