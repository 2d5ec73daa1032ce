// The fourth knob position of the master section: a stack of two pages held by value, the knob page
// (a Saturn slot panel, shown at start) and the synced delay's note-value fields. Main thread.
#pragma once

#include "synth/panels/DelaySyncSubform_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <cstdint>

namespace OV::HALVION {

class FXDelayStackSubform : public ZGL::StackedForm, public HalvionInstrumentGetter {
public:
    static constexpr int32_t formId = 58;
    static constexpr int32_t knobPageFormId = Saturn2Subform::formId;
    static constexpr int32_t delayPageFormId = DelaySyncSubform::formId;
    static const char* className() { return "FXDelayStackSubform"; }
    static ZGL::Form* create() { return new FXDelayStackSubform; }

    FXDelayStackSubform() = default;
    ~FXDelayStackSubform() override;

    bool loadFromResource(int32_t id) override;
    bool readFromResource(GP::Stream& stream) override;
    // Once per change from closed to open: both pages get the stack's resources, are loaded and added.
    void open() override;
    void close() override;

    // Stores the instrument and gives it to both pages.
    void setInstrument(HalvionInstrument* value) override;
    // Whether the delay page is the shown one.
    bool showsDelayPage() const { return currentPage == &delayPage; }
    // The shown page's refresh.
    void refreshShownPage(uint32_t flags);

    Saturn2Subform knobPage;
    DelaySyncSubform delayPage;
    // The master section's tab the stack was last bound to (1000 none).
    int32_t boundTab = 1000;
};

} // namespace OV::HALVION
