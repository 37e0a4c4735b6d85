#pragma once

// The application's export pipeline: builds section and screen reports, packs
// them into a record and writes every format through the export engine, or
// writes the raw-session file. Synchronous: callers run it on a worker.

#include <filesystem>
#include <functional>
#include <stop_token>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/export_row_source.h"
#include "export/export_section_builders.h"
#include "export/kelvra_export_record.h"
#include "export/settings/external_api_client.h"
#include "export/settings/external_api_credential_store.h"
#include "export_engine/export_file_writer.h"
#include "export_engine/export_renderer_registry.h"
#include "export_engine/planned_export_file.h"

namespace kelvra {

struct CombinedExportRequest {
  std::vector<ExportSection> sections;  // exported in this order
  ExportFormat format = ExportFormat::csv;
  std::string baseFilename;  // already sanitised by the caller
  bool includeTimestamp = true;
};

// Row progress of one file while a run writes its files.
struct ExportFileProgress {
  ExportFormat format = ExportFormat::csv;
  int fileIndex = 0;  // 0-based, in format case order
  int fileCount = 0;
  // Rows of the file's large tables handled so far (Markdown measures its
  // columns first and so goes over them twice).
  std::int64_t rows = 0;
};

// Cooperative cancellation and progress of a running export; the
// coordinator only reads isCancelled and calls the others. isCancelled is
// read before each section is built and, while files are written, every
// 1024 rows of a large table: a cancelled run stops with
// ExportCancelledError and leaves no file. Called on the running thread.
struct ExportProgressSink {
  std::function<bool()> isCancelled;
  // Sections built: currentRow of totalRows; (total, total) once delivered.
  std::function<void(int currentRow, int totalRows)> update;
  // While files are written, at least every 50,000 rows of a large table.
  std::function<void(const ExportFileProgress&)> fileProgress;
  // Ends an HTTP delivery's transfer or wait at once; stopped together with
  // whatever isCancelled reads.
  std::stop_token cancellation;
};

// Record as the engine sees it, with the cancellation and progress of the
// file being rendered (none for a preview).
struct EngineExportRecord {
  std::shared_ptr<const KelvraExportRecord> record;
  const ExportRowObserver* observer = nullptr;
  std::string id() const { return record->id; }
  ExportKit::ExportDate date() const { return record->generatedAt; }
};

// The engine's reference of a record: its id, date and title.
ExportKit::ExportRecordReference exportRecordReference(const KelvraExportRecord& record);

ExportKit::ExportFormatDescriptor exportDescriptor(ExportFormat format);
ExportKit::ExportRendererRegistry<EngineExportRecord> makeExportRendererRegistry();

// Each format once, in case order.
std::vector<ExportFormat> orderedUniqueFormats(const std::vector<ExportFormat>& formats);

// Renders the record in each format and plans one file per format, named by
// the engine's collision rule (Markdown with Obsidian: "-markdown.md" and
// "-obsidian.md"). Nothing is written.
std::vector<std::pair<ExportFormat, ExportKit::PlannedExportFile>> planExportFiles(
    const KelvraExportRecord& record, const std::vector<ExportFormat>& formats, const std::string& baseName);

// The writer the application's exports use: the engine's writer over the
// local file system with new files created 0600, no destination access
// scope, and traversal or absolute paths refused.
ExportKit::ExportFileWriter privateExportFileWriter();

// Writes the record in each format (case order, each once) into the folder
// through the engine's run orchestrator and the given writer, each file
// rendered piece by piece straight into its staged file: large tables are
// read from the database as they are written. The files of the call are one
// batch: a failure or a cancel (through `progress`) leaves none of them.
// Returns (format, file) in case order. A run that writes nothing fails
// with ExportError::writeFailed carrying the engine's first failure; a
// cancelled one with ExportCancelledError.
std::vector<std::pair<ExportFormat, std::filesystem::path>> exportRecordWithExportKit(
    const KelvraExportRecord& record, const std::vector<ExportFormat>& formats, const std::string& baseName,
    const std::filesystem::path& folder, const ExportKit::ExportFileWriter& writer,
    const ExportProgressSink* progress = nullptr);

// $XDG_CONFIG_HOME/user-dirs.dirs XDG_DOWNLOAD_DIR, else ~/Downloads, plus
// "kelvra Exports".
std::filesystem::path defaultExportFolder();

class ExportCoordinating {
 public:
  virtual ~ExportCoordinating() = default;
  virtual std::filesystem::path outputDirectory(const std::optional<ExportDeliveryDestination>& destination) const = 0;
  virtual ExportReport buildSectionReport(ExportSection section, const FilterSnapshot& filters,
                                          const ExportSettings& settings) const = 0;
  virtual std::pair<KelvraExportRecord, std::string> buildCombinedExport(
      const CombinedExportRequest& request, const FilterSnapshot& filters, const ExportSettings& settings,
      const ExportProgressSink* progress) const = 0;
  virtual std::vector<ExportDeliveryResult> runExport(const CombinedExportRequest& request,
                                                      const std::vector<ExportFormat>& formats,
                                                      const FilterSnapshot& filters, const ExportSettings& settings,
                                                      const std::optional<ExportDeliveryDestination>& destination,
                                                      const ExportProgressSink* progress) const = 0;
  virtual ExternalAPIExportResponse testAPIConnection(const ExternalAPIExportDestination& destination) const = 0;
  virtual std::filesystem::path exportDestination(ExportFormat format, NavigationDestination destination,
                                                  const FilterSnapshot& filters) const = 0;
};

class ExportCoordinator final : public ExportCoordinating {
 public:
  struct Dependencies {
    ScreenTimeDataServing* dataService = nullptr;
    web_history::BrowsingHistoryServing* browsingService = nullptr;
    AppDisplayNameLookup appDisplayName;
    const Clock* clock = &Clock::system();
    // Fresh settings for every screen export; defaults when absent.
    std::function<ExportSettings()> loadSettings;
    std::optional<std::filesystem::path> outputDirectoryOverride;
    // External-API delivery and the connection test; when either is absent
    // those operations fail with a clear error, local exports still work.
    ExternalAPIExportSending* externalAPIClient = nullptr;
    ExternalAPIExportCredentialStoring* externalAPICredentialStore = nullptr;
  };

