// The Delay1 times' names by index and their reading back into the module.
#include "importer/descriptors/Delay1NumVariableProperties_V2IMPORT.h"

#include "importer/model/InternalEffectModules_V2IMPORT.h"

namespace OV::V2IMPORT::DESC::DETAIL {

Delay1NumVariableProperties::Delay1NumVariableProperties(std::int32_t index) : index_(index) {
    createPublisher();
    switch (index_) {
    case 1:
        // Each key is the length of its text, so a changed wording needs a changed key: "Numerator
        // Left" has 14 characters, "Numerator Right" 15.
        names[4] = "NumL";
        names[6] = "NumerL";
        names[8] = "Numer. L";
        names[14] = "Numerator Left";
        break;
    case 2:
        names[4] = "NumR";
        names[6] = "NumerR";
        names[8] = "Numer. R";
        names[15] = "Numerator Right";
        break;
    case 3:
        names[4] = "DenL";
        names[6] = "DenomL";
        names[8] = "Denom. L";
        names[16] = "Denominator Left";
        break;
    case 4:
        names[4] = "DenR";
        names[6] = "DenomR";
        names[8] = "Denom. R";
        names[17] = "Denominator Right";
        break;
    default:
        break;
    }
    format = "%.0f";
}

// Although const, this writes to the module through owner_, so a read has an effect beyond the
// value returned.
bool Delay1NumVariableProperties::readValue(std::int32_t& value, GP::Stream& stream,
                                            std::int32_t storedVersion) const {
    (void)storedVersion;
    value = stream.readInt32();
    // owner_ is null until setOwner is called. A failed read also leaves the module untouched, yet
    // returns true, so only the stream shows the failure.
    if (!owner_ || stream.hasFailed()) return true;
    if (index_ == 2) {
        owner_->numeratorRightValue = value;
        // The mark is kept apart because any 32-bit number may have been read, so none could mean
        // "not read".
        owner_->numeratorRightRead = true;
    } else if (index_ == 4) {
        owner_->denominatorRightValue = value;
        owner_->denominatorRightRead = true;
    }
    return true;
}

} // namespace OV::V2IMPORT::DESC::DETAIL
