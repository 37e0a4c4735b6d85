#include "platform/browser_bridge/native_messaging.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/json_coding.h"

namespace kelvra::platform {

std::string frameNativeMessageText(std::string_view text) {
  if (text.size() > kMaxNativeMessageBytes)
    throw std::length_error("The message is larger than 1 MiB.");
  const auto length = static_cast<std::uint32_t>(text.size());
  std::string frame(sizeof length, '\0');
  std::memcpy(frame.data(), &length, sizeof length);
  frame += text;
  return frame;
}

std::string frameNativeMessage(const nlohmann::json& message) {
  // Invalid UTF-8 inside strings is replaced rather than thrown on: the
  // frame must always be valid.
  return frameNativeMessageText(
      message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void NativeMessageReader::append(std::string_view bytes) {
  if (m_lost) return;
  // Drop what has been taken before growing, so the buffer stays bounded
  // by one frame and one read.
  if (m_offset > 0 && m_offset >= m_buffer.size() / 2) {
    m_buffer.erase(0, m_offset);
    m_offset = 0;
  }
  m_buffer.append(bytes);
}

NativeMessageReader::Result NativeMessageReader::next() {
  Result result;
  if (m_lost) {
    result.status = Status::oversized;
    result.error = "The stream announced a message larger than 1 MiB.";
    return result;
  }
  std::uint32_t length = 0;
  if (buffered() < sizeof length) return result;
  std::memcpy(&length, m_buffer.data() + m_offset, sizeof length);
  if (length > kMaxNativeMessageBytes) {
    m_lost = true;
    m_buffer.clear();
    m_offset = 0;
    return next();
  }
  if (buffered() < sizeof length + length) return result;
  result = check(std::string_view(m_buffer.data() + m_offset + sizeof length, length));
  m_offset += sizeof length + length;
  if (m_offset == m_buffer.size()) {
    m_buffer.clear();
    m_offset = 0;
  }
  return result;
}

NativeMessageReader::Result NativeMessageReader::check(std::string_view body) {
  Result result;
  result.status = Status::malformed;
  // Before the parser builds anything.
  if (jsonNestsDeeperThan(body, kMaxNativeMessageDepth)) {
    result.error = "The message is nested more than " + std::to_string(kMaxNativeMessageDepth) +
                   " levels deep.";
    return result;
  }
  try {
    // The parser rejects invalid UTF-8 in strings as well as broken syntax.
    auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) {
      result.error = parsed.is_discarded() ? "The message is not valid UTF-8 JSON."
                                           : "The message is not a JSON object.";
      return result;
    }
    result.text.assign(body);
    result.message = std::move(parsed);
  } catch (const std::exception& error) {
    // Out of memory for a message within the limit: skipped like any other.
    result.message = nullptr;
    result.text.clear();
    result.error = std::string("The message could not be read: ") + error.what();
    return result;
  }
  result.status = Status::message;
  return result;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace kelvra::platform
