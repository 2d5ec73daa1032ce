// The synced delay's note-value fields.
#include "synth/panels/DelaySyncSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "synth/params/SectionLayout_HALVION.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <algorithm>
#include <string>

namespace OV::HALVION {

namespace {

// Serves four number fields with one master effect's delay sync settings at a time. setUp() finds
// the controls, and bindFields() ties them to the parameters of the chosen tab. Edits leave
// through the attachments and request a refresh, and refresh() writes the engine's numbers back.
// The order of these ids is the field index used throughout.
constexpr int32_t fieldIds[4] = {DelaySyncSubform::leftNumeratorId, DelaySyncSubform::leftDenominatorId,
                                 DelaySyncSubform::rightNumeratorId, DelaySyncSubform::rightDenominatorId};

bool isDenominator(int32_t field) {
    return field == 1 || field == 3;
}

} // namespace

void DelaySyncSubform::setUp() {
    // A missing control leaves its pointer null and gets no edit handler; refresh() skips it.
    for (int32_t f = 0; f < 4; ++f) {
        fields[f] = nullptr;
        if (!findControlOfType(fields[f], fieldIds[f])) {
            traceMissing(fieldIds[f], "ValueEdit");
            continue;
        }
        if (isDenominator(f)) {
            // A denominator field counts through table indices, 0 to 7 for the eight entries, not
            // through the denominators themselves.
            fields[f]->setMinimum(ZGL::Value(0, ZGL::Value::IntType));
            fields[f]->setMaximum(
                ZGL::Value(static_cast<int32_t>(syncDelayDenominators.size()) - 1, ZGL::Value::IntType));
        }
        // The effect's sync settings are read back from the engine after every edit.
        fieldAttachments[f].onEdited([this] {
            if (instrument != nullptr) instrument->markForRefresh(refreshSettings, 0);
        });
    }
    bindFields();
}

void DelaySyncSubform::setTab(int32_t value) {
    tab = value;
    bindFields();
}

void DelaySyncSubform::bindFields() {
    const bool effect = tab == 0 || tab == 1;
    // The effect's four sync settings in the fields' order: left numerator and denominator, right ones.
    const size_t first = tab == 1 ? 4 : 0;
    // Effect 2's parameters follow effect 1's four, so its right numerator, field 2, is entry 4 +
    // 2 = 6.
    for (int32_t f = 0; f < 4; ++f)
        attachNumberField(fieldAttachments[f], effect ? fields[f] : nullptr,
                          masterEffectSyncParameters[first + static_cast<size_t>(f)],
                          isDenominator(f) ? syncDenominatorToValue : syncNumeratorToValue);
}

void DelaySyncSubform::refresh(uint32_t flags) {
    // The tab test also guards the array index below, since tab starts at 1000.
    if ((flags & refreshSettings) == 0 || instrument == nullptr || (tab != 0 && tab != 1)) return;
    const SectionStates::DelaySync sync = views()->sectionStates().masterEffectSync[tab];
    const int32_t numbers[4] = {sync.numerator[0], sync.denominatorIndex[0], sync.numerator[1],
                                sync.denominatorIndex[1]};
    for (int32_t f = 0; f < 4; ++f) {
        if (fields[f] == nullptr) continue;
        fields[f]->setValue(ZGL::Value(numbers[f], ZGL::Value::IntType), false, 0, nullptr, true);
        if (isDenominator(f)) {
            const auto index = static_cast<size_t>(
                std::clamp(numbers[f], 0, static_cast<int32_t>(syncDelayDenominators.size()) - 1));
            // Set after the value, so index 3 reads as 8; the clamp keeps the lookup inside the
            // table.
            fields[f]->setText(std::to_string(syncDelayDenominators[index]));
        }
    }
}

} // namespace OV::HALVION
