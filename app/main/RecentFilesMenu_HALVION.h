// The "Recent Files" submenu, filled each time it is about to open. Main thread.
#pragma once

#include "framework/HMenu_UIA.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace OV::HALVION {

namespace RecentFilesMenu {
inline constexpr int32_t firstFileId = 40011; // up to 40020
inline constexpr int32_t maxFiles = 10;
inline constexpr int32_t noneId = 40022;
inline constexpr int32_t clearId = 40023;
inline constexpr const char* noneText = "<none>";
inline constexpr const char* clearText = "Clear Menu";

// Recent file n, false when there is none.
using RecentFile = std::function<bool(uint32_t n, std::filesystem::path& path)>;

// Replaces the menu's items: the recent files by name without extension, then a separator and
// "Clear Menu", or "<none>" alone.
void fill(UIA::HMenu& menu, const RecentFile& recentFile);
} // namespace RecentFilesMenu

} // namespace OV::HALVION
