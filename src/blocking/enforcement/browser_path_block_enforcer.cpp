#include "blocking/enforcement/browser_path_block_enforcer.h"

#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>
#include <utility>

#include "base/log.h"
#include "blocking/block_target_rules.h"
#include "blocking/block_uuid.h"

namespace kelvra {
namespace {

// clang-format off
constexpr const char* kPageHead =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Blocked by kelvra</title><style>"
    "body{font-family:-apple-system,BlinkMacSystemFont,sans-serif;background:#111;color:#f4f4f5;"
        "display:grid;place-items:center;min-height:100vh;margin:0}"
    ".card{max-width:640px;padding:40px;border:1px solid #3f3f46;border-radius:20px;"
        "background:#18181b}"
    "h1{font-size:32px;margin:0 0 12px}"
    "p{color:#a1a1aa;font-size:17px;line-height:1.45}"
    ".target{color:#a78bfa;font-family:ui-monospace,SFMono-Regular,monospace}"
    "</style></head><body><main class=\"card\"><h1>Blocked by kelvra</h1>"
    "<p><span class=\"target\">";
// clang-format on

constexpr const char* kPagePrefix = "data:text/html;charset=utf-8,";

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme of an absolute address, lower-cased; nothing when the text does
// not begin with one.
std::optional<std::string> schemeOf(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(address[0]))
    return std::nullopt;
  std::string scheme;
  for (char c : address.substr(0, colon)) {
    const bool allowed =
        isAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!allowed) return std::nullopt;
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

BrowserPathBlockEnforcer::BrowserPathBlockEnforcer(
    std::shared_ptr<const BlockRuleStore> store, std::shared_ptr<BrowserURLControlling> controller,
    const Clock& clock, double throttleInterval, ShortTimeFormatter shortTime)
    : m_store(std::move(store)),
      m_engine(m_store),
      m_controller(std::move(controller)),
      m_clock(clock),
      m_throttleInterval(throttleInterval),
      m_shortTime(shortTime ? std::move(shortTime) : ShortTimeFormatter(defaultShortTime)) {}

bool BrowserPathBlockEnforcer::isPathBlock(const ActiveBlock& block) {
  if (!isWebsitePathTarget(block.state.target.type, block.state.target.value)) return false;
  return !block.rule || (block.rule->enabled &&
                         block.rule->enforcementMode == BlockEnforcementMode::domainNetwork);
}

std::vector<ActiveBlock> BrowserPathBlockEnforcer::pathBlocks(
    const std::vector<ActiveBlock>& activeBlocks) {
  std::vector<ActiveBlock> kept;
  for (const auto& block : activeBlocks) {
    if (isPathBlock(block)) kept.push_back(block);
  }
  return kept;
}

std::optional<ActiveBlock> BrowserPathBlockEnforcer::matchingPathBlock(
    const std::string& address, const std::vector<ActiveBlock>& blocks) {
  const auto scheme = schemeOf(address);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  std::set<std::pair<BlockTargetType, std::string>> candidates;
  try {
    for (auto& target : websiteTargetCandidates(address)) {
      candidates.emplace(target.type, std::move(target.value));
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  for (const auto& block : blocks) {
    if (candidates.count({block.state.target.type, block.state.target.value})) return block;
  }
  return std::nullopt;
}

bool BrowserPathBlockEnforcer::shouldRedirect(const std::string& key, double now) const {
  std::lock_guard lock(m_lock);
  const auto found = m_lastRedirectByKey.find(key);
  if (found == m_lastRedirectByKey.end()) return true;
  return now - found->second >= m_throttleInterval;
}

void BrowserPathBlockEnforcer::noteRedirect(const std::string& key, double now) {
  std::lock_guard lock(m_lock);
  // Entries past the interval no longer throttle anything; dropping them
  // keeps the table as small as the set of recently blocked addresses.
  for (auto it = m_lastRedirectByKey.begin(); it != m_lastRedirectByKey.end();) {
    it = now - it->second >= m_throttleInterval ? m_lastRedirectByKey.erase(it) : std::next(it);
  }
  m_lastRedirectByKey[key] = now;
}

std::string BrowserPathBlockEnforcer::htmlEscaped(std::string_view text) {
  std::string escaped(text);
  replaceAll(escaped, "&", "&amp;");
  replaceAll(escaped, "<", "&lt;");
  replaceAll(escaped, ">", "&gt;");
  replaceAll(escaped, "\"", "&quot;");
  replaceAll(escaped, "'", "&#39;");
  return escaped;
}

std::string BrowserPathBlockEnforcer::blockedPageHTML(const std::string& target,
                                                      const std::string& message) {
  return std::string(kPageHead) + htmlEscaped(target) + "</span></p><p>" + htmlEscaped(message) +
         "</p></main></body></html>";
}

std::optional<std::string> BrowserPathBlockEnforcer::percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 2);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) return std::nullopt;
    const bool keep = c == '-' || c == '.' || c == '_' || c == '~' ||
                      (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
    if (keep) {
      encoded.append(
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
      continue;
    }
    for (std::int32_t i = start; i < at; ++i) {
      encoded += '%';
      encoded += kHex[bytes[i] >> 4];
      encoded += kHex[bytes[i] & 0x0F];
    }
  }
  return encoded;
}

std::string BrowserPathBlockEnforcer::defaultShortTime(double secondsSince1970) {
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = udat_open(UDAT_SHORT, UDAT_NONE, nullptr, nullptr, -1, nullptr, 0, &status);
  if (U_FAILURE(status) || !format) return BlockPolicyEngine::formatDate(secondsSince1970);
  UChar buffer[128];
  const auto length = udat_format(format, secondsSince1970 * 1000.0, buffer, 128, nullptr, &status);
  udat_close(format);
  if (U_FAILURE(status) || length <= 0 || length >= 128)
    return BlockPolicyEngine::formatDate(secondsSince1970);
  char utf8[512];
  std::int32_t utf8Length = 0;
  u_strToUTF8(utf8, sizeof utf8, &utf8Length, buffer, length, &status);
  if (U_FAILURE(status) || utf8Length >= static_cast<std::int32_t>(sizeof utf8)) {
    return BlockPolicyEngine::formatDate(secondsSince1970);
  }
  return std::string(utf8, static_cast<std::size_t>(utf8Length));
}

std::string BrowserPathBlockEnforcer::blockedPageURL(const std::string& target,
                                                     double blockedUntil) const {
  const std::string message =
      isIndefiniteBlockEnd(blockedUntil)
          ? std::string("This website path is blocked until you turn it off in kelvra.")
          : "This website path is blocked until " + m_shortTime(blockedUntil) + ".";
  const auto encoded = percentEncoded(blockedPageHTML(target, message));
  return std::string(kPagePrefix) + (encoded ? *encoded : std::string("Blocked%20by%20kelvra"));
}

void BrowserPathBlockEnforcer::recordAudit(const BrowserPathBlockEnforcementResult& result) const {
  BlockAuditEvent event;
  event.id = BlockUuid::random();
  event.timestamp = result.redirectedAt;
  event.kind = BlockAuditEventKind::blockDenied;
  event.target = result.matchedTarget;
  event.ruleID = result.activeBlock.state.ruleID;
  event.message = "Browser path block enforcement applied";
  event.metadata = {
      {"browser", result.context.appName},
      {"currentURL", result.currentURL},
      {"didRedirect", result.didRedirect ? "true" : "false"},
      {"blockedUntil", BlockPolicyEngine::formatNumber(result.activeBlock.effectiveBlockedUntil)},
      {"error", result.errorDescription.value_or("")},
  };
  m_store->insertAuditEvent(event);
}

bool BrowserPathBlockEnforcer::canScriptAnyBrowser() const { return m_controller->canScriptAnyBrowser(); }

std::vector<ActiveBlock> BrowserPathBlockEnforcer::activePathBlocks() const {
  const double date = m_clock.secondsSince1970();
  return pathBlocks(
      BlockPolicyEngine::activeBlocks(m_store->fetchRules(true), m_store->fetchStates(), date));
}

std::optional<BrowserPathBlockEnforcementResult>
BrowserPathBlockEnforcer::evaluateFrontmostBrowser() {
  const double date = m_clock.secondsSince1970();
  std::optional<BrowserPathBlockContext> context;
  std::string address;
  std::optional<ActiveBlock> match;
  try {
    m_engine.clearExpiredBlocks(date);
    const auto rules = m_store->fetchRules(true);
    const auto states = m_store->fetchStates();
    const auto blocks = pathBlocks(BlockPolicyEngine::activeBlocks(rules, states, date));
    // Browsers are only asked when something could match: an idle system
    // never talks to them.
    if (blocks.empty()) return std::nullopt;
    context = m_controller->frontmostBrowserContext();
    if (!context) return std::nullopt;
    const auto read = m_controller->currentURL(context->appName, context->scriptKind);
    if (!read || read->empty()) return std::nullopt;
    address = *read;
    match = matchingPathBlock(address, blocks);
    if (!match) return std::nullopt;
  } catch (const std::exception& error) {
    logLine(kLogComponent, std::string("Failed to evaluate browser path block: ") + error.what(),
            LogLevel::Error);
    return std::nullopt;
  }

  BrowserPathBlockEnforcementResult result;
  result.context = *context;
  result.matchedTarget = match->state.target;
  result.activeBlock = *match;
  result.currentURL = address;
  result.redirectedAt = date;

  const std::string key =
      context->bundleIdentifier + "|" + match->state.target.value + "|" + address;
  if (!shouldRedirect(key, date)) return result;

  try {
    m_controller->setURL(blockedPageURL(match->state.target.value, match->effectiveBlockedUntil),
                         context->appName, context->scriptKind);
    result.didRedirect = true;
  } catch (const std::exception& error) {
    // A browser that refuses is throttled like one that obeys, so it is not
    // asked again every second.
    result.errorDescription = error.what();
  }
  noteRedirect(key, date);
  try {
    recordAudit(result);
  } catch (const std::exception&) {
    // The redirect stands without its audit row.
  }
  return result;
}

}  // namespace kelvra
