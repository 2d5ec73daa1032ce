// The controller data form and the frame and description of class 121. Counts are held against the bytes that
// remain before anything is made for them.
#include "ov-sound/ControllerAssignments_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

#include <fmt/format.h>

namespace OV::SOUND {

namespace {

// The fewest bytes a page (version, count, empty name) and an assignment (version, empty name, two
// floats, two indices) take.
constexpr uint64_t kMinPageBytes = 12;
// Six fields of 4 bytes each, an empty name taking just its length word. It must follow any change
// to the assignment layout, or valid counts could be refused.
constexpr uint64_t kMinAssignmentBytes = 24;

// An unknown position counts as 0, so the callers can work in unsigned numbers.
uint64_t position(GP::Stream& stream) {
    const int64_t at = stream.storage != nullptr ? stream.storage->tell64() : -1;
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

} // namespace

// The order has to match the read below: within a page the assignment count comes before the
// page's name, and each page and assignment starts with its own version word.
bool ControllerAssignmentData::write(GP::Stream& stream) const {
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<uint32_t>(pages.size()));
    for (const ControllerPage& page : pages) {
        stream.writeUInt32(1);
        stream.writeUInt32(static_cast<uint32_t>(page.assignments.size()));
        stream.writeWideString(page.name);
        for (const ControllerAssignment& a : page.assignments) {
            stream.writeUInt32(1);
            stream.writeWideString(a.name);
            stream.writeFloat(a.minimum);
            stream.writeFloat(a.maximum);
            stream.writeUInt32(a.clientIndex);
            stream.writeUInt32(a.hostIndex);
        }
    }
    return true;
}

bool ControllerAssignmentData::read(GP::Stream& stream) {
    // This context serves only to measure the bytes up to the stream's end.
    ReadContext measure;
    return read(stream, measure.bytesLeft(stream));
}

bool ControllerAssignmentData::read(GP::Stream& stream, uint64_t bytesAvailable) {
    const uint64_t start = position(stream);
    // Recomputed at each call from the distance travelled: with 100 bytes available from position
    // 200, 70 are left at 230. Going past the budget gives 0 instead of wrapping.
    auto left = [&] {
        const uint64_t used = position(stream) - start;
        return used < bytesAvailable ? bytesAvailable - used : 0;
    };
    if (stream.readUInt32() != 1) return false;
    const uint32_t pageCount = stream.readUInt32();
    // Dividing the bytes left, instead of multiplying the count, rules out overflow. With 100
    // bytes left at most 8 pages are accepted.
    if (stream.hasFailed() || pageCount > left() / kMinPageBytes) return false;
    for (uint32_t p = 0; p < pageCount; ++p) {
        ControllerPage page;
        if (stream.readUInt32() != 1) return false;
        const uint32_t count = stream.readUInt32();
        page.name = stream.readWideString();
        // The name has been consumed by now, so only the bytes behind it count: 50 left allow 2
        // assignments.
        if (stream.hasFailed() || count > left() / kMinAssignmentBytes) return false;
        for (uint32_t i = 0; i < count; ++i) {
            ControllerAssignment a;
            if (stream.readUInt32() != 1) return false;
            a.name = stream.readWideString();
            a.minimum = stream.readFloat();
            a.maximum = stream.readFloat();
            a.clientIndex = stream.readUInt32();
            a.hostIndex = stream.readUInt32();
            if (stream.hasFailed()) return false;
            page.assignments.push_back(std::move(a));
        }
        // A page joins the list only when all its assignments have been read.
        pages.push_back(std::move(page));
    }
    return true;
}

uint32_t ControllerAssignments::getClassId() const {
    return kClassId;
}

const std::string& ControllerAssignments::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool ControllerAssignments::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> ControllerAssignments::clone() const {
    return std::make_unique<ControllerAssignments>(*this);
}

// The own data is version 1 followed by the data form, which begins with a version word of its
// own. The two can change independently.
uint32_t ControllerAssignments::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<ControllerAssignments> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    // The answer is always true; a failure shows in the stream's state, checked next.
    data.write(stream);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

uint32_t ControllerAssignments::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(*this, stream, context, bounds);
    if (code != ResultSuccess) return code;
    // Any refusal inside the data form, a wrong version word included, comes out as
    // ResultReadWriteFailed; ResultBadVersion arises only for the version read by
    // readItemFrameStart.
    return data.read(stream, bytesLeftInFrame(stream, bounds)) ? ResultSuccess : ResultReadWriteFailed;
}

// Keys are built from the page and assignment positions, both from 0, with the field name joined
// on directly: the third assignment of the first page gives "ctrl-0-2host-idx". A page without
// assignments adds nothing.
void ControllerAssignments::describe(ItemDescription& description) const {
    for (size_t i = 0; i < data.pages.size(); ++i) {
        const std::vector<ControllerAssignment>& assignments = data.pages[i].assignments;
        for (size_t j = 0; j < assignments.size(); ++j) {
            const ControllerAssignment& a = assignments[j];
            const std::string prefix = fmt::format("ctrl-{}-{}", i, j);
            description.add(prefix + "host-idx", a.hostIndex);
            description.add(prefix + "client-idx", a.clientIndex);
            description.add(prefix + "name",
                            a.name == ControllerAssignment::kAutoName ? "(autonaming)" : a.name);
            description.add(prefix + "min", a.minimum);
            description.add(prefix + "max", a.maximum);
        }
    }
}

} // namespace OV::SOUND
