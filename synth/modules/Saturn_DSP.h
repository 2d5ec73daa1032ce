// Saturn slots: the modulation destination of one synth parameter. A slot holds the parameter's base
// value, up to three modulation sub-slots (source, amount, mode, mute) and a range mapping, and turns
// them into the per-voice value that a module, a modulation source or a section smoother reads.
//
// Threads: the user-interface thread (or the engine-state reader) edits the stored fields through the
// setters, which store first and then raise the matching byte of `changedFlags` with an atomic OR.
// The audio thread evaluates: it takes the whole change word with an atomic exchange, copies sources
// and activity into its live fields and chooses the kernel again. Amounts, base, range and the mode
// kind are single stores that the audio side reads directly. Evaluation never locks, allocates or
// branches per sub-slot.
#pragma once

#include "gp/Shared_GP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/TaggedList_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <atomic>
#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

// The range mapping of a slot: result = min(upper, max(lower, offset + scale * x)).
struct SaturnRange {
    float offset, scale, lower, upper;
    bool operator==(const SaturnRange&) const = default;
};

// The stored data of a slot and its record in the engine-state stream. Hand-over blocks hold slots
// in this form.
class SaturnData {
public:
    static constexpr int32_t maxSlots = 3;
    static constexpr uint32_t recordVersion = 4;
    // Bytes of `changedFlags`.
    static constexpr uint32_t kernelChanged = 0x1;
    static constexpr uint32_t slotChanged(int32_t k) { return 0x100u << (8 * k); }
    static constexpr uint32_t everythingChanged = 0x01010101;

    SaturnData() = default;
    SaturnData(const SaturnData&) = delete;
    SaturnData& operator=(const SaturnData&) = delete;
    virtual ~SaturnData() = default;

    // Writes the record; true while the stream is good.
    virtual bool writeState(OV::GP::Stream& stream);
    // Reads a record and returns its version, or 0 when the stream did not hold a whole record (the
    // slot is then unchanged). The range is read only when `rangeStored` is set; the parameter id
    // stored in the record is dropped, so the binding stays.
    virtual uint32_t readState(OV::GP::Stream& stream, int32_t origin);
    // Copies the settings of `other` (not the base value) and marks everything changed.
    virtual void copyFrom(const SaturnData& other);
    // Amount of sub-slot k, clamped to [-1, 1]. The audio side reads amounts directly.
    virtual void setSlotAmount(int32_t k, float amount);

    void markChanged(uint32_t bits) { changedFlags.fetch_or(bits, std::memory_order_release); }

    // Byte 0: the kernel must be chosen again; byte k+1: sub-slot k changed.
    std::atomic<uint32_t> changedFlags{kernelChanged};
    // Sub-slots in use, 0 to 3.
    OV::GP::Shared<uint32_t> slotCount = maxSlots;
    // The parameter whose stored value is the base value; negative: the slot's own `base`.
    OV::GP::Shared<int32_t> parameterId = -1;
    OV::GP::Shared<int32_t> slotSource[maxSlots] = {-1, -1, -1};
    OV::GP::Shared<uint8_t> slotMute[maxSlots] = {};
    OV::GP::Shared<int32_t> slotMode[maxSlots] = {};
    OV::GP::Shared<uint8_t> off = 0;
    OV::GP::Shared<uint8_t> rangeStored = 0;
    alignas(16) OV::GP::Shared<float> offValue[4] = {};
    alignas(16) OV::GP::Shared<float> base[4] = {};
    alignas(16) OV::GP::Shared<float> slotAmount[4] = {};
    // No change flag: the audio side reads the range directly.
    void setRange(float offsetValue, float scaleValue, float lowerValue, float upperValue);
    void setRange(const SaturnRange& r) { setRange(r.offset, r.scale, r.lower, r.upper); }

    // result = min(upper, max(lower, offset + scale * x))
    OV::GP::Shared<float> offset = 0.0f;
    OV::GP::Shared<float> scale = 1.0f;
    OV::GP::Shared<float> lower = 0.0f;
    OV::GP::Shared<float> upper = 1.0f;

    // One parsed record, for owners that read a whole record of their own before applying any of it.
    struct Record {
        uint32_t version = 0;
        float offset = 0.0f, scale = 1.0f, lower = 0.0f, upper = 1.0f;
        float amount[maxSlots] = {};
        int32_t source[maxSlots] = {-1, -1, -1};
        uint8_t mute[maxSlots] = {};
        int32_t mode[maxSlots] = {};
        uint8_t off = 0;
        bool hasOff = false;
    };

    // Parses one record; false when the stream ran out or failed.
    bool readRecord(OV::GP::Stream& stream, Record& record) const;

protected:
    // Stores everything of the record but the sub-slots.
    void storeRecordSettings(const Record& record);
    // Copies the settings of `other` but the sub-slots and the base value, which owners keep in step
    // with the parameter themselves.
    void copySettingsFrom(const SaturnData& other);
};

