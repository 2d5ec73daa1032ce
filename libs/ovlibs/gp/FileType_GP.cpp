// The file-type table: registrations mark the list sizes at their start so that a rollback can cut the
// lists back to them.
#include "gp/FileType_GP.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <locale>
#include <memory>
#include <mutex>

namespace OV::GP {

namespace {

// A process-wide table of file types and groups answers which type a path's extension belongs to.
// The lists own their entries, while groups, types and well-known slots link to each other by
// plain pointers, so removing an entry means clearing the pointers to it. Entries can be added
// only after initFileTypeNames has run and while a registration is open. Begin stores the list
// sizes as marks and in a token, end closes the marks, and rollback cuts the lists back to the
// token's sizes, newest registration first. Marks of -1 mean none is open; depth counts
// registrations begun and not yet rolled back.
struct Table {
    std::vector<std::unique_ptr<FileType>> types;
    std::vector<std::unique_ptr<FileTypeGroup>> groups;
    // Guards both lists and the members and extensions of their entries.
    std::mutex mutex;
    // Registrations run at start-up and shutdown on the main thread: these are not locked.
    bool initialised = false;
    std::int64_t typeMark = -1;
    std::int64_t groupMark = -1;
    std::int32_t depth = 0;
    FileTypeRegistration libraryRegistration;
    std::array<FileType*, wellKnownFileTypeCount> wellKnownTypes{};
    std::array<FileTypeGroup*, wellKnownFileTypeGroupCount> wellKnownGroups{};
};

Table& table() {
    static Table t;
    return t;
}

bool registrationOpen(const Table& t) {
    return t.typeMark >= 0 || t.groupMark >= 0;
}

bool isAscii(const char* text) {
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80) return false;
    return true;
}

// Compares addresses without reading through entry, so a pointer to a removed entry can be tested.
// A null entry is refused first, because padded lists can hold empty slots that it would otherwise
// match.
template <typename T> bool listed(const std::vector<std::unique_ptr<T>>& list, const T* entry) {
    return entry &&
           std::any_of(list.begin(), list.end(), [entry](const auto& e) { return e.get() == entry; });
}

// The extension without its dot: "Kick.WAV" gives "WAV", "a.tar.gz" gives "gz", and a name ending
// in a dot gives an empty text.
std::string extensionOf(const std::filesystem::path& path) {
    std::string extension = boost::filesystem::path(path.native()).extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    return extension;
}

// Ignores case for ASCII letters only, whatever the global locale. The "*" of the first built-in
// types is compared literally, so it does not match "wav".
bool hasExtension(const FileType& type, const std::string& extension) {
    return std::any_of(type.extensions.begin(), type.extensions.end(), [&](const std::string& e) {
        return boost::algorithm::iequals(e, extension, std::locale::classic());
    });
}

// Cuts a list back to count entries, or pads it with empty slots up to count; answers the entries cut.
template <typename T>
std::vector<std::unique_ptr<T>> cutTo(std::vector<std::unique_ptr<T>>& list, std::size_t count) {
    std::vector<std::unique_ptr<T>> removed;
    if (list.size() > count) {
        // Moving leaves null pointers in the tail, which the resize then drops; the entries
        // themselves live on in the returned vector.
        removed.assign(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(count)),
                       std::make_move_iterator(list.end()));
        list.resize(count);
    } else {
        list.resize(count);
    }
    return removed;
}

} // namespace

// While a registration is open, another begin changes nothing, so entries added after it belong to
// the open one and are undone with it.
FileTypeRegistration beginFileTypeRegistration() {
    Table& t = table();
    if (registrationOpen(t)) return {};
    {
        std::lock_guard lock(t.mutex);
        t.typeMark = static_cast<std::int64_t>(t.types.size());
        t.groupMark = static_cast<std::int64_t>(t.groups.size());
    }
    // On a fresh table the built-in registration gets depth 0 and counts 0 and 0. It adds 16 types
    // and 20 groups (one per type and four more), so the next token holds 1, 16 and 20.
    const FileTypeRegistration token{t.depth, static_cast<std::int32_t>(t.typeMark), t.groupMark};
    ++t.depth;
    return token;
}

// Closes the registration only for the token that opened it. The depth stays raised, which is what
// lets rollback recognise the newest registration later.
void endFileTypeRegistration(const FileTypeRegistration& token) {
    Table& t = table();
    if (token.depth >= 0 && token.typeCount == t.typeMark && token.groupCount == t.groupMark &&
        t.depth == token.depth + 1)
        t.typeMark = t.groupMark = -1;
}

