// Definitions of the importer's process-wide objects, in the order they are built at program load.
#include "importer/framework/ImporterGlobals_V2IMPORT.h"

#include "importer/framework/FourCC_V2IMPORT.h"
#include "platform/threads/ThreadControl.h"

#include <utility>

namespace OV::V2IMPORT::DESC {

std::atomic<std::uint64_t> pendingMessageList{0};
std::atomic<std::uint64_t> freeNodeList{0};
std::recursive_mutex importerMutex;

namespace {
std::map<std::uint32_t, std::string> makeModuleTypeNames() {
    // The older product's display names; they differ from the class names in places.
    static constexpr std::pair<std::uint32_t, const char*> rows[] = {
        {fourCC("vsnd"), "Multi Sound"},
        {fourCC("ssnd"), "Single Sound"},
        {fourCC("aprg"), "Arpeggiator"},
        {fourCC("sseq"), "Step Sequencer"},
        {fourCC("play"), "MIDI Player"},
        {fourCC("mmap"), "MIDI Mapper"},
        {fourCC("mfil"), "MIDI Filter"},
        {fourCC("mmod"), "MIDI Transformer"},
        {fourCC("mpch"), "MIDI Program Change"},
        {fourCC("chr1"), "Easy Chorus"},
        {fourCC("chr2"), "Stereo Chorus"},
        {fourCC("dly1"), "Beat Delay"},
        {fourCC("dly2"), "Modulation Delay"},
        {fourCC("rvb0"), "Rooms"},
        {fourCC("rvb1"), "Easy Reverb"},
        {fourCC("rvb2"), "Space Reverb"},
        {fourCC("ecmp"), "Easy Compressor"},
        {fourCC("mcmp"), "Multi Compressor"},
        {fourCC("limt"), "Limiter"},
        {fourCC("greq"), "Graphic EQ"},
        {fourCC("pmeq"), "Parametric EQ"},
        {fourCC("mflt"), "Multimode Filter"},
        {fourCC("fltb"), "Filterbank"},
        {fourCC("ensb"), "Ensemble"},
        {fourCC("frqs"), "Frequency Shifter"},
        {fourCC("smix"), "Stereo Mix"},
        {fourCC("lofi"), "Lo-Fi"},
        {fourCC("vive"), "Flex Verb"},
        {fourCC("cbst"), "Cabinet Saturator"},
        {fourCC("dist"), "Distortion"},
        {fourCC("hmsh"), "Harmonic Shaper"},
        {fourCC("ptdl"), "Pattern Delay"},
        {fourCC("phsr"), "Phaser"},
        {fourCC("flgr"), "Flanger"},
        {fourCC("rotr"), "Rotor"},
        {fourCC("ammo"), "Amplitude Mod"},
        {fourCC("grsh"), "Grain Shifter"},
        {fourCC("gate"), "Gate"},
        {fourCC("expn"), "Expander"},
        {fourCC("atfl"), "Auto Filter"},
        {fourCC("mccn"), "Mic Conditioner"},
        {fourCC("invt"), "Inverter"},
    };
    std::map<std::uint32_t, std::string> names;
    for (const auto& [code, name] : rows)
        names[code] = name;
    return names;
}
} // namespace

const std::map<std::uint32_t, std::string> moduleTypeNames = makeModuleTypeNames();

std::atomic<std::int32_t> ownerThreadId{0};
std::atomic<std::int32_t> livePublisherCount{0};

bool isOwnerThread() {
    // Kernel thread ids stay below 2^22, so they fit the 32-bit owner id.
    thread_local const auto self = static_cast<std::int32_t>(PLATFORM::currentThreadHandle());
    const std::int32_t owner = ownerThreadId.load(std::memory_order_acquire);
    return owner != 0 && owner == self;
}

} // namespace OV::V2IMPORT::DESC