  explicit ExportCoordinator(Dependencies dependencies);

  std::filesystem::path outputDirectory(const std::optional<ExportDeliveryDestination>& destination) const override;
  static std::filesystem::path ensureDirectory(const std::filesystem::path& folder);
  std::string destinationFilename(NavigationDestination destination, const FilterSnapshot& filters) const;

  ExportReport buildSectionReport(ExportSection section, const FilterSnapshot& filters,
                                  const ExportSettings& settings) const override;
  std::pair<KelvraExportRecord, std::string> buildCombinedExport(const CombinedExportRequest& request,
                                                                 const FilterSnapshot& filters,
                                                                 const ExportSettings& settings,
                                                                 const ExportProgressSink* progress) const override;
  // Builds the combined export once, then writes every format into the
  // local folder or sends each one, in order, to the external API. The
  // destination falls back to the settings' delivery destination, then to
  // the settings' folder. Any failure ends the run with its error.
  std::vector<ExportDeliveryResult> runExport(const CombinedExportRequest& request,
                                              const std::vector<ExportFormat>& formats, const FilterSnapshot& filters,
                                              const ExportSettings& settings,
                                              const std::optional<ExportDeliveryDestination>& destination,
                                              const ExportProgressSink* progress) const override;
  // Sends the small JSON test file to the endpoint and answers its response.
  ExternalAPIExportResponse testAPIConnection(const ExternalAPIExportDestination& destination) const override;
  const Dependencies& dependencies() const { return m_dependencies; }
  std::filesystem::path exportDestination(ExportFormat format, NavigationDestination destination,
                                          const FilterSnapshot& filters) const override;

  ExportReport exportReport(NavigationDestination destination, const FilterSnapshot& filters,
                            const ExportSettings& settings) const;
  std::filesystem::path exportRawSessions(ExportFormat format, const FilterSnapshot& filters,
                                          const ExportSettings& settings) const;

 private:
  // exportReport's report; with `streamed`, its raw-event and visit tables
  // are read while the file is written.
  ExportReport destinationReport(NavigationDestination destination, const FilterSnapshot& filters,
                                 const ExportSettings& settings, bool streamed) const;
  ExportSettings loadSettings() const;
  ExportDataSources sources() const;
  std::vector<ExportDeliveryResult> deliverToExternalAPI(const KelvraExportRecord& record,
                                                         const std::vector<ExportFormat>& formats,
                                                         const std::string& baseName,
                                                         const ExternalAPIExportDestination& destination,
                                                         const ExportProgressSink* progress) const;
  std::pair<ExternalAPIExportSending*, ExternalAPIExportCredentialStoring*> externalAPIServices() const;
  Dependencies m_dependencies;
};

}  // namespace kelvra