void rollbackFileTypeRegistration(FileTypeRegistration& token) {
    Table& t = table();
    // Only a closed registration that is the newest can be undone: with a depth of 2, the token of
    // depth 1 passes and the one of depth 0 has to wait.
    if (token.depth < 0 || registrationOpen(t) || t.depth <= 0 || t.depth != token.depth + 1 ||
        token.typeCount < 0 || token.groupCount < 0)
        return;
    {
        std::lock_guard lock(t.mutex);
        // The removed entries stay alive until the end of this block, so their addresses can still
        // be matched against members and slots below.
        const auto removedGroups = cutTo(t.groups, static_cast<std::size_t>(token.groupCount));
        const auto removedTypes = cutTo(t.types, static_cast<std::size_t>(token.typeCount));
        // Groups that stay (a well-known group, say) must not keep pointing at the types that go.
        for (const auto& group : t.groups) {
            if (!group) continue;
            auto& members = group->members;
            members.erase(std::remove_if(members.begin(), members.end(),
                                         [&](const FileType* m) { return listed(removedTypes, m); }),
                          members.end());
        }
        for (auto& slot : t.wellKnownTypes)
            if (listed(removedTypes, slot)) slot = nullptr;
        for (auto& slot : t.wellKnownGroups)
            if (listed(removedGroups, slot)) slot = nullptr;
    }
    --t.depth;
    // A later registration at the same depth can carry the same numbers, so the caller's used
    // token is reset.
    token = {};
}

FileTypeGroup* addFileTypeGroup(const char* singular, const char* plural) {
    Table& t = table();
    if (!t.initialised || !registrationOpen(t) || !singular || !plural) return nullptr;
    auto group = std::make_unique<FileTypeGroup>();
    group->singularName = singular;
    group->pluralName = plural;
    std::lock_guard lock(t.mutex);
    t.groups.push_back(std::move(group));
    // The pointer stays valid as the list grows, since the vector moves its owning pointers and
    // not the groups; it ends with a rollback or clearFileTypes.
    return t.groups.back().get();
}

FileType* addFileType(const char* singular, const char* plural, const char* extension) {
    Table& t = table();
    if (!t.initialised || !registrationOpen(t) || !singular || !plural) return nullptr;
    // Called before the lock is taken here, because the helper takes the same non-recursive mutex.
    FileTypeGroup* ownGroup = addFileTypeGroup(singular, plural);
    auto type = std::make_unique<FileType>();
    type->singularName = singular;
    type->pluralName = plural;
    type->ownGroup = ownGroup;
    FileType* result = type.get();
    {
        std::lock_guard lock(t.mutex);
        // The type must be in the list before the two calls below, which ignore types they do not
        // find there. With a null or non-ASCII extension the type is still added, but without an
        // extension.
        t.types.push_back(std::move(type));
    }
    addFileTypeExtension(result, extension);
    addFileTypeToGroup(result, ownGroup);
    return result;
}

// The extension is expected without a dot, since lookups strip it from the path: "wav" is found,
// ".wav" would not be.
void addFileTypeExtension(FileType* type, const char* extension) {
    if (!type || !extension || !isAscii(extension)) return;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (listed(t.types, type)) type->extensions.emplace_back(extension);
}

void addFileTypeToGroup(FileType* type, FileTypeGroup* group) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // A member that is not in the type list would be read after it is gone.
    if (listed(t.groups, group) && listed(t.types, type)) group->members.push_back(type);
}

