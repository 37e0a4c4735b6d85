#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// A 128-bit identifier of rules and audit events, written in the canonical
// upper-case 8-4-4-4-12 form that blocking-rules.db stores.
class BlockUuid {
 public:
  BlockUuid() = default;
  explicit BlockUuid(std::array<std::uint8_t, 16> bytes) : m_bytes(bytes) {}

  // A fresh random (version 4) identifier.
  static BlockUuid random();
  // Accepts the hyphenated form in either case; anything else gives nothing.
  static std::optional<BlockUuid> parse(std::string_view text);

  std::string text() const;
  const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }

  friend bool operator==(const BlockUuid&, const BlockUuid&) = default;
  friend auto operator<=>(const BlockUuid&, const BlockUuid&) = default;

 private:
  std::array<std::uint8_t, 16> m_bytes{};
};

}  // namespace kelvra
