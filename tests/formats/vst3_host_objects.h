// The host's side of the VST 3 interface for tests: a memory stream, the
// parameter changes of one block, the host application and a component
// handler that records what the plug-in tells it. None allocates while a
// block is processed.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "formats/vst3/vst3_abi.h"
#include "formats/vst3/vst3_strings.h"

namespace tl_test::vst3 {

using namespace tl::vst3;

// Objects the test owns on the stack or in a fixture: references are counted
// but never delete.
template <class Interface>
class HostObject : public Interface
{
public:
  // Answers only FUnknown's IID and the wrapped interface's own, handing back the object as that
  // interface and counting one reference for the caller; any other IID writes null to obj and
  // returns kNoInterface.
  tresult TL_VST3_CALL queryInterface(const TUID queriedIid, void** obj) override
  {
    if (FUnknown::kIid.Matches(queriedIid) || Interface::kIid.Matches(queriedIid))
    {
      *obj = static_cast<Interface*>(this);
      addRef();
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  // The count is atomic, so plug-in threads may add and release references at the same time; each
  // call returns the count after its change.
  uint32 TL_VST3_CALL addRef() override { return ++mRefs; }
  uint32 TL_VST3_CALL release() override { return --mRefs; }
  // Reads the current count, so a test can compare it before and after a plug-in call.
  int References() const { return static_cast<int>(mRefs.load()); }

private:
  // Starts at zero: constructing the object takes no reference of its own.
  std::atomic<uint32> mRefs{0};
};

// One growable byte buffer with one cursor shared by read, write and seek, so written bytes read
// back only after Rewind or a seek.
class MemoryStream final : public HostObject<IBStream>
{
public:
  MemoryStream() = default;
  // The cursor starts at zero, so the given bytes are read from their first byte.
  explicit MemoryStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}

  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  void Rewind() { mPos = 0; }

  tresult TL_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) override
  {
    // n is the bytes left after the cursor, clamped to between zero and the request: with 10
    // bytes, cursor 8 and a request of 4, n is 2; with the cursor at 12 after a seek past the end,
    // 10 - 12 = -2 clamps to 0; a negative request also gives 0.
    const auto n = std::clamp<int64>(static_cast<int64>(mBytes.size()) - mPos, 0, std::max(numBytes, 0));
    if (n > 0)
      std::memcpy(buffer, mBytes.data() + mPos, static_cast<std::size_t>(n));
    // A short or empty read still returns kResultOk, so callers learn of the end only from
    // numBytesRead.
    mPos += n;
    if (numBytesRead)
      *numBytesRead = static_cast<int32>(n);
    return kResultOk;
  }
  tresult TL_VST3_CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    if (numBytes < 0)
      return kInvalidArgument;
    // Writing past the end grows the buffer and resize fills any gap with zeros: with 4 bytes, a
    // seek to 6 and a write of 2, end is 8 and bytes 4 and 5 are zero.
    const auto end = static_cast<std::size_t>(mPos) + static_cast<std::size_t>(numBytes);
    if (mBytes.size() < end)
      mBytes.resize(end);
    std::memcpy(mBytes.data() + mPos, buffer, static_cast<std::size_t>(numBytes));
    mPos = static_cast<int64>(end);
    if (numBytesWritten)
      *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult TL_VST3_CALL seek(int64 pos, int32 mode, int64* result) override
  {
    // kIBSeekSet counts from 0, kIBSeekCur from the cursor, and any other mode from the end;
    // seeking past the end is allowed, and only a negative target is refused, leaving the cursor
    // where it was.
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPos : static_cast<int64>(mBytes.size());
    if (base + pos < 0)
      return kInvalidArgument;
    mPos = base + pos;
    if (result)
      *result = mPos;
    return kResultOk;
  }
  tresult TL_VST3_CALL tell(int64* pos) override
  {
    if (pos)
      *pos = mPos;
    return kResultOk;
  }

private:
  std::vector<uint8_t> mBytes;
  int64 mPos = 0;
};

// The parameter changes of one block: up to kMaxParams queues of up to
// kMaxPoints points, in fixed storage.
class ParameterChanges final : public IParameterChanges
{
public:
  static constexpr int kMaxParams = 32;
  static constexpr int kMaxPoints = 16;

  // Only the count is reset; a slot's old points are hidden when Add reuses it and calls Reset, so
  // no memory is freed or allocated.
  void Clear() { mCount = 0; }
  // The first point for an ID takes the next free slot, so queues keep first-appearance order; a
  // 33rd distinct ID or a 17th point in one queue is dropped without notice, since addPoint's
  // kResultFalse is ignored.
  void Add(ParamID id, int32 sampleOffset, double value)
  {
    Queue* queue = Find(id);
    if (!queue && mCount < kMaxParams)
    {
      queue = &mQueues[static_cast<std::size_t>(mCount++)];
      queue->Reset(id);
    }
    if (queue)
    {
      int32 ignored = 0;
      queue->addPoint(sampleOffset, value, ignored);
    }
  }

