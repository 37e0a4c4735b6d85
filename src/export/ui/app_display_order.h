#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kelvra {

// An app's short display name: the icon provider's cached name of an
// application identifier, else its last "." piece; plain names, "Other" and
// "Unknown" as they are.
using AppShortName = std::function<QString(const QString& rawName)>;

// The one order of app lists on the export screen: ascending by short display
// name as the system locale compares file names (case-insensitive, digit runs
// by value: "App 9" before "App 10"). Keys are made once per call; equal keys
// keep their order.
QStringList sortedByAppDisplayName(const QStringList& apps, const AppShortName& shortName);

}  // namespace kelvra
