// Closing the editor does not wait for the helper to go: the host's GUI
// thread returns at once, and the helper is still ended and reaped.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "child_processes.h"
#include "formats/editor/editor_session.h"
#include "formats/editor/helper_reaper.h"
#include "tests/plugin/plugin_test_support.h"

namespace {

template <class Condition>
bool WaitUntil(Condition done, std::chrono::seconds timeout = std::chrono::seconds(30))
{
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(EditorClose, ReturnsBeforeTheHelperHasGoneWhichIsReapedAfterwards)
{
  ConfigHome home;
  auto host = MakeHost();
  const struct
  {
    const char* what;
    const char* exitDelayMs;
  } cases[] = {
    {"a helper that exits a second after the close", "1000"},
    {"a helper that never exits by itself is killed", "600000"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ::setenv("TL_TEST_EXIT_DELAY_MS", c.exitDelayMs, 1);
    auto session = tl::editor::EditorSession::OpenWithHelper(*host, 0, TL_SLOW_EXIT_HELPER);
    ASSERT_TRUE(session);
    const pid_t pid = session->HelperPid();
    ASSERT_TRUE(tl_test::Running(pid));
    session.reset();
    // The close did not wait: the helper is still there.
    EXPECT_TRUE(tl_test::Running(pid));
    EXPECT_FALSE(host->IsEditorOpen());
    // Then it goes and is reaped: no zombie, no orphan.
    EXPECT_TRUE(WaitUntil([&] { return tl_test::ProcessState(pid) == 0; }));
    EXPECT_TRUE(WaitUntil([] { return tl::editor::HelpersBeingReaped() == 0; }));
  }
  ::unsetenv("TL_TEST_EXIT_DELAY_MS");
}

}  // namespace
