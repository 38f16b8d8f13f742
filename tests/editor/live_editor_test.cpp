/*
 * Runs the real plug-in through LiveEditorTest with its editor open in a helper process, and
 * checks the whole path: values going from plug-in to page, page gestures and real X input going
 * back to the parameters, analyser data, settings files, resize limits and rendering. It also
 * covers the helper's lifecycle: leaks over repeated opens, a killed helper, failed starts, the
 * environment the helper gets and a host window that disappears. Every test that needs the page
 * opens its own session.
 */
#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_processes.h"
#include "scoped_environment.h"
#include "formats/editor/helper_process.h"
#include "tests/support/temp_folder.h"
#include "live_editor_fixture.h"

namespace {

int OpenDescriptors()
{
  int count = 0;
  // The directory iterator's own descriptor is counted alike on every call, so only the difference
  // between two counts carries meaning.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Ended and reaped: no zombie left behind.
bool Reaped(pid_t pid)
{
  return tl_test::ProcessState(pid) == 0;
}

std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LiveEditorTest, PageShowsTheValuesThePluginHolds)
{
  // Values off their defaults, so a page that shows its own markup's defaults fails.
  for (int i = 0; i < kNumParams; ++i)
    mHost->SetParameterNormalized(i, std::fmod(0.37 + 0.113 * i, 1.0));
  // The values are set before the editor opens, so the page must get them when it loads; e.g.
  // parameter 6 is fmod(0.37 + 0.678, 1) = 0.048.
  OpenAndWait();
  const std::vector<double> shown = PageValues();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(kNumParams));
  // PageValues gives -1 for a parameter whose first control shows no number, which always fails
  // the 1e-6 comparison.
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_NEAR(shown[static_cast<std::size_t>(i)], mHost->GetParameterNormalized(i), 1e-6) << "parameter " << i;
}

TEST_F(LiveEditorTest, HostChangeReachesThePageWithinTwoTimerTicks)
{
  OpenAndWait();
  // From an automation thread, as a host sends it.
  std::thread([this] { mHost->SetParameterNormalized(kAttack, 0.25); }).join();
  ASSERT_TRUE(PumpTicks(2));
  // The read is queued behind every script sent so far, and sent before any later tick.
  EXPECT_NEAR(PageValues().at(kAttack), mHost->GetParameterNormalized(kAttack), 1e-6);
}

TEST_F(LiveEditorTest, GesturesInThePageChangeTheParameters)
{
  OpenAndWait();
  ASSERT_EQ(mHost->GetParameterValue(kBypass), 0.0);
  // The switch is clicked by script, not by X input, so this checks only the page's gesture path.
  Page("document.getElementById('bypass').click();");
  EXPECT_TRUE(PumpUntil([this] { return mHost->GetParameterValue(kBypass) == 1.0; }, kPatience));

  // Dragging the attack field upwards by 40 pixels raises it.
  const double before = mHost->GetParameterNormalized(kAttack);
  // The press lands 5 px inside the field's top, four moves go up 10 px each, and the release
  // comes at box.y - 35, which is 40 px above the press.
  Page(R"(
    const field = document.getElementById('attack');
    const box = field.getBoundingClientRect();
    const at = (y, buttons) => ({clientX: box.x + 5, clientY: y, buttons: buttons, bubbles: true});
    field.dispatchEvent(new MouseEvent('mousedown', at(box.y + 5, 1)));
    for (let i = 1; i <= 4; i++)
      document.dispatchEvent(new MouseEvent('mousemove', at(box.y + 5 - 10 * i, 1)));
    document.dispatchEvent(new MouseEvent('mouseup', at(box.y - 35, 0)));
  )");
  // Only the direction is checked, a rise of more than 0.01 normalised, not how much each pixel
  // moves the value.
  EXPECT_TRUE(PumpUntil([&] { return mHost->GetParameterNormalized(kAttack) > before + 0.01; },
                        kPatience));
  // The page must then show exactly what the host holds, so the tolerance is 1e-9.
  EXPECT_NEAR(PageValues().at(kAttack), mHost->GetParameterNormalized(kAttack), 1e-9);
}

