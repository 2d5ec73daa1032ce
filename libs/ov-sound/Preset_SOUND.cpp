// The frame and description of class 101 and the children of a new preset.
#include "ov-sound/Preset_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"

#include "gp/Stream_GP.h"
#include "gp/TextConversion_GP.h"

namespace OV::SOUND {

// Builds a new preset with the host's identity and its child items, and carries its own data to
// and from streams and descriptions. The children go in by key, with the state subtree last
// because the preset chunk is added to that subtree and not to the preset. Copies go through the
// copy constructor, so cloning does not run this set-up again. In a stream the base class's part
// comes before the preset's own version, flag, application and application version, and reading
// follows the same order.
Preset::Preset() {
    const HostIdentity& host = getHostIdentity();
    authoringApplication = host.productId;
    authoringApplicationVersion = getHostVersion(host);
    // A child that cannot be made or inserted is deleted here and the preset goes on without it.
    std::unique_ptr<Item> soundInfo = createInstalledItem(ClassSoundInfoItem);
    insertChild(0, soundInfo);
    std::unique_ptr<Item> controllers = createInstalledItem(ClassControllerAssignments);
    insertChild(2, controllers);
    std::unique_ptr<Item> state = createInstalledItem(ClassEncryptionItem);
    // The raw pointer is taken first because a successful insert moves the item out of `state`;
    // the child list then owns it, and this pointer is the way to reach it.
    Item* stateItem = state.get();
    // Without a state subtree there is no parent for the chunk. Stopping here costs nothing else,
    // since keys 0 and 2 were handled above.
    if (!insertChild(1, state)) return;
    std::unique_ptr<Item> chunk = createInstalledItem(ClassPresetChunkItem);
    if (chunk) stateItem->addChild(chunk);
}

uint32_t Preset::getClassId() const {
    return kClassId;
}

const std::string& Preset::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool Preset::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Authorization::isClass(classId, magic);
}

std::unique_ptr<Item> Preset::clone() const {
    return std::make_unique<Preset>(*this);
}

// The refused item is left in the caller's pointer, so the caller still owns it. The constructor
// uses `insertChild` and is not affected.
bool Preset::addChild(std::unique_ptr<Item>&) {
    return false;
}

uint32_t Preset::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<Preset> frame(stream);
    const uint32_t code = Authorization::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt8(0);
    stream.writeUInt32(authoringApplication);
    return writeVersionField(stream, authoringApplicationVersion) ? ResultSuccess : ResultReadWriteFailed;
}

uint32_t Preset::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = Authorization::read(stream, context);
    if (!isSuccessCode(code)) return code;
    // Only own-data version 1 is accepted. The stream is checked when the value is not 1, so that
    // a stream that ended early is reported as a read failure and not as a bad version.
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    factoryFlag = stream.readUInt8() != 0;
    authoringApplication = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    return readVersionField(stream, authoringApplicationVersion) ? ResultSuccess : ResultReadWriteFailed;
}

void Preset::describe(ItemDescription& description) const {
    description.add("ov_factory_flag", factoryFlag);
    description.add("authoring-app", authoringApplication);
    description.add("authoring-app-version", authoringApplicationVersion, 4);
}

// Takes back the application and its version only. The factory flag that `describe` lists is not
// read here and keeps its value.
void Preset::applyDescription(const ItemDescription& description) {
    description.getUInt("authoring-app", authoringApplication);
    // Always replaced: a list without the key leaves the empty version.
    std::string text;
    description.getString("authoring-app-version", text);
    authoringApplicationVersion = GP::parseVersionString(GP::toAsciiString(text));
}

} // namespace OV::SOUND
