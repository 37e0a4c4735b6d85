#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "export_engine/export_shared_values.h"

namespace kelvra::ExportKit {

using ExportBookmarkData = std::vector<std::uint8_t>;

struct ExportBookmarkResolution {
  std::filesystem::path url;
  bool isStale = false;
  bool operator==(const ExportBookmarkResolution&) const = default;
};

struct ExportDestinationStoreKeys {
  std::string bookmarkKey;
  std::string baseRelativePathKey;
  bool operator==(const ExportDestinationStoreKeys&) const = default;
};

// Creates and resolves folder bookmarks and opens access to them. Failures
// of resolve and make are the implementation's own exceptions.
class ExportBookmarkAccessing {
 public:
  virtual ~ExportBookmarkAccessing() = default;
  virtual ExportBookmarkResolution resolveBookmark(const ExportBookmarkData& bookmark) const = 0;
  virtual ExportBookmarkData makeBookmark(const std::filesystem::path& url) const = 0;
  virtual bool startAccessing(const std::filesystem::path& url) const = 0;
  virtual void stopAccessing(const std::filesystem::path& url) const = 0;
};

// Key-value storage that never reports failures (the host binds its
// preferences store here).
class ExportDestinationDataStoring {
 public:
  virtual ~ExportDestinationDataStoring() = default;
  virtual std::optional<std::string> string(const std::string& key) const = 0;
  virtual std::optional<ExportBookmarkData> data(const std::string& key) const = 0;
  virtual void setString(const std::string& value, const std::string& key) = 0;
  virtual void setData(const ExportBookmarkData& value, const std::string& key) = 0;
  virtual void removeValue(const std::string& key) = 0;
};

// Linux has no security-scoped bookmarks: the "bookmark" is the folder's
// absolute path as bytes, never stale, and access is always granted.
class PlainPathBookmarkAccess final : public ExportBookmarkAccessing {
 public:
  ExportBookmarkResolution resolveBookmark(const ExportBookmarkData& bookmark) const override;
  ExportBookmarkData makeBookmark(const std::filesystem::path& url) const override;
  bool startAccessing(const std::filesystem::path&) const override { return true; }
  void stopAccessing(const std::filesystem::path&) const override {}
};

class ExportBookmarkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ExportDestinationAccessError : public std::runtime_error {
 public:
  static ExportDestinationAccessError accessDenied(std::filesystem::path url);
  const std::filesystem::path& url() const { return m_url; }
  std::string description() const { return what(); }
  bool operator==(const ExportDestinationAccessError& other) const { return m_url == other.m_url; }

 private:
  explicit ExportDestinationAccessError(std::filesystem::path url);
  std::filesystem::path m_url;
};

// Holds access to a folder for the duration of one body.
class DestinationAccess {
 public:
  virtual ~DestinationAccess() = default;
  virtual void withAccess(const std::filesystem::path& url,
                          const std::function<void()>& body) const = 0;

  template <typename Body>
  auto withAccessReturning(const std::filesystem::path& url, Body&& body) const {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>) {
      withAccess(url, std::forward<Body>(body));
    } else {
      std::optional<Result> result;
      withAccess(url, [&] { result.emplace(body()); });
      return std::move(*result);
    }
  }
};

class PassthroughDestinationAccess final : public DestinationAccess {
 public:
  void withAccess(const std::filesystem::path& url,
                  const std::function<void()>& body) const override;
};

class SecurityScopedDestinationAccess final : public DestinationAccess {
 public:
  explicit SecurityScopedDestinationAccess(
      std::shared_ptr<const ExportBookmarkAccessing> bookmarkAccess)
      : m_bookmarkAccess(std::move(bookmarkAccess)) {}
  void withAccess(const std::filesystem::path& url,
                  const std::function<void()>& body) const override;

 private:
  std::shared_ptr<const ExportBookmarkAccessing> m_bookmarkAccess;
};

// Remembers a chosen folder across launches in the host's key-value store.
class ExportDestinationBookmarkStore {
 public:
  ExportDestinationBookmarkStore(std::shared_ptr<ExportDestinationDataStoring> storage,
                                 std::shared_ptr<const ExportBookmarkAccessing> bookmarkAccess,
                                 ExportDestinationStoreKeys keys,
                                 std::string defaultBaseRelativePath);

  std::optional<ExportDestination> loadDestination() const;
  void saveBookmark(const std::filesystem::path& folder) const;
  std::string loadBaseRelativePath() const;
  void saveBaseRelativePath(const std::string& path) const;
  void clearBookmark() const;

  const ExportDestinationStoreKeys& keys() const { return m_keys; }
  const std::string& defaultBaseRelativePath() const { return m_defaultBaseRelativePath; }

 private:
  std::shared_ptr<ExportDestinationDataStoring> m_storage;
  std::shared_ptr<const ExportBookmarkAccessing> m_bookmarkAccess;
  ExportDestinationStoreKeys m_keys;
  std::string m_defaultBaseRelativePath;
};

}  // namespace kelvra::ExportKit
