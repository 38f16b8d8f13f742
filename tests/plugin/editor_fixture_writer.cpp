// Build-time tool: records the scripts the plug-in evaluates in its editor
// page, for the page's browser tests to replay.
//
//   tl_editor_fixture_writer OUTPUT_FOLDER
//
// Writes, each a JSON array of script texts in evaluation order:
//   editor-open.json   one editor opening: 26 SCMFD, 26 SPVFD, SAMFD -2, SAMFD 200
//   editor-frame.json  one analyser frame (SAMFD 90) after two seconds of audio
//   editor-eq.json     an opening with four boosted or cut pre-EQ bands, each
//                      on a frequency of the frame's grid, then one frame
//   editor-names.json  user presets named beyond ASCII: an opening that lists
//                      a file the user named, then saves and loads as the
//                      page asks for them (an object, see RecordNamesConversation)
// Each recording has its own empty temporary settings folder, so the first
// two see the user preset list [] and the colour mode 0.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/base64.h"
#include "framework/host_interface.h"
#include "framework/recording_web_view.h"
#include "plugin/editor_msg_tags.h"
#include "plugin/tavrik_lumeq.h"
#include "tests/support/resonant_noise.h"

namespace fs = std::filesystem;

namespace {

bool WriteJSON(const fs::path& path, const nlohmann::json& value)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << value.dump(1) << '\n';
  return static_cast<bool>(out);
}

bool WriteScripts(const fs::path& path, const std::vector<std::string>& scripts)
{
  return WriteJSON(path, nlohmann::json(scripts));
}

// Each recording starts from an empty settings folder of its own.
void UseSettingsHome(const fs::path& home)
{
  std::error_code ignored;
  fs::create_directories(home, ignored);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
}

// A host with the editor open on a recording view whose page messages reach
// the plug-in; the view's recording starts after the page document.
struct OpenEditor
{
  std::unique_ptr<iplug::HostInterface> host = iplug::HostInterface::Create<TavrikLumeq>("Fixture Host");
  iplug::RecordingWebView view;

  OpenEditor()
  {
    host->Open();
    view.SetMessageHandler([this](const char* json) { host->DeliverPageMessage(json); });
  }
  ~OpenEditor() { host->CloseEditor(); }

  std::vector<std::string> Open()
  {
    host->OpenEditor(view);
    view.Clear();
    host->EditorContentLoaded(true);
    return Take();
  }

  std::vector<std::string> Take()
  {
    std::vector<std::string> scripts = view.Scripts();
    view.Clear();
    return scripts;
  }
};

// The message the page posts for a tagged request with a text payload: the
// text's UTF-8 bytes in base64.
nlohmann::json PageRequest(int msgTag, const std::string& text)
{
  return {{"msg", "SAMFUI"},
          {"msgTag", msgTag},
          {"ctrlTag", -1},
          {"data", iplug::Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()))}};
}

// Band n sits on point kEqGridIndex[n] of the frame's 256-point grid, which
// runs logarithmically from 20 Hz to 20 kHz like the frequency parameters do,
// so its normalised frequency is index / 255. Q 5 keeps the bands' skirts
// from lifting each other's centres by more than a few hundredths of a dB.
constexpr int kEqGridIndex[4] = {30, 100, 170, 240};
constexpr double kEqGainDb[4] = {12.0, -9.0, 6.0, -15.0};

std::vector<std::string> RecordEqOpening()
{
  OpenEditor editor;
  for (int band = 0; band < 4; ++band)
  {
    const int first = kPreEqBand1Bypass + 4 * band;
    editor.host->SetParameterNormalized(first + (kPreEqBand1Freq - kPreEqBand1Bypass), kEqGridIndex[band] / 255.0);
    editor.host->SetParameterNormalized(first + (kPreEqBand1Gain - kPreEqBand1Bypass), (kEqGainDb[band] + 18.0) / 36.0);
    editor.host->SetParameterNormalized(first + (kPreEqBand1Q - kPreEqBand1Bypass), 1.0);
  }
  editor.host->SetupProcessing(44100.0, 512);
  std::vector<std::string> scripts = editor.Open();
  editor.host->TickTimer();
  for (std::string& frame : editor.Take())
    scripts.push_back(std::move(frame));
  return scripts;
}

