#include "platform/browser_bridge/native_messaging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kelvra::platform {
namespace {

std::string rawFrame(std::string_view body) {
  const auto length = static_cast<std::uint32_t>(body.size());
  std::string frame(sizeof length, '\0');
  std::memcpy(frame.data(), &length, sizeof length);
  return frame + std::string(body);
}

TEST(NativeMessagingTest, MessagesComeOutWholeHoweverTheBytesArrive) {
  const std::string stream =
      frameNativeMessage({{"type", "tab"}, {"url", "https://example.com/ü"}}) +
      frameNativeMessage({{"type", "hello"}});
  // One byte at a time: nothing until a frame is complete.
  NativeMessageReader reader;
  std::vector<nlohmann::json> seen;
  for (char byte : stream) {
    reader.append(std::string_view(&byte, 1));
    for (auto next = reader.next(); next.status == NativeMessageReader::Status::message;
         next = reader.next()) {
      seen.push_back(next.message);
    }
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["url"], "https://example.com/ü");
  EXPECT_EQ(seen[1]["type"], "hello");
  EXPECT_EQ(reader.buffered(), 0u);

  // Both in one piece.
  NativeMessageReader whole;
  whole.append(stream);
  EXPECT_EQ(whole.next().message["type"], "tab");
  EXPECT_EQ(whole.next().message["type"], "hello");
  EXPECT_EQ(whole.next().status, NativeMessageReader::Status::needMore);
}

TEST(NativeMessagingTest, MalformedMessagesAreSkippedAndTheStreamGoesOn) {
  const std::string invalidUtf8 = "{\"url\":\"\xff\xfe\"}";
  for (const std::string& body : {std::string("not json"), std::string("[1,2]"),
                                  std::string("\"text\""), invalidUtf8, std::string("{\"a\":")}) {
    SCOPED_TRACE(body);
    NativeMessageReader reader;
    reader.append(rawFrame(body) + frameNativeMessage({{"type", "tab"}}));
    EXPECT_EQ(reader.next().status, NativeMessageReader::Status::malformed);
    const auto after = reader.next();
    ASSERT_EQ(after.status, NativeMessageReader::Status::message);
    EXPECT_EQ(after.message["type"], "tab");
  }
}

TEST(NativeMessagingTest, NestingIsBoundedBeforeParsingAndTheTextIsKeptAsItCame) {
  const auto nested = [](std::size_t depth) {
    return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  // Brackets inside strings, escaped quotes included, are text.
  const std::string quoted = R"({"s":"[[[[\"{{{{","t":"\\"})";
  const std::string exponents = R"({"n":[1e5,2E-3,0.5e+10]})";
  struct Case {
    std::string body;
    NativeMessageReader::Status status;
  };
  const std::vector<Case> cases = {
      {nested(kMaxNativeMessageDepth), NativeMessageReader::Status::message},
      {nested(kMaxNativeMessageDepth + 1), NativeMessageReader::Status::malformed},
      {nested(400'000), NativeMessageReader::Status::malformed},
      {"{\"s\":\"" + std::string(1000, '[') + "\"}", NativeMessageReader::Status::message},
      {quoted, NativeMessageReader::Status::message},
      {exponents, NativeMessageReader::Status::message},
  };
  for (const auto& [body, status] : cases) {
    SCOPED_TRACE(body.substr(0, 80));
    NativeMessageReader reader;
    reader.append(rawFrame(body) + frameNativeMessage({{"type", "tab"}}));
    const auto first = reader.next();
    EXPECT_EQ(first.status, status);
    if (status == NativeMessageReader::Status::message) {
      EXPECT_EQ(first.text, body);
    }
    const auto after = reader.next();
    ASSERT_EQ(after.status, NativeMessageReader::Status::message);
    EXPECT_EQ(after.message["type"], "tab");
  }
}

TEST(NativeMessagingTest, AnOversizedLengthLosesTheStream) {
  NativeMessageReader reader;
  const auto length = static_cast<std::uint32_t>(kMaxNativeMessageBytes + 1);
  std::string header(sizeof length, '\0');
  std::memcpy(header.data(), &length, sizeof length);
  reader.append(header);
  EXPECT_EQ(reader.next().status, NativeMessageReader::Status::oversized);
  // Whatever follows cannot be framed any more.
  reader.append(frameNativeMessage({{"type", "tab"}}));
  EXPECT_EQ(reader.next().status, NativeMessageReader::Status::oversized);

  // The limit itself passes; one byte more is refused when writing too.
  const std::string padding(kMaxNativeMessageBytes - std::string(R"({"p":""})").size(), 'x');
  const auto atLimit = frameNativeMessage({{"p", padding}});
  NativeMessageReader limit;
  limit.append(atLimit);
  EXPECT_EQ(limit.next().status, NativeMessageReader::Status::message);
  EXPECT_THROW(frameNativeMessage({{"p", padding + "x"}}), std::length_error);
}

}  // namespace
}  // namespace kelvra::platform
