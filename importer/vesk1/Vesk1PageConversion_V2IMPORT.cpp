// First-version controller pages onto a module's pages: pages, their assignments, and the targets
// destinations name (a kind word, a channel key and an index, resolved against the channels the
// conversion made or inside one module). Owner thread.
#include "gp/FourCC_GP.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/vesk1/ImportPageContainer_V2IMPORT.h"
#include "importer/vesk1/Vesk1Conversion_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::EAL {

namespace {

constexpr std::uint32_t bypassId = DESC::bypassParameterId;
// These codes name modules that the channel record has no field for, so they are looked up by
// searching the channel's body slots.
constexpr std::uint32_t playerCode = GP::fourCC("play");
constexpr std::uint32_t modifierCode = GP::fourCC("mmod");
constexpr std::uint32_t programChangeCode = GP::fourCC("mpch");

// An empty module handle gives null, so callers can pass a record's slot without testing whether a
// module was ever put there.
DESC::VariableBase* parameterOf(const Module& module, std::uint32_t id) {
    return module ? module.object()->findParameter(id) : nullptr;
}

// The first module with the object code among the channel's body slots before its main slot
// (all of them when the channel has no main-slot module).
Module moduleBeforeMainSlot(const ChannelRecord& record, std::uint32_t objectCode) {
    DESC::Structure* strip = record.channel ? record.channel.object()->structure() : nullptr;
    if (!strip) return Module();
    const std::size_t body = strip->countChildrenOfKind2();
    // The bound starts at the full slot count and shrinks when the main module is met. With the
    // main module in slot 2 the search is given 2; a main module that sits in none of the strip's
    // slots leaves the whole body to search.
    std::size_t end = body;
    if (record.modules[0])
        for (std::size_t n = 0; n < body; ++n)
            if (strip->moduleOfSlot(n) == record.modules[0].object()) {
                end = n;
                break;
            }
    // The search fills this handle by reference. Without a match it stays empty, and parameterOf
    // then turns it into a null target.
    Module found;
    Module(record.channel.object()).findModuleByObjectCode(end, found, objectCode);
    return found;
}

// Kind 33 leads to parameter 0 of the engine's main module; a missing engine or main module gives
// null.
DESC::VariableBase* engineTarget(DESC::Engine* engine, std::uint32_t b) {
    // The presets manager registers neither parameter 0 nor 1: kinds 36 and 37 find nothing.
    if (b == 33 && engine && engine->mainModule()) return engine->mainModule()->findParameter(0);
    return nullptr;
}

// Assignment property ids.
enum : std::uint32_t {
    // These numbers go straight to findProperty, so they have to stay equal to the ids under which
    // the assignment registers its properties.
    footPedal1Id = 0,
    footSwitch1Id = 1,
    footSwitch2Id = 2,
    midiReceiveId = 3,
    midiSendId = 4,
    shortNameId = 5,
    longNameId = 6,
    knobRangeId = 7,
    buttonBehaviorId = 8,
    buttonReactionId = 9,
    midiRemoteTypeId = 10,
    midiRemoteNumberId = 11,
    relativeModeId = 12,
};
constexpr auto keepNamesFlag = static_cast<DESC::eAssignemtFlags>(0x02);
// Knobs are assignments 0..7.
constexpr std::int32_t knobCount = 8;

// A missing property gives false. The assignment import ignores that result, so one value that
// cannot be set does not stop the rest.
bool setWholeProperty(DESC::PropertyOwner& owner, std::uint32_t id, std::int64_t value) {
    return VESK1::setWholeValue(owner.findProperty(id), value);
}

// The cast yields null both for a missing property and for one that does not hold text, so neither
// is written to.
bool setTextProperty(DESC::PropertyOwner& owner, std::uint32_t id, const std::string& text) {
    auto* property = dynamic_cast<DESC::Property<std::string>*>(owner.findProperty(id));
    if (property) property->setValue(text, AB::eThreadImmediate);
    return property != nullptr;
}

// Where the assignment's destinations resolve: kinds 33, 36 and 37 always; with a module only
// kind 11, inside it; without one every kind, through the context's channels.
DESC::VariableBase* resolveTarget(const VESK1::ImportAssignmentDestination& destination, const Module& module,
                                  const Module& pageModule, const VESK1::Vesk1ConversionContext* context) {
    const std::uint32_t b = destination.b;
    if (b == 33 || b == 36 || b == 37) {
        // findVesk1Target needs a context reference but returns for these three kinds before
        // reading it, so an empty one does when the caller has none.
        const VESK1::Vesk1ConversionContext none;
        return pageModule.findVesk1Target(b, destination.a, destination.c, context ? *context : none);
    }
    // Inside a module the channel key is ignored and c is translated from a first-version index to
    // a parameter id. Kind 11 with c = 3 asks for whatever id index 3 maps to; kind 12 gives null.
    if (module) {
        std::uint32_t id = 0;
        if (b != 11 || !module.mapParameterIndex(destination.c, id)) return nullptr;
        return module.object()->findParameter(id);
    }
    return context ? pageModule.findVesk1Target(b, destination.a, destination.c, *context) : nullptr;
}

} // namespace

