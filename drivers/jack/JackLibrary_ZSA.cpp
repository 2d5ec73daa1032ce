// Loading and binding the JACK client library, and the client and clock holder.
// Main thread, except setBlockSize and previousClock (JACK's threads).
#include "drivers/jack/JackLibrary_ZSA.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "framework/AppModule_UIA.h"
#include "gp/Registry_GP.h"
#include "platform/midi/JackMidiPorts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace OV::ZSA {

const char* const JackApi::functionNames[JackApi::functionCount] = {
    "jack_client_open",
    "jack_client_close",
    "jack_set_process_callback",
    "jack_set_sample_rate_callback",
    "jack_on_shutdown",
    "jack_activate",
    "jack_deactivate",
    "jack_port_register",
    "jack_port_unregister",
    "jack_port_get_buffer",
    "jack_port_get_connections",
    "jack_get_sample_rate",
    "jack_get_buffer_size",
    "jack_port_get_total_latency",
    "jack_get_cycle_times",
    "jack_transport_query",
    "jack_transport_start",
    "jack_transport_stop",
    "jack_set_timebase_callback",
    "jack_release_timebase",
    "jack_get_time",
    "jack_port_get_latency_range",
    "jack_get_ports",
    "jack_connect",
    "jack_port_name",
    "jack_on_info_shutdown",
    "jack_set_error_function",
    "jack_set_info_function",
    "jack_set_buffer_size_callback",
    "jack_midi_get_event_count",
    "jack_midi_event_get",
};

namespace {
JackClockHooks installedHooks;

// The JACK server may go away; the client then stays until the driver shuts down.
void ignoreShutdown(void*) {}

template <class Function> bool bindOne(JackModule module, const char* name, Function& slot) {
    void* address = UIA::getProcAddress(module, name);
    if (!address) return false;
    slot = reinterpret_cast<Function>(address);
    return true;
}
} // namespace

std::vector<std::string>& jackLibraryNames() {
    static std::vector<std::string> names{"libjack.so.0", "libjack.so"};
    return names;
}

JackModule loadJackLibrary() {
    for (const std::string& name : jackLibraryNames())
        if (JackModule module = UIA::loadLibrary(name.c_str())) return module;
    return nullptr;
}

bool bindApi(JackModule& module, JackApi& api) {
    const char* const* name = JackApi::functionNames;
    const bool bound =
        module && bindOne(module, name[0], api.clientOpen) && bindOne(module, name[1], api.clientClose) &&
        bindOne(module, name[2], api.setProcessCallback) &&
        bindOne(module, name[3], api.setSampleRateCallback) && bindOne(module, name[4], api.onShutdown) &&
        bindOne(module, name[5], api.activate) && bindOne(module, name[6], api.deactivate) &&
        bindOne(module, name[7], api.portRegister) && bindOne(module, name[8], api.portUnregister) &&
        bindOne(module, name[9], api.portGetBuffer) && bindOne(module, name[10], api.portGetConnections) &&
        bindOne(module, name[11], api.getSampleRate) && bindOne(module, name[12], api.getBufferSize) &&
        bindOne(module, name[13], api.portGetTotalLatency) && bindOne(module, name[14], api.getCycleTimes) &&
        bindOne(module, name[15], api.transportQuery) && bindOne(module, name[16], api.transportStart) &&
        bindOne(module, name[17], api.transportStop) && bindOne(module, name[18], api.setTimebaseCallback) &&
        bindOne(module, name[19], api.releaseTimebase) && bindOne(module, name[20], api.getTime) &&
        bindOne(module, name[21], api.portGetLatencyRange) && bindOne(module, name[22], api.getPorts) &&
        bindOne(module, name[23], api.connect) && bindOne(module, name[24], api.portName) &&
        bindOne(module, name[25], api.onInfoShutdown) && bindOne(module, name[26], api.setErrorFunction) &&
        bindOne(module, name[27], api.setInfoFunction) &&
        bindOne(module, name[28], api.setBufferSizeCallback) &&
        bindOne(module, name[29], api.midiGetEventCount) && bindOne(module, name[30], api.midiEventGet);
    if (!bound && module) {
        UIA::freeLibrary(module);
        module = nullptr;
    }
    return bound;
}

JackLibrary::JackLibrary(std::unique_ptr<JackApi> table) : api_(std::move(table)) {}

JackLibrary::~JackLibrary() {
    previousClock_.store(nullptr);
    timebaseState_.reset();
    api_.reset();
}

