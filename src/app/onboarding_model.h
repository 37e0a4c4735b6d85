#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tracking/window_tracking_status.h"

namespace kelvra {

class PreferencesStore;

struct OnboardingFeature {
  std::string icon;
  std::string text;
};

struct OnboardingPage {
  std::string icon;
  std::string tag;  // as stored: "09 / REPORTS"
  std::string title;
  std::string subtitle;
  std::vector<OnboardingFeature> features;
  std::string screenshot;  // empty: none
  bool alignsHeaderWithScreenshotSlides = false;
  bool showsDomainHelperSetup = false;
  bool usesAppIcon = false;
  bool showsWindowTracking = false;  // how the front window is seen on this desktop
};

// The fixed tour, as stored (13 pages).
const std::vector<OnboardingPage>& onboardingPageTable();
// The pages shown: the telemetry page dropped, tags renumbered by position.
std::vector<OnboardingPage> visibleOnboardingPages();
// "08 / REPORTS" from position 8 and the stored "09 / REPORTS".
std::string renumberedTag(const std::string& storedTag, int position);
// The screen a page's screenshot shows, as a destination's raw value
// ("OnboardingWebHistory" → "webHistory"); empty for none.
std::string previewDestination(const std::string& screenshot);

// First-run onboarding: steps through the visible pages to a closing step.
// Finishing stores hasCompletedMacOnboarding; the demo card does not.
class OnboardingModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList pages READ pages CONSTANT)
  Q_PROPERTY(int stepCount READ stepCount CONSTANT)
  Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
  Q_PROPERTY(bool isClosingStep READ isClosingStep NOTIFY currentPageChanged)
  Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY currentPageChanged)
  Q_PROPERTY(QString continueTitle READ continueTitle NOTIFY currentPageChanged)
  Q_PROPERTY(QString continueIcon READ continueIcon NOTIFY currentPageChanged)
  Q_PROPERTY(bool isInstallingDomainHelper READ isInstallingDomainHelper NOTIFY domainHelperChanged)
  Q_PROPERTY(QString domainHelperStatus READ domainHelperStatus NOTIFY domainHelperChanged)
  // A WindowTrackingStatus; `known` false without live tracking.
  Q_PROPERTY(QObject* windowTracking READ windowTracking CONSTANT)
  // The closing step's heading, numbered after the pages.
  Q_PROPERTY(QString closingTag READ closingTag CONSTANT)
  // The closing step's sentence: whether app time is being recorded on this
  // desktop now, and what it needs if not.
  Q_PROPERTY(QString closingNote READ closingNote NOTIFY closingNoteChanged)

 public:
  // Installs the website-blocking helper; calls `done` on the main thread
  // with an empty text on success or the error's description.
  using HelperInstaller = std::function<void(std::function<void(QString error)> done)>;

  OnboardingModel(std::shared_ptr<PreferencesStore> preferences, HelperInstaller installer,
                  QObject* parent = nullptr);
  // With the live tracking's control: the privacy page says how windows are
  // tracked here and offers the GNOME Shell extension.
  OnboardingModel(std::shared_ptr<PreferencesStore> preferences, HelperInstaller installer,
                  std::shared_ptr<WindowTrackingControlling> windowTracking, QObject* parent = nullptr);

  QVariantList pages() const;
  int stepCount() const;  // pages + the closing step
  int currentPage() const { return m_currentPage; }
  bool isClosingStep() const;
  bool canGoBack() const { return m_currentPage >= 1; }
  QString continueTitle() const;
  QString continueIcon() const;
  bool isInstallingDomainHelper() const { return m_installing; }
  QString domainHelperStatus() const;
  QObject* windowTracking() const { return m_windowTracking.get(); }
  QString closingTag() const;
  QString closingNote() const;
  // Jumps to a step (screenshots of one step); out of range is ignored.
  void showStep(int step);

  Q_INVOKABLE void advance();
  Q_INVOKABLE void goBack();
  Q_INVOKABLE void startDemo();
  Q_INVOKABLE void installDomainHelper();
  // Back to the first page, as a new showing starts.
  Q_INVOKABLE void restart();

 Q_SIGNALS:
  void currentPageChanged();
  void domainHelperChanged();
  void completed();
  void demoRequested();
  void closingNoteChanged();

 private:
  std::shared_ptr<PreferencesStore> m_preferences;
  HelperInstaller m_installer;
  std::vector<OnboardingPage> m_pages;
  int m_currentPage = 0;
  bool m_installing = false;
  QString m_helperStatus;
  std::unique_ptr<WindowTrackingStatus> m_windowTracking;
};

}  // namespace kelvra
