// Controller assignments and their destinations: mapping, following, names and clearing.
#include "importer/model/ControllerAssignment_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/model/ShortName_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace OV::V2IMPORT::DESC {
namespace {

// A window is a minimum and a signed range in the target's normalised units. The limits let it
// reach beyond 0..1 on both sides, and a negative range turns the direction of travel round.
constexpr float windowMin = -1.0f;
constexpr float windowMax = 2.0f;
constexpr float rangeLimit = 2.0f;

float limit(float value, float low, float high) {
    return std::min(std::max(value, low), high);
}

// Rounds to whole percent for display only: 0.256 gives "26%" and -0.5 gives "-50%".
std::string percentText(float value) {
    return fmt::format("{}%", static_cast<int>(std::lround(value * 100.0f)));
}

} // namespace

// ---- Destination ----

ControllerAssignment::Destination::Destination(ControllerAssignment* assignment, VariableBase* target)
    : target_(target), assignment_(assignment) {
    PropertyOwner::init();
    // Both sets exist from construction on. The flag loop below and the flag update at the end of
    // an assignment's read use the variation set without a null check.
    createVariation();
    createPerformancePreset();
    for (std::int32_t n = 0; n < 8; ++n)
        variation_->setUsed(n, false);
}

void ControllerAssignment::Destination::createVariation() {
    if (!variation_) variation_ = std::make_unique<Variation<Destination>>(this, this);
}

void ControllerAssignment::Destination::createPerformancePreset() {
    if (!performancePreset_)
        performancePreset_ = std::make_unique<PerformancePreset<Destination>>(this, this);
}

ControllerAssignment::Destination::~Destination() {
    // Skipped when the property side is already being taken down, so that the teardown does not
    // run a second time.
    if (state() != StateDeinitialising) PropertyOwner::deinit();
}

// Puts the window back to the full 0..1. The properties are initialised only in the new state, so
// a later call resets just the two fields.
void ControllerAssignment::Destination::init() {
    minimum_ = 0.0f;
    range_ = 1.0f;
    if (state() == StateNew) PropertyOwner::init();
}

Engine* ControllerAssignment::Destination::engine() {
    return assignment_ ? assignment_->engine() : nullptr;
}

void ControllerAssignment::Destination::registerProperties() {
    REGISTRATIONS::registerProperties(*this, *this);
}

bool ControllerAssignment::Destination::targetIsTrigger() const {
    return target_ && target_->hasFlag(eVariableTriggered);
}

void ControllerAssignment::Destination::setRange(float m, float r) {
    // The smallest range the window may have: 0.01 for a target without steps, otherwise one step.
    // With 4 steps it is 0.25, so a range of 0.1 becomes 0.25, -0.1 becomes -0.25 and 0 becomes
    // 0.25. A range set here is therefore never 0, which the divisions by the range elsewhere
    // depend on.
    float resolution = 0.01f;
    if (target_) {
        PUBLIC::VariableInfo<float> info;
        target_->describeAsFloat(info);
        if (info.steps >= 1) resolution = 1.0f / static_cast<float>(info.steps);
    }
    m = limit(m, windowMin, windowMax);
    r = limit(r, -rangeLimit, rangeLimit);
    if (r >= 0.0f && r < resolution) r = resolution;
    if (r < 0.0f && r > -resolution) r = -resolution;
    // For a minimum strictly between 0 and 1 the range wins and the minimum gives way. With m =
    // 0.5 and r = 2 the end 2.5 is cut to 2 and m moves to 0; with r = -2 the end -1.5 is cut to
    // -1 and m moves to 1.
    if (m > 0.0f && m < 1.0f) {
        const float end = limit(m + r, windowMin, windowMax);
        m = limit(end - r, windowMin, windowMax);
    }
    // Property 0 is the minimum and property 1 the range. The values go through the property where
    // it is registered; the bare field is written only when there is none.
    if (PropertyBase* minimum = findProperty(0)) {
        if (auto* p = dynamic_cast<Property<float>*>(minimum)) p->setValue(m, AB::eThreadImmediate);
    } else {
        minimum_ = m;
    }
    if (PropertyBase* range = findProperty(1)) {
        if (auto* p = dynamic_cast<Property<float>*>(range)) p->setValue(r, AB::eThreadImmediate);
    } else {
        range_ = r;
    }
}

TreePathSection* ControllerAssignment::Destination::parentSection() const {
    // The path climbs from a destination to its assignment by way of the assignment's parameter
    // side.
    return assignment_ ? static_cast<ParameterBase*>(assignment_) : nullptr;
}
std::uint64_t ControllerAssignment::Destination::indexOfChild(const TreePathSection* child) const {
    // A property's id doubles as its path index. The pointer comparison keeps a property of
    // another owner that happens to have the same id from being taken for a child.
    if (auto* property = dynamic_cast<const PropertyBase*>(child))
        if (findProperty(property->id()) == property) return property->id();
    return 0;
}
TreePathSection* ControllerAssignment::Destination::childSection(std::int32_t kind,
                                                                 std::uint64_t index) const {
    // Path indexes have 64 bits and property ids 32. Without the bound, index 0x100000000 would be
    // cut to id 0 and find the wrong property.
    if (kind != eSectionProperty || index > 0xffffffffu) return nullptr;
    return findProperty(static_cast<std::uint32_t>(index));
}