// A slot's base form with a per-voice offset input (the form evaluateTaken takes inline for such a
// slot) for the lane groups of one tick: base, offset, scale and range loaded once, each group adding
// its own offset inputs as evaluateTaken adds them. `input` is null for a slot in another form.
struct SaturnOffsetForm {
    const float* input = nullptr;
    OV::DSP::Float4 base, offset, scale, lower, upper;

    OV::DSP::Float4 operator()(int32_t group) const {
        OV::DSP::Float4 d = base;
        d += OV::DSP::Float4::loadUnaligned(input + group * 4);
        return OV::DSP::clamp(offset + scale * d, lower, upper);
    }
};

class Saturn : public SaturnData {
public:
    // Kernel numbers: 9 yields the base value, 14 the off value.
    static constexpr int32_t baseKernel = 9;
    static constexpr int32_t offKernel = 14;

    Saturn() = default;
    ~Saturn() override = default;

    // Editing side ---------------------------------------------------------------------------------

    // Binds the slot once, at the owner's initialisation.
    void setup(EngineContext* owner, int32_t parameter, int32_t count);
    // Binds the slot to the id whose base value Saturn slot (owner, index, slot) is, with that row's
    // sub-slot count.
    void bind(EngineContext* owner, SaturnOwner saturn, int32_t index = 0, int32_t slot = 0);
    virtual void setSlotMute(int32_t k, bool mute, bool force = false);
    // A negative id clears `base`.
    virtual void setParameterId(int32_t id);
    virtual void setBaseValue(float value);
    // Clamps the source to [-2, 33] and keeps the instrument's use counters of sources 0-7 exact.
    // Returns false when the source was refused (only macros are accepted and it is none).
    virtual bool setSlotSource(int32_t k, int32_t source);
    void setSlotMode(int32_t k, int32_t mode, bool force = false);
    void setSlotAmount(int32_t k, float amount) override;
    void clearSlots();
    void setAllMutes(bool mute);
    void setOff(bool value);
    // setOff without change flag and refresh, for the owner's initialisation.
    void storeOff(bool value) { off.store(value ? 1 : 0); }
    void setRangeStored(bool value) { rangeStored.store(value ? 1 : 0); }
    // A per-voice array (64 floats) added before the range mapping, or null.
    void setOffsetInput(const float* input) { offsetInput = input; }
    bool hasSource() const;
    // The instrument's stored value of the bound parameter, or base[0] when unbound.
    float baseValue() const;
    // ARGB colour of sub-slot k for the editor.
    uint32_t slotColor(int32_t k) const;

    // Applies every setting of `other` through the setters.
    void copyFrom(const SaturnData& other) override;
    uint32_t readState(OV::GP::Stream& stream, int32_t origin) override;
    // Applies a record readRecord parsed, as readState does after parsing it.
    void applyRecord(const Record& record, int32_t origin);

    // Audio side -----------------------------------------------------------------------------------

    // The slot's value for the four voices of lane group 0-15. Most slots have no live sub-slot and
    // no pending change: their value is the base through the range, inline at the caller.
    OV::DSP::Float4 evaluate(int32_t group) {
        applyChanges();
        return evaluateTaken(group);
    }
    // evaluate() for an owner that took the slot's changes (applyChanges) earlier in the same tick:
    // one load of the change word per tick instead of one per group.
    OV::DSP::Float4 evaluateTaken(int32_t group) {
        if (fourVoiceKernel != baseKernel) return evaluateSlots(group);
        OV::DSP::Float4 d = base[0].load();
        if (offsetInput) d += OV::DSP::Float4::loadUnaligned(offsetInput + group * 4);
        return OV::DSP::clamp(offset.load() + scale.load() * d, lower.load(), upper.load());
    }
    // The offset form of evaluateTaken as of now, or one without input when the slot has no offset
    // input or live sub-slots.
    SaturnOffsetForm offsetForm() const {
        SaturnOffsetForm form;
        if (fourVoiceKernel != baseKernel || !offsetInput) return form;
        form.input = offsetInput;
        form.base = base[0].load();
        form.offset = offset.load();
        form.scale = scale.load();
        form.lower = lower.load();
        form.upper = upper.load();
        return form;
    }
    // Whether evaluate() gives every lane group the same four values (the base or the off value,
    // no offset input), as of the last applyChanges.
    bool sameForEveryGroup() const {
        return (fourVoiceKernel == baseKernel || fourVoiceKernel == offKernel) && !offsetInput;
    }
    // The same value for one voice 0-63, always with the plain kernels.
    float evaluateVoice(int32_t voice);
    // Takes the change word and, when it was set, re-syncs the changed sub-slots and the kernel.
    // A load that sees 0 stands for the exchange that finds 0, which keeps the common case free of
    // a locked instruction and of a call.
    void applyChanges() {
        if (changedFlags.load(std::memory_order_relaxed) != 0) takeChanges();
    }

