// Index-selecting descriptors and their tables; run on the importer's owner thread.
#include "importer/descriptors/IndexSelectingTypeVariableProperties_V2IMPORT.h"

#include "importer/descriptors/SpecialValueNames_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Keeps a descriptor's range, default and steps in line with the value table it owns. Construction
// enters a placeholder, init() and resetTable() go back to the single -1 entry, and an owner that
// refills the table itself must call tableChanged() afterwards, because the descriptor holds
// copies.
void IndexSelectingType::init() {
    reset();
    TOOLS::InitDeInitObject<IndexSelectingType>::init();
}

void IndexSelectingType::reset() {
    clearValues();
    addValue(-1, IndexSelectingSpecialNames::instance().none, true);
}

DETAIL::IndexSelectingTableHolder::IndexSelectingTableHolder(std::int32_t withNone)
    : selectionTable(withNone) {
    selectionTable.prepared = true;
    // Entered before the descriptor base reads the table, which therefore starts with range
    // -2..-2, default -2 and 0 steps.
    selectionTable.addValue(-2, IndexSelectingSpecialNames::instance().unknown, true);
}

IndexSelectingTypeVariableProperties::IndexSelectingTypeVariableProperties(std::int32_t withNone)
    : DETAIL::IndexSelectingTableHolder(withNone), RegisteredIntTypeVariableProperties<int>(&selectionTable) {
    createPublisher();
}

void IndexSelectingTypeVariableProperties::init() {
    selectionTable.init();
    tableChanged();
    TOOLS::InitDeInitObject<IndexSelectingTypeVariableProperties>::init();
}

void IndexSelectingTypeVariableProperties::deinit() {
    selectionTable.deinit();
    TOOLS::InitDeInitObject<IndexSelectingTypeVariableProperties>::deinit();
}

void IndexSelectingTypeVariableProperties::tableChanged() {
    if (!selectionTable.isValid()) return; // the table's own operations never leave it empty
    hasDefault = false;
    setRange(selectionTable.minimum(), selectionTable.maximum(), AB::eThreadImmediate);
    defaultValue = selectionTable.defaultValue();
    hasDefault = true;
    // Counts entries, not the span of values: entries -1, 0 and 5 give the range -1..5 but 2
    // steps.
    setSteps(static_cast<std::int32_t>(selectionTable.count()) - 1);
    stepKind = 1;
    choiceKind = selectionTable.count() == 2 ? 1 : 2;
    // Comes last, so that a reader reacting to it finds range, default and steps already matching
    // the table.
    announceChange(AB::eThreadCurrent);
}

void IndexSelectingTypeVariableProperties::resetTable() {
    selectionTable.reset();
    tableChanged();
}

} // namespace OV::V2IMPORT::DESC