// Copies the plain properties first, then attaches the destinations that resolve, and last picks
// either relative mode or a starting value. False means the handle was empty; destinations that
// resolve to nothing are dropped without changing the result.
bool ControllerAssignment::importVesk1Assignment(const VESK1::ImportControllerAssignment& source,
                                                 const Module& module,
                                                 const VESK1::Vesk1ConversionContext* context) const {
    DESC::ControllerAssignment* assignment = object_;
    if (!assignment) return false;
    // Clearing has to come first, because everything below writes into the assignment.
    assignment->clear();
    DESC::PropertyOwner& properties = *assignment;
    setWholeProperty(properties, midiRemoteTypeId, source.g1);
    // The number is kept only when e1 is nonzero: with e1 = 0 and g2 = 20 the property becomes 0.
    setWholeProperty(properties, midiRemoteNumberId, source.e1 != 0 ? source.g2 : 0);
    setTextProperty(properties, shortNameId, source.name);
    setTextProperty(properties, longNameId, source.secondText);
    setWholeProperty(properties, buttonBehaviorId, source.s1);
    setWholeProperty(properties, buttonReactionId, source.s2);
    assignment->setOnOffTexts(source.onText, source.offText);
    setWholeProperty(properties, knobRangeId, source.w);
    setWholeProperty(properties, midiReceiveId, source.e1);
    setWholeProperty(properties, midiSendId, source.e2);
    // The flag is only set here; for a source that is no button it stays as clear() left it. The
    // names flag below is written both ways.
    if (source.isButton) assignment->setAssignmentFlag(DESC::eAssignmentButton, true);
    setWholeProperty(properties, footPedal1Id, source.e3);
    setWholeProperty(properties, footSwitch1Id, source.e4);
    setWholeProperty(properties, footSwitch2Id, source.e5);
    assignment->setAssignmentFlag(keepNamesFlag, source.e6 != 0);

    // Relative mode suits a knob whose every destination spans the whole range.
    bool relative = assignment->assignmentId() < knobCount;
    DESC::ControllerPage* page = assignment->page();
    DESC::ControllerPageOwner* owner = page ? page->owner() : nullptr;
    // Without a page or owner this handle is empty. Engine kinds then find nothing, while channel
    // kinds can still resolve, since they go through the context's channel map.
    const Module pageModule(owner ? owner->ownerModule() : nullptr);
    for (const VESK1::ImportAssignmentDestination& destination : source.destinations) {
        DESC::VariableBase* target = resolveTarget(destination, module, pageModule, context);
        if (!target) continue;
        const auto& driven = assignment->destinations();
        // Two source destinations can resolve to the same variable. The first one wins with its
        // window, and the later one is skipped before its range can affect relative mode.
        if (std::any_of(
                driven.begin(), driven.end(),
                [target](const DESC::ControllerAssignment::Destination* d) { return d->target() == target; }))
            continue;
        const std::size_t index = DESC::addDestinationToAssignment(*assignment, *target, 1);
        // The window belongs to the destination just added, so the index returned by the call
        // above must be used, not the position in the source list.
        assignment->setDestinationWindow(index, destination.minimum, destination.maximum);
        if (destination.minimum != 0.0f || destination.maximum != 1.0f) relative = false;
    }

    if (relative && source.destinations.size() >= 2) {
        setWholeProperty(properties, relativeModeId, 1);
    } else if (assignment->destinations().size() >= 2) {
        // The knob starts at the mean of where its targets stand inside their windows. A target at
        // 0.5 with minimum 0 and range 1 counts 0.5, one at 0.5 with minimum 0.5 and range 0.5
        // counts 0, so the mean is 0.25.
        float sum = 0.0f;
        for (const DESC::ControllerAssignment::Destination* d : assignment->destinations()) {
            float position = 0.0f;
            // A range of zero would divide by zero; such a destination counts as position 0 but
            // still takes part in the mean.
            if (d->target() && d->range() != 0.0f)
                position = (d->target()->getNormalized() - d->minimum()) / d->range();
            // A target may stand outside its window: 0.9 with minimum 0.2 and range 0.5 gives 1.4,
            // which counts as 1.
            sum += std::clamp(position, 0.0f, 1.0f);
        }
        // The branch condition guarantees at least two destinations, so the divisor is never zero.
        const float mean = sum / static_cast<float>(assignment->destinations().size());
        assignment->takeSnapshotValue(assignment->fromNormalized(mean), AB::eThreadImmediate);
    }
    return true;
}

