/*
 * Encodes and decodes the frames and payloads that pass between the plug-in and its editor helper,
 * with every integer little-endian. Encoders only lay out bytes, while decoders check sizes, flag
 * bytes and ranges and return nullopt for anything malformed. FrameReader collects raw socket
 * bytes through Append and hands out one whole frame per Next call. After the first bad header it
 * fails for good.
 */
#include "formats/editor/editor_protocol.h"

namespace tl::editor {

namespace {

constexpr std::string_view kHelloMagic = "TLED";

void PutU32(std::string& out, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

void PutU64(std::string& out, std::uint64_t value)
{
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// Builds the value from the highest byte down, so the byte at `at` ends up lowest; the caller must
// ensure that count bytes are there.
std::uint64_t GetLittleEndian(std::string_view bytes, std::size_t at, int count)
{
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

bool SideInRange(std::int64_t side) { return side >= 1 && side <= kMaxSide; }

}  // namespace

bool IsFrameTypeOf(Direction direction, std::uint8_t type)
{
  if (direction == Direction::kToHelper)
    return type >= static_cast<std::uint8_t>(FrameType::kHello) &&
           type <= static_cast<std::uint8_t>(FrameType::kEvaluateAndReturn);
  return type >= static_cast<std::uint8_t>(FrameType::kNavigationFinished) &&
         type <= static_cast<std::uint8_t>(FrameType::kVisibility);
}

std::string EncodeFrame(FrameType type, std::string_view payload)
{
  std::string out;
  out.reserve(kFrameHeaderSize + payload.size());
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  out.push_back(static_cast<char>(type));
  out.append(payload);
  return out;
}

// Twenty-four bytes: magic, version, parent window as 64 bits, then width and height.
std::string EncodeHello(const HelloPayload& hello)
{
  std::string out(kHelloMagic);
  PutU32(out, kProtocolVersion);
  PutU64(out, hello.parentWindow);
  PutU32(out, static_cast<std::uint32_t>(hello.width));
  PutU32(out, static_cast<std::uint32_t>(hello.height));
  return out;
}

std::optional<HelloPayload> DecodeHello(std::string_view payload)
{
  // A payload with another version is refused, so both sides must carry the same kProtocolVersion.
  if (payload.size() != 24 || payload.substr(0, 4) != kHelloMagic || GetLittleEndian(payload, 4, 4) != kProtocolVersion)
    return std::nullopt;
  // Sides are read as signed, so a value at or above 2^31 comes out negative and fails the range
  // check.
  const auto width = static_cast<std::int32_t>(GetLittleEndian(payload, 16, 4));
  const auto height = static_cast<std::int32_t>(GetLittleEndian(payload, 20, 4));
  if (!SideInRange(width) || !SideInRange(height))
    return std::nullopt;
  return HelloPayload{GetLittleEndian(payload, 8, 8), width, height};
}

std::string EncodeClosed(bool failed, std::string_view reason)
{
  std::string out(1, failed ? '\1' : '\0');
  out.append(reason);
  return out;
}

std::optional<ClosedPayload> DecodeClosed(std::string_view payload)
{
  // The flag byte must be 0 or 1, and the reason may be empty; the returned view points into
  // payload, which must outlive it.
  if (payload.empty() || static_cast<unsigned char>(payload[0]) > 1)
    return std::nullopt;
  return ClosedPayload{payload[0] == '\1', payload.substr(1)};
}

std::string EncodeSize(int width, int height)
{
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  return out;
}

std::optional<SizePayload> DecodeSize(std::string_view payload)
{
  if (payload.size() != 8)
    return std::nullopt;
  const auto width = static_cast<std::int32_t>(GetLittleEndian(payload, 0, 4));
  const auto height = static_cast<std::int32_t>(GetLittleEndian(payload, 4, 4));
  if (!SideInRange(width) || !SideInRange(height))
    return std::nullopt;
  return SizePayload{width, height};
}

std::string EncodeEvaluationRequest(std::uint32_t id, std::string_view body)
{
  std::string out;
  PutU32(out, id);
  out.append(body);
  return out;
}

std::optional<EvaluationRequest> DecodeEvaluationRequest(std::string_view payload)
{
  if (payload.size() < 4)
    return std::nullopt;
  // The body view also points into payload and lives only as long as it does.
  return EvaluationRequest{static_cast<std::uint32_t>(GetLittleEndian(payload, 0, 4)), payload.substr(4)};
}

std::string EncodeEvaluationResult(std::uint32_t id, bool ok, std::string_view text)
{
  std::string out;
  PutU32(out, id);
  out.push_back(ok ? '\1' : '\0');
  out.append(text);
  return out;
}

std::optional<EvaluationResult> DecodeEvaluationResult(std::string_view payload)
{
  // The id and the flag need five bytes, and a flag above 1 is refused.
  if (payload.size() < 5 || static_cast<unsigned char>(payload[4]) > 1)
    return std::nullopt;
  return EvaluationResult{static_cast<std::uint32_t>(GetLittleEndian(payload, 0, 4)), payload[4] == '\1',
                          payload.substr(5)};
}

FrameReader::Result FrameReader::Next()
{
  // A failure is sticky: later calls repeat it without looking at the buffer.
  if (mFailure)
    return Error{*mFailure};
  const std::string_view pending = std::string_view(mBuffer).substr(mStart);
  if (pending.size() < kFrameHeaderSize)
    return NeedMore{};
  const auto length = static_cast<std::uint32_t>(GetLittleEndian(pending, 0, 4));
  const auto type = static_cast<std::uint8_t>(pending[4]);
  // The header is judged before its payload arrives, so a bad type or length fails at once instead
  // of waiting for up to 4 GiB of bytes.
  if (!IsFrameTypeOf(mDirection, type))
    mFailure = "unknown frame type " + std::to_string(type);
  else if (length > kMaxPayload)
    mFailure = "frame of " + std::to_string(length) + " bytes is too long";
  if (mFailure)
    return Error{*mFailure};
  // e.g. a payload length of 10 needs 15 pending bytes before the frame is returned.
  if (pending.size() < kFrameHeaderSize + length)
    return NeedMore{};
  Frame frame{static_cast<FrameType>(type), std::string(pending.substr(kFrameHeaderSize, length))};
  // mStart moves past the consumed frame without copying the rest of the buffer.
  mStart += kFrameHeaderSize + length;
  // Drop consumed bytes once they outweigh what is left, so the buffer never grows without bound.
  if (mStart > mBuffer.size() / 2)
  {
    mBuffer.erase(0, mStart);
    mStart = 0;
  }
  return frame;
}

}  // namespace tl::editor
