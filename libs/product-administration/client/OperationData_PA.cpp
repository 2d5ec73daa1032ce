// Operation records and their payloads.
#include "product-administration/client/OperationData_PA.h"

namespace OV::PA {

ErrorStack::~ErrorStack() = default;

OperationData::tDataBase::~tDataBase() = default;

OperationData::OperationData(int32_t code, std::string message) : code(code), message(std::move(message)) {}

OperationData::OperationData(const OperationData& other)
    : code(other.code), message(other.message), payload(other.payload ? other.payload->clone() : nullptr) {}

OperationData& OperationData::operator=(const OperationData& other) {
    // Clone before replacing, so that assigning a record to itself keeps its payload.
    std::unique_ptr<tDataBase> copy = other.payload ? other.payload->clone() : nullptr;
    code = other.code;
    if (&other != this) message = other.message;
    payload = std::move(copy);
    return *this;
}

OperationData::~OperationData() = default;

void OperationData::setMessage(const std::string& text) {
    if (&text != &message) message = text;
}

void OperationData::setProgressData(std::unique_ptr<tProgressData> progress) {
    payload.reset();
    if (progress) payload = std::make_unique<tData<tProgressData>>(progress.release());
}

void OperationData::setErrorStack(std::unique_ptr<ErrorStack> errors) {
    payload.reset();
    if (!errors) return;
    if (!errors->entries.empty()) {
        code = errors->entries.back().code;
        message = errors->entries.back().message;
    }
    payload = std::make_unique<tData<ErrorStack>>(errors.release());
}

} // namespace OV::PA
