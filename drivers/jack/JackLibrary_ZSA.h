// The JACK client library, loaded at run time: the table of the functions the driver calls, bound by name,
// and the holder of the one client that the JACK driver, its devices and the JACK clocks share, together
// with the clock a JACK clock replaced in the host. Nothing links against JACK; without it the JACK
// driver lists no device.
// Threads: loading, binding, opening and closing on the main thread during driver start and shutdown and
// when the driver follows its server; setBlockSize on JACK's process thread; the held clock is read on
// JACK's threads through copies; the news of a server that went away arrives on a JACK thread.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::AB {
class InterfaceBase;
class MasterClock;
} // namespace OV::AB

namespace OV::ZSA {

class AudioEngine;
class JackLibrary;

using JackModule = void*;

// The functions in the order they are bound; the types come from JACK's own declarations.
struct JackApi {
    decltype(&::jack_client_open) clientOpen = nullptr;
    decltype(&::jack_client_close) clientClose = nullptr;
    decltype(&::jack_set_process_callback) setProcessCallback = nullptr;
    // Bound, never called.
    decltype(&::jack_set_sample_rate_callback) setSampleRateCallback = nullptr;
    decltype(&::jack_on_shutdown) onShutdown = nullptr;
    decltype(&::jack_activate) activate = nullptr;
    decltype(&::jack_deactivate) deactivate = nullptr;
    decltype(&::jack_port_register) portRegister = nullptr;
    decltype(&::jack_port_unregister) portUnregister = nullptr;
    decltype(&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype(&::jack_port_get_connections) portGetConnections = nullptr;
    decltype(&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype(&::jack_get_buffer_size) getBufferSize = nullptr;
    // Declared deprecated by JACK, so its type is written out here.
    jack_nframes_t (*portGetTotalLatency)(jack_client_t*, jack_port_t*) = nullptr;
    decltype(&::jack_get_cycle_times) getCycleTimes = nullptr;
    decltype(&::jack_transport_query) transportQuery = nullptr;
    decltype(&::jack_transport_start) transportStart = nullptr;
    decltype(&::jack_transport_stop) transportStop = nullptr;
    decltype(&::jack_set_timebase_callback) setTimebaseCallback = nullptr;
    decltype(&::jack_release_timebase) releaseTimebase = nullptr;
    // JACK's own microsecond clock, the one its cycle times are read on.
    decltype(&::jack_get_time) getTime = nullptr;
    decltype(&::jack_port_get_latency_range) portGetLatencyRange = nullptr;
    decltype(&::jack_get_ports) getPorts = nullptr;
    decltype(&::jack_connect) connect = nullptr;
    decltype(&::jack_port_name) portName = nullptr;
    decltype(&::jack_on_info_shutdown) onInfoShutdown = nullptr;
    decltype(&::jack_set_error_function) setErrorFunction = nullptr;
    decltype(&::jack_set_info_function) setInfoFunction = nullptr;
    decltype(&::jack_set_buffer_size_callback) setBufferSizeCallback = nullptr;
    decltype(&::jack_midi_get_event_count) midiGetEventCount = nullptr;
    decltype(&::jack_midi_event_get) midiEventGet = nullptr;

    static constexpr int functionCount = 31;
    static const char* const functionNames[functionCount];
};

// What the audio host supplies, since the JACK clocks live above the driver layer: the two clocks and the
// master clock's timebase callback with the state it keeps between calls. Installed once at start-up.
struct JackClockHooks {
    std::shared_ptr<OV::AB::MasterClock> (*makeMasterClock)(OV::AB::InterfaceBase* host,
                                                            JackLibrary* library) = nullptr;
    std::shared_ptr<OV::AB::MasterClock> (*makeSlaveClock)(OV::AB::InterfaceBase* host,
                                                           JackLibrary* library) = nullptr;
    JackTimebaseCallback timebaseCallback = nullptr;
    // The timebase callback's lasting state (an empty event list and its pool), made on the main thread.
    std::shared_ptr<void> (*makeTimebaseState)() = nullptr;
};

// The sonames tried in order; tests replace the list.
std::vector<std::string>& jackLibraryNames();
// The first of jackLibraryNames that loads, or null.
JackModule loadJackLibrary();
// Binds the table's functions in order. At the first that does not resolve, frees the module, clears the
// handle and answers false.
bool bindApi(JackModule& module, JackApi& api);

class JackLibrary {
public:
    static constexpr const char* clientName = "Orvalis";
    // The client's MIDI input port, beside its audio ports, and where its connections are kept.
    static constexpr const char* midiInputName = "MIDI In";
    static constexpr const char* midiRoutingValue = "AB2 JackMidiInput";

    explicit JackLibrary(std::unique_ptr<JackApi> table);
    // Releases the held clock, then the table.
    ~JackLibrary();
    JackLibrary(const JackLibrary&) = delete;
    JackLibrary& operator=(const JackLibrary&) = delete;

    // Never starts a server. A server that is busy may refuse an open now and then: up to `attempts`
    // tries, 100 ms apart. The client's MIDI input is registered with it and offered to the MIDI driver
    // (a client without one still plays).
    bool openClient(int attempts = 3);
    // Also forgets that the server went away.
    void closeClient();
    // The server shut down or threw the client out (JACK's info-shutdown callback, on a JACK thread);
    // the client is of no more use and only to be closed. Any thread.
    bool serverGone() const { return serverGone_.load(std::memory_order_acquire); }
    // JACK's reason for it; read once serverGone answers true.
    const char* shutdownReason() const { return shutdownReason_; }
    jack_client_t* client() const { return client_; }
    const JackApi& api() const { return *api_; }
    // Tests wrap single functions of the table.
    JackApi& api() { return *api_; }

    jack_port_t* midiInput() const { return midiInput_; }
    // JACK's process thread: the cycle's short messages at the MIDI input go to the MIDI driver's JACK
    // input, each at the event-clock time of its frame (`cycleStart`, the cycle's first frame there).
    // System-exclusive data is not passed on: its assembly may allocate.
    void deliverMidiInput(jack_nframes_t frames, uint64_t cycleStart, uint32_t rate) const;
    // With the client active: the MIDI input connected as the user left it, or, before it was ever
    // stored, to every physical MIDI capture port of the system.
    void restoreMidiRouting();
    // The MIDI input's connections, kept for the next start (an input the user left unconnected stays so).
    void storeMidiRouting();

    void setClock(std::shared_ptr<OV::AB::MasterClock> clock);
    // A copy of the held clock; any thread.
    std::shared_ptr<OV::AB::MasterClock> previousClock() const { return previousClock_.load(); }
    void setBlockSize(uint32_t frames) { blockSize_.store(frames, std::memory_order_relaxed); }
    uint32_t blockSize() const { return blockSize_.load(std::memory_order_relaxed); }

    // The engine must be the audio host; each replaces the host's clock and keeps the one it replaced.
    void installMasterClock(AudioEngine* engine);
    void installSlaveClock(AudioEngine* engine);
    // Gives the held clock back to the host (the JACK clock goes) and forgets it; nothing without one.
    void restoreClock(AudioEngine* engine);

    // The host whose clock a JACK clock replaced; null before the first install.
    OV::AB::InterfaceBase* host() const { return host_.load(std::memory_order_acquire); }

    // State of the timebase callback, made with the master clock; null until then.
    void* timebaseState() const { return timebaseState_.get(); }

    static void setClockHooks(const JackClockHooks& hooks);
    static const JackClockHooks& clockHooks();

private:
    void install(AudioEngine* engine, bool master);
    static void serverWentAway(jack_status_t code, const char* reason, void* holder);

    std::unique_ptr<JackApi> api_;
    jack_client_t* client_ = nullptr;
    jack_port_t* midiInput_ = nullptr;
    std::atomic<std::shared_ptr<OV::AB::MasterClock>> previousClock_;
    std::atomic<uint32_t> blockSize_{0};
    std::shared_ptr<void> timebaseState_;
    std::atomic<OV::AB::InterfaceBase*> host_{nullptr};
    std::atomic<bool> serverGone_{false};
    char shutdownReason_[256] = {};
};

} // namespace OV::ZSA
