#include "app/application_identity.h"

#include <QFile>

#include "base/log.h"
#include "platform/app_registry/linux/desktop_entry_index.h"

namespace kelvra {

std::vector<platform::AppEntry> ownDesktopEntries() {
  QFile file(QStringLiteral(":/Kelvra/App/kelvra.desktop"));
  if (!file.open(QIODevice::ReadOnly)) {
    logLine("KelvraApp", "The built-in desktop entry is missing", LogLevel::Error);
    return {};
  }
  const QByteArray contents = file.readAll();
  auto parsed = platform::parseDesktopEntry(std::string_view(contents.constData(), contents.size()),
                                            kDesktopEntryId,
                                            platform::localeVariantsOf(platform::messageLocale()));
  if (!parsed) return {};
  return {parsed->entry};
}

}  // namespace kelvra
