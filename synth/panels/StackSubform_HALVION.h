// The stacked centre area: nine pages held by value, one shown at a time (global, routing, key tracking,
// pitch, voicing, envelope, stepper, performer, LFO), chosen by form id. Registered as "StackSubform".
// Main thread.
#pragma once

#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/LFOSubform_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <cstdint>

namespace OV::HALVION {

class StackSubform : public ZGL::StackedForm {
public:
    static constexpr int32_t formId = 24;
    static const char* className() { return "StackSubform"; }
    static ZGL::Form* create() { return new StackSubform; }
    // The pages in the order they are added, with their form ids; the pitch page shows first.
    enum Page : int32_t {
        global,
        routing,
        keyTracking,
        pitch,
        voicing,
        envelope,
        stepper,
        performer,
        lfo,
        pageCount
    };
    static constexpr int32_t pageFormIds[pageCount] = {22, 1, 25, 49, 17, 45, 33, 23, 32};
    static constexpr Page firstShownPage = pitch;

    StackSubform() = default;
    // Closes every page, then the members go, the LFO page first.
    ~StackSubform() override;

    // The stack's own record: its size and resizing.
    bool loadFromResource(int32_t id) override;
    bool readFromResource(GP::Stream& stream) override;
    // Once per change from closed to open: the pages get the stack's resources, are loaded and added.
    void open() override;
    // The pages close and leave the stack.
    void close() override;

    // The member panel of a page.
    ZGL::Form& page(Page p);

private:
    // The members in their declared order.
    GlobalSubform globalPage;
    FlowSubform flowPage;
    KTRSubform keyTrackingPage;
    PitchSubform pitchPage;
    VoiceSubform voicePage;
    EnvelopeSubform envelopePage;
    PerformerSubform performerPage;
    StepperSubform stepperPage;
    LFOSubform lfoPage;
};

} // namespace OV::HALVION
