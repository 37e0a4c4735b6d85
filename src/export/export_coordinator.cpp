#include "export/export_coordinator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "export/raw_session_export.h"
#include "export_engine/export_file_system.h"
#include "export_engine/export_file_writer.h"
#include "export_engine/export_path_template.h"
#include "export_engine/export_run_orchestrator.h"
#include "export_engine/planned_export_file.h"

namespace kelvra {

namespace {
namespace fs = std::filesystem;

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::optional<fs::path> xdgDownloadDirectory() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const fs::path config = configHome && *configHome ? fs::path(configHome) : fs::path(homeDirectory()) / ".config";
  std::ifstream file(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOWNLOAD_DIR=";
  while (std::getline(file, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = homeDirectory() + value.substr(5);
    if (value.empty() || value.front() != '/') return std::nullopt;
    return fs::path(value);
  }
  return std::nullopt;
}

std::int64_t fileSize(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

// The text a user sees for any error of the pipeline.
std::string describeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ExternalAPIExportError& e) {
    return e.description();
  } catch (const ExportKit::ExportPathTemplateError& e) {
    return e.description();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "An unknown error occurred.";
  }
}

// Upper-case hexadecimal with hyphens.
std::string upperCaseUuid() {
  auto text = makeUuid();
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string wholeSeconds(ExportDate date) {
  return std::to_string(std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count());
}
}  // namespace

ExportKit::ExportFormatDescriptor exportDescriptor(ExportFormat format) {
  static const char* const kSortKeys[] = {"10-csv", "20-json", "30-yaml", "40-markdown", "50-obsidian"};
  std::optional<std::string> collision;
  if (format == ExportFormat::markdown) collision = "-markdown";
  if (format == ExportFormat::obsidian) collision = "-obsidian";
  return ExportKit::ExportFormatDescriptor("kelvra-" + rawValue(format), displayName(format), fileExtension(format),
                                           collision, contentType(format), kSortKeys[static_cast<int>(format)]);
}

ExportKit::ExportRecordReference exportRecordReference(const KelvraExportRecord& record) {
  return ExportKit::ExportRecordReference(record.id, record.generatedAt, record.title);
}

ExportKit::ExportRendererRegistry<EngineExportRecord> makeExportRendererRegistry() {
  std::vector<ExportKit::AnyExportRenderer<EngineExportRecord>> renderers;
  for (const auto format : allExportFormats()) {
    renderers.push_back(ExportKit::AnyExportRenderer<EngineExportRecord>::streaming(
        exportDescriptor(format), [format](const EngineExportRecord& record, const ExportKit::ExportRenderContext&,
                                           ExportKit::ExportTextSink& sink) {
          writeExportRecord(*record.record, format, sink, record.observer);
          return contentType(format);
        }));
  }
  return ExportKit::ExportRendererRegistry<EngineExportRecord>(renderers);
}

std::vector<ExportFormat> orderedUniqueFormats(const std::vector<ExportFormat>& formats) {
  std::vector<ExportFormat> ordered;
  for (const auto format : allExportFormats())
    if (std::find(formats.begin(), formats.end(), format) != formats.end()) ordered.push_back(format);
  return ordered;
}

namespace {

// What a run knows of its files before anything is rendered: their formats,
// names and paths, in case order.
struct ExportFilePlan {
  ExportFormat format;
  ExportKit::PlannedExportFile file;  // without content
};

std::vector<ExportFilePlan> planFileNames(const KelvraExportRecord& record, const std::vector<ExportFormat>& formats,
                                          const std::string& baseName,
                                          const ExportKit::ExportRendererRegistry<EngineExportRecord>& registry) {
  const auto ordered = orderedUniqueFormats(formats);
  if (ordered.empty()) throw ExportError::unsupportedDestination();
  std::vector<std::string> ids;
  for (const auto format : ordered) ids.push_back(exportDescriptor(format).id);
  std::map<std::string, std::string> names;
  for (const auto& resolved : registry.resolveFormats(baseName, ids)) names[resolved.descriptor.id] = resolved.filename;
  std::vector<ExportFilePlan> plans;
  for (const auto format : ordered) {
    const auto descriptor = exportDescriptor(format);
    // Looked up like a rendering would, so a missing renderer fails first.
    registry.renderer(descriptor.id);
    ExportKit::PlannedExportFile file;
    file.id = record.id + "-" + descriptor.id;
    file.role = ExportKit::PlannedExportFile::Role::aggregate(descriptor.id);
    const std::string name = names.count(descriptor.id) ? names[descriptor.id] : baseName + "." + descriptor.fileExtension;
    file.relativePath = ExportKit::components(ExportKit::ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths, {name});
    file.contentType = descriptor.contentType;
    file.displayName = descriptor.displayName;
    file.format = descriptor;
    plans.push_back({format, std::move(file)});
  }
  return plans;
}

// The observer of one file of a run: the run's cancellation, and its row
// progress reported for this file.
ExportRowObserver fileObserver(const ExportProgressSink* progress, ExportFormat format, int index, int count) {
  ExportRowObserver observer;
  if (!progress) return observer;
  observer.isCancelled = progress->isCancelled;
  if (progress->fileProgress) {
    observer.rowsWritten = [report = progress->fileProgress, format, index, count](std::int64_t rows) {
      report(ExportFileProgress{format, index, count, rows});
    };
  }
  return observer;
}

void throwIfCancelled(const ExportProgressSink* progress) {
  if (progress && progress->isCancelled && progress->isCancelled()) throw ExportCancelledError();
}

// Renders one planned file's text whole, into its content.
void renderInto(ExportKit::PlannedExportFile& file, const KelvraExportRecord& record,
                const ExportKit::ExportRendererRegistry<EngineExportRecord>& registry,
                const ExportRowObserver* observer) {
  const EngineExportRecord engineRecord{
      std::shared_ptr<const KelvraExportRecord>(&record, [](const KelvraExportRecord*) {}), observer};
  ExportKit::StringExportTextSink sink;
  file.contentType = registry.renderTo(engineRecord, file.format->id, ExportKit::ExportRenderContext::current(), sink);
  file.content = std::move(sink.text());
  file.estimatedByteCount = static_cast<std::int64_t>(file.content.size());
}

}  // namespace

std::vector<std::pair<ExportFormat, ExportKit::PlannedExportFile>> planExportFiles(
    const KelvraExportRecord& record, const std::vector<ExportFormat>& formats, const std::string& baseName) {
  const auto registry = makeExportRendererRegistry();
  std::vector<std::pair<ExportFormat, ExportKit::PlannedExportFile>> files;
  for (auto& [format, file] : planFileNames(record, formats, baseName, registry)) {
    renderInto(file, record, registry, nullptr);
    files.emplace_back(format, std::move(file));
  }
  return files;
}

ExportKit::ExportFileWriter privateExportFileWriter() {
  ExportKit::ExportFileWriter writer;
  writer.fileSystem = std::make_shared<ExportKit::FileManagerExportFileSystem>(0600u);
  writer.safetyPolicy = ExportKit::ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths;
  return writer;
}

std::vector<std::pair<ExportFormat, fs::path>> exportRecordWithExportKit(const KelvraExportRecord& record,
                                                                         const std::vector<ExportFormat>& formats,
                                                                         const std::string& baseName,
                                                                         const fs::path& folder,
                                                                         const ExportKit::ExportFileWriter& writer,
                                                                         const ExportProgressSink* progress) {
  using namespace ExportKit;
  const auto registry = makeExportRendererRegistry();
  // Names and paths only: nothing is rendered before it is written.
  const auto plans = planFileNames(record, formats, baseName, registry);
  // Where each file will be, known before the run; kept in planned order so
  // the path a failure names does not depend on a hash order.
  std::vector<std::pair<std::string, fs::path>> expected;
  std::vector<std::string> runFormatIDs;
  for (const auto& plan : plans) {
    expected.emplace_back(plan.file.id, destinationURL(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths, folder,
                                                       plan.file.relativePath, false));
    runFormatIDs.push_back(plan.file.format->id);
  }

  // The run only lasts this call, so the engine's copy of the record can
  // borrow it.
  const std::shared_ptr<const KelvraExportRecord> shared(&record, [](const KelvraExportRecord*) {});
  AnyExportRecordDataSource<std::string, EngineExportRecord> dataSource(
      [shared](const std::string&) { return ExportFetchedRecord<EngineExportRecord>{EngineExportRecord{shared}, {}}; });
  AnyExportRecordWriter<EngineExportRecord> recordWriter(
      [&](const EngineExportRecord& fetched, const ExportRunWriteContext& context) {
        if (!context.destination) throw ExportError::writeFailed(folder.string(), "No ExportKit destination was provided.");
        const auto& wanted = context.formatIDs.empty() ? runFormatIDs : context.formatIDs;
        std::vector<const ExportFilePlan*> selected;
        for (const auto& plan : plans)
          if (std::find(wanted.begin(), wanted.end(), plan.file.format->id) != wanted.end()) selected.push_back(&plan);
        // Each file is rendered straight into its staged file; the batch is
        // renamed into place only when every file is written.
        std::vector<ExportRowObserver> observers;
        for (size_t i = 0; i < selected.size(); ++i)
          observers.push_back(fileObserver(progress, selected[i]->format, static_cast<int>(i),
                                           static_cast<int>(selected.size())));
        std::vector<StreamedExportFile> files;
        for (size_t i = 0; i < selected.size(); ++i) {
          files.push_back({selected[i]->file, [&, i](ExportTextSink& sink) {
                             throwIfCancelled(progress);
                             const EngineExportRecord engineRecord{fetched.record, &observers[i]};
                             registry.renderTo(engineRecord, selected[i]->file.format->id,
                                               ExportRenderContext::current(), sink);
                           }});
        }
        try {
          const auto results = writer.write(files, *context.destination, context.writeMode, {});
          return ExportRecordWriteSummary{static_cast<std::int64_t>(results.size()), {}};
        } catch (const ExportCancelledError&) {
          throw ExportCancelled();
        }
      });
  const ExportRunOrchestrator<std::string, EngineExportRecord> orchestrator{
      dataSource, recordWriter, [](std::exception_ptr error) {
        return ExportRunFailure{ExportRunFailureReason::writeError, describeError(error)};
      }};

  ExportRunRequest<std::string> request;
  request.recordInputs = {record.id};
  request.formatIDs = runFormatIDs;
  request.destination = ExportDestination(folder, std::nullopt, "");
  request.writeMode = ExportWriteMode::overwrite;
  request.requiresDestination = true;
  request.requiresFormats = true;
  request.recordReference = [reference = exportRecordReference(record)](const std::string&) { return reference; };

  const auto result = orchestrator.run(request);
  if (result.wasCancelled) throw ExportCancelledError();
  if (result.successCount < 1) {
    const std::string path = expected.empty() ? folder.string() : expected.front().second.string();
    const auto failure = result.firstFailure();
    throw ExportError::writeFailed(
        path, failure && failure->errorDescription
                  ? *failure->errorDescription
                  : "ExportKit run failed with status " + std::string(internal::rawValueOf(kExportRunStatusRawValues, result.status())) + ".");
  }
  std::vector<std::pair<ExportFormat, fs::path>> results;
  for (const auto& plan : plans) {
    const auto it =
        std::find_if(expected.begin(), expected.end(), [&](const auto& entry) { return entry.first == plan.file.id; });
    if (it == expected.end()) throw ExportError::writeFailed(folder.string(), "Could not resolve exported file URL.");
    results.emplace_back(plan.format, it->second);
  }
  return results;
}

fs::path defaultExportFolder() {
  const auto downloads = xdgDownloadDirectory().value_or(fs::path(homeDirectory()) / "Downloads");
  return downloads / "kelvra Exports";
}

ExportCoordinator::ExportCoordinator(Dependencies dependencies) : m_dependencies(std::move(dependencies)) {}

ExportSettings ExportCoordinator::loadSettings() const {
  return m_dependencies.loadSettings ? m_dependencies.loadSettings() : ExportSettings{};
}

ExportDataSources ExportCoordinator::sources() const {
  return {m_dependencies.dataService, m_dependencies.browsingService, m_dependencies.appDisplayName,
          m_dependencies.clock};
}

fs::path ExportCoordinator::ensureDirectory(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) throw ExportError::couldNotCreateOutputDirectory(folder.string());
  return folder;
}

fs::path ExportCoordinator::outputDirectory(const std::optional<ExportDeliveryDestination>& destination) const {
  if (m_dependencies.outputDirectoryOverride) return ensureDirectory(*m_dependencies.outputDirectoryOverride);
  if (destination) {
    if (const auto* local = std::get_if<ExportDeliveryDestination::LocalFolder>(&destination->value);
        local && local->path && !local->path->empty())
      return ensureDirectory(*local->path);
  }
  const auto settings = loadSettings();
  if (settings.defaultExportDirectoryPath) return ensureDirectory(*settings.defaultExportDirectoryPath);
  return ensureDirectory(defaultExportFolder());
}

std::string ExportCoordinator::destinationFilename(NavigationDestination destination,
                                                   const FilterSnapshot& filters) const {
  return "screentime-" + std::string(rawValue(destination)) + "-" + exportDayString(filters.startDate) + "_to_" +
         exportDayString(filters.endDate) + "-" + exportDateString(m_dependencies.clock->now(), "yyyyMMdd-HHmmss");
}

ExportReport ExportCoordinator::buildSectionReport(ExportSection section, const FilterSnapshot& filters,
                                                   const ExportSettings& settings) const {
  return kelvra::buildSectionReport(sources(), section, filters, settings);
}

std::pair<KelvraExportRecord, std::string> ExportCoordinator::buildCombinedExport(
    const CombinedExportRequest& request, const FilterSnapshot& filters, const ExportSettings& settings,
    const ExportProgressSink* progress) const {
  if (request.sections.empty()) throw ExportError::unsupportedDestination();
  if (progress && progress->update) progress->update(0, 0);
  CombinedExportPayload combined;
  const int total = static_cast<int>(request.sections.size());
  for (int i = 0; i < total; ++i) {
    if (progress) {
      if (progress->isCancelled && progress->isCancelled()) throw ExportCancelledError();
      if (progress->update) progress->update(i, total);
    }
    const auto section = request.sections[static_cast<size_t>(i)];
    // Tables that can hold millions of rows are read when the files are
    // written, not now.
    combined.reports[section] = buildStreamedSectionReport(sources(), section, filters, settings);
  }
  combined.sections = request.sections;
  std::string baseName = request.baseFilename;
  if (request.includeTimestamp) baseName += "-" + exportDateString(m_dependencies.clock->now(), "yyyyMMdd-HHmmss");
  KelvraExportRecord record;
  record.generatedAt = m_dependencies.clock->now();
  record.id = "combined-" + wholeSeconds(record.generatedAt);
  record.title = "kelvra Data Export";
  record.filters = filters;
  record.settings = settings;
  record.payload = std::move(combined);
  return {std::move(record), std::move(baseName)};
}

std::vector<ExportDeliveryResult> ExportCoordinator::runExport(
    const CombinedExportRequest& request, const std::vector<ExportFormat>& formats, const FilterSnapshot& filters,
    const ExportSettings& settings, const std::optional<ExportDeliveryDestination>& destination,
    const ExportProgressSink* progress) const {
  const ExportDeliveryDestination effective =
      destination ? *destination
                  : settings.deliveryDestination.value_or(
                        ExportDeliveryDestination::localFolder(settings.defaultExportDirectoryPath));
  auto [record, baseName] = buildCombinedExport(request, filters, settings, progress);

  std::vector<ExportDeliveryResult> results;
  if (const auto* api = std::get_if<ExternalAPIExportDestination>(&effective.value)) {
    results = deliverToExternalAPI(record, formats, baseName, *api, progress);
  } else {
    const auto folder = outputDirectory(effective);
    for (const auto& [format, url] :
         exportRecordWithExportKit(record, formats, baseName, folder, privateExportFileWriter(), progress)) {
      ExportDeliveryResult result;
      result.kind = ExportDeliveryKind::localFolder;
      result.filename = url.filename().string();
      result.format = format;
      result.bytesDelivered = fileSize(url);
      result.localURL = url.string();
      results.push_back(std::move(result));
    }
  }
  if (progress && progress->update) {
    const int total = static_cast<int>(request.sections.size());
    progress->update(total, total);
  }
  return results;
}

std::pair<ExternalAPIExportSending*, ExternalAPIExportCredentialStoring*> ExportCoordinator::externalAPIServices()
    const {
  if (!m_dependencies.externalAPIClient || !m_dependencies.externalAPICredentialStore)
    throw ExternalAPIExportError::invalidConfiguration(
        "External API delivery is not available: no HTTP client or secret store was configured.");
  return {m_dependencies.externalAPIClient, m_dependencies.externalAPICredentialStore};
}

namespace {

// An endpoint without authentication does not depend on the keyring (which
// may be locked, or absent on this desktop).
std::optional<std::string> secretFor(const ExternalAPIExportDestination& destination,
                                     ExternalAPIExportCredentialStoring& store) {
  if (destination.authMode == ExternalAPIAuthMode::none) return std::nullopt;
  return store.readSecret(destination.credentialID);
}

}  // namespace

std::vector<ExportDeliveryResult> ExportCoordinator::deliverToExternalAPI(
    const KelvraExportRecord& record, const std::vector<ExportFormat>& formats, const std::string& baseName,
    const ExternalAPIExportDestination& destination, const ExportProgressSink* progress) const {
  // Rendered in memory only: nothing of an API delivery touches the disk.
  // One format's text is held at a time, rendered just before its request.
  const auto registry = makeExportRendererRegistry();
  auto plans = planFileNames(record, formats, baseName, registry);
  const auto [client, store] = externalAPIServices();
  const auto secret = secretFor(destination, *store);
  const auto endpoint = destination.validatedEndpointURL();
  std::vector<ExportDeliveryResult> results;
  // One at a time, in order; the first failure ends the run.
  for (size_t i = 0; i < plans.size(); ++i) {
    auto& [format, file] = plans[i];
    throwIfCancelled(progress);
    const auto observer = fileObserver(progress, format, static_cast<int>(i), static_cast<int>(plans.size()));
    renderInto(file, record, registry, &observer);
    ExternalAPIExportResponse response;
    try {
      response = client->send(file, destination, secret, false,
                              progress ? progress->cancellation : std::stop_token());
    } catch (const ExternalAPIExportCancelled&) {
      throw ExportCancelledError();
    }
    ExportDeliveryResult result;
    result.kind = ExportDeliveryKind::externalAPI;
    result.filename = file.fileName();
    result.format = format;
    result.bytesDelivered = response.bytesSent;
    result.endpointURL = endpoint.text;
    result.statusCode = response.statusCode;
    result.responseIdentifier = response.responseIdentifier;
    result.responseBodyPreview = response.bodyPreview;
    results.push_back(std::move(result));
    file.content = std::string();
  }
  return results;
}

ExternalAPIExportResponse ExportCoordinator::testAPIConnection(const ExternalAPIExportDestination& destination) const {
  const auto validated = destination.validate();
  const ExportKit::ExportFormatDescriptor descriptor("kelvra-api-test", "kelvra API Test", "json", std::nullopt,
                                                     "application/json", std::nullopt);
  ExportKit::PlannedExportFile file;
  file.id = "kelvra-api-test-" + upperCaseUuid();
  file.role = ExportKit::PlannedExportFile::Role::aggregate(descriptor.id);
  file.relativePath = "kelvra-api-test.json";
  file.content = R"({"source":"kelvra","test":true})";
  file.format = descriptor;
  file.contentType = descriptor.contentType;
  file.displayName = descriptor.displayName;
  const auto [client, store] = externalAPIServices();
  const auto secret = secretFor(validated, *store);
  return client->send(file, validated, secret, true);
}

ExportReport ExportCoordinator::exportReport(NavigationDestination destination, const FilterSnapshot& filters,
                                             const ExportSettings& settings) const {
  return destinationReport(destination, filters, settings, false);
}

ExportReport ExportCoordinator::destinationReport(NavigationDestination destination, const FilterSnapshot& filters,
                                                  const ExportSettings& settings, bool streamed) const {
  const ExportDate generatedAt = m_dependencies.clock->now();
  const std::string summary = filterSummary(filters);
  const auto src = sources();
  const auto table = [&](ExportSection section, int limit = 0) {
    return (streamed ? buildStreamedSectionReport(src, section, filters, settings, limit)
                     : kelvra::buildSectionReport(src, section, filters, settings, limit))
        .sections.front();
  };
  ExportReport report;
  report.destination = destination;
  report.generatedAt = generatedAt;
  report.filterSummary = summary;
  using D = NavigationDestination;
  switch (destination) {
    case D::overview:
      report.title = "Overview Export";
      report.sections = {table(ExportSection::summary), table(ExportSection::trends)};
      return report;
    case D::review:
      report.title = "Review Export";
      report.sections = {table(ExportSection::apps), table(ExportSection::categories), table(ExportSection::trends)};
      return report;
    case D::details: {
      report.title = "Details Export";
      auto sessions = table(ExportSection::rawSessions);
      sessions.title = "Sessions";
      report.sections = {std::move(sessions)};
      return report;
    }
    case D::projects:
      report.title = "Projects Export";
      report.sections = {table(ExportSection::apps), table(ExportSection::categories)};
      return report;
    case D::webHistory: {
      report.title = "Web History Export";
      auto visits = table(ExportSection::webHistory);
      ExportSectionData domains{"Top Domains", {"domain", "visit_count", "last_visit_time"}, {}};
      for (const auto& domain : m_dependencies.browsingService->fetchTopDomains(
               web_history::BrowserSource::all, filters.startDate, filters.endDate, 50))
        domains.rows.push_back({domain.domain, integerCell(domain.visitCount),
                                formatTimestamp(settings.timestampFormat, domain.lastVisitTime)});
      report.sections = {std::move(visits), std::move(domains)};
      return report;
    }
    case D::reports:
      report.title = "Report Export";
      report.sections = {table(ExportSection::apps), table(ExportSection::categories, 100),
                         table(ExportSection::trends)};
      return report;
    case D::input:
      return buildInputTrackingReport(src, filters, settings, generatedAt, summary, streamed);
    default:
      throw ExportError::unsupportedDestination();
  }
}

fs::path ExportCoordinator::exportRawSessions(ExportFormat format, const FilterSnapshot& filters,
                                              const ExportSettings& settings) const {
  const auto folder = outputDirectory(std::nullopt);
  const auto path = folder / (destinationFilename(NavigationDestination::details, filters) + "." + fileExtension(format));
  // The sessions are read while the file is written; the staged file is
  // renamed into place only once all of them are in it.
  const auto sessions =
      rawSessionRows(*m_dependencies.dataService, filters, settings.timestampFormat, m_dependencies.appDisplayName);
  const ExportDate generatedAt = m_dependencies.clock->now();
  writeExportFile(path, [&](ExportKit::ExportTextSink& sink) {
    writeRawSessions({*sessions, settings, filters, generatedAt}, format, sink);
  });
  return path;
}

fs::path ExportCoordinator::exportDestination(ExportFormat format, NavigationDestination destination,
                                              const FilterSnapshot& filters) const {
  const auto settings = loadSettings();
  if (destination == NavigationDestination::details) return exportRawSessions(format, filters, settings);
  const auto report = destinationReport(destination, filters, settings, true);
  const auto folder = outputDirectory(std::nullopt);
  KelvraExportRecord record;
  record.id = "report-" + std::string(rawValue(destination)) + "-" + wholeSeconds(report.generatedAt);
  record.title = report.title;
  record.generatedAt = report.generatedAt;
  record.filters = filters;
  record.settings = settings;
  record.payload = report;
  const auto written = exportRecordWithExportKit(record, {format}, destinationFilename(destination, filters), folder,
                                                 privateExportFileWriter());
  if (written.empty()) throw ExportError::unsupportedDestination();
  return written.front().second;
}

}  // namespace kelvra