// ---- Assignment ----

ControllerAssignment::ControllerAssignment(std::int32_t id, ControllerPage* page)
    : FloatVariablePropertiesMinMaxDef(0.0f, 1.0f, id <= 7 ? 0.5f : 0.0f),
      ParameterValue<float>(static_cast<const FloatVariablePropertiesMinMaxDef&>(*this)), id_(id),
      page_(page), lastApplied_(storedValue()) {
    // Ids up to 7 show percent and start at 0.5; higher ids start at 0. The same split returns in
    // rebuildNames, where only ids up to 7 take their default from the target.
    if (id <= 7) unit = "%";
    format = "%.1f";
    FloatVariablePropertiesMinMaxDef::setFlag(PUBLIC::eVariableInfoChangeable);
    createPublisher();
    setId(static_cast<std::uint32_t>(id));
    variation_ = std::make_unique<Variation<ControllerAssignment>>(this, static_cast<ParameterBase*>(this));
    variationManager_ = std::make_unique<DestinationVariationManager>(this);
    createPresets();
}

// May be called repeatedly: what exists is kept. The read paths call it before they fill the
// presets.
void ControllerAssignment::createPresets() {
    if (!performancePreset_)
        performancePreset_ = std::make_unique<PerformancePreset<ControllerAssignment>>(
            this, static_cast<ParameterBase*>(this));
    if (!presetManager_) presetManager_ = std::make_unique<DestinationPresetManager>(this);
}

// Takes over a value without driving the targets, since apply is not called. lastApplied_ moves
// along so that the next relative step is measured from here: after a snapshot from 0.2 to 0.7, a
// set to 0.8 moves a target by 0.1 times its range, not 0.6.
void ControllerAssignment::takeSnapshotValue(float value, AB::eThread mode) {
    const float clamped = clamp(value);
    storedValue() = clamped;
    lastApplied_ = toNormalized(clamped);
    publish(static_cast<ParameterBase*>(this), eMessageValueChanged, nullptr, mode);
}

ControllerAssignment::~ControllerAssignment() {
    // The assignment owns its destinations but not their targets. It must leave a target's
    // subscriber list before it goes, or the target would later send messages to a destroyed
    // object.
    for (Destination* destination : destinations_) {
        if (destination->target()) destination->target()->unsubscribe(this);
        delete destination;
    }
}

// The list and the properties are initialised only while new, so attaching again leaves their
// contents alone.
void ControllerAssignment::attach(VariableOwner* owner, Engine* engine) {
    ParameterValue<float>::attach(owner, engine);
    if (destinationList_.state() == StateNew) destinationList_.init();
    if (PropertyOwner::state() == StateNew) PropertyOwner::init();
}

void ControllerAssignment::deinit() {
    // Stops a second entry while the publisher is already being taken down.
    if (Publisher::state() == StateDeinitialising) return;
    // Clearing comes first because it still removes list rows, resets properties and publishes;
    // the list, the properties and the parameter are taken down after it.
    clear();
    if (destinationList_.state() == StateInitialised) destinationList_.deinit();
    if (PropertyOwner::state() == StateInitialised) PropertyOwner::deinit();
    ParameterValue<float>::deinit();
}

void ControllerAssignment::registerProperties() {
    REGISTRATIONS::registerProperties(*this, *this);
}

bool ControllerAssignment::onFixedPage() const {
    // An assignment without a page counts as being on a fixed page.
    return !page_ || page_->isFixedPage();
}

TreePathSection* ControllerAssignment::parentSection() const {
    return page_;
}

// True for the trigger button behaviour, or when the one and only destination has a trigger
// target. With two destinations a trigger target alone does not make it so, and the ordinary value
// mapping applies.
bool ControllerAssignment::triggerCase() const {
    if (buttonBehavior_ == eButtonTrigger) return true;
    return destinations_.size() == 1 && destinations_.front()->targetIsTrigger();
}

// Text conversion can borrow the target's own units only when there is exactly one destination and
// it has a target. The callers rely on the target being non-null.
ControllerAssignment::Destination* ControllerAssignment::singleTargetDestination() const {
    if (destinations_.size() != 1 || !destinations_.front()->target()) return nullptr;
    return destinations_.front();
}

float ControllerAssignment::getValue() {
    // A trigger has no lasting position, so it reads as 0 whatever is stored; the stored value
    // stays untouched and shows again when the trigger case ends.
    if (buttonBehavior_ == eButtonTrigger) return 0.0f;
    if (destinations_.size() == 1 && destinations_.front()->targetIsTrigger()) return 0.0f;
    return ParameterValue<float>::getValue();
}

