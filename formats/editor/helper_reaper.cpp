/*
 * Ends handed-over helper processes on a single lazily built Reaper, which keeps the pending pids
 * and their deadlines under one mutex. Add starts a worker thread whenever none is running. The
 * thread polls every 5 ms, reaping helpers that have exited and killing then reaping those past
 * their deadline, or every pending one once destruction has begun; it finishes as soon as the list
 * is empty.
 */
#include "formats/editor/helper_reaper.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "formats/editor/helper_process.h"

namespace tl::editor {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(5);

class Reaper
{
public:
  // Setting mStopping makes Run kill every helper still pending on its next pass, so the join
  // below waits for all of them.
  ~Reaper()
  {
    {
      std::lock_guard lock(mMutex);
      mStopping = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
      mThread.join();
  }

  void Add(pid_t pid, Clock::time_point deadline)
  {
    std::lock_guard lock(mMutex);
    mPending.push_back({pid, deadline});
    if (!mRunning)
    {
      // The last thread found nothing left to do and has finished, or is finishing.
      if (mThread.joinable())
        mThread.join();
      mRunning = true;
      mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
  }

  std::size_t Pending()
  {
    std::lock_guard lock(mMutex);
    return mPending.size();
  }

private:
  struct Helper
  {
    pid_t pid;
    Clock::time_point deadline;
  };

  void Run()
  {
    std::unique_lock lock(mMutex);
    while (!mPending.empty())
    {
      // Works on a copy with the lock released, so a blocking waitpid never stalls Add or Pending;
      // pids added meanwhile are taken up on the next pass.
      const std::vector<Helper> helpers = mPending;
      const bool stopping = mStopping;
      lock.unlock();
      std::vector<pid_t> done;
      const auto now = Clock::now();
      for (const Helper& helper : helpers)
        if (!ReapIfEnded(helper.pid).empty())
          done.push_back(helper.pid);
        else if (stopping || now >= helper.deadline)
          done.push_back(Kill(helper.pid));
      lock.lock();
      // Removes by pid, keeping entries Add pushed while the lock was released.
      std::erase_if(mPending, [&](const Helper& h) { return std::find(done.begin(), done.end(), h.pid) != done.end(); });
      if (!mPending.empty() && !mStopping)
        mWake.wait_for(lock, kPollInterval);
    }
    mRunning = false;
  }

  static pid_t Kill(pid_t pid)
  {
    ::kill(pid, SIGKILL);
    // Retries only when a signal interrupts the wait; any other error ends the loop.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    return pid;
  }

  std::mutex mMutex;
  std::condition_variable mWake;
  std::vector<Helper> mPending;
  bool mRunning = false;
  bool mStopping = false;
  std::thread mThread;
};

// Destroyed when the module is unloaded or the program ends, after every editor has closed.
Reaper& TheReaper()
{
  static Reaper reaper;
  return reaper;
}

}  // namespace

void ReapInBackground(pid_t pid, std::chrono::milliseconds grace)
{
  // Zero or a negative pid would make kill and waitpid address process groups.
  if (pid <= 0)
    return;
  TheReaper().Add(pid, Clock::now() + grace);
}

std::size_t HelpersBeingReaped()
{
  return TheReaper().Pending();
}

}  // namespace tl::editor