  // Not reference counted: addRef and release always return 1, and every interface, FUnknown
  // included, is declined.
  tresult TL_VST3_CALL queryInterface(const TUID, void** obj) override
  {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 TL_VST3_CALL addRef() override { return 1; }
  uint32 TL_VST3_CALL release() override { return 1; }
  int32 TL_VST3_CALL getParameterCount() override { return mCount; }
  IParamValueQueue* TL_VST3_CALL getParameterData(int32 index) override
  {
    return index >= 0 && index < mCount ? &mQueues[static_cast<std::size_t>(index)] : nullptr;
  }
  IParamValueQueue* TL_VST3_CALL addParameterData(const ParamID& id, int32& index) override
  {
    // Goes through Add, so the queue also gets a point at offset 0 with value 0.0; for a new ID
    // the queue takes the last used slot, which is why mCount - 1 is reported as its index.
    Add(id, 0, 0.0);
    index = mCount - 1;
    return getParameterData(index);
  }

private:
  class Queue final : public IParamValueQueue
  {
  public:
    // Setting mPoints to zero is enough to empty the queue; stale offsets and values stay in the
    // arrays but getPoint never reads them.
    void Reset(ParamID id)
    {
      mId = id;
      mPoints = 0;
    }
    tresult TL_VST3_CALL queryInterface(const TUID, void** obj) override
    {
      *obj = nullptr;
      return kNoInterface;
    }
    uint32 TL_VST3_CALL addRef() override { return 1; }
    uint32 TL_VST3_CALL release() override { return 1; }
    ParamID TL_VST3_CALL getParameterId() override { return mId; }
    int32 TL_VST3_CALL getPointCount() override { return mPoints; }
    tresult TL_VST3_CALL getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
      if (index < 0 || index >= mPoints)
        return kInvalidArgument;
      sampleOffset = mOffsets[static_cast<std::size_t>(index)];
      value = mValues[static_cast<std::size_t>(index)];
      return kResultOk;
    }
    // Points are appended in call order, not sorted by offset; a full queue returns kResultFalse
    // and leaves index unchanged.
    tresult TL_VST3_CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) override
    {
      if (mPoints >= kMaxPoints)
        return kResultFalse;
      index = mPoints++;
      mOffsets[static_cast<std::size_t>(index)] = sampleOffset;
      mValues[static_cast<std::size_t>(index)] = value;
      return kResultOk;
    }

  private:
    ParamID mId = 0;
    int32 mPoints = 0;
    std::array<int32, kMaxPoints> mOffsets{};
    std::array<double, kMaxPoints> mValues{};
  };

  // A linear search over the used slots only, so a cleared slot is never matched.
  Queue* Find(ParamID id)
  {
    for (int i = 0; i < mCount; ++i)
      if (mQueues[static_cast<std::size_t>(i)].getParameterId() == id)
        return &mQueues[static_cast<std::size_t>(i)];
    return nullptr;
  }

  std::array<Queue, kMaxParams> mQueues;
  int mCount = 0;
};

class HostApplication final : public HostObject<IHostApplication>
{
public:
  explicit HostApplication(std::string name) : mName(std::move(name)) {}
  tresult TL_VST3_CALL getName(String128 name) override
  {
    // Writes the name as UTF-16 into the host's 128-unit buffer through CopyToUtf16 with a limit
    // of 128.
    CopyToUtf16(mName, name, 128);
    return kResultOk;
  }
  // Declines every class; the host creates no objects for the plug-in.
  tresult TL_VST3_CALL createInstance(TUID, TUID, void** obj) override
  {
    *obj = nullptr;
    return kNotImplemented;
  }

private:
  std::string mName;
};

// Records the plug-in's calls; any thread.
class ComponentHandler final : public HostObject<IComponentHandler>
{
public:
  struct Edit
  {
    char kind;  // 'b' begin, 'p' perform, 'e' end
    ParamID id;
    double value;
  };

  // Each call appends one Edit in arrival order; begin and end carry no value, so they store 0.0.
  tresult TL_VST3_CALL beginEdit(ParamID id) override { return Record({'b', id, 0.0}); }
  tresult TL_VST3_CALL performEdit(ParamID id, ParamValue value) override { return Record({'p', id, value}); }
  tresult TL_VST3_CALL endEdit(ParamID id) override { return Record({'e', id, 0.0}); }
  // Restart flags are kept apart from the edits, so the order between restarts and edits is not
  // recorded.
  tresult TL_VST3_CALL restartComponent(int32 flags) override
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRestarts.push_back(flags);
    return kResultOk;
  }

  // Returns a copy made under the lock, so a test can read it while another thread keeps
  // recording.
  std::vector<Edit> Edits() const
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEdits;
  }
  std::vector<int32> Restarts() const
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRestarts;
  }

private:
  tresult Record(Edit edit)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mEdits.push_back(edit);
    return kResultOk;
  }

  // Mutable so that the const getters can lock it.
  mutable std::mutex mMutex;
  std::vector<Edit> mEdits;
  std::vector<int32> mRestarts;
};

}  // namespace tl_test::vst3
