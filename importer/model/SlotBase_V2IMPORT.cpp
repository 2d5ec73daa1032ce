// Slots: holding a module, link groups, mute and bypass, and the wiring rules between a slot's
// inside and its module.
#include "importer/model/SlotBase_V2IMPORT.h"

#include "gp/CompressedStorage_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/RecursiveWalk_V2IMPORT.h"
#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::DESC {

void SlotBase::deinit() {
    ThroughputLayer::deinit();
    removeModule();
}

void SlotBase::setChild(std::size_t index, ThroughputLayer* child) {
    if (index != 0) return;
    removeModule();
    setModule(dynamic_cast<Module*>(child));
}

ThroughputLayer* SlotBase::child(std::size_t index) const {
    return index == 0 ? module_ : nullptr;
}

void SlotBase::attach(Structure* parent, std::int32_t kind) {
    linkMaster_ = this;
    kind_ = kind;
    attachViews(parent, parent ? parent->engine() : nullptr);
    DefaultPublisher::init();
}

void SlotBase::linkRegistration(RecursiveWalk& walk) {
    SlotBase* master = linkMaster_ ? linkMaster_ : this;
    if (master != this) walk.recordSuccessor(this, master);
    for (SlotBase* member : master->linkedSlots_)
        if (member != this) walk.recordSuccessor(this, member);
}

TreePathSection* SlotBase::childSection(std::int32_t kind, std::uint64_t index) const {
    if (kind == eSectionParameter && index == bypassParameterId)
        return module_ ? module_->childSection(kind, index) : nullptr;
    return ThroughputLayer::childSection(kind, index);
}

void SlotBase::setModule(Module* module) {
    // A module already held goes first; otherwise it would stay attached to a slot that forgot it.
    if (module_ && module_ != module) removeModule();
    notify(module ? eMessageBeforeInsert : eMessageBeforeRemove);
    if (module) {
        module_ = module;
        // A module shared by a link group is attached and built once, by its master.
        const bool fresh = module->PropertyOwner::state() != StateInitialised;
        if (fresh) module->attach(this);
        wireModule();
        if (fresh) module->build();
    } else {
        wirePassThrough();
    }
    notify(module ? eMessageAfterInsert : eMessageAfterRemove);
}

bool SlotBase::replaceModule(std::int32_t typeId) {
    if (module_ && module_->objectTypeId() == typeId) {
        notify(eMessageBeforeRemove);
        notify(eMessageAfterRemove);
        notify(eMessageBeforeInsert);
        notify(eMessageAfterInsert);
        return true;
    }
    // Made before the held module goes, so a type the factory lacks leaves the slot as it was.
    ObjectFactory* factory = engine_ ? engine_->factory() : nullptr;
    Module* replacement = factory ? factory->create(typeId) : nullptr;
    if (!replacement) return false;
    removeModule();
    setModule(replacement);
    return true;
}

void SlotBase::removeModule() {
    if (!module_) return;
    notify(eMessageBeforeRemove);
    if (InputPin* input = module_->outside().audioInput(static_cast<std::size_t>(pinOffset_))) {
        for (std::size_t i = 0; i < inside().audioOutputCount(); ++i)
            input->disconnect(inside().audioOutput(i));
    }
    if (pinOffset_ != 0 || linkMaster_ != this) {
        if (linkMaster_ && linkMaster_ != this) linkMaster_->removeLinkedSlot(this);
    } else {
        // Each member leaves the set itself; the copy keeps the loop finite should one not.
        const std::vector<SlotBase*> members = linkedSlots_;
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            (*it)->removeModule();
        linkedSlots_.clear();
        Module* module = module_;
        module_ = nullptr;
        // The slot's inside no longer reaches the module before the module goes.
        disconnectInside();
        releaseGraphObject(module);
    }
    linkMaster_ = this;
    pinOffset_ = 0;
    module_ = nullptr;
    wirePassThrough();
    notify(eMessageAfterRemove);
}

void SlotBase::addLinkedSlot(SlotBase* slot) {
    if (slot && std::find(linkedSlots_.begin(), linkedSlots_.end(), slot) == linkedSlots_.end())
        linkedSlots_.push_back(slot);
    notify(eMessageValueChanged);
}

void SlotBase::removeLinkedSlot(SlotBase* slot) {
    linkedSlots_.erase(std::remove(linkedSlots_.begin(), linkedSlots_.end(), slot), linkedSlots_.end());
    notify(eMessageValueChanged);
}

template <class Apply> void SlotBase::applyToLinkGroup(Apply apply) {
    // Up to the group's master; a damaged document can link masters in a ring, so the walk stops
    // at a slot it has already passed.
    SlotBase* master = this;
    std::vector<SlotBase*> passed{this};
    while (master->linkMaster_ && master->linkMaster_ != master &&
           std::find(passed.begin(), passed.end(), master->linkMaster_) == passed.end()) {
        master = master->linkMaster_;
        passed.push_back(master);
    }
    apply(*master);
    // A member's reaction never changes the set, but copy it: rewiring may notify subscribers.
    const std::vector<SlotBase*> members = master->linkedSlots_;
    for (SlotBase* member : members)
        apply(*member);
}

