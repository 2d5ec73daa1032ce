// The record of one message of an engine operation: a result or message code, a text, and an optional typed
// payload (progress or an error stack). Records cross threads only as copies; a copy owns its own payload.
#pragma once

#include "product-administration/client/ErrorStack_PA.h"
#include "product-administration/client/ProgressData_PA.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::PA {

class OperationData {
public:
    class tDataBase {
    public:
        virtual ~tDataBase();
        // A new payload holding a deep copy of the data; null when this one holds none.
        virtual std::unique_ptr<tDataBase> clone() const = 0;
    };

    template <typename T> class tData : public tDataBase {
    public:
        // Takes ownership of the value.
        explicit tData(T* value) : data(value) {}
        std::unique_ptr<tDataBase> clone() const override {
            if (!data) return nullptr;
            return std::make_unique<tData>(new T(*data));
        }
        T* get() const { return data.get(); }

    private:
        std::shared_ptr<T> data;
    };

    explicit OperationData(int32_t code = 0, std::string message = {});
    OperationData(const OperationData& other);
    OperationData& operator=(const OperationData& other);
    virtual ~OperationData();

    int32_t getCode() const { return code; }
    void setCode(int32_t value) { code = value; }
    const std::string& getMessage() const { return message; }
    void setMessage(const std::string& text);

    // Replaces the payload (null leaves none).
    void setPayload(std::unique_ptr<tDataBase> data) { payload = std::move(data); }
    void setProgressData(std::unique_ptr<tProgressData> progress);
    // Also takes code and message from the stack's last entry, when it has one.
    void setErrorStack(std::unique_ptr<ErrorStack> errors);

    const tDataBase* getPayload() const { return payload.get(); }
    // The payload's value when it is a tData<T> holding one, else null.
    template <typename T> T* getPayloadData() const {
        const auto* typed = dynamic_cast<const tData<T>*>(payload.get());
        return typed != nullptr ? typed->get() : nullptr;
    }

private:
    int32_t code = 0;
    std::string message;
    std::unique_ptr<tDataBase> payload;
};

} // namespace OV::PA
