// Shared glide timing, held-key list and the per-source glide holders.
#include "synth/modules/Glide_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

// DummyGlide -------------------------------------------------------------------------------------------

DummyGlide::DummyGlide(EngineContext* owner) : engine(owner) {
    reset();
}

DummyGlide::~DummyGlide() {
    unlinkAll();
}

// The nodes live in the keyNodes array, so nothing is freed; a default node has index -1, which
// holdKey takes as free.
void DummyGlide::unlinkAll() {
    for (KeyNode& node : keyNodes)
        node = KeyNode{};
    heldHead = nullptr;
    heldTail = nullptr;
}

void DummyGlide::reset() {
    unlinkAll();
    lastNote = resetNote;
    currentPitch = static_cast<float>(resetNote);
    targetPitch = static_cast<float>(resetNote);
    delta = 0.0f;
    remaining = 0.0f;
    totalTime = 0.0f;
    knee = 0.0f;
    progress = 0.0f;
    // The first startGlide after a reset lands on its note at once, even when that note glides.
    snapFlag = 1;
    gliding = 0;
    firstPhase = 1;
}

void DummyGlide::setSampleRate() {
    tickSeconds = sampleRate > 0.0f ? static_cast<float>(blockSize) / sampleRate : 0.0f;
}

float DummyGlide::glideSeconds(float v) {
    // v = 0.5 gives 0.0001223122 * 2^6.644, about 12.2 ms.
    return 0.0001223122f * std::exp2(13.288f * v);
}

// Reads delta, so delta must be set first. With constantTime clear, glideTime 0.1 and delta -24
// give 2 octaves and 0.2 s. The floor keeps totalTime above zero for the division in retime.
void DummyGlide::computeTiming() {
    const float octaves = std::fabs(delta) / 12.0f;
    const float t = constantTime ? glideTime : glideTime * octaves;
    totalTime = std::max(t, shortestGlide);
    knee = std::min(totalTime, longestKnee);
}

int32_t DummyGlide::startGlide(int32_t note, bool glides, bool newVoice) {
    const float n = static_cast<float>(note);
    lastNote = note;
    if (snapFlag || (newVoice && !glides)) {
        currentPitch = n;
        targetPitch = n;
        delta = 0.0f;
        progress = 0.0f;
        remaining = 0.0f;
        gliding = 0;
        snapFlag = 0;
        return lastNote;
    }
    // Measured from the pitch reached so far, so a start in mid-glide continues without a jump;
    // progress 1 stands for this pitch and 0 for the note.
    delta = currentPitch - n;
    targetPitch = n;
    if (glides) {
        computeTiming();
        gliding = 1;
    } else {
        // Not a snap but a ramp of about 2 ms; gliding stays 0 so that retime leaves it alone.
        totalTime = shortestGlide;
        knee = shortestGlide;
        gliding = 0;
    }
    remaining = totalTime;
    progress = 1.0f;
    firstPhase = 1;
    return lastNote;
}

void DummyGlide::retime(float seconds) {
    glideTime = seconds;
    if (!gliding) return;
    const float x = progress;
    computeTiming();
    // Line and parabola meet at progress knee / totalTime, so the kept progress picks the phase
    // and that phase's formula is solved for remaining. Progress 0.25 with totalTime 0.4 and knee
    // 0.2 is below 0.5, so remaining becomes sqrt(0.08), about 0.283.
    if (x > knee / totalTime) {
        firstPhase = 1;
        remaining = totalTime * x;
    } else {
        firstPhase = 0;
        remaining = std::sqrt(x * 4.0f * knee * totalTime);
    }
}

void DummyGlide::tick() {
    if (!engine || engine->voiceCount.load() <= 0) return;
    remaining -= tickSeconds;
    if (firstPhase) {
        if (remaining >= knee) {
            progress = totalTime > 0.0f ? remaining / totalTime : 0.0f;
        } else {
            // The ease-out: a parabola over the last 2 * knee seconds that meets the line with
            // the same value and slope.
            firstPhase = 0;
            // The parabola's clock starts at 2 * knee: with knee 0.2, 0.199 left on the line
            // becomes 0.399.
            remaining = knee + remaining;
        }
    }
    // Tested again rather than in an else, so the tick that leaves the line already takes its
    // progress from the parabola.
    if (!firstPhase) {
        remaining = std::max(remaining, 0.0f);
        const float denominator = 4.0f * knee * totalTime;
        progress = denominator > 0.0f ? remaining * remaining / denominator : 0.0f;
    }
    currentPitch = progress * delta + targetPitch;
}

void DummyGlide::holdKey(int32_t key) {
    // A key already held keeps its place in the press order.
    if (key < 0 || key >= keyCount || keyNodes[key].index >= 0) return;
    KeyNode& node = keyNodes[key];
    node.index = key;
    node.previous = heldTail;
    node.next = nullptr;
    if (heldTail)
        heldTail->next = &node;
    else
        heldHead = &node;
    heldTail = &node;
}

void DummyGlide::releaseKey(int32_t key) {
    if (key < 0 || key >= keyCount || keyNodes[key].index < 0) return;
    KeyNode& node = keyNodes[key];
    if (node.previous)
        node.previous->next = node.next;
    else
        heldHead = node.next;
    if (node.next)
        node.next->previous = node.previous;
    else
        heldTail = node.previous;
    // Cleared last, because the unlinking above reads its links.
    node = KeyNode{};
}

bool DummyGlide::isHeld(int32_t key) const {
    return key >= 0 && key < keyCount && keyNodes[key].index >= 0;
}

int32_t DummyGlide::heldCount() const {
    int32_t n = 0;
    for (const KeyNode* node = heldHead; node; node = node->next)
        ++n;
    return n;
}

int32_t DummyGlide::newestHeldKey() const {
    // Once the newest key is released, this falls back to the one pressed before it.
    return heldTail ? heldTail->index : -1;
}

// Glide ----------------------------------------------------------------------------------------------

Glide::Glide(DummyGlide* shared) : dummy(shared) {
    const float pitch = shared ? shared->currentPitch : static_cast<float>(DummyGlide::resetNote);
    currentPitch = pitch;
    targetPitch = pitch;
}

void Glide::setPitch(float x) {
    currentPitch = x;
    targetPitch = x;
    // With no delta, tick stays on x whatever the shared progress is.
    delta = 0.0f;
}

void Glide::start(float target) {
    // currentPitch moves only at the next tick; if the shared glide snapped, its progress is 0 and
    // that tick lands on target.
    delta = currentPitch - target;
    targetPitch = target;
}

void Glide::tick() {
    const float p = dummy ? dummy->progress : 0.0f;
    currentPitch = p * delta + targetPitch;
}

} // namespace OV::HALVION