// Real pointer and keyboard input through the X server reaches the page inside the host's window.
TEST_F(LiveEditorTest, MouseAndKeyboardInTheHostWindowReachThePlugin)
{
  OpenAndWait();
  mWindow->Focus();
  const auto centre = [this](const char* id) {
    const nlohmann::json box = Page(std::string("const r = document.getElementById('") + id +
                                    "').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];");
    return std::make_pair(box[0].get<int>(), box[1].get<int>());
  };
  const auto [switchX, switchY] = centre("bypass");
  mWindow->Click(switchX, switchY);
  EXPECT_TRUE(PumpUntil([this] { return mHost->GetParameterValue(kBypass) == 1.0; }, kPatience));

  // A click selects the field's text; typing replaces it and Return applies it.
  const auto [fieldX, fieldY] = centre("attack");
  // Added after the field's own listener, so it runs once the text is selected.
  Page("window.attackClicked = false; document.getElementById('attack').addEventListener('click',"
       " () => { window.attackClicked = true; });");
  mWindow->Click(fieldX, fieldY);
  ASSERT_TRUE(PageUntil("window.attackClicked && document.activeElement.id === 'attack'"));
  // The click selected the field's text, so 250 replaces the old value and Return applies it; the
  // host's plain value, not the normalised one, must become 250.
  mWindow->PressKeys({"2", "5", "0", "Return"});
  EXPECT_TRUE(PumpUntil([this] { return std::abs(mHost->GetParameterValue(kAttack) - 250.0) < 1e-9; },
                        kPatience))
    << "attack is " << mHost->GetParameterValue(kAttack);
}

TEST_F(LiveEditorTest, AnalyserFramesFillTheChart)
{
  OpenAndWait();
  // Frames arrive with the timer; a starved page takes a while to show the partial.
  PageUntil(R"((() => {
    const curves = document.freqChart.data.datasets.slice(0, 4).map((set) => set.data.filter((p) => p && Number.isFinite(p.y)).map((p) => p.y));
    return curves.length === 4 && curves.every((curve) => curve.length === 256) &&
      Math.max(...curves[0]) - Math.min(...curves[0]) > 20; })())");
  const nlohmann::json curves = Page(R"(
    const sets = document.freqChart.data.datasets;
    return sets.slice(0, 4).map((set) => set.data.filter((p) => p && Number.isFinite(p.y)).map((p) => p.y));)");
  // Only finite y values are kept, and each of the first four datasets must have 256 of them.
  ASSERT_EQ(curves.size(), 4u);
  for (const auto& curve : curves)
    EXPECT_EQ(curve.size(), 256u);
  // The 1.2 kHz partial stands well above the noise in the raw spectrum.
  const std::vector<double> raw = curves[0].get<std::vector<double>>();
  EXPECT_GT(*std::max_element(raw.begin(), raw.end()) - *std::min_element(raw.begin(), raw.end()), 20.0);
}

TEST_F(LiveEditorTest, ColourModeAndPresetSaveReachTheSettingsFolder)
{
  OpenAndWait();
  // Picks option 2 and dispatches change as a user's choice would, then fills the preset name and
  // clicks the dialog's OK.
  Page(R"(
    const select = document.getElementById('dark');
    select.value = '2';
    select.dispatchEvent(new Event('change', {bubbles: true}));
    document.getElementById('presetName').value = 'Live save';
    document.getElementById('savePresetModalOk').click();)");
  const auto settings = mHome.SettingsFolder();
  EXPECT_TRUE(PumpUntil(
    [&] { return std::filesystem::exists(settings / "Live save.fxp") && std::filesystem::exists(settings / "preferences.json"); },
    kPatience));
  // The preferences file must hold the colour mode and no other key.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(settings / "preferences.json")), nlohmann::json::parse(R"({"dark":2})"));
  EXPECT_GT(std::filesystem::file_size(settings / "Live save.fxp"), 0u);
}

TEST_F(LiveEditorTest, PageResizeRequestsResizeTheWindowWithinTheLimits)
{
  OpenAndWait();
  std::vector<std::pair<int, int>> requested;
  mSession->onResizeRequest = [&](int width, int height) { requested.emplace_back(width, height); };
  // Requests are clamped between 360×240 and 3240×2160: 100×50 rises to the minimum, 5000×3000
  // falls to the maximum, and 800×540 passes unchanged.
  const struct
  {
    int x, y, width, height;
  } cases[] = {{800, 540, 800, 540}, {100, 50, 360, 240}, {5000, 3000, 3240, 2160}};
  for (const auto& c : cases)
  {
    requested.clear();
    Page("SAMFUI(-99, -1, JSON.stringify({x: " + std::to_string(c.x) + ", y: " + std::to_string(c.y) + "}));");
    ASSERT_TRUE(PumpUntil([&] { return !requested.empty(); }, kPatience));
    EXPECT_EQ(requested.back(), std::make_pair(c.width, c.height));
    // The viewport is waited for and compared as well, so the window must really take the clamped
    // size, not only report it through the callback.
    PageUntil("window.innerWidth === " + std::to_string(c.width) + " && window.innerHeight === " +
              std::to_string(c.height));
    EXPECT_EQ(Page("return [window.innerWidth, window.innerHeight];"), nlohmann::json::array({c.width, c.height}))
      << "request " << c.x << " x " << c.y;
  }
}

