#pragma once

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_engine/export_record.h"
#include "export_engine/export_text_stream.h"

namespace kelvra::ExportKit {

struct ExportFormatDescriptor {
  std::string id;
  std::string displayName;
  std::string fileExtension;
  std::optional<std::string> collisionSuffix;
  std::string contentType;
  std::string defaultSortKey;

  ExportFormatDescriptor() = default;
  // An absent sort key becomes a copy of the display name.
  ExportFormatDescriptor(std::string id, std::string displayName, std::string fileExtension,
                         std::optional<std::string> collisionSuffix, std::string contentType,
                         std::optional<std::string> defaultSortKey = std::nullopt);
  bool operator==(const ExportFormatDescriptor&) const = default;
  auto operator<=>(const ExportFormatDescriptor&) const = default;
};
void to_json(nlohmann::json& json, const ExportFormatDescriptor& value);
void from_json(const nlohmann::json& json, ExportFormatDescriptor& value);

struct ExportRenderContext {
  icu::Locale locale;
  std::shared_ptr<const icu::Calendar> calendar;
  std::map<std::string, std::string> userInfo;

  // Made once from the process's locale and calendar at first use.
  static ExportRenderContext current();
  bool operator==(const ExportRenderContext& other) const;
};

struct RenderedExport {
  std::string content;
  std::string contentType;
  bool operator==(const RenderedExport&) const = default;
};

class ExportRendererRegistryError : public std::runtime_error {
 public:
  enum class Kind { duplicateFormatID, missingFormatID };
  static ExportRendererRegistryError duplicateFormatID(std::string id);
  static ExportRendererRegistryError missingFormatID(std::string id);
  Kind kind() const { return m_kind; }
  const std::string& formatID() const { return m_formatID; }
  std::string description() const { return what(); }
  bool operator==(const ExportRendererRegistryError& other) const {
    return m_kind == other.m_kind && m_formatID == other.m_formatID;
  }

 private:
  ExportRendererRegistryError(Kind kind, std::string id, const std::string& description)
      : std::runtime_error(description), m_kind(kind), m_formatID(std::move(id)) {}
  Kind m_kind;
  std::string m_formatID;
};

struct ResolvedExportFormat {
  ExportFormatDescriptor descriptor;
  std::string filename;
  bool operator==(const ResolvedExportFormat&) const = default;
};

template <typename R>
concept ExportRenderer = requires(const R& renderer, const typename R::Record& record,
                                  const ExportRenderContext& context) {
  typename R::Record;
  requires ExportRecord<typename R::Record>;
  { renderer.descriptor() } -> std::convertible_to<ExportFormatDescriptor>;
  { renderer.render(record, context) } -> std::same_as<RenderedExport>;
};

template <ExportRecord Record>
struct AnyExportRenderer {
  using RenderClosure = std::function<RenderedExport(const Record&, const ExportRenderContext&)>;
  // Writes the rendering into the sink as it is produced; returns its content type.
  using StreamClosure =
      std::function<std::string(const Record&, const ExportRenderContext&, ExportTextSink&)>;

  AnyExportRenderer(ExportFormatDescriptor descriptor, RenderClosure render)
      : descriptor(std::move(descriptor)), renderClosure(std::move(render)) {}
  template <ExportRenderer Renderer>
  requires std::same_as<typename Renderer::Record, Record>
  explicit AnyExportRenderer(Renderer renderer)
      : descriptor(renderer.descriptor()),
        renderClosure([renderer](const Record& record, const ExportRenderContext& context) {
          return renderer.render(record, context);
        }) {}

  // A renderer whose text never has to exist whole: render() collects the
  // stream into a string, renderTo() hands it on piece by piece.
  static AnyExportRenderer streaming(ExportFormatDescriptor descriptor, StreamClosure stream) {
    AnyExportRenderer renderer(
        std::move(descriptor), [stream](const Record& record, const ExportRenderContext& context) {
          StringExportTextSink sink;
          auto contentType = stream(record, context, sink);
          return RenderedExport{std::move(sink.text()), std::move(contentType)};
        });
    renderer.streamClosure = std::move(stream);
    return renderer;
  }

