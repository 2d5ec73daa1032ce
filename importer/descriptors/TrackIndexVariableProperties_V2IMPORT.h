// The MIDI player's track indices (selected, playing, playing next): an integer whose range
// follows the number of tracks of a container and whose text is the track's name, with texts of
// their own for -1 and -2. Range changes are announced to the variables through the publisher;
// they happen on the importer's owner thread.
#pragma once

#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/descriptors/SpecialValueNames_V2IMPORT.h"

#include <cstddef>
#include <string>

namespace OV::V2IMPORT::DESC {

// What a track index needs of the tracks it counts.
class TrackIndexTracks {
public:
    virtual ~TrackIndexTracks() = default;
    virtual std::size_t trackCount() const = 0;
    // The name of the track at the position; false when there is none.
    virtual bool trackName(std::size_t index, std::string& name) const = 0;
};

// Special is the lowest index (-1, or -2 for the next track), also the default.
template <int Special, int SpecialDefault>
class TrackIndexVariableProperties : public IntTypeVariableProperties<int, Special, 1023, SpecialDefault> {
    static_assert(Special == -1 || Special == -2);

public:
    TrackIndexVariableProperties(const TrackIndexTracks* tracks, const std::string& textForMinus1)
        : TrackIndexVariableProperties(tracks, textForMinus1,
                                       TrackStateTexts::instance()[TrackStateTexts::eInvalid], false) {}

    // Shows -2 and -1 as their texts, a track by its name, anything else as invalid. Never fails.
    bool valueToString(int value, std::string& text) const override {
        if (value == -2) {
            text = textForMinus2;
        } else if (value == -1) {
            text = textForMinus1;
        } else if (value < 0 || !tracks_ || !tracks_->trackName(static_cast<std::size_t>(value), text)) {
            text = TrackStateTexts::instance()[TrackStateTexts::eInvalid];
        }
        return true;
    }

    // The range runs from the lowest special index to the last track (message 21, delivered now).
    void followTrackCount(std::size_t count) {
        const int last = count > 1024 ? 1023 : static_cast<int>(count) - 1;
        this->setRange(Special, last, AB::eThreadImmediate);
    }

    const TrackIndexTracks* tracks() const { return tracks_; }

    bool marker = false;
    std::string textForMinus2;
    std::string textForMinus1;

protected:
    TrackIndexVariableProperties(const TrackIndexTracks* tracks, const std::string& textForMinus1Value,
                                 const std::string& textForMinus2Value, bool markerValue)
        : tracks_(tracks) {
        textForMinus1 = textForMinus1Value;
        this->createPublisher();
        textForMinus2 = textForMinus2Value;
        marker = markerValue;
    }

private:
    const TrackIndexTracks* tracks_;
};

class SelectedTrackIndexVariableProperties : public TrackIndexVariableProperties<-1, -1> {
public:
    explicit SelectedTrackIndexVariableProperties(const TrackIndexTracks* tracks)
        : TrackIndexVariableProperties(tracks,
                                       TrackStateTexts::instance()[TrackStateTexts::eNoTrackSelected]) {
        names[5] = "Track";
        names[12] = "Track Select";
    }
};

class ActiveTrackIndexVariableProperties : public TrackIndexVariableProperties<-1, -1> {
public:
    explicit ActiveTrackIndexVariableProperties(const TrackIndexTracks* tracks)
        : TrackIndexVariableProperties(tracks,
                                       TrackStateTexts::instance()[TrackStateTexts::eNoTrackPlaying]) {
        names[4] = "MPPT";
        names[25] = "MIDI Player Playing Track";
    }
};

class NextActiveTrackIndexVariableProperties : public TrackIndexVariableProperties<-2, -2> {
public:
    explicit NextActiveTrackIndexVariableProperties(const TrackIndexTracks* tracks)
        : TrackIndexVariableProperties(tracks, TrackStateTexts::instance()[TrackStateTexts::eTrackWillStop],
                                       TrackStateTexts::instance()[TrackStateTexts::eNothingScheduled],
                                       true) {
        names[4] = "MPPN";
        names[30] = "MIDI Player Playing Next Track";
    }
};

} // namespace OV::V2IMPORT::DESC