bool ControllerPage::importVesk1Page(const VESK1::ImportControllerPage& source, const Module& module,
                                     const VESK1::Vesk1ConversionContext* context) const {
    if (!object_) return false;
    object_->setName(source.name);
    bool result = true;
    for (std::int32_t j = 0; j < DESC::ControllerPage::assignmentCount; ++j) {
        // A missing assignment makes the page's result false, but the loop goes on so that the
        // others are still filled.
        const ControllerAssignment assignment(object_->assignment(j));
        if (!assignment) {
            result = false;
            continue;
        }
        // The return value can be ignored: it is false only for an empty handle, which was ruled
        // out just above.
        assignment.importVesk1Assignment(source.assignments[static_cast<std::size_t>(j)], module, context);
    }
    return result;
}

// Brings the number of pages to that of the source, then fills them by index. A null object or one
// that owns no controller pages gives false before anything is touched.
bool Module::importVesk1Pages(const VESK1::ImportPageContainer& pages,
                              const VESK1::Vesk1ConversionContext* context, bool moduleMode) const {
    auto* owner = dynamic_cast<DESC::ControllerPageOwner*>(object_);
    DESC::ControllerPageContainer* container = owner ? owner->container(0) : nullptr;
    if (!container) return false;
    // From here on the change is announced as open, so every way out has to pass pagesDidChange; a
    // new early return must call it too.
    owner->pagesWillChange(0);
    const std::size_t wanted = pages.pages.size();
    // With five pages and two wanted, three are removed. The break prevents an endless loop when
    // the owner refuses a removal.
    while (container->pages().size() > wanted)
        if (!owner->removePage(0, 0)) break;
    bool result = true;
    while (container->pages().size() < wanted) {
        const std::int32_t position = DESC::insertControllerPage(*owner, 0);
        if (position < 0) {
            result = false;
            break;
        }
        // The selection follows each inserted page, so the last one inserted ends up selected.
        setProperty<int>(DESC::SoundModule::userPageSelectionId, position, AB::eThreadImmediate);
    }
    if (wanted == 0) {
        owner->pagesDidChange(0);
        return result;
    }
    // A failed insertion is not lost by this reset: with four pages wanted and three present,
    // index 3 below gets an empty page and makes the result false again.
    result = true;
    // In module mode destinations resolve inside this module; otherwise the empty handle sends
    // them through the context's channels.
    const Module given(moduleMode ? object_ : nullptr);
    for (std::size_t b = 0; b < wanted; ++b) {
        const ControllerPage page(b < container->pages().size() ? container->pages()[b] : nullptr);
        // The first failing page ends the loop, and the pages after it are not filled.
        if (!page || !page.importVesk1Page(*pages.pages[b], given, context)) {
            result = false;
            break;
        }
    }
    owner->pagesDidChange(0);
    return result;
}

