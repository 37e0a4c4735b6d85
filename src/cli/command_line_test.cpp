#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "cli/cli_test_support.h"
#include "cli/json_writer.h"
#include "cli/tools.h"

namespace kelvra::cli {
namespace {

using testing::FixtureWorld;

const std::string kUsageLine = "Run `kelvra help` for usage.\n";

TEST(CliCommandLine, DispatchAndOptionEdgeCases) {
  FixtureWorld world;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string stdoutStart;  // prefix of standard output
    std::string error;        // the text after "Error: ", empty for success
  };
  const std::string help = helpText() + "\n";
  const std::vector<Case> cases = {
      {{}, 0, help, ""},
      {{"HELP", "whatever", "--x"}, 0, help, ""},
      {{"--Help"}, 0, help, ""},
      {{"-h", "today"}, 0, help, ""},
      {{"Today"}, 1, "", "Unknown command: Today"},
      {{"nosuch"}, 1, "", "Unknown command: nosuch"},
      {{"call"}, 1, "", "Usage: call <command-name> [--key value ...]"},
      {{"call", "nosuch"}, 1, "", "Usage: call <command-name> [--key value ...]"},
      {{"call", "today", "--limit", "1"}, 0, "{", ""},
      {{"get-today"}, 0, "{", ""},
      {{"raw", "--sql", "SELECT 1 AS one"}, 0, "{\n  \"row_count\" : 1", ""},
      {{"raw-query", "--sql", "SELECT 1 AS one"}, 0, "{\n  \"row_count\" : 1", ""},
      {{"SQL", "SELECT", "1", "AS", "one"}, 0, "{\n  \"row_count\" : 1", ""},
      {{"query", "--json", R"({"sql":"SELECT 2 AS two"})"}, 0, "{\n  \"row_count\" : 1", ""},
      {{"sql", "select 1 as one where 0;"}, 0, "{\n  \"row_count\" : 0,\n  \"rows\" : []\n}\n", ""},
      {{"sql", "WITH", "x", "AS", "(SELECT", "1)", "SELECT", "*", "FROM", "x", "--limit", "2"},
       0,
       "{",
       ""},
      {{"sql"}, 1, "", "Missing required argument: sql"},
      {{"sql", "--sql="}, 1, "", "Missing required argument: sql"},
      {{"top-apps", "7d"}, 1, "", "Unexpected positional argument: 7d"},
      {{"top-apps", "-x"}, 1, "", "Unexpected positional argument: -x"},
      {{"top-apps", "--"}, 1, "", "Empty option name"},
      {{"top-apps", "--json"}, 1, "", "--json requires a JSON object argument"},
      {{"top-apps", "--args"}, 1, "", "--args requires a JSON object argument"},
      {{"top-apps", "--json", "[1]"}, 1, "", "Expected a JSON object, got: [1]"},
      {{"top-apps", "--limit", "2", "extra"}, 1, "", "Unexpected positional argument: extra"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    const auto result = world.run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.standardOutput.substr(0, c.stdoutStart.size()), c.stdoutStart);
    if (c.error.empty()) {
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(result.standardOutput.back(), '\n');
      EXPECT_NE(result.standardOutput.substr(result.standardOutput.size() - 2), "\n\n");
    } else {
      EXPECT_EQ(result.standardOutput, "");
      EXPECT_EQ(result.standardError, "Error: " + c.error + "\n" + kUsageLine);
    }
  }
  // A JSON text that does not parse reports the parser's own description.
  for (const char* bad : {"{", R"("word")", "7"}) {
    const auto result = world.run({"top-apps", "--json", bad});
    EXPECT_EQ(result.status, 1) << bad;
    EXPECT_EQ(result.standardError.rfind("Error: ", 0), 0u);
  }
}

TEST(CliCommandLine, OptionParsingTable) {
  struct Case {
    std::vector<std::string> words;
    Json expected;
  };
  const std::vector<Case> cases = {
      {{"--limit"}, {{"limit", true}}},
      {{"--limit", "--since", "7d"}, {{"limit", true}, {"since", "7d"}}},
      {{"--limit=-5"}, {{"limit", -5}}},
      {{"--limit", "-5"}, {{"limit", -5}}},
      {{"--stream-type", "web_usage", "--stream_type", "app_usage"},
       {{"stream_type", "app_usage"}}},
      {{"--json", R"({"limit":3})", "--limit", "7"}, {{"limit", 7}}},
      {{"--limit", "7", "--json", R"({"limit":3})"}, {{"limit", 3}}},
      {{"--json", R"({"app-name":"x"})"}, {{"app-name", "x"}}},
      {{"--since="}, {{"since", ""}}},
      {{"--a=b=c"}, {{"a", "b=c"}}},
      {{"--app-name", "World of Warcraft"}, {{"app_name", "World of Warcraft"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseCommandOptions(c.words), c.expected) << c.expected.dump();
  }
}

TEST(CliCommandLine, TypedOptionValues) {
  EXPECT_EQ(typedOptionValue("TRUE"), Json(true));
  EXPECT_EQ(typedOptionValue("False"), Json(false));
  EXPECT_EQ(typedOptionValue("20"), Json(20));
  EXPECT_EQ(typedOptionValue("+20"), Json(20));
  EXPECT_TRUE(typedOptionValue("20").is_number_integer());
  EXPECT_TRUE(typedOptionValue("0.5").is_number_float());
  EXPECT_EQ(typedOptionValue("1e3"), Json(1000.0));
  EXPECT_EQ(typedOptionValue("0x10"), Json(16.0));
  EXPECT_TRUE(typedOptionValue("99999999999999999999").is_number_float());  // past 64 bits
  EXPECT_TRUE(std::isinf(typedOptionValue("inf").get<double>()));
  for (const char* text : {"7d", "yes", " 5", "5 ", "", "-", "+", "1,5"}) {
    EXPECT_EQ(typedOptionValue(text), Json(text)) << "[" << text << "]";
  }
}

TEST(CliCommandLine, CommandListIsTheCatalogue) {
  FixtureWorld world;
  for (const char* word : {"list-commands", "commands", "LIST-COMMANDS"}) {
    const auto result = world.run({word, "ignored"});
    ASSERT_EQ(result.status, 0);
    const Json list = Json::parse(result.standardOutput);
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(list[0]["name"], "get_schema");
    EXPECT_EQ(list[39]["name"], "get_input_event_counts");
    EXPECT_EQ(result.standardOutput.substr(0, 23), "[\n  {\n    \"description\"");
  }
  const Json all = Tools::all();
  int required = 0;
  for (const auto& entry : all) {
    EXPECT_EQ(entry["inputSchema"]["type"], "object");
    EXPECT_TRUE(entry["inputSchema"]["properties"].is_object());
    if (entry["inputSchema"].contains("required")) ++required;
  }
  EXPECT_EQ(required, 2);
  EXPECT_EQ(all[9]["inputSchema"]["required"], Json::array({"app_name"}));
  EXPECT_EQ(all[34]["inputSchema"]["required"], Json::array({"sql"}));
  EXPECT_EQ(all[3]["inputSchema"]["properties"]["limit"]["type"], "integer");
  EXPECT_EQ(all[14]["inputSchema"]["properties"]["min_duration_seconds"]["type"], "number");
}

TEST(CliCommandLine, AliasResolution) {
  EXPECT_EQ(resolveCommandAlias("today"), "get_today");
  EXPECT_EQ(resolveCommandAlias(" top-apps\n"), "get_top_apps");
  EXPECT_EQ(resolveCommandAlias("compare-periods"), "compare_periods");
  EXPECT_EQ(resolveCommandAlias("raw"), "raw_query");
  EXPECT_EQ(resolveCommandAlias("Today"), std::nullopt);
  EXPECT_EQ(resolveCommandAlias("  "), std::nullopt);
  EXPECT_EQ(resolveCommandAlias("GET_TODAY"), std::nullopt);
}

TEST(CliCommandLine, OpenFailureIsReportedBeforeAnyArgumentIsRead) {
  FixtureWorld world;
  world.variables["KELVRA_DATA_DIR"] = (world.dataDir() / "missing").string();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"sql"}, {"today"}, {"app-detail"}}) {
    const auto result = world.run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.standardError,
              "Error: Failed to open database at " + (world.dataDir() / "missing").string() +
                  "/screentime.db: unable to open database file\n" + kUsageLine);
  }
}

// The real executable: whole-process status and streams.
TEST(CliCommandLine, ExecutableExitStatusAndStreams) {
  FixtureWorld world;
  auto run = [&](const std::string& arguments, std::string& out) {
    const std::string command = "KELVRA_DATA_DIR='" + world.dataDir().string() +
                                "' '" KELVRA_CLI_EXECUTABLE "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    out.clear();
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    return WEXITSTATUS(pclose(pipe));
  };
  std::string out;
  EXPECT_EQ(run("sql 'SELECT 3600.0 AS s, 0.5 AS h, 1 AS i'", out), 0);
  EXPECT_EQ(out,
            "{\n  \"row_count\" : 1,\n  \"rows\" : [\n    {\n      \"h\" : 0.5,\n      \"i\" : "
            "1,\n      \"s\" : 3600\n"
            "    }\n  ]\n}\n");
  EXPECT_EQ(run("sql 'DELETE FROM usage'", out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(run("", out), 0);
  EXPECT_EQ(out, helpText() + "\n");
}

}  // namespace
}  // namespace kelvra::cli
