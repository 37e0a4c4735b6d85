#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_environment.h"
#include "cli/handler_arguments.h"

namespace kelvra::cli {

class CLIError : public std::runtime_error {
 public:
  explicit CLIError(const std::string& message) : std::runtime_error(message) {}
};

// What one run printed and the status it ends with.
struct CommandResult {
  std::string standardOutput;
  std::string standardError;
  int status = 0;
};

// The whole command: never throws, status 0 or 1.
CommandResult dispatchCommandLine(const std::vector<std::string>& arguments,
                                  const CliEnvironment& env);

std::optional<std::string> resolveCommandAlias(const std::string& word);
Arguments parseCommandOptions(const std::vector<std::string>& words);
Json typedOptionValue(const std::string& text);
Json listCommands();
const std::string& helpText();

}  // namespace kelvra::cli
