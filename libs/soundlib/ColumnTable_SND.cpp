// The main table's column records and the default rows of its enum tables. The sub-type names follow the
// attribute taxonomy's spelling; the plug-in names are this maker's own products.
#include "soundlib/ColumnTable_SND.h"

#include <map>

namespace OV::SND {

namespace {

constexpr EnumDefault kColorDefaults[] = {
    {"Blue", 0}, {"Red", 0}, {"Yellow", 0}, {"Orange", 0}, {"Green", 0}, {"Purple", 0}, {"Turquois", 0},
    {"Pink", 0}, {"Grey", 0}, {"White", 0},
};

constexpr EnumDefault kPluginsDefaults[] = {
    {"Halvion", 0}, {"Orvalis Drift", 0}, {"Orvalis Keystone", 0}, {"Orvalis Lumen", 0},
    {"Orvalis Tessel", 0}, {"Orvalis Mirefield", 0}, {"Orvalis Quillon", 0},
};

constexpr EnumDefault kDeviceTypeDefaults[] = {
    {"Instrument", 0}, {"Effect", 0},
};

constexpr EnumDefault kVPTypeDefaults[] = {
    {"Piano/Keys", 1}, {"Organ", 1}, {"Synth Lead", 1}, {"Synth Pad", 1}, {"Synth Misc", 1}, {"Guitar", 1},
    {"Plucked Strings", 1}, {"Bass", 1}, {"Drums", 1}, {"Percussion", 1}, {"Mallet Instruments", 1},
    {"Flute", 1}, {"Reed Instruments", 1}, {"Brass", 1}, {"Bowed Strings", 1}, {"Vocal", 1},
    {"Soundscapes", 1}, {"Sound Effects", 1}, {"Multitrack", 1}, {"Delay", 2}, {"Chorus", 2},
    {"Phaser/Flanger", 2}, {"Reverb", 2}, {"Filter/EQ", 2}, {"Dynamics", 2}, {"Enhancer", 2}, {"Vocoder", 2},
    {"Distortion", 2}, {"Resonator", 2}, {"Lo-Fi", 2}, {"Pitch Shift", 2}, {"Gate/NR", 2}, {"Panning", 2},
    {"Re-Sampler", 2}, {"Amp Simulator", 2}, {"Speaker Simulator", 2}, {"Restoration", 2}, {"Combination", 2},
};

constexpr EnumDefault kVPSubTypeDefaults[] = {
    {"Grand Piano", 1}, {"Upright Piano", 1}, {"Electric Piano", 1}, {"Clavinet", 1}, {"Harpsichord", 1},
    {"Digital Piano", 1}, {"Other Piano/Keys", 1}, {"Electric Organ", 1}, {"Digital Organ", 1},
    {"Pipe Organ", 1}, {"Reed Organ", 1}, {"Accordion", 1}, {"Other Organ", 1}, {"Classic Mono Lead", 1},
    {"Classic Poly Lead", 1}, {"Sync Lead", 1}, {"Huge Lead", 1}, {"Dirty Lead", 1}, {"Vox Lead", 1},
    {"Soft Lead", 1}, {"Other Lead", 1}, {"Basic Pad", 1}, {"Airy Pad", 1}, {"Chime Pad", 1},
    {"Chord Pad", 1}, {"Bright Pad", 1}, {"Deep Pad", 1}, {"Dirty Pad", 1}, {"Layered Pad", 1},
    {"Evolving Pad", 1}, {"Other Pad", 1}, {"Classic Synth", 1}, {"FX Synth", 1}, {"Melodic Sequences", 1},
    {"Other Sequences", 1}, {"Sweeps & Swells", 1}, {"Stabs & Hits", 1}, {"Percussive Synth", 1},
    {"Clean E-Guitar", 1}, {"Distorted E-Guitar", 1}, {"Jazz Guitar", 1}, {"Acoustic Guitar", 1},
    {"Classical Guitar", 1}, {"Digital Guitar", 1}, {"Banjo", 1}, {"Mandolin", 1}, {"Harp", 1}, {"Koto", 1},
    {"Sitar", 1}, {"Other Plucked Strings", 1}, {"Fingered Bass", 1}, {"Picked Bass", 1}, {"Slapped Bass", 1},
    {"Fretless Bass", 1}, {"Upright Bass", 1}, {"Analog Bass", 1}, {"Digital Bass", 1}, {"Distorted Bass", 1},
    {"Sub Bass", 1}, {"Bass Line", 1}, {"Acoustic Drum Kit", 1}, {"Analog Drum Kit", 1},
    {"Digital Drum Kit", 1}, {"Kick Drum", 1}, {"Snare Drum", 1}, {"Open Hihat", 1}, {"Closed Hihat", 1},
    {"Tom", 1}, {"Cymbal", 1}, {"Ride", 1}, {"Drum Pattern", 1}, {"Sliced Drum Loop", 1},
    {"Acoustic Perc Kit", 1}, {"Synthetic Perc Kit", 1}, {"Clap", 1}, {"Conga", 1}, {"Bongo", 1},
    {"Wooden", 1}, {"Cowbell", 1}, {"Shaker", 1}, {"Small Metal", 1}, {"Timpani", 1}, {"Other Percussion", 1},
    {"Percussion Loop", 1}, {"Vibraphone", 1}, {"Marimba", 1}, {"Xylophone", 1}, {"Glockenspiel", 1},
    {"Celesta", 1}, {"Chime", 1}, {"Bell", 1}, {"Gong", 1}, {"Other Mallet", 1}, {"Concert Flute", 1},
    {"Pan Pipe", 1}, {"Didgeridoo", 1}, {"Whistle", 1}, {"Airy Flute", 1}, {"Synthetic Flute", 1},
    {"Oboe", 1}, {"Clarinet", 1}, {"Bassoon", 1}, {"Saxophone", 1}, {"Melodica", 1}, {"Harmonica", 1},
    {"Bag Pipe", 1}, {"Wind Ensemble", 1}, {"French Horn", 1}, {"Trumpet", 1}, {"Trombone", 1}, {"Tuba", 1},
    {"Brass Ensemble", 1}, {"Synthetic Brass", 1}, {"Violin", 1}, {"Viola", 1}, {"Cello", 1},
    {"Double Bass", 1}, {"String Ensemble", 1}, {"Synth Strings", 1}, {"Female Choir", 1}, {"Male Choir", 1},
    {"Mixed Choir", 1}, {"Synth Choir", 1}, {"Solo Voice", 1}, {"Vocoded", 1}, {"Ambivalent", 1},
    {"Destructive", 1}, {"Gloomy", 1}, {"Heavenly", 1}, {"Hypnotizing", 1}, {"Insanity", 1}, {"Peaceful", 1},
    {"Wind & Noise", 1}, {"Big & Bad", 1}, {"Machines", 1}, {"Metal", 1}, {"Nature", 1}, {"Noise", 1},
    {"Shots", 1}, {"Vinyl", 1}, {"Water", 1}, {"Other FX", 1}, {"Avantgarde", 1}, {"Orchestral/Classical", 1},
    {"Film Music", 1}, {"Ambient/Electronica", 1}, {"Drum&Bass/Breaks", 1}, {"House", 1},
    {"Techno/Electro", 1}, {"Industrial", 1}, {"Dance/Trance", 1}, {"HipHop/Downbeat", 1}, {"Funk/Soul", 1},
    {"Reggae/Dub", 1}, {"Latin/Afro-Cuban", 1}, {"Rock", 1}, {"Pop", 1}, {"Jazz", 1}, {"Folk/Country", 1},
    {"Ethnic/World", 1}, {"Mono Delay", 2}, {"Single Tap Delay", 2}, {"Multi Tap Delay", 2},
    {"Space Echo", 2}, {"Modulated/FX Delay", 2}, {"Spectral Delay", 2}, {"Single Stage Chorus", 2},
    {"Multi Stage Chorus", 2}, {"Ensemble", 2}, {"Rotary", 2}, {"Single Stage Phaser", 2},
    {"Multi Stage Phaser", 2}, {"Discreet Flanger", 2}, {"Jet Flanger", 2}, {"Plates", 2}, {"Rooms", 2},
    {"Halls", 2}, {"Spring Reverb", 2}, {"Post Production Reverb", 2}, {"Convolution Reverb", 2},
    {"Modulated/FX Reverb", 2}, {"Lowpass Filter", 2}, {"Highpass Filter", 2}, {"Notch Filter", 2},
    {"Bandpass Filter", 2}, {"Comb Filter", 2}, {"Filterbank", 2}, {"Graphic EQ", 2}, {"Parametric EQ", 2},
    {"Wah Wah", 2}, {"Auto Filter", 2}, {"Spectral Filter", 2}, {"Single Band Compressor", 2},
    {"Multi Band Compressor", 2}, {"Expander", 2}, {"Limiter", 2}, {"Transient Shaper", 2},
    {"Amplitude Modulation", 2}, {"Tremolo", 2}, {"Overdrive", 2}, {"Distorted", 2}, {"Feedback", 2},
    {"Clipper", 2}, {"Tube Saturation", 2}, {"Tape Saturation", 2}, {"Frequency Modulation", 2},
    {"Waveshaper", 2}, {"Bit Reduction", 2}, {"Downsampling", 2}, {"Pitch Shifter", 2}, {"Octaver", 2},
    {"Doubler", 2}, {"Autotuner", 2}, {"Frequency Shifter", 2}, {"Formant Shifter", 2}, {"Ring Modulator", 2},
    {"Vibrato", 2}, {"Granular Shifter", 2}, {"Gate", 2}, {"Denoiser", 2}, {"Noise Gate", 2},
    {"Panning Rotator", 2}, {"Stereo Maker", 2}, {"Stereo Enhancer", 2}, {"Crackle Remover", 2},
    {"Click Remover", 2}, {"De-Esser", 2}, {"Channelstrip Serial", 2}, {"Channelstrip Parallel", 2},
};

constexpr EnumDefault kVPModeDefaults[] = {
    {"Arpeggiated", 1}, {"Sequence/Loop", 1}, {"Tempo-synced", 1}, {"Sample-based", 1}, {"Synthetic", 1},
    {"FM", 1}, {"Additive", 1}, {"Physical Model", 1}, {"Granular", 1}, {"Dry", 1}, {"Processed", 1},
    {"Monophonic", 1}, {"Chord", 1}, {"Glide/Pitch Mod", 1}, {"Slow Attack", 1}, {"Long Release", 1},
    {"Long/Evolving", 1}, {"Percussive", 1}, {"Acoustic Piano", 2}, {"Electric Piano", 2}, {"Organ", 2},
    {"Pads/Strings", 2}, {"Guitar", 2}, {"Bass", 2}, {"Drums/Percussion", 2}, {"Brass/Woodwinds", 2},
    {"Vocal", 2}, {"Sequences", 2}, {"Loops", 2}, {"Experimental", 2}, {"Surround", 3}, {"Mastering", 2},
    {"Lead", 2},
};

constexpr ColumnDefinition kColumns[] = {
    {KindPrimaryKey, "DocUniqueID", 0, {}},
    {KindInteger, "doc_version", 0, {}},
    {KindString, "doc_name", 0, {}},
    {KindString, "DocPath", 0, {}},
    {KindTimeStamp, "ModifyDate", 0, {}},
    {KindInteger, "GeneralDocType", 0, {}},
    {KindString, "DisplayName", 0, {}},
    {KindString, "Author", 0, {}},
    {KindString, "Vendor", 0, {}},
    {KindDistinctList, "Bankname", 0, {}},
    {KindString, "Comment", 0, {}},
    {KindEnumSetList, "Color", 0, kColorDefaults},
    {KindInteger, "Rating", 0, {}},
    {KindInteger, "Playcount", 0, {}},
    {KindEnumSetList, "Plugins", 0, kPluginsDefaults},
    {KindEnumSetList, "DeviceType", 0, kDeviceTypeDefaults},
    {KindInteger, "NumInputs", 0, {}},
    {KindInteger, "NumOutputs", 0, {}},
    {KindInteger, "CPUUsage", 0, {}},
    {KindInteger, "MemUsage", 0, {}},
    {KindInteger, "LoadTime", 0, {}},
    {KindInteger, "Tempo", 0, {}},
    {KindEnumSetList, "VP_Type", 0, kVPTypeDefaults},
    {KindEnumSetList, "VP_SubType", 0, kVPSubTypeDefaults},
    {KindEnumSetList, "VP_Mode", 0, kVPModeDefaults},
    {KindIndexList, nullptr, 0, {}},
};

} // namespace

std::span<const ColumnDefinition> presetColumnTable() { return kColumns; }

const std::set<std::string>& allowedColumnValues(std::string_view columnName) {
    // Filled inside the static's initialiser, so a first call from two threads fills it once.
    static const std::map<std::string, std::set<std::string>, std::less<>> values = [] {
        std::map<std::string, std::set<std::string>, std::less<>> map;
        for (const ColumnDefinition& column : kColumns) {
            if (column.name == nullptr) break;
            if (column.kind != KindEnumSetList) continue;
            auto& set = map[column.name];
            for (const EnumDefault& entry : column.defaults)
                set.insert(entry.name);
        }
        return map;
    }();
    static const std::set<std::string> empty;
    const auto it = values.find(columnName);
    return it != values.end() ? it->second : empty;
}

} // namespace OV::SND
