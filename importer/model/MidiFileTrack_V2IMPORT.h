// Standard MIDI files read into MIDI player tracks: the first file track with events becomes the
// track's event list, the events of every later file track are merged in after those of an equal
// time, and the loop length is the material's length taken up to whole bars of four beats. Owner
// thread; the alert of a file that cannot be read waits for its answer.
#pragma once

#include <filesystem>

namespace OV::V2IMPORT::DESC {

class TrackContainer;
class Vesk2Track;

// A new track of the player holding the file, named after the file; null (the alert "Error
// reading MIDI File\n<path>." shown) when the file cannot be read.
Vesk2Track* loadMidiFileTrack(TrackContainer& player, const std::filesystem::path& path);
// The file's events in place of the track's; false, the track unchanged, when it cannot be read.
bool readMidiFileIntoTrack(Vesk2Track& track, const std::filesystem::path& path);

} // namespace OV::V2IMPORT::DESC
