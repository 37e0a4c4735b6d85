#include "settings/support_diagnostics.h"

namespace kelvra::settings {
namespace {

const std::string& orUnknown(const std::string& value) {
  static const std::string unknown = "Unknown";
  return value.empty() ? unknown : value;
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string percentEncoded(const std::string& text, bool keepAt) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (isUnreserved(c) || (keepAt && c == '@')) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

std::string supportDiagnosticsBody(const SupportDiagnostics& d) {
  return "Hi,\n"
         "\n"
         "I need help with kelvra.\n"
         "\n"
         "Describe the issue:\n"
         "\n"
         "\n"
         "---\n"
         "Support metadata\n"
         "App: kelvra " +
         orUnknown(d.version) + " (Build " + orUnknown(d.build) + ")\n" +
         "App ID: " + orUnknown(d.appId) + "\n" + "OS: " + orUnknown(d.osVersion) + "\n" +
         "Device name: " + d.deviceName + "\n" + "Device model: " + d.deviceModel + "\n" +
         "Architecture: " + d.architecture + "\n" + "Locale: " + d.locale;
}

std::string supportEmailUrl(const std::string& address, const std::string& subject,
                            const std::string& body) {
  return "mailto:" + percentEncoded(address, true) + "?subject=" + percentEncoded(subject, false) +
         "&body=" + percentEncoded(body, false);
}

std::string versionLine(const std::string& version, const std::string& build) {
  return "kelvra " + orUnknown(version) + " (Build " + orUnknown(build) + ")";
}

}  // namespace kelvra::settings
