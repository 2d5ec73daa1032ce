// Translation of operation-manager messages into client messages.
#include "product-administration/client/OperationManagerMessage_PA.h"

namespace OV::PA {

namespace {

using Message = RD3::Operation2::eMessage;

// The operation-manager states that reach clients.
constexpr uint32_t stateWorking = 4;
constexpr uint32_t stateAborting = 5;

} // namespace

int32_t clientOperationKind(uint32_t managerKind) {
    switch (managerKind) {
    case 1:
        return 4;
    case 2:
    case 4:
        return 5;
    case 3:
        return 6;
    case 5:
        return 8;
    case 7:
        return OperationResourceScan;
    default:
        return 0; // 6 has no client kind either
    }
}

eError errorCodeForManagerError(uint32_t value) {
    switch (value) {
    case 1:
        return ErrorNotInitialized;
    case 2:
        return ErrorNotApplicable;
    case 3:
    case 4:
        return ErrorPrecondition;
    case 5:
        return ErrorBusy;
    case 6:
        return ErrorStartRefused;
    case 10:
        return ErrorOperationManager;
    default:
        return ErrorFailed;
    }
}

std::optional<ClientMessage> translateOperationManagerMessage(uint64_t reference, Message message,
                                                              uint32_t value,
                                                              const std::shared_ptr<MessageData>& payload) {
    int32_t messageKind = 0;
    switch (message) {
    case Message::stateChanged:
        if (value == stateWorking)
            messageKind = MessageProgress;
        else if (value == stateAborting)
            messageKind = MessageAborting;
        else
            return std::nullopt;
        break;
    case Message::progress:
        messageKind = MessageProgress;
        break;
    case Message::succeeded:
    case Message::failed:
    case Message::error:
        messageKind = MessageCompleted;
        break;
    default:
        break;
    }

    const auto managerKind = static_cast<uint32_t>(reference >> 32);
    ClientMessage out{
        {static_cast<uint32_t>(reference & 0xffffffffu), clientOperationKind(managerKind), messageKind},
        message == Message::error ? errorCodeForManagerError(value) : ErrorNone,
        OperationData(0, {})};

    if (message == Message::stateChanged && value == stateWorking) {
        auto progress = std::make_unique<tProgressData>();
        progress->state = static_cast<int32_t>(stateWorking);
        out.data.setProgressData(std::move(progress));
    } else if (message == Message::progress && managerKind >= 2 && managerKind <= 5 && payload) {
        auto progress = std::make_unique<tProgressData>();
        progress->current = payload->current;
        progress->total = payload->total;
        progress->reference1 = payload->reference1;
        progress->reference2 = payload->reference2;
        out.data.setProgressData(std::move(progress));
    } else if (message == Message::error) {
        // A stack without entries tells no more than no stack at all: it gets the same code and no text.
        if (payload && payload->errors && !payload->errors->entries.empty())
            out.data.setErrorStack(std::make_unique<ErrorStack>(*payload->errors));
        else
            out.data.setCode(static_cast<int32_t>(value));
    }
    return out;
}

} // namespace OV::PA
