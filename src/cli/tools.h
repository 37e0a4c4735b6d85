#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/database.h"
#include "cli/handler_arguments.h"

namespace kelvra::cli {

// What a query handler works with during one command.
struct ToolContext {
  Database& database;
  const DataPaths& paths;
  std::function<double()> now;
  int firstWeekday = 0;
  std::function<double()> monotonicNow;  // CliEnvironment::monotonicNow
  std::string applicationProgram;        // CliEnvironment::applicationProgram
  std::function<double()> bootNow;       // CliEnvironment::bootNow

  // A fresh clock reading for one range computation.
  CalendarContext calendar() const { return {now(), firstWeekday}; }
};

namespace Tools {

enum class Prop { string, integer, number };

struct Option {
  std::string name;
  Prop kind;
  std::string description;
};

Json tool(const std::string& name, const std::string& description,
          const std::vector<Option>& options, const std::vector<std::string>& required);
// The 40 catalogue entries in their fixed order, built anew on each call.
Json all();

}  // namespace Tools

// Serialises a handler's result; throws JsonSerializationError for a value
// JSON cannot carry, so the caller reports a failure instead of an answer.
std::string renderResultJSON(const Json& result);

// Runs the named tool's handler; HandlerError::unknownCommand for no match.
std::string dispatchTool(const std::string& name, const Arguments& args, ToolContext& context);

}  // namespace kelvra::cli
