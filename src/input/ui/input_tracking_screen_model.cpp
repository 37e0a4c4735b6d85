#include "input_tracking_screen_model.h"

#include "input_capture_status.h"

namespace kelvra {
namespace {

struct TabInfo {
  InputTrackingScreenModel::Tab tab;
  const char* value;
  const char* title;
};
constexpr TabInfo kTabs[] = {
    {InputTrackingScreenModel::Tab::heatmap, "heatmap", "Cursor Heatmap"},
    {InputTrackingScreenModel::Tab::words, "words", "Top Typed"},
    {InputTrackingScreenModel::Tab::intensity, "intensity", "Intensity"},
};

}  // namespace

InputTrackingScreenModel::InputTrackingScreenModel(QObject* parent) : QObject(parent) {}

void InputTrackingScreenModel::setContext(ScreenContext* context) {
  if (context == m_context) return;
  if (m_context) disconnect(m_context, nullptr, this, nullptr);
  m_context = context;
  if (m_context) {
    for (const char* key : {InputTrackingKeys::kEnabled, InputTrackingKeys::kKeystrokeLevel,
                            InputTrackingKeys::kCursorLevel, InputTrackingKeys::kCaptureContent}) {
      m_context->observePreference(key, this, [this] { refresh(); });
    }
    connect(m_context, &ScreenContext::environmentChanged, this,
            &InputTrackingScreenModel::refresh);
    if (!m_context->initialPage().isEmpty()) setSelectedTab(m_context->initialPage());
  }
  refresh();
  Q_EMIT contextChanged();
}

QString InputTrackingScreenModel::selectedTab() const {
  for (const auto& info : kTabs) {
    if (info.tab == m_tab) return QString::fromLatin1(info.value);
  }
  return {};
}

void InputTrackingScreenModel::setSelectedTab(const QString& tab) {
  for (const auto& info : kTabs) {
    if (tab != QLatin1String(info.value) || info.tab == m_tab) continue;
    m_tab = info.tab;
    refresh();
    Q_EMIT selectedTabChanged();
  }
}

QStringList InputTrackingScreenModel::tabs() const {
  QStringList values;
  for (const auto& info : kTabs) values.append(QString::fromLatin1(info.value));
  return values;
}

QString InputTrackingScreenModel::tabTitle(const QString& tab) {
  for (const auto& info : kTabs) {
    if (tab == QLatin1String(info.value)) return QString::fromLatin1(info.title);
  }
  return {};
}

InputTrackingScreenModel::Content InputTrackingScreenModel::contentFor(
    bool enabled, KeystrokeTrackingLevel keystrokes, CursorTrackingLevel cursor, Tab tab) {
  if (!enabled) return TrackingOff;
  switch (tab) {
    case Tab::heatmap:
      return cursor == CursorTrackingLevel::off ? CursorOff : CursorHeatmap;
    case Tab::words:
      return TopTyped;  // the card explains what a low level leaves out
    case Tab::intensity:
      return keystrokes == KeystrokeTrackingLevel::off ? KeystrokeOff : Intensity;
  }
  return TrackingOff;
}

void InputTrackingScreenModel::refresh() {
  bool enabled = false;
  KeystrokeTrackingLevel keystrokes = KeystrokeTrackingLevel::off;
  CursorTrackingLevel cursor = CursorTrackingLevel::off;
  QString warning;
  if (m_context && m_context->preferences()) {
    const auto& preferences = *m_context->preferences();
    enabled = preferences.boolValue(InputTrackingKeys::kEnabled).value_or(false);
    keystrokes = keystrokeTrackingLevelFromDefaults(preferences);
    cursor = cursorTrackingLevelFromDefaults(preferences);
    warning = inputCaptureWarning(enabled, m_context->environment().inputTracking.get());
  }
  const Content content = contentFor(enabled, keystrokes, cursor, m_tab);
  if (content == m_content && keystrokes == m_keystrokeLevel && warning == m_captureWarning) return;
  m_content = content;
  m_keystrokeLevel = keystrokes;
  m_captureWarning = warning;
  Q_EMIT stateChanged();
}

}  // namespace kelvra
