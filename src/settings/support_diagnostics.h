#pragma once

#include <string>

namespace kelvra::settings {

// What the support draft reports; empty version or build read "Unknown".
struct SupportDiagnostics {
  std::string version;
  std::string build;
  std::string appId = "kelvra";  // the desktop-file ID
  std::string osVersion;
  std::string deviceName;
  std::string deviceModel;
  std::string architecture;  // "x86_64"
  std::string locale;        // "en_GB"
};

inline constexpr const char* kSupportEmailSubject = "kelvra support request";

// The draft's body: sixteen lines joined by line feeds, none after the last.
std::string supportDiagnosticsBody(const SupportDiagnostics& diagnostics);

// "mailto:<address>?subject=…&body=…" with every byte of the address and
// the values outside the unreserved set percent-encoded ("&", "=", "#",
// "+", line feeds, non-ASCII), so any mail program reads them back intact.
std::string supportEmailUrl(const std::string& address, const std::string& subject,
                            const std::string& body);

// "kelvra 0.1.0 (Build 87)"; a missing part reads "Unknown".
std::string versionLine(const std::string& version, const std::string& build);

}  // namespace kelvra::settings
