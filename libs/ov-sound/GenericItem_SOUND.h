// An item of a known class T that a newer or another application derived further: it behaves as a T
// and keeps the frames of the classes around T's frame, with their own data, so that writing it
// gives them back unchanged around a freshly written T frame. Outwards it shows the outermost kept
// class (its class id and magic, in a parent's children block and to the read filter).
#pragma once

#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ItemHeader_SOUND.h"
#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <memory>
#include <string>
#include <vector>

namespace OV::SOUND {

namespace DETAIL {

constexpr size_t kNoFrame = static_cast<size_t>(-1);

// The first kept frame of the class (magic "DSVO"), or kNoFrame.
size_t findKeptFrame(const std::vector<ClassFrameInfo>& frames, uint32_t classId);
// Reads the headers of the frames outside T's frame; checks first that every outer frame holds its
// header and the frame inside it and that the own data fits in the stream. Answers 0 or 8.
uint32_t readOuterHeaders(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                          ReadContext& context);
// Reads the own data of the outer frames, which follows T's frame, into the kept bytes.
uint32_t readKeptBytes(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                       ReadContext& context, GP::MemoryStream& kept);
// Writes the outer frames' headers (their lengths patched later by `finishOuterFrames`).
void startOuterFrames(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                      std::vector<int64_t>& starts);
// Copies each outer frame's own data from the kept bytes, innermost first, and patches its length.
uint32_t finishOuterFrames(const std::vector<ClassFrameInfo>& frames, size_t inner, GP::Stream& stream,
                           const std::vector<int64_t>& starts, GP::MemoryStream& kept);
void copyKeptBytes(const GP::MemoryStream& source, GP::MemoryStream& target);
uint64_t keptByteCount(const GP::MemoryStream& kept);

} // namespace DETAIL

template <typename T> class GenericItem : public T {
public:
    explicit GenericItem(std::vector<ClassFrameInfo> frames = {})
        : keptFrames(std::move(frames)), keptBytes(std::make_unique<GP::MemoryStream>()) {}
    GenericItem(const GenericItem& source)
        : T(source), keptFrames(source.keptFrames), keptBytes(std::make_unique<GP::MemoryStream>()) {
        DETAIL::copyKeptBytes(*source.keptBytes, *keptBytes);
    }
    ~GenericItem() override = default;

    uint32_t getMagic() const override { return keptFrames.empty() ? 0 : keptFrames.front().magic; }
    uint32_t getClassId() const override { return keptFrames.empty() ? 0 : keptFrames.front().classId; }
    const std::string& getClassName() const override {
        static const std::string name = std::string("Generic") + T::kClassName;
        return name;
    }
    bool isClass(uint32_t classId, uint32_t magic) const override {
        if (!keptFrames.empty() && keptFrames.front().classId == classId &&
            keptFrames.front().magic == magic) {
            return true;
        }
        return T::isClass(classId, magic);
    }
    std::unique_ptr<Item> clone() const override { return std::make_unique<GenericItem>(*this); }

    uint32_t read(GP::Stream& stream, ReadContext& context) override {
        const size_t inner = DETAIL::findKeptFrame(keptFrames, T::kClassId);
        if (inner == DETAIL::kNoFrame) return ResultReadWriteFailed;
        uint32_t code = DETAIL::readOuterHeaders(keptFrames, inner, stream, context);
        if (code != ResultSuccess) return code;
        code = T::read(stream, context);
        if (!isSuccessCode(code)) return code;
        return DETAIL::readKeptBytes(keptFrames, inner, stream, context, *keptBytes);
    }

    uint32_t write(GP::Stream& stream, WriteContext& context) const override {
        // Without a frame of T's class the kept frames cannot be placed; T is written alone.
        size_t inner = DETAIL::findKeptFrame(keptFrames, T::kClassId);
        if (inner == DETAIL::kNoFrame) inner = 0;
        std::vector<int64_t> starts;
        DETAIL::startOuterFrames(keptFrames, inner, stream, starts);
        const uint32_t code = T::write(stream, context);
        if (!isSuccessCode(code)) return code;
        return DETAIL::finishOuterFrames(keptFrames, inner, stream, starts, *keptBytes);
    }

    // The size of the kept own data first, then T's keys; a list is taken back as T takes it.
    void describe(ItemDescription& description) const override {
        description.add("generic-item-size", static_cast<uint32_t>(getKeptByteCount()));
        T::describe(description);
    }

    const std::vector<ClassFrameInfo>& getKeptFrames() const { return keptFrames; }
    // The own data of the frames outside T's frame, in stream order.
    const GP::MemoryStream& getKeptBytes() const { return *keptBytes; }
    uint64_t getKeptByteCount() const { return DETAIL::keptByteCount(*keptBytes); }

private:
    std::vector<ClassFrameInfo> keptFrames;
    std::unique_ptr<GP::MemoryStream> keptBytes;
};

} // namespace OV::SOUND
