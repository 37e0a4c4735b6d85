#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra {

// This machine's identity, written with every usage row and into the
// snapshot file. Computed afresh on every call and never failing.
struct DeviceInfo {
  enum class Platform { Linux };

  std::string id;
  std::string name;
  std::string model;
  Platform platform = Platform::Linux;
  std::string osVersion;

  const std::string& identity() const { return id; }
  friend bool operator==(const DeviceInfo&, const DeviceInfo&) = default;

  // The data folder's file of the identity kept where /etc/machine-id is none.
  static constexpr const char* kFallbackIdFileName = "device-id";

  // Where the identity is read from; tests point these at fixtures.
  struct Sources {
    std::filesystem::path machineIdFile = "/etc/machine-id";
    std::filesystem::path fallbackIdFile;  // <data folder>/device-id when empty
    std::filesystem::path hostnameFile = "/etc/hostname";
    std::filesystem::path machineInfoFile = "/etc/machine-info";  // PRETTY_HOSTNAME
    std::filesystem::path dmiProductFile = "/sys/class/dmi/id/product_name";
    std::filesystem::path deviceTreeModelFile = "/proc/device-tree/model";
    std::filesystem::path osReleaseFile = "/etc/os-release";
    std::filesystem::path osReleaseFallbackFile = "/usr/lib/os-release";
    bool useGethostname = true;
  };

  static DeviceInfo current();
  static DeviceInfo current(const Sources& sources);
};

std::string rawValue(DeviceInfo::Platform platform);  // "Linux"

// Keys "id", "name", "model", "platform", "osVersion", all required; any
// platform text other than "Linux" fails to decode.
void to_json(nlohmann::json& json, const DeviceInfo& device);
void from_json(const nlohmann::json& json, DeviceInfo& device);

}  // namespace kelvra
