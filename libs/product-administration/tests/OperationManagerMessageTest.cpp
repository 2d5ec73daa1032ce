// Messages of task-based operations as clients receive them.
#include "product-administration/client/OperationManagerMessage_PA.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace OV::PA;
using Message = OV::RD3::Operation2::eMessage;

namespace {

// Packs a reference as the operation manager does: kind in the upper 32 bits, id in the lower.
// reference(7, 42) is 0x70000002A. The kind is widened before the shift, because shifting a 32-bit
// value by 32 is undefined.
uint64_t reference(uint32_t managerKind, uint32_t id) {
    return (uint64_t{managerKind} << 32) | id;
}

// An empty list still builds the message from a stack, one without entries. That is a different
// input from a message made with no stack at all, and the error tests use both.
std::shared_ptr<MessageData> errorsOf(std::initializer_list<ErrorStack::Entry> entries) {
    ErrorStack stack;
    for (const ErrorStack::Entry& entry : entries)
        stack.add(entry.code, entry.message);
    return std::make_shared<MessageData>(stack);
}

} // namespace

TEST(OperationManagerMessage, KindsOfMessage) {
    struct Case {
        Message message;
        uint32_t value;
        std::optional<int32_t> messageKind; // nullopt: no client message
    };
    // Of the state changes, the tested values 4 and 5 reach the client, while 0, 1, 2 and 6 are
    // swallowed. Message 9 is no known enumerator; it is still delivered, with message kind 0.
    const Case cases[] = {
        {Message::stateChanged, 0, std::nullopt},
        {Message::stateChanged, 1, std::nullopt},
        {Message::stateChanged, 2, std::nullopt},
        {Message::stateChanged, 6, std::nullopt},
        {Message::stateChanged, 4, 1},
        {Message::stateChanged, 5, 2},
        {Message::progress, 0, 1},
        {Message::succeeded, 0, 3},
        {Message::failed, 0, 3},
        {Message::error, 2, 3},
        {static_cast<Message>(9), 0, 0},
    };
    for (const Case& c : cases) {
        const auto out = translateOperationManagerMessage(reference(7, 42), c.message, c.value, nullptr);
        ASSERT_EQ(out.has_value(), c.messageKind.has_value()) << c.message << "/" << c.value;
        // Both sides agreed that there is no message, so there is nothing more to compare.
        if (!out) continue;
        // The reference is taken apart again into id, client operation kind and message kind.
        // Manager kind 7 happens to map to client kind 7, so the number looks unchanged here;
        // OperationKinds shows that it is translated.
        EXPECT_EQ(out->reference, (OperationRef{42, 7, *c.messageKind})) << c.message << "/" << c.value;
        EXPECT_EQ(out->code, c.message == Message::error ? ErrorNotApplicable : ErrorNone);
    }
}

TEST(OperationManagerMessage, WorkingStateCarriesItsState) {
    const auto out = translateOperationManagerMessage(reference(7, 1), Message::stateChanged, 4, nullptr);
    ASSERT_TRUE(out);
    // State 4 travels in the state field of a progress payload whose counts stay 0, so a client
    // can tell it from real progress.
    const tProgressData* progress = out->data.getPayloadData<tProgressData>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->state, 4);
    EXPECT_EQ(progress->current, 0u);
    EXPECT_EQ(progress->total, 0u);
    EXPECT_EQ(out->data.getCode(), 0);
    EXPECT_EQ(out->data.getMessage(), "");

    // State 5 also gives a client message, but unlike state 4 it carries no payload.
    const auto aborting =
        translateOperationManagerMessage(reference(7, 1), Message::stateChanged, 5, nullptr);
    ASSERT_TRUE(aborting);
    EXPECT_EQ(aborting->data.getPayload(), nullptr);
}

TEST(OperationManagerMessage, ProgressCopiesItsFieldsForKindsTwoToFive) {
    // Only the address matters: the pointer must arrive unchanged in reference1.
    int engineData = 0;
    auto payload = std::make_shared<MessageData>(2, 12);
    payload->reference1 = &engineData;
    // 2 and 5 are the two ends of the range of kinds that carry progress data; 1 and 6 below lie
    // just outside it.
    for (uint32_t kind : {2u, 5u}) {
        const auto out = translateOperationManagerMessage(reference(kind, 3), Message::progress, 0, payload);
        ASSERT_TRUE(out);
        const tProgressData* progress = out->data.getPayloadData<tProgressData>();
        ASSERT_NE(progress, nullptr) << kind;
        EXPECT_EQ(progress->current, 2u);
        EXPECT_EQ(progress->total, 12u);
        EXPECT_EQ(progress->reference1, &engineData);
        EXPECT_EQ(progress->reference2, nullptr);
        EXPECT_EQ(progress->state, 0);
    }
    // Other kinds, and progress without data, carry nothing.
    for (uint32_t kind : {1u, 6u, 7u})
        EXPECT_EQ(translateOperationManagerMessage(reference(kind, 3), Message::progress, 0, payload)
                      ->data.getPayload(),
                  nullptr)
            << kind;
    // Kind 2 would copy its fields, so here it is the null payload alone that leaves the record
    // empty.
    EXPECT_EQ(
        translateOperationManagerMessage(reference(2, 3), Message::progress, 0, nullptr)->data.getPayload(),
        nullptr);
}

