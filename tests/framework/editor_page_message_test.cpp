/*
 * Table tests of ParsePageMessage: each case pairs a JSON text with a one-line description of the
 * parsed message, or "dropped". The tables cover messages the page sends, lenient readings of
 * unusual but acceptable input, and malformed input, and a last test feeds deeply nested text.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "framework/page_message.h"

namespace iplug {
namespace {

// One readable line per message, so a table can hold the expected results.
std::string Describe(const std::optional<PageMessage>& message)
{
  // An empty optional is a rejected message.
  if (!message)
    return "dropped";
  // std::visit needs the visitor to accept every alternative of PageMessage, so adding a message
  // type requires an overload here.
  struct Visitor
  {
    std::string operator()(const SPVFUIMsg& m) const
    {
      // std::to_string prints six decimals, so 0.75 is written as 0.750000.
      return "SPVFUI " + std::to_string(m.paramIdx) + " " + std::to_string(m.value);
    }
    std::string operator()(const BPCFUIMsg& m) const { return "BPCFUI " + std::to_string(m.paramIdx); }
    std::string operator()(const EPCFUIMsg& m) const { return "EPCFUI " + std::to_string(m.paramIdx); }
    std::string operator()(const SAMFUIMsg& m) const
    {
      std::string text = "SAMFUI " + std::to_string(m.msgTag) + " " + std::to_string(m.ctrlTag) + " [";
      for (const uint8_t byte : m.data)
        text += byte == 0 ? std::string("\\0") : std::string(1, static_cast<char>(byte));
      return text + "]";
    }
    std::string operator()(const SMMFUIMsg& m) const
    {
      return "SMMFUI " + std::to_string(m.status) + " " + std::to_string(m.data1) + " " + std::to_string(m.data2);
    }
  };
  return std::visit(Visitor{}, *message);
}

struct Case
{
  std::string_view json;
  std::string_view expected;
};

// A throw stops this loop at the first bad case through ASSERT_NO_THROW, while a wrong description
// is reported and the loop goes on.
void ExpectAll(const Case* begin, const Case* end)
{
  for (const Case* c = begin; c != end; ++c)
  {
    std::optional<PageMessage> message;
    ASSERT_NO_THROW(message = ParsePageMessage(c->json)) << c->json;
    EXPECT_EQ(Describe(message), c->expected) << c->json;
  }
}

TEST(ParsePageMessage, MessagesThePageSends)
{
  // Key order and whitespace do not matter. A fractional MIDI byte of 127.9 is truncated to 127,
  // and "MA==" (4 characters) gives 3 bytes: the decoded byte followed by two zeros.
  const Case cases[] = {
    {R"({"msg":"SPVFUI","paramIdx":13,"value":0.75})", "SPVFUI 13 0.750000"},
    {"{\n  \"value\" : 0.25,\n  \"paramIdx\" : 0,\n  \"msg\" : \"SPVFUI\"\n}", "SPVFUI 0 0.250000"},
    {R"({"msg":"SPVFUI","paramIdx":1,"value":1})", "SPVFUI 1 1.000000"},
    {R"({"msg":"BPCFUI","paramIdx":4})", "BPCFUI 4"},
    {R"({"msg":"EPCFUI","paramIdx":4})", "EPCFUI 4"},
    {R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":0})", "SMMFUI 144 60 0"},
    {R"({"msg":"SMMFUI","statusByte":255,"dataByte1":0,"dataByte2":127.9})", "SMMFUI 255 0 127"},
    // A payload of L base64 characters arrives as floor(3L/4) bytes: one zero per "=".
    {R"({"msg":"SAMFUI","msgTag":101,"ctrlTag":-1,"data":"YWJj"})", "SAMFUI 101 -1 [abc]"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"RW1wdHk="})", "SAMFUI 100 -1 [Empty\\0]"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"MA=="})", "SAMFUI 100 -1 [0\\0\\0]"},
    {R"({"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":"Rml4IHRoZSBraWNr"})", "SAMFUI 102 -1 [Fix the kick]"},
    {R"({"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":"QmV0dGVyIGJhc3M="})", "SAMFUI 102 -1 [Better bass\\0]"},
    {R"({"msg":"SAMFUI","msgTag":999,"ctrlTag":-1,"data":"eyJkYXJrIjoiMiJ9"})", R"(SAMFUI 999 -1 [{"dark":"2"}])"},
    {R"({"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":""})", "SAMFUI 102 -1 []"},
    {R"({"msg":"SAMFUI","msgTag":-99,"ctrlTag":7,"data":"YWJj"})", "SAMFUI -99 7 [abc]"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

// Decisions for what the page never sends but a message could still hold.
TEST(ParsePageMessage, LenientReadings)
{
  // A missing ctrlTag becomes -1. Fractions are truncated toward zero (2.9 becomes 2, -2.9 becomes
  // -2), the int limits are accepted, 2147483647.5 truncates to the maximum, and exponents are
  // allowed. The value is not range-checked, extra keys are ignored, and a leading byte order mark
  // is skipped. "YWJj!!!!" is 8 characters, so it gives 6 bytes, of which 3 are decoded and 3 stay
  // zero; "A" gives floor(3/4) = 0 bytes.
  const Case cases[] = {
    {R"({"msg":"SAMFUI","msgTag":100,"data":"YWJj"})", "SAMFUI 100 -1 [abc]"},  // no ctrlTag: the page's -1
    {R"({"msg":"BPCFUI","paramIdx":2.9})", "BPCFUI 2"},                       // fractions cut toward zero
    {R"({"msg":"EPCFUI","paramIdx":-2.9})", "EPCFUI -2"},
    {R"({"msg":"BPCFUI","paramIdx":2147483647})", "BPCFUI 2147483647"},
    {R"({"msg":"BPCFUI","paramIdx":-2147483648})", "BPCFUI -2147483648"},
    {R"({"msg":"BPCFUI","paramIdx":2147483647.5})", "BPCFUI 2147483647"},
    {R"({"msg":"BPCFUI","paramIdx":1e2})", "BPCFUI 100"},
    {R"({"msg":"SPVFUI","paramIdx":3,"value":7.5})", "SPVFUI 3 7.500000"},  // range is the receiver's
    {R"({"msg":"BPCFUI","paramIdx":1,"extra":[1,{"a":null}]})", "BPCFUI 1"},
    // Decoding stops at the first character outside the alphabet; the rest stays zero.
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"YWJj!!!!"})", "SAMFUI 100 -1 [abc\\0\\0\\0]"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"A"})", "SAMFUI 100 -1 []"},
    {"\xEF\xBB\xBF{\"msg\":\"BPCFUI\",\"paramIdx\":1}", "BPCFUI 1"},  // byte order mark
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(ParsePageMessage, MalformedMessagesAreDropped)
{
  // The input must be exactly one JSON object: no trailing text, comments, single quotes, NaN,
  // Infinity or invalid UTF-8. The name is matched exactly, including case and trailing spaces,
  // and SSMFUI is not handled. Every required key must be present with a number or string as
  // appropriate, never coerced. Indexes and tags must fit in an int, MIDI bytes must be in 0..255,
  // and values that overflow to infinity are rejected.
  const Case cases[] = {
    // Not JSON, or not one object.
    {"", "dropped"},
    {"not json", "dropped"},
    {"{", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":1)", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":1} trailing)", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":1}{"msg":"BPCFUI","paramIdx":2})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":1 /* comment */})", "dropped"},
    {R"({'msg':'BPCFUI','paramIdx':1})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":NaN})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":Infinity})", "dropped"},
    {"{\"msg\":\"SAMFUI\",\"msgTag\":100,\"data\":\"\xff\xfe\"}", "dropped"},  // invalid UTF-8
    {"null", "dropped"},
    {"42", "dropped"},
    {R"("SPVFUI")", "dropped"},
    {"[]", "dropped"},
    {R"([{"msg":"BPCFUI","paramIdx":1}])", "dropped"},
    // No handled "msg".
    {"{}", "dropped"},
    {R"({"paramIdx":1,"value":0.5})", "dropped"},
    {R"({"msg":5,"paramIdx":1})", "dropped"},
    {R"({"msg":null,"paramIdx":1})", "dropped"},
    {R"({"msg":["BPCFUI"],"paramIdx":1})", "dropped"},
    {R"({"msg":{"msg":"BPCFUI"},"paramIdx":1})", "dropped"},
    {R"({"msg":"bpcfui","paramIdx":1})", "dropped"},
    {R"({"msg":"BPCFUI ","paramIdx":1})", "dropped"},
    {R"({"msg":"SSMFUI","data":0})", "dropped"},
    // Missing keys.
    {R"({"msg":"SPVFUI","paramIdx":1})", "dropped"},
    {R"({"msg":"SPVFUI","value":0.5})", "dropped"},
    {R"({"msg":"BPCFUI"})", "dropped"},
    {R"({"msg":"EPCFUI"})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100})", "dropped"},
    {R"({"msg":"SAMFUI","ctrlTag":-1,"data":"YWJj"})", "dropped"},
    {R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60})", "dropped"},
    // Wrong types.
    {R"({"msg":"SPVFUI","paramIdx":1,"value":"0.5"})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":1,"value":true})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":1,"value":null})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":1,"value":[0.5]})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":"1","value":0.5})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":false,"value":0.5})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":{"paramIdx":1}})", "dropped"},
    {R"({"msg":"EPCFUI","paramIdx":[1]})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":0})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":null})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":["YWJj"]})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":{"a":"YWJj"}})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":"100","ctrlTag":-1,"data":"YWJj"})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":"-1","data":"YWJj"})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":null,"data":"YWJj"})", "dropped"},
    {R"({"msg":"SMMFUI","statusByte":"144","dataByte1":60,"dataByte2":0})", "dropped"},
    // Numbers that do not fit.
    {R"({"msg":"BPCFUI","paramIdx":2147483648})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":-2147483649})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":18446744073709551615})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":-9223372036854775808})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":123456789012345678901234567890})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":1e300})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":-1e300})", "dropped"},
    {R"({"msg":"BPCFUI","paramIdx":1e400})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":1,"value":1e400})", "dropped"},
    {R"({"msg":"SPVFUI","paramIdx":1,"value":-1e400})", "dropped"},
    {R"({"msg":"SAMFUI","msgTag":4294967296,"ctrlTag":-1,"data":"YWJj"})", "dropped"},
    {R"({"msg":"SMMFUI","statusByte":256,"dataByte1":60,"dataByte2":0})", "dropped"},
    {R"({"msg":"SMMFUI","statusByte":144,"dataByte1":-1,"dataByte2":0})", "dropped"},
  };
  ExpectAll(std::begin(cases), std::end(cases));
}

TEST(ParsePageMessage, DeepNestingIsDroppedWithoutExhaustingTheStack)
{
  // 200,000 levels of arrays, 100,000 levels used as a parameter index, and 200,000 unclosed
  // objects. Each must be dropped without a throw or stack exhaustion, whether the nesting is
  // balanced or not.
  const std::string arrays = std::string(200000, '[') + std::string(200000, ']');
  const std::string objects = "{\"msg\":\"BPCFUI\",\"paramIdx\":" + std::string(100000, '[') + "1" + std::string(100000, ']') + "}";
  const std::string unclosed = std::string(200000, '{');
  for (const std::string* text : {&arrays, &objects, &unclosed})
  {
    std::optional<PageMessage> message;
    ASSERT_NO_THROW(message = ParsePageMessage(*text));
    EXPECT_FALSE(message.has_value());
  }
}

}  // namespace
}  // namespace iplug
