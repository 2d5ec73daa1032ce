// The shared texts that index descriptors show for their special values: the index-selecting
// tables' "None" and "????", and the five track-state texts of the track indices.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace OV::V2IMPORT::DESC {

class IndexSelectingSpecialNames {
public:
    IndexSelectingSpecialNames(const IndexSelectingSpecialNames&) = delete;
    IndexSelectingSpecialNames& operator=(const IndexSelectingSpecialNames&) = delete;
    static const IndexSelectingSpecialNames& instance();

    // The name of -1 in a table that offers no selection.
    const std::string none{"None"};
    // The name of -2, the entry of a table not filled yet.
    const std::string unknown{"????"};

    IndexSelectingSpecialNames() = default;
};

class TrackStateTexts {
public:
    enum eText { eNoTrackSelected, eNoTrackPlaying, eTrackWillStop, eNothingScheduled, eInvalid };

    TrackStateTexts(const TrackStateTexts&) = delete;
    TrackStateTexts& operator=(const TrackStateTexts&) = delete;
    static const TrackStateTexts& instance();

    const std::string& operator[](eText text) const { return texts_[text]; }

    TrackStateTexts() = default;

private:
    const std::array<std::string, 5> texts_{"No Track selected", "No Track playing",
                                            "Track will stop playing", "Nothing scheduled", "Invalid"};
};

} // namespace OV::V2IMPORT::DESC
