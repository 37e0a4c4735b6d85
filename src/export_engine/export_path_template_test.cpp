#include "export_engine/export_path_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::ExportKit {
namespace {

using namespace std::chrono;
using Components = std::vector<std::string>;

system_clock::time_point march7() {
  return sys_days{2024y / March / 7} + 12h;
}

ExportPathVariables englishVariables(std::map<std::string, std::string> values = {}) {
  return ExportPathVariables(march7(), std::move(values), ExportDateEnvironment{"en_US", "UTC"});
}

struct SplitCase {
  ExportPathSafetyPolicy policy;
  std::string path;
  Components expected;
  std::optional<ExportPathTemplateError::Kind> error;
};

TEST(ExportPathSafetyPolicyTest, SplitTable) {
  using P = ExportPathSafetyPolicy;
  using K = ExportPathTemplateError::Kind;
  const std::string nul("a/b\0c", 5);
  const std::vector<SplitCase> cases{
      {P::rejectTraversalAndAbsolutePaths, "/tmp/x", {}, K::absolutePathNotAllowed},
      {P::rejectTraversalAndAbsolutePaths, "\\x", {}, K::absolutePathNotAllowed},
      {P::rejectTraversalAndAbsolutePaths, " /x", {}, K::absolutePathNotAllowed},
      {P::rejectTraversalAndAbsolutePaths, "C:\\x", {}, K::absolutePathNotAllowed},
      {P::rejectTraversalAndAbsolutePaths, "c:/x", {}, K::absolutePathNotAllowed},
      {P::rejectTraversalAndAbsolutePaths, "C:x", {"C:x"}, std::nullopt},
      {P::rejectTraversalAndAbsolutePaths, "a/../b", {}, K::pathTraversalNotAllowed},
      {P::rejectTraversalAndAbsolutePaths, "a/./b", {"a", ".", "b"}, std::nullopt},
      {P::rejectTraversalAndAbsolutePaths, "a//b/", {"a", "b"}, std::nullopt},
      {P::rejectTraversalAndAbsolutePaths, "a/ ../b", {"a", " ..", "b"}, std::nullopt},
      {P::rejectTraversalAndAbsolutePaths, nul, {}, K::invalidPathComponent},
      {P::rejectTraversalAndAbsolutePaths, "../x", {}, K::pathTraversalNotAllowed},
      {P::preserveCurrentBehavior, "/etc/x", {"etc", "x"}, std::nullopt},
      {P::preserveCurrentBehavior, "a/../b", {}, K::pathTraversalNotAllowed},
      {P::preserveCurrentBehavior, nul, {}, K::invalidPathComponent},
      {P::preserveCurrentBehavior, "C:\\x/./y", {"C:\\x", ".", "y"}, std::nullopt},
      {P::sanitizePathComponents,
       "//C:\\\\Reports/./a:b?/../c*",
       {"Reports", "a_b_", "c_"},
       std::nullopt},
      {P::sanitizePathComponents, "\\\\\\x", {"x"}, std::nullopt},
      {P::sanitizePathComponents, "C:name", {"name"}, std::nullopt},
      {P::sanitizePathComponents, "./.././/..", {}, std::nullopt},
      {P::sanitizePathComponents, ".../a", {"...", "a"}, std::nullopt},
      {P::sanitizePathComponents, nul, {"a", "b_c"}, std::nullopt},
      {P::sanitizePathComponents, "<a>|\"b\"", {"_a___b_"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.policy)) + " " + c.path);
    if (c.error) {
      try {
        split(c.policy, c.path);
        ADD_FAILURE() << "expected a failure";
      } catch (const ExportPathTemplateError& error) {
        EXPECT_EQ(error.kind(), *c.error);
      }
    } else {
      EXPECT_EQ(split(c.policy, c.path), c.expected);
    }
  }
}

