// Voice manager: channel filter, held keys, voice finding and stealing, pedals and controllers.
#include "synth/engine/VoiceManager_HALVION.h"

#include "abFramework/MidiEvent_AB.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace OV::HALVION {

namespace {

// Ages are only compared with each other, so two voices that have both reached this limit count as
// equally old and the scans then decide by index.
constexpr int16_t oldestAge = std::numeric_limits<int16_t>::max();

int16_t older(int16_t age) {
    return age < oldestAge ? static_cast<int16_t>(age + 1) : oldestAge;
}

} // namespace

VoiceManager::VoiceManager(VoiceHost* owner) : host(owner), voices(new VoiceRecord[voiceCount]) {
    heldKeys.reserve(heldKeyCapacity);
}

// Read from the host on each call, so loops that use it as their bound follow a count that changes
// while they run. Without a host it is 0 and those loops do nothing.
int32_t VoiceManager::voicesInUse() const {
    return std::clamp(host ? host->voiceSettings().voicesInUse : 0, 0, voiceCount);
}

// Free records age along with the active ones. That does no harm, because assign sets the age back
// to 0.
void VoiceManager::ageRecords(int32_t count) {
    for (int32_t v = 0; v < std::min(count, voiceCount); ++v)
        voices[v].age = older(voices[v].age);
}

void VoiceManager::assign(int32_t voice, int32_t channel, int32_t key, int32_t unisonIndex) {
    VoiceRecord& r = voices[voice];
    r.channel = static_cast<uint8_t>(channel);
    r.key = static_cast<uint8_t>(key);
    r.unisonIndex = static_cast<int16_t>(unisonIndex);
    r.age = 0;
    r.active = 1;
    r.sustained = 0;
    r.sostenutoHeld = 0;
}

// Erasing from the middle keeps the remaining keys in press order. A key that is not in the list,
// such as one let go after allNotesOff, changes nothing.
void VoiceManager::removeHeld(int32_t channel, int32_t key) {
    const auto it = std::find_if(heldKeys.begin(), heldKeys.end(),
                                 [&](const HeldKey& h) { return h.channel == channel && h.key == key; });
    if (it != heldKeys.end()) heldKeys.erase(it);
}

void VoiceManager::releaseAndFree(int32_t voice) {
    host->releaseVoice(voice);
    freeVoiceRecord(voice);
}

// Messages ------------------------------------------------------------------------------------------

void VoiceManager::onMidiEvent(const OV::AB::MidiEvent& event) {
    const int32_t status = event.status();
    const int32_t channel = status & 0x0F;
    const int32_t data1 = event.data1() & 0x7F;
    const int32_t data2 = event.data2() & 0x7F;
    const int32_t receive = host->receiveChannel();
    if (receive != -1 && receive != channel) return;

    switch (status & 0xF0) {
    case 0x90:
        // A note-on with velocity 0 is a note-off by the MIDI standard. It also has to be one
        // here, since a 0 in the velocities table means that the key is up.
        if (data2 != 0) {
            noteOn(channel, data1, data2);
            return;
        }
        noteOff(channel, data1);
        return;
    case 0x80:
        noteOff(channel, data1);
        return;
    case 0xD0:
        host->setChannelPressure(data1);
        return;
    case 0xE0:
        // The 14-bit value is centred and scaled by 1/8192: bytes 0 and 64 give 8192 - 8192 = 0,
        // both bytes 0 give -1, and both 127 give 8191/8192, just under +1.
        host->setPitchBend(static_cast<float>(data2 * 128 + data1 - 8192) * 0.00012207031f);
        return;
    case 0xB0:
        if (data1 == 64) {
            if (data2 > 63)
                sustainOn();
            else
                sustainOff();
        } else if (data1 == 66) {
            if (data2 > 63)
                sostenutoOn();
            else
                sostenutoOff();
        } else if (data1 == 120) {
            host->requestReset();
            allVoicesOff();
        } else if (data1 >= 123) {
            // Controllers 121 and 122 match none of these tests and go to the host below like
            // ordinary controllers.
            allNotesOff();
        } else {
            host->midiControllerToParameter(data1, data2);
        }
        return;
    case 0xC0:
        host->programChange(data1);
        return;
    default:
        return;
    }
}

