#include "app/onboarding_model.h"

#include <QVariantMap>

#include <cstdio>

#include "base/preferences.h"

namespace kelvra {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

const std::vector<OnboardingPage>& onboardingPageTable() {
  static const std::vector<OnboardingPage> table = {
      {"clock.badge.checkmark.fill", "01 / WELCOME", "kelvra",
       "Privacy-first screen time analytics for Linux.\nUnderstand your digital habits without compromising your data.",
       {}, "OnboardingOverview", true, false, true},
      {"chart.pie.fill", "02 / OVERVIEW", "Your day at a glance",
       "Total time, daily averages, peak hour, top apps, and activity heatmaps — all on one screen.", {},
       "OnboardingOverview"},
      {"list.bullet.rectangle", "03 / DETAILS", "Every session, every switch",
       "Inspect individual sessions, top app transitions, app filters, and peak context-switching hours.", {},
       "OnboardingDetails"},
      {"folder.fill", "04 / PROJECTS", "Roll apps into projects",
       "Group apps into categories like Productivity, Communication, or Design — and see how your time splits.", {},
       "OnboardingProjects"},
      {"wand.and.stars", "05 / RULES", "Keep categories clean",
       "Map every app once with built-in suggestions. Coverage tracking shows what's still uncategorized.", {},
       "OnboardingRules"},
      {"shield.lefthalf.filled.badge.checkmark", "06 / BLOCKING", "Block distractions when you need focus",
       "Create simple on/off website and app blocks, run diagnostics, and turn everything off from one place.", {},
       "OnboardingBlocking"},
      {"globe", "07 / WEB HISTORY", "Where you spend time online",
       "Top domains, visit timelines, daily averages, and peak browsing hours across local browser history.", {},
       "OnboardingWebHistory"},
      {"dot.radiowaves.left.and.right", "08 / PADDOX", "Bring workspace activity into the timeline",
       "Import Paddox telemetry when enabled, then review focus sessions and workspace context beside screen time.",
       {}, "OnboardingPaddox"},
      {"chart.line.uptrend.xyaxis", "09 / REPORTS", "Trends & weekday patterns",
       "Summarize any range with distribution charts, weekday averages, category tables, and quick exports.", {},
       "OnboardingReports"},
      {"square.and.arrow.up.fill", "10 / EXPORT", "Your data, your format",
       "Pick exactly which sections, filters, date ranges, and formats to export. CSV, JSON, YAML, Markdown, or "
       "Obsidian.",
       {}, "OnboardingExport"},
      {"gearshape.fill", "11 / SETTINGS", "Make kelvra fit your workflow",
       "Choose themes, visibility, browser sources, CLI integration, auto-export behavior, and local privacy "
       "controls.",
       {}, "OnboardingSettings"},
      {"lock.shield.fill", "12 / PRIVACY", "Local-first, by design",
       "kelvra tracks app switches in real time while keeping activity data on your computer.",
       {{"bolt.fill", "Real-time tracking uses local desktop window events"},
        {"lock.fill", "Screen time, browser history, and exports stay on-device"},
        {"person.slash", "No app account or sign-up required"}},
       "", true, false, false, true},
      {"shield.lefthalf.filled.badge.checkmark", "13 / OPTIONAL", "Optional one-time blocking setup",
       "Install a tiny system helper once so website blocks can update /etc/hosts without asking for your password "
       "every time a domain changes.",
       {{"lock.open.fill", "Linux asks for your password only during setup or helper upgrades"},
        {"list.bullet.rectangle", "kelvra only manages its marked hosts block"},
        {"arrow.triangle.2.circlepath", "Future rule changes are applied automatically by the helper"}},
       "", true, true},
  };
  return table;
}

std::string renumberedTag(const std::string& storedTag, int position) {
  const auto slash = storedTag.find('/');
  std::string label = trimmed(slash == std::string::npos ? storedTag : storedTag.substr(slash + 1));
  if (label.empty()) label = storedTag;
  char number[16];
  std::snprintf(number, sizeof number, "%02d", position);
  return std::string(number) + " / " + label;
}

std::string previewDestination(const std::string& screenshot) {
  static const std::pair<const char*, const char*> kScreens[] = {
      {"OnboardingOverview", "overview"}, {"OnboardingDetails", "details"},       {"OnboardingProjects", "projects"},
      {"OnboardingRules", "rules"},       {"OnboardingBlocking", "blocking"},     {"OnboardingWebHistory", "webHistory"},
      {"OnboardingPaddox", "paddox"},     {"OnboardingReports", "reports"},       {"OnboardingExport", "export"},
      {"OnboardingSettings", "settings"},
  };
  for (const auto& [name, destination] : kScreens) {
    if (screenshot == name) return destination;
  }
  return {};
}

std::vector<OnboardingPage> visibleOnboardingPages() {
  std::vector<OnboardingPage> pages;
  for (const auto& page : onboardingPageTable()) {
    if (page.screenshot == "OnboardingPaddox") continue;
    pages.push_back(page);
    pages.back().tag = renumberedTag(page.tag, static_cast<int>(pages.size()));
  }
  return pages;
}

OnboardingModel::OnboardingModel(std::shared_ptr<PreferencesStore> preferences, HelperInstaller installer,
                                 QObject* parent)
    : OnboardingModel(std::move(preferences), std::move(installer), nullptr, parent) {}

OnboardingModel::OnboardingModel(std::shared_ptr<PreferencesStore> preferences,
                                 HelperInstaller installer,
                                 std::shared_ptr<WindowTrackingControlling> windowTracking,
                                 QObject* parent)
    : QObject(parent),
      m_preferences(std::move(preferences)),
      m_installer(std::move(installer)),
      m_pages(visibleOnboardingPages()),
      m_windowTracking(std::make_unique<WindowTrackingStatus>(std::move(windowTracking))) {
  connect(m_windowTracking.get(), &WindowTrackingStatus::changed, this,
          &OnboardingModel::closingNoteChanged);
}

QVariantList OnboardingModel::pages() const {
  QVariantList list;
  for (const auto& page : m_pages) {
    QVariantList features;
    for (const auto& feature : page.features) {
      features.append(QVariantMap{{QStringLiteral("icon"), q(feature.icon)}, {QStringLiteral("text"), q(feature.text)}});
    }
    const bool largeSymbol = page.screenshot.empty() && !page.alignsHeaderWithScreenshotSlides;
    list.append(QVariantMap{
        {QStringLiteral("icon"), q(page.icon)},
        {QStringLiteral("tag"), q(page.tag)},
        {QStringLiteral("title"), q(page.title)},
        {QStringLiteral("subtitle"), q(page.subtitle)},
        {QStringLiteral("features"), features},
        {QStringLiteral("screenshot"), q(page.screenshot)},
        {QStringLiteral("previewDestination"), q(previewDestination(page.screenshot))},
        {QStringLiteral("usesLargeSymbolLayout"), largeSymbol},
        {QStringLiteral("alignsHeaderWithScreenshotSlides"), page.alignsHeaderWithScreenshotSlides},
        {QStringLiteral("showsDomainHelperSetup"), page.showsDomainHelperSetup},
        {QStringLiteral("usesAppIcon"), page.usesAppIcon},
        {QStringLiteral("showsWindowTracking"), page.showsWindowTracking},
    });
  }
  return list;
}

int OnboardingModel::stepCount() const { return static_cast<int>(m_pages.size()) + 1; }
bool OnboardingModel::isClosingStep() const { return m_currentPage == static_cast<int>(m_pages.size()); }

QString OnboardingModel::continueTitle() const {
  return isClosingStep() ? tr("Enter kelvra") : tr("Continue");
}

QString OnboardingModel::continueIcon() const {
  return isClosingStep() ? QStringLiteral("arrow.right") : QStringLiteral("chevron.right");
}

QString OnboardingModel::domainHelperStatus() const {
  if (!m_helperStatus.isEmpty()) return m_helperStatus;
  return tr("You can skip this and set it up later from Blocking → Domain blocking helper.");
}

QString OnboardingModel::closingTag() const {
  return q(renumberedTag("READY", stepCount()));
}

QString OnboardingModel::closingNote() const {
  const QString ways =
      tr("Enter kelvra to see your own day, or look around every screen on sample data first.");
  // Only what holds on this desktop now: no "recording" before the front
  // window can be seen (GNOME before its extension runs).
  if (!m_windowTracking->known()) return ways;
  const auto tracking = m_windowTracking->description();
  const auto detail = q(tracking.detail);
  if (tracking.status == "Tracking") {
    if (tracking.healthy) return tr("kelvra is already recording which app is in front. ") + ways;
    return tr("kelvra is already recording the apps it can see. ") + detail + u' ' + ways;
  }
  return tr("kelvra cannot see which app is in front yet. ") + detail + u' ' +
         tr("Enter kelvra when you are ready, or look around every screen on sample data first.");
}

void OnboardingModel::showStep(int step) {
  if (step < 0 || step >= stepCount() || step == m_currentPage) return;
  m_currentPage = step;
  Q_EMIT currentPageChanged();
}

void OnboardingModel::advance() {
  if (!isClosingStep()) {
    ++m_currentPage;
    Q_EMIT currentPageChanged();
    return;
  }
  m_preferences->setBool("hasCompletedMacOnboarding", true);
  Q_EMIT completed();
}

void OnboardingModel::goBack() {
  if (!canGoBack()) return;
  --m_currentPage;
  Q_EMIT currentPageChanged();
}

void OnboardingModel::startDemo() { Q_EMIT demoRequested(); }

void OnboardingModel::restart() {
  if (m_currentPage == 0) return;
  m_currentPage = 0;
  Q_EMIT currentPageChanged();
}

void OnboardingModel::installDomainHelper() {
  if (m_installing) return;
  m_installing = true;
  m_helperStatus = tr("Linux will ask once to install the helper.");
  Q_EMIT domainHelperChanged();
  if (!m_installer) {
    m_installing = false;
    m_helperStatus = tr("Website blocking is not installed yet in this version of kelvra.");
    Q_EMIT domainHelperChanged();
    return;
  }
  m_installer([this](QString error) {
    m_installing = false;
    m_helperStatus = error.isEmpty() ? tr("Helper installed. Website block-list updates will be prompt-free.") : error;
    Q_EMIT domainHelperChanged();
  });
}

}  // namespace kelvra
