// Replacing a file's contents so that a reader, a crash or a power cut finds either the old contents or
// the new ones, never a mix: the bytes go to a new file beside the target (a name no one else has
// opened), are made durable, and the new file is renamed over the target; the folder is then synced so
// that the rename itself survives. Any failure leaves the old file as it was and removes the new one.
// The new file's name fits beside any name the file system takes (up to 255 bytes), and the new files
// that writers killed before their rename left beside the target are removed at its next replace.
// Any thread; two replaces of one target at once leave one of the two whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace OV::PLATFORM {

struct ReplaceFileResult {
    // The step that failed: no new file could be made beside the target (a missing or read-only folder),
    // or the new file could not be written, synced or put in the target's place (a folder is there).
    enum class Step { none, create, write };
    bool ok = false;
    Step failedAt = Step::none;
    // What failed, with the system's words ("could not write /x/.a.b1c2d3e4f5g6.tmp: No space left on
    // device"). Empty on success, unless only the folder's sync failed after the rename (ok is true then:
    // the new contents are in place).
    std::string failure;
    explicit operator bool() const { return ok; }
};

// A target that exists keeps its permission bits; a new one gets 0666 less the process's umask. Given a
// mode, the file takes exactly those bits instead (a private file stays private, whatever the umask and
// whatever the target had). The target's folder must exist. A symbolic link as the target is replaced by
// the file, not followed.
ReplaceFileResult replaceFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                              std::optional<uint32_t> mode = std::nullopt);
ReplaceFileResult replaceFile(const std::filesystem::path& target, std::string_view bytes,
                              std::optional<uint32_t> mode = std::nullopt);

// The same steps for many files at once, so that they share their waits for the disk: prepare each (its
// bytes written beside its target, nothing durable yet, the target untouched), sync them all (their data
// made durable side by side), place each (renamed over its target, as replaceFile does it), then sync each
// folder once. A file that failed a step is removed and keeps its failure; discard drops one not placed.
struct PreparedFile {
    std::filesystem::path target;
    std::filesystem::path temporary; // empty once placed, failed or discarded
    ReplaceFileResult result;        // ok while every step so far succeeded
    // The new file's lock, held until it is placed or dropped: what tells it from a killed writer's.
    std::shared_ptr<void> lock;
};
// Each prepare first removes the killed writers' temporaries of its own target, which lists the folder: a
// writer of many files into one folder of its own removes them all at once with removeStaleTemporaries
// and prepares each file with `keep`, one listing in place of one per file.
enum class StaleTemporaries { remove, keep };
PreparedFile prepareFile(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         std::optional<uint32_t> mode = std::nullopt,
                         StaleTemporaries stale = StaleTemporaries::remove);
PreparedFile prepareFile(const std::filesystem::path& target, std::string_view bytes,
                         std::optional<uint32_t> mode = std::nullopt,
                         StaleTemporaries stale = StaleTemporaries::remove);
// The temporaries that writers killed before their rename left in the folder, whatever file they were
// to replace: only for a folder that holds the program's own files.
void removeStaleTemporaries(const std::filesystem::path& folder);
void syncPreparedFiles(std::span<PreparedFile> files);
// Answers the file's result: ok when its new contents are in place.
const ReplaceFileResult& placePreparedFile(PreparedFile& file);
void discardPreparedFile(PreparedFile& file);
// Makes the renames in the folder durable; false (with the system's words) when the folder refuses.
bool syncFolder(const std::filesystem::path& folder, std::string& failure);

} // namespace OV::PLATFORM
