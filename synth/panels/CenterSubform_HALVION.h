// The centre area: the page stack and the modulators' tab row above it. The page shown follows the
// instrument's selected modulation page (the global, routing, key-tracking, pitch and voicing pages, an
// envelope's page, or a motion slot's page of its type). Registered as "CenterSubform". Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class StackSubform;

class CenterSubform : public FormBase {
public:
    static constexpr int32_t formId = 2;
    static constexpr int32_t stackId = 35;
    static constexpr int32_t tabRowId = 34;
    // The instrument's selected page or picked source changed.
    static const char* className() { return "CenterSubform"; }
    static ZGL::Form* create() { return new CenterSubform; }

    // The stack's page for a selected modulation page (0-13) and the refresh bits its showing adds; form
    // id -1 for a page that changes nothing (above 13, or a motion slot of no known type).
    struct Shown {
        int32_t formId = -1;
        uint32_t addedBits = 0;
    };
    Shown pageFor(int32_t selectedPage) const;

    // Kept, and handed to the stack's pages and the tab row.
    void setInstrument(HalvionInstrument* value) override;
    // With the page bits: the selected page shows (the key-tracking page in the view its page names),
    // and the shown page is refreshed with the bits its showing adds and bit 8; the tab row with the
    // flags given.
    void refresh(uint32_t flags) override;
    // While a modulation source is picked for assigning, a right press or double-click anywhere in the
    // area drops it and is consumed.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;

    StackSubform* stack = nullptr;
    FormBase* tabRow = nullptr;

protected:
    void setUp() override;
    // The panel of the stack's shown page; null for a plain page.
    FormBase* shownPage() const;
    int32_t shownFormId = -1;
};

} // namespace OV::HALVION