void VoiceManager::noteOn(int32_t channel, int32_t key, int32_t velocity) {
    if (channel < 0 || channel >= channelCount || key < 0 || key >= keyCount) return;
    // Taken before the new key joins the list; afterwards the list is never empty and every note
    // would look like a legato one.
    const bool heldBefore = !heldKeys.empty();
    velocities[channel][key] = static_cast<uint8_t>(velocity);
    // A key pressed again without a note-off is not added twice. This uniqueness is what keeps the
    // list within its reserved room.
    const bool held = std::any_of(heldKeys.begin(), heldKeys.end(),
                                  [&](const HeldKey& h) { return h.channel == channel && h.key == key; });
    if (!held) heldKeys.push_back({static_cast<uint8_t>(channel), static_cast<uint8_t>(key)});
    // Starting at -1 lets the loop over all held keys bring the new key to 0 and push the others
    // back by one. With A at 0, pressing B gives A 1 and B 0; pressing A again gives A 0 and B 1,
    // although A keeps its place in heldKeys.
    heldOrder[channel][key] = -1;
    for (const HeldKey& h : heldKeys)
        ++heldOrder[h.channel][h.key];

    const int32_t unison = std::max(host->voiceSettings().unisonCount, 1);
    const int32_t mode = host->voiceSettings().voiceMode;
    const bool legatoSteal = heldBefore && mode == 2 && host->voiceSettings().triggerMode != 0;
    for (int32_t u = 0; u < unison; ++u) {
        bool stolen = false;
        const int32_t v = findVoice(channel, key, u, mode, legatoSteal, stolen);
        // When one unison copy finds no voice, the remaining copies are dropped too and the note
        // sounds with fewer copies.
        if (v < 0) break;
        host->startVoice(v, key, velocity, u, stolen, heldBefore);
    }
}

int32_t VoiceManager::findVoice(int32_t channel, int32_t key, int32_t unisonIndex, int32_t voiceMode,
                                bool legatoSteal, bool& stolen) {
    const int32_t n = std::clamp(host->voiceSettings().maxVoices, 0, voiceCount);
    // At least 1, because the legato branches divide and step by it: a 0 would divide by zero in
    // one and loop forever in the other.
    const int32_t unison = std::max(host->voiceSettings().unisonCount, 1);
    int32_t result = -1;
    stolen = false;

    if (voiceMode == 0) {
        const int32_t c = voicesInUse();
        // Voices in use are taken to fill the indices from 0 up, so the count itself is the next
        // free index.
        if (c < n) {
            result = c;
        } else {
            // A record can be inactive while the host still counts its voice, as after a release.
            // Such a voice is taken before a held one, and stolen stays false for it.
            for (int32_t v = 0; v < n && result < 0; ++v)
                if (!voices[v].active) result = v;
            if (result < 0) {
                for (int32_t v = 0; v < n; ++v) {
                    const VoiceRecord& r = voices[v];
                    // Only copies with the same or a higher unison index may be taken, so a late
                    // copy of a new note cannot displace the first copy of another. The highest
                    // index goes first, then the greatest age: for copy 0, among (index 0, age 9),
                    // (1, 3) and (1, 5) the last is taken. If there is no candidate the copy gets
                    // no voice.
                    if (!r.active || r.unisonIndex < unisonIndex) continue;
                    if (result < 0) {
                        result = v;
                        continue;
                    }
                    const VoiceRecord& best = voices[result];
                    if (r.unisonIndex > best.unisonIndex ||
                        (r.unisonIndex == best.unisonIndex && r.age > best.age))
                        result = v;
                }
                stolen = result >= 0;
            }
        }
    } else if (voiceMode == 1) {
        // In mono mode copy u always lives in voice u, so a new note takes over the voices of the
        // one before it.
        if (unisonIndex < n) {
            result = unisonIndex;
            stolen = voices[result].active != 0;
        }
    } else if (voiceMode == 2 && !legatoSteal) {
        // Only the first copy clears the voices; doing it for later copies would kill those just
        // started for the same note.
        if (unisonIndex == 0) {
            // Voices leave from the top, so the lower indices stay valid while voices are removed.
            for (int32_t v = voicesInUse() - 1; v >= 0; --v)
                host->killVoice(v);
        }
        // Rounding down to a whole unison block keeps the copies of a note together while the
        // count rises within the block. With unison 4 and 8 voices in use, copy 1 gets 8 + 1 = 9;
        // under a limit of 8 it steps back one block to 5. With a limit of 2, copy 3 goes from 3
        // to -1 and is refused.
        result = (voicesInUse() / unison) * unison + unisonIndex;
        while (result >= n)
            result -= unison;
        if (result < 0) return -1;
        stolen = voices[result].active != 0;
    } else if (voiceMode == 2) {
        if (unisonIndex >= n) return -1;
        const int32_t c = voicesInUse();
        // Looks at the first voice of each unison block and takes over the first block that is
        // active, so a legato note continues in the voices already playing. If no block qualifies,
        // the note starts no voice.
        for (int32_t i = 0; i < c; i += unison) {
            if (voices[i].active && i + unisonIndex < n) {
                result = i + unisonIndex;
                stolen = true;
                break;
            }
        }
    }

    if (result < 0) return -1;
    // The record is assigned before the ageing, so a new voice leaves here with age 1 and the one
    // before it with at least 2. The order among unison copies follows from the same step.
    assign(result, channel, key, unisonIndex);
    ageRecords(n);
    return result;
}

