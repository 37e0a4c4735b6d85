#pragma once

namespace kelvra {

// Fixed facts about the outside tool's telemetry bridge plug-in. The program
// only holds them: it never runs the daemon command itself. Should a screen
// ever offer to open the daemon, it must start the tool without a shell, from
// an argument list, and only on the user's action.
struct PaddoxIntegrationService {
  static constexpr const char* pluginID = "local.paddox-telemetry-bridge";
  static constexpr const char* localPluginPath = "";
  static constexpr const char* daemonCommand =
      "paddox plugin pane open --plugin local.paddox-telemetry-bridge --entrypoint daemon --placement split";
  // The same command as the argument list it would be started with.
  static constexpr const char* daemonArguments[] = {
      "paddox", "plugin", "pane", "open", "--plugin", "local.paddox-telemetry-bridge", "--entrypoint", "daemon",
      "--placement", "split"};
};

}  // namespace kelvra
