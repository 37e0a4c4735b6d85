#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QMetaType>
#include <QString>

namespace kelvra {

// An app offered below the app field while its name or ID is typed: an
// installed one, or one with a window open that no installed app claims.
// `id` is what picking it puts in the field; `detail` the grey text beside
// its name (its ID, or which open window it is).
struct BlockAppSuggestion {
  Q_GADGET
  QML_VALUE_TYPE(blockAppSuggestion)
  Q_PROPERTY(QString id MEMBER id CONSTANT)
  Q_PROPERTY(QString name MEMBER name CONSTANT)
  Q_PROPERTY(QString detail MEMBER detail CONSTANT)

 public:
  QString id;
  QString name;
  QString detail;
  bool operator==(const BlockAppSuggestion&) const = default;
};

// A check of the last diagnostics run: its result ("Passed", "Needs
// attention", "Failed"), the tone that colours it ("positive", "warning",
// "danger"), what it found, and the title of the button its hint names
// (empty: none), which installs the helper again.
struct BlockingCheckRow {
  Q_GADGET
  QML_VALUE_TYPE(blockingCheckRow)
  Q_PROPERTY(QString result MEMBER result CONSTANT)
  Q_PROPERTY(QString tone MEMBER tone CONSTANT)
  Q_PROPERTY(QString text MEMBER text CONSTANT)
  Q_PROPERTY(QString actionTitle MEMBER actionTitle CONSTANT)

 public:
  QString result;
  QString tone;
  QString text;
  QString actionTitle;
  bool operator==(const BlockingCheckRow&) const = default;
};

}  // namespace kelvra
