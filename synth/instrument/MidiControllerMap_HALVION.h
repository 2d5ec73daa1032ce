// The MIDI controller map: which synth parameter each control-change controller 0-127 moves, the
// MIDI receive channel, MIDI learn, the named map files (".mca") in the user and factory "mca"
// folders, and the table as a sound stores it.
//
// Threads: learnController and parameterFor run on the audio thread. They touch only the atomic
// table entries, the learn target, the modified mark, the pending refresh word and the pending-change
// bit; the UI timer calls dispatchPendingChange, which runs onChanged on the main thread. Everything
// else runs on the main thread.
#pragma once

#include "synth/modules/InstrumentServices_DSP.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class MidiControllerMap {
public:
    static constexpr int32_t controllerCount = InstrumentServices::controllerCount;
    static constexpr const char* defaultMapName = "MyDefaultCC";
    static constexpr const char* newMapNameBase = "MyMidiCC";
    static constexpr const char* fileExtension = ".mca";
    static constexpr const char* backupExtension = ".bak";
    static constexpr const char* folderName = "mca";
    static constexpr uint32_t stateVersion = 1;
    static constexpr int32_t newNameCandidates = 10000;
    static constexpr int32_t backupCandidates = 10000;
    // The editor's refresh bit for the map, the learn state and the channel.

    // The folders are the content folders joined with "mca"; the user folder is made when missing.
    // The remembered map is read, else the default map loaded or made.
    MidiControllerMap(InstrumentServices* instrument, const std::filesystem::path& userContent,
                      const std::filesystem::path& factoryContent);
    MidiControllerMap(const MidiControllerMap&) = delete;
    MidiControllerMap& operator=(const MidiControllerMap&) = delete;

    // -1 when id is -1 or unbound.
    int32_t controllerForParameter(int32_t id) const;
    // Audio thread: the parameter bound to cc, -1 when none or cc is outside 0-127.
    int32_t parameterFor(int32_t cc) const;
    // Audio thread: binds cc to the armed parameter and ends learning.
    void learnController(int32_t cc);
    void assignController(int32_t id, int32_t cc);
    void clearParameter(int32_t id);
    // Arms learning for id; arming another parameter first unbinds that one.
    void armLearn(int32_t id);
    void cancelLearn(int32_t id);
    int32_t learnTarget() const { return armed.load(std::memory_order_relaxed); }

    // -1 all channels, else 0-15; another value is taken as 0, as the stored option is.
    void setMidiChannel(int32_t channel);
    int32_t midiChannel() const { return channel.load(std::memory_order_relaxed); }

    bool readMidiControllerFile(const std::string& name, bool isUser);
    bool writeMidiControllerFile(const std::string& name);
    bool deleteMidiControllerFile(const std::string& name);
    // Appends the map names of one folder; answers the current map's position among them, or -1.
    int32_t listMidiControllerFiles(std::vector<std::string>& list, bool isUser) const;
    // "MyMidiCC<n>" for the first n without a user file; empty when all 10000 are taken.
    std::string newMidiControllerFileName() const;
    void loadDefaultMidiControllerMap();
    bool saveIfModified();
    std::string currentName();
    bool currentIsUser() const { return isUser; }
    bool isModified() const { return modified.load(std::memory_order_relaxed); }
    void storeSelection();

    // The table as a sound or an engine-state stream stores it, in the stream's byte order.
    bool readState(OV::GP::Stream& stream);
    void writeState(OV::GP::Stream& stream) const;

    // The bound controllers in ascending order, at most `capacity`; answers the count.
    int32_t bindings(ControllerBinding* out, int32_t capacity) const;
    // A sound's table (controllers checked by the caller). Null bindings fall back to the default
    // map; a count of 0 is an empty table. The current map keeps its name and is not modified by it.
    void replaceBindings(const ControllerBinding* bindings, int32_t count);

    // UI timer: runs onChanged once when the audio thread changed something since the last call.
    void dispatchPendingChange();

    // A name usable as a file name inside the folder: not empty, no "/", "\", "..", NUL, no leading dot.
    static bool isValidMapName(const std::string& name);
    // "<folder>/<name>.mca": a dot in the name is part of the name.
    std::filesystem::path mapPath(const std::string& name, bool user) const;

    std::filesystem::path userFolder;
    std::filesystem::path factoryFolder;
    // Main thread; called after every change of the table, the learn state or the channel.
    std::function<void()> onChanged;

private:
    void clearTable();
    int32_t findController(int32_t id) const;
    void changedOnMainThread();
    void changedOnAudioThread();
    bool parseFile(const std::filesystem::path& path, int32_t (&scratch)[controllerCount],
                   bool& rootFound) const;
    // Renames the file to a backup name no file has yet; false (the file left where it is) when none can
    // be made.
    static bool keepAsBackup(const std::filesystem::path& path, std::filesystem::path& backup);

    InstrumentServices* instrument;
    std::atomic<int32_t> channel{-1};
    std::atomic<int32_t> armed{-1};
    std::atomic<int32_t> table[controllerCount];
    std::string name;
    bool isUser = true;
    std::atomic<bool> modified{true};
    std::atomic<bool> changePending{false};
};

} // namespace OV::HALVION
