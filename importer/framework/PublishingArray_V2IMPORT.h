// A publishing list whose rows hold one pointer each (not owned), set entry by entry: message 19
// with the entry index announces a changed entry. Owner-thread changes, as for the list.
#pragma once

#include "importer/framework/PublishingList_V2IMPORT.h"

#include <tuple>
#include <type_traits>

namespace OV::V2IMPORT::DESC {

template <class Row> class PublishingArray : public PublishingList<Row> {
    static_assert(std::tuple_size_v<Row> == 1 && std::is_pointer_v<std::tuple_element_t<0, Row>>,
                  "an array row is one pointer");

public:
    using Entry = std::tuple_element_t<0, Row>;

    struct EntryChangedData : ClonableMessageData<EntryChangedData> {
        explicit EntryChangedData(std::int64_t index) : index(index) {}
        std::int64_t index;
        std::int64_t second = 0;
    };

    Entry entry(std::size_t index) const { return std::get<0>(this->row(index)); }

    // An entry past the end first grows the array to index + 1 rows.
    void setEntry(std::size_t index, Entry pointer) {
        if (index >= this->size()) this->resize(index + 1);
        std::get<0>(this->rowForUpdate(index)) = pointer;
        const EntryChangedData data(static_cast<std::int64_t>(index));
        this->publish(eMessageEntryChanged, &data);
    }
};

} // namespace OV::V2IMPORT::DESC
