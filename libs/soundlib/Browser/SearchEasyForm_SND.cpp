// The attribute search form and the browser's left pane.
#include "soundlib/Browser/SearchEasyForm_SND.h"

#include "framework/EventTarget_UIA.h"
#include "gp/FatalError_GP.h"
#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

namespace OV::SND {

// Sets up and refreshes four attribute lists whose choices narrow a search. The first open with
// loaded controls finds the lists, ties each to the choices of those before it and installs a
// callback. A changed choice runs the browser's search at once and only marks a recount as
// pending; the next timer event in handleEvent then refreshes the lists. The pane at the end owns
// this form and the tree form and shows them as pages of a stack.
void SearchEasyForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    // A form whose resource was not loaded has nothing to set up (yet).
    if (wasOpen || setUp || controls.empty()) return;
    // Set once and kept, so closing and reopening the form does not add the conditions and the
    // filter again.
    setUp = true;
    const std::array<int32_t, 4> ids{banknameListId, typeListId, subTypeListId, modeListId};
    for (size_t i = 0; i < ids.size(); ++i) {
        auto* list = dynamic_cast<SelectAttributesListControl*>(findControl(ids[i]));
        // The cast alone would accept a derived control; the name comparison demands the exact
        // registered type.
        if (list == nullptr || list->Control::typeName != SelectAttributesListControl::typeName())
            GP::reportFatalError("SearchEasyForm_SND", __LINE__,
                                 "an attribute list of the search form is missing");
        lists[i] = list;
    }
    subTypeFilter = std::make_unique<SubTypeFilterSource>();
    // The SubType filter reads the choice of the Type list, lists[1], so this has to wait until
    // the lists are found.
    subTypeFilter->valueGetter = lists[1]->valueGetter();
    subTypeFilter->mode = 1;
    struct Setup {
        const char* column;
        const char* title;
        int32_t selection;
    };
    // The order must match that of ids above, because both arrays are walked with the same index.
    // Bankname and Type take a single row, the other two several.
    const std::array<Setup, 4> setups{{{"Bankname", "Bankname", AttributesListControl::singleRow},
                                       {"VP_Type", "Type", AttributesListControl::singleRow},
                                       {"VP_SubType", "SubType", AttributesListControl::severalRows},
                                       {"VP_Mode", "Mode", AttributesListControl::severalRows}}};
    for (size_t i = 0; i < lists.size(); ++i) {
        SelectAttributesListControl& list = *lists[i];
        list.setUp(presetMaster, setups[i].column, setups[i].title, setups[i].selection);
        list.ownerForm = browserForm;
        list.setCountsShown(true);
        // Each list counts under the choices of the lists before it.
        for (size_t before = 0; before < i; ++before)
            list.addCondition(setups[before].column, lists[before]->valueGetter());
        // The search runs first and the recount waits for the timer.
        list.onChoiceChanged = [this] {
            if (browserForm != nullptr) browserForm->runAttributeSearch();
            recountPending = true;
        };
    }
    lists[2]->addFilter(subTypeFilterOf(subTypeFilter.get()));
}

void SearchEasyForm::setPresetMaster(DBPresetMaster* master) {
    AttributesBase::setPresetMaster(master);
    // The entries are null until the form has opened; open() then passes the stored presetMaster
    // to each list.
    for (SelectAttributesListControl* list : lists)
        if (list != nullptr) list->setPresetMaster(master);
}

void SearchEasyForm::setInstrumentMode(bool instruments) {
    const bool changed = instruments != instrumentMode;
    instrumentMode = instruments;
    // An unchanged mode still refreshes a list that has no rows or known values, but without
    // reload, as changed is false then.
    for (SelectAttributesListControl* list : lists)
        if (list != nullptr && (changed || list->rowCount() == 0 || list->knownValues().empty()))
            list->refresh(changed);
}

void SearchEasyForm::clearChoices() {
    for (SelectAttributesListControl* list : lists) {
        if (list == nullptr) continue;
        // Choices are held in two places, the switches of the rows and the row selection, so both
        // are cleared.
        for (ZGL::SwitchControl* row : list->copyRowItems())
            row->setValue(0);
        for (int32_t row = 0, n = list->rowCount(); row < n; ++row)
            list->setRowSelected(row, false);
    }
    refreshLists(true);
}

void SearchEasyForm::refreshLists(bool reload) {
    // Cleared before the lists refresh, so a recount requested meanwhile stays pending for the
    // next timer event. The lists go in array order, as later ones count under the choices of
    // earlier ones.
    recountPending = false;
    for (SelectAttributesListControl* list : lists)
        if (list != nullptr) list->refresh(reload);
}

bool SearchEasyForm::handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) {
    const bool answer = Form::handleEvent(id, data, extra);
    if (id == UIA::EventId::timer && recountPending) refreshLists(false);
    return answer;
}

SearchPageControl::~SearchPageControl() {
    // The stack is null if nothing was embedded; the pages are still closed and deleted then.
    auto* stack = dynamic_cast<ZGL::StackedForm*>(embedded);
    for (ZGL::Form* page :
         {static_cast<ZGL::Form*>(searchForm.get()), static_cast<ZGL::Form*>(treeForm.get())}) {
        if (page == nullptr) continue;
        // Out of the stack first, which would otherwise still name it while it closes.
        if (stack != nullptr) stack->removeForm(page);
        page->close();
    }
    // Deleted only after both pages have left the stack and closed.
    searchForm.reset();
    treeForm.reset();
}

void SearchPageControl::setPages(std::unique_ptr<SearchEasyForm> search, std::unique_ptr<TreeForm> tree) {
    auto* stack = dynamic_cast<ZGL::StackedForm*>(embedded);
    searchForm = std::move(search);
    treeForm = std::move(tree);
    // Without a stack the pane keeps the pages it was given, but ready stays false and nothing is
    // shown.
    if (stack == nullptr) return;
    if (searchForm != nullptr) stack->loadAndAddFormBelow(searchForm.get(), SearchEasyForm::formId, true);
    if (treeForm != nullptr) stack->loadAndAddFormBelow(treeForm.get(), TreeForm::formId, false);
    ready = true;
}

void SearchPageControl::showPage(int32_t formId) {
    // Does nothing when no stack is embedded.
    if (auto* stack = dynamic_cast<ZGL::StackedForm*>(embedded)) stack->showForm(formId);
}

} // namespace OV::SND
