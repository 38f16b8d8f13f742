// Build-time tool: records the scripts the plug-in evaluates in its editor
// page, for the page's browser tests to replay.
//
//   tl_editor_fixture_writer OUTPUT_FOLDER
//
// Writes, each a JSON array of script texts in evaluation order:
//   editor-open.json   one editor opening: 26 SCMFD, 26 SPVFD, SAMFD -2, SAMFD 200
//   editor-frame.json  one analyser frame (SAMFD 90) after two seconds of audio
// The settings folder is a temporary one, so the user preset list is [] and
// the colour mode 0.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/host_interface.h"
#include "framework/recording_web_view.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/support/resonant_noise.h"

namespace fs = std::filesystem;

namespace {

bool WriteScripts(const fs::path& path, const std::vector<std::string>& scripts)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << nlohmann::json(scripts).dump(1) << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::cerr << "usage: tl_editor_fixture_writer OUTPUT_FOLDER\n";
    return 2;
  }
  const fs::path outDir = argv[1];
  std::string home = (fs::temp_directory_path() / "tl_fixture_XXXXXX").string();
  if (!::mkdtemp(home.data()))
  {
    std::cerr << "tl_editor_fixture_writer: cannot make a temporary folder\n";
    return 1;
  }
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

  bool ok = true;
  {
    auto host = iplug::HostInterface::Create<TavrikLumeq>("Fixture Host");
    host->Open();
    iplug::RecordingWebView view;
    host->OpenEditor(view);
    view.Clear();  // the page document itself is not part of the replay
    host->EditorContentLoaded(true);
    std::error_code error;
    fs::create_directories(outDir, error);
    ok = WriteScripts(outDir / "editor-open.json", view.Scripts());

    host->SetupProcessing(44100.0, 512);
    tl_test::PlayResonantNoise(*host, 44100.0, 2, 2024u);  // active cuts for the frame to show
    view.Clear();
    host->TickTimer();
    ok = WriteScripts(outDir / "editor-frame.json", view.Scripts()) && ok;
    host->CloseEditor();
  }

  std::error_code ignored;
  fs::remove_all(home, ignored);
  if (!ok)
    std::cerr << "tl_editor_fixture_writer: cannot write into " << outDir << "\n";
  return ok ? 0 : 1;
}
