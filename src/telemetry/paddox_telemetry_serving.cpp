#include "telemetry/paddox_telemetry_serving.h"

namespace kelvra {

LivePaddoxTelemetryService::LivePaddoxTelemetryService(std::shared_ptr<PaddoxTelemetryIngestor> ingestor,
                                                       std::function<void()> stopAutomaticImport)
    : m_ingestor(std::move(ingestor)), m_stopAutomaticImport(std::move(stopAutomaticImport)) {}

}  // namespace kelvra
