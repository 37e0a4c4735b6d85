#include "export_engine/export_destination_access.h"

namespace kelvra::ExportKit {

ExportBookmarkResolution PlainPathBookmarkAccess::resolveBookmark(
    const ExportBookmarkData& bookmark) const {
  const std::string text(bookmark.begin(), bookmark.end());
  if (text.empty() || text.front() != '/' || text.find('\0') != std::string::npos) {
    throw ExportBookmarkError("The stored export folder is not an absolute path.");
  }
  return {std::filesystem::path(text), false};
}

ExportBookmarkData PlainPathBookmarkAccess::makeBookmark(const std::filesystem::path& url) const {
  const std::string text = url.string();
  if (!url.is_absolute() || text.find('\0') != std::string::npos) {
    throw ExportBookmarkError("Only absolute folder paths can be remembered.");
  }
  return ExportBookmarkData(text.begin(), text.end());
}

ExportDestinationAccessError::ExportDestinationAccessError(std::filesystem::path url)
    : std::runtime_error("Cannot access the selected export destination. Please re-select it."),
      m_url(std::move(url)) {}

ExportDestinationAccessError ExportDestinationAccessError::accessDenied(std::filesystem::path url) {
  return ExportDestinationAccessError(std::move(url));
}

void PassthroughDestinationAccess::withAccess(const std::filesystem::path&,
                                              const std::function<void()>& body) const {
  body();
}

void SecurityScopedDestinationAccess::withAccess(const std::filesystem::path& url,
                                                 const std::function<void()>& body) const {
  if (!m_bookmarkAccess->startAccessing(url)) throw ExportDestinationAccessError::accessDenied(url);
  try {
    body();
  } catch (...) {
    m_bookmarkAccess->stopAccessing(url);
    throw;
  }
  m_bookmarkAccess->stopAccessing(url);
}

ExportDestinationBookmarkStore::ExportDestinationBookmarkStore(
    std::shared_ptr<ExportDestinationDataStoring> storage,
    std::shared_ptr<const ExportBookmarkAccessing> bookmarkAccess, ExportDestinationStoreKeys keys,
    std::string defaultBaseRelativePath)
    : m_storage(std::move(storage)),
      m_bookmarkAccess(std::move(bookmarkAccess)),
      m_keys(std::move(keys)),
      m_defaultBaseRelativePath(std::move(defaultBaseRelativePath)) {}

std::optional<ExportDestination> ExportDestinationBookmarkStore::loadDestination() const {
  const auto bookmark = m_storage->data(m_keys.bookmarkKey);
  if (!bookmark) return std::nullopt;
  ExportBookmarkResolution resolution;
  try {
    resolution = m_bookmarkAccess->resolveBookmark(*bookmark);
  } catch (...) {
    // A bookmark that no longer resolves is dropped so the user chooses again.
    m_storage->removeValue(m_keys.bookmarkKey);
    throw;
  }
  if (resolution.isStale && m_bookmarkAccess->startAccessing(resolution.url)) {
    try {
      const auto refreshed = m_bookmarkAccess->makeBookmark(resolution.url);
      m_storage->setData(refreshed, m_keys.bookmarkKey);
      m_bookmarkAccess->stopAccessing(resolution.url);
    } catch (...) {
      m_bookmarkAccess->stopAccessing(resolution.url);
      m_storage->removeValue(m_keys.bookmarkKey);
      throw;
    }
  }
  return ExportDestination(resolution.url, lastPathComponent(resolution.url),
                           loadBaseRelativePath());
}

void ExportDestinationBookmarkStore::saveBookmark(const std::filesystem::path& folder) const {
  m_storage->setData(m_bookmarkAccess->makeBookmark(folder), m_keys.bookmarkKey);
}

std::string ExportDestinationBookmarkStore::loadBaseRelativePath() const {
  return m_storage->string(m_keys.baseRelativePathKey).value_or(m_defaultBaseRelativePath);
}

void ExportDestinationBookmarkStore::saveBaseRelativePath(const std::string& path) const {
  m_storage->setString(path, m_keys.baseRelativePathKey);
}

void ExportDestinationBookmarkStore::clearBookmark() const {
  m_storage->removeValue(m_keys.bookmarkKey);
}

}  // namespace kelvra::ExportKit
