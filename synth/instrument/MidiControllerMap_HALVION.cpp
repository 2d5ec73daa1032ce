// The MIDI controller map (see header): learning, assignments, the receive channel, the ".mca" files
// and the stored table.
#include "synth/instrument/MidiControllerMap_HALVION.h"

#include "gp/FilePath_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "gp/Stream_GP.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"
#include "platform/folders/ReplaceFile.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace OV::HALVION {

namespace {

// Keeps a table with one atomic entry per controller, which holds the parameter id it moves or -1
// when it is free. Edits and learning change single entries, while files and stored states are
// first read into a scratch array and copied over once they have proved readable. A change on the
// main thread reaches onChanged at once; one on the audio thread leaves a pending bit that
// dispatchPendingChange collects later. name and isUser say which file the map goes by, and
// storeSelection writes them to the registry, where the constructor looks for them.
constexpr const char* optionMapName = "MidiSetup";
constexpr const char* optionMapIsUser = "MidiSetupIsUser";
constexpr const char* optionChannel = "MidiChannel";
constexpr const char* rootName = "MidiCC";
constexpr const char* entryName = "MCA";

// The end state counts as good too, so a table that is the last thing in its stream is still
// accepted.
bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

// A decimal integer filling the whole text; the empty text is 0.
bool parseDecimal(const std::string& text, int32_t& out) {
    if (text.empty()) {
        out = 0;
        return true;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a minus but no plus, so "+7" is read from the 7 on.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, out);
    // Requiring end == last refuses "12x", and the error code refuses a number too large for 32
    // bits.
    return error == std::errc() && end == last && first != last;
}

// The serialiser always starts with a declaration, which map files do not carry.
void dropDeclaration(std::string& text) {
    // rfind with position 0 tests the start of the text only, without searching the rest.
    if (text.rfind("<?xml", 0) != 0) return;
    size_t end = text.find("?>");
    if (end == std::string::npos) return;
    end += 2;
    while (end < text.size() && (text[end] == '\n' || text[end] == '\r'))
        ++end;
    text.erase(0, end);
}

} // namespace

MidiControllerMap::MidiControllerMap(InstrumentServices* owner, const std::filesystem::path& userContent,
                                     const std::filesystem::path& factoryContent)
    : userFolder(userContent / folderName), factoryFolder(factoryContent / folderName), instrument(owner) {
    std::error_code ec;
    if (!userFolder.empty()) std::filesystem::create_directories(userFolder, ec);
    // 0 would pass for a parameter id, so the entries must hold -1 before anything looks at them.
    clearTable();
    OV::GP::Registry::readString(optionMapName, defaultMapName, name, 0);
    OV::GP::Registry::readBool(optionMapIsUser, true, isUser, 0);
    // name and isUser are already set here, so reading the remembered map does not write the
    // selection back. onChanged is still empty during construction, and the refresh mark is the
    // one notice given.
    if (!readMidiControllerFile(name, isUser)) loadDefaultMidiControllerMap();
}

// Neither marks the map modified nor announces the change; both are left to the caller.
void MidiControllerMap::clearTable() {
    for (std::atomic<int32_t>& entry : table)
        entry.store(-1, std::memory_order_relaxed);
}

int32_t MidiControllerMap::findController(int32_t id) const {
    // Free entries hold -1 themselves, so without this test an id of -1 would match the first free
    // controller. When a file binds one id to controllers 7 and 74, the scan answers 7.
    if (id == -1) return -1;
    for (int32_t c = 0; c < controllerCount; ++c)
        if (table[c].load(std::memory_order_relaxed) == id) return c;
    return -1;
}

void MidiControllerMap::changedOnMainThread() {
    if (instrument) instrument->markForRefresh(refreshMidiMap, originAnyThread);
    if (onChanged) onChanged();
}