void SlotBase::setMuted(bool muted) {
    applyToLinkGroup([muted](SlotBase& slot) {
        if (slot.muted_ == muted) return;
        slot.muted_ = muted;
        if (muted)
            slot.disconnectInside();
        else
            slot.rewire();
    });
}

void SlotBase::setBypass(bool bypass) {
    applyToLinkGroup([bypass](SlotBase& slot) {
        if (slot.bypass_ == bypass) return;
        slot.bypass_ = bypass;
        slot.rewire();
    });
}

void SlotBase::disconnectInside() {
    InsideView& q = inside();
    for (std::size_t i = 0; i < q.audioInputCount(); ++i)
        q.audioInput(i)->disconnectAll();
    for (std::size_t i = 0; i < q.midiInputCount(); ++i)
        q.midiInput(i)->disconnectAll();
    for (std::size_t i = 0; i < q.audioOutputCount(); ++i)
        q.audioOutput(i)->disconnectAll();
    for (std::size_t i = 0; i < q.midiOutputCount(); ++i)
        q.midiOutput(i)->disconnectAll();
}

void SlotBase::wirePassThrough() {
    disconnectInside();
    InsideView& q = inside();
    for (std::size_t i = 0; i < std::min(q.audioInputCount(), q.audioOutputCount()); ++i)
        q.audioInput(i)->connect(q.audioOutput(i));
    for (std::size_t i = 0; i < std::min(q.midiInputCount(), q.midiOutputCount()); ++i)
        q.midiInput(i)->connect(q.midiOutput(i));
}

void SlotBase::wireModule() {
    if (!module_) {
        wirePassThrough();
        return;
    }
    disconnectInside();
    InsideView& q = inside();
    OutsideView& m = module_->outside();
    const std::size_t k = static_cast<std::size_t>(pinOffset_);
    for (std::size_t i = 0; i < q.audioInputCount(); ++i)
        if (i + k < m.audioOutputCount()) q.audioInput(i)->connect(m.audioOutput(i + k));
    if (k == 0)
        for (std::size_t i = 0; i < q.midiInputCount() && i < m.midiOutputCount(); ++i)
            q.midiInput(i)->connect(m.midiOutput(i));
    for (std::size_t i = 0; i < q.audioOutputCount(); ++i)
        if (i + k < m.audioInputCount()) m.audioInput(i + k)->connect(q.audioOutput(i));
    if (k == 0)
        for (std::size_t i = 0; i < q.midiOutputCount() && i < m.midiInputCount(); ++i)
            m.midiInput(i)->connect(q.midiOutput(i));
    if (k == 0 && m.audioInputCount() == 0 && m.audioOutputCount() == 0)
        for (std::size_t i = 0; i < std::min(q.audioInputCount(), q.audioOutputCount()); ++i)
            q.audioInput(i)->connect(q.audioOutput(i));
    if (k == 0 && m.midiInputCount() == 0 && m.midiOutputCount() == 0)
        for (std::size_t i = 0; i < std::min(q.midiInputCount(), q.midiOutputCount()); ++i)
            q.midiInput(i)->connect(q.midiOutput(i));
}

void SlotBase::rewire() {
    if (muted_) {
        disconnectInside();
        return;
    }
    if (!bypass_) {
        wireModule();
        return;
    }
    const bool source =
        module_ && module_->outside().audioInputCount() == 0 && module_->outside().audioOutputCount() > 0;
    if (source)
        disconnectInside();
    else
        wirePassThrough();
}

void DefaultSlot::attach(Structure* parent, std::int32_t kind) {
    SlotBase::attach(parent, kind);
    resizePins(1, 1, 1, 1);
}

namespace {

constexpr std::uint32_t newestSlotStructureVersion = 3;
// Link paths of older documents start this many parents above the slot.
constexpr int linkRootDistance = 4;
constexpr std::uint32_t linkPathSteps = 4;

// The object the link paths start from: four parents up, or none when the graph ends earlier.
TreePathSection* linkRoot(SlotBase& slot) {
    TreePathSection* section = &slot;
    for (int i = 0; i < linkRootDistance && section; ++i)
        section = section->parentSection();
    return section;
}

// The path's last `keep` steps as a path of its own.
TreePathNode* lastSteps(TreePathNode* node, std::uint32_t keep) {
    std::vector<TreePathNode*> chain;
    for (TreePathNode* step = node; step && step->parent; step = step->parent)
        chain.push_back(step);
    if (chain.size() <= keep) return node;
    TreePathNode* cut = registryRoot.load(std::memory_order_acquire);
    for (std::size_t i = keep; i-- > 0;)
        cut = cut->child(chain[i]->kind, chain[i]->index);
    return cut;
}

} // namespace

