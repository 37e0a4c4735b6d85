#include "telemetry/paddox_telemetry_auto_importer.h"

namespace kelvra {

PaddoxTelemetryAutoImporter::PaddoxTelemetryAutoImporter() : m_queue(kQueueLabel) {}

void PaddoxTelemetryAutoImporter::stop() {
  m_queue.submit([this] {
    if (m_cancelTimer) {
      m_cancelTimer();
      m_cancelTimer = nullptr;
    }
    m_isImporting = false;
  });
}

PaddoxTelemetryAutoImporter::State PaddoxTelemetryAutoImporter::stateForTesting() {
  State state;
  m_queue.submit([this, &state] {
    state = {static_cast<bool>(m_cancelTimer), m_isImporting, m_didEnsurePluginConfig};
  });
  m_queue.waitForIdle();
  return state;
}

void PaddoxTelemetryAutoImporter::setImportingForTesting(bool importing) {
  m_queue.submit([this, importing] { m_isImporting = importing; });
}

}  // namespace kelvra