TEST(OperationManagerMessage, ErrorStackGivesLastCodeTextAndACopy) {
    auto payload = errorsOf({{5, "could not open"}, {7, "scan failed"}});
    const auto out = translateOperationManagerMessage(reference(7, 9), Message::error, 3, payload);
    ASSERT_TRUE(out);
    // Two codes come out of one error. The message's own code is mapped from the value 3, while
    // the record's code 7 and its text come from the last stack entry.
    EXPECT_EQ(out->code, ErrorPrecondition);
    EXPECT_EQ(out->data.getCode(), 7);
    EXPECT_EQ(out->data.getMessage(), "scan failed");
    const ErrorStack* copy = out->data.getPayloadData<ErrorStack>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->entries, payload->errors->entries);
    // The client gets its own stack, so the engine's payload may go away while the client still
    // reads the record.
    EXPECT_NE(copy, &*payload->errors);
}

TEST(OperationManagerMessage, ErrorWithoutEntriesGivesItsValue) {
    // Three inputs count as having no entries: no payload, a payload without a stack, and a
    // payload with an empty stack.
    for (const std::shared_ptr<MessageData>& payload :
         {std::shared_ptr<MessageData>(), std::make_shared<MessageData>(), errorsOf({})}) {
        const auto out = translateOperationManagerMessage(reference(7, 9), Message::error, 6, payload);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->code, ErrorStartRefused);
        // Without an entry the raw value 6 becomes the record's code, next to the mapped
        // ErrorStartRefused above.
        EXPECT_EQ(out->data.getCode(), 6);
        EXPECT_EQ(out->data.getMessage(), "");
        EXPECT_EQ(out->data.getPayload(), nullptr);
    }
}

TEST(OperationManagerMessage, ErrorCodes) {
    // Values 3 and 4 share one code. The tested values outside the mapping, 0, 7 and 9, fall back
    // to ErrorFailed.
    const std::pair<uint32_t, eError> cases[] = {{1, ErrorNotInitialized},
                                                 {2, ErrorNotApplicable},
                                                 {3, ErrorPrecondition},
                                                 {4, ErrorPrecondition},
                                                 {5, ErrorBusy},
                                                 {6, ErrorStartRefused},
                                                 {10, ErrorOperationManager},
                                                 {9, ErrorFailed},
                                                 {0, ErrorFailed},
                                                 {7, ErrorFailed}};
    for (const auto& [value, code] : cases) {
        EXPECT_EQ(translateOperationManagerMessage(reference(7, 1), Message::error, value, nullptr)->code,
                  code)
            << value;
        // Only an error message maps its value.
        EXPECT_EQ(translateOperationManagerMessage(reference(7, 1), Message::failed, value, nullptr)->code,
                  ErrorNone);
    }
    // Pins the numbers behind the two enumerators, so that inserting a code before them fails
    // here.
    EXPECT_EQ(static_cast<int32_t>(ErrorQueryFailed), 25);
    EXPECT_EQ(static_cast<int32_t>(ErrorOperationManager), 26);
}

TEST(OperationManagerMessage, OperationKinds) {
    // Manager kinds 2 and 4 both become client kind 5. Kind 6 and the values outside 1 to 7 become
    // 0; 0xffffffff makes sure that a huge kind is not used as a table index.
    const std::pair<uint32_t, int32_t> cases[] = {{1, 4}, {2, 5}, {3, 6}, {4, 5}, {5, 8},
                                                  {6, 0}, {7, 7}, {0, 0}, {8, 0}, {0xffffffff, 0}};
    for (const auto& [managerKind, clientKind] : cases) {
        // An id with its high bit set must come back whole and must not leak into the kind above
        // it.
        const auto out = translateOperationManagerMessage(reference(managerKind, 0xfffffffe),
                                                          Message::succeeded, 0, nullptr);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->reference.operationKind, clientKind) << managerKind;
        EXPECT_EQ(out->reference.operationId, 0xfffffffeu);
    }
}