void VoiceManager::noteOff(int32_t channel, int32_t key) {
    if (channel < 0 || channel >= channelCount || key < 0 || key >= keyCount) return;
    // Saved before the table entry is cleared, since a return to an older key below starts it with
    // the velocity of the key just let go.
    const uint8_t velocity = velocities[channel][key];
    velocities[channel][key] = 0;
    removeHeld(channel, key);

    int32_t releaseKey = key;
    const int32_t trigger = host->voiceSettings().triggerMode;
    if (host->voiceSettings().voiceMode != 0 && trigger != 0) {
        const HeldKey* newest = nullptr;
        // The lowest order value is the latest press. The released key has already left the list,
        // so it cannot be found here.
        for (const HeldKey& h : heldKeys)
            if (!newest || heldOrder[h.channel][h.key] < heldOrder[newest->channel][newest->key]) newest = &h;
        if (newest && trigger == 2) {
            const HeldKey found = *newest;
            const int32_t count = std::min(voicesInUse(), std::max(host->voiceSettings().unisonCount, 1));
            for (int32_t j = 0; j < count; ++j) {
                // Only voices that play the released key move to the newest held one. Letting go
                // of a key that is no longer sounding therefore leaves the sound alone.
                if (voices[j].key != key) continue;
                host->startVoice(j, found.key, velocity, j, true, true);
                assign(j, found.channel, found.key, j);
                ageRecords(voicesInUse());
            }
            return;
        }
        // With the last key up, the key to release is read from the first active voice, which need
        // not show the key that was let go. If no voice is active there is nothing to release.
        if (!newest && trigger == 1) {
            int32_t first = -1;
            for (int32_t v = 0; v < voicesInUse() && first < 0; ++v)
                if (voices[v].active) first = v;
            if (first < 0) return;
            releaseKey = voices[first].key;
        }
    }

    for (int32_t j = 0; j < voicesInUse(); ++j) {
        VoiceRecord& r = voices[j];
        if (r.channel != channel || r.key != releaseKey || !r.active) continue;
        // With the pedal down the voice stays active and is only marked, for sustainOff to
        // release. A voice held by both pedals goes when the second of them is lifted.
        r.sustained = sustainPedal;
        if (!r.sustained && !r.sostenutoHeld) releaseAndFree(j);
    }
}

// Pedals and controllers ----------------------------------------------------------------------------

void VoiceManager::sustainOn() {
    sustainPedal = 1;
}

void VoiceManager::sustainOff() {
    sustainPedal = 0;
    for (int32_t v = 0; v < voicesInUse(); ++v) {
        VoiceRecord& r = voices[v];
        if (!r.sustained) continue;
        r.sustained = 0;
        // The sustain mark is already cleared, so sostenutoOff can release this voice later.
        if (r.sostenutoHeld) continue;
        freeVoiceRecord(v);
        host->releaseVoice(v);
    }
}

// Marks only the voices active at this moment, including those the sustain pedal alone still
// holds. Notes started later are not caught, because assign clears the mark.
void VoiceManager::sostenutoOn() {
    for (int32_t v = 0; v < voicesInUse(); ++v)
        if (voices[v].active) voices[v].sostenutoHeld = 1;
}