void ControllerAssignment::setValue(float value, AB::eThread mode) {
    assertVariableThread();
    // The hook flags choose which kind of set drives the targets: with the posted flag only posted
    // sets do, with the immediate flag only immediate ones, and with both flags none. A set that
    // is not applied is still stored and published.
    const bool applyAllowed =
        !((ParameterBase::hasFlag(eVariableHookOnPostedSets) && mode != AB::eThreadPosted) ||
          (ParameterBase::hasFlag(eVariableHookOnImmediateSets) && mode != AB::eThreadImmediate));
    // In the trigger case a value of 0.5 or more fires and a lower one is ignored, so a button
    // that sends 1 and then 0 fires once. Nothing is stored, and the message is the trigger one
    // instead of a value change.
    if (triggerCase()) {
        if (value < 0.5f) return;
        if (applyAllowed) apply(mode);
        publish(static_cast<ParameterBase*>(this), eMessageTriggered, nullptr, mode);
        return;
    }
    const float clamped = clamp(value);
    // In effect an equality test, after clamping: repeating the same value neither applies nor
    // publishes unless the variable is flagged as always changed.
    if (std::fabs(clamped - storedValue()) < 1e-20f && !ParameterBase::hasFlag(eVariableAlwaysChanged))
        return;
    // Must be stored before apply, which takes the position from the stored value and not from an
    // argument.
    storedValue() = clamped;
    if (applyAllowed) apply(mode);
    publish(static_cast<ParameterBase*>(this), eMessageValueChanged, nullptr, mode);
}

void ControllerAssignment::apply(AB::eThread mode) {
    // Position of the control in 0..1; a trigger drives its destinations as if fully turned up.
    const float d = triggerCase() ? 1.0f : toNormalized(storedValue());
    const bool immediate = mode == AB::eThreadImmediate;
    if (immediate) {
        // A target's reaction to an immediate set can come back here. The nested call only records
        // its position, which ends the recursion. followTarget tests the same depth, so a target's
        // message during the walk does not rewrite the control's value.
        if (applyDepth_ > 0) {
            lastApplied_ = d;
            return;
        }
        ++applyDepth_;
    }
    // Destinations may be removed by a target's reaction: walk a copy.
    const std::vector<Destination*> current = destinations_;
    for (Destination* destination : current) {
        // Removal deletes the destination, so a pointer from the copy is compared with the live
        // list before it is dereferenced.
        if (std::find(destinations_.begin(), destinations_.end(), destination) == destinations_.end())
            continue;
        const float m = destination->minimum();
        const float r = destination->range();
        float g = 0.0f;
        // A gate ignores the position and flips between the window's ends. Below the middle it
        // goes to the upper end, otherwise to the lower one. For m = 0, r = 1 a last value of 0.2
        // gives 1 and then 1 gives 0; for m = 1, r = -1 a last value of 0 gives m, which is 1.
        if (buttonBehavior_ == eButtonGate) {
            if (destination->last() < m + r / 2.0f)
                g = r >= 0.0f ? m + r : m;
            else
                g = r >= 0.0f ? m : m + r;
        } else if (hasAssignmentFlag(eAssignmentRelativeMode)) {
            // Relative mode moves the target by the change in position: with last 0.3, range 0.5
            // and a move from 0.4 to 0.6 the target gets 0.4. The minimum takes no part here;
            // receive shifts the window after the target instead.
            g = destination->last() + r * (d - lastApplied_);
        } else {
            // The absolute mapping: m = 0.2, r = 0.5 and d = 0.5 give 0.45, and m = 0.8, r = -0.6
            // give 0.5 for the same d.
            g = m + r * d;
        }
        if (VariableBase* target = destination->target()) target->setNormalized(g, mode);
        // Keeps the requested value, overwriting what the target's own message may have stored
        // during an immediate set. Trigger targets have no position to remember.
        if (!destination->targetIsTrigger()) destination->setLast(g);
    }
    // Updated only after the walk, because the relative branch needs the previous position for all
    // destinations.
    lastApplied_ = d;
    if (immediate) --applyDepth_;
}

// Takes ownership only when it answers true; with a null destination or a position past the end
// nothing is inserted and the caller keeps the object. The list of rows mirrors the vector index
// by index, so both are changed together.
bool ControllerAssignment::insertDestination(Destination* destination, std::size_t position) {
    bool inserted = false;
    if (destination && position <= destinations_.size()) {
        destinations_.insert(destinations_.begin() + static_cast<std::ptrdiff_t>(position), destination);
        destinationList_.insertRow(rowOf(*destination), position);
        // The cookie of the subscription is the target's address, which receive uses to find the
        // destination again.
        if (VariableBase* target = destination->target())
            target->subscribe(this, reinterpret_cast<std::uintptr_t>(target));
        inserted = true;
    }
    rebuildNames();
    return inserted;
}

