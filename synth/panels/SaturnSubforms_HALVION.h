// The Saturn slot panels: a base-parameter knob or fader with one to three sub-slots, each a source label
// and an amount knob, with peak marks where the modulation leaves the range, and either rings around the
// knob (Saturn1Subform .. Saturn3Subform) or bars beside the fader (the fader classes) that draw where the
// modulation takes the value. Main thread.
#pragma once

#include "synth/panels/SaturnBaseSubform_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class LabelControl;
}

namespace OV::HALVION {

class FaderSaturnIndicator;

// A panel whose base parameter is edited by one selector, the main control.
class SaturnSelectorBaseSubform : public SaturnBaseSubform {
public:
    using SaturnBaseSubform::SaturnBaseSubform;

    // Also binds the main control to the slot's parameter id.
    void attachSaturn(std::optional<ModulationSlotKey> key) override;
    // The main control's default value.
    float defaultValue() const override;
    // The main control on the parameter bit (repainted on a full refresh).
    void refresh(uint32_t flags) override;

    ZGL::SelectorControl* mainSelector = nullptr;
    // The main control on the slot's parameter; unbound while the slot has none.
    ParameterAttachment mainAttachment;

protected:
    void setUp() override;
    // The slot's parameter id; -1 for none or before attachment.
    int32_t parameterId() const;

private:
    void bindMainSelector();
};

// The peak marks of a panel: per sub-slot a low and a high label, lit while the modulation takes the
// value below 0 or above 1, in the picture of the source's kind.
template <typename FormT> class PeakSelector {
public:
    explicit PeakSelector(FormT* owner) : form(owner) {}
    virtual ~PeakSelector() = default;

    ZGL::LabelControl* lowPeakLabels[SaturnBaseSubform::maxSubSlots] = {};
    ZGL::LabelControl* highPeakLabels[SaturnBaseSubform::maxSubSlots] = {};
    // Envelope, motion, macro, key group, muted.
    int32_t lowPictures[5] = {};
    int32_t highPictures[5] = {};

protected:
    FormT* form = nullptr;
};

class SaturnPeakSelectorSubform : public SaturnSelectorBaseSubform,
                                  public PeakSelector<SaturnPeakSelectorSubform> {
public:
    // The knob panels' peak pictures and the fader panels'.
    static constexpr int32_t knobPeakPictures[5] = {85, 86, 87, 89, 84};
    static constexpr int32_t faderPeakPictures[5] = {96, 97, 98, 99, 94};

    SaturnPeakSelectorSubform(const SaturnLayout& controls, const int32_t (&peakPictures)[5]);

    // Peak marks, then the fader bars of the fader panels.
    void refresh(uint32_t flags) override;

    // The fader panels' bars beside the fader, per sub-slot; none in the knob panels.
    FaderSaturnIndicator* indicators[maxSubSlots] = {};

protected:
    void setUp() override;
};

// The knob panels: per sub-slot three display-only rings around the main knob.
class SaturnKnobBaseSubform : public SaturnPeakSelectorSubform {
public:
    // Per sub-slot the ring pictures: envelope, motion, macro, key group, muted.
    SaturnKnobBaseSubform(const SaturnLayout& controls, const int32_t (&pictures)[15]);

    void refresh(uint32_t flags) override;

    ZGL::SelectorControl* arcA[maxSubSlots] = {};
    ZGL::SelectorControl* arcB[maxSubSlots] = {};
    ZGL::SelectorControl* arcC[maxSubSlots] = {};
    int32_t knobPictures[15] = {};

protected:
    void setUp() override;
};

class Saturn1Subform : public SaturnKnobBaseSubform {
public:
    static constexpr int32_t formId = 26;
    static const char* className() { return "Saturn1Subform"; }
    static ZGL::Form* create() { return new Saturn1Subform; }
    Saturn1Subform();
};

class Saturn2Subform : public SaturnKnobBaseSubform {
public:
    static constexpr int32_t formId = 27;
    static const char* className() { return "Saturn2Subform"; }
    static ZGL::Form* create() { return new Saturn2Subform; }
    Saturn2Subform();
};

// Registered as "SaturnSubform".
class Saturn3Subform : public SaturnKnobBaseSubform {
public:
    static constexpr int32_t formId = 19;
    static const char* className() { return "SaturnSubform"; }
    static ZGL::Form* create() { return new Saturn3Subform; }
    Saturn3Subform();
};

class SaturnFaderSubform : public SaturnPeakSelectorSubform {
public:
    static constexpr int32_t formId = 50;
    static const char* className() { return "SaturnFaderSubform"; }
    static ZGL::Form* create() { return new SaturnFaderSubform; }
    SaturnFaderSubform();
};

class SaturnFaderOrSubform : public SaturnPeakSelectorSubform {
public:
    static constexpr int32_t formId = 55;
    static const char* className() { return "SaturnFaderOrSubform"; }
    static ZGL::Form* create() { return new SaturnFaderOrSubform; }
    SaturnFaderOrSubform();
};

class SaturnOrSubform : public SaturnPeakSelectorSubform {
public:
    static constexpr int32_t formId = 47;
    static const char* className() { return "SaturnOrSubform"; }
    static ZGL::Form* create() { return new SaturnOrSubform; }
    SaturnOrSubform();

protected:
    // The main fader's double-click sets its default value.
    void setUp() override;
};

} // namespace OV::HALVION
