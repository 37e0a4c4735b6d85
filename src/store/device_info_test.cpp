#include "store/device_info.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir.h"

namespace kelvra {
namespace {

using testing::TempDir;

DeviceInfo::Sources fixtureSources(const TempDir& dir) {
  DeviceInfo::Sources sources;
  sources.machineIdFile = dir / "machine-id";
  sources.fallbackIdFile = dir / "device-id";
  sources.hostnameFile = dir / "hostname";
  sources.machineInfoFile = dir / "machine-info";
  sources.dmiProductFile = dir / "product_name";
  sources.deviceTreeModelFile = dir / "model";
  sources.osReleaseFile = dir / "os-release";
  sources.osReleaseFallbackFile = dir / "os-release-2";
  sources.useGethostname = false;
  return sources;
}

TEST(DeviceInfo, IdentityFromMachineIdIsAKeyedHash) {
  TempDir dir;
  const std::string machineId = "0123456789abcdef0123456789abcdef";
  testing::writeFile(dir / "machine-id", machineId + "\n");
  testing::writeFile(dir / "machine-info", "PRETTY_HOSTNAME=\"Ada's laptop\"\n");
  testing::writeFile(dir / "product_name", "ThinkPad X1\n");
  testing::writeFile(dir / "os-release", "NAME=Debian\nVERSION_ID=\"12\"\n");
  const auto a = DeviceInfo::current(fixtureSources(dir));
  const auto b = DeviceInfo::current(fixtureSources(dir));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.id.size(), 36u);
  std::string lower = a.id;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find(machineId.substr(0, 8)), std::string::npos);
  EXPECT_EQ(a.name, "Ada's laptop");
  EXPECT_EQ(a.model, "ThinkPad X1");
  EXPECT_EQ(a.osVersion, "12.0.0");
  EXPECT_FALSE(std::filesystem::exists(dir / "device-id"));
}

TEST(DeviceInfo, WithoutMachineIdAGeneratedIdIsKept) {
  TempDir dir;
  testing::writeFile(dir / "hostname", "box\n");
  testing::writeFile(dir / "model", std::string("Raspberry Pi 4\0", 15));
  testing::writeFile(dir / "os-release-2", "VERSION_ID=22.04\n");
  const auto a = DeviceInfo::current(fixtureSources(dir));
  const auto b = DeviceInfo::current(fixtureSources(dir));
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(testing::permissionsOf(dir / "device-id"), 0600u);
  EXPECT_EQ(a.name, "box");
  EXPECT_EQ(a.model, "Raspberry Pi 4");
  EXPECT_EQ(a.osVersion, "22.4.0");
}

TEST(DeviceInfo, FallbacksAndJson) {
  TempDir dir;
  const auto info = DeviceInfo::current(fixtureSources(dir));
  EXPECT_EQ(info.name, "Linux");
  EXPECT_EQ(info.model, "Linux");
  const nlohmann::json json = info;
  EXPECT_EQ(json.at("platform"), "Linux");
  EXPECT_EQ(json.get<DeviceInfo>(), info);
  auto other = json;
  other["platform"] = "macOS";
  EXPECT_THROW(other.get<DeviceInfo>(), nlohmann::json::exception);
  auto missing = json;
  missing.erase("osVersion");
  EXPECT_THROW(missing.get<DeviceInfo>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace kelvra
