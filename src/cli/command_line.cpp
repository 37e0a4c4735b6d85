#include "cli/command_line.h"

#include <set>

#include "cli/database.h"
#include "cli/tools.h"

namespace kelvra::cli {
namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool startsWithDashes(const std::string& word) {
  return word.rfind("--", 0) == 0;
}

std::string underscored(std::string key) {
  for (char& c : key) {
    if (c == '-') c = '_';
  }
  return key;
}

class JsonTopLevelError : public std::runtime_error {
 public:
  JsonTopLevelError()
      : std::runtime_error("Invalid JSON: the top level must be an object or an array") {}
};

std::string runCommand(const std::string& name, const Arguments& args, const CliEnvironment& env) {
  const DataPaths paths = resolveDataPaths(env);
  Database database(paths);
  ToolContext context{
      database, paths, env.now, env.firstWeekday, env.monotonicNow, env.applicationProgram, env.bootNow};
  std::string answer = dispatchTool(name, args, context);
  if (answer.empty() || answer.back() != '\n') answer += '\n';
  return answer;
}

}  // namespace

const std::string& helpText() {
  static const std::string text =
      "kelvra queries local kelvra data and prints JSON.\n"
      "\n"
      "Usage:\n"
      "  kelvra help                         Show this help\n"
      "  kelvra list-commands                Print available commands as JSON\n"
      "  kelvra <command-or-alias> [opts]    Run a data query and print JSON\n"
      "  kelvra call <command> [opts]        Run an exact command name\n"
      "  kelvra sql '<select ...>'           Run a read-only SQL query\n"
      "\n"
      "Examples:\n"
      "  kelvra today --limit 5\n"
      "  kelvra top-apps --since 7d --limit 20\n"
      "  kelvra sessions --since today --app-name Slack --limit 50\n"
      "  kelvra call get_heatmap --since 30d --stream-type app_usage\n"
      "  kelvra sql 'SELECT app_name, SUM(duration_seconds) AS seconds FROM usage GROUP BY "
      "app_name ORDER BY "
      "seconds DESC LIMIT 10'\n"
      "\n"
      "Options:\n"
      "  --key value                         Adds an argument, with hyphens converted to "
      "underscores\n"
      "  --key=value                         Same as above\n"
      "  --json '{\"since\":\"7d\"}'             Merge a JSON object into arguments\n"
      "\n"
      "Data defaults to ~/.local/share/kelvra/*.db.\n"
      "Set KELVRA_DATA_DIR or SCREENTIME_DB_PATH to point at another database.";
  return text;
}

std::optional<std::string> resolveCommandAlias(const std::string& word) {
  const auto first = word.find_first_not_of(" \t\n\r\v\f");
  if (first == std::string::npos) return std::nullopt;
  const std::string name =
      underscored(word.substr(first, word.find_last_not_of(" \t\n\r\v\f") - first + 1));
  std::set<std::string> names;
  for (const auto& entry : Tools::all()) names.insert(entry["name"].get<std::string>());
  if (names.count(name)) return name;
  if (names.count("get_" + name)) return "get_" + name;
  if (name == "raw" || name == "raw_query") return std::string("raw_query");
  return std::nullopt;
}

Json typedOptionValue(const std::string& text) {
  const std::string lower = lowerAscii(text);
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (auto integer = parseDecimalInteger(text)) return *integer;
  if (auto number = parseCDouble(text)) return *number;
  return text;
}

Arguments parseCommandOptions(const std::vector<std::string>& words) {
  Arguments args = Json::object();
  size_t i = 0;
  while (i < words.size()) {
    const std::string& word = words[i];
    if (word == "--json" || word == "--args") {
      if (i + 1 >= words.size()) throw CLIError(word + " requires a JSON object argument");
      const std::string& text = words[i + 1];
      Json parsed = Json::parse(text);  // parse errors pass on as the run's error
      if (!parsed.is_object() && !parsed.is_array()) throw JsonTopLevelError();
      if (!parsed.is_object()) throw CLIError("Expected a JSON object, got: " + text);
      for (auto& [key, value] : parsed.items()) args[key] = value;
      i += 2;
    } else if (startsWithDashes(word)) {
      const std::string name = word.substr(2);
      if (name.empty()) throw CLIError("Empty option name");
      if (const auto eq = name.find('='); eq != std::string::npos) {
        args[underscored(name.substr(0, eq))] = typedOptionValue(name.substr(eq + 1));
        i += 1;
      } else if (i + 1 < words.size() && !startsWithDashes(words[i + 1])) {
        args[underscored(name)] = typedOptionValue(words[i + 1]);
        i += 2;
      } else {
        args[underscored(name)] = true;
        i += 1;
      }
    } else {
      throw CLIError("Unexpected positional argument: " + word);
    }
  }
  return args;
}

Json listCommands() {
  Json list = Json::array();
  for (const auto& entry : Tools::all()) {
    const auto name = entry.find("name");
    const auto description = entry.find("description");
    if (name == entry.end() || !name->is_string() || description == entry.end() ||
        !description->is_string()) {
      continue;
    }
    list.push_back(Json{{"name", *name}, {"description", *description}});
  }
  return list;
}

CommandResult dispatchCommandLine(const std::vector<std::string>& arguments,
                                  const CliEnvironment& env) {
  CommandResult result;
  const std::string keyword = arguments.empty() ? std::string() : lowerAscii(arguments[0]);
  if (arguments.empty() || keyword == "help" || keyword == "--help" || keyword == "-h") {
    result.standardOutput = helpText() + "\n";
    return result;
  }
  try {
    if (keyword == "list-commands" || keyword == "commands") {
      result.standardOutput = writeJson(listCommands()) + "\n";
      return result;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (keyword == "call") {
      const auto name = rest.empty() ? std::nullopt : resolveCommandAlias(rest[0]);
      if (!name) throw CLIError("Usage: call <command-name> [--key value ...]");
      result.standardOutput = runCommand(
          *name, parseCommandOptions(std::vector<std::string>(rest.begin() + 1, rest.end())), env);
    } else if (keyword == "sql" || keyword == "query") {
      Arguments args;
      if (rest.empty() || startsWithDashes(rest[0])) {
        args = parseCommandOptions(rest);
      } else {
        std::string sql;
        for (size_t i = 0; i < rest.size(); ++i) sql += (i ? " " : "") + rest[i];
        args = Json{{"sql", sql}};
      }
      result.standardOutput = runCommand("raw_query", args, env);
    } else {
      const auto name = resolveCommandAlias(arguments[0]);
      if (!name) throw CLIError("Unknown command: " + arguments[0]);
      result.standardOutput = runCommand(*name, parseCommandOptions(rest), env);
    }
  } catch (const std::exception& error) {
    result.standardOutput.clear();
    result.standardError =
        std::string("Error: ") + error.what() + "\nRun `kelvra help` for usage.\n";
    result.status = 1;
  }
  return result;
}

}  // namespace kelvra::cli
