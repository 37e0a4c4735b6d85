#pragma once

// Every D-Bus name the desktop pieces use, in one place.
namespace kelvra::platform::desktop_names {

inline constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";
inline constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
inline constexpr char kFileManagerInterface[] = "org.freedesktop.FileManager1";
inline constexpr char kShowItemsMethod[] = "ShowItems";  // (as uris, s startup_id)

inline constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char kFileChooserInterface[] = "org.freedesktop.portal.FileChooser";
inline constexpr char kOpenFileMethod[] =
    "OpenFile";  // (s parent_window, s title, a{sv} options) -> o
inline constexpr char kRequestPathPrefix[] = "/org/freedesktop/portal/desktop/request/";
inline constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
inline constexpr char kResponseSignal[] = "Response";  // (u response, a{sv} results)
inline constexpr char kCloseMethod[] = "Close";

// OpenFile options and results.
inline constexpr char kHandleTokenOption[] = "handle_token";
inline constexpr char kAcceptLabelOption[] = "accept_label";
inline constexpr char kModalOption[] = "modal";
inline constexpr char kMultipleOption[] = "multiple";
inline constexpr char kDirectoryOption[] = "directory";
inline constexpr char kCurrentFolderOption[] = "current_folder";  // ay, NUL-terminated
inline constexpr char kUrisResult[] = "uris";


// Request.Response codes.
inline constexpr unsigned kResponseSuccess = 0;
inline constexpr unsigned kResponseCancelled = 1;

}  // namespace kelvra::platform::desktop_names
