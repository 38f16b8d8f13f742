/*
 * Finds, starts and reaps the editor helper. HelperPathBesideThisModule looks in the folder of the
 * shared object holding this code, falling back to the running executable. StartHelper checks that
 * path, creates a socket pair and spawns the helper with its end on descriptor 3, default signals
 * and the environment from HelperEnvironment. It returns the parent's end, set non-blocking.
 * ReapIfEnded checks for an exit without waiting; ReapHelper keeps checking until a grace period
 * runs out, then kills and waits.
 */
#include "formats/editor/helper_process.h"

#include "formats/editor/helper_environment.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tl::editor {

namespace {

constexpr const char* kHelperName = "tavriklumeq-editor";
constexpr int kHelperChannelFd = 3;

std::string Describe(int status)
{
  // An exit with code 1 reads "exit status 1"; death by SIGKILL reads "signal 9".
  if (WIFEXITED(status))
    return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

std::string ThisModulePath()
{
  Dl_info info{};
  // dladdr on a function of this file names the object that contains it, even inside a host; a
  // name without a slash is no usable path.
  if (::dladdr(reinterpret_cast<void*>(&HelperPathBesideThisModule), &info) && info.dli_fname &&
      std::strchr(info.dli_fname, '/'))
  {
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved))
      return resolved;
  }
  // The main program reports the name it was started by, which need not be a path.
  char exe[PATH_MAX];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return {};
  return std::string(exe, static_cast<std::size_t>(n));
}

}  // namespace

std::string HelperPathBesideThisModule()
{
  const std::string module = ThisModulePath();
  const std::size_t slash = module.rfind('/');
  if (slash == std::string::npos)
    return {};
  // A module at /a/b/plug.so yields /a/b/ followed by kHelperName.
  return module.substr(0, slash + 1) + kHelperName;
}

bool StartHelper(const std::string& path, HelperProcess& process, std::string& error)
{
  struct stat info{};
  // Only absolute paths are taken, so the helper is never looked up through PATH; an empty path
  // means the module's folder was not found.
  if (path.empty() || path[0] != '/')
  {
    error = "the plug-in's own folder is unknown";
    return false;
  }
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
  {
    error = path + " is missing or not executable";
    return false;
  }

  int pair[2];
  // Both ends start close-on-exec, so neither leaks into other children the host starts.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
  {
    error = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  // The child's end must not already sit on descriptor 3, where dup2 would keep close-on-exec.
  int childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  ::close(pair[1]);
  if (childEnd < 0)
  {
    error = std::string("fcntl: ") + std::strerror(errno);
    ::close(pair[0]);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // dup2 onto descriptor 3 clears close-on-exec there, so only that copy reaches the helper.
  posix_spawn_file_actions_adddup2(&actions, childEnd, kHelperChannelFd);
  // Nothing else of the host's leaks in, whether marked close-on-exec or not.
  posix_spawn_file_actions_addclosefrom_np(&actions, kHelperChannelFd + 1);
  // Hosts block or ignore signals for themselves; the helper starts with the defaults.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // argv holds only the program name; the helper refuses any arguments.
  char* argv[] = {const_cast<char*>(kHelperName), nullptr};
  std::vector<std::string_view> hostEnvironment;
  for (char** entry = environ; entry && *entry; ++entry)
    hostEnvironment.emplace_back(*entry);
  // envp points into environment, which stays alive until posix_spawn has returned.
  std::vector<std::string> environment = HelperEnvironment(hostEnvironment);
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(childEnd);
  if (spawned != 0)
  {
    error = path + ": " + std::strerror(spawned);
    ::close(pair[0]);
    return false;
  }
  ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
  process.pid = pid;
  process.fd = pair[0];
  return true;
}

std::string ReapIfEnded(pid_t pid)
{
  int status = 0;
  const pid_t got = ::waitpid(pid, &status, WNOHANG);
  if (got == pid)
    return Describe(status);
  // waitpid fails when there is no such child, as when the host reaps every child itself; the
  // helper is then taken as ended.
  if (got < 0)
    return "ended (reaped elsewhere)";  // a host that reaps every child itself
  return {};
}

std::string ReapHelper(pid_t pid, int graceMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  for (;;)
  {
    std::string ended = ReapIfEnded(pid);
    if (!ended.empty())
      return ended;
    if (std::chrono::steady_clock::now() >= deadline)
      break;
    // With graceMs of 2000, checking every 2 ms makes up to about 1000 checks before SIGKILL.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  // Waits without WNOHANG after the kill, retrying when a signal interrupts, so the killed helper
  // is reaped.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  return "killed after " + std::to_string(graceMs) + " ms";
}

}  // namespace tl::editor
