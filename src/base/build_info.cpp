#include "base/build_info.h"

// Only this file sees the build's values, so changing one rebuilds one file.
#ifndef KELVRA_VERSION_TEXT
#define KELVRA_VERSION_TEXT ""
#endif
#ifndef KELVRA_BUILD_NUMBER_TEXT
#define KELVRA_BUILD_NUMBER_TEXT ""
#endif
#ifndef KELVRA_COMMUNITY_INVITE_URL_TEXT
#define KELVRA_COMMUNITY_INVITE_URL_TEXT ""
#endif
#ifndef KELVRA_SUPPORT_EMAIL_TEXT
#define KELVRA_SUPPORT_EMAIL_TEXT ""
#endif

namespace kelvra {

const BuildInfo& buildInfo() {
  static const BuildInfo info{KELVRA_VERSION_TEXT, KELVRA_BUILD_NUMBER_TEXT,
                              KELVRA_COMMUNITY_INVITE_URL_TEXT, KELVRA_SUPPORT_EMAIL_TEXT};
  return info;
}

}  // namespace kelvra
