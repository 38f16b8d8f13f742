/*
 * Checks the editor's framing and payload codecs. EncodeFrame writes a four-byte little-endian
 * length, a type byte and the payload. FrameReader is built for one direction, takes bytes through
 * Append, and on each Next() returns a Frame, NeedMore or Error. Once it has returned Error it
 * keeps doing so for any later bytes. The hello, size, evaluation and closed payloads must
 * round-trip, and malformed versions must decode to nothing. A seeded random run checks that the
 * reader never takes more bytes than it was given.
 */
#include <cstdint>
#include <random>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "formats/editor/editor_protocol.h"

namespace {

using namespace tl::editor;

// Only a five-byte header with no payload, so the reader must refuse on the header alone. The
// length is written least significant byte first, e.g. 3 becomes 03 00 00 00.
std::string Header(std::uint32_t length, std::uint8_t type)
{
  std::string out;
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  out.push_back(static_cast<char>(type));
  return out;
}

TEST(EditorProtocolTest, FrameIsLittleEndianLengthTypeAndPayload)
{
  // Per these bytes, kLoadHtml is type 2 and kClose is type 5. An empty payload gives a bare
  // five-byte frame.
  EXPECT_EQ(EncodeFrame(FrameType::kLoadHtml, "<p>"), std::string("\x03\x00\x00\x00\x02<p>", 8));
  EXPECT_EQ(EncodeFrame(FrameType::kClose, ""), std::string("\x00\x00\x00\x00\x05", 5));
}

TEST(EditorProtocolTest, ReaderTakesFramesDeliveredByteByByte)
{
  const std::string stream = EncodeFrame(FrameType::kPageMessage, R"({"msg":"SPVFUI"})") +
                             EncodeFrame(FrameType::kNavigationFinished, std::string(1, '\1')) +
                             EncodeFrame(FrameType::kHelperClosed, EncodeClosed(false, ""));
  FrameReader reader(Direction::kFromHelper);
  std::vector<Frame> frames;
  // Bytes are fed one at a time and Next is drained after each. A partial header or payload must
  // give NeedMore, not an error.
  for (char c : stream)
  {
    reader.Append(&c, 1);
    for (auto next = reader.Next(); std::holds_alternative<Frame>(next); next = reader.Next())
      frames.push_back(std::get<Frame>(next));
  }
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].type, FrameType::kPageMessage);
  EXPECT_EQ(frames[0].payload, R"({"msg":"SPVFUI"})");
  EXPECT_EQ(frames[1].payload, std::string(1, '\1'));
  EXPECT_EQ(frames[2].type, FrameType::kHelperClosed);
  // All three frames used up the stream exactly, so nothing is left over.
  EXPECT_TRUE(std::holds_alternative<FrameReader::NeedMore>(reader.Next()));
}

TEST(EditorProtocolTest, ReaderRefusesForeignTypesAndOverlongFramesBeforeTheirPayload)
{
  // Types 0, 7 and 255 are refused. kPageMessage may not go to the helper and kLoadHtml may not
  // come from it. Lengths above kMaxPayload are refused before any payload arrives.
  const struct
  {
    Direction direction;
    std::string header;
  } cases[] = {
    {Direction::kToHelper, Header(0, 0)},
    {Direction::kToHelper, Header(0, 7)},
    {Direction::kToHelper, Header(1, static_cast<std::uint8_t>(FrameType::kPageMessage))},
    {Direction::kFromHelper, Header(3, static_cast<std::uint8_t>(FrameType::kLoadHtml))},
    {Direction::kFromHelper, Header(0, 255)},
    {Direction::kToHelper, Header(kMaxPayload + 1, static_cast<std::uint8_t>(FrameType::kLoadHtml))},
    {Direction::kFromHelper, Header(0xFFFFFFFFu, static_cast<std::uint8_t>(FrameType::kPageMessage))},
  };
  for (const auto& c : cases)
  {
    FrameReader reader(c.direction);
    reader.Append(c.header.data(), c.header.size());
    // Byte 4 of the header is the type byte, printed when the case fails.
    EXPECT_TRUE(std::holds_alternative<FrameReader::Error>(reader.Next())) << int(c.header[4]);
    // Stays refused: no later bytes are taken as a fresh start.
    const std::string good = EncodeFrame(FrameType::kClose, "");
    reader.Append(good.data(), good.size());
    EXPECT_TRUE(std::holds_alternative<FrameReader::Error>(reader.Next()));
  }
}

