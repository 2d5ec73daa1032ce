// The browser's file actions.
#include "soundlib/Browser/BrowserFileActions_SND.h"

#include "gp/FilePath_GP.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "soundlib/VeskSQLite_SND.h"

#include <algorithm>
#include <optional>

namespace OV::SND {

namespace {

namespace fs = std::filesystem;
using Outcome = FileActionResult::Outcome;
using Reason = FileActionResult::Reason;

FileActionResult answer(Outcome outcome, Reason reason, const fs::path& path, std::error_code error = {}) {
    FileActionResult result;
    result.outcome = outcome;
    result.reason = reason;
    result.path = path;
    result.error = error;
    return result;
}

FileActionResult refused(Reason reason, const fs::path& path) {
    return answer(Outcome::refused, reason, path);
}

// The favourites folder or a folder inside it, by the path's text as the tree shows it; where a write
// there lands is judged apart (isUserWritableFolder).
bool isFavouritesFolder(const fs::path& folder) {
    fs::path favourites;
    return !folder.empty() && getFavoritesFolder(favourites) && !favourites.empty() &&
           GP::containsPath(favourites, folder);
}

// A folder name that stays one element inside its folder.
bool isPlainFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

// The shortcut of a file in a folder: the file's name and extension, then ".lnk".
fs::path shortcutIn(const fs::path& folder, const fs::path& file) {
    fs::path shortcut = folder / file.filename();
    shortcut += ".lnk";
    return shortcut;
}

} // namespace

FileActionResult BrowserFileActions::checkDelete(const fs::path& entry) const {
    if (entry.empty()) return answer(Outcome::nothingToDo, Reason::none, entry);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(entry, error);
    if (!fs::exists(status) && !fs::is_symlink(status)) return answer(Outcome::rowOnly, Reason::none, entry);
    if (!DBPresetMaster::canDeleteFile(entry)) return refused(Reason::protectedFolder, entry);
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) return refused(Reason::notAFile, entry);
    return answer(Outcome::allowed, Reason::none, entry);
}

FileActionResult BrowserFileActions::deleteFile(const fs::path& entry) {
    FileActionResult result = checkDelete(entry);
    if (result.outcome == Outcome::rowOnly) {
        result.rowRemoved = database != nullptr && database->deleteRowOfPath(entry);
        return result;
    }
    if (result.outcome != Outcome::allowed) return result;
    // The row's deletion waits in a transaction while the entry goes: killed before the removal, the row is
    // rolled back beside its file; a failed removal rolls it back too.
    std::optional<WriteTransaction> transaction;
    bool staged = false;
    if (database != nullptr) {
        try {
            transaction.emplace(database->getVeskSQLite());
            staged = database->deleteRowOfPath(entry);
        } catch (const CppSQLite3Exception&) {
            transaction.reset();
        }
    }
    std::error_code error;
    // remove takes a link itself, never its target; an entry that went since the check leaves its row only.
    const bool removed = fs::remove(entry, error);
    if (error) return answer(Outcome::failed, Reason::none, entry, error);
    result.outcome = removed ? Outcome::done : Outcome::rowOnly;
    if (database == nullptr) return result;
    if (staged && transaction.has_value()) {
        try {
            transaction->commit();
            result.rowRemoved = true;
        } catch (const CppSQLite3Exception&) {
        }
    }
    transaction.reset();
    // A database that would not take the transaction may still take the statement alone.
    if (!result.rowRemoved) result.rowRemoved = database->deleteRowOfPath(entry);
    return result;
}

FileActionResult BrowserFileActions::addFavourite(const fs::path& file, const fs::path& folder) const {
    std::error_code error;
    if (file.filename().empty()) return answer(Outcome::nothingToDo, Reason::none, file);
    if (!isFavouritesFolder(folder) || !fs::is_directory(folder, error))
        return refused(Reason::noFolder, folder);
    if (!isUserWritableFolder(folder)) return refused(Reason::protectedFolder, folder);
    fs::path shortcut = folder;
    if (!GP::FilePath::createShortcutNamed(file, shortcut))
        return answer(Outcome::failed, Reason::none, shortcutIn(folder, file),
                      std::make_error_code(std::errc::io_error));
    return answer(Outcome::done, Reason::none, shortcut);
}

FileActionResult BrowserFileActions::addFavourite(const fs::path& file) const {
    fs::path favourites;
    if (!getFavoritesFolder(favourites)) return refused(Reason::noFolder, favourites);
    return addFavourite(file, favourites);
}

FileActionResult BrowserFileActions::removeFavourite(const fs::path& file, const fs::path& folder) const {
    if (file.filename().empty()) return answer(Outcome::nothingToDo, Reason::none, file);
    if (!isFavouritesFolder(folder)) return refused(Reason::noFolder, folder);
    if (!isUserWritableFolder(folder)) return refused(Reason::protectedFolder, folder);
    const fs::path shortcut = shortcutIn(folder, file);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(shortcut, error);
    if (!fs::exists(status) && !fs::is_symlink(status))
        return answer(Outcome::nothingToDo, Reason::none, shortcut);
    if (!fs::is_symlink(status) && !fs::is_regular_file(status)) return refused(Reason::notAFile, shortcut);
    if (!fs::remove(shortcut, error)) return answer(Outcome::failed, Reason::none, shortcut, error);
    return answer(Outcome::done, Reason::none, shortcut);
}

FileActionResult BrowserFileActions::createFavouriteFolder(const fs::path& parent,
                                                           const std::string& name) const {
    // One element inside the folder, nothing beside or above it.
    const fs::path candidate = parent / GP::toPathString(name);
    if (!isPlainFolderName(name) || !GP::containsPath(parent, candidate) || candidate.parent_path() != parent)
        return refused(Reason::badName, GP::toPathString(name));
    if (!isUserWritableFolder(parent)) return refused(Reason::protectedFolder, candidate);
    std::error_code error;
    if (fs::exists(fs::symlink_status(candidate, error))) return refused(Reason::exists, candidate);
    if (!fs::create_directory(candidate, error))
        return answer(Outcome::failed, Reason::none, candidate,
                      error ? error : std::make_error_code(std::errc::file_exists));
    return answer(Outcome::done, Reason::none, candidate);
}

FileActionResult BrowserFileActions::removeFavouriteFolder(const fs::path& folder) const {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // A link to a folder is no folder of its own: neither it nor the folder it leads to goes.
    if (fs::is_symlink(status)) return refused(Reason::link, folder);
    if (!fs::is_directory(status)) return refused(Reason::noFolder, folder);
    if (!isUserWritableFolder(folder) || !isUserWritableFolder(folder.parent_path()))
        return refused(Reason::protectedFolder, folder);
    const bool empty = fs::is_empty(folder, error);
    if (error) return answer(Outcome::failed, Reason::none, folder, error);
    if (!empty) return refused(Reason::notEmpty, folder);
    // remove takes an empty folder only.
    if (!fs::remove(folder, error))
        return answer(Outcome::failed, Reason::none, folder,
                      error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    return answer(Outcome::done, Reason::none, folder);
}

} // namespace OV::SND
