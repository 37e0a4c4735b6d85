#include "export_engine/portable_export_snapshot.h"

#include <gtest/gtest.h>

namespace kelvra::ExportKit {
namespace {

using namespace std::chrono;
using nlohmann::json;

struct Item {
  std::string name;
  bool operator==(const Item&) const = default;
};
void to_json(json& j, const Item& item) {
  j = json{{"name", item.name}};
}
void from_json(const json& j, Item& item) {
  j.at("name").get_to(item.name);
}

TEST(PortableExportSnapshotTest, ProfileDeduplicatesOnlyOnConstruction) {
  const PortableExportProfileSnapshot profile({"csv", "json", "csv"}, "{year}", "{date}",
                                              ExportWriteMode::update, {"p", "p"}, {});
  EXPECT_EQ(profile.formatIDs, (std::vector<std::string>{"csv", "json"}));
  EXPECT_EQ(profile.enabledPluginIDs, (std::vector<std::string>{"p"}));
  EXPECT_EQ(profile.aggregatePathTemplate("md"), (ExportPathTemplate{"{year}", "{date}", "md"}));

  json encoded = profile;
  EXPECT_EQ(encoded.at("writeMode"), "update");
  encoded["formatIDs"] = {"a", "a"};
  EXPECT_EQ(encoded.get<PortableExportProfileSnapshot>().formatIDs,
            (std::vector<std::string>{"a", "a"}));
  encoded.erase("metadata");
  EXPECT_ANY_THROW(encoded.get<PortableExportProfileSnapshot>());
  auto badMode = json(profile);
  badMode["writeMode"] = "Update";
  EXPECT_ANY_THROW(badMode.get<PortableExportProfileSnapshot>());
}

TEST(PortableExportSnapshotTest, TargetAndJobOptionalKeys) {
  EXPECT_EQ(json(PortableExportTargetSnapshot{"folder", std::nullopt, std::string("Reports")}),
            json::parse(R"({"kindID":"folder","destinationDisplayName":"Reports"})"));
  EXPECT_EQ(json(PortableExportTargetSnapshot{"folder", std::nullopt, std::nullopt}),
            json::parse(R"({"kindID":"folder"})"));

  PortableRemoteExportJobSnapshot<Item> job{
      "0F6F4A6E-2A9B-4C77-9E3B-8C1F7A1B2C3D",
      sys_days{2024y / 3 / 7} + 500ms,
      "laptop",
      sys_days{2024y / 3 / 1},
      sys_days{2024y / 3 / 7},
      {{"a"}, {"b"}},
      PortableExportProfileSnapshot({"csv"}, "", "{date}", ExportWriteMode::overwrite, {},
                                    {{"k", "v"}}),
      std::nullopt};
  const json encoded = job;
  EXPECT_FALSE(encoded.contains("requestedTarget"));
  EXPECT_EQ(encoded.at("createdAt"), "2024-03-07T00:00:00.5Z");
  const auto decoded = encoded.get<PortableRemoteExportJobSnapshot<Item>>();
  EXPECT_EQ(decoded.records, job.records);
  EXPECT_EQ(decoded.createdAt, job.createdAt);
  EXPECT_FALSE(decoded.requestedTarget);

  auto badRecord = encoded;
  badRecord["records"][1] = json::object();
  EXPECT_ANY_THROW(badRecord.get<PortableRemoteExportJobSnapshot<Item>>());
  auto badID = encoded;
  badID["jobID"] = "not-a-uuid";
  EXPECT_ANY_THROW(badID.get<PortableRemoteExportJobSnapshot<Item>>());
}

}  // namespace
}  // namespace kelvra::ExportKit