// Runs on the audio thread, so onChanged is not called here. The release store pairs with the
// exchange in dispatchPendingChange and makes the relaxed table writes before it visible to the
// callback.
void MidiControllerMap::changedOnAudioThread() {
    if (instrument) instrument->markForRefresh(refreshMidiMap, originAnyThread);
    changePending.store(true, std::memory_order_release);
}

void MidiControllerMap::dispatchPendingChange() {
    // The bit is cleared before the callback runs, so a change that arrives during the callback
    // sets it again and is delivered by the next call. Several changes between two calls give one
    // callback.
    if (changePending.exchange(false, std::memory_order_acq_rel) && onChanged) onChanged();
}

int32_t MidiControllerMap::controllerForParameter(int32_t id) const {
    return findController(id);
}

int32_t MidiControllerMap::parameterFor(int32_t cc) const {
    if (cc < 0 || cc >= controllerCount) return -1;
    return table[cc].load(std::memory_order_relaxed);
}

void MidiControllerMap::learnController(int32_t cc) {
    // Pairs with the release store in armLearn: once the new target is seen here, the unbinding
    // done before it is seen as well.
    int32_t target = armed.load(std::memory_order_acquire);
    if (target == -1 || cc < 0 || cc >= controllerCount) return;
    const int32_t bound = findController(target);
    if (bound != cc) {
        // The old entry is freed before the new one is written, so the parameter is never on two
        // controllers at once. With parameter 40 on controller 7 and 74 arriving, entry 7 becomes
        // -1 and entry 74 becomes 40; whatever 74 moved before is unbound.
        if (bound != -1) table[bound].store(-1, std::memory_order_relaxed);
        table[cc].store(target, std::memory_order_relaxed);
        modified.store(true, std::memory_order_relaxed);
    }
    // Learning ends unless the editor armed another parameter meanwhile.
    armed.compare_exchange_strong(target, -1, std::memory_order_acq_rel);
    changedOnAudioThread();
}

// Moves id to cc and displaces the parameter cc had. An id of -1 finds no binding and is stored as
// it is, which frees cc. The learn target is left alone.
void MidiControllerMap::assignController(int32_t id, int32_t cc) {
    if (cc < 0 || cc >= controllerCount) return;
    const int32_t bound = findController(id);
    if (bound == cc) return;
    if (bound != -1) table[bound].store(-1, std::memory_order_relaxed);
    table[cc].store(id, std::memory_order_relaxed);
    modified.store(true, std::memory_order_relaxed);
    changedOnMainThread();
}

// Announces a change even when nothing was bound, but marks the map modified only when an entry
// was freed.
void MidiControllerMap::clearParameter(int32_t id) {
    const int32_t bound = findController(id);
    if (bound != -1) {
        table[bound].store(-1, std::memory_order_relaxed);
        modified.store(true, std::memory_order_relaxed);
    }
    changedOnMainThread();
}

void MidiControllerMap::armLearn(int32_t id) {
    // Arming the same id again is ignored, so its entry is not cleared a second time.
    if (id == armed.load(std::memory_order_relaxed)) return;
    clearParameter(id);
    armed.store(id, std::memory_order_release);
}

// Ends learning for whichever parameter is armed, not just for id, and then removes the binding of
// id.
void MidiControllerMap::cancelLearn(int32_t id) {
    if (armed.exchange(-1, std::memory_order_acq_rel) != -1) changedOnMainThread();
    clearParameter(id);
}

void MidiControllerMap::setMidiChannel(int32_t value) {
    const int32_t c = value >= -1 && value <= 15 ? value : 0;
    // Compared after the range check: 99 counts as 0, and when the channel is 0 already nothing is
    // written or announced.
    if (c == channel.load(std::memory_order_relaxed)) return;
    channel.store(c, std::memory_order_relaxed);
    OV::GP::Registry::writeInt(optionChannel, c, 0);
    changedOnMainThread();
}

// Files ------------------------------------------------------------------------------------------------

