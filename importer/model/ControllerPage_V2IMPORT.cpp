// Controller pages: the sixteen assignments are made by the page's parameter registration.
#include "importer/model/ControllerPage_V2IMPORT.h"

#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

ControllerPage::ControllerPage(ControllerPageOwner* owner, std::int32_t containerIndex)
    : owner_(owner), containerIndex_(containerIndex) {
    (void)count_;
    (void)values_;
    (void)flagA_;
    (void)flagB_;
    if (containerIndex == 1 || containerIndex == 2) setFlag(ePageFixed);
}

void ControllerPage::getDefaultName(std::string& text) const { text = "Page"; }

ControllerAssignment* ControllerPage::assignment(std::int32_t id) const {
    if (id < 0 || id >= assignmentCount) return nullptr;
    return dynamic_cast<ControllerAssignment*>(findParameter(static_cast<std::uint32_t>(id)));
}

void ControllerPage::registerParameters() {
    for (std::int32_t i = 0; i < assignmentCount; ++i) {
        auto* assignment = new ControllerAssignment(i, this);
        assignment->ParameterBase::setFlag(eVariableRegistered);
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
    if (kind == eSectionControllerAssignment) return variableChildSection(eSectionParameter, index);
    return variableChildSection(kind, index);
}

} // namespace OV::V2IMPORT::DESC
