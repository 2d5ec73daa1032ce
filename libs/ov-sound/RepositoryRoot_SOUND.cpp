// The frame and description of class 118.
#include "ov-sound/RepositoryRoot_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace OV::SOUND {

namespace {

// Keeps the top item of a document tree and turns it into its stream frame and its text
// description. write and read must keep the same order: the Authorization part, the word 1, the
// library version, the magic, the type, the referenced repository and last the referenced item id.
// describe and applyDescription are not mirror images: only the magic, the repository version and
// the type are taken back from a description. A copy made through clone starts with a reference
// count of 0.
ItemId zeroItemId() {
    return ItemId::fromBytes(GP::Uuid{});
}

} // namespace

RepositoryRoot::RepositoryRoot() : libraryVersion(getLibraryVersionWord()), referencedItemId(zeroItemId()) {
    referencedRepository.productId = noProduct();
}

RepositoryRoot::RepositoryRoot(const RepositoryRoot& source)
    : Authorization(source), libraryVersion(source.libraryVersion), repositoryMagic(source.repositoryMagic),
      repositoryVersion(source.repositoryVersion), repositoryType(source.repositoryType),
      referencedItemId(zeroItemId()) {}

uint32_t RepositoryRoot::getClassId() const {
    return kClassId;
}

const std::string& RepositoryRoot::getClassName() const {
    // The name is a static string because callers get a reference, which has to outlive the call.
    static const std::string name = kClassName;
    return name;
}

bool RepositoryRoot::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Authorization::isClass(classId, magic);
}

std::unique_ptr<Item> RepositoryRoot::clone() const {
    return std::make_unique<RepositoryRoot>(*this);
}

uint32_t RepositoryRoot::write(GP::Stream& stream, WriteContext& context) const {
    // Declared before the first write, so that the base part and every word below fall within the
    // frame's lifetime.
    ItemFrameWriterT<RepositoryRoot> frame(stream);
    const uint32_t code = Authorization::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(getLibraryVersionWord());
    stream.writeUInt32(repositoryMagic);
    stream.writeUInt32(repositoryType);
    if (!referencedRepository.write(stream)) return ResultReadWriteFailed;
    writeItemId(referencedItemId, stream);
    // A base code of 1 also gets this far and is answered as 0.
    return ResultSuccess;
}

uint32_t RepositoryRoot::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = Authorization::read(stream, context);
    if (!isSuccessCode(code)) return code;
    // The failed state tells a stream that ended too early (8) from a word that was read but is
    // not 1 (6).
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    libraryVersion = stream.readUInt32();
    repositoryMagic = stream.readUInt32();
    repositoryType = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    if (!referencedRepository.read(stream)) return ResultReadWriteFailed;
    referencedItemId = readItemId(stream);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

void RepositoryRoot::describe(ItemDescription& description) const {
    // The version word holds the patch in its low 12 bits and the minor and major numbers in 8
    // bits each above it: 0x00102003 is described as 1, 2 and 3. The top four bits are not shown.
    description.add("ovsound-major-version", (libraryVersion >> 20) & 0xFFu);
    description.add("ovsound-minor-version", (libraryVersion >> 12) & 0xFFu);
    description.add("ovsound-patch-version", libraryVersion & 0xFFFu);
    description.add("repository-magic", repositoryMagic);
    description.add("repository-version", repositoryVersion);
    description.add("repository-type", repositoryType);
    description.add("referenced-repository", referencedRepository.toDescriptionText());
    if (!(referencedItemId == ItemId{})) {
        const ItemId& id = referencedItemId;
        description.add("referenced-item-uuid",
                        fmt::format("{} {} {} {}", id.data1, id.data2, id.data3, fmt::join(id.data4, " ")));
    }
}

void RepositoryRoot::applyDescription(const ItemDescription& description) {
    description.getUInt("repository-magic", repositoryMagic);
    description.getUInt("repository-version", repositoryVersion);
    // A missing or unreadable type is type 0.
    uint32_t type = 0;
    description.getUInt("repository-type", type);
    // Assigned even when the description has no type, so neither an earlier type nor the 1 of a
    // new root survives.
    repositoryType = type;
}

} // namespace OV::SOUND
