/*
 * Checks the file helpers against a temporary folder that gtest builds anew for each test.
 * WriteFileReplacing output must read back byte for byte through ReadFileBytes, and a replacement
 * must leave exactly one file. Failed calls must return false without leaving files or stale
 * output, and CreateFolder must make one level only. ListFolder shows what is really in the
 * folder, and its result may include the "." and ".." entries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/file_io.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

// Copies each char into a byte, so a string built with an explicit length keeps its embedded zero
// bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
  return std::find(names.begin(), names.end(), name) != names.end();
}

class FileIoTest : public ::testing::Test
{
protected:
  tl_test::TempFolder mFolder{"tl_file_io"};
};

TEST_F(FileIoTest, BytesGoThroughUnchangedUnderNamesBeyondAscii)
{
  // Line ends, a Ctrl-Z and zero bytes: nothing is translated on any platform.
  const std::vector<uint8_t> data = Bytes(std::string("a\r\nb\nc\x1a\0d\r", 9));
  const std::string names[] = {"plain.bin", "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.fxp", "\xf0\x9f\x8e\xb5.fxp"};
  for (const std::string& name : names)
  {
    const std::string path = mFolder.File(name);
    ASSERT_TRUE(iplug::WriteFileReplacing(path.c_str(), data.data(), data.size())) << name;
    EXPECT_EQ(fs::file_size(tl_test::PathOf(path)), data.size()) << name;
    std::vector<uint8_t> back;
    ASSERT_TRUE(iplug::ReadFileBytes(path.c_str(), back, 1024)) << name;
    EXPECT_EQ(back, data) << name;
    EXPECT_TRUE(iplug::PathExists(path.c_str()));
    EXPECT_FALSE(iplug::IsFolder(path.c_str()));
  }
  std::vector<std::string> listed;
  // The listing proves each file sits under the exact name given.
  ASSERT_TRUE(iplug::ListFolder(mFolder.Text().c_str(), listed));
  for (const std::string& name : names)
    EXPECT_TRUE(Contains(listed, name)) << name;
}

TEST_F(FileIoTest, ReplacingKeepsOneFileAndNoTemporaries)
{
  const std::string path = mFolder.File("preferences.json");
  // The longer text is written first, so a replacement that overwrote without truncating would
  // leave bytes after "short", and the exact comparison below would catch them.
  for (const std::string text : {"a much longer first text", "short"})
    ASSERT_TRUE(iplug::WriteFileReplacing(path.c_str(), Bytes(text).data(), text.size()));
  std::vector<uint8_t> back;
  ASSERT_TRUE(iplug::ReadFileBytes(path.c_str(), back, 1024));
  EXPECT_EQ(back, Bytes("short"));
  std::vector<std::string> listed;
  ASSERT_TRUE(iplug::ListFolder(mFolder.Text().c_str(), listed));
  listed.erase(std::remove_if(listed.begin(), listed.end(), [](const std::string& n) { return n == "." || n == ".."; }),
               listed.end());
  // Once the dot entries are removed, a single remaining name shows that neither write left a
  // temporary file beside the target.
  EXPECT_EQ(listed, std::vector<std::string>{"preferences.json"});
}

TEST_F(FileIoTest, FailuresLeaveNothingBehind)
{
  std::vector<uint8_t> bytes{1, 2, 3};
  // The vector starts with three bytes, which shows that a failed read also empties it.
  EXPECT_FALSE(iplug::ReadFileBytes(mFolder.File("missing").c_str(), bytes, 1024));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(iplug::ReadFileBytes(mFolder.Text().c_str(), bytes, 1024));  // a folder

  const std::string big = mFolder.File("big");
  ASSERT_TRUE(iplug::WriteFileReplacing(big.c_str(), Bytes("12345").data(), 5));
  // The size limit is inclusive: the five-byte file fails with a limit of 4 and loads with a limit
  // of 5.
  EXPECT_FALSE(iplug::ReadFileBytes(big.c_str(), bytes, 4));
  EXPECT_TRUE(iplug::ReadFileBytes(big.c_str(), bytes, 5));

  // A missing parent folder makes the write fail rather than get created, as the last check
  // confirms.
  EXPECT_FALSE(iplug::WriteFileReplacing(mFolder.File("no-such-folder/x").c_str(), bytes.data(), bytes.size()));
  EXPECT_FALSE(iplug::WriteFileReplacing("", bytes.data(), bytes.size()));
  EXPECT_FALSE(iplug::WriteFileReplacing(nullptr, bytes.data(), bytes.size()));
  EXPECT_FALSE(fs::exists(mFolder.Path() / "no-such-folder"));
}

TEST_F(FileIoTest, FoldersAreCreatedOneLevelAtATime)
{
  const std::string folder = mFolder.File("Settings \xc3\xa9t\xc3\xa9");
  const std::string deep = mFolder.File("missing/child");
  EXPECT_FALSE(iplug::PathExists(folder.c_str()));
  // Missing parents are not made, and the failed call leaves no partial "missing" folder.
  EXPECT_FALSE(iplug::CreateFolder(deep.c_str()));
  EXPECT_FALSE(iplug::PathExists(mFolder.File("missing").c_str()));

  ASSERT_TRUE(iplug::CreateFolder(folder.c_str()));
  EXPECT_TRUE(iplug::IsFolder(folder.c_str()));
  EXPECT_TRUE(iplug::PathExists(folder.c_str()));
  EXPECT_FALSE(iplug::CreateFolder(folder.c_str()));  // already there

  // The list starts with a stale entry, and only dot entries may remain afterwards, so ListFolder
  // replaces the contents rather than appending to them.
  std::vector<std::string> listed{"stale"};
  ASSERT_TRUE(iplug::ListFolder(folder.c_str(), listed));
  for (const std::string& name : listed)
    EXPECT_TRUE(name == "." || name == "..") << name;
  // A failed listing leaves the vector empty instead of keeping the earlier result.
  EXPECT_FALSE(iplug::ListFolder(deep.c_str(), listed));
  EXPECT_TRUE(listed.empty());
  EXPECT_FALSE(iplug::ListFolder(nullptr, listed));
}

}  // namespace
