#include "blocking/enforcement/domain_block_hosts_file.h"

#include <vector>

#include "blocking/enforcement/domain_block_helper.h"
#include "blocking/internal/text.h"

namespace kelvra::DomainBlockHostsFile {
namespace {

// Decodes one scalar starting at i (input already valid UTF-8).
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    length = 1;
    return c;
  }
  length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  char32_t value = c & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length && i + k < s.size(); ++k) {
    value = (value << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  return value;
}

bool isSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x85 || internal::isWhiteSpace(c);
}

std::vector<std::string> whiteSpaceFields(std::string_view line) {
  std::vector<std::string> fields;
  std::string current;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    const char32_t c = decodeAt(line, i, length);
    if (isSpace(c)) {
      if (!current.empty()) fields.push_back(std::move(current));
      current.clear();
    } else {
      current.append(line.substr(i, length));
    }
    i += length;
  }
  if (!current.empty()) fields.push_back(std::move(current));
  return fields;
}

std::string trimBoth(std::string_view text) {
  return internal::trimWhiteSpace(text);
}

// Drops the header lines that follow a stray begin marker; they are ours.
void eraseStrayBegin(std::string& text, std::size_t position, std::string_view beginMarker) {
  text.erase(position, beginMarker.size());
  while (position < text.size() && text[position] == '\n') {
    const std::size_t lineStart = position + 1;
    const std::string_view rest(text.data() + lineStart, text.size() - lineStart);
    if (!rest.starts_with("# Managed by kelvra") && !rest.starts_with("# Generated at ")) break;
    const auto lineEnd = text.find('\n', lineStart);
    text.erase(lineStart - 1,
               (lineEnd == std::string::npos ? text.size() : lineEnd) - (lineStart - 1));
  }
}

std::string withoutOwnedBlocks(std::string text, const DomainBlockHostsMarkers& markers) {
  for (;;) {
    const auto begin = text.find(markers.begin);
    if (begin == std::string::npos) break;
    const auto end = text.find(markers.end, begin + markers.begin.size());
    if (end == std::string::npos) {
      // A damaged file: keep the user's lines after the stray marker and only
      // drop the marker (with our header lines) so later reads are clean.
      eraseStrayBegin(text, begin, markers.begin);
      continue;
    }
    text.erase(begin, end + markers.end.size() - begin);
  }
  std::string compacted;
  compacted.reserve(text.size());
  std::size_t run = 0;
  for (char c : text) {
    if (c == '\n') {
      if (++run > 2) continue;
    } else {
      run = 0;
    }
    compacted.push_back(c);
  }
  return trimmingTrailingWhitespace(compacted);
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t minimum;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (i + length > s.size()) return false;
    char32_t value = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string text(const std::optional<std::string>& bytes) {
  if (!bytes) return {};
  if (bytes->size() > maximumHostsFileSize) {
    throw DomainBlockHelperError::hostsFileTooLarge(bytes->size());
  }
  if (!isValidUtf8(*bytes)) throw DomainBlockHelperError::hostsFileNotUTF8();
  return *bytes;
}

DomainBlockOwnedHostsBlock ownedBlock(const std::optional<std::string>& bytes,
                                      const DomainBlockHostsMarkers& markers) {
  const std::string contents = text(bytes);
  std::vector<std::set<DomainBlockHostEntry>> blocks;
  std::size_t position = 0;
  for (;;) {
    const auto begin = contents.find(markers.begin, position);
    if (begin == std::string::npos) break;
    const auto bodyStart = begin + markers.begin.size();
    const auto end = contents.find(markers.end, bodyStart);
    if (end == std::string::npos) return {DomainBlockOwnedHostsBlock::Kind::malformed, {}};
    blocks.push_back(entries(std::string_view(contents).substr(bodyStart, end - bodyStart)));
    position = end + markers.end.size();
  }
  if (blocks.empty()) return {};
  if (blocks.size() > 1) return {DomainBlockOwnedHostsBlock::Kind::malformed, {}};
  return {DomainBlockOwnedHostsBlock::Kind::entries, std::move(blocks.front())};
}

std::set<DomainBlockHostEntry> entries(std::string_view body) {
  std::set<DomainBlockHostEntry> result;
  std::size_t start = 0;
  for (;;) {
    const auto newline = body.find('\n', start);
    const std::string line = trimBoth(
        body.substr(start, newline == std::string_view::npos ? body.npos : newline - start));
    if (!line.empty() && line.front() != '#') {
      auto fields = whiteSpaceFields(line);
      if (fields.size() >= 2) result.insert({std::move(fields[0]), std::move(fields[1])});
    }
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return result;
}

std::string removingOwnedBlock(const std::optional<std::string>& bytes,
                               const DomainBlockHostsMarkers& markers) {
  std::string remaining = withoutOwnedBlocks(text(bytes), markers);
  if (!remaining.empty()) remaining += "\n";
  return remaining;
}

std::string replacingOwnedBlock(const std::optional<std::string>& bytes, std::string_view block,
                                const DomainBlockHostsMarkers& markers) {
  std::string result = withoutOwnedBlocks(text(bytes), markers);
  if (!result.empty()) result += "\n\n";
  result += trimmingTrailingWhitespace(block);
  result += "\n";
  return result;
}

std::string trimmingTrailingWhitespace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t length = 0;
    if (!isSpace(decodeAt(text, start, length))) break;
    end = start;
  }
  return std::string(text.substr(0, end));
}

}  // namespace kelvra::DomainBlockHostsFile

bool kelvra::DomainBlockHostsFile::ownedBlockNeedsRewrite(
    const DomainBlockOwnedHostsBlock& owned, const std::vector<DomainBlockHostEntry>& wanted,
    bool removeAll) {
  switch (owned.kind) {
    case DomainBlockOwnedHostsBlock::Kind::absent:
      return !removeAll && !wanted.empty();
    case DomainBlockOwnedHostsBlock::Kind::malformed:
      return true;
    case DomainBlockOwnedHostsBlock::Kind::entries:
      return removeAll ||
             owned.entries != std::set<DomainBlockHostEntry>(wanted.begin(), wanted.end());
  }
  return true;
}
