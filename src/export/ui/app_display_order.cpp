#include "export/ui/app_display_order.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <utility>
#include <vector>

namespace kelvra {

QStringList sortedByAppDisplayName(const QStringList& apps, const AppShortName& shortName) {
  // The C locale compares code points, digits included; English is ICU's
  // root order, which the numeric and case rules need.
  const QLocale system = QLocale::system();
  QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
  keys.reserve(static_cast<std::size_t>(apps.size()));
  for (qsizetype i = 0; i < apps.size(); ++i)
    keys.emplace_back(collator.sortKey(shortName(apps[i])), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  QStringList sorted;
  sorted.reserve(apps.size());
  for (const auto& key : keys) sorted.append(apps[key.second]);
  return sorted;
}

}  // namespace kelvra