// An index past the end is ignored, which lets receive pass on the "not found" answer of
// indexOfTarget directly.
void ControllerAssignment::removeDestination(std::size_t index) {
    if (index >= destinations_.size()) return;
    Destination* destination = destinations_[index];
    // Taken out of the vector before anything else, so that code reached from the following calls,
    // and the walk in apply, no longer finds it. The names are rebuilt last, from what remains.
    destinations_.erase(destinations_.begin() + static_cast<std::ptrdiff_t>(index));
    if (VariableBase* target = destination->target()) target->unsubscribe(this);
    destinationList_.removeRow(index);
    delete destination;
    rebuildNames();
}

// Answers the number of destinations when no one has the target. If several share a target, the
// first is found.
std::size_t ControllerAssignment::indexOfTarget(const VariableBase* target) const {
    for (std::size_t i = 0; i < destinations_.size(); ++i)
        if (destinations_[i]->target() == target) return i;
    return destinations_.size();
}

ControllerAssignment::DestinationRow ControllerAssignment::rowOf(const Destination& destination) const {
    DestinationRow row;
    row.range = destination.range();
    row.rangeText = percentText(row.range);
    row.minimum = destination.minimum();
    row.minimumText = percentText(row.minimum);
    // The maximum is the window's far end, not its larger one: minimum 0.8 with range -0.6 gives a
    // maximum of 0.2, shown as "80%" and "20%".
    row.maximum = row.minimum + row.range;
    row.maximumText = percentText(row.maximum);
    row.window = {row.minimum, row.maximum};
    if (VariableBase* target = destination.target()) {
        target->getDisplayName(row.targetName);
        PUBLIC::VariableInfo<float> info;
        target->describeAsFloat(info);
        row.targetInfoFlags = info.flags();
    }
    return row;
}

void ControllerAssignment::announceDestinationRow(std::size_t index) {
    if (index < destinations_.size()) destinationList_.setRow(index, rowOf(*destinations_[index]));
}

void ControllerAssignment::setDestinationWindow(std::size_t index, float minimum, float maximum) {
    if (index >= destinations_.size()) return;
    destinations_[index]->setRange(minimum, maximum - minimum);
    followTarget();
    // Announced after setRange, which may have changed the values asked for, so the row shows the
    // window in force.
    announceDestinationRow(index);
}

// Joins the target names into a long list (property 6) and a short one (property 5), which
// getNameForLength chooses between. It runs after inserting, removing or renaming a target, so the
// stored lists follow the destinations.
void ControllerAssignment::rebuildNames() {
    std::string longNames;
    std::string shortNames;
    std::size_t withTarget = 0;
    Destination* single = nullptr;
    for (Destination* destination : destinations_) {
        VariableBase* target = destination->target();
        if (!target) continue;
        ++withTarget;
        single = destination;
        std::string longName;
        std::string shortName;
        target->getNameForLength(24, longName, true);
        target->getNameForLength(6, shortName, false);
        if (shortName.size() > 6) makeUniqueShortName(shortName, 6, true);
        // The separator depends on the number of targets met so far, not on the loop position, so
        // destinations without a target leave no stray comma.
        if (withTarget > 1) {
            longNames += ", ";
            shortNames += ",";
        }
        longNames += longName;
        shortNames += shortName;
    }
    if (auto* p = dynamic_cast<Property<std::string>*>(findProperty(6)))
        p->setValue(longNames, AB::eThreadImmediate);
    if (auto* p = dynamic_cast<Property<std::string>*>(findProperty(5)))
        p->setValue(shortNames, AB::eThreadImmediate);
    publish(static_cast<ParameterBase*>(this), eMessageNameChanged, nullptr, AB::eThreadCurrent);
    // The default of ids up to 7 follows the one target's normalised default. With no target or
    // several there is no common default and it returns to 0.5; clear relies on this when the last
    // destination goes.
    if (id_ <= 7) {
        defaultValue = withTarget == 1 && single->target() ? single->target()->getDefaultNormalized() : 0.5f;
        hasDefault = true;
        announce(eMessageRangeChanged, AB::eThreadCurrent);
    }
}

bool ControllerAssignment::getNameForLength(std::size_t maxLength, std::string& text, bool cut) const {
    // Without destinations a fixed text is chosen that fits the length: 5 characters from a limit
    // of 5, 12 from 12, 16 from 16 and 27 from 27. Limits up to 3 give an empty text.
    if (destinations_.empty()) {
        if (maxLength <= 3)
            text.clear();
        else if (maxLength == 4)
            text = "----";
        else if (maxLength <= 11)
            text = "Empty";
        else if (maxLength <= 15)
            text = "Empty Assign";
        else if (maxLength <= 26)
            text = "Empty Assignment";
        else
            text = "Empty Controller Assignment";
        return true;
    }
    text.clear();
    if (auto* p = dynamic_cast<Property<std::string>*>(findProperty(6))) text = p->getValue();
    // The short list replaces a long one that does not fit. It can be too long as well, and only
    // the cut option then enforces the limit.
    if (text.size() > maxLength)
        if (auto* p = dynamic_cast<Property<std::string>*>(findProperty(5))) text = p->getValue();
    if (cut && text.size() > maxLength) text.resize(maxLength);
    return true;
}

void ControllerAssignment::getDefaultName(std::string& text) const {
    getNameForLength(1024, text, false);
}

