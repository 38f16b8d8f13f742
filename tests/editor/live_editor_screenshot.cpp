/*
 * Captures an X11 window with ImageMagick's import into a temporary binary PPM, copies it as a PNG
 * into the artefacts folder and parses the PPM into 8-bit RGB. If import fails, or the header or
 * pixel data cannot be read, an empty Screenshot of zero size comes back; a failed PNG conversion
 * is ignored.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "live_editor_fixture.h"
#include "tests/support/temp_folder.h"

Screenshot TakeScreenshot(unsigned long window, const std::string& name)
{
  Screenshot shot;
  tl_test::TempFolder folder("tl_editor_shot");
  const std::string ppm = folder.File(name + ".ppm");
  std::ostringstream id;
  // import takes the window id in hex, e.g. 4194305 becomes 0x400001.
  id << "0x" << std::hex << window;
  if (tl_test::RunProgram("/usr/bin/import", {"import", "-silent", "-window", id.str(), ppm}) != 0)
    return shot;
  const std::filesystem::path artefacts = TL_EDITOR_ARTEFACTS_DIR;
  std::filesystem::create_directories(artefacts);
  tl_test::RunProgram("/usr/bin/convert", {"convert", ppm, (artefacts / (name + ".png")).string()});

  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  // Skips the single whitespace byte that ends the header, where the raw samples start.
  in.get();
  // import writes 8 or 16 bits per sample; keep the high byte.
  if (magic != "P6" || (maxValue != 255 && maxValue != 65535) || shot.width <= 0 || shot.height <= 0)
    return Screenshot{};
  const std::size_t samples = static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3;
  const std::size_t bytesPerSample = maxValue == 255 ? 1 : 2;
  std::vector<unsigned char> raw(samples * bytesPerSample);
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  if (!in)
    return Screenshot{};
  shot.rgb.resize(samples);
  // For 16-bit samples this takes the first byte of each pair, which is the high byte because PPM
  // stores samples big-endian.
  for (std::size_t i = 0; i < samples; ++i)
    shot.rgb[i] = raw[i * bytesPerSample];
  return shot;
}
