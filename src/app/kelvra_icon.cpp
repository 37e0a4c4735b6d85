#include "app/kelvra_icon.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include <system_error>

#include "platform/app_registry/linux/desktop_entry_index.h"

namespace kelvra {
namespace {

constexpr int kImageSize = 64;

// The theme's sizes, the scalable drawing first.
const char* const kIconFiles[] = {
    "icons/hicolor/scalable/apps/kelvra.svg", "icons/hicolor/256x256/apps/kelvra.png",
    "icons/hicolor/128x128/apps/kelvra.png",  "icons/hicolor/64x64/apps/kelvra.png",
    "icons/hicolor/48x48/apps/kelvra.png",
};

platform::NotificationImage pixelsOf(const QString& svgFile) {
  QSvgRenderer renderer(svgFile);
  if (!renderer.isValid()) return {};
  QImage image(kImageSize, kImageSize, QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    renderer.render(&painter);
  }
  // Rows of four-byte pixels have no padding: the image's bytes are the rows.
  return {kImageSize, kImageSize,
          QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())};
}

}  // namespace

platform::NotificationIcon kelvraNotificationIcon(
    const std::vector<std::filesystem::path>& dataFolders, const QString& svgFile) {
  std::error_code error;
  for (const auto& folder : dataFolders) {
    for (const char* file : kIconFiles) {
      const auto path = folder / file;
      if (std::filesystem::is_regular_file(path, error)) {
        return {QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(), {}};
      }
    }
  }
  return {QString(), pixelsOf(svgFile)};
}

std::vector<std::filesystem::path> iconDataFolders(const QString& programFolder) {
  // The folders desktop entries are read from hold the icons beside them.
  std::vector<std::filesystem::path> folders;
  for (const auto& applications : platform::defaultApplicationDirectories()) {
    folders.push_back(applications.parent_path());
  }
  if (!programFolder.isEmpty()) {
    folders.push_back(
        (std::filesystem::path(programFolder.toStdString()) / ".." / "share").lexically_normal());
  }
  return folders;
}

}  // namespace kelvra
