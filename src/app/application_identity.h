#pragma once

#include <vector>

#include "platform/app_registry/app_registry.h"

namespace kelvra {

// The application's name, which Qt also gives its X11 windows as their
// WM_CLASS class.
inline constexpr char kApplicationName[] = "Kelvra";
// The ID of its desktop entry (kelvra.desktop), which Qt gives its Wayland
// windows as their app id: the one identifier its own time is stored under.
inline constexpr char kDesktopEntryId[] = "kelvra";

// The application's own desktop entry, as carried in the program (the
// installed kelvra.desktop, built in): the registry knows it even when the
// program runs from its build folder, so a window of ours resolves to
// kDesktopEntryId under X11 (StartupWMClass) and Wayland (the app id) alike.
std::vector<platform::AppEntry> ownDesktopEntries();

}  // namespace kelvra
