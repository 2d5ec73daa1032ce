// The synced delay's four note-value fields (left and right numerator and denominator) of one master
// effect; the denominator fields hold an index into the delay's denominators and show the denominator.
// Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>

namespace OV::ZGL {
class ValueEditControl;
}

namespace OV::HALVION {

// The denominators a synced delay's denominator index chooses.
inline constexpr std::array<int32_t, 8> syncDelayDenominators = {1, 2, 4, 8, 12, 16, 24, 32};

class DelaySyncSubform : public FormBase {
public:
    static constexpr int32_t formId = 59;
    static constexpr int32_t leftNumeratorId = 16;
    static constexpr int32_t leftDenominatorId = 17;
    static constexpr int32_t rightNumeratorId = 18;
    static constexpr int32_t rightDenominatorId = 19;
    static const char* className() { return "DelaySyncSubform"; }
    static ZGL::Form* create() { return new DelaySyncSubform; }

    // The master section's tab the fields serve: 0 effect 1, 1 effect 2, 2 the equalizer (nothing).
    // Binds the fields to that effect's sync parameters (unbound on the equalizer's tab).
    void setTab(int32_t value);
    int32_t servedTab() const { return tab; }

    // Each field's new number is an edit of the served effect's sync parameter (its attachment), which
    // then asks for a refresh of the settings; 0x8: the four fields from the served effect's sync
    // settings. Nothing on the equalizer's tab.
    void refresh(uint32_t flags) override;

    // Left numerator, left denominator, right numerator, right denominator.
    ZGL::ValueEditControl* fields[4] = {};
    ParameterAttachment fieldAttachments[4];

protected:
    void setUp() override;

private:
    void bindFields();

    int32_t tab = 1000;
};

} // namespace OV::HALVION
