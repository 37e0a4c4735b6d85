#include "export_engine/planned_export_file.h"

#include <gtest/gtest.h>

namespace kelvra::ExportKit {
namespace {

using nlohmann::json;

PlannedExportFile file(std::string relativePath, std::string content = "x") {
  PlannedExportFile f;
  f.id = "f";
  f.role = PlannedExportFile::Role::aggregate("csv");
  f.relativePath = std::move(relativePath);
  f.content = std::move(content);
  return f;
}

TEST(PlannedExportFileTest, DerivedPathValues) {
  struct Case {
    std::string path;
    std::vector<std::string> components;
    std::string fileName;
    std::string directory;
  };
  const std::vector<Case> cases{
      {"  a/b/c.md \n", {"a", "b", "c.md"}, "c.md", "a/b"},
      {"c.md", {"c.md"}, "c.md", ""},
      {"", {}, "", ""},
      {"///", {}, "///", ""},
  };
  for (const auto& c : cases) {
    const auto f = file(c.path);
    EXPECT_EQ(f.pathComponents(), c.components) << c.path;
    EXPECT_EQ(f.fileName(), c.fileName) << c.path;
    EXPECT_EQ(f.directoryPath(), c.directory) << c.path;
  }
}

TEST(PlannedExportFileTest, ByteCounts) {
  auto f = file("a", "\xC3\xA9");
  EXPECT_EQ(f.byteCount(), 2);
  f.estimatedByteCount = 0;
  EXPECT_EQ(f.byteCount(), 0);
  EXPECT_EQ(f.contentByteCount(), 2);
}

TEST(PlannedExportFileTest, CodingLeavesOutAbsentFieldsAndRoundTrips) {
  const auto bare = file("a/b.csv");
  const json encoded = bare;
  for (const char* key :
       {"destinationURL", "format", "contentType", "displayName", "estimatedByteCount"}) {
    EXPECT_FALSE(encoded.contains(key)) << key;
  }
  EXPECT_EQ(encoded.at("role"), json::parse(R"({"aggregate":{"formatID":"csv"}})"));
  EXPECT_EQ(encoded.get<PlannedExportFile>(), bare);

  auto full = bare;
  full.role = PlannedExportFile::Role::mutation("plug");
  full.destinationURL = "/tmp/a b/ü.csv";
  full.format = ExportFormatDescriptor("csv", "CSV", "csv", std::nullopt, "text/csv");
  full.contentType = "text/csv";
  full.displayName = "Table";
  full.estimatedByteCount = 12;
  full.warnings = {{"w", "m"}};
  EXPECT_EQ(json(full).get<PlannedExportFile>(), full);
}

TEST(PlannedExportFileTest, RoleNeedsExactlyOneKnownKey) {
  for (const char* text : {R"({"aggregate":{"formatID":"a"},"mutation":{"pluginID":"b"}})", R"({})",
                           R"({"other":{"pluginID":"b"}})"}) {
    try {
      json::parse(text).get<PlannedExportFile::Role>();
      ADD_FAILURE() << text;
    } catch (const ExportDecodingError& error) {
      EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.");
    }
  }
  EXPECT_EQ(
      json::parse(R"({"supplemental":{"pluginID":"p"},"extra":1})").get<PlannedExportFile::Role>(),
      PlannedExportFile::Role::supplemental("p"));
  EXPECT_ANY_THROW(
      json::parse(R"({"supplemental":{"formatID":"p"}})").get<PlannedExportFile::Role>());
}

TEST(PlannedExportFileTest, EqualityCoversWarnings) {
  auto a = file("a");
  auto b = file("a");
  a.warnings = {{"w", "one"}};
  b.warnings = {{"w", "two"}};
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kelvra::ExportKit
