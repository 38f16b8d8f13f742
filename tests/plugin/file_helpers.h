/*
 * Test file helpers: write or read a whole file as raw bytes, and list a folder's entry names as
 * UTF-8 strings.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/utf8_path.h"

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
  /* Binary mode keeps the bytes exact, so size checks see no newline translation. */
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(tl_test::Utf8Of(entry.path().filename()));
  return names;
}
