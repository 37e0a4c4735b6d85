// Renders the kit gallery offscreen, once per preset and scheme, to PNG files
// under the build folder (kit-gallery/) so a person can look at the kit, and
// fails on any QML warning while doing so.
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "platform/app_registry/app_registry.h"
#include "ui/kit/icons/app_icon_provider.h"
#include "ui/kit/theme/theme_palette.h"

Q_IMPORT_QML_PLUGIN(Kelvra_KitPlugin)

namespace kelvra::kit {
namespace {

QStringList g_messages;

void collectMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_messages.append(message);
}

// Stands in for the icon theme, which the private test world does not have.
QImage letterIcon(const QString& iconName, int size) {
  QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, size * 2, size * 2), size * 0.45, size * 0.45);
  painter.fillPath(path, nameColor(ThemePreset::kelvra, iconName.toStdString(), false));
  painter.setPen(QColor(255, 255, 255));
  QFont font;
  font.setPixelSize(size);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, 0, size * 2, size * 2), Qt::AlignCenter, iconName.section(QLatin1Char('.'), -1).left(1));
  return image;
}

TEST(GalleryRenderTest, EveryPresetAndSchemeRendersWithoutWarnings) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  const QString outputDir = QStringLiteral(KELVRA_GALLERY_OUTPUT_DIR);
  ASSERT_TRUE(QDir().mkpath(outputDir));

  auto registry = std::make_shared<platform::FakeAppRegistry>(std::vector<platform::AppEntry>{
      {"org.gnome.Nautilus", "Files", "org.gnome.Nautilus", {}, "", "nautilus"},
      {"firefox-esr", "Firefox ESR", "firefox-esr", {}, "", "firefox-esr"},
      {"com.slack.Slack", "Slack", "com.slack.Slack", {}, "", "slack"},
  });
  AppIconProvider provider(registry, letterIcon);
  provider.prefetch({QStringLiteral("org.gnome.Nautilus"), QStringLiteral("firefox-esr"), QStringLiteral("Slack"),
                     QStringLiteral("com.example.Missing")},
                    10, 18);

  QQmlEngine engine;
  // The module as the application gets it: compiled into the binary, found
  // through the resource import path, with no files on disk.
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Kelvra.Kit\nKitGallery {}\n", QUrl(QStringLiteral("gallery.qml")));

  const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
  g_messages.clear();
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* gallery = qobject_cast<QQuickItem*>(object.get());
  ASSERT_TRUE(gallery);
  gallery->setProperty("iconProvider", QVariant::fromValue(&provider));

  QQuickWindow window;
  window.setColor(Qt::black);
  gallery->setParentItem(window.contentItem());
  gallery->setWidth(1200);
  window.resize(1200, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  int written = 0;
  for (const QString& preset : {QStringLiteral("kelvra"), QStringLiteral("monochrome"), QStringLiteral("warm-console"),
                                QStringLiteral("graphite-violet"), QStringLiteral("system"),
                                QStringLiteral("editor-dark"), QStringLiteral("midnight"), QStringLiteral("daybreak")}) {
    for (const QString& scheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
      gallery->setProperty("presetId", preset);
      gallery->setProperty("scheme", scheme);
      QTest::qWait(50);
      gallery->setHeight(gallery->implicitHeight());
      window.resize(1200, int(gallery->implicitHeight()));
      QTest::qWait(300);  // let the skeletons' entrance finish
      const QImage image = window.grabWindow();
      ASSERT_FALSE(image.isNull());
      EXPECT_GT(image.height(), 1200);
      const QString file = outputDir + QStringLiteral("/kit-") + preset + QLatin1Char('-') + scheme +
                           QStringLiteral(".png");
      EXPECT_TRUE(image.save(file)) << file.toStdString();
      ++written;
    }
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(written, 16);
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

// The symbol sheet: every symbol with its name at 12, 16 and 24 px.
TEST(GalleryRenderTest, SymbolSheetRendersInBothSchemesWithoutWarnings) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  const QString outputDir = QStringLiteral(KELVRA_GALLERY_OUTPUT_DIR);
  ASSERT_TRUE(QDir().mkpath(outputDir));

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Kelvra.Kit\nSymbolSheet {}\n",
                    QUrl(QStringLiteral("symbols.qml")));

  const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
  g_messages.clear();
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* sheet = qobject_cast<QQuickItem*>(object.get());
  ASSERT_TRUE(sheet);

  QQuickWindow window;
  sheet->setParentItem(window.contentItem());
  sheet->setWidth(1200);
  window.resize(1200, 800);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  for (const QString& scheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    sheet->setProperty("presetId", QStringLiteral("kelvra"));
    sheet->setProperty("scheme", scheme);
    QTest::qWait(50);
    sheet->setHeight(sheet->implicitHeight());
    window.resize(1200, int(sheet->implicitHeight()));
    QTest::qWait(100);
    const QImage image = window.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file =
        outputDir + QStringLiteral("/kit-symbols-") + scheme + QStringLiteral(".png");
    EXPECT_TRUE(image.save(file)) << file.toStdString();
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kelvra::kit
