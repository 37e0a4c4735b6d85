#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_engine/export_record.h"
#include "export_engine/export_shared_values.h"
#include "export_engine/planned_export_file.h"

namespace kelvra::ExportKit {

enum class ExportPluginOperation { preview, validation, write };
inline constexpr internal::RawValueTable<ExportPluginOperation, 3> kExportPluginOperationRawValues{{
    {ExportPluginOperation::preview, "preview"},
    {ExportPluginOperation::validation, "validation"},
    {ExportPluginOperation::write, "write"},
}};
KELVRA_EXPORT_RAW_ENUM_CODING(ExportPluginOperation, kExportPluginOperationRawValues)
inline std::optional<ExportPluginOperation> exportPluginOperationFromRawValue(
    std::string_view raw) {
  return internal::valueOfRaw(kExportPluginOperationRawValues, raw);
}

template <ExportRecord Record>
struct ExportPluginContext {
  Record record;
  ExportPluginOperation operation = ExportPluginOperation::preview;
  std::optional<ExportDestination> destination;
  std::vector<PlannedExportFile> aggregateFiles;
  ExportWriteMode writeMode = ExportWriteMode::overwrite;
  std::map<std::string, std::string> userInfo;
};

struct ExportPluginPlan {
  std::vector<PlannedExportFile> files;
  std::vector<ExportWarning> warnings;
  bool operator==(const ExportPluginPlan&) const = default;
};

struct ExportPluginRunResult {
  std::string pluginID;
  std::int64_t filesWritten = 0;
  std::vector<ExportWarning> warnings;
  std::map<std::string, std::string> metadata;
  bool operator==(const ExportPluginRunResult&) const = default;
};

// A mutation file whose target is one of the export's aggregate outputs.
struct ExportPluginCollision : std::runtime_error {
  std::string pluginID;
  std::string mutationRelativePath;
  std::string aggregateRelativePath;
  std::string message;

  ExportPluginCollision(std::string pluginID, std::string mutationRelativePath,
                        std::string aggregateRelativePath,
                        std::optional<std::string> message = std::nullopt);
  std::string description() const { return message; }
  bool operator==(const ExportPluginCollision& other) const {
    return pluginID == other.pluginID && mutationRelativePath == other.mutationRelativePath &&
           aggregateRelativePath == other.aggregateRelativePath && message == other.message;
  }
};

struct ExportPluginCollisionDetector {
  ExportPluginCollisionDetector() = delete;
  static std::vector<ExportPluginCollision> detect(
      const std::vector<PlannedExportFile>& pluginFiles,
      const std::vector<PlannedExportFile>& aggregateFiles);
  // Whether two relative paths name the same file (exposed for tests).
  static bool conflicts(const std::string& a, const std::string& b);
};

// A plug-in type provides id(); validate, planFiles and performSideEffects
// are optional and default to "nothing to add".
template <typename P>
concept ExportPlugin = requires(const P& plugin) {
  typename P::Record;
  requires ExportRecord<typename P::Record>;
  { plugin.id() } -> std::convertible_to<std::string>;
};

template <ExportRecord Record>
struct AnyExportPlugin {
  using Context = ExportPluginContext<Record>;
  using ValidateClosure = std::function<std::vector<ExportWarning>(const Record&, const Context&)>;
  using PlanFilesClosure = std::function<ExportPluginPlan(const Record&, const Context&)>;
  using SideEffectsClosure = std::function<ExportPluginRunResult(const Record&, const Context&)>;

  AnyExportPlugin(std::string pluginID, ValidateClosure validate, PlanFilesClosure planFiles,
                  SideEffectsClosure performSideEffects = {})
      : id(std::move(pluginID)),
        validateClosure(std::move(validate)),
        planFilesClosure(std::move(planFiles)),
        performSideEffectsClosure(
            performSideEffects ? std::move(performSideEffects)
                               : SideEffectsClosure([pluginID = id](const Record&, const Context&) {
                                   return ExportPluginRunResult{pluginID, 0, {}, {}};
                                 })) {}

  template <ExportPlugin Plugin>
  requires std::same_as<typename Plugin::Record, Record>
  static AnyExportPlugin erasing(Plugin plugin) {
    const std::string pluginID = plugin.id();
    ValidateClosure validate = [plugin](const Record& record, const Context& context) {
      if constexpr (requires { plugin.validate(record, context); }) {
        return std::vector<ExportWarning>(plugin.validate(record, context));
      } else {
        return std::vector<ExportWarning>{};
      }
    };
    PlanFilesClosure planFiles = [plugin](const Record& record, const Context& context) {
      if constexpr (requires { plugin.planFiles(record, context); }) {
        return ExportPluginPlan(plugin.planFiles(record, context));
      } else {
        return ExportPluginPlan{};
      }
    };
    SideEffectsClosure sideEffects = [plugin, pluginID](const Record& record,
                                                        const Context& context) {
      if constexpr (requires { plugin.performSideEffects(record, context); }) {
        return ExportPluginRunResult(plugin.performSideEffects(record, context));
      } else {
        return ExportPluginRunResult{pluginID, 0, {}, {}};
      }
    };
    return AnyExportPlugin(pluginID, std::move(validate), std::move(planFiles),
                           std::move(sideEffects));
  }

  std::vector<ExportWarning> validate(const Record& record, const Context& context) const {
    return validateClosure(record, context);
  }
  ExportPluginPlan planFiles(const Record& record, const Context& context) const {
    return planFilesClosure(record, context);
  }
  ExportPluginRunResult performSideEffects(const Record& record, const Context& context) const {
    return performSideEffectsClosure(record, context);
  }

  const std::string id;
  const ValidateClosure validateClosure;
  const PlanFilesClosure planFilesClosure;
  const SideEffectsClosure performSideEffectsClosure;
};

// Calls its plug-ins one at a time, in list order; the first failure ends
// the call and is passed on unchanged.
template <ExportRecord Record>
struct ExportPluginRunner {
  std::vector<AnyExportPlugin<Record>> plugins;

  std::vector<ExportWarning> validate(const Record& record,
                                      const ExportPluginContext<Record>& context) const {
    std::vector<ExportWarning> warnings;
    for (const auto& plugin : plugins) {
      auto more = plugin.validateClosure(record, context);
      warnings.insert(warnings.end(), more.begin(), more.end());
    }
    return warnings;
  }

  ExportPluginPlan planFiles(const Record& record,
                             const ExportPluginContext<Record>& context) const {
    ExportPluginPlan combined;
    for (const auto& plugin : plugins) {
      auto plan = plugin.planFilesClosure(record, context);
      combined.files.insert(combined.files.end(), plan.files.begin(), plan.files.end());
      combined.warnings.insert(combined.warnings.end(), plan.warnings.begin(), plan.warnings.end());
    }
    return combined;
  }

  std::vector<ExportPluginRunResult> performSideEffects(
      const Record& record, const ExportPluginContext<Record>& context) const {
    std::vector<ExportPluginRunResult> results;
    for (const auto& plugin : plugins)
      results.push_back(plugin.performSideEffectsClosure(record, context));
    return results;
  }
};

}  // namespace kelvra::ExportKit