bool ControllerAssignment::getValueText(std::string& text, bool withUnit) {
    if (Destination* d = singleTargetDestination()) {
        // With a unit the target's answer is final, even a failure. Without one, a target that
        // gives no text falls through to the assignment's own value text.
        if (withUnit) return d->target()->getValueText(text, true);
        if (d->target()->getValueText(text, false)) return true;
    }
    return ParameterValue<float>::getValueText(text, withUnit);
}

bool ControllerAssignment::setValueFromText(const std::string& text, AB::eThread mode) {
    // The text is read in the target's units and mapped back through the window: with m = 0.2 and
    // r = 0.5, a text that means 0.45 to the target sets the control to 0.5. A range of 0 has no
    // inverse, so the text is then read as the assignment's own value.
    if (Destination* d = singleTargetDestination()) {
        float normalized = 0.0f;
        if (d->target()->textToNormalized(text, normalized) && d->range() != 0.0f) {
            setValue(fromNormalized((normalized - d->minimum()) / d->range()), mode);
            return true;
        }
    }
    return ParameterValue<float>::setValueFromText(text, mode);
}

bool ControllerAssignment::normalizedToText(float normalized, std::string& text, bool withUnit) {
    if (Destination* d = singleTargetDestination()) {
        // Forward through the window, as in the absolute mode of apply, so the text shows what the
        // target would reach at this position.
        const float g = d->minimum() + d->range() * normalized;
        if (withUnit) return d->target()->normalizedToText(g, text, true);
        if (d->target()->normalizedToText(g, text, false)) return true;
    }
    return ParameterValue<float>::normalizedToText(normalized, text, withUnit);
}

bool ControllerAssignment::textToNormalized(const std::string& text, float& normalized) {
    if (Destination* d = singleTargetDestination()) {
        float g = 0.0f;
        if (d->target()->textToNormalized(text, g) && d->range() != 0.0f) {
            // Not clamped: a text outside the window gives a position outside 0..1. With m = 0.2
            // and r = 0.5 a target value of 0.9 answers 1.4.
            normalized = (g - d->minimum()) / d->range();
            return true;
        }
    }
    return ParameterValue<float>::textToNormalized(text, normalized);
}

// The inverse of apply: moves the control to where its single target stands. It stores and
// publishes directly instead of calling setValue, because the target already has its value and
// must not be driven again. With several destinations there is no single position to follow, so
// nothing changes.
void ControllerAssignment::followTarget() {
    if (applyDepth_ >= 1) return;
    // Raised during the publish too, so that an immediate set made in reaction to it does not
    // drive the target.
    ++applyDepth_;
    if (destinations_.size() == 1) {
        Destination* d = destinations_.front();
        // A window of range 0 maps every value to one point: the value stays where it is.
        if (d->target() && d->range() != 0.0f) {
            // With m = 0.2 and r = 0.5, a target at 0.45 gives position 0.5. A target at 0.9,
            // outside the window, gives 1.4 and is clamped to the end.
            const float position = (d->target()->getNormalized() - d->minimum()) / d->range();
            storedValue() = clamp(fromNormalized(position));
            lastApplied_ = toNormalized(storedValue());
            publish(static_cast<ParameterBase*>(this), eMessageValueChanged, nullptr, AB::eThreadImmediate);
        }
    }
    --applyDepth_;
}

int ControllerAssignment::receive(std::uint64_t cookie, int message, const MessageData* data) {
    (void)data;
    // The address serves only for the comparison in indexOfTarget, so it is not dereferenced here
    // even while the target is being taken down.
    const auto* target = reinterpret_cast<const VariableBase*>(static_cast<std::uintptr_t>(cookie));
    const std::size_t index = indexOfTarget(target);
    switch (message) {
    case eMessageDeinitializing:
        // The destination goes together with its target, since its pointer would otherwise dangle.
        removeDestination(index);
        return 2;
    case eMessageValueChanged:
    case eMessageTriggered: {
        if (index == destinations_.size()) {
            followTarget();
            return 2;
        }
        Destination* d = destinations_[index];
        if (!d->targetIsTrigger()) {
            const float b = d->target()->getNormalized();
            // The next relative move or gate flip starts from where the target really is, also
            // when something else moved it.
            d->setLast(b);
            // In relative mode the window is shifted, at unchanged range, until it just holds the
            // target. With m = 0 and r = 0.5 a target at 0.7 lies 0.2 above the top, so m becomes
            // 0.2 and the window 0.2..0.7. Sorting the ends first makes this work for negative
            // ranges too.
            if (hasAssignmentFlag(eAssignmentRelativeMode)) {
                const float top = std::max(d->minimum(), d->minimum() + d->range());
                const float bottom = std::min(d->minimum(), d->minimum() + d->range());
                if (b > top)
                    d->setRange(d->minimum() + (b - top), d->range());
                else if (b < bottom)
                    d->setRange(d->minimum() + (b - bottom), d->range());
                announceDestinationRow(index);
            }
        }
        // Comes after the shift, because the position is computed from the window as it now
        // stands.
        followTarget();
        return 2;
    }
    case eMessageNameChanged:
        // The row carries the target's display name, so it is refreshed along with the joined
        // names.
        announceDestinationRow(index);
        rebuildNames();
        return 0;
    default:
        return 0;
    }
}

