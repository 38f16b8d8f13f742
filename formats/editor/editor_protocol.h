#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The conversation between the plug-in and its editor helper process, one
// stream socket between them. Every frame is
//   [payload length: uint32, little-endian][type: uint8][payload]
// Each side accepts only the frame types of its own direction and only
// payloads up to kMaxPayload; anything else ends the conversation.
namespace tl::editor {

inline constexpr std::uint32_t kProtocolVersion = 2;
inline constexpr std::size_t kFrameHeaderSize = 5;
// Room for the page document and the longest script the plug-in evaluates (1 MiB), with margin.
inline constexpr std::uint32_t kMaxPayload = 16u << 20;
// Window sizes outside 1..kMaxSide are refused.
inline constexpr int kMaxSide = 16384;

enum class FrameType : std::uint8_t
{
  // Plug-in to helper.
  kHello = 1,               // HelloPayload; first frame, exactly once
  kLoadHtml = 2,            // the document's text
  kEvaluateScript = 3,      // script text, evaluated without waiting for a result
  kSetSize = 4,             // SizePayload
  kClose = 5,               // empty
  kEvaluateAndReturn = 6,   // uint32 request id + async function body (tests and benches)

  // Helper to plug-in.
  kNavigationFinished = 64, // one byte: 1 loaded, 0 failed
  kPageMessage = 65,        // the JSON text the page posted
  kHelperClosed = 66,       // ClosedPayload; the helper exits after it
  kEvaluationResult = 67,   // uint32 request id + uint8 ok + JSON result or error text
  kKeyboard = 68,           // one byte: 1 the page has taken the keyboard for a field, 0 given back
  kVisibility = 69,         // one byte: 1 the host's window is viewable, 0 hidden
};

enum class Direction
{
  kToHelper,
  kFromHelper,
};

bool IsFrameTypeOf(Direction direction, std::uint8_t type);

struct Frame
{
  FrameType type;
  std::string payload;
};

// Header and payload as they cross.
std::string EncodeFrame(FrameType type, std::string_view payload);

struct HelloPayload
{
  std::uint64_t parentWindow = 0;  // X11 window id; 0 = a top-level window of its own
  int width = 0;
  int height = 0;
};
std::string EncodeHello(const HelloPayload& hello);
std::optional<HelloPayload> DecodeHello(std::string_view payload);

// Why the helper closed: failed is false for an ordinary end (asked to, or the
// host's window went away), true when it could not go on.
struct ClosedPayload
{
  bool failed = false;
  std::string_view reason;
};
std::string EncodeClosed(bool failed, std::string_view reason);
std::optional<ClosedPayload> DecodeClosed(std::string_view payload);

struct SizePayload
{
  int width = 0;
  int height = 0;
};
std::string EncodeSize(int width, int height);
std::optional<SizePayload> DecodeSize(std::string_view payload);

struct EvaluationRequest
{
  std::uint32_t id = 0;
  std::string_view body;
};
std::string EncodeEvaluationRequest(std::uint32_t id, std::string_view body);
std::optional<EvaluationRequest> DecodeEvaluationRequest(std::string_view payload);

struct EvaluationResult
{
  std::uint32_t id = 0;
  bool ok = false;
  std::string_view text;  // JSON of the result when ok, else the error
};
std::string EncodeEvaluationResult(std::uint32_t id, bool ok, std::string_view text);
std::optional<EvaluationResult> DecodeEvaluationResult(std::string_view payload);

// Splits the bytes read from one direction into frames.
class FrameReader
{
public:
  struct NeedMore {};
  struct Error { std::string reason; };
  using Result = std::variant<Frame, NeedMore, Error>;

  explicit FrameReader(Direction direction) : mDirection(direction) {}

  void Append(const char* data, std::size_t size) { mBuffer.append(data, size); }
  // The next whole frame; after an Error the reader stays failed.
  Result Next();

private:
  Direction mDirection;
  std::string mBuffer;
  std::size_t mStart = 0;
  std::optional<std::string> mFailure;
};

}  // namespace tl::editor