// Names typed in the save dialog, and one a user gave a preset file by hand;
// each preset keeps its own attack time so that a load shows which file it read.
struct NamedPreset
{
  const char* name;
  int attackMs;
};
constexpr NamedPreset kTypedNames[] = {
  {"Caf\xC3\xA9", 200},                             // Café
  {"Gr\xC3\xBCn", 300},                             // Grün
  {"Stra\xC3\x9F" "e", 400},                        // Straße
  {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 500},  // 日本語
};
constexpr NamedPreset kUserFileName = {"Se\xC3\xB1" "al \xE2\x99\xAA \xF0\x9F\x8E\xB8", 250};  // Señal ♪ 🎸

void SetAttack(iplug::HostInterface& host, int attackMs)
{
  host.SetParameterNormalized(kAttack, (attackMs - 10) / 990.0);
}

// {"opening": [scripts], "saves": [{"name", "attack", "request", "answer"}],
//  "files": [the settings folder's entries after the saves, sorted],
//  "loads": [{"name", "attack", "request", "answer"}]}
// "request" is the message the page posts, "answer" the scripts the plug-in
// evaluates in reply; a load's answer follows a reset to "Empty".
nlohmann::json RecordNamesConversation(const fs::path& settingsFolder)
{
  nlohmann::json conversation;
  OpenEditor editor;

  // The user's own file: saved under a plain name, then renamed by hand.
  SetAttack(*editor.host, kUserFileName.attackMs);
  editor.view.PostMessageFromPage(PageRequest(kMsgTagSaveUserPreset, "plain").dump());
  std::error_code error;
  fs::rename(settingsFolder / "plain.fxp", settingsFolder / (std::string(kUserFileName.name) + ".fxp"), error);
  SetAttack(*editor.host, 100);

  conversation["opening"] = editor.Open();
  for (const NamedPreset& preset : kTypedNames)
  {
    SetAttack(*editor.host, preset.attackMs);
    const nlohmann::json request = PageRequest(kMsgTagSaveUserPreset, preset.name);
    editor.view.PostMessageFromPage(request.dump());
    conversation["saves"].push_back(
      {{"name", preset.name}, {"attack", preset.attackMs}, {"request", request}, {"answer", editor.Take()}});
  }

  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(settingsFolder))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  conversation["files"] = files;

  std::vector<NamedPreset> loads = {kUserFileName};
  loads.insert(loads.end(), std::begin(kTypedNames), std::end(kTypedNames));
  for (const NamedPreset& preset : loads)
  {
    editor.view.PostMessageFromPage(PageRequest(kMsgTagLoadFactoryPreset, "Empty").dump());
    editor.Take();
    const nlohmann::json request = PageRequest(kMsgTagLoadUserPreset, preset.name);
    editor.view.PostMessageFromPage(request.dump());
    conversation["loads"].push_back(
      {{"name", preset.name}, {"attack", preset.attackMs}, {"request", request}, {"answer", editor.Take()}});
  }
  return conversation;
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
  std::error_code error;
  fs::create_directories(outDir, error);

  bool ok = true;
  {
    UseSettingsHome(fs::path(home) / "plain");
    OpenEditor editor;
    ok = WriteScripts(outDir / "editor-open.json", editor.Open());
    editor.host->SetupProcessing(44100.0, 512);
    tl_test::PlayResonantNoise(*editor.host, 44100.0, 2, 2024u);  // active cuts for the frame to show
    editor.host->TickTimer();
    ok = WriteScripts(outDir / "editor-frame.json", editor.Take()) && ok;
  }
  UseSettingsHome(fs::path(home) / "eq");
  ok = WriteScripts(outDir / "editor-eq.json", RecordEqOpening()) && ok;
  UseSettingsHome(fs::path(home) / "names");
  ok = WriteJSON(outDir / "editor-names.json",
                 RecordNamesConversation(fs::path(home) / "names" / "TavrikLumeq")) && ok;

  std::error_code ignored;
  fs::remove_all(home, ignored);
  if (!ok)
    std::cerr << "tl_editor_fixture_writer: cannot write into " << outDir << "\n";
  return ok ? 0 : 1;
}