void ControllerAssignment::clear() {
    while (!destinations_.empty()) {
        removeDestination(0);
        // Removing the last destination has already rebuilt the default, 0.5 for ids up to 7. With
        // the list empty, this set reaches no target. An assignment that had no destinations skips
        // the loop and keeps its value.
        if (destinations_.empty()) setValue(defaultValue, AB::eThreadCurrent);
    }
    // Ids 5 and 6 are missing here on purpose: they are the joined names that rebuildNames fills,
    // and they are emptied separately below.
    for (std::uint32_t id : {8u, 9u, 1u, 2u, 7u, 0u, 14u, 3u, 4u, 10u, 11u, 12u, 13u})
        if (PropertyBase* property = findProperty(id)) property->resetToDefault(AB::eThreadImmediate);
    for (std::uint32_t id : {5u, 6u})
        if (auto* p = dynamic_cast<Property<std::string>*>(findProperty(id)))
            p->setValue(std::string(), AB::eThreadImmediate);
}

void ControllerAssignment::storeKnobRange(std::int32_t value) {
    knobRange_ = value;
    announce(eMessageRangeChanged, AB::eThreadCurrent);
}
// Selecting or leaving the trigger behaviour changes what getValue answers without touching the
// stored value. The announcement tells subscribers to look again.
void ControllerAssignment::storeButtonBehavior(std::int32_t value) {
    buttonBehavior_ = value;
    announce(eMessageRangeChanged, AB::eThreadCurrent);
}
void ControllerAssignment::storeButtonReaction(std::int32_t value) {
    buttonReaction_ = value;
    announce(eMessageRangeChanged, AB::eThreadCurrent);
}

namespace {

constexpr std::uint32_t assignmentChunkTag = GP::fourCC("assi");
constexpr std::uint32_t destinationChunkTag = GP::fourCC("dest");
// The versions that write stores. The readers also take older records, assignments from version 1
// and destinations from version 0, and refuse newer ones.
constexpr std::uint32_t writtenAssignmentVersion = 5;
constexpr std::uint32_t writtenDestinationVersion = 4;

// 'aspp' / 'depp' versions 0 and 1: version 1 with its byte set holds the 128 preset values.
template <class Make, class Presets>
bool readPresetsBlock(GP::Stream& stream, std::uint32_t tag, Make make, Presets presets) {
    const std::uint32_t stored = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || stored != tag || version > 1) return false;
    // Version 0 ends after its header, so it succeeds and leaves the presets as they are, as does
    // an absent set below.
    if (version == 0) return true;
    const bool present = stream.readUInt8() != 0;
    if (stream.hasFailed()) return false;
    if (!present) return true;
    // The object may not exist before this call, which is why the presets come as a function to be
    // called afterwards and not as a reference.
    make();
    return presets().read(stream, TOOLS::eStreamVariables);
}

// Writes the present form only; the callers handle a missing set themselves.
template <class Presets> void writePresetsBlock(GP::Stream& stream, std::uint32_t tag, Presets& presets) {
    stream.writeUInt32(tag);
    stream.writeUInt32(1);
    stream.writeUInt8(1);
    presets.write(stream, TOOLS::eStreamVariables);
}

// The descriptor of the parameters that destinations of missing targets are read onto.
FloatVariablePropertiesMinMaxDef& throwAwayTargetDescriptor() {
    // Static, so that it outlives the temporary parameters built on it.
    static FloatVariablePropertiesMinMaxDef descriptor(0.0f, 1.0f, 0.5f);
    return descriptor;
}

} // namespace

void ControllerAssignment::Destination::write(GP::Stream& stream, std::uint32_t flags) {
    (void)flags;
    stream.writeUInt32(destinationChunkTag);
    stream.writeUInt32(writtenDestinationVersion);
    // The wrapped properties hold the window. After them come the last value and two optional
    // parts, each behind a byte that tells whether it follows; read takes them in the same order.
    writeWrapped(stream, TOOLS::eStreamVariables);
    stream.writeFloat(last_);
    stream.writeUInt8(variation_ ? 1 : 0);
    if (variation_) variation_->write(stream, TOOLS::eStreamVariables);
    stream.writeUInt8(performancePreset_ ? 1 : 0);
    if (performancePreset_) writePresetsBlock(stream, GP::fourCC("depp"), *performancePreset_);
}

