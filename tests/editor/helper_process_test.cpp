// The helper program on its own: what it does with a peer that is not the plug-in's
// EditorSession, and that it ends with its parent.
#include <cerrno>
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/editor/editor_protocol.h"
#include "formats/editor/helper_process.h"
#include "x_test_display.h"

namespace {

using namespace tl::editor;

// One Xvfb server is shared by the whole suite, while SetUp starts a fresh helper for each test.
// TearDown closes the socket and reaps the child unless the test already did so and marked it by
// setting fd or pid to -1.
class HelperProcessTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { sServer = std::make_unique<tl_test::XvfbServer>(); }
  static void TearDownTestSuite() { sServer.reset(); }

  void SetUp() override
  {
    ASSERT_TRUE(sServer && sServer->Running());
    std::string error;
    ASSERT_TRUE(StartHelper(HelperPathBesideThisModule(), mProcess, error)) << error;
  }

  void TearDown() override
  {
    if (mProcess.fd >= 0)
      ::close(mProcess.fd);
    if (mProcess.pid > 0)
      ReapHelper(mProcess.pid, 5000);
  }

  // MSG_NOSIGNAL keeps a helper that has already closed its end from ending the test process with
  // SIGPIPE; a short send fails the test.
  void Send(const std::string& bytes) { ASSERT_EQ(::send(mProcess.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }

  // Frames the helper sends until it closes the connection.
  std::vector<Frame> ReadUntilEnd()
  {
    FrameReader reader(Direction::kFromHelper);
    std::vector<Frame> frames;
    for (;;)
    {
      pollfd watch{mProcess.fd, POLLIN, 0};
      // A 20 s wait with nothing to read, a poll error or end of stream ends the read, so a helper
      // that never closes gives a short list instead of a hang.
      if (::poll(&watch, 1, 20000) <= 0)
        break;
      char buffer[4096];
      const ssize_t got = ::recv(mProcess.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      // MSG_DONTWAIT makes recv return EAGAIN instead of blocking when poll reported readiness but
      // no bytes are there; the loop then polls again.
      if (got < 0 && errno == EAGAIN)
        continue;
      if (got <= 0)
        break;
      reader.Append(buffer, static_cast<std::size_t>(got));
      // Takes every complete frame buffered so far and stops at the first result of Next that is
      // not a Frame, then reads more bytes.
      for (auto next = reader.Next(); std::holds_alternative<Frame>(next); next = reader.Next())
        frames.push_back(std::get<Frame>(next));
    }
    return frames;
  }

  int ExitStatus()
  {
    int status = 0;
    const pid_t pid = mProcess.pid;
    // The pid is cleared first so TearDown does not reap the same child again. waitpid is polled
    // for about 10 s (1000 × 10 ms), after which the child is killed and reaped and -1 returned; a
    // death by signal maps to 128 plus its number, e.g. 137 for SIGKILL.
    mProcess.pid = -1;
    for (int i = 0; i < 1000; ++i)
    {
      if (::waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }

  static inline std::unique_ptr<tl_test::XvfbServer> sServer;
  HelperProcess mProcess;
};

TEST_F(HelperProcessTest, RefusesWhatIsNotOurProtocol)
{
  const struct
  {
    const char* what;
    std::string bytes;
  } cases[] = {
    {"a script before the greeting", EncodeFrame(FrameType::kEvaluateScript, "alert(1)")},
    {"a greeting of another protocol", EncodeFrame(FrameType::kHello, "HELLO")},
    {"a frame type of the other direction", EncodeFrame(FrameType::kPageMessage, "{}")},
    {"text instead of frames", "GET / HTTP/1.1\r\n\r\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Send(c.bytes);
    const std::vector<Frame> frames = ReadUntilEnd();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, FrameType::kHelperClosed);
    const auto closed = DecodeClosed(frames[0].payload);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->failed);
    EXPECT_EQ(closed->reason.rfind("refused input: ", 0), 0u) << closed->reason;
    EXPECT_EQ(ExitStatus(), 1);
    ::close(mProcess.fd);
    std::string error;
    // A refused connection ends the helper with status 1, so each case starts a new one; the one
    // started after the last case is ended by TearDown.
    ASSERT_TRUE(StartHelper(HelperPathBesideThisModule(), mProcess, error)) << error;
  }
}

TEST_F(HelperProcessTest, EndsWhenThePluginSideGoesAway)
{
  Send(EncodeFrame(FrameType::kHello, EncodeHello({0, 400, 300})));
  Send(EncodeFrame(FrameType::kLoadHtml, "<p>hello</p>"));
  FrameReader reader(Direction::kFromHelper);
  // Wait for the page so the web view is fully up before the connection drops.
  for (bool loaded = false; !loaded;)
  {
    pollfd watch{mProcess.fd, POLLIN, 0};
    ASSERT_GT(::poll(&watch, 1, 30000), 0);
    char buffer[256];
    const ssize_t got = ::recv(mProcess.fd, buffer, sizeof buffer, 0);
    ASSERT_GT(got, 0);
    reader.Append(buffer, static_cast<std::size_t>(got));
    for (auto next = reader.Next(); std::holds_alternative<Frame>(next); next = reader.Next())
      loaded = std::get<Frame>(next).type == FrameType::kNavigationFinished;
  }
  ::close(mProcess.fd);
  // The fd is set to -1 so TearDown does not close it again; closing the socket is all the test
  // does, and the helper must then exit with status 0.
  mProcess.fd = -1;
  EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(HelperProcessTest, RefusesToRunWithoutItsParentsSocket)
{
  // Started by hand (descriptor 3 is not a socket from its parent), it does nothing.
  EXPECT_EQ(tl_test::RunProgram(HelperPathBesideThisModule(), {"tavriklumeq-editor"}), 2);
  // Extra arguments make no difference: status 2 either way.
  EXPECT_EQ(tl_test::RunProgram(HelperPathBesideThisModule(), {"tavriklumeq-editor", "--anything"}), 2);
}

}  // namespace