  RenderedExport render(const Record& record, const ExportRenderContext& context) const {
    return renderClosure(record, context);
  }

  // The same text as render(), written into the sink; returns the content type.
  std::string renderTo(const Record& record, const ExportRenderContext& context,
                       ExportTextSink& sink) const {
    if (streamClosure) return streamClosure(record, context, sink);
    auto rendered = renderClosure(record, context);
    sink.write(rendered.content);
    return std::move(rendered.contentType);
  }

  ExportFormatDescriptor descriptor;
  RenderClosure renderClosure;
  StreamClosure streamClosure;  // empty for renderers that only render whole
};

namespace registry_detail {
// Sorted by defaultSortKey, then id, by code point (canonically equivalent
// texts compare equal).
std::vector<ExportFormatDescriptor> listingOrder(std::vector<ExportFormatDescriptor> descriptors);
std::vector<ResolvedExportFormat> resolveFileNames(
    const std::vector<ExportFormatDescriptor>& formats, const std::string& baseFileName);
}  // namespace registry_detail

// Letters, marks, numbers, "-" and "_" kept; anything else becomes "-";
// outer "-" trimmed; "format" when nothing is left.
std::string exportFormatIdentifierToken(std::string_view id);

template <ExportRecord Record>
class ExportRendererRegistry {
 public:
  ExportRendererRegistry() = default;
  explicit ExportRendererRegistry(const std::vector<AnyExportRenderer<Record>>& renderers) {
    for (const auto& renderer : renderers) {
      if (renderersByFormatID.count(renderer.descriptor.id) > 0) {
        throw ExportRendererRegistryError::duplicateFormatID(renderer.descriptor.id);
      }
      renderersByFormatID.emplace(renderer.descriptor.id, renderer);
    }
  }

  std::vector<ExportFormatDescriptor> descriptors() const {
    std::vector<ExportFormatDescriptor> all;
    for (const auto& [id, renderer] : renderersByFormatID) all.push_back(renderer.descriptor);
    return registry_detail::listingOrder(std::move(all));
  }

  std::vector<std::string> formatIDs() const {
    std::vector<std::string> ids;
    for (const auto& descriptor : descriptors()) ids.push_back(descriptor.id);
    return ids;
  }

  const AnyExportRenderer<Record>& renderer(const std::string& formatID) const {
    const auto it = renderersByFormatID.find(formatID);
    if (it == renderersByFormatID.end())
      throw ExportRendererRegistryError::missingFormatID(formatID);
    return it->second;
  }

  RenderedExport render(const Record& record, const std::string& formatID,
                        const ExportRenderContext& context) const {
    return renderer(formatID).renderClosure(record, context);
  }

  std::string renderTo(const Record& record, const std::string& formatID,
                       const ExportRenderContext& context, ExportTextSink& sink) const {
    return renderer(formatID).renderTo(record, context, sink);
  }

  std::vector<ExportFormatDescriptor> selectedDescriptors(
      const std::optional<std::vector<std::string>>& formatIDs) const {
    if (!formatIDs) return descriptors();
    const std::set<std::string> selected(formatIDs->begin(), formatIDs->end());
    for (const auto& id : selected) {
      if (renderersByFormatID.count(id) == 0)
        throw ExportRendererRegistryError::missingFormatID(id);
    }
    std::vector<ExportFormatDescriptor> result;
    for (auto& descriptor : descriptors()) {
      if (selected.count(descriptor.id) > 0) result.push_back(std::move(descriptor));
    }
    return result;
  }

  std::vector<ResolvedExportFormat> resolveFormats(
      const std::string& baseFileName,
      const std::optional<std::vector<std::string>>& formatIDs) const {
    return registry_detail::resolveFileNames(selectedDescriptors(formatIDs), baseFileName);
  }

  std::map<std::string, AnyExportRenderer<Record>> renderersByFormatID;
};

}  // namespace kelvra::ExportKit
