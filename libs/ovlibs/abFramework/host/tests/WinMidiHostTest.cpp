// End to end through the WinMidi driver: a note played into a scripted MIDI input port arrives on the
// provider's thread, is stamped with its arrival time and reaches the instrument at that time's offset.
#include "HostTestSupport.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "platform/midi/ScriptedMidiPorts.h"

namespace OV::AB::TEST {
namespace {

using AudioHostWinMidi = HostFixture;

TEST_F(AudioHostWinMidi, AScriptedInputsNoteReachesTheInstrumentAtItsOffset) {
    auto ports = std::make_shared<PLATFORM::ScriptedMidiPorts>();
    ports->addPort(PLATFORM::MidiDirection::input, "Keyboard");
    auto owned = std::make_unique<ZSA::WinMidiDriver>(&host, ports);
    ZSA::WinMidiDriver* driver = owned.get();
    host.midiDrivers.push_back(std::move(owned));
    ASSERT_TRUE(driver->initialize());
    ASSERT_EQ(driver->inputDevices.size(), 1u);
    ZSA::WinMidiInputDevice* keyboard = driver->inputDevices[0];
    EXPECT_EQ(keyboard->getDisplayName(), "WinMidi Input Keyboard");
    ASSERT_TRUE(keyboard->open());
    ASSERT_TRUE(keyboard->start());

    const int64_t before = int64_t(ZSA::getTimeMicroseconds());
    ports->sendShort(0, 0x643C90);
    ports->flush();
    const int64_t after = int64_t(ZSA::getTimeMicroseconds());
    // The block starts 2500 µs before the note was sent: 120 frames at 48 kHz, plus the time it took.
    const int64_t blockIn = before - 2500;
    // The note waits for the block it falls in.
    ASSERT_TRUE(device->playBlock(blockIn - 5333, blockIn));
    ASSERT_TRUE(device->playBlock(blockIn, blockIn + 5333));
    const auto seen = recorder->events();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].block, 1u);
    EXPECT_EQ(seen[0].status, 0x90);
    EXPECT_EQ(seen[0].data1, 0x3C);
    EXPECT_GE(seen[0].time, 119u);
    EXPECT_LE(seen[0].time, 121u + uint32_t((after - before) * 48 / 1000));
    keyboard->stop();
    keyboard->close();
}

} // namespace
} // namespace OV::AB::TEST