bool ControllerAssignment::Destination::read(GP::Stream& stream, std::uint32_t flags) {
    (void)flags;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != destinationChunkTag || version > writtenDestinationVersion) return false;
    // A version 0 record is a bare header, and the destination keeps its defaults.
    if (version == 0) return true;
    // Version 1 stored the window as two plain floats, minimum first; later versions hold it in
    // the wrapped properties. The two are stored as read, without the limits of setRange.
    if (version == 1) {
        const float first = stream.readFloat();
        const float second = stream.readFloat();
        storeMinimum(first);
        storeRange(second);
    } else if (!readWrapped(stream, TOOLS::eStreamVariables)) {
        return false;
    }
    const float value = stream.readFloat();
    // The float is read in any case to keep the stream in step, but a trigger target's last value
    // is not taken from it.
    if (!target_ || !target_->hasFlag(eVariableTriggered)) last_ = value;
    const bool variations = stream.readUInt8() != 0;
    if (stream.hasFailed()) return false;
    // Sets that are "deleted" stay as empty sets: the flag updates walk every destination's set.
    createVariation();
    if (variations) {
        if (!variation_->read(stream, TOOLS::eStreamVariables)) return false;
    } else {
        variation_->clearSlots();
    }
    // Version 3 stored the presets directly after the byte and version 4 puts them in a tagged
    // block. Earlier versions end with the variations.
    if (version == 3) {
        const bool presets = stream.readUInt8() != 0;
        if (stream.hasFailed()) return false;
        createPerformancePreset();
        if (presets) {
            if (!performancePreset_->read(stream, TOOLS::eStreamVariables)) return false;
        } else {
            performancePreset_->clearSlots();
        }
    }
    if (version == 4) {
        const bool presets = stream.readUInt8() != 0;
        if (stream.hasFailed()) return false;
        // A preset block that does not read fails the destination: the rest would be misread.
        if (presets && !readPresetsBlock(
                           stream, GP::fourCC("depp"), [this] { createPerformancePreset(); },
                           [this]() -> PerformancePreset<Destination>& { return *performancePreset_; }))
            return false;
    }
    // While an assignment is being read, its destinations are read before they are inserted, so
    // none is found here and insertDestination builds the row. Only a destination already in the
    // list is announced.
    if (assignment_ && assignment_->destinationList_.state() == StateInitialised) {
        const auto& list = assignment_->destinations_;
        auto at = std::find(list.begin(), list.end(), this);
        if (at != list.end())
            assignment_->announceDestinationRow(static_cast<std::size_t>(at - list.begin()));
    }
    return !stream.hasFailed();
}

// The module that target paths start from. It is null when the page is missing or not owned by a
// sound module; write then stores no destinations, and read consumes those in the stream but drops
// them.
Module* ControllerAssignment::pathRootModule() const {
    auto* sound = page_ ? dynamic_cast<SoundModule*>(page_->owner()) : nullptr;
    return sound ? sound->module() : nullptr;
}

void ControllerAssignment::write(GP::Stream& stream, std::uint32_t flags) {
    stream.writeUInt32(assignmentChunkTag);
    stream.writeUInt32(writtenAssignmentVersion);
    ParameterValue<float>::write(stream, flags);
    writeWrapped(stream, TOOLS::eStreamVariables);
    // The base path is the module itself.
    stream.writeUInt32(0);
    Module* root = pathRootModule();
    // The paths are made first, in a separate pass, so that the count written ahead of the entries
    // matches the number that follow.
    std::vector<std::pair<TreePathNode*, Destination*>> stored;
    for (Destination* destination : destinations_) {
        // A target with no path from the module could not be found again.
        auto* section = dynamic_cast<const TreePathSection*>(destination->target());
        TreePathNode* path = root && section ? makeTreePath(section, root) : nullptr;
        if (path) stored.emplace_back(path, destination);
    }
    stream.writeUInt32(static_cast<std::uint32_t>(stored.size()));
    for (const auto& [path, destination] : stored) {
        writeTreePath(stream, path);
        destination->write(stream, flags);
    }
    stream.writeUInt8(1);
    variation_->write(stream, TOOLS::eStreamVariables);
    stream.writeUInt8(performancePreset_ ? 1 : 0);
    if (performancePreset_) writePresetsBlock(stream, GP::fourCC("aspp"), *performancePreset_);
}

