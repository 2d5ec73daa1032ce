// Definitions of the importer's process-wide objects, in the order they are built at program load.
#include "importer/framework/ImporterGlobals_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "platform/threads/ThreadControl.h"

#include <utility>

namespace OV::V2IMPORT::DESC {

// Holds the state that the importer's threads share and answers whether the caller is the owner
// thread. The atomics are constant-initialised, so they hold zero before any dynamic initialiser
// runs. The name map is filled by running code at load, so static initialisers in other source
// files cannot count on it being built yet.
std::atomic<std::uint64_t> pendingMessageList{0};
std::atomic<std::uint64_t> freeNodeList{0};
// Recursive, so that a thread already holding it during a delivery can lock it again, for example
// to change a subscription.
std::recursive_mutex importerMutex;

namespace {
// Building the map in a function lets the global itself be const, so it can be read without a lock
// once it is built.
std::map<std::uint32_t, std::string> makeModuleTypeNames() {
    // The older product's display names; they differ from the class names in places.
    static constexpr std::pair<std::uint32_t, const char*> rows[] = {
        {OV::GP::fourCC("vsnd"), "Multi Sound"},
        {OV::GP::fourCC("ssnd"), "Single Sound"},
        {OV::GP::fourCC("aprg"), "Arpeggiator"},
        {OV::GP::fourCC("sseq"), "Step Sequencer"},
        {OV::GP::fourCC("play"), "MIDI Player"},
        {OV::GP::fourCC("mmap"), "MIDI Mapper"},
        {OV::GP::fourCC("mfil"), "MIDI Filter"},
        {OV::GP::fourCC("mmod"), "MIDI Transformer"},
        {OV::GP::fourCC("mpch"), "MIDI Program Change"},
        {OV::GP::fourCC("chr1"), "Easy Chorus"},
        {OV::GP::fourCC("chr2"), "Stereo Chorus"},
        {OV::GP::fourCC("dly1"), "Beat Delay"},
        {OV::GP::fourCC("dly2"), "Modulation Delay"},
        {OV::GP::fourCC("rvb0"), "Rooms"},
        {OV::GP::fourCC("rvb1"), "Easy Reverb"},
        {OV::GP::fourCC("rvb2"), "Space Reverb"},
        {OV::GP::fourCC("ecmp"), "Easy Compressor"},
        {OV::GP::fourCC("mcmp"), "Multi Compressor"},
        {OV::GP::fourCC("limt"), "Limiter"},
        {OV::GP::fourCC("greq"), "Graphic EQ"},
        {OV::GP::fourCC("pmeq"), "Parametric EQ"},
        {OV::GP::fourCC("mflt"), "Multimode Filter"},
        {OV::GP::fourCC("fltb"), "Filterbank"},
        {OV::GP::fourCC("ensb"), "Ensemble"},
        {OV::GP::fourCC("frqs"), "Frequency Shifter"},
        {OV::GP::fourCC("smix"), "Stereo Mix"},
        {OV::GP::fourCC("lofi"), "Lo-Fi"},
        {OV::GP::fourCC("vive"), "Flex Verb"},
        {OV::GP::fourCC("cbst"), "Cabinet Saturator"},
        {OV::GP::fourCC("dist"), "Distortion"},
        {OV::GP::fourCC("hmsh"), "Harmonic Shaper"},
        {OV::GP::fourCC("ptdl"), "Pattern Delay"},
        {OV::GP::fourCC("phsr"), "Phaser"},
        {OV::GP::fourCC("flgr"), "Flanger"},
        {OV::GP::fourCC("rotr"), "Rotor"},
        {OV::GP::fourCC("ammo"), "Amplitude Mod"},
        {OV::GP::fourCC("grsh"), "Grain Shifter"},
        {OV::GP::fourCC("gate"), "Gate"},
        {OV::GP::fourCC("expn"), "Expander"},
        {OV::GP::fourCC("atfl"), "Auto Filter"},
        {OV::GP::fourCC("mccn"), "Mic Conditioner"},
        {OV::GP::fourCC("invt"), "Inverter"},
    };
    std::map<std::uint32_t, std::string> names;
    // Assignment by key means that of two rows with the same code the later name would win. The
    // finished map iterates by code value, not in row order.
    for (const auto& [code, name] : rows)
        names[code] = name;
    return names;
}
} // namespace

const std::map<std::uint32_t, std::string> moduleTypeNames = makeModuleTypeNames();

// 0 stands for no owner, which isOwnerThread relies on.
std::atomic<std::int32_t> ownerThreadId{0};
std::atomic<std::int32_t> livePublisherCount{0};

// The thread's own id is fetched on its first call and kept per thread, so later calls cost one
// atomic load and a comparison.
bool isOwnerThread() {
    // Kernel thread ids stay below 2^22, so they fit the 32-bit owner id.
    thread_local const auto self = static_cast<std::int32_t>(PLATFORM::currentThreadHandle());
    const std::int32_t owner = ownerThreadId.load(std::memory_order_acquire);
    // The zero test makes the answer false on every thread while no owner is set, whatever the
    // thread's own id is.
    return owner != 0 && owner == self;
}

} // namespace OV::V2IMPORT::DESC
