#pragma once

#include <QString>

#include <filesystem>
#include <vector>

#include "platform/notifications/desktop_notifier.h"

namespace kelvra {

// Kelvra's icon as its desktop notifications carry it: the installed icon
// (the desktop entry's Icon=kelvra in the hicolor theme, under one of
// `dataFolders`) by its file:// address, so a server finds it whatever its
// own search path; where none is installed (a build run from its folder), the
// pixels of `svgFile`. Empty when neither is there.
platform::NotificationIcon kelvraNotificationIcon(
    const std::vector<std::filesystem::path>& dataFolders, const QString& svgFile);

// Where installed icons are looked for: the data folders desktop entries are
// read from (XDG_DATA_HOME, XDG_DATA_DIRS, Flatpak's exports), then the share
// folder beside `programFolder` (an install under /opt that the session's
// data folders leave out).
std::vector<std::filesystem::path> iconDataFolders(const QString& programFolder);

}  // namespace kelvra
