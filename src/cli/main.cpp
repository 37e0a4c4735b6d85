#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  // Only the calendar follows the user's locale; numbers stay in "C".
  std::setlocale(LC_TIME, "");
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto result =
      kelvra::cli::dispatchCommandLine(arguments, kelvra::cli::CliEnvironment::system());
  std::fwrite(result.standardOutput.data(), 1, result.standardOutput.size(), stdout);
  std::fflush(stdout);
  std::fwrite(result.standardError.data(), 1, result.standardError.size(), stderr);
  return result.status;
}