bool MidiControllerMap::isValidMapName(const std::string& text) {
    if (text.empty() || text.front() == '.') return false;
    // The explicit length of 3 keeps the NUL in the search set; built from the bare literal, the
    // string would end before it.
    if (text.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    return text.find("..") == std::string::npos;
}

// Does not check the name. The methods here that take a map name from their caller run
// isValidMapName before they come to this.
std::filesystem::path MidiControllerMap::mapPath(const std::string& mapName, bool user) const {
    // The extension is added, never put in place of one: "Set 1.1" and "Set 1.2" are two maps.
    return (user ? userFolder : factoryFolder) / OV::GP::toPathString(mapName + fileExtension);
}

// Fills scratch with the file's bindings and answers true only when every entry could be read. On
// false scratch may be unset or half filled and must not be used; rootFound then tells whether the
// file at least had the right root element.
bool MidiControllerMap::parseFile(const std::filesystem::path& path, int32_t (&scratch)[controllerCount],
                                  bool& rootFound) const {
    rootFound = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    OV::OVXML::Document document;
    if (!document.readFile(path)) return false;
    // A map file has no document type; one that brings its own declarations is not a map file.
    if (document.domDocument() == nullptr || document.domDocument()->getDoctype() != nullptr) return false;
    OV::OVXML::Element root;
    if (!document.getRootElement(root) || !OV::OVXML::hasName(root, rootName)) return false;
    rootFound = true;
    // The caller's array is uninitialised, and controllers the file does not mention must come out
    // free.
    for (int32_t& entry : scratch)
        entry = -1;
    OV::OVXML::Element child = root;
    // A root without children is a valid map with nothing bound.
    if (!OV::OVXML::toFirstChildElement(child)) return true;
    do {
        std::string cc, id;
        int32_t controller = 0, parameter = 0;
        // One bad entry refuses the whole file: a foreign element, a missing attribute, or a CId
        // of 128. An empty CId is read as controller 0.
        if (!OV::OVXML::hasName(child, entryName) || !OV::OVXML::getAttribute(child, "CId", cc) ||
            !OV::OVXML::getAttribute(child, "AId", id) || !parseDecimal(cc, controller) ||
            !parseDecimal(id, parameter) || controller < 0 || controller >= controllerCount)
            return false;
        // When a controller is listed twice, the later entry wins.
        scratch[controller] = parameter;
    } while (OV::OVXML::toNextSiblingElement(child));
    return true;
}

bool MidiControllerMap::readMidiControllerFile(const std::string& mapName, bool user) {
    if (!isValidMapName(mapName)) return false;
    int32_t scratch[controllerCount];
    bool rootFound = false;
    const bool read = parseFile(mapPath(mapName, user), scratch, rootFound);
    // Copied only after the whole file was read, so a damaged file leaves the playing table as it
    // was.
    if (read)
        for (int32_t c = 0; c < controllerCount; ++c)
            table[c].store(scratch[c], std::memory_order_relaxed);
    if (rootFound) changedOnMainThread();
    if (!read) return false;
    if (mapName != name || user != isUser) {
        name = mapName;
        isUser = user;
        storeSelection();
    }
    modified.store(false, std::memory_order_relaxed);
    return true;
}

// Writes the bound controllers to the user folder, whichever folder the current map came from, so
// saving a factory map makes a user map of that name. The modified mark is not touched here.
bool MidiControllerMap::writeMidiControllerFile(const std::string& mapName) {
    if (!isValidMapName(mapName)) return false;
    OV::OVXML::Document document;
    if (!document.create(rootName)) return false;
    OV::OVXML::Element root;
    if (!document.getRootElement(root)) return false;
    for (int32_t c = 0; c < controllerCount; ++c) {
        const int32_t id = table[c].load(std::memory_order_relaxed);
        if (id == -1) continue;
        OV::OVXML::Element entry;
        OV::OVXML::addChildElement(root, entryName, nullptr, &entry);
        // Nothing has reached the disk yet, so giving up here leaves an existing file as it is.
        if (entry.isEmpty()) return false;
        OV::OVXML::setAttributeString(entry, "CId", std::to_string(c));
        OV::OVXML::setAttributeString(entry, "AId", std::to_string(id));
    }
    std::string text;
    if (!document.serialize(text)) return false;
    dropDeclaration(text);
    if (!PLATFORM::replaceFile(mapPath(mapName, true), text)) return false;
    // The selection moves only once the file is written; after a failure the old name stays
    // current.
    if (!(isUser && name == mapName)) {
        name = mapName;
        isUser = true;
        storeSelection();
    }
    return true;
}

bool MidiControllerMap::deleteMidiControllerFile(const std::string& mapName) {
    if (mapName == defaultMapName || !isValidMapName(mapName)) return false;
    if (mapName == name) {
        name = defaultMapName;
        // The table itself stays as it is and now counts as unsaved under the default name.
        modified.store(true, std::memory_order_relaxed);
    }
    std::error_code ec;
    return std::filesystem::remove(mapPath(mapName, true), ec);
}

int32_t MidiControllerMap::listMidiControllerFiles(std::vector<std::string>& list, bool user) const {
    int32_t position = -1;
    int32_t index = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(user ? userFolder : factoryFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // Also passes over the backups, whose extension is ".bak". Only the last extension is cut
        // from the name, so "Set 1.1.mca" is listed as "Set 1.1", the name mapPath takes.
        if (path.extension() != fileExtension) continue;
        const std::string stem = OV::GP::fromPathString(path.stem());
        if (stem == name && user == isUser) position = index;
        list.push_back(stem);
        // Counts this folder's maps from 0, even when the list already held names on entry.
        ++index;
    }
    return position;
}

std::string MidiControllerMap::newMidiControllerFileName() const {
    std::error_code ec;
    for (int32_t n = 1; n <= newNameCandidates; ++n) {
        // The first gap is used: with 1 and 3 taken, the answer ends in 2. Nothing is created, so
        // the name is not reserved.
        const std::string candidate = newMapNameBase + std::to_string(n);
        if (!std::filesystem::exists(mapPath(candidate, true), ec)) return candidate;
    }
    return {};
}

void MidiControllerMap::loadDefaultMidiControllerMap() {
    if (readMidiControllerFile(defaultMapName, true)) return;
    // No file holds this empty table yet, hence the modified mark that follows.
    clearTable();
    modified.store(true, std::memory_order_relaxed);
    // Without the XML layer no file can be read, so none is taken for damaged.
    if (!OV::OVXML::isInitialized()) {
        changedOnMainThread();
        return;
    }
    const std::filesystem::path path = mapPath(defaultMapName, true);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // The user's own map is kept for them to look at; only an unreadable one is replaced, and only
        // once it is kept.
        std::filesystem::path backup;
        if (!keepAsBackup(path, backup)) {
            OV::GP::showMessageBox("The MIDI controller map \"" + std::string(defaultMapName) +
                                       "\" could not be read.",
                                   0, 0, 0, nullptr);
            changedOnMainThread();
            return;
        }
        OV::GP::showMessageBox("The MIDI controller map \"" + std::string(defaultMapName) +
                                   "\" could not be read. It was kept as \"" +
                                   OV::GP::fromPathString(backup.filename()) + "\".",
                               0, 0, 0, nullptr);
    }
    // Reached only when no file was found under the default name or the damaged one has been
    // renamed away.
    writeMidiControllerFile(defaultMapName);
    changedOnMainThread();
}

