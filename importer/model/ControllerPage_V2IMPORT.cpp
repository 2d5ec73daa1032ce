// Controller pages: the sixteen assignments are made by the page's parameter registration.
#include "importer/model/ControllerPage_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPageOwner_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <fmt/format.h>

#include <algorithm>

namespace OV::V2IMPORT::DESC {

// Builds a controller page around assignments kept in its own parameter list, where assignment()
// finds them by id 0..15. Registration therefore comes first: until it has run the lookups give
// null and the flag and target searches find nothing. Reading lets the base class load the
// variables, then derives the page's variation flags from the assignments. The name and the engine
// come through the owner, with a fallback for a page that has none.
ControllerPage::ControllerPage(ControllerPageOwner* owner, std::int32_t containerIndex)
    : owner_(owner), containerIndex_(containerIndex) {
    if (containerIndex == 1 || containerIndex == 2) setFlag(ePageFixed);
}

// The number is worked out from the current list on each call: a page at index 2 is number 3, and
// becomes number 2 once a page before it has left.
void ControllerPage::getDefaultName(std::string& text) const {
    if (ControllerPageContainer* container = owner_ ? owner_->container(containerIndex_) : nullptr) {
        const auto& pages = container->pages();
        const auto at = std::find(pages.begin(), pages.end(), this);
        if (at != pages.end()) {
            const auto position = at - pages.begin() + 1;
            text = containerIndex_ == 0 ? fmt::format("User Page {}", position)
                                        : fmt::format("Page {}", position);
            return;
        }
    }
    text = "Page";
}

void ControllerPage::setName(const std::string& text) {
    std::string name = text;
    // Filled in before the comparison, so an empty text on a page already carrying its default
    // name takes the announce-only path.
    if (name.empty()) getDefaultName(name);
    std::string current;
    getName(current);
    if (name == current) {
        publish(this, eMessageNameChanged, nullptr, AB::eThreadCurrent);
        return;
    }
    DefaultPublisher::setName(name);
}

// The link also serves when there is an owner but its engine is null.
Engine* ControllerPage::engine() {
    if (owner_ && owner_->engine()) return owner_->engine();
    return engineLink_;
}

bool ControllerPage::read(GP::Stream& stream, std::uint32_t flags) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != controllerPageChunkTag || version > 1) return false;
    for (std::int32_t n = 0; n < 8; ++n)
        variationManager_.setFlag(n, false);
    // The result is kept rather than tested here, so the flags below are recomputed even after a
    // failed read.
    const bool read = DefaultPublisher::read(stream, flags);
    for (std::int32_t n = 0; n < 8; ++n) {
        bool any = false;
        for (std::int32_t id = 0; id < assignmentCount && !any; ++id)
            if (ControllerAssignment* a = assignment(id)) any = a->variationManager().flag(n);
        // One assignment with flag n is enough, but only while the manager is enabled; otherwise
        // all eight end up false.
        variationManager_.setFlag(n, variationManager_.enabled() && any);
    }
    return read;
}

void ControllerPage::write(GP::Stream& stream, std::uint32_t flags) {
    stream.writeUInt32(controllerPageChunkTag);
    stream.writeUInt32(1);
    DefaultPublisher::write(stream, flags);
}

ControllerAssignment* ControllerPage::assignment(std::int32_t id) const {
    if (id < 0 || id >= assignmentCount) return nullptr;
    return dynamic_cast<ControllerAssignment*>(findParameter(static_cast<std::uint32_t>(id)));
}

// A null target matches destinations whose own target is null.
std::vector<ControllerAssignment*> ControllerPage::assignmentsTargeting(const VariableBase* target) const {
    std::vector<ControllerAssignment*> found;
    for (std::int32_t id = 0; id < assignmentCount; ++id) {
        ControllerAssignment* a = assignment(id);
        if (!a) continue;
        for (const ControllerAssignment::Destination* d : a->destinations())
            if (d->target() == target) {
                found.push_back(a);
                // Leaving at the first match lists an assignment once even if several of its
                // destinations share the target.
                break;
            }
    }
    return found;
}

void ControllerPage::registerParameters() {
    for (std::int32_t i = 0; i < assignmentCount; ++i) {
        auto* assignment = new ControllerAssignment(i, this);
        assignment->ParameterBase::setFlag(eVariableRegistered);
        // The id is the key assignment() searches by, so it must equal the loop index.
        assignment->setId(static_cast<std::uint32_t>(i));
        assignment->names[3] = "---";
        assignment->names[27] = "Empty Controller Assignment";
        ParameterOwner::addVariable(assignment);
        assignment->initialise();
        if (i >= 8) assignment->setAssignmentFlag(eAssignmentButton, true);
    }
}

void ControllerPage::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

std::uint64_t ControllerPage::indexOfChild(const TreePathSection* child) const {
    return variableIndexOfChild(child);
}

TreePathSection* ControllerPage::childSection(std::int32_t kind, std::uint64_t index) const {
    // Assignments are held as parameters, so their kind is translated while the index stays the
    // same.
    if (kind == eSectionControllerAssignment) return variableChildSection(eSectionParameter, index);
    return variableChildSection(kind, index);
}

} // namespace OV::V2IMPORT::DESC
