/*
 * Checks IByteChunk's byte layout and reads. Primitives are stored little-endian, and Get and
 * GetStr return the position after what they read, or -1 when it would not fit. Strings are stored
 * as an int32 length followed by their bytes, and appending, resizing and clearing are also
 * covered.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "framework/byte_chunk.h"

using iplug::IByteChunk;

namespace {

// Writes a length word that need not match the bytes after it, so GetStr can be fed inconsistent
// chunks.
IByteChunk ChunkWithLength(int32_t length, const std::string& bytes)
{
  IByteChunk chunk;
  chunk.Put(&length);
  chunk.PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

TEST(IByteChunkTest, PrimitivesAreLittleEndian)
{
  IByteChunk chunk;
  const int32_t word = 0x01020304;
  const double half = 0.5;
  chunk.Put(&word);
  chunk.Put(&half);
  ASSERT_EQ(chunk.Size(), 12);
  EXPECT_EQ(chunk.GetData()[0], 0x04);
  EXPECT_EQ(chunk.GetData()[3], 0x01);
  // The top byte of 0.5 comes last, so doubles are stored little-endian too.
  EXPECT_EQ(chunk.GetData()[11], 0x3F);  // top byte of 0.5

  int32_t readWord = 0;
  double readHalf = 0.0;
  EXPECT_EQ(chunk.Get(&readWord, 0), 4);
  EXPECT_EQ(chunk.Get(&readHalf, 4), 12);
  EXPECT_EQ(readWord, word);
  EXPECT_EQ(readHalf, half);
  // Offset 5 leaves only 7 bytes, one short of a double.
  EXPECT_EQ(chunk.Get(&readHalf, 5), -1);
  EXPECT_EQ(chunk.Get(&readWord, -1), -1);
}

TEST(IByteChunkTest, GetStrCases)
{
  const struct
  {
    const char* what;
    IByteChunk chunk;
    int start;
    int expectedPos;
    std::string expectedText;
  } cases[] = {
    {"plain text", ChunkWithLength(3, "abc"), 0, 7, "abc"},
    {"cut at first zero", ChunkWithLength(4, std::string("ab\0d", 4)), 0, 8, "ab"},
    {"zero length", ChunkWithLength(0, "xyz"), 0, 4, ""},
    {"negative length", ChunkWithLength(-3, "xyz"), 0, 1, ""},
    {"end past the chunk", ChunkWithLength(10, "abc"), 0, 14, ""},
    {"huge length does not overflow", ChunkWithLength(INT32_MAX, "abc"), 0, INT_MAX, ""},
    {"fewer than four bytes", ChunkWithLength(3, "abc"), 4, -1, ""},
    {"negative start", ChunkWithLength(3, "abc"), -1, -1, ""},
    {"empty chunk", IByteChunk(), 0, -1, ""},
  };
  for (const auto& c : cases)
  {
    // text is pre-filled so the test shows what GetStr leaves in it when the read fails.
    std::string text = "stale";
    EXPECT_EQ(c.chunk.GetStr(text, c.start), c.expectedPos) << c.what;
    EXPECT_EQ(text, c.expectedText) << c.what;
  }
}

TEST(IByteChunkTest, PutStrRoundTrip)
{
  IByteChunk chunk;
  chunk.PutStr("Fix the kick");
  chunk.PutStr("");
  // Each string takes 4 length bytes plus its characters, with no terminator: 4 + 12 for the first
  // and 4 + 0 for the empty one.
  EXPECT_EQ(chunk.Size(), 4 + 12 + 4);
  std::string text;
  int pos = chunk.GetStr(text, 0);
  EXPECT_EQ(text, "Fix the kick");
  pos = chunk.GetStr(text, pos);
  EXPECT_EQ(pos, chunk.Size());
  EXPECT_EQ(text, "");
}

TEST(IByteChunkTest, PutChunkResizeClear)
{
  IByteChunk a;
  IByteChunk b;
  const int32_t one = 1;
  a.Put(&one);
  b.PutChunk(&a);
  // Appending b to itself doubles its 4 bytes to 8.
  b.PutChunk(&b);
  EXPECT_EQ(b.Size(), 8);
  // Resize returns the new size.
  EXPECT_EQ(b.Resize(2), 2);
  b.Clear();
  EXPECT_EQ(b.Size(), 0);
}

}  // namespace