bool ControllerAssignment::read(GP::Stream& stream, std::uint32_t flags) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != assignmentChunkTag || version < 1 || version > writtenAssignmentVersion)
        return false;
    // Cleared only once the header is accepted: a foreign tag or version leaves the assignment as
    // it was. A failure further on leaves it partly loaded.
    clear();
    if (!ParameterValue<float>::read(stream, flags) || !readWrapped(stream, TOOLS::eStreamVariables))
        return false;
    TreePathNode* base = nullptr;
    if (version >= 4 && !(base = readTreePath(stream))) return false;
    // The smallest entry is 4 bytes of empty path plus 8 of tag and version. Checking the count
    // against what the stream still holds keeps a damaged count from starting a huge loop.
    const std::uint32_t count = stream.readUInt32();
    // Each destination takes at least an empty path and a 'dest' header.
    if (stream.hasFailed() || !countFits(stream, count, 12)) return false;

    Module* module = pathRootModule();
    TreePathSection* root = module;
    // From version 4 on the stored base path gives the starting point, except in an 'ssnd' module,
    // where the paths start from the module itself.
    if (module && version >= 4 && module->objectCode() != GP::fourCC("ssnd"))
        root = TreePath::resolve(module, base);
    for (std::uint32_t i = 0; i < count; ++i) {
        TreePathNode* path = readTreePath(stream);
        if (!path) return false;
        TreePathSection* from = root;
        // Before version 4 there was no base path. In a 'vsnd' module, or with an empty path, the
        // target is looked up from the engine's main module; without an engine nothing resolves
        // and the destination is dropped.
        if (version < 4 && module && (module->objectCode() == GP::fourCC("vsnd") || path->depth() == 0)) {
            Engine* engine = module->engine();
            from = engine ? engine->mainModule() : nullptr;
        }
        auto* target = from ? dynamic_cast<VariableBase*>(TreePath::resolve(from, path)) : nullptr;
        if (target) {
            auto* destination = new Destination(this, target);
            // Read before it is inserted, so that its first row already shows the stored window.
            // Until then this function owns it and deletes it on failure; afterwards the list
            // does.
            if (!destination->read(stream, flags)) {
                delete destination;
                return false;
            }
            insertDestination(destination, destinations_.size());
        } else {
            // The data of a missing target must still be consumed, or the next entry would be read
            // from the wrong place. The temporary parameter is declared first and so outlives the
            // destination that points to it.
            SimpleParameter<float> stand(throwAwayTargetDescriptor());
            Destination dropped(this, &stand);
            if (!dropped.read(stream, flags)) return false;
        }
    }
    if (version >= 2) {
        const bool variations = stream.readUInt8() != 0;
        if (stream.hasFailed()) return false;
        if (variations) {
            if (!variation_->read(stream, TOOLS::eStreamVariables)) return false;
        } else if (variation_->anyUsed()) {
            // Only an assignment whose variations hold values cannot take a document without them.
            return false;
        }
    }
    if (version >= 3) {
        const bool presets = stream.readUInt8() != 0;
        if (stream.hasFailed()) return false;
        if (presets) {
            const bool read =
                version == 5 ? readPresetsBlock(
                                   stream, GP::fourCC("aspp"), [this] { createPresets(); },
                                   [this]() -> PerformancePreset<ControllerAssignment>& {
                                       return *performancePreset_;
                                   })
                             : (createPresets(), performancePreset_->read(stream, TOOLS::eStreamVariables));
            if (!read) return false;
        }
    }
    // Rebuilds the eight variation flags from the destinations just read: a slot counts as used as
    // soon as one destination uses it. The assignment's own set does not take part.
    for (std::int32_t n = 0; n < 8; ++n) {
        bool used = false;
        for (Destination* destination : destinations_)
            used = used || destination->variation().used(n);
        variationManager_->setFlag(n, used);
    }
    // The engine keeps no performance presets of a main mixer (there is none yet): the presets
    // read go, as they do in a performance that does not keep them.
    if (performancePreset_) performancePreset_->clearSlots();
    for (Destination* destination : destinations_)
        destination->performancePreset().clearSlots();
    return !stream.hasFailed();
}

// Reads the same block that a version 4 destination record ends with, but standing alone.
bool ControllerAssignment::Destination::readPresetsPart(GP::Stream& stream) {
    return readPresetsBlock(
        stream, GP::fourCC("depp"), [this] { createPerformancePreset(); },
        [this]() -> PerformancePreset<Destination>& { return *performancePreset_; });
}

void ControllerAssignment::Destination::writePresetsPart(GP::Stream& stream) {
    if (performancePreset_) {
        writePresetsBlock(stream, GP::fourCC("depp"), *performancePreset_);
        return;
    }
    // An absent set is still written as a complete block, with its byte at 0. The reader accepts
    // that and leaves its presets unchanged.
    stream.writeUInt32(GP::fourCC("depp"));
    stream.writeUInt32(1);
    stream.writeUInt8(0);
}

// The assignment's own block only; the presets of its destinations are read through their own
// method of this name.
bool ControllerAssignment::readPresetsPart(GP::Stream& stream) {
    return readPresetsBlock(
        stream, GP::fourCC("aspp"), [this] { createPresets(); },
        [this]() -> PerformancePreset<ControllerAssignment>& { return *performancePreset_; });
}

void ControllerAssignment::writePresetsPart(GP::Stream& stream) {
    if (performancePreset_) {
        writePresetsBlock(stream, GP::fourCC("aspp"), *performancePreset_);
        return;
    }
    // As for a destination: a version 1 block that says nothing follows, so the stream stays in
    // step for the reader.
    stream.writeUInt32(GP::fourCC("aspp"));
    stream.writeUInt32(1);
    stream.writeUInt8(0);
}

// Empties the slots but keeps the objects, so references to them stay valid. The destinations'
// sets are used without a null check because their constructor creates them.
void ControllerAssignment::clearPerformancePresets() {
    if (performancePreset_) performancePreset_->clearSlots();
    for (Destination* destination : destinations_)
        destination->performancePreset().clearSlots();
}

} // namespace OV::V2IMPORT::DESC