// Engine kinds ignore a and c. For the others a is the first-version channel key, and what c means
// depends on the kind: a send, an insert or a parameter index. Null tells the caller to drop the
// destination.
DESC::VariableBase* Module::findVesk1Target(std::uint32_t b, std::uint32_t a, std::uint32_t c,
                                            const VESK1::Vesk1ConversionContext& context) const {
    if (b == 33 || b == 36 || b == 37) return engineTarget(object_ ? object_->engine() : nullptr, b);
    const auto mapped = context.channelMap.find(a);
    if (mapped == context.channelMap.end() || !mapped->second) return nullptr;
    const Channel& channel = mapped->second;
    // The record may be null. Kinds answered by the channel's own parameters work without it;
    // those that need a module test it first.
    const ChannelRecord* record = context.recordOf(channel);
    auto channelParameter = [&](std::uint32_t id) -> DESC::VariableBase* {
        return channel.object()->findParameter(id);
    };
    switch (b) {
    case 0:
        return channelParameter(DESC::stageVolumeId);
    case 1:
        return channelParameter(DESC::stagePanId);
    case 2: {
        DESC::MixerChannelStructure* strip = channel.object()->channelStructure();
        // c is the send's index here; it is checked against the send count, and a send slot may
        // hold no module.
        if (!strip || c >= strip->auxSends().size() || !strip->auxSends()[c]->module()) return nullptr;
        return strip->auxSends()[c]->module()->findParameter(DESC::stageVolumeId);
    }
    case 5:
        return channelParameter(DESC::stageMuteId);
    case 6:
        return channelParameter(DESC::channelSoloId);
    case 7:
        return channelParameter(DESC::channelOnId);
    case 9:
        return record ? parameterOf(record->modules[0], bypassId) : nullptr;
    // Position 0 of the modules is the main slot, hence the shift by one: c = 0 reads modules[1]
    // and c = 3 reads modules[4].
    case 10:
        // c counts the inserts from 0.
        return record && c < 4 ? parameterOf(record->modules[c + 1], bypassId) : nullptr;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        if (!record) return nullptr;
        // Kinds 11 to 15 map to modules 0 to 4, so kind 11 is the main slot and kind 13 the second
        // insert.
        const Module& module = record->modules[b - 11];
        std::uint32_t id = 0;
        return module && module.mapParameterIndex(c, id) ? parameterOf(module, id) : nullptr;
    }
    case 16:
        return channelParameter(DESC::stageInputVolumeId);
    case 17:
        // The modules for kinds 17 to 27 sit in body slots ahead of the main one, so they are
        // searched by object code instead of read from the record.
        return record ? parameterOf(moduleBeforeMainSlot(*record, playerCode), 1000300) : nullptr;
    case 18:
        return record ? parameterOf(moduleBeforeMainSlot(*record, modifierCode), 1000200) : nullptr;
    case 19:
        return record ? parameterOf(moduleBeforeMainSlot(*record, playerCode), 1000306) : nullptr;
    case 20:
        return record ? parameterOf(moduleBeforeMainSlot(*record, playerCode), 1000305) : nullptr;
    case 22:
        return record ? parameterOf(moduleBeforeMainSlot(*record, programChangeCode), 1001302) : nullptr;
    case 27:
        return record ? parameterOf(moduleBeforeMainSlot(*record, programChangeCode), 1001301) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace OV::V2IMPORT::EAL
