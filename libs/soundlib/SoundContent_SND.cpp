// The content registry and folder lists, and the content start that fills them from product administration,
// the known folders and the settings. Main thread only.
#include "soundlib/SoundContent_SND.h"

#include "gp/FilePath_GP.h"
#include "gp/Registry_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/ProductHandle_PA.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/PresetManagerDB_SND.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <system_error>

namespace OV::SND {

namespace {

namespace fs = std::filesystem;

// Upper bound for a path count read from the settings; it equals the largest list capacity below.
constexpr int32_t kMaxExtraPaths = 63;

struct ExtraPaths {
    // Callers number these paths from 1, because number 0 stands for the user content's own
    // folder.
    std::vector<fs::path> paths;
    int32_t capacity = 0;
};

struct ContentState {
    // Keys are "FactorySoundContent", "UserSoundContent" and product names. Map nodes stay in
    // place on insertion, so pointers handed out by findContent survive new registrations.
    std::map<std::string, SoundContent> registry;
    std::vector<std::string> otherProductNames;
    // Capacities by kind, 0 to 4: performances 7, sounds 63, MIDI files 7, controller pages 0,
    // performance list 7. A capacity of 0 means the kind accepts no extra paths.
    std::array<ExtraPaths, 5> extra{{{{}, 7}, {{}, 63}, {{}, 7}, {{}, 0}, {{}, 7}}};
    std::array<fs::path, 5> workFolders;
    fs::path productInstallFolder;
    bool useCommonProgramFiles64 = false;
    uint32_t displayQueryNumKind = 1;
};

ContentState& state() {
    // Built on the first call, so it does not depend on the initialisation order of other static
    // objects.
    static ContentState s;
    return s;
}

// Indexed by content kind; these are the folder names on disk below a content root, so changing
// one makes existing folders unreachable.
const char* const kKindFolderNames[5] = {"Performances", "Sounds", "Midi Files", "Controller Pages",
                                         "Performance List"};

struct PathSettingRow {
    // Bit in contentMask that switches this kind on; it must agree with the bits in getKindFolder.
    uint32_t mask;
    const char* countName;
    const char* pathName;
    int32_t kind;
};
// The order in which the content start reads them.
constexpr PathSettingRow kPathSettings[] = {
    {8, "SNDNumPerformanceListPaths", "SNDPerformanceListPath", 4},
    {1, "SNDNumSoundPaths", "SNDSoundPath", 1},
    {2, "SNDNumMidiFilePaths", "SNDMidiFilePath", 2},
    {4, "SNDNumPerformancePaths", "SNDPerformancePath", 0},
};

// Indexed by content kind, in the same order as workFolders.
const char* const kWorkFolderSettings[] = {"SND_PerformanceWorkDir", "SND_SoundWorkDir", "SND_MidiWorkDir",
                                           "SND_PageWorkDir",        "SND_SongWorkDir",  "SND_UnknownDir"};

fs::path withoutTrailingSeparator(fs::path path) {
    std::string text = path.string();
    // The size check keeps the root "/" intact, while "/a/b//" becomes "/a/b".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

bool samePath(const fs::path& a, const fs::path& b) {
    // The comparison is purely textual: "/a/./b/" equals "/a/b", but links are not resolved and
    // the disk is not touched.
    return withoutTrailingSeparator(a).lexically_normal() == withoutTrailingSeparator(b).lexically_normal();
}

bool pathExists(const fs::path& path) {
    // The error_code form keeps exists from throwing on file system errors; such a path counts as
    // missing.
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

void registerDescriptor(const std::string& key, const fs::path& root, const std::string& name) {
    // An existing entry is overwritten in place, so a pointer obtained earlier then sees the new
    // root and name.
    state().registry.insert_or_assign(key, SoundContent(root, {}, name, true));
}

bool isExtraKind(int32_t kind) {
    // The range test must come first because kind indexes the array.
    return kind >= 0 && kind <= 4 && state().extra[kind].capacity > 0;
}

} // namespace

bool SoundContent::ensureFolder(const fs::path& path) const {
    if (pathExists(path)) return true;
    if (!createMissing || path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // The folder is checked again after creation, so true means it exists now.
    return !ec && pathExists(path);
}

bool SoundContent::getRoot(fs::path& out) const {
    out = root;
    // A descriptor without a name fails before its folder could be created. The root is still
    // written to out when the result is false.
    return !name.empty() && ensureFolder(root);
}

bool SoundContent::getKindFolder(int32_t kind, fs::path& out) const {
    uint32_t bit = 0;
    switch (kind) {
    case kContentPerformances:
        bit = 4;
        break;
    case kContentSounds:
        bit = 1;
        break;
    case kContentMidiFiles:
        bit = 2;
        break;
    case kContentControllerPages:
        // Controller pages have no mask bit, so they are available whatever contentMask holds.
        bit = 0;
        break;
    case kContentPerformanceList:
        bit = 8;
        break;
    default:
        return false;
    }
    // With contentMask 5 (4 + 1) performances and sounds pass, while MIDI files and the
    // performance list are refused.
    if (bit != 0 && (contentMask & bit) == 0) return false;
    fs::path rootFolder;
    if (!getRoot(rootFolder)) return false;
    out = rootFolder / kKindFolderNames[kind];
    return ensureFolder(out);
}

SoundContent* findContent(const char* name) {
    std::string key = name ? name : "FactorySoundContent";
    // The program's own product name leads to the factory content, the same entry a null name
    // selects.
    if (key == PresetManagerDB::getProductName()) key = "FactorySoundContent";
    auto it = state().registry.find(key);
    return it == state().registry.end() ? nullptr : &it->second;
}

SoundContent* contentAt(int32_t n) {
    // Number 0 is the factory content and the other products follow from 1, so n = 1 reads
    // names[0].
    if (n == 0) return findContent(nullptr);
    const auto& names = state().otherProductNames;
    if (n < 1 || static_cast<size_t>(n - 1) >= names.size()) return nullptr;
    return findContent(names[n - 1].c_str());
}

const std::vector<std::string>& getOtherProductNames() {
    return state().otherProductNames;
}

bool getFavoritesFolder(fs::path& out) {
    auto it = state().registry.find("UserSoundContent");
    // Favorites exist only below the user content and only when bit 16 is set in contentMask.
    // Before the content start has registered the user content, this answers false.
    if (it == state().registry.end() || (contentMask & 16) == 0) return false;
    fs::path rootFolder;
    if (it->second.getRoot(rootFolder))
        out = rootFolder / "Favorites";
    else
        return false;
    return it->second.ensureFolder(out);
}

bool getContentKindFolder(fs::path& out, int32_t kind, const char* contentName) {
    SoundContent* content = findContent(contentName);
    return content && content->getKindFolder(kind, out);
}

bool getContentFolderPath(int32_t n, fs::path& out, int32_t kind) {
    if (n < 0) return false;
    // The highest valid number equals the count of extra paths for kinds 0 to 2. It stays 0 for
    // other kinds except 4, so for them only n = 0 passes, and the array access at the end never
    // sees a kind outside 0 to 2.
    int32_t upper = 0;
    if (kind >= 0 && kind <= 2)
        upper = static_cast<int32_t>(state().extra[kind].paths.size());
    else if (kind == 4)
        upper = 1;
    if (n > upper) return false;
    // For the performance list, 0 and 1 both give the user content's folder.
    if (n == 0 || kind == 4) {
        auto it = state().registry.find("UserSoundContent");
        return it != state().registry.end() && it->second.getKindFolder(kind, out);
    }
    // A registered path is returned without checking again that it still exists.
    out = state().extra[kind].paths[n - 1];
    return true;
}

bool registerContentPath(const fs::path& path, int32_t kind) {
    if (!isExtraKind(kind) || !pathExists(path)) return false;
    ExtraPaths& list = state().extra[kind];
    // Duplicates are refused under samePath, so a different spelling of a listed folder, such as
    // one with a trailing slash, does not take a second place.
    for (const auto& listed : list.paths)
        if (samePath(listed, path)) return false;
    if (static_cast<int32_t>(list.paths.size()) >= list.capacity) return false;
    list.paths.push_back(path);
    return true;
}

bool unregisterContentPath(int32_t n, int32_t kind) {
    if (!isExtraKind(kind)) return false;
    ExtraPaths& list = state().extra[kind];
    if (n < 1 || n > static_cast<int32_t>(list.paths.size())) return false;
    // Later paths move down by one: after removing number 2 of 3, the former number 3 is number 2.
    // Numbers kept by a caller must be refreshed. Only the list in memory changes, not the
    // settings.
    list.paths.erase(list.paths.begin() + (n - 1));
    return true;
}

int32_t getContentPathCount(int32_t kind) {
    return isExtraKind(kind) ? static_cast<int32_t>(state().extra[kind].paths.size()) : 0;
}

int32_t getContentPathCapacity(int32_t kind) {
    // Kinds outside the table and kinds that take no extra paths both report 0.
    return isExtraKind(kind) ? state().extra[kind].capacity : 0;
}

fs::path getWorkFolder(int32_t kind) {
    return kind >= 0 && kind <= 4 ? state().workFolders[kind] : fs::path();
}

void setWorkFolder(int32_t kind, const fs::path& folder) {
    if (kind >= 0 && kind <= 4) state().workFolders[kind] = folder;
}

fs::path getProductInstallFolder() {
    return state().productInstallFolder;
}

uint32_t getDisplayQueryNumKind() {
    return state().displayQueryNumKind;
}
void setDisplayQueryNumKind(uint32_t kind) {
    state().displayQueryNumKind = kind;
}

bool getOwnProductFolders(fs::path& install, fs::path& content) {
    OV::PA::ProductHandle product;
    if (OV::PA::productAdminGetProductBySNPID(OV::PA::SNPID(PresetManagerDB::getProductSnpidText()), product,
                                              true) != OV::PA::ErrorNone)
        return false;
    fs::path installFolder;
    fs::path contentFolder;
    // Both folders must be found and non-empty. The results go through locals, so the caller's
    // paths stay unchanged on failure.
    if (product.getInstallDir(1, installFolder) != OV::PA::ErrorNone ||
        product.getContentDir(contentFolder) != OV::PA::ErrorNone || installFolder.empty() ||
        contentFolder.empty())
        return false;
    install = std::move(installFolder);
    content = std::move(contentFolder);
    return true;
}

std::vector<std::pair<std::string, fs::path>> collectContentProducts() {
    const OV::SOUND::HostIdentity& host = OV::SOUND::getHostIdentity();
    std::vector<OV::PA::ProductHandle> relevant;
    // A failed query gives an empty list, which callers cannot tell from having no content
    // products.
    if (OV::PA::productAdminGetRelevantProducts(host.productId, host.version, relevant, false) !=
        OV::PA::ErrorNone)
        return {};
    return collectContentProducts(relevant);
}

std::vector<std::pair<std::string, fs::path>>
collectContentProducts(const std::vector<OV::PA::ProductHandle>& relevant) {
    const OV::SOUND::HostIdentity& host = OV::SOUND::getHostIdentity();
    std::vector<std::pair<std::string, fs::path>> products;
    for (const OV::PA::ProductHandle& handle : relevant) {
        if (!handle.isValid()) continue;
        bool hasContent = false;
        // Only products with native content for this host's product id and version are taken; a
        // failed query counts as no content.
        if (handle.hasNativeContent(host.productId, host.version, hasContent) != 0 || !hasContent) continue;
        std::string name;
        fs::path folder;
        // A product whose name or folder cannot be read is left out without stopping the others.
        if (handle.getProductName(name) == 0 && handle.getContentDir(folder) == 0)
            products.emplace_back(std::move(name), std::move(folder));
    }
    return products;
}

void setUseCommonProgramFiles64(bool on) {
    // Set this before initContentFolders, which uses the chosen folder as a fallback for the
    // factory root. clearContentFolders resets it to false.
    state().useCommonProgramFiles64 = on;
}

fs::path getCommonProgramFilesMakerFolder() {
    return state().useCommonProgramFiles64 ? OV::GP::getProgramFilesCommonMakerFolder()
                                           : OV::GP::getProgramFilesCommonX86MakerFolder();
}

const char* contentPathCountSetting(int32_t kind) {
    // Kind 1 gives "SNDNumSoundPaths"; controller pages have no row and give null, so callers must
    // check.
    for (const auto& row : kPathSettings)
        if (row.kind == kind) return row.countName;
    return nullptr;
}

const char* contentPathSetting(int32_t kind) {
    for (const auto& row : kPathSettings)
        if (row.kind == kind) return row.pathName;
    return nullptr;
}

void initContentFolders() {
    ContentState& s = state();
    const std::string productName = PresetManagerDB::getProductName();
    // The user content is registered only in the first-run part below, so its presence marks a
    // repeated call. Such a call looks for products again but keeps extra paths and work folders
    // as they are.
    const bool firstRun = s.registry.find("UserSoundContent") == s.registry.end();

    fs::path install;
    fs::path content;
    const bool known = getOwnProductFolders(install, content);
    s.productInstallFolder = known ? install : fs::path();

    fs::path factoryRoot;
    if (known && !content.empty())
        factoryRoot = content;
    else
        try {
            // Without an administered content folder, the factory root is the maker's common
            // folder plus the product name.
            factoryRoot = getCommonProgramFilesMakerFolder() / OV::GP::toPathString(productName);
        } catch (const fs::filesystem_error&) {
            // Without the common program files folder the factory content stays unavailable.
        }
    // An existing factory entry is kept, so a repeated call does not move the factory root.
    if (s.registry.find("FactorySoundContent") == s.registry.end())
        registerDescriptor("FactorySoundContent", factoryRoot, productName);

    for (const auto& [name, folder] : collectContentProducts()) {
        // A product without a name could not be found again by name, and would overwrite another entry.
        if (name.empty() || samePath(folder, factoryRoot)) continue;
        // The own product is reached as the factory content and is therefore not listed among the
        // others. The search below keeps names unique when the start runs again, so the numbers
        // used by contentAt stay stable.
        if (name != productName) {
            bool listed = false;
            for (const auto& other : s.otherProductNames)
                listed = listed || other == name;
            if (!listed) s.otherProductNames.push_back(name);
        }
        registerDescriptor(name, folder, name);
    }
    for (const auto& name : s.otherProductNames)
        if (s.registry.find(name) == s.registry.end()) registerDescriptor(name, factoryRoot, name);

    if (firstRun) {
        for (const auto& row : kPathSettings) {
            if ((contentMask & row.mask) == 0) continue;
            uint32_t count = 0;
            OV::GP::Registry::readUInt(row.countName, 0, count, 0);
            // Limits the loop however large the stored count is: 70 is cut to 63.
            count = std::min<uint32_t>(count, kMaxExtraPaths);
            for (uint32_t k = 1; k <= count; ++k) {
                char settingName[256];
                // Settings are numbered from 1 with a space before the number, as in "SNDSoundPath
                // 1".
                std::snprintf(settingName, sizeof settingName, "%s %u", row.pathName, k);
                std::string text;
                if (!OV::GP::Registry::readString(settingName, "", text, 0) || text.empty()) continue;
                const fs::path path = withoutTrailingSeparator(OV::GP::toPathString(text));
                // A folder that is missing now (an unplugged drive) keeps its setting for the next start.
                if (!pathExists(path)) continue;
                // The path exists and these kinds accept extras, so a refusal here means a
                // duplicate or a full list, and the setting is dropped.
                if (!registerContentPath(path, row.kind)) OV::GP::Registry::deleteValue(settingName, 0);
            }
        }

        fs::path userRoot;
        try {
            userRoot = OV::GP::getDocumentsMakerFolder() / OV::GP::toPathString(productName);
        } catch (const fs::filesystem_error&) {
        }
        // Failures are ignored here: the descriptor is registered either way, and its folder
        // queries then answer false.
        if (!userRoot.empty() && !pathExists(userRoot)) {
            std::error_code ec;
            fs::create_directories(userRoot, ec);
        }
        registerDescriptor("UserSoundContent", userRoot, productName);
        const SoundContent& user = s.registry.at("UserSoundContent");
        for (int32_t kind = 0; kind <= 4; ++kind) {
            fs::path folder;
            // getKindFolder may have filled the path before failing, so it is cleared to keep an
            // unusable folder from becoming the default.
            if (!user.getKindFolder(kind, folder)) folder.clear();
            std::string text;
            // The user content's folder is the default. A stored work folder replaces it only if
            // the read succeeds with non-empty text, and it is not checked for existence.
            if (OV::GP::Registry::readString(kWorkFolderSettings[kind], OV::GP::fromPathString(folder), text,
                                             2) &&
                !text.empty())
                s.workFolders[kind] = withoutTrailingSeparator(OV::GP::toPathString(text));
            else
                s.workFolders[kind] = folder;
        }
    }

    // From here on the steps run on each call, not just the first.
    OV::GP::Registry::writeUInt("UserContentPathsCreated", 1, 0);
    uint32_t displayKind = 1;
    OV::GP::Registry::readUInt("DisplayQueryNumKind", 1, displayKind, 0);
    s.displayQueryNumKind = displayKind;
    getBrowserLayout().load("Browser");
}

void clearContentFolders() {
    // Restores the initial capacities too, and makes the next initContentFolders a first run.
    // Pointers from findContent and references to the product name list must not be used after
    // this.
    state() = ContentState{};
}

} // namespace OV::SND