TEST(EditorProtocolTest, FrameOfTheLargestPayloadIsTaken)
{
  // Exactly kMaxPayload is accepted. This is the boundary opposite the kMaxPayload + 1 case
  // refused above.
  const std::string big(kMaxPayload, 'x');
  const std::string stream = EncodeFrame(FrameType::kLoadHtml, big);
  FrameReader reader(Direction::kToHelper);
  reader.Append(stream.data(), stream.size());
  auto next = reader.Next();
  ASSERT_TRUE(std::holds_alternative<Frame>(next));
  EXPECT_EQ(std::get<Frame>(next).payload.size(), big.size());
}

TEST(EditorProtocolTest, GreetingCarriesWindowAndSizeAndRefusesOthers)
{
  const HelloPayload hello{0x1234567890ull, 1080, 720};
  const auto decoded = DecodeHello(EncodeHello(hello));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->parentWindow, hello.parentWindow);
  EXPECT_EQ(decoded->width, 1080);
  EXPECT_EQ(decoded->height, 720);

  std::string wrongMagic = EncodeHello(hello);
  wrongMagic[0] = 'X';
  std::string wrongVersion = EncodeHello(hello);
  // Byte 4 of the hello payload holds the version; any other version is refused.
  wrongVersion[4] = static_cast<char>(kProtocolVersion + 1);
  // Also refused: the payload cut to 23 bytes, one extra byte, zero width, negative height, and a
  // width over kMaxSide.
  for (const std::string& payload :
       {wrongMagic, wrongVersion, EncodeHello(hello).substr(0, 23), EncodeHello(hello) + "x",
        EncodeHello({1, 0, 720}), EncodeHello({1, 1080, -1}), EncodeHello({1, kMaxSide + 1, 720})})
    EXPECT_FALSE(DecodeHello(payload));
}

TEST(EditorProtocolTest, SizesAndEvaluationsRoundTripAndRefuseBadPayloads)
{
  const auto size = DecodeSize(EncodeSize(360, 240));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 360);
  EXPECT_EQ(size->height, 240);
  EXPECT_FALSE(DecodeSize(EncodeSize(0, 240)));
  EXPECT_FALSE(DecodeSize(EncodeSize(360, kMaxSide + 1)));
  // A seven-byte payload is refused.
  EXPECT_FALSE(DecodeSize("1234567"));

  const auto request = DecodeEvaluationRequest(EncodeEvaluationRequest(42, "return 1;"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->id, 42u);
  EXPECT_EQ(request->body, "return 1;");
  EXPECT_FALSE(DecodeEvaluationRequest("abc"));

  const auto result = DecodeEvaluationResult(EncodeEvaluationResult(7, true, "[1,2]"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->id, 7u);
  EXPECT_TRUE(result->ok);
  EXPECT_EQ(result->text, "[1,2]");
  std::string badFlag = EncodeEvaluationResult(7, true, "");
  // Byte 4 is the ok flag. A value other than 0 or 1, here 2, is refused.
  badFlag[4] = 2;
  EXPECT_FALSE(DecodeEvaluationResult(badFlag));
  EXPECT_FALSE(DecodeEvaluationResult("1234"));

  const auto closed = DecodeClosed(EncodeClosed(true, "no X11 display"));
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->failed);
  EXPECT_EQ(closed->reason, "no X11 display");
  EXPECT_FALSE(DecodeClosed(""));
  // The leading byte is the failed flag, so 2 is refused, as is an empty payload.
  EXPECT_FALSE(DecodeClosed("\2why"));
}

// Whatever arrives, the reader answers with a frame, a wait or a refusal, and never reads past its input.
TEST(EditorProtocolTest, RandomBytesNeverBreakTheReader)
{
  // The fixed seed makes all 2000 rounds the same on every run.
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round)
  {
    FrameReader reader(round % 2 ? Direction::kToHelper : Direction::kFromHelper);
    std::string bytes(random() % 64, '\0');
    for (char& b : bytes)
      b = static_cast<char>(random() % 8 == 0 ? random() % 8 : random());
    reader.Append(bytes.data(), bytes.size());
    std::size_t taken = 0;
    for (auto next = reader.Next(); std::holds_alternative<Frame>(next); next = reader.Next())
      taken += kFrameHeaderSize + std::get<Frame>(next).payload.size();
    EXPECT_LE(taken, bytes.size());
  }
}

}  // namespace
