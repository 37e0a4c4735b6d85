#include "export_engine/export_plugin.h"

#include "export_engine/internal/text.h"

namespace kelvra::ExportKit {
namespace {

std::string collisionMessage(const std::string& mutationRelativePath) {
  return "Plugin mutation target conflicts with aggregate output: " + mutationRelativePath + ".";
}

// Components of the path placed in the fixed sandbox, "." removed; nothing
// when the path cannot be placed.
std::optional<std::vector<std::string>> placedComponents(const std::string& path) {
  try {
    std::vector<std::string> kept;
    for (auto& part : split(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths, path)) {
      if (part != ".") kept.push_back(std::move(part));
    }
    return kept;
  } catch (const ExportPathTemplateError&) {
    return std::nullopt;
  }
}

}  // namespace

ExportPluginCollision::ExportPluginCollision(std::string pluginID, std::string mutationRelativePath,
                                             std::string aggregateRelativePath,
                                             std::optional<std::string> message)
    : std::runtime_error(message ? *message : collisionMessage(mutationRelativePath)),
      pluginID(std::move(pluginID)),
      mutationRelativePath(std::move(mutationRelativePath)),
      aggregateRelativePath(std::move(aggregateRelativePath)),
      message(what()) {}

bool ExportPluginCollisionDetector::conflicts(const std::string& a, const std::string& b) {
  const auto placedA = placedComponents(a);
  const auto placedB = placedComponents(b);
  if (placedA && placedB) return *placedA == *placedB;
  return internal::join(internal::baseSplitPath(a), "/") ==
         internal::join(internal::baseSplitPath(b), "/");
}

std::vector<ExportPluginCollision> ExportPluginCollisionDetector::detect(
    const std::vector<PlannedExportFile>& pluginFiles,
    const std::vector<PlannedExportFile>& aggregateFiles) {
  std::vector<ExportPluginCollision> collisions;
  if (aggregateFiles.empty()) return collisions;
  for (const auto& file : pluginFiles) {
    if (file.role.kind != PlannedExportFile::Role::Kind::mutation) continue;
    for (const auto& aggregate : aggregateFiles) {
      if (conflicts(file.relativePath, aggregate.relativePath)) {
        collisions.emplace_back(file.role.identifier, file.relativePath, aggregate.relativePath);
        break;
      }
    }
  }
  return collisions;
}

}  // namespace kelvra::ExportKit
