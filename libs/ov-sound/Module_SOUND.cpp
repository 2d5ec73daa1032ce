// The frames of classes 122 and 123.
#include "ov-sound/Module_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

// Builds, copies and serialises a module and the bank that holds modules. A new module takes its
// application id and version from the host identity and gets its default children under fixed
// keys. Writing and reading are mirror images: the module's frame header, the base class's data, a
// version word of 1, then the module's own fields, so a change to one side needs the same change
// in the other. The bank stores a name through shared helpers and admits only modules through
// addChild.
Module::Module() {
    const HostIdentity& host = getHostIdentity();
    authoringApplication = host.productId;
    authoringApplicationVersion = getHostVersion(host);
    // A child that cannot be made or inserted is deleted here and the module goes on without it.
    std::unique_ptr<Item> soundInfo = createInstalledItem(ClassSoundInfoItem);
    // The result is ignored on purpose of order: the next child uses key 1 whether or not key 0
    // was filled.
    insertChild(0, soundInfo);
    std::unique_ptr<Item> state = createInstalledItem(ClassEncryptionItem);
    Item* stateItem = state.get();
    // insertChild also refuses a null item, so past this line stateItem is not null and is owned
    // by this module. The raw pointer was taken earlier because ownership leaves the unique_ptr
    // here.
    if (!insertChild(1, state)) return;
    std::unique_ptr<Item> chunk = createInstalledItem(ClassBinaryChunkItem);
    if (chunk) stateItem->addChild(chunk);
}

// Creates no default children of its own; adding them here would compete for keys with those the
// base copy clones.
Module::Module(const Module& source)
    : Authorization(source), authoringApplication(source.authoringApplication),
      authoringApplicationVersion(source.authoringApplicationVersion), moduleWord(source.moduleWord) {}

uint32_t Module::getClassId() const {
    return kClassId;
}

const std::string& Module::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool Module::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Authorization::isClass(classId, magic);
}

std::unique_ptr<Item> Module::clone() const {
    return std::make_unique<Module>(*this);
}

uint32_t Module::write(GP::Stream& stream, WriteContext& context) const {
    // Opened before the base class writes, so the base's data lies inside this class's frame.
    ItemFrameWriterT<Module> frame(stream);
    const uint32_t code = Authorization::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(authoringApplication);
    writeVersionField(stream, authoringApplicationVersion);
    stream.writeUInt32(moduleWord);
    return stream.hasFailed() ? ResultReadWriteFailed : ResultSuccess;
}

uint32_t Module::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    if (!readClassFrameHeader(stream, context, bounds)) return ResultReadWriteFailed;
    const uint32_t code = Authorization::read(stream, context);
    if (!isSuccessCode(code)) return code;
    // A stream that ran out also yields a wrong word, so the failure flag decides between a read
    // error and a bad version.
    if (stream.readUInt32() != 1) return stream.hasFailed() ? ResultReadWriteFailed : ResultBadVersion;
    const uint32_t application = stream.readUInt32();
    GP::Version version;
    if (stream.hasFailed() || !readVersionField(stream, version)) return ResultReadWriteFailed;
    const uint32_t word = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    // The fields are assigned only after every read succeeded. A failure keeps their old values,
    // though the base class may already have taken its part.
    authoringApplication = application;
    authoringApplicationVersion = version;
    moduleWord = word;
    return ResultSuccess;
}

ModuleBank::ModuleBank(const ModuleBank& source) : Item(source) {}

uint32_t ModuleBank::getClassId() const {
    return kClassId;
}

const std::string& ModuleBank::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool ModuleBank::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> ModuleBank::clone() const {
    return std::make_unique<ModuleBank>(*this);
}

// Classes derived from the module pass too, if their isClass defers to it. On refusal the caller
// keeps the child; Item::setParent meets this check when it moves an item that has no parent.
bool ModuleBank::addChild(std::unique_ptr<Item>& child) {
    if (!child || !child->isClass(ClassModule, kItemMagic)) return false;
    return Item::addChild(child);
}

uint32_t ModuleBank::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<ModuleBank> frame(stream);
    return writeNamedItemData(*this, stream, context, name);
}

// No frame header is read here, unlike in Module::read: the helper receives the stream at the
// start of the frame.
uint32_t ModuleBank::read(GP::Stream& stream, ReadContext& context) {
    return readNamedItemFrame(*this, stream, context, name);
}

} // namespace OV::SOUND
