// Index-selecting descriptors: an integer that picks one entry of a list held elsewhere (the
// pages of a page container, the channels of a mixer). The descriptor owns its value table; the
// owner refills it on the importer's owner thread and the descriptor's range, default and steps
// follow, announced to the variables through its publisher.
#pragma once

#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/framework/InitDeInitObject_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

// The table of an index-selecting descriptor. It is never empty: a new one holds -2 "????"
// (entered by its descriptor), an initialised or reset one -1 "None" as its default.
class IndexSelectingType : public RegisteredIntType<int>, public TOOLS::InitDeInitObject<IndexSelectingType> {
public:
    explicit IndexSelectingType(std::int32_t withNone) : withNone_(withNone) {}

    void init() override;
    // Removes every value, then enters -1 "None" as the default.
    virtual void reset();
    // Removes every value, for an owner that enters its own list at once.
    void clearEntries() { clearValues(); }

    std::int32_t withNone() const { return withNone_; }

private:
    std::int32_t withNone_;
};

namespace DETAIL {
// Builds the table before the descriptor part that reads it.
struct IndexSelectingTableHolder {
    explicit IndexSelectingTableHolder(std::int32_t withNone);
    IndexSelectingType selectionTable;
};
} // namespace DETAIL

class IndexSelectingTypeVariableProperties
    : public TOOLS::InitDeInitObject<IndexSelectingTypeVariableProperties>,
      private DETAIL::IndexSelectingTableHolder,
      public RegisteredIntTypeVariableProperties<int> {
public:
    explicit IndexSelectingTypeVariableProperties(std::int32_t withNone);

    // Initialises the table (-1 "None") and follows it.
    void init() override;
    void deinit() override;

    IndexSelectingType& table() { return selectionTable; }
    const IndexSelectingType& table() const { return selectionTable; }

    // Called by the owner after it changed the table: range, default and steps are read again
    // (messages 21, 22) and the change is announced (message 13).
    void tableChanged();
    // Resets the table and follows it.
    void resetTable();
};

// The mixer's selected channel: its values are the mixer's channels.
class MixerSoundModuleSelectedChannelVariableProperties : public IndexSelectingTypeVariableProperties {
public:
    MixerSoundModuleSelectedChannelVariableProperties() : IndexSelectingTypeVariableProperties(0) {}
};

// A mixer channel's merged page selection: its values are the pages the channel shows.
class MergedChannelPagesVariableProperties : public IndexSelectingTypeVariableProperties {
public:
    MergedChannelPagesVariableProperties() : IndexSelectingTypeVariableProperties(0) {}
};

} // namespace OV::V2IMPORT::DESC
