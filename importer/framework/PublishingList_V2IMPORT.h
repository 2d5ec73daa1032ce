// A table of rows whose every change is announced to subscribers: 14 a row inserted, 15 a row
// removed, 16 a row changed, each with the row index. Rows are std::tuple values owned by the list;
// new rows are value-initialised (numbers 0, flags false, strings empty). Changes are made on the
// importer's owner thread and published with mode 0, so they are posted if made elsewhere.
#pragma once

#include "importer/framework/Publisher_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

template <class Row> class PublishingList : public Publisher {
public:
    struct RowInsertionData : ClonableMessageData<RowInsertionData> {
        explicit RowInsertionData(std::int64_t index) : index(index) {}
        std::int64_t index;
    };
    struct RowRemovalData : ClonableMessageData<RowRemovalData> {
        explicit RowRemovalData(std::int64_t index) : index(index) {}
        std::int64_t index;
    };
    struct RowChangedData : ClonableMessageData<RowChangedData> {
        explicit RowChangedData(std::int64_t index) : index(index) {}
        std::int64_t index;
    };

    using Publisher::publish;

    PublishingList() = default;
    // Every row goes from the last to the first, each removal announced, before the publisher part.
    ~PublishingList() override {
        while (!rows_.empty())
            removeRow(rows_.size() - 1);
    }

    std::size_t size() const { return rows_.size(); }
    const Row& row(std::size_t index) const { return *rows_.at(index); }

    // Inserts a default row before index (index == size appends); false when index is past the end.
    bool insertRow(std::size_t index) { return insertRow(Row{}, index); }
    bool insertRow(const Row& value, std::size_t index) {
        if (index > rows_.size()) return false;
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::make_unique<Row>(value));
        const RowInsertionData data(static_cast<std::int64_t>(index));
        publish(eMessageRowInserted, &data);
        return true;
    }

    // False when there is no such row.
    bool removeRow(std::size_t index) {
        if (index >= rows_.size()) return false;
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
        const RowRemovalData data(static_cast<std::int64_t>(index));
        publish(eMessageRowRemoved, &data);
        return true;
    }

    // A row past the end first grows the list to index + 1 rows.
    void setRow(std::size_t index, const Row& value) {
        if (index >= rows_.size()) resize(index + 1);
        *rows_[index] = value;
        const RowChangedData data(static_cast<std::int64_t>(index));
        publish(eMessageRowChanged, &data);
    }

    // One row at a time at the end, each announced before the next, so every message names the row
    // that was then the last.
    void resize(std::size_t count) {
        while (rows_.size() < count)
            insertRow(rows_.size());
        while (rows_.size() > count)
            removeRow(rows_.size() - 1);
    }

    bool publish(int message, const MessageData* data) {
        Publisher::publish(this, message, data, AB::eThreadCurrent);
        return true;
    }

    void getDefaultName(std::string& text) const override { text.clear(); }

protected:
    // Changes the row without announcing it; the caller publishes.
    Row& rowForUpdate(std::size_t index) { return *rows_[index]; }

private:
    std::vector<std::unique_ptr<Row>> rows_;
};

} // namespace OV::V2IMPORT::DESC
