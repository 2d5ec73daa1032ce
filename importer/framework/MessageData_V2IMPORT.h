// Base of the data records that publisher messages carry. A message posted from another thread
// keeps its own copy of its record until the owner thread has delivered it, so every record type
// answers a copy of its full dynamic type.
#pragma once

#include <memory>

namespace OV::V2IMPORT {

class MessageData {
public:
    MessageData() = default;
    virtual ~MessageData() = default;
    virtual std::unique_ptr<MessageData> clone() const = 0;

protected:
    MessageData(const MessageData&) = default;
    MessageData& operator=(const MessageData&) = default;
};

// Supplies clone for a record type Derived that is copyable.
template <class Derived> class ClonableMessageData : public MessageData {
public:
    std::unique_ptr<MessageData> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace OV::V2IMPORT
