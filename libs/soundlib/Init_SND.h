// The sound library's process-wide start and end: its file types and groups, its drag-data types, the
// browser lists' default look and the small settings the application start-up stores right after the start.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::GP {
struct FileType;
struct FileTypeGroup;
} // namespace OV::GP

namespace OV::SND {

// True when the library is ready; false (after undoing what it did) when a registration failed. A second
// start without Exit_SND is a fatal error.
bool Init_SND();
void Exit_SND();
bool isInitialised_SND();

// Registers the browser's control classes with the GUI library's control factory. The browser library
// (which sits above the GUI library) provides it and the application installs it before Init_SND, which
// calls it after the file types; an exception it throws fails the start. Null registers nothing.
using BrowserClassRegistration = void (*)();
void setBrowserClassRegistration(BrowserClassRegistration registration);

// The attribute fields the attribute editing form offers, read when it first opens.
void setAttributeFieldMask(uint32_t mask);
uint32_t getAttributeFieldMask();

// The group every sound-file test of the library uses; null outside Init_SND/Exit_SND.
OV::GP::FileTypeGroup* getSoundFilesGroup();
OV::GP::FileTypeGroup* getVsdSoundFilesGroup();
OV::GP::FileTypeGroup* getProgramListFilesGroup();

// Drag-data type ids of the older host's sound and of the library's preset.
uint64_t getVeskSoundDragType();
uint64_t getPresetDragType();

// The browser lists' look: 4 kinds (0 folder tree, 1 result list, 2 attribute lists, 3 program list) of
// 6 colours and a row height each.
inline constexpr int kBrowserStyleKinds = 4;
inline constexpr int kBrowserStyleSlots = 6;
// A slot above 5 sets every entry; otherwise a kind above 3 sets that slot in every kind.
void setBrowserColour(int32_t kind, int32_t slot, uint32_t argb);
uint32_t getBrowserColour(int32_t kind, int32_t slot);
// An index above 3 sets all four heights.
void setListRowHeight(int32_t index, int32_t height);
int32_t getListRowHeight(int32_t index);
void setAttributeListFonts(int32_t normal, int32_t disabled, int32_t selected);
std::array<int32_t, 3> getAttributeListFonts();

// Stored only.
void setListColours(uint32_t a, uint32_t b, uint32_t c, uint32_t d, bool flag);
void setTreeMetrics(int32_t a, int32_t b);

// UTF-8 text as a path, without a trailing separator.
std::filesystem::path pathFromUtf8(const std::string& text);

} // namespace OV::SND
