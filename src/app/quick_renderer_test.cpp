#include "app/quick_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvra {
namespace {

TEST(QuickRenderer, SoftwareWhereOpenGLIsItselfSoftware) {
  const struct {
    std::optional<std::string> openGLRenderer;
    bool software;
    const char* inReason;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true, "llvmpipe (LLVM 15.0.6, 256 bits)"},
      {"softpipe", true, "software rasteriser"},
      {"Software Rasterizer", true, "software rasteriser"},
      {"Mesa X11 swrast", true, "software rasteriser"},
      {std::nullopt, true, "no OpenGL context"},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, "Mesa Intel(R) UHD Graphics 620"},
      // A GPU driver built on LLVM is hardware all the same.
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false, "AMD Radeon"},
      {"NVIDIA GeForce GTX 1050/PCIe/SSE2", false, "NVIDIA"},
  };
  for (const auto& c : cases) {
    const std::string name = c.openGLRenderer.value_or("(no context)");
    const QuickRendererChoice choice = chooseQuickRenderer({}, [&] { return c.openGLRenderer; });
    EXPECT_EQ(choice.software, c.software) << name;
    EXPECT_NE(choice.reason.find(c.inReason), std::string::npos) << name << ": " << choice.reason;
  }
}

TEST(QuickRenderer, AnExplicitSettingWinsWithoutAProbe) {
  const struct {
    QuickRendererSettings settings;
    const char* inReason;
  } cases[] = {
      {{"software", ""}, "QT_QUICK_BACKEND=software"},
      // Asking for the OpenGL renderer on a software rasteriser is the user's call.
      {{"rhi", ""}, "QT_QUICK_BACKEND=rhi"},
      {{"", "opengl"}, "QSG_RHI_BACKEND=opengl"},
      {{"software", "vulkan"}, "QT_QUICK_BACKEND=software"},
  };
  for (const auto& c : cases) {
    int probes = 0;
    const QuickRendererChoice choice = chooseQuickRenderer(c.settings, [&] {
      ++probes;
      return std::optional<std::string>("llvmpipe (LLVM 15.0.6, 256 bits)");
    });
    EXPECT_FALSE(choice.software) << c.inReason;
    EXPECT_EQ(probes, 0) << c.inReason;
    EXPECT_NE(choice.reason.find(c.inReason), std::string::npos) << choice.reason;
  }
}

TEST(QuickRenderer, ReadsTheSettingsQtReads) {
  const auto restore = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  const char* names[] = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) saved[i] = value;
  }
  unsetenv("QT_QUICK_BACKEND");
  setenv("QMLSCENE_DEVICE", "software", 1);
  setenv("QSG_RHI_BACKEND", "opengl", 1);
  const QuickRendererSettings older = QuickRendererSettings::fromEnvironment();
  EXPECT_EQ(older.quickBackend, "software");
  EXPECT_EQ(older.rhiBackend, "opengl");
  unsetenv("QMLSCENE_DEVICE");
  unsetenv("QSG_RHI_BACKEND");
  const QuickRendererSettings none = QuickRendererSettings::fromEnvironment();
  EXPECT_TRUE(none.quickBackend.empty());
  EXPECT_TRUE(none.rhiBackend.empty());
  for (int i = 0; i < 3; ++i) restore(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace kelvra
