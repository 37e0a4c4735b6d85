#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra {

// Which renderer Qt Quick draws the windows with. Qt's default on Linux is
// OpenGL, which redraws the whole window for every change: cheap on a GPU,
// but on Mesa's software rasteriser (a machine or virtual machine without a
// GPU) a scrolling ticker cost more than a core. Qt Quick's software
// renderer repaints only what changed, so it is preferred there.
struct QuickRendererChoice {
  bool software = false;
  // One line for the log: what was chosen and why.
  std::string reason;
};

// What the user set in the environment; empty when unset.
struct QuickRendererSettings {
  std::string quickBackend;  // QT_QUICK_BACKEND, or the older QMLSCENE_DEVICE
  std::string rhiBackend;    // QSG_RHI_BACKEND

  static QuickRendererSettings fromEnvironment();
};

// True for the GL_RENDERER strings of Mesa's software rasterisers
// (llvmpipe, softpipe, swrast).
bool isSoftwareRasterizer(std::string_view openGLRenderer);

// An explicit setting wins and nothing is probed. Otherwise `probe` gives
// the OpenGL renderer string (none: no OpenGL context could be made) and a
// software rasteriser, or no OpenGL at all, picks the software renderer.
QuickRendererChoice chooseQuickRenderer(const QuickRendererSettings& settings,
                                        const std::function<std::optional<std::string>()>& probe);

// GL_RENDERER of a throw-away OpenGL context on an offscreen surface, or
// none when the platform makes no context. Needs the QGuiApplication.
std::optional<std::string> probeOpenGLRenderer();

// Chooses from the environment and a probe, applies the choice (before the
// first Qt Quick window) and logs it.
QuickRendererChoice applyQuickRendererChoice();

}  // namespace kelvra
