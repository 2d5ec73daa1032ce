// The filter container.
#include "synth/panels/FiltersSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

namespace OV::HALVION {

namespace {

// Cut-off, bandwidth and resonance of each filter.
constexpr ParameterId knobParameters[2][3] = {
    {ParameterId::filter1Cutoff, ParameterId::filter1Bandwidth, ParameterId::filter1Resonance},
    {ParameterId::filter2Cutoff, ParameterId::filter2Bandwidth, ParameterId::filter2Resonance}};

} // namespace

void FiltersSubform::setUp() {
    // The position in filterPanelIds decides which filter a panel edits, as setInstrument passes
    // the same n to setFilterIndex.
    for (int32_t n = 0; n < 2; ++n)
        filters[n] = findChildPanel<FiltermodulSubform>(filterPanelIds[n], FiltermodulSubform::className());
    mixPanel = findChildPanel<SaturnFaderSubform>(mixPanelId, SaturnFaderSubform::className());
    // Gives the panels just found their index and slots, even if the instrument was set earlier.
    setInstrument(instrument);
}

void FiltersSubform::setInstrument(HalvionInstrument* value) {
    FormBase::setInstrument(value);
    for (int32_t n = 0; n < 2; ++n) {
        FiltermodulSubform* filter = filters[n];
        if (filter == nullptr) continue;
        // Comes before the null test on the instrument, so each panel has its switch text and
        // parameters even without one.
        filter->setFilterIndex(n);
        if (value == nullptr) continue;
        // The order must match the columns of knobParameters. A swapped pair would make a knob
        // edit another knob's parameter.
        SaturnBaseSubform* knobs[3] = {filter->cutoffPanel, filter->bandwidthPanel, filter->resonancePanel};
        for (int32_t k = 0; k < 3; ++k)
            if (knobs[k] != nullptr) knobs[k]->attachSaturn(ModulationSlotKey::of(knobParameters[n][k]));
    }
    // The crossfade belongs to both filters together, so its slot is attached once, outside the
    // loop.
    if (mixPanel != nullptr && value != nullptr)
        mixPanel->attachSaturn(ModulationSlotKey::of(ParameterId::filterCrossfade));
}

} // namespace OV::HALVION
