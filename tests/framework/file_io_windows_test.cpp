// What only the Windows side of the file operations has to get right: UTF-8
// paths at a UTF-16 file API.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/file_io.h"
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

TEST(FileIoWindowsTest, ANameThatIsNotUtf16IsLeftOutOfTheListing)
{
  tl_test::TempFolder folder{"tl_file_io"};
  // A lone surrogate is a valid file name on Windows but has no UTF-8 form.
  const std::wstring lone = folder.Path().native() + L"\\x\xD800.fxp";
  HANDLE file = ::CreateFileW(lone.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  const uint8_t data[] = {1};
  ASSERT_TRUE(iplug::WriteFileReplacing((folder.Text() + "/ok.fxp").c_str(), data, sizeof data));

  std::vector<std::string> listed;
  ASSERT_TRUE(iplug::ListFolder(folder.Text().c_str(), listed));
  EXPECT_EQ(listed.size(), 3u);  // ".", ".." and ok.fxp
  EXPECT_NE(std::find(listed.begin(), listed.end(), "ok.fxp"), listed.end());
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