void VoiceManager::sostenutoOff() {
    for (int32_t v = 0; v < voicesInUse(); ++v) {
        VoiceRecord& r = voices[v];
        if (!r.sostenutoHeld) continue;
        r.sostenutoHeld = 0;
        // A key that is still down keeps its voice: the pedal only held what was let go.
        const bool keyDown =
            r.channel < channelCount && r.key < keyCount && velocities[r.channel][r.key] != 0;
        if (!r.sustained && !keyDown) releaseAndFree(v);
    }
}

// Does not call the host and covers all 64 records, whatever count the host reports. A sustain
// pedal that is physically down counts as up until its next message.
void VoiceManager::allVoicesOff() {
    for (int32_t v = 0; v < voiceCount; ++v) {
        VoiceRecord& r = voices[v];
        r.channel = 0xFF;
        r.key = 0xFF;
        r.unisonIndex = -1;
        r.age = 0;
        r.active = 0;
        r.sustained = 0;
        r.sostenutoHeld = 0;
    }
    std::memset(velocities, 0, sizeof velocities);
    std::memset(heldOrder, 0, sizeof heldOrder);
    heldKeys.clear();
    sustainPedal = 0;
}

// Releases voices even if a pedal holds them. The order table is left as it is, since noteOn
// rewrites the entry of a key when it is pressed.
void VoiceManager::allNotesOff() {
    for (int32_t v = voicesInUse() - 1; v >= 0; --v)
        if (voices[v].active) releaseAndFree(v);
    std::memset(velocities, 0, sizeof velocities);
    heldKeys.clear();
}

void VoiceManager::keepNewestVoice() {
    int32_t kept = -1;
    // The lowest age wins, and the lower index on a tie. One voice survives, not one note: of two
    // unison copies with ages 2 and 1, only the second stays.
    for (int32_t v = 0; v < voicesInUse(); ++v)
        if (voices[v].active && (kept < 0 || voices[v].age < voices[kept].age)) kept = v;
    for (int32_t v = voicesInUse() - 1; v >= 0; --v)
        if (v != kept && voices[v].active) releaseAndFree(v);

    uint8_t keptVelocity = 0;
    int32_t keptOrder = 0;
    // Both values are read before the loop below clears the velocities, and written back once the
    // kept key is the only one in the list. The range checks keep the 0xFF of a free record out of
    // the tables.
    if (kept >= 0 && voices[kept].channel < channelCount && voices[kept].key < keyCount) {
        keptVelocity = velocities[voices[kept].channel][voices[kept].key];
        keptOrder = heldOrder[voices[kept].channel][voices[kept].key];
    }
    for (const HeldKey& h : heldKeys)
        velocities[h.channel][h.key] = 0;
    heldKeys.clear();
    if (kept >= 0 && voices[kept].channel < channelCount && voices[kept].key < keyCount) {
        const HeldKey h{voices[kept].channel, voices[kept].key};
        heldKeys.push_back(h);
        velocities[h.channel][h.key] = keptVelocity;
        heldOrder[h.channel][h.key] = keptOrder;
    }
}

void VoiceManager::freeVoiceRecord(int32_t voice) {
    if (voice < 0 || voice >= voiceCount) return;
    VoiceRecord& r = voices[voice];
    r.active = 0;
    r.sustained = 0;
    r.sostenutoHeld = 0;
    r.age = 0;
    // 0xFF lies outside both the channel and the key range, so no note-off can match a free
    // record.
    r.channel = 0xFF;
    r.key = 0xFF;
    ageRecords(voicesInUse());
}

void VoiceManager::moveVoiceRecord(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= voiceCount || b >= voiceCount) return;
    // A swap rather than a copy: slot b receives the record that was in a, so no record is lost or
    // doubled.
    std::swap(voices[a], voices[b]);
}

// Searches all records, not just those in use. A voice held by a pedal is still found; one already
// released is not, because its record is inactive.
int32_t VoiceManager::voiceForNote(int32_t key) const {
    for (int32_t v = 0; v < voiceCount; ++v)
        if (voices[v].active && voices[v].key == key && voices[v].unisonIndex == 0) return v;
    return -1;
}

} // namespace OV::HALVION