TEST(ExportPathSafetyPolicyTest, ErrorsCarryPathAndDescription) {
  try {
    split(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths, " /abs ");
    FAIL();
  } catch (const ExportPathTemplateError& error) {
    EXPECT_EQ(error.path(), " /abs ");
    EXPECT_EQ(error.description(),
              "Export path templates must be relative to the selected destination. Absolute paths "
              "are not allowed.");
  }
  try {
    split(ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths, std::string("x\0y", 3));
    FAIL();
  } catch (const ExportPathTemplateError& error) {
    EXPECT_EQ(
        error.description(),
        std::string("Export path component 'x\0y' is invalid: contains a NUL character.", 65));
  }
  try {
    split(ExportPathSafetyPolicy::preserveCurrentBehavior, "a/..");
    FAIL();
  } catch (const ExportPathTemplateError& error) {
    EXPECT_EQ(error.description(),
              "Export path templates cannot contain '..' because traversal could write outside the "
              "selected "
              "destination.");
  }
}

TEST(ExportPathSafetyPolicyTest, DestinationURLAndComponents) {
  const auto policy = ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths;
  EXPECT_EQ(destinationURL(policy, "/base", "a/b/c.txt", false),
            std::filesystem::path("/base/a/b/c.txt"));
  EXPECT_EQ(destinationURL(policy, "/base", "  ", false), std::filesystem::path("/base"));
  EXPECT_EQ(destinationURL(policy, "/base", "", false), std::filesystem::path("/base"));
  EXPECT_THROW(destinationURL(policy, "/base", "../x", false), ExportPathTemplateError);
  EXPECT_EQ(components(policy, {"a/b", "c"}), "a/b/c");
  EXPECT_EQ(components(policy, {}), "");
  EXPECT_THROW(components(policy, {"a", "/b"}), ExportPathTemplateError);
}

TEST(ExportPathSafetyPolicyTest, RawValuesAreCaseNames) {
  EXPECT_EQ(nlohmann::json(ExportPathSafetyPolicy::sanitizePathComponents),
            "sanitizePathComponents");
  EXPECT_EQ(exportPathSafetyPolicyFromRawValue("rejectTraversalAndAbsolutePaths"),
            ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths);
  EXPECT_FALSE(exportPathSafetyPolicyFromRawValue("RejectTraversalAndAbsolutePaths"));
  EXPECT_ANY_THROW(nlohmann::json("other").get<ExportPathSafetyPolicy>());
}

TEST(ExportPathVariablesTest, BuiltInsInEnglish) {
  const auto values = englishVariables().builtInValues();
  EXPECT_EQ(values.at("date"), "2024-03-07");
  EXPECT_EQ(values.at("year"), "2024");
  EXPECT_EQ(values.at("month"), "03");
  EXPECT_EQ(values.at("day"), "07");
  EXPECT_EQ(values.at("weekday"), "Thursday");
  EXPECT_EQ(values.at("monthName"), "March");
  EXPECT_EQ(values.at("quarter"), "Q1");
}

TEST(ExportPathVariablesTest, LocaleAndTimeZoneAreHonoured) {
  // 23:30 UTC on 31 March is already 1 April in Berlin (summer time).
  const ExportPathVariables berlin(sys_days{2024y / March / 31} + 23h + 30min, {},
                                   ExportDateEnvironment{"de_DE", "Europe/Berlin"});
  const auto values = berlin.builtInValues();
  EXPECT_EQ(values.at("date"), "2024-04-01");
  EXPECT_EQ(values.at("monthName"), "April");
  EXPECT_EQ(values.at("weekday"), "Montag");
  EXPECT_EQ(values.at("quarter"), "Q2");
}

TEST(ExportPathVariablesTest, Quarters) {
  for (unsigned m = 1; m <= 12; ++m) {
    const ExportPathVariables variables(sys_days{2024y / month{m} / 15}, {},
                                        ExportDateEnvironment{"en_US", "UTC"});
    EXPECT_EQ(variables.builtInValues().at("quarter"), "Q" + std::to_string((m - 1) / 3 + 1)) << m;
  }
}