bool initFileTypeNames() {
    Table& t = table();
    if (t.initialised) return true;
    // Set before anything is added, as the add functions refuse to work until it is true.
    t.initialised = true;
    // If the caller already has a registration open, the built-in entries join it and go when it
    // is rolled back.
    t.libraryRegistration = registrationOpen(t) ? FileTypeRegistration{} : beginFileTypeRegistration();

    struct Known {
        const char* singular;
        const char* plural;
        std::initializer_list<const char*> extensions;
    };
    // The position in this table is the well-known index: 0 is the fallback type, and 3, 4 and 6
    // are put into groups by number below, so reordering rows changes what callers get.
    static const Known known[wellKnownFileTypeCount] = {
        {"Unknown", "All Files", {"*"}},
        {"Directory", "Directories", {"*"}},
        {"Volume", "Volumes", {"*"}},
        {"WAV File", "WAV Files", {"wav"}},
        {"AIFF File", "AIFF Files", {"aif", "aiff"}},
        {"SD2 File", "SD2 Files", {"sd2"}},
        {"MIDI File", "MIDI Files", {"mid"}},
        {"Executable File", "Executable Files", {"exe", "com"}},
        {"Dynamic Link Library", "Dynamic Link Libraries", {"dll"}},
        {"GIF File", "GIF Files", {"gif"}},
        {"Bitmap File", "Bitmap Files", {"bmp"}},
        {"Picture File", "Picture Files", {"pic"}},
        {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}},
        {"PNG File", "PNG Files", {"png"}},
        {"True Type Font", "True Type Fonts", {"ttf"}},
        {"XML File", "XML Files", {"xml"}},
    };
    for (int i = 0; i < wellKnownFileTypeCount; ++i) {
        const Known& k = known[i];
        auto extension = k.extensions.begin();
        // The first extension is read unconditionally, so each row needs at least one.
        FileType* type = addFileType(k.singular, k.plural, *extension);
        for (++extension; extension != k.extensions.end(); ++extension)
            addFileTypeExtension(type, *extension);
        t.wellKnownTypes[static_cast<std::size_t>(i)] = type;
    }

    auto& types = t.wellKnownTypes;
    auto& groups = t.wellKnownGroups;
    groups[0] = types[0] ? types[0]->ownGroup : nullptr;
    groups[1] = addFileTypeGroup("Audio File", "Audio Files");
    addFileTypeToGroup(types[3], groups[1]);
    addFileTypeToGroup(types[4], groups[1]);
    groups[2] = addFileTypeGroup("Sample File", "Sample Files");
    groups[3] = addFileTypeGroup("Bitmap File", "Bitmap Files");
    groups[4] = addFileTypeGroup("Midi Sequence", "Midi Sequences");
    addFileTypeToGroup(types[6], groups[4]);

    endFileTypeRegistration(t.libraryRegistration);
    return true;
}

void clearFileTypes() {
    Table& t = table();
    if (!t.initialised) return;
    // Does nothing if a later registration is still in place or one is open; the lists are emptied
    // below in either case. Pointers handed out earlier are invalid afterwards, and
    // initFileTypeNames can fill the table again.
    rollbackFileTypeRegistration(t.libraryRegistration);
    {
        std::lock_guard lock(t.mutex);
        t.types.clear();
        t.groups.clear();
    }
    // Everything a registration could still refer to is gone, so no earlier token may match again and the
    // well-known slots must not answer freed entries.
    t.wellKnownTypes.fill(nullptr);
    t.wellKnownGroups.fill(nullptr);
    t.typeMark = t.groupMark = -1;
    t.depth = 0;
    t.libraryRegistration = {};
    t.initialised = false;
}

// Null for an index out of range, and also before initFileTypeNames and after clearFileTypes.
FileType* wellKnownFileType(int index) {
    if (index < 0 || index >= wellKnownFileTypeCount) return nullptr;
    return table().wellKnownTypes[static_cast<std::size_t>(index)];
}

FileTypeGroup* wellKnownFileTypeGroup(int index) {
    if (index < 0 || index >= wellKnownFileTypeGroupCount) return nullptr;
    return table().wellKnownGroups[static_cast<std::size_t>(index)];
}

FileType* fileTypeOrDefault(FileType* type) {
    return type ? type : wellKnownFileType(0);
}

FileTypeGroup* fileTypeGroupOrDefault(FileTypeGroup* group) {
    return group ? group : wellKnownFileTypeGroup(0);
}

// The text belongs to the type and lasts only as long as it does. Null when there is neither a
// type nor a fallback.
const char* fileTypeName(FileType* type) {
    const FileType* named = fileTypeOrDefault(type);
    return named ? named->singularName.c_str() : nullptr;
}

// No match gives the fallback type, but an extension claimed by two types gives null. "a.wav"
// finds the WAV type until a second type registers "wav"; passing that null to fileTypeOrDefault
// turns it into the fallback.
FileType* findFileTypeForPath(const std::filesystem::path& path) {
    const std::string extension = extensionOf(path);
    if (extension.empty()) return wellKnownFileType(0);
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto matches = [&](const std::unique_ptr<FileType>& type) {
        return type && hasExtension(*type, extension);
    };
    const auto first = std::find_if(t.types.begin(), t.types.end(), matches);
    if (first == t.types.end()) return t.wellKnownTypes[0];
    if (std::find_if(std::next(first), t.types.end(), matches) != t.types.end()) return nullptr;
    return first->get();
}

// A path without an extension is in no group. With the built-in entries, "a.AIFF" is in group 1
// through its AIFF member, and "a.mid" is not.
bool fileTypeGroupContainsPath(const std::filesystem::path& path, FileTypeGroup* group) {
    const std::string extension = extensionOf(path);
    if (extension.empty() || !group) return false;
    return std::any_of(group->members.begin(), group->members.end(),
                       [&](const FileType* type) { return type && hasExtension(*type, extension); });
}

} // namespace OV::GP