bool JackLibrary::openClient(int attempts) {
    // A server that is running but busy (a loaded machine, a server that has just started) can refuse an
    // open now and then, with the same status as a server that is not there.
    for (int attempt = 0; attempt < attempts && !client_; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client_ = api_->clientOpen(clientName, JackNoStartServer, nullptr);
    }
    if (!client_) return false;
    serverGone_.store(false, std::memory_order_release);
    api_->onShutdown(client_, &ignoreShutdown, this);
    api_->onInfoShutdown(client_, &JackLibrary::serverWentAway, this);
    midiInput_ = api_->portRegister(client_, midiInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (midiInput_) OV::PLATFORM::JackMidiInput::instance().attach();
    return true;
}

void JackLibrary::deliverMidiInput(jack_nframes_t frames, uint64_t cycleStart, uint32_t rate) const {
    if (!midiInput_ || rate == 0) return;
    void* buffer = api_->portGetBuffer(midiInput_, frames);
    if (!buffer) return;
    OV::PLATFORM::JackMidiInput& input = OV::PLATFORM::JackMidiInput::instance();
    const uint32_t count = api_->midiGetEventCount(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (api_->midiEventGet(&event, buffer, i) != 0 || !event.buffer || event.size == 0 || event.size > 3)
            continue;
        // JACK hands whole messages, each with its status byte.
        const uint8_t status = event.buffer[0];
        if (status < 0x80 || status == 0xF0 || status == 0xF7) continue;
        uint32_t word = status;
        if (event.size > 1) word |= uint32_t(event.buffer[1]) << 8;
        if (event.size > 2) word |= uint32_t(event.buffer[2]) << 16;
        input.deliver(word, cycleStart + uint64_t(event.time) * 1000000u / rate);
    }
}

void JackLibrary::restoreMidiRouting() {
    if (!midiInput_ || !client_ || serverGone()) return;
    const char* own = api_->portName(midiInput_);
    if (!own) return;
    std::string stored;
    if (GP::Registry::readString(midiRoutingValue, "", stored, 0)) {
        // As the user left it; a peer that is not there now is left out.
        for (std::size_t start = 0; start < stored.size();) {
            std::size_t end = stored.find('\n', start);
            if (end == std::string::npos) end = stored.size();
            if (end > start) api_->connect(client_, stored.substr(start, end - start).c_str(), own);
            start = end + 1;
        }
        return;
    }
    // Never stored: every keyboard the system has plays at once.
    const char** capture =
        api_->getPorts(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsPhysical | JackPortIsOutput);
    if (!capture) return;
    for (const char** port = capture; *port; ++port)
        api_->connect(client_, *port, own);
    // JACK makes the list with malloc (jack_free is free on this system), and jack_free is not bound.
    std::free(capture);
}

void JackLibrary::storeMidiRouting() {
    // A client whose server went away has no graph left to read.
    if (!midiInput_ || !client_ || serverGone()) return;
    std::string text;
    if (const char** peers = api_->portGetConnections(midiInput_)) {
        for (const char** peer = peers; *peer; ++peer)
            text += (text.empty() ? "" : "\n") + std::string(*peer);
        std::free(peers);
    }
    GP::Registry::writeString(midiRoutingValue, text, 0);
}

void JackLibrary::serverWentAway(jack_status_t, const char* reason, void* holder) {
    // A JACK thread, after which the client's graph is gone: the text is copied, the flag raised, and
    // the driver's timer on the main thread does the rest.
    auto* self = static_cast<JackLibrary*>(holder);
    if (!self || self->serverGone()) return;
    std::snprintf(self->shutdownReason_, sizeof self->shutdownReason_, "%s", reason ? reason : "");
    self->serverGone_.store(true, std::memory_order_release);
}

void JackLibrary::closeClient() {
    if (!client_) return;
    // The MIDI driver lets the input go on its next look; nothing is delivered once the client is closed.
    if (midiInput_) OV::PLATFORM::JackMidiInput::instance().detach();
    midiInput_ = nullptr;
    api_->clientClose(client_);
    client_ = nullptr;
    serverGone_.store(false, std::memory_order_release);
}

void JackLibrary::setClock(std::shared_ptr<OV::AB::MasterClock> clock) {
    previousClock_.store(std::move(clock));
}

void JackLibrary::install(AudioEngine* engine, bool master) {
    auto* host = dynamic_cast<OV::AB::InterfaceBase*>(engine);
    const JackClockHooks& hooks = installedHooks;
    auto make = master ? hooks.makeMasterClock : hooks.makeSlaveClock;
    if (!host || !make) return;
    if (master && !timebaseState_ && hooks.makeTimebaseState) timebaseState_ = hooks.makeTimebaseState();
    host_.store(host, std::memory_order_release);
    std::shared_ptr<OV::AB::MasterClock> replaced = engine->replaceClock(make(host, this));
    // A second install keeps the clock that was there before the first JACK clock.
    if (!previousClock()) setClock(std::move(replaced));
}

void JackLibrary::installMasterClock(AudioEngine* engine) {
    install(engine, true);
}

void JackLibrary::installSlaveClock(AudioEngine* engine) {
    install(engine, false);
}

void JackLibrary::restoreClock(AudioEngine* engine) {
    std::shared_ptr<OV::AB::MasterClock> previous = previousClock();
    if (!previous || !engine) return;
    // The JACK clock it displaces goes here, on the calling thread.
    engine->replaceClock(previous);
    setClock(nullptr);
}

void JackLibrary::setClockHooks(const JackClockHooks& hooks) {
    installedHooks = hooks;
}

const JackClockHooks& JackLibrary::clockHooks() {
    return installedHooks;
}

} // namespace OV::ZSA
