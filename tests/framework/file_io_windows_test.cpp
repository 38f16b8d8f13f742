// What only the Windows side of the file operations has to get right: UTF-8
// paths at a UTF-16 file API.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/file_io.h"
#include "framework/windows_text.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(FileIoWindowsTest, PathsThatAreNotUtf8AreRefused)
{
  tl_test::TempFolder folder{"tl_file_io"};
  const uint8_t data[] = {1, 2, 3};
  for (const std::string name : {"Caf\xe9.fxp", "\xff\xfe.fxp", "\xc3.fxp"})
  {
    const std::string path = folder.Text() + "/" + name;
    EXPECT_FALSE(iplug::WriteFileReplacing(path.c_str(), data, sizeof data)) << name;
    EXPECT_FALSE(iplug::CreateFolder(path.c_str())) << name;
    EXPECT_FALSE(iplug::PathExists(path.c_str())) << name;
  }
  std::vector<std::string> listed;
  ASSERT_TRUE(iplug::ListFolder(folder.Text().c_str(), listed));
  EXPECT_EQ(listed.size(), 2u);  // "." and ".."
}

// A listed name with no UTF-8 form (a lone surrogate, which Windows allows in
// file names) is left out. Wine cannot make such a file, so the conversion
// that decides it is checked here.
TEST(FileIoWindowsTest, TextConvertsBothWaysOrNotAtAll)
{
  const struct
  {
    std::string utf8;
    std::wstring wide;
  } both[] = {
    {"", L""},
    {"plain.fxp", L"plain.fxp"},
    {"Caf\xc3\xa9", L"Caf\x00e9"},
    {"\xe6\x97\xa5\xe6\x9c\xac", L"\x65e5\x672c"},
    {"\xf0\x9f\x8e\xb8", L"\xd83c\xdfb8"},
  };
  for (const auto& c : both)
  {
    EXPECT_EQ(iplug::WideFromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(iplug::Utf8FromWide(c.wide), c.utf8) << c.utf8;
  }
  const std::string notUtf8[] = {"Caf\xe9", "\xc3", "\xed\xa0\x80", std::string("a\0b", 3)};
  for (const std::string& utf8 : notUtf8)
    EXPECT_EQ(iplug::WideFromUtf8(utf8), std::nullopt) << utf8;
  for (const wchar_t* wide : {L"x\xd800.fxp", L"\xdc00", L"\xdfb8\xd83c"})
    EXPECT_EQ(iplug::Utf8FromWide(wide), std::nullopt);
}

TEST(FileIoWindowsTest, BackslashAndSlashPathsNameTheSameFile)
{
  tl_test::TempFolder folder{"tl_file_io"};
  const uint8_t data[] = {'x'};
  ASSERT_TRUE(iplug::WriteFileReplacing((folder.Text() + "\\a.fxp").c_str(), data, sizeof data));
  std::vector<uint8_t> back;
  EXPECT_TRUE(iplug::ReadFileBytes((folder.Text() + "/a.fxp").c_str(), back, 16));
  EXPECT_EQ(back, std::vector<uint8_t>{'x'});
}

}  // namespace
