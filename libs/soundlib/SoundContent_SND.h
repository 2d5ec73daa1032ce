// The process-wide content folders: the registry of content descriptors (user content, this product's
// factory content, other products' content), the extra content paths the user adds per kind, the last
// working folder per kind and the program's own install folder. Built by initContentFolders and read on
// the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace OV::PA {
class ProductHandle;
}

namespace OV::SND {

// Kinds of content; each has its folder inside a content root.
enum ContentKind : int32_t {
    kContentPerformances = 0,
    kContentSounds = 1,
    kContentMidiFiles = 2,
    kContentControllerPages = 3,
    kContentPerformanceList = 4,
};

// Which kinds this product uses: bit 0 sounds, 1 MIDI files, 2 performances, 3 performance list, 4 favorites.
inline constexpr uint32_t contentMask = 0x11;

// One content root and how its kind folders are found.
class SoundContent {
public:
    SoundContent() = default;
    SoundContent(std::filesystem::path root, std::filesystem::path second, std::string name,
                 bool createMissing)
        : root(std::move(root)), second(std::move(second)), name(std::move(name)),
          createMissing(createMissing) {}
    virtual ~SoundContent() = default;

    // True when the path exists or, for a descriptor that creates missing folders, could be created.
    bool ensureFolder(const std::filesystem::path& path) const;
    bool getRoot(std::filesystem::path& out) const;
    // The kind's folder inside the root; false for kinds this product does not use.
    bool getKindFolder(int32_t kind, std::filesystem::path& out) const;

    std::filesystem::path root;
    std::filesystem::path second;
    std::string name;
    bool createMissing = true;
};

// The descriptor by name; no name or the product's name mean the factory content.
SoundContent* findContent(const char* name);
// 0 the factory content, n >= 1 the n-th other product's content.
SoundContent* contentAt(int32_t n);
const std::vector<std::string>& getOtherProductNames();

bool getFavoritesFolder(std::filesystem::path& out);
bool getContentKindFolder(std::filesystem::path& out, int32_t kind, const char* contentName);
// n = 0 the user content's folder of the kind, 1..count the extra paths.
bool getContentFolderPath(int32_t n, std::filesystem::path& out, int32_t kind);
// Appends an existing folder to the kind's extra paths; false for a missing or listed path, a full list or
// a kind without extra paths.
bool registerContentPath(const std::filesystem::path& path, int32_t kind);
// Removes extra path n (1-based) of the kind; the ones behind it move up.
bool unregisterContentPath(int32_t n, int32_t kind);
int32_t getContentPathCount(int32_t kind);
// The most extra paths a kind holds (0 for kinds without any).
int32_t getContentPathCapacity(int32_t kind);

// The last working folder of a kind (0-4); empty when out of range.
std::filesystem::path getWorkFolder(int32_t kind);
void setWorkFolder(int32_t kind, const std::filesystem::path& folder);
std::filesystem::path getProductInstallFolder();

// The browser's display-query kind, read from the settings at the content start.
uint32_t getDisplayQueryNumKind();
void setDisplayQueryNumKind(uint32_t kind);

// The program's own install and content folders from product administration; false when it does not know
// the product.
bool getOwnProductFolders(std::filesystem::path& install, std::filesystem::path& content);
// The relevant installed products that have a content folder: {product name, content folder}.
std::vector<std::pair<std::string, std::filesystem::path>> collectContentProducts();
// Of the given relevant products, in order, those with native content for the host whose name and content
// folder can be read.
std::vector<std::pair<std::string, std::filesystem::path>>
collectContentProducts(const std::vector<OV::PA::ProductHandle>& relevant);

// Chooses the 64-bit common program files folder over the 32-bit one.
void setUseCommonProgramFiles64(bool on);
std::filesystem::path getCommonProgramFilesMakerFolder();

// The count and path settings of the kind's extra paths ("SNDNumSoundPaths", "SNDSoundPath"); null for a
// kind without any.
const char* contentPathCountSetting(int32_t kind);
const char* contentPathSetting(int32_t kind);

// Discovers and creates the content folders; the first run of a process also reads the extra paths, the user
// content and the working folders from the settings.
void initContentFolders();
// Forgets every descriptor, path and folder, as at the start of a process (tests start over with it).
void clearContentFolders();

} // namespace OV::SND
