#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/base64.h"
#include "framework/page_message.h"
#include "framework/recording_web_view.h"
#include "plugin_test_support.h"

// One script call the plug-in evaluated in the page, taken apart.
struct PageCall
{
  std::string function;  // "SPVFD", "SCMFD", "SAMFD", ...
  std::vector<std::string> numbers;  // the arguments before the text, as printed
  std::optional<std::string> payload;  // the base64 text, decoded
  std::string base64;
};

inline std::string DecodeBase64(const std::string& text)
{
  std::string out(static_cast<std::size_t>(iplug::Base64DecodedSize(static_cast<int>(text.size()))), '\0');
  const int written = iplug::Base64DecodeInto(text, reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

inline std::string EncodeBase64(const std::string& text)
{
  return iplug::Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

// Parsed by hand: scripts run to tens of kilobytes, too long for std::regex.
inline PageCall ParseCall(const std::string& script)
{
  PageCall call;
  const std::size_t open = script.find('(');
  if (open == std::string::npos || script.empty() || script.back() != ')')
  {
    ADD_FAILURE() << "not a page call: " << script.substr(0, 80);
    return call;
  }
  call.function = script.substr(0, open);
  std::string arguments = script.substr(open + 1, script.size() - open - 2);
  const std::size_t quote = arguments.find('"');
  if (quote != std::string::npos)
  {
    if (quote < 2 || arguments.back() != '"' || arguments.compare(quote - 2, 2, ", ") != 0)
    {
      ADD_FAILURE() << "malformed text argument: " << script.substr(0, 80);
      return call;
    }
    call.base64 = arguments.substr(quote + 1, arguments.size() - quote - 2);
    call.payload = DecodeBase64(call.base64);
    arguments.resize(quote - 2);
  }
  std::size_t at = 0;
  while (at <= arguments.size() && !arguments.empty())
  {
    const std::size_t comma = arguments.find(", ", at);
    call.numbers.push_back(arguments.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos)
      break;
    at = comma + 2;
  }
  return call;
}

// The JSON object a page posts for SAMFUI (msgTag, ctrlTag -1, data in base64).
inline std::string SamfuiJSON(int msgTag, const std::string& data)
{
  return "{\"msg\":\"SAMFUI\",\"msgTag\":" + std::to_string(msgTag) + ",\"ctrlTag\":-1,\"data\":\"" +
         EncodeBase64(data) + "\"}";
}

// A plug-in opened by its host with its editor open on a recording web view.
// Page messages posted on the view reach the plug-in through the framework's
// parser; the arbitrary messages among them are also kept in `received`.
class EditorTest : public OpenedPluginTest
{
protected:
  struct Received
  {
    int msgTag;
    std::vector<uint8_t> data;
  };

  void SetUp() override
  {
    OpenedPluginTest::SetUp();
    OpenEditor();
  }

  void TearDown() override
  {
    if (mHost)
      mHost->CloseEditor();
  }

  void OpenEditor()
  {
    mView = std::make_unique<iplug::RecordingWebView>();
    mView->SetMessageHandler([this](const char* json) {
      if (const auto message = iplug::ParsePageMessage(json))
        if (const auto* samfui = std::get_if<iplug::SAMFUIMsg>(&*message))
          received.push_back({samfui->msgTag, samfui->data});
      mHost->DeliverPageMessage(json);
    });
    mHost->OpenEditor(*mView);
    mHost->EditorContentLoaded(true);
  }

  void Post(const std::string& json) { mView->PostMessageFromPage(json); }
  void PostRequest(int msgTag, const std::string& data) { Post(SamfuiJSON(msgTag, data)); }

  std::vector<PageCall> Calls() const
  {
    std::vector<PageCall> calls;
    for (const std::string& script : mView->Scripts())
      calls.push_back(ParseCall(script));
    return calls;
  }

  std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int i = 0; i < kNumParams; ++i)
      values.push_back(mHost->GetParameterValue(i));
    return values;
  }

  std::unique_ptr<iplug::RecordingWebView> mView;
  std::vector<Received> received;
};