bool MidiControllerMap::keepAsBackup(const std::filesystem::path& path, std::filesystem::path& backup) {
    // "<map>.mca.bak", then "<map>.mca.2.bak" and on: each damaged file gets a backup of its own, and no
    // backup is ever renamed over.
    for (int32_t n = 1; n <= backupCandidates; ++n) {
        // Built afresh from path in each round, or the suffixes of earlier rounds would pile up.
        backup = path;
        if (n > 1) backup += "." + std::to_string(n);
        backup += backupExtension;
        // The test for an existing name and the rename are one step, so a file that appears in
        // between is not overwritten.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        // A file system without the no-replace rename: a new name made by link() is never taken either.
        if (errno != EINVAL && errno != ENOSYS) return false;
        if (::link(path.c_str(), backup.c_str()) == 0) return ::unlink(path.c_str()) == 0;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool MidiControllerMap::saveIfModified() {
    if (!modified.load(std::memory_order_relaxed)) return false;
    writeMidiControllerFile(currentName());
    modified.store(false, std::memory_order_relaxed);
    return true;
}

// Not a plain getter: an empty name is replaced by the default map in the user folder, for good.
std::string MidiControllerMap::currentName() {
    if (name.empty()) {
        name = defaultMapName;
        isUser = true;
    }
    return name;
}

void MidiControllerMap::storeSelection() {
    // Called for its side effect, so that an empty name is never stored.
    currentName();
    OV::GP::Registry::writeString(optionMapName, name, 0);
    OV::GP::Registry::writeBool(optionMapIsUser, isUser, 0);
}

// The stored table -------------------------------------------------------------------------------------

int32_t MidiControllerMap::bindings(ControllerBinding* out, int32_t capacity) const {
    int32_t count = 0;
    for (int32_t c = 0; c < controllerCount && count < capacity; ++c) {
        const int32_t id = table[c].load(std::memory_order_relaxed);
        if (id == -1) continue;
        out[count++] = {static_cast<uint8_t>(c), static_cast<uint16_t>(id)};
    }
    return count;
}

void MidiControllerMap::replaceBindings(const ControllerBinding* list, int32_t count) {
    if (list == nullptr) {
        loadDefaultMidiControllerMap();
        return;
    }
    // The sound's table plays from now on; it is not the current map's, so it is saved over the map's
    // file only once the user edits it and saves.
    int32_t scratch[controllerCount];
    for (int32_t& entry : scratch)
        entry = -1;
    for (int32_t i = 0; i < count; ++i)
        if (list[i].controller < controllerCount) scratch[list[i].controller] = list[i].parameter;
    // Going through scratch takes each entry straight from its old value to its new one, so the
    // audio thread does not meet a passing -1 on a controller that stays bound.
    for (int32_t c = 0; c < controllerCount; ++c)
        table[c].store(scratch[c], std::memory_order_relaxed);
    modified.store(false, std::memory_order_relaxed);
    changedOnMainThread();
}

// Four bytes of version, one of count, then three for each binding: two bindings take 4 + 1 + 6 =
// 11 bytes. Free controllers are left out.
void MidiControllerMap::writeState(OV::GP::Stream& stream) const {
    ControllerBinding list[controllerCount];
    const int32_t count = bindings(list, controllerCount);
    stream.writeUInt32(stateVersion);
    stream.writeUInt8(static_cast<uint8_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        stream.writeUInt8(list[i].controller);
        stream.writeUInt16(list[i].parameter);
    }
}

bool MidiControllerMap::readState(OV::GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream)) return false;
    if (version > stateVersion) {
        loadDefaultMidiControllerMap();
        return false;
    }
    const uint8_t count = stream.readUInt8();
    // 255 is the largest count one byte can hold, so the loop cannot run past the array.
    ControllerBinding list[255];
    for (int32_t i = 0; i < count; ++i) {
        list[i].controller = stream.readUInt8();
        list[i].parameter = stream.readUInt16();
        if (!streamGood(stream) || list[i].controller >= controllerCount) return false;
    }
    // Needed for a count of 0, where the loop tests nothing: a failed read of the count must not
    // pass for an empty table.
    if (!streamGood(stream)) return false;
    replaceBindings(list, count);
    return true;
}

} // namespace OV::HALVION