bool SlotBase::read(GP::Stream& stream, std::uint32_t flags) {
    return readLayerState(stream, flags);
}

bool SlotBase::readStructure(GP::Stream& stream) {
    const std::uint32_t tag = stream.readUInt32();
    std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (tag != slotStructureChunkTag) version = newestSlotStructureVersion;
    if (version == 0) return true;
    if (!readLayout(stream)) return false;
    const std::uint32_t typeId = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // A slot stored empty stays empty. A new module's bypass parameter starts cleared and takes the
    // slot with it: the slot's own bypass, read before its structure, is kept.
    const bool bypass = bypass_;
    if (!(typeId == 0 && !module_) && !replaceModule(static_cast<std::int32_t>(typeId))) return false;
    if (bypass_ != bypass) setBypass(bypass);
    if (version < 2) return true;
    const std::uint32_t linkValue = stream.readUInt32();
    const bool hasPath = stream.readUInt8() != 0;
    if (stream.hasFailed()) return false;
    if (!hasPath) return true;
    TreePathNode* path = readTreePath(stream);
    if (!path) return false;
    if (version <= 2) path = lastSteps(path, linkPathSteps);
    // A slot fewer than four levels deep has no object its link could be named from: the link is
    // passed over.
    if (TreePathSection* root = linkRoot(*this)) {
        if (auto* master = dynamic_cast<SlotBase*>(TreePath::resolve(root, path)))
            linkSlot(this, master, linkValue);
    }
    return true;
}

void SlotBase::writeStructure(GP::Stream& stream) {
    stream.writeUInt32(slotStructureChunkTag);
    stream.writeUInt32(2);
    writeLayout(stream);
    stream.writeUInt32(module_ ? static_cast<std::uint32_t>(module_->objectTypeId()) : 0);
    stream.writeUInt32(static_cast<std::uint32_t>(pinOffset_));
    TreePathSection* root = linkRoot(*this);
    TreePathNode* path =
        linkMaster_ && linkMaster_ != this && root ? makeTreePath(linkMaster_, root) : nullptr;
    stream.writeUInt8(path ? 1 : 0);
    if (path) writeTreePath(stream, path);
}

bool SlotBase::readFromDocument(SoundFile& context) {
    GP::CompressedStorage* storage = context.storage;
    GP::Stream* in = context.stream;
    if (!storage || !in || storage->getChunkTag() != GP::fourCC("slot")) return false;
    GP::Stream& stream = *in;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    stream.readUInt32();
    stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("slot") || version != 1) return false;
    if (!read(stream, TOOLS::eStreamStructure)) return false;
    const bool hasModule = stream.readUInt8() != 0;
    if (stream.hasFailed()) return false;
    if (hasModule) {
        // A module byte on an empty slot names a document no object here can read.
        if (!module_) return false;
        bool documentFollows = true;
        if (module_->objectCode() == GP::fourCC("ssnd")) {
            stream.readUInt32();
            stream.readUInt32();
            documentFollows = stream.readUInt8() != 0;
            if (stream.hasFailed()) return false;
        }
        if (documentFollows && !module_->readFromDocument(context)) return false;
    }
    const std::uint32_t partTag = stream.readUInt32();
    const std::uint32_t partVersion = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (!read(stream, TOOLS::eStreamVariables) || !read(stream, TOOLS::eStreamConnections)) return false;
    if (partTag == GP::fourCC("slpr") && partVersion >= 2) {
        firstStoredFlag_ = stream.readUInt8();
        if (partVersion >= 3) secondStoredFlag_ = stream.readUInt8();
        if (stream.hasFailed()) return false;
    }
    if (storage->getChunkTag() != GP::fourCC("SLOT")) return false;
    const std::uint32_t endTag = stream.readUInt32();
    const std::uint32_t endVersion = stream.readUInt32();
    return !stream.hasFailed() && endTag == GP::fourCC("slte") && endVersion == 1;
}

bool linkSlot(SlotBase* slot, SlotBase* master, std::uint64_t offset) {
    if (!slot || !master || slot == master) return false;
    // A master whose own masters lead back to the slot would close a ring of links.
    for (SlotBase* up = master; up->linkMaster_ && up->linkMaster_ != up;) {
        up = up->linkMaster_;
        if (up == slot) return false;
    }
    if (slot->module_ != master->module()) slot->removeModule();
    slot->linkMaster_ = master;
    slot->setModule(master->module());
    slot->pinOffset_ = offset;
    master->addLinkedSlot(slot);
    slot->wireModule();
    return true;
}

void SlotBase::registerParameters() {
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void SlotBase::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

} // namespace OV::V2IMPORT::DESC