    // Engine binding; null for a slot that is not bound (no sources, no instrument).
    EngineContext* engine = nullptr;
    // 0-8, derived from the sub-slot modes on the editing side.
    OV::GP::Shared<int32_t> modeKind = 0;
    const float* offsetInput = nullptr;
    // Evaluation formula 0-14, chosen on the audio side.
    int32_t kernel = baseKernel;
    // The sub-slot that can scale the others: slotCount - 1.
    OV::GP::Shared<uint32_t> scalerSlot = 2;
    int32_t liveSource[maxSlots] = {-1, -1, -1};
    uint8_t liveActive[maxSlots] = {};
    // 0: only the macros 13-20 (or no source) may be assigned.
    uint8_t acceptAnySource = 1;

protected:
    // Kernel of the four-voice form that only ModulationOnlySaturn selects.
    static constexpr int32_t productKernel = 15;

    virtual void syncSlot(int32_t k);
    virtual void selectKernel();
    void takeChanges();
    void refresh(uint32_t bits, int32_t origin = originAnyThread) const;
    InstrumentServices* instrumentOrNull() const { return engine ? engine->instrument : nullptr; }
    void recomputeModeKind();
    // Applies amount, source, mode and mute of every sub-slot through the setters.
    void applyRecordSlots(const int32_t* sources, const float* amounts, const uint8_t* mutes,
                          const int32_t* modes);

    // Audio side: the per-voice values each sub-slot contributes (silent when inactive) and the
    // kernel of the four-voice form.
    const float* liveValues[maxSlots] = {EngineContext::silentLanes(), EngineContext::silentLanes(),
                                         EngineContext::silentLanes()};
    int32_t fourVoiceKernel = baseKernel;

private:
    // evaluate() for slots with live sub-slots, a product or the off value, changes applied.
    OV::DSP::Float4 evaluateSlots(int32_t group);
    OV::DSP::Float4 evaluateProduct(int32_t group) const;
};

// A slot's values for the lane groups of one tick: the slot takes its changes once, and a slot that
// gives every group the same values is evaluated once.
class SaturnTickValues {
public:
    explicit SaturnTickValues(Saturn& slot) : saturn(slot) {
        saturn.applyChanges();
        shared = saturn.sameForEveryGroup();
        if (shared) value = saturn.evaluateTaken(0);
    }
    OV::DSP::Float4 operator()(int32_t group) const { return shared ? value : saturn.evaluateTaken(group); }
    // Whether every group gets the same values this tick, and those values.
    bool sameForEveryGroup() const { return shared; }
    OV::DSP::Float4 sharedValue() const { return value; }

private:
    Saturn& saturn;
    bool shared = false;
    OV::DSP::Float4 value;
};

// A Saturn slot that converts older stored records differently: a record from before version 2 (or a
// version-2 record outside a version-3 or later engine state) with an unmuted source on sub-slot 0
// moves the base value into that sub-slot's amount.
class OrSaturn : public Saturn {
public:
    uint32_t readState(OV::GP::Stream& stream, int32_t origin) override;
};

// A slot without a base value of its own whose value is the product of its sources: 1 without
// sources, the value of sub-slot 0's source alone, or the product of both sources. Motion-slot
// sources of the LFO type are made unipolar first.
class ModulationOnlySaturn : public Saturn {
public:
    uint32_t readState(OV::GP::Stream& stream, int32_t origin) override;
    void setSlotMute(int32_t k, bool mute, bool force = false) override;
    void setParameterId(int32_t id) override;
    bool setSlotSource(int32_t k, int32_t source) override;
    void setSlotAmount(int32_t k, float amount) override;
    void setBaseValue(float value) override;

    // Bit k: sub-slot k (0 or 1) holds an unmuted motion-slot source 4-7.
    uint32_t productSlots = 0;

protected:
    void selectKernel() override;

private:
    friend class Saturn;
    void applyProductDefaults();

    // Audio side: the per-voice factors of sub-slots 0 and 1 (ones without a live source).
    const float* productValues[2] = {nullptr, nullptr};
};

// A hand-over block of N Saturn data records: the ReadData of a module whose slots cross to the
// audio thread through an AtomicReader. The records are plain SaturnData, so building and editing
// blocks never touches the instrument's use counters; applying a block to the live slots does.
template <int N> struct SaturnReadData : TaggedListNode {
    SaturnData slots[N];

    void copyFrom(const SaturnReadData& other) {
        for (int i = 0; i < N; ++i)
            slots[i].copyFrom(other.slots[i]);
    }
};

} // namespace OV::HALVION
