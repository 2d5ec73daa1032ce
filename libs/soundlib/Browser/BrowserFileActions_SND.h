// The browser's file actions below its forms: deleting a sound file with its database row, favourites
// (shortcuts to sound files in the user's "Favorites" folder and its sub-folders) added and removed, and
// favourite folders made and removed. Each action answers what it did, or what it refused and why, with
// the path concerned; the forms ask the user's questions and show the answers. Writes are judged by the
// real folder they land in (isUserWritableFolder), so a link never leads a write into the factory content
// or the library folder, and a link is an entry of its own: what it points to is never touched. Main thread.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace OV::SND {

class PresetManagerDB;

struct FileActionResult {
    enum class Outcome {
        done,        // the action took place
        rowOnly,     // the entry was gone already: only its database row went (or would go)
        allowed,     // a check only: the action may go ahead
        nothingToDo, // nothing there to act on; nothing changed
        refused,     // a rule says no (reason)
        failed,      // the file system said no (error)
    };
    enum class Reason {
        none,
        protectedFolder, // the factory content or the library folder, or a link into either
        notAFile,        // a folder or another kind of entry where a sound file or a shortcut was meant
        link,            // a link where a folder of its own was meant
        badName,         // a name that does not stay one element inside its folder
        exists,          // the name is taken
        notEmpty,        // the folder still holds entries
        noFolder,        // the folder to act in is missing, or is not the favourites folder nor inside it
    };
    Outcome outcome = Outcome::nothingToDo;
    Reason reason = Reason::none;
    // The entry acted on, or the one the refusal or failure concerns.
    std::filesystem::path path;
    // The system's answer of a failed step.
    std::error_code error;
    // The database row of the path went.
    bool rowRemoved = false;

    bool succeeded() const { return outcome == Outcome::done || outcome == Outcome::rowOnly; }
};

class BrowserFileActions {
public:
    // Database rows are removed from this database; without one only files change.
    explicit BrowserFileActions(PresetManagerDB* database = nullptr) : database(database) {}
    void setDatabase(PresetManagerDB* value) { database = value; }

    // What deleteFile would do, changing nothing: rowOnly for an entry that is gone (a dangling link is
    // there), refused for an entry in a protected folder (judged by the folder the entry lies in, never by a
    // link's target) and for anything but a regular file or a link, else allowed.
    FileActionResult checkDelete(const std::filesystem::path& entry) const;
    // The entry itself (a link goes, its target stays) and then its database row; a gone entry only loses
    // its row; the refusals of checkDelete hold. The row's removal is made ready before the entry goes and
    // is committed after it, so that a process killed on the way leaves at worst the row of a gone file,
    // which the next delete (or the update scan) removes, never a file without its row.
    FileActionResult deleteFile(const std::filesystem::path& entry);

    // A shortcut to the file in the folder, named after the file with ".lnk" (one made before is replaced);
    // only into the favourites folder or a folder inside it that is the user's.
    FileActionResult addFavourite(const std::filesystem::path& file,
                                  const std::filesystem::path& folder) const;
    // The same into the favourites folder itself.
    FileActionResult addFavourite(const std::filesystem::path& file) const;
    // The shortcut named after the file (its name and extension, then ".lnk") in the favourites folder or a
    // folder inside it; only a link or a plain file of that name goes, never what it points to.
    FileActionResult removeFavourite(const std::filesystem::path& file,
                                     const std::filesystem::path& folder) const;

    // A new folder of the name inside the folder (the user's). The name must stay one plain element: not
    // empty, "." or "..", and free of "/", "\" and control characters.
    FileActionResult createFavouriteFolder(const std::filesystem::path& parent,
                                           const std::string& name) const;
    // The folder, when it is an empty folder of its own (not a link) whose parent is the user's folder too.
    FileActionResult removeFavouriteFolder(const std::filesystem::path& folder) const;

private:
    PresetManagerDB* database;
};

} // namespace OV::SND
