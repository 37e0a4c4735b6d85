#include "app/quick_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "base/log.h"

namespace kelvra {

namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

QuickRendererSettings QuickRendererSettings::fromEnvironment() {
  QuickRendererSettings settings;
  settings.quickBackend = environmentValue("QT_QUICK_BACKEND");
  if (settings.quickBackend.empty()) settings.quickBackend = environmentValue("QMLSCENE_DEVICE");
  settings.rhiBackend = environmentValue("QSG_RHI_BACKEND");
  return settings;
}

bool isSoftwareRasterizer(std::string_view openGLRenderer) {
  std::string lower(openGLRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 4> kSoftware = {"llvmpipe", "softpipe", "swrast",
                                                                "software rasterizer"};
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

QuickRendererChoice chooseQuickRenderer(const QuickRendererSettings& settings,
                                        const std::function<std::optional<std::string>()>& probe) {
  if (!settings.quickBackend.empty()) {
    return {false, "as QT_QUICK_BACKEND=" + settings.quickBackend + " asks"};
  }
  if (!settings.rhiBackend.empty()) {
    return {false, "as QSG_RHI_BACKEND=" + settings.rhiBackend + " asks"};
  }
  const std::optional<std::string> renderer = probe();
  if (!renderer) return {true, "software: no OpenGL context could be made"};
  if (isSoftwareRasterizer(*renderer)) {
    return {true,
            "software: OpenGL here is \"" + *renderer +
                "\", a software rasteriser that would redraw the whole window for every change"};
  }
  return {false, "Qt's default (OpenGL on \"" + *renderer + "\")"};
}

std::optional<std::string> probeOpenGLRenderer() {
  QOpenGLContext context;
  if (!context.create()) return std::nullopt;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  std::optional<std::string> renderer;
  if (text) renderer = std::string(text);
  context.doneCurrent();
  return renderer;
}

QuickRendererChoice applyQuickRendererChoice() {
  QuickRendererChoice choice =
      chooseQuickRenderer(QuickRendererSettings::fromEnvironment(), probeOpenGLRenderer);
  if (choice.software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  logLine("Kelvra", "Qt Quick renderer: " + choice.reason);
  return choice;
}

}  // namespace kelvra