TEST_F(LiveEditorTest, ScreenshotsShowThePageInLightAndDark)
{
  OpenAndWait();
  // Two animation frames: the new colours have been through a rendering update.
  const std::string painted = "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));";
  // Light first, then dark, each followed by a second of pumping so the window's pixels are
  // current when import reads them.
  Page("handleUIModeChange('1');" + painted);
  PumpFor(std::chrono::milliseconds(1000));
  const Screenshot light = TakeScreenshot(mWindow->Id(), "editor-light");
  Page("handleUIModeChange('2');" + painted);
  PumpFor(std::chrono::milliseconds(1000));
  const Screenshot dark = TakeScreenshot(mWindow->Id(), "editor-dark");
  // The size shows the whole 1080×720 window was captured, more than 20 sampled colours rule out a
  // blank window, and light must be brighter than dark by over 40 on the 0..255 luminance scale.
  ASSERT_EQ(light.width, 1080);
  ASSERT_EQ(dark.height, 720);
  EXPECT_GT(light.SampledColours(), 20u);
  EXPECT_GT(dark.SampledColours(), 20u);
  EXPECT_GT(light.MeanLuminance(), dark.MeanLuminance() + 40.0);
}

TEST_F(LiveEditorTest, OpeningAndClosingTenTimesLeavesNothingBehind)
{
  // Counted before the first open, so a descriptor left behind by any of the ten rounds shows in
  // the final comparison.
  const int descriptors = OpenDescriptors();
  for (int round = 0; round < 10; ++round)
  {
    OpenAndWait();
    EXPECT_TRUE(mHost->IsEditorOpen());
    const pid_t pid = mSession->HelperPid();
    mSession.reset();
    EXPECT_FALSE(mHost->IsEditorOpen());
    // Reaped in the background: the close does not wait for it.
    EXPECT_TRUE(PumpUntil([pid] { return Reaped(pid); }, kPatience)) << "round " << round;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // Audio must still run after ten rounds of opening and closing the editor.
  EXPECT_TRUE(AudioRuns());
}

TEST_F(LiveEditorTest, KilledHelperClosesTheEditorAndThePluginCarriesOn)
{
  OpenAndWait();
  const pid_t pid = mSession->HelperPid();
  // Capture starts before the kill so the plug-in's report of the dead helper is caught.
  testing::internal::CaptureStderr();
  ::kill(pid, SIGKILL);
  const bool noticed = PumpUntil([this] { return !mSession->Alive(); }, kPatience);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(noticed);
  // Exactly one line, starting with the plug-in's prefix.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("TavrikLumeq: ", 0), 0u) << said;
  EXPECT_FALSE(mHost->IsEditorOpen());
  EXPECT_TRUE(PumpUntil([pid] { return Reaped(pid); }, kPatience));
  EXPECT_TRUE(AudioRuns());
  mSession.reset();
  // After the crash a new session must open as usual.
  OpenAndWait();
  EXPECT_TRUE(mHost->IsEditorOpen());
}

TEST_F(LiveEditorTest, HelperThatCannotStartLeavesTheEditorClosedWithOneLine)
{
  const std::string helper = tl::editor::HelperPathBesideThisModule();
  const std::string display = std::getenv("DISPLAY");
  const struct
  {
    const char* what;
    std::string helperPath;
    unsigned long parent;  // 0: the test's window
    bool withDisplay;
  } cases[] = {
    {"no helper beside the plug-in", "/nonexistent/tavriklumeq-editor", 0, true},
    {"a helper path that is not absolute", "tavriklumeq-editor", 0, true},
    {"no X display", helper, 0, false},
    {"a parent window that does not exist", helper, 0x7fffff0ul, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // DISPLAY is removed only for the no-display case, and it is restored right after the capture
    // and before any assertion, so a failing case cannot leave later cases without it.
    if (!c.withDisplay)
      ::unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    // A start can fail at once and return no session, or return one whose helper then dies; both
    // pass if exactly one line was written and the editor ends closed.
    mSession = tl::editor::EditorSession::OpenWithHelper(*mHost, c.parent ? c.parent : mWindow->Id(), c.helperPath);
    if (mSession)
      PumpUntil([this] { return !mSession->Alive(); }, kPatience);
    const std::string said = testing::internal::GetCapturedStderr();
    ::setenv("DISPLAY", display.c_str(), 1);
    EXPECT_TRUE(!mSession || !mSession->Alive());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("TavrikLumeq: ", 0), 0u) << said;
    EXPECT_FALSE(mHost->IsEditorOpen());
    mSession.reset();
  }
  EXPECT_TRUE(AudioRuns());
}

// A host started from a bundle: its library folder holds a glib the helper cannot load.
TEST_F(LiveEditorTest, HelperStartsWithTheUsersEnvironmentNotTheHostsLibraries)
{
  // A file named like glib but holding only text sits in the folder the bundled LD_LIBRARY_PATH
  // points at.
  tl_test::TempFolder bundle("tl_bundle_lib");
  std::ofstream(bundle.Path() / "libglib-2.0.so.0") << "not a library";
  std::vector<std::string> original;
  for (char** entry = environ; *entry; ++entry)
    original.emplace_back(*entry);
  std::string prebundle;
  // The kept environment is the test's own without LD_LIBRARY_PATH, plus an entry whose value
  // spans two lines, to check that such a value reaches the helper whole.
  for (const std::string& entry : original)
    if (entry.rfind("LD_LIBRARY_PATH=", 0) != 0)
      prebundle += entry + "\n";
  prebundle += "TL_BEFORE_BUNDLE=one\ntwo";

  const struct
  {
    const char* what;
    bool keptOriginal;
  } cases[] = {{"the host's environment", false}, {"the environment kept in PREBUNDLE_ENV", true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Both cases point the three library variables at the bundle folder and add TL_HOST_ONLY,
    // which only the host's own environment holds.
    tl_test::ScopedEnvironment bundled({{"LD_LIBRARY_PATH", bundle.Path().string()},
                                        {"GTK_PATH", bundle.Path().string()},
                                        {"GIO_MODULE_DIR", bundle.Path().string()},
                                        {"TL_HOST_ONLY", "1"},
                                        {"PREBUNDLE_ENV", c.keptOriginal ? prebundle : std::string()}},
                                       !c.keptOriginal ? std::vector<std::string>{"PREBUNDLE_ENV"} : std::vector<std::string>{});
    Open();
    // Loaded, the helper has long been started: before its exec, /proc shows our own environment.
    EXPECT_TRUE(WaitForPage()) << "the page did not load";
    // The checks go by the helper's own environment as its pid shows it, not by what the test set.
    const std::vector<std::string> environment = tl_test::EnvironmentOf(mSession->HelperPid());
    const auto has = [&](const std::string& entry) {
      return std::find(environment.begin(), environment.end(), entry) != environment.end();
    };
    EXPECT_FALSE(std::any_of(environment.begin(), environment.end(), [](const std::string& e) {
      return e.rfind("LD_LIBRARY_PATH=", 0) == 0 || e.rfind("GTK_PATH=", 0) == 0 || e.rfind("GIO_MODULE_DIR=", 0) == 0;
    }));
    // TL_HOST_ONLY shows that the host's environment was used and TL_BEFORE_BUNDLE that the kept
    // one was; each case must have exactly one of them.
    EXPECT_EQ(has("TL_HOST_ONLY=1"), !c.keptOriginal);
    EXPECT_EQ(has("TL_BEFORE_BUNDLE=one\ntwo"), c.keptOriginal);
    mSession.reset();
  }
  EXPECT_TRUE(AudioRuns());
}

// Some hosts destroy their window before they close the editor.
TEST_F(LiveEditorTest, HostWindowDestroyedFirstEndsTheHelperQuietly)
{
  OpenAndWait();
  const pid_t pid = mSession->HelperPid();
  testing::internal::CaptureStderr();
  // Replacing mWindow destroys the X window the editor sits in while the session is still open.
  mWindow = std::make_unique<tl_test::PlainXWindow>(10, 10);  // the old window goes
  const bool ended = PumpUntil([this] { return !mSession->Alive(); }, kPatience);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended);
  // Unlike a killed helper, this ending counts as normal, so nothing at all may go to stderr.
  EXPECT_EQ(said, "");
  EXPECT_FALSE(mHost->IsEditorOpen());
  // The helper must still be reaped in the background even though the plug-in side never closed
  // the session first.
  EXPECT_TRUE(PumpUntil([pid] { return Reaped(pid); }, kPatience));
  mSession.reset();
  EXPECT_TRUE(AudioRuns());
}

}  // namespace
