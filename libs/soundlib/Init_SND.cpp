// The sound library's start and end, and the process-wide look and settings it holds for the browser.
#include "soundlib/Init_SND.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "gp/FatalError_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/FileType_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/DBPresetMaster_SND.h"

#include <stdexcept>

namespace OV::SND {

namespace {

// Holds what Init_SND sets up and what the getters and setters below share through lib(), without
// a lock. A start puts colours and row heights back to their defaults, so values set for them
// before Init_SND are lost. Fonts, list colours, tree metrics, the field mask and the browser
// callback are touched by neither start nor exit and keep what was last stored.
struct LibraryState {
    bool initialised = false;
    std::array<std::array<uint32_t, kBrowserStyleSlots>, kBrowserStyleKinds> colours{};
    std::array<int32_t, kBrowserStyleKinds> rowHeights{};
    std::array<int32_t, 3> attributeFonts{6000, 6003, 6000};
    uint64_t veskSoundDragType = 0;
    uint64_t presetDragType = 0;
    OV::GP::FileTypeRegistration registration;
    OV::GP::FileType* veskSoundType = nullptr;
    OV::GP::FileType* soundType = nullptr;
    OV::GP::FileType* performanceType = nullptr;
    OV::GP::FileType* wavType = nullptr;
    OV::GP::FileType* midiType = nullptr;
    OV::GP::FileType* programListType = nullptr;
    OV::GP::FileTypeGroup* soundFiles = nullptr;
    OV::GP::FileTypeGroup* vsdSoundFiles = nullptr;
    OV::GP::FileTypeGroup* programListFiles = nullptr;
    std::array<uint32_t, 4> listColours{};
    bool listColourFlag = false;
    std::array<int32_t, 2> treeMetrics{};
    BrowserClassRegistration browserClassRegistration = nullptr;
    uint32_t attributeFieldMask = 0;
};

LibraryState& lib() {
    // Built on first use, so a setter called before Init_SND, such as setBrowserClassRegistration,
    // already finds it.
    static LibraryState s;
    return s;
}

void setDefaultStyles() {
    LibraryState& s = lib();
    // One row per list kind, one column per slot. A 0 entry reads the same as getBrowserColour's
    // answer for an index out of range.
    s.colours = {{{0xFFFFE57C, 0xFFD4D4D6, 0xFFB8B8BA, 0, 0, 0},
                  {0xFFFFE57C, 0xFFE8E8E8, 0xFFFFFFFF, 0xFFE87474, 0xFFFF723E, 0},
                  {0xFFFFE57C, 0, 0, 0, 0, 0},
                  {0xFFFFE57C, 0xFFE8E8E8, 0xFFFFFFFF, 0xFFE87474, 0xFFFF723E, 0}}};
    s.rowHeights = {14, 14, 13, 14};
}

// Registering a type also makes its own group; the library's groups are those (they hold just the type).
OV::GP::FileType* addType(const char* singular, const char* plural, const char* extension) {
    // A null type is turned into an exception here, which Init_SND catches and answers with false,
    // so callers can use the result unchecked.
    OV::GP::FileType* type = OV::GP::addFileType(singular, plural, extension);
    if (!type) throw std::runtime_error(std::string("file type not registered: ") + singular);
    return type;
}

void registerFileTypes() {
    LibraryState& s = lib();
    // The registration is kept in the shared state from the first step, so that Exit_SND can roll
    // back a start that throws halfway through.
    s.registration = OV::GP::beginFileTypeRegistration();
    s.veskSoundType = addType("Vesk Sound File", "Vesk Sound Files", "vsd");
    // The extension is read once, at this point; the host product's type information has to be in
    // place before Init_SND runs.
    s.soundType = addType("Sound File", "Sound Files", getHostProductTypeInfo().extension);
    s.performanceType = addType("OV Performance File", "OV Performance Files", "vpe");
    // This type and the MIDI one are looked up, not added, which is why Exit_SND leaves their
    // pointers alone.
    s.wavType = OV::GP::wellKnownFileType(3);
    s.midiType = OV::GP::wellKnownFileType(6);
    s.programListType = addType("OV Program List File", "OV Program List Files", "pls");
    s.soundFiles = s.soundType->ownGroup;
    s.vsdSoundFiles = OV::GP::addFileTypeGroup("VSD Sound File", "VSD Sound Files");
    if (!s.vsdSoundFiles) throw std::runtime_error("file type group not registered");
    // The vsd type now sits in this group as well as in the one made with it.
    OV::GP::addFileTypeToGroup(s.veskSoundType, s.vsdSoundFiles);
    s.programListFiles = s.programListType->ownGroup;
    OV::GP::endFileTypeRegistration(s.registration);
}

} // namespace

bool Init_SND() {
    LibraryState& s = lib();
    if (s.initialised) OV::GP::reportFatalError("libs/soundlib/src/Init_SND", 144, nullptr);
    try {
        setDefaultStyles();
        s.veskSoundDragType = OV::UIA::dragDropTypeId("OV::Vesk::Sound");
        s.presetDragType = OV::UIA::dragDropTypeId("OV::SoundLib::Preset");
        registerFileTypes();
        // Runs after the file types, so the callback can already use the group getters, while
        // isInitialised_SND still answers false.
        if (s.browserClassRegistration) s.browserClassRegistration();
    } catch (...) {
        // Undoes a partial start; the exception ends here and the caller learns only that the
        // start failed.
        Exit_SND();
        return false;
    }
    // Set last, so a failed start leaves it false and Init_SND may be called again.
    s.initialised = true;
    return true;
}

void Exit_SND() {
    LibraryState& s = lib();
    OV::SOUND::exit();
    // Also reached from a failed start; a negative depth skips the rollback. Clearing the record
    // afterwards keeps a later call from rolling back the same registration.
    if (s.registration.depth >= 0) OV::GP::rollbackFileTypeRegistration(s.registration);
    s.registration = {};
    // The removed types are gone; pointers to them must not be followed.
    s.veskSoundType = s.soundType = s.performanceType = s.programListType = nullptr;
    s.soundFiles = s.vsdSoundFiles = s.programListFiles = nullptr;
    s.initialised = false;
}

bool isInitialised_SND() {
    return lib().initialised;
}

void setBrowserClassRegistration(BrowserClassRegistration registration) {
    lib().browserClassRegistration = registration;
}

void setAttributeFieldMask(uint32_t mask) {
    lib().attributeFieldMask = mask;
}
uint32_t getAttributeFieldMask() {
    return lib().attributeFieldMask;
}

OV::GP::FileTypeGroup* getSoundFilesGroup() {
    return lib().soundFiles;
}
OV::GP::FileTypeGroup* getVsdSoundFilesGroup() {
    return lib().vsdSoundFiles;
}
OV::GP::FileTypeGroup* getProgramListFilesGroup() {
    return lib().programListFiles;
}

// 0 until the first start; Exit_SND does not clear it.
uint64_t getVeskSoundDragType() {
    return lib().veskSoundDragType;
}
uint64_t getPresetDragType() {
    return lib().presetDragType;
}

void setBrowserColour(int32_t kind, int32_t slot, uint32_t argb) {
    auto& colours = lib().colours;
    if (slot < 0 || kind < 0) return;
    // The slot is tested first, so with slot 6 the kind no longer matters: (1, 6, c) fills all 24
    // entries, while (4, 2, c) sets slot 2 in the four kinds. A negative index changes nothing.
    if (slot >= kBrowserStyleSlots) {
        for (auto& row : colours)
            row.fill(argb);
    } else if (kind >= kBrowserStyleKinds) {
        for (auto& row : colours)
            row[slot] = argb;
    } else {
        colours[kind][slot] = argb;
    }
}

uint32_t getBrowserColour(int32_t kind, int32_t slot) {
    // The setter's "set all" indices have no meaning when reading and give 0.
    if (kind < 0 || kind >= kBrowserStyleKinds || slot < 0 || slot >= kBrowserStyleSlots) return 0;
    return lib().colours[kind][slot];
}

void setListRowHeight(int32_t index, int32_t height) {
    auto& heights = lib().rowHeights;
    if (index < 0) return;
    // Index 2 changes one height, index 4 or more all four; a negative one is ignored.
    if (index >= kBrowserStyleKinds)
        heights.fill(height);
    else
        heights[index] = height;
}

int32_t getListRowHeight(int32_t index) {
    return index >= 0 && index < kBrowserStyleKinds ? lib().rowHeights[index] : 0;
}

void setAttributeListFonts(int32_t normal, int32_t disabled, int32_t selected) {
    lib().attributeFonts = {normal, disabled, selected};
}
std::array<int32_t, 3> getAttributeListFonts() {
    return lib().attributeFonts;
}

void setListColours(uint32_t a, uint32_t b, uint32_t c, uint32_t d, bool flag) {
    lib().listColours = {a, b, c, d};
    lib().listColourFlag = flag;
}
void setTreeMetrics(int32_t a, int32_t b) {
    lib().treeMetrics = {a, b};
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    std::string trimmed = text;
    // Stopping at one character keeps the root: "/Sounds//" becomes "/Sounds", "//" becomes "/",
    // and empty text stays empty.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    return OV::GP::toPathString(trimmed);
}

} // namespace OV::SND
