#pragma once

#include <string>

namespace kelvra {

// Values fixed when the program is built (CMake cache variables
// KELVRA_BUILD_NUMBER, KELVRA_COMMUNITY_INVITE_URL, KELVRA_SUPPORT_EMAIL);
// each is empty unless the build sets it.
struct BuildInfo {
  std::string version;             // the project version, "0.1.0"
  std::string buildNumber;         // empty: not set
  std::string communityInviteUrl;  // the community chat invitation (https)
  std::string supportEmail;        // the support mailbox
};

const BuildInfo& buildInfo();

}  // namespace kelvra
