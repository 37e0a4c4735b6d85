#include "platform/browser_bridge/native_messaging.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace kelvra::platform {

std::string frameNativeMessage(const nlohmann::json& message) {
  // Invalid UTF-8 inside strings is replaced rather than thrown on: the
  // frame must always be valid.
  const std::string text = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > kMaxNativeMessageBytes) throw std::length_error("The message is larger than 1 MiB.");
  const auto length = static_cast<std::uint32_t>(text.size());
  std::string frame(sizeof length, '\0');
  std::memcpy(frame.data(), &length, sizeof length);
  frame += text;
  return frame;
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
  const std::string_view body(m_buffer.data() + m_offset + sizeof length, length);
  m_offset += sizeof length + length;
  if (m_offset == m_buffer.size()) {
    m_buffer.clear();
    m_offset = 0;
  }
  // The parser rejects invalid UTF-8 in strings as well as broken syntax.
  auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    result.status = Status::malformed;
    result.error = parsed.is_discarded() ? "The message is not valid UTF-8 JSON." : "The message is not a JSON object.";
    return result;
  }
  result.status = Status::message;
  result.message = std::move(parsed);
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