TEST(ExportPathVariablesTest, ExpansionOrderAndOverrides) {
  EXPECT_EQ(englishVariables({{"year", "archive"}}).expand("{year}"), "archive");
  EXPECT_EQ(englishVariables().expand("{nosuchkey}/{date}{date}"),
            "{nosuchkey}/2024-03-072024-03-07");
  // Keys are applied in sorted order: a value of "a" is expanded by "b", not vice versa.
  EXPECT_EQ(englishVariables({{"a", "{b}"}, {"b", "B"}}).expand("{a}"), "B");
  EXPECT_EQ(englishVariables({{"a", "A"}, {"b", "{a}"}}).expand("{b}"), "{a}");
}

TEST(ExportPathTemplateTest, Plans) {
  const auto policy = ExportPathSafetyPolicy::rejectTraversalAndAbsolutePaths;
  const auto simple = ExportPathTemplate{"", "{date}", "md"}.plan(englishVariables(), policy);
  EXPECT_EQ(simple, (ExportPathPlan{"", "2024-03-07.md", "2024-03-07.md", {"2024-03-07.md"}}));

  const auto nested =
      ExportPathTemplate{"{year}/{monthName}", "{date}", ".md"}.plan(englishVariables(), policy);
  EXPECT_EQ(nested.relativePath, "2024/March/2024-03-07.md");
  EXPECT_EQ(nested.components.size(), 3u);
  EXPECT_EQ(nested.folderPath, "2024/March");

  // A caller value cannot smuggle a traversal past the policy.
  EXPECT_THROW(
      ExportPathTemplate({"{x}", "f", "md"}).plan(englishVariables({{"x", "../.."}}), policy),
      ExportPathTemplateError);
  try {
    ExportPathTemplate({"/abs", "{x}", ""}).plan(englishVariables({{"x", "../y"}}), policy);
    FAIL();
  } catch (const ExportPathTemplateError& error) {
    EXPECT_EQ(error.kind(), ExportPathTemplateError::Kind::absolutePathNotAllowed);  // folder first
    EXPECT_EQ(error.path(), "/abs");
  }
}

TEST(ExportPathTemplateTest, Extensions) {
  const auto variables = englishVariables({{"n", "notes"}});
  const std::vector<std::pair<std::string, std::string>> cases{{"", "notes"},
                                                               {".", "notes"},
                                                               {"..", "notes"},
                                                               {"..md..", "notes.md"},
                                                               {"tar.gz", "notes.tar.gz"}};
  for (const auto& [extension, expected] : cases) {
    EXPECT_EQ((ExportPathTemplate{"", "{n}", extension}.expandedFilename(variables)), expected)
        << extension;
  }
  EXPECT_EQ((ExportPathTemplate{"", "", "md"}.expandedFilename(variables)), ".md");
  EXPECT_EQ((ExportPathTemplate{"", "notes.md", "md"}.expandedFilename(variables)), "notes.md.md");
}

TEST(ExportPathTemplateTest, JSONRoundTrip) {
  const ExportPathTemplate pathTemplate{"{year}", "{date}", "md"};
  EXPECT_EQ(nlohmann::json(pathTemplate).get<ExportPathTemplate>(), pathTemplate);
  const auto variables = englishVariables({{"k", "v"}});
  const nlohmann::json encoded = variables;
  EXPECT_EQ(encoded.at("date"), "2024-03-07T12:00:00Z");
  EXPECT_EQ(encoded.get<ExportPathVariables>(), variables);
  const ExportPathPlan plan{"a", "b.md", "a/b.md", {"a", "b.md"}};
  EXPECT_EQ(nlohmann::json(plan).get<ExportPathPlan>(), plan);
  EXPECT_ANY_THROW(nlohmann::json::parse(R"({"folderTemplate":"","filenameTemplate":""})")
                       .get<ExportPathTemplate>());
}

}  // namespace
}  // namespace kelvra::ExportKit
