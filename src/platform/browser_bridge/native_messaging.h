#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kelvra::platform {

// The browsers' native messaging framing, used on both legs of the bridge
// (browser ↔ host on the host's standard streams, host ↔ application on the
// bridge socket): a 32-bit length in this machine's byte order, then that
// many bytes of UTF-8 JSON. Only JSON objects of at most 1 MiB, nested at
// most kMaxNativeMessageDepth deep, pass.
inline constexpr std::size_t kMaxNativeMessageBytes = 1024 * 1024;
// Far more than any message of the bridge needs, and shallow enough that
// nothing that walks a message recursively (copying, dumping) can run out
// of stack.
inline constexpr std::size_t kMaxNativeMessageDepth = 64;

// The frame of one message. Throws std::length_error when the text is longer
// than kMaxNativeMessageBytes.
std::string frameNativeMessage(const nlohmann::json& message);
// The frame of a message's text as it is (a checked message's `text`, so it
// is relayed byte for byte). Throws std::length_error like the above.
std::string frameNativeMessageText(std::string_view text);

// Cuts a byte stream into messages, whatever the pieces it arrives in.
class NativeMessageReader {
 public:
  enum class Status {
    message,    // `message` holds the next message
    needMore,   // no whole frame yet
    malformed,  // a whole frame that is not a UTF-8 JSON object (or is nested too deep); skipped
    oversized,  // the announced length is over the limit; the stream is lost
  };
  struct Result {
    Status status = Status::needMore;
    nlohmann::json message;
    std::string text;  // the message's bytes as they arrived
    std::string error;
  };

  void append(std::string_view bytes);
  // The next message. After `oversized` the frame boundary is unknown, so
  // every later call reports `oversized` again: the caller closes the stream.
  // Never throws on what the stream holds.
  Result next();
  // Bytes received but not yet taken as a message.
  std::size_t buffered() const { return m_buffer.size() - m_offset; }

 private:
  static Result check(std::string_view body);

  std::string m_buffer;
  std::size_t m_offset = 0;
  bool m_lost = false;
};

// Writes all of `bytes` to a blocking descriptor; false when the other end
// is gone.
bool writeAll(int fd, std::string_view bytes);

}  // namespace kelvra::platform
