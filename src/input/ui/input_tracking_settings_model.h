#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QList>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/change_listeners.h"
#include "base/clock.h"
#include "input/input_tracking_types.h"
#include "input/ui/input_picker_options.h"
#include "ui/screen/screen_context.h"

namespace kelvra {

class InputTrackingControlling;

// The input tracking settings: the switch, the two capture levels (Full
// content only after its confirmation), retention, pause and deletion, and
// what this session allows. Every setting is a stored preference, shown as
// stored and redrawn on any change of the input keys. The switch, a level
// change, the pause and the deletion reach the live input services through
// the environment's control; the demo has none, so there only preferences
// change (the services follow them when the demo ends).
class InputTrackingSettingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(kelvra::ScreenContext* context READ context WRITE setContext NOTIFY contextChanged)
  // The live services can be reached (not in the demo).
  Q_PROPERTY(bool canControl READ canControl NOTIFY stateChanged)
  Q_PROPERTY(bool trackingEnabled READ trackingEnabled NOTIFY stateChanged)
  Q_PROPERTY(QString statusSummary READ statusSummary NOTIFY stateChanged)
  Q_PROPERTY(Tone statusTone READ statusTone NOTIFY stateChanged)
  Q_PROPERTY(bool captureGranted READ captureGranted NOTIFY stateChanged)
  Q_PROPERTY(QString captureDetail READ captureDetail NOTIFY stateChanged)
  // Whether typed text can be kept apart from passwords (the accessibility
  // bus), and if not why, what that means at the chosen level and what
  // would make it work.
  Q_PROPERTY(Tone typedTextTone READ typedTextTone NOTIFY stateChanged)
  Q_PROPERTY(QString typedTextDetail READ typedTextDetail NOTIFY stateChanged)
  // Input is stored: retention and deletion are offered also while capture
  // is off.
  Q_PROPERTY(bool hasStoredData READ hasStoredData NOTIFY storedDataChanged)
  Q_PROPERTY(QString keystrokeLevel READ keystrokeLevel NOTIFY stateChanged)
  Q_PROPERTY(QList<kelvra::kit::PickerOption> keystrokeOptions READ keystrokeOptions CONSTANT)
  Q_PROPERTY(QString keystrokeDescription READ keystrokeDescription NOTIFY stateChanged)
  Q_PROPERTY(bool keystrokeDescriptionWarns READ keystrokeDescriptionWarns NOTIFY stateChanged)
  Q_PROPERTY(QString cursorLevel READ cursorLevel NOTIFY stateChanged)
  Q_PROPERTY(QList<kelvra::kit::PickerOption> cursorOptions READ cursorOptions CONSTANT)
  Q_PROPERTY(QString cursorDescription READ cursorDescription NOTIFY stateChanged)
  Q_PROPERTY(int retentionDays READ retentionDays NOTIFY stateChanged)
  Q_PROPERTY(bool isPaused READ isPaused NOTIFY stateChanged)
  Q_PROPERTY(QString pauseStatus READ pauseStatus NOTIFY stateChanged)
  // Full content was picked and waits for "Enable Full Content".
  Q_PROPERTY(bool fullContentConfirmationPending READ fullContentConfirmationPending NOTIFY
                 fullContentConfirmationPendingChanged)
  Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY deletionChanged)
  Q_PROPERTY(QString deletionError READ deletionError NOTIFY deletionChanged)

 public:
  enum Tone { Positive, Tertiary, Warning };
  Q_ENUM(Tone)
  static constexpr double kPauseSeconds = 1800;
  static constexpr int kDefaultRetentionDays = 14;

  explicit InputTrackingSettingsModel(QObject* parent = nullptr);
  ~InputTrackingSettingsModel() override;

  ScreenContext* context() const { return m_context; }
  void setContext(ScreenContext* context);
  // The system clock unless a test sets another; it must outlive the model.
  void setClock(const Clock* clock);

  bool canControl() const { return control() != nullptr; }
  bool trackingEnabled() const { return m_enabled; }
  QString statusSummary() const { return m_statusSummary; }
  Tone statusTone() const { return m_statusTone; }
  bool captureGranted() const {
    return m_availability == platform::InputCaptureAvailability::available;
  }
  QString captureDetail() const;
  Tone typedTextTone() const;
  QString typedTextDetail() const;
  bool hasStoredData() const { return m_hasStoredData; }
  QString keystrokeLevel() const { return QString::fromStdString(rawValue(m_keystrokeLevel)); }
  QList<kit::PickerOption> keystrokeOptions() const;
  QString keystrokeDescription() const;
  bool keystrokeDescriptionWarns() const {
    return m_keystrokeLevel == KeystrokeTrackingLevel::fullContent;
  }
  QString cursorLevel() const { return QString::fromStdString(rawValue(m_cursorLevel)); }
  QList<kit::PickerOption> cursorOptions() const;
  QString cursorDescription() const;
  int retentionDays() const { return m_retentionDays; }
  bool isPaused() const { return m_pauseMinutesLeft.has_value(); }
  QString pauseStatus() const;
  bool fullContentConfirmationPending() const { return m_fullContentPending; }
  bool isDeleting() const { return m_deleting; }
  QString deletionError() const { return m_deletionError; }

  Q_INVOKABLE void setTrackingEnabled(bool enabled);
  Q_INVOKABLE void pickKeystrokeLevel(const QString& level);
  Q_INVOKABLE void pickCursorLevel(const QString& level);
  Q_INVOKABLE void confirmFullContent();
  Q_INVOKABLE void cancelFullContent();
  // Stores whole days from 1 to 30.
  Q_INVOKABLE void setRetentionDays(double days);
  Q_INVOKABLE void pauseNow();
  Q_INVOKABLE void resumeNow();
  Q_INVOKABLE void deleteAllData();
  // Reads the preferences, the clock and the capture state again.
  Q_INVOKABLE void refresh();

  static QString keystrokeLevelTitle(KeystrokeTrackingLevel level);
  static QString cursorLevelTitle(CursorTrackingLevel level);

 Q_SIGNALS:
  void contextChanged();
  void stateChanged();
  void fullContentConfirmationPendingChanged();
  void deletionChanged();
  void storedDataChanged();

 private:
  InputTrackingControlling* control() const;
  PreferencesStore* preferences() const;
  std::pair<std::optional<std::string>, std::optional<std::string>> storedLevels() const;
  void setFullContentPending(bool pending);
  // Asks the control whether input is stored; the answer arrives later.
  void checkStoredData();
  void setHasStoredData(bool hasData);
  // Follows the environment's control: it tells when password fields
  // become recognisable (or stop being).
  void listenToControl();
  void stopListeningToControl();

  QPointer<ScreenContext> m_context;
  std::shared_ptr<const InputTrackingControlling> m_listenedControl;
  ChangeListeners::Id m_controlListener = 0;
  std::pair<std::optional<std::string>, std::optional<std::string>> m_storedLevels;
  const Clock* m_clock = &Clock::system();
  QTimer m_pauseTick;
  bool m_enabled = false;
  KeystrokeTrackingLevel m_keystrokeLevel = KeystrokeTrackingLevel::off;
  CursorTrackingLevel m_cursorLevel = CursorTrackingLevel::off;
  platform::InputCaptureAvailability m_availability = platform::InputCaptureAvailability::noDisplay;
  platform::SecureInputDetection m_secureDetection = platform::SecureInputDetection::available;
  bool m_hasStoredData = false;
  QString m_statusSummary;
  Tone m_statusTone = Tertiary;
  int m_retentionDays = kDefaultRetentionDays;
  std::optional<int> m_pauseMinutesLeft;
  bool m_fullContentPending = false;
  bool m_deleting = false;
  QString m_deletionError;
};

}  // namespace kelvra
