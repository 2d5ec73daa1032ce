// The sound browser's form.
#include "soundlib/Browser/BrowserForm_SND.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/DropSource_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/FileDialog_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "gp/FatalError_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/Browser/BrowserFileActions_SND.h"
#include "soundlib/Browser/BrowserFormOperations_SND.h"
#include "soundlib/Browser/DelayedTextControl_SND.h"
#include "soundlib/Browser/FolderTree_SND.h"
#include "soundlib/Browser/Mover_SND.h"
#include "soundlib/Browser/ProgramListForm_SND.h"
#include "soundlib/Browser/SearchEasyForm_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <fmt/format.h>

#include <algorithm>

namespace OV::SND {

// The list is made in code and not left to the form's resource, so resultList() finds control 4
// from the start. Its rectangle is left, top, right, bottom, here 486 wide and 298 high;
// relayoutControls later moves the left edge and, with a program-list pane, the right one.
BrowserForm::BrowserForm() {
    auto* list = new FixColumnListControl;
    list->setId(resultListId);
    list->rect = {228, 57, 714, 355};
    addControl(list);
    // The menu's id is what onControlEvent compares to tell a menu choice from a control's change.
    contextMenu.setId(contextMenuId);
    contextMenu.addListener(this);
}

// Callers take the list as given and do not test for null. Code that must also work without the
// list (storeLayout, setBrowseMode, relayoutControls, openContextMenu) looks it up itself.
FixColumnListControl& BrowserForm::resultList() const {
    FixColumnListControl* list = nullptr;
    if (!findControlOfType(list, resultListId))
        GP::reportFatalError(__FILE__, __LINE__, "the browser form has no result list (control 4)");
    return *list;
}

// Must come before open() for a form with a program list: open() does its set-up once and deletes
// the program-list switch and pane when there is no instrument. A search form that exists already
// is told of the new master; one made later gets it in open().
void BrowserForm::setInstrument(DBPresetMaster* master, Instrument* value) {
    presetMaster = master;
    instrument = value;
    if (searchForm != nullptr) searchForm->setPresetMaster(master);
}

// A hidden search form is left alone; setBrowseMode asks again when a search mode is entered.
void BrowserForm::refreshSearchLists(bool reload) {
    if (searchForm != nullptr && searchForm->shown) searchForm->refreshLists(reload);
}

void BrowserForm::applyLayout(const BrowserLayout& record) {
    applyBrowserLayout(*this, record);
}

// Reaches the database through the preset master, so the master given to setInstrument must still
// exist here while the form is listening.
BrowserForm::~BrowserForm() {
    listenToDatabase(false);
}

// Copies the form's own record out field by field after bringing it up to date. The column layout
// goes another way: the list saves it itself.
void BrowserForm::storeLayout(BrowserLayout& out) {
    FixColumnListControl* list = nullptr;
    if (findControlOfType(list, resultListId)) list->saveColumnLayout();
    // Any stored mode other than 0 comes back as 1, since the form keeps just shown or hidden.
    layout.programListMode = programListShown ? 1 : 0;
    out.value = layout.value;
    out.view = layout.view;
    out.splitterPosition = layout.splitterPosition;
    out.programListMode = layout.programListMode;
    for (size_t i = 0; i < 3; ++i)
        out.paths[i] = layout.paths[i];
}

// A call that would not change the state returns early, so close() followed by the destructor
// removes the listener once. The flag changes only after the database was reached.
void BrowserForm::listenToDatabase(bool on) {
    PresetManagerDB* database = presetMaster != nullptr ? presetMaster->getDatabase() : nullptr;
    if (database == nullptr || on == listeningToDatabase) return;
    if (on)
        database->addListener(this);
    else
        database->removeListener(this);
    listeningToDatabase = on;
}

// Touches no control: it raises a flag that the timer branch of handleEvent takes down again.
// Several events between two ticks therefore cost one refresh.
bool BrowserForm::onDatabaseEvent(int32_t kind) {
    if (kind == RowsChanged) rowsChanged.store(true);
    if (kind == SoundChanged) currentSoundChanged.store(true);
    return true;
}

namespace {

// A switch of any switch class.
ZGL::SwitchControl* findSwitch(const ZGL::Form& form, int32_t id) {
    return dynamic_cast<ZGL::SwitchControl*>(form.findControl(id));
}

// Accepts null, so that the result of findControl can be passed straight in for controls a form
// may lack.
void showControl(ZGL::Control* control, bool visible, bool enabled) {
    if (control == nullptr) return;
    control->setVisible(visible);
    control->setEnabled(enabled);
}

} // namespace

// Finishes the form once its controls exist: checks and hides the mode switches, adds the
// listeners, fits the form to having an instrument or not, and builds the mover and the two
// left-hand pages. The browse mode itself is left to the timer.
void BrowserForm::open() {
    Form::open();
    // The set-up below runs once per form. A second pass would add the listeners again.
    if (listensToControls) return;
    listensToControls = true;
    // The switches the browse modes need; a form read from its resource without them cannot work.
    if (Form::formId == formId)
        for (int32_t id : {23, modeArrowSwitchId, 26, 27, 22, 24})
            if (findSwitch(*this, id) == nullptr)
                GP::reportFatalError(__FILE__, __LINE__,
                                     fmt::format("the browser form has no switch {}", id).c_str());
    // These start hidden and disabled; relayoutControls later shows the ones the layout uses.
    for (int32_t id : {modeTextSwitchId, modeArrowSwitchId, 22, 24, 20, 26, 27, 23, 21, 25})
        if (ZGL::Control* control = findControl(id)) {
            control->addListener(this);
            showControl(control, false, false);
        }
    // The arrow was hidden by the loop above and is the one mode control visible before the first
    // layout.
    showControl(findControl(modeArrowSwitchId), true, true);
    // The mode pair (19 and 16) starts at 0 0, which onModeSwitch folds to state 0, a search.
    // setBrowserMode replaces it with 2 or 3 once a mode is applied.
    for (const auto& [id, value] : {std::pair{27, 0}, {26, 1}, {24, 1}, {22, 1}, {19, 0}, {16, 0}})
        if (ZGL::SwitchControl* control = findSwitch(*this, id)) control->setValue(value);
    for (int32_t id :
         {resultListId, searchFieldId, searchPageId, 14, 1014, 1015, resetSwitchId, clearSwitchId})
        if (ZGL::Control* control = findControl(id)) control->addListener(this);
    // Hidden until relayoutControls shows it, so no text can be typed before the form is laid out.
    if (ZGL::Control* field = findControl(searchFieldId)) field->setVisible(false);
    // relayoutControls enables them when there is an instrument: the enable switch in any case,
    // import and export only while the pane is shown.
    for (int32_t id : {programListEnableId, importSwitchId, exportSwitchId})
        if (ZGL::Control* control = findControl(id)) control->setEnabled(false);
    auto* pane = dynamic_cast<ProgramListSubForm*>(findControl(programListPaneId));
    // With an instrument the program list is wired up; without one its controls are hidden or
    // deleted and the result list is widened.
    if (instrument != nullptr) {
        if (ZGL::Control* control = findControl(programListSwitchId)) control->addListener(this);
        if (pane != nullptr) {
            pane->setInstrument(instrument);
            // The pane may hold no program form, and that form no list, so both are tested. The
            // list gets a pointer back to this form.
            if (ProgramListForm* programs = pane->programListForm()) {
                programs->open();
                if (programs->list != nullptr) programs->list->setBrowserForm(this);
            }
            // Stays hidden until relayoutControls applies programListShown.
            showControl(pane, false, false);
        }
        for (int32_t id : {programListEnableId, importSwitchId, exportSwitchId})
            if (ZGL::Control* control = findControl(id)) {
                control->setVisible(true);
                control->addListener(this);
            }
    } else {
        // Without an instrument there is no program list: the result list takes its place.
        hasProgramListControls = false;
        for (int32_t id : {programListEnableId, importSwitchId, exportSwitchId})
            if (ZGL::Control* control = findControl(id)) control->setVisible(false);
        // The switch's right edge is read here because the switch is deleted just below. With a
        // list ending at 714 and a switch ending at 960, the list then ends at 960.
        if (ZGL::Control* programSwitch = findControl(programListSwitchId)) {
            FixColumnListControl& list = resultList();
            GP::Rect r = list.rect;
            r.right = programSwitch->rect.right;
            list.setRect(r);
        }
        // Once they are deleted, relayoutControls finds no pane and leaves the list's right edge
        // as set above.
        deleteControl(programListSwitchId);
        deleteControl(programListPaneId);
    }
    // The splitter holds the mover form, which moves it through this form.
    auto* splitter = dynamic_cast<MoverSubForm*>(findControl(splitterId));
    auto* splitterStack =
        splitter != nullptr ? dynamic_cast<ZGL::StackedForm*>(splitter->embeddedForm()) : nullptr;
    // A splitter that holds a form already keeps it, so the mover is built once.
    if (splitterStack != nullptr && splitter->ownedForm == nullptr) {
        auto* mover = new MoverForm;
        mover->setResourceManager(resourceManager);
        // Stored before loading, so that a failed load still leaves the mover with the splitter.
        // It then gets no resizer and no position id.
        splitter->ownedForm = mover;
        if (splitterStack->loadAndAddFormBelow(mover, MoverForm::resourceId, true)) {
            mover->resizer = this;
            // This is the one id that position() and setPosition() accept; with another one the
            // first answers 0 and the second does nothing.
            mover->positionId = splitterId;
        }
        splitterStack->background.kind = ZGL::DETAIL::PanelItem::NoPanel;
    }
    // The left pane: the attribute search form shown, the folder tree below it.
    auto* searchPane = dynamic_cast<SearchPageControl*>(findControl(searchPageId));
    // The ready flag keeps the pages from being built twice.
    if (searchPane != nullptr && !searchPane->ready) {
        searchPane->browserForm = this;
        auto search = std::make_unique<SearchEasyForm>(this);
        search->setResourceManager(resourceManager);
        search->setPresetMaster(presetMaster);
        auto tree = std::make_unique<TreeForm>(this);
        tree->setResourceManager(resourceManager);
        // The plain pointers are taken before the unique pointers are moved into the pane, which
        // empties them. searchForm and treeForm therefore only borrow the pages and must not be
        // used after the pane has gone.
        SearchEasyForm* searchPageForm = search.get();
        TreeForm* treePageForm = tree.get();
        searchPane->setPages(std::move(search), std::move(tree));
        searchPage = searchPane;
        searchForm = searchPageForm;
        treeForm = treePageForm;
    }
    // The first timer event that finds the form shown calls setBrowseMode with the stored view.
    modeApplyPending = true;
}

// The listener is removed before the base class closes the form, so that no database event is
// taken for a closed form.
void BrowserForm::close() {
    listenToDatabase(false);
    Form::close();
}

// The timer is where deferred work gets done: flags raised by the database, by applyBrowserLayout,
// by open() and by resetSearch() are acted on here. Timer events still go on to the base class.
bool BrowserForm::handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) {
    if (id == UIA::EventId::mouseButton && data != nullptr) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
        // When no menu opens at that point, the event falls through to the base class like any
        // other.
        if (mouse->buttonOrDelta == 2 && mouse->actionOrVertical == 2 && openContextMenu(mouse->x, mouse->y))
            return true;
    }
    if (id == UIA::EventId::timer) {
        if (instrument != nullptr) {
            // A program the host chose becomes the current sound; switch 29 follows the instrument.
            instrument->syncCurrentProgram();
            if (ZGL::SwitchControl* enable = findSwitch(*this, programListEnableId))
                enable->setValue(instrument->programListEnabled ? 1 : 0);
        }
        // exchange reads and clears the flag in one step. A change that arrives during the refresh
        // raises it again and is handled at the next tick instead of being lost.
        if (rowsChanged.exchange(false)) {
            // Views 1 and 2 list a query and view 0 lists a folder, so each needs its own refresh.
            // Other stored views do nothing here.
            if (layout.view == 1 || layout.view == 2) {
                // The look-ahead tables count the rows as they were: each is filled anew at its next count.
                if (PresetManagerDB* database =
                        presetMaster != nullptr ? presetMaster->getDatabase() : nullptr)
                    database->invalidateFutureLookRequests();
                // Comes after the look-ahead tables are invalidated, so that the sorting does not
                // work with counts of the old rows.
                resultList().sortAgain();
                if (searchForm != nullptr) searchForm->refreshLists(true);
            } else if (layout.view == 0) {
                // Folder rows come from the file system, so the folder has to be read again.
                relistCurrentFolder();
            }
        }
        if (currentSoundChanged.exchange(false)) {
            invalidateAll();
            resultList().sendRefresh();
        }
        // Waits until the form is shown. The flag is cleared before the work, so a request raised
        // during the mode change survives to the next tick.
        if (modeApplyPending && shown) {
            modeApplyPending = false;
            // A stored view other than a search starts from the content root: the folder the tree
            // listed, and its rows, are left behind.
            if (layout.view != 1 && layout.view != 2 && treeForm != nullptr &&
                !treeForm->listedFolder.empty()) {
                // The remembered row is an index into the rows being cleared, so it is reset
                // together with them.
                resultList().clearRows();
                lastFoundRow = -1;
                treeForm->listFolder({}, false);
            }
            setBrowseMode(layout.view);
        }
    }
    return Form::handleEvent(id, data, extra);
}

// True means the event was dealt with. The result list has events of its own and is handled first;
// for the other controls only a change counts.
bool BrowserForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (controlId == resultListId) {
        switch (eventId) {
        case ZGL::DETAIL::ListEvent::cellPressed:
            return onRowActivated(data);
        case ZGL::DETAIL::ListEvent::dragBegins:
            // The event counts as handled even when no selected row can be dragged.
            dragSelectedRows();
            return true;
        case ZGL::DETAIL::ListEvent::editRequested:
        case ZGL::DETAIL::ListEvent::editStopped:
        case ZGL::DETAIL::ListEvent::columnWidthChanged:
        case ZGL::DETAIL::ListEvent::headerClicked:
            return true;
        default:
            return false;
        }
    }
    // From here on the events come from the menu and the single controls, where only a changed
    // value leads to an action.
    if (eventId != ZGL::ControlEvent::changed) return false;
    if (static_cast<int32_t>(controlId) == contextMenuId) {
        // A menu's choice carries the chosen entry's index as its row.
        runContextMenuChoice(data != nullptr ? data->row : contextMenu.selectedIndex);
        return true;
    }
    // searchText ignores a text that is already in force, so a repeated notice does not run the
    // search again.
    if (controlId == searchFieldId) {
        if (const auto* field = dynamic_cast<const ZGL::TextEditControl*>(findControl(searchFieldId)))
            searchText(field->text());
        return true;
    }
    switch (static_cast<int32_t>(controlId)) {
    case clearSwitchId:
        clearSearchText();
        return true;
    case modeArrowSwitchId:
    case modeTextSwitchId:
        onModeSwitch();
        return true;
    case resetSwitchId:
        resetChoices();
        return true;
    // Control 22 selects the instrument search and control 24 the effect search;
    // runAttributeSearch turns mode 2 into the device type "Effect" and mode 1 into "Instrument".
    case 22:
        setBrowseMode(1);
        return true;
    case 24:
        setBrowseMode(2);
        return true;
    case programListSwitchId:
        if (const ZGL::SwitchControl* programSwitch = findSwitch(*this, programListSwitchId))
            setProgramListShown(programSwitch->value != 0);
        return true;
    case programListEnableId:
        toggleProgramListEnabled();
        return true;
    case importSwitchId:
        importProgramList();
        return true;
    case exportSwitchId:
        exportProgramList();
        return true;
    // Changes of these controls are accepted without any action.
    case 14:
    case 1014:
    case 1015:
    case 20:
    case 21:
    case 25:
    case 26:
    case 27:
        return true;
    default:
        return false;
    }
}

// Reads the selected folder again after a change in the database. A node that is not a folder has
// no files to list, so nothing happens for it.
void BrowserForm::relistCurrentFolder() {
    const FolderNodeData* data = treeForm != nullptr ? folderNodeData(treeForm->currentNode) : nullptr;
    if (data == nullptr || !isFolderNodeKind(data->kind)) return;
    // Kept in the layout record, so that storeLayout hands out the tree path of the folder on
    // show.
    setCurrentTreePath(treeForm->treePathOf(treeForm->currentNode));
    treeForm->listFolder(folderNodePath(data), true);
    FixColumnListControl& list = resultList();
    list.sortAgain();
    // Cell contents cached for the earlier rows could otherwise be shown against the new ones.
    list.dropCachedCells();
}

// The choices go first, because resetSearch refreshes the attribute lists.
void BrowserForm::resetChoices() {
    if (searchForm != nullptr) searchForm->clearChoices();
    resetSearch();
}

// The search is not run here: the pending flag makes the next timer event call setBrowseMode with
// the current view. In a search view that attaches the field's text when there is one and runs the
// attribute search otherwise.
void BrowserForm::resetSearch() {
    modeApplyPending = true;
    refreshSearchLists(false);
    if (instrument == nullptr) return;
    // The switch shows the instrument's state, not a state of its own, so it is set from there
    // again.
    if (ZGL::SwitchControl* enable = findSwitch(*this, programListEnableId))
        enable->setValue(instrument->programListEnabled ? 1 : 0);
    if (ZGL::Control* programSwitch = findControl(programListSwitchId)) programSwitch->invalidate(0);
}

// Reads the mode pair and moves between folder mode and a search. Which search comes up depends on
// the device type the search form holds.
void BrowserForm::onModeSwitch() {
    const ZGL::SwitchControl* arrow = findSwitch(*this, modeArrowSwitchId);
    const ZGL::SwitchControl* text = findSwitch(*this, modeTextSwitchId);
    // A missing switch counts as 0, so the pair 2 and missing differs and ends in a search.
    const uint32_t a = arrow != nullptr ? arrow->value : 0, b = text != nullptr ? text->value : 0;
    // The pair's values fold to a state: 1 1 is 1, 3 3 is 2, 2 2 is 3, anything else 0.
    const int32_t state = a != b ? 0 : a == 1 ? 1 : a == 3 ? 2 : a == 2 ? 3 : 0;
    // In folder mode setBrowserMode sets 2 2, which is state 3 and leads to a search. In a search
    // it sets 3 3, which is state 2 and leads to folder mode below.
    if (state == 0 || state == 3) {
        setBrowseMode(searchForm == nullptr || searchForm->isInstrumentMode() ? 1 : 2);
        return;
    }
    // Folder mode empties the field; the text searched last is kept.
    setBrowseMode(0);
}

// An unchanged flag returns early and spares the layout and the notice to the host.
void BrowserForm::setProgramListShown(bool shown) {
    if (shown == programListShown) return;
    programListShown = shown;
    // Must follow the new flag, which it reads to place the pane and the list. The present size is
    // passed as the old one, because the form itself keeps its size.
    relayoutControls(size.width, size.height);
    invalidateAll();
    if (host != nullptr) host->onFormChanged(this);
}

// Only the instrument is changed here. The switch is set to match at the next timer event.
void BrowserForm::toggleProgramListEnabled() {
    if (instrument != nullptr) instrument->setProgramListEnabled(!instrument->programListEnabled);
}

// Gives the dialogs their starting file, such as ProgramList.pls in the product's folder under
// Documents. Whether that folder exists is not checked.
std::filesystem::path BrowserForm::programListDialogFile() {
    std::filesystem::path folder;
    try {
        folder = GP::getDocumentsMakerFolder() / GP::toPathString(PresetManagerDB::getProductName());
    } catch (const std::filesystem::filesystem_error&) {
        // Without a Documents folder the dialog starts with the bare name.
    }
    // With an empty folder the join yields the plain name ProgramList.pls.
    return folder / fmt::format("ProgramList.{}", "pls");
}

namespace {

// The program-list file the user chose in a dialog of that mode (0 open, 1 save); empty when cancelled.
std::filesystem::path askProgramListFile(int32_t mode, const char* title, Instrument& instrument) {
    UIA::FileDialog dialog;
    dialog.setTitle(title);
    dialog.addFileType(getProgramListFilesGroup());
    dialog.setInitialFile(GP::fromPathString(BrowserForm::programListDialogFile()));
    // Cancelling and confirming without a name both give an empty path, which the callers take as
    // nothing to do.
    if (!dialog.show(mode, instrument.getEditorWindow()) || dialog.result.empty()) return {};
    return GP::toPathString(dialog.result);
}

} // namespace

// False stands for no instrument, a cancelled dialog or a failed load; only the failed load shows
// a message.
bool BrowserForm::importProgramList() {
    if (instrument == nullptr) return false;
    const std::filesystem::path chosen = askProgramListFile(0, "Import Program List File", *instrument);
    if (chosen.empty()) return false;
    const bool loaded = instrument->loadProgramList(chosen);
    if (!loaded) GP::showMessageBox("Couldn't load File.", 0, GP::kAnswerOk, 0, nullptr);
    // The pane and its list are redrawn whether or not the load succeeded.
    if (ZGL::Control* pane = findControl(programListPaneId)) pane->invalidate(0);
    if (auto* pane = dynamic_cast<ProgramListSubForm*>(findControl(programListPaneId)))
        if (ProgramListForm* programs = pane->programListForm();
            programs != nullptr && programs->list != nullptr)
            programs->list->redraw();
    return loaded;
}

// Returns true only when the file was written. Without an instrument or after a cancelled dialog
// it ends without a message.
bool BrowserForm::exportProgramList() {
    if (instrument == nullptr) return false;
    const std::filesystem::path chosen = askProgramListFile(1, "Export Program List File As...", *instrument);
    if (chosen.empty()) return false;
    // Written only where the user's files may be: never into the factory content or the database's folder,
    // whatever link the chosen path passes.
    const bool written = isUserWritableFolder(chosen.parent_path()) && instrument->writeProgramList(chosen);
    // A folder the user may not write to and a failed write give the same message.
    if (!written) GP::showMessageBox("Couldn't save File.", 0, GP::kAnswerOk, 0, nullptr);
    return written;
}

// Called to move the splitter. The wanted x is stored as it comes; in a folder layout
// relayoutControls then clamps it and places the panes around it.
void BrowserForm::setPosition(int32_t id, int32_t x) {
    ZGL::Control* splitter = findControl(splitterId);
    // An x equal to the present left edge is ignored, which spares a layout when nothing moves.
    if (id != splitterId || splitter == nullptr || x == splitter->rect.left) return;
    layout.splitterPosition = x;
    relayoutControls(size.width, size.height);
    invalidateAll();
}

// Answers with the splitter's real left edge, after clamping, and not with the position last asked
// for.
int32_t BrowserForm::position(int32_t id) {
    const ZGL::Control* splitter = id == splitterId ? findControl(splitterId) : nullptr;
    return splitter != nullptr ? splitter->rect.left : 0;
}

// Places the controls from the left: the left pane and splitter first, which yield e, the result
// list's left edge, then the list, then the visibility of the rest. It reads layout.view and
// programListShown, so both must be set before the call.
void BrowserForm::relayoutControls(int32_t oldWidth, int32_t oldHeight) {
    // The base class goes first, because the rectangles set below must have the last word.
    if (resizable) Form::relayoutControls(oldWidth, oldHeight);
    const int32_t W = size.width;
    ZGL::Control* pane = findControl(programListPaneId);
    if (instrument != nullptr && hasProgramListControls) {
        showControl(pane, programListShown, programListShown);
        for (int32_t id : {importSwitchId, exportSwitchId})
            if (ZGL::Control* control = findControl(id)) control->setEnabled(programListShown);
        if (ZGL::Control* enable = findControl(programListEnableId)) enable->setEnabled(true);
    }
    ZGL::Control* splitter = findControl(splitterId);
    ZGL::Control* left = findControl(searchPageId);
    // The width is taken from the splitter's own rectangle and kept when it moves; without a
    // splitter the gap is 0.
    const int32_t splitterWidth = splitter != nullptr ? splitter->rect.right - splitter->rect.left : 0;
    // Views 4 and 5 are laid out like folder mode, although setBrowseMode itself accepts only 0 to
    // 2.
    const bool folderLayout = layout.view == 0 || layout.view == 4 || layout.view == 5;
    const bool paneShown = pane != nullptr && programListShown;
    int32_t e = 0;
    if (folderLayout) {
        // std::clamp needs a lower bound no greater than the upper one, hence the inner max.
        // Suppose a minimum of 150 and a margin of 200: a form 300 wide would give an upper bound
        // of 100, which max raises to 150.
        const int32_t x = std::clamp(layout.splitterPosition, splitterMinimum,
                                     std::max(splitterMinimum, W - splitterRightMargin));
        // The clamped value is written back, so a position cut short by a narrow form stays cut
        // when the form grows again.
        layout.splitterPosition = x;
        if (splitter != nullptr) {
            showControl(splitter, true, true);
            splitter->setRect({x, splitter->rect.top, x + splitterWidth, splitter->rect.bottom});
        }
        if (left != nullptr) {
            showControl(left, true, true);
            left->setRect({left->rect.left, left->rect.top, x, left->rect.bottom});
        }
        // With the splitter at 300 and 6 wide, the left pane ends at 300 and the list begins at
        // 306.
        e = x + splitterWidth;
    } else {
        // In a search layout the program list and the search pane exclude each other: showing one
        // hides the other.
        showControl(left, !programListShown, !programListShown);
        if (left != nullptr && programListShown) {
            // The hidden search pane gives up its place, so the list starts where that pane did.
            e = left->rect.left;
        } else if (left != nullptr) {
            // The search pane has a fixed width, the search form's default one, whatever width
            // folder mode gave the pane.
            const int32_t width = searchForm != nullptr ? searchForm->getDefaultSize().width
                                                        : left->rect.right - left->rect.left;
            left->setRect({left->rect.left, left->rect.top, left->rect.left + width, left->rect.bottom});
            // The splitter is hidden here but its width remains as a gap: a pane from 8 to 228 and
            // a splitter 6 wide put the list at 234.
            e = left->rect.right + splitterWidth;
        }
        showControl(splitter, false, false);
    }
    FixColumnListControl* list = nullptr;
    if (findControlOfType(list, resultListId)) {
        // Only left and right change. With a pane from 720 to 960 and a splitter 6 wide, the list
        // ends at 714 while the pane is shown and at 960 while it is hidden. Without a pane the
        // right edge stays.
        GP::Rect r = list->rect;
        r.left = e;
        if (paneShown)
            r.right = pane->rect.left - splitterWidth;
        else if (pane != nullptr)
            r.right = pane->rect.right;
        list->setRect(r);
        list->fitColumns(false);
    }
    const bool search = !folderLayout;
    // Follows the same rule as setBrowserMode and adds the two search-mode switches, so a layout
    // run on its own leaves the controls in the right state.
    for (int32_t id : {searchFieldId, 22, 24, resetSwitchId, clearSwitchId})
        if (ZGL::Control* control = findControl(id)) control->setEnabled(search);
    if (ZGL::Control* field = findControl(searchFieldId)) field->setVisible(true);
    for (int32_t id : {resetSwitchId, clearSwitchId})
        if (ZGL::Control* control = findControl(id)) control->setVisible(true);
    if (ZGL::Control* frame = findControl(9)) {
        frame->setVisible(true);
        if (search) frame->setEnabled(true);
    }
    // Visible in folder layouts only and disabled in both.
    if (ZGL::Control* control = findControl(11)) showControl(control, folderLayout, false);
    if (search) showControl(findControl(modeArrowSwitchId), true, true);
    showControl(findControl(modeTextSwitchId), true, true);
    if (ZGL::Control* label = findControl(13)) showControl(label, programListShown, programListShown);
    if (folderLayout)
        if (ZGL::Control* label = findControl(2)) {
            const ZGL::Control* modeText = findControl(modeTextSwitchId);
            // The label keeps its width and starts 8 to the right of the mode text: a text ending
            // at 120 puts it at 128.
            if (modeText != nullptr) {
                const int32_t width = label->rect.right - label->rect.left;
                const int32_t x = modeText->rect.right + 8;
                label->setRect({x, label->rect.top, x + width, label->rect.bottom});
            }
            showControl(label, true, true);
        }
    // Hidden in every layout, so nothing done to them by the base layout or the form resource
    // shows.
    for (int32_t id : {10, 12, 14, 20, 21, 25, 26, 27, 1014})
        showControl(findControl(id), false, false);
}

// Starts a drag of the selected rows' files. False means that nothing draggable was selected.
bool BrowserForm::dragSelectedRows() {
    FixColumnListControl& list = resultList();
    std::vector<std::filesystem::path> paths;
    const FixColumnListControl::RowSource source = list.rowSource();
    // Query and folder rows know their paths. For any other source the path is read from the text
    // in column 1 of each selected row.
    if (source == FixColumnListControl::RowSource::Query ||
        source == FixColumnListControl::RowSource::Folder) {
        list.selectedItemPaths(paths);
    } else {
        for (int32_t row = 0, n = list.rowCount(); row < n; ++row) {
            if (!list.isRowSelected(row)) continue;
            std::string text;
            list.getCellText(row, 1, text);
            paths.push_back(pathFromUtf8(text));
        }
    }
    // Rows without a path, of an unknown file type or of well-known type 0 are left out, so a
    // mixed selection still drags the rest.
    std::erase_if(paths, [](const std::filesystem::path& path) {
        const GP::FileType* type = GP::findFileTypeForPath(path);
        return path.empty() || type == nullptr || type == GP::wellKnownFileType(0);
    });
    if (paths.empty()) return false;
    // Link is the only effect offered, so the drop target is not invited to move or copy the
    // files.
    UIA::DETAIL::startFormatDrag(UIA::FileListClipBoardFormat(std::move(paths)), UIA::DropEffect::link,
                                 nullptr, nullptr);
    return true;
}

// Switches to folder mode (0) or to the instrument (1) or effect (2) search: columns, rows, left
// page, switches, then the new content, and the layout last. Any other mode, or a form without its
// result list, returns before anything has changed. Calling it with the current mode rebuilds the
// list.
void BrowserForm::setBrowseMode(int32_t mode) {
    if (mode < 0 || mode > 2) return;
    FixColumnListControl* list = nullptr;
    if (!findControlOfType(list, resultListId)) return;
    list->setColumnSet(this, mode);
    // The view and the mode are stored before the helpers run: runAttributeSearch and
    // relayoutControls read the view, setBrowserMode reads the mode.
    layout.view = mode;
    browseMode = mode;
    list->clearRows();
    // An index into the old rows would be a wrong starting point for findCurrentSoundRow.
    lastFoundRow = -1;
    PresetManagerDB* database = presetMaster != nullptr ? presetMaster->getDatabase() : nullptr;
    // Folder browsing reads file metadata itself: the background scan pauses until a search mode.
    if (database != nullptr) database->setBusy(mode == 0);
    // The left pane shows the folder tree for mode 0 and the attribute search for both search
    // modes.
    if (searchPage != nullptr && searchPage->ready)
        searchPage->showPage(mode == 0 ? TreeForm::formId : SearchEasyForm::formId);
    setBrowserMode(*this);
    if (mode != 0) {
        // The device type is set before the lists are refreshed, and searchText and onModeSwitch
        // ask for it later to choose between modes 1 and 2.
        if (searchForm != nullptr) searchForm->setInstrumentMode(mode == 1);
        refreshSearchLists(false);
        // A text in the field is the search in force: a return to the page (F2) or a new sound loaded
        // meanwhile shows its rows again, not every sound under a text that no longer applies.
        if (const std::string text = searchFieldText(); !text.empty())
            attachTextSearch(text);
        else
            runAttributeSearch();
    } else {
        // The folder's files are no answer to a search: the field empties with the list.
        textSearchInForce = false;
        // lastSearchText is left as it was, but with the in-force flag down the same text typed
        // again does run a search.
        setSearchFieldText({});
        if (ZGL::Control* splitter = findControl(splitterId);
            splitter != nullptr && splitter->rect.left != layout.splitterPosition) {
            // A stored position takes effect here before the tree is filled; relayoutControls at
            // the end still clamps it.
            const int32_t width = splitter->rect.right - splitter->rect.left;
            splitter->setRect({layout.splitterPosition, splitter->rect.top, layout.splitterPosition + width,
                               splitter->rect.bottom});
        }
        if (treeForm != nullptr) {
            // Selects the second of the three stored tree paths and must be set before the tree
            // runs, since setCurrentTreePath and currentTreePath go by it.
            pathIndex = 1;
            treeForm->setMode(0);
        }
    }
    list->setSelectionMode(1);
    // Comes last, because it depends on the view, the page and the switches settled above.
    relayoutControls(size.width, size.height);
}

// Builds a new query from the device type and the choices in the attribute lists, and makes it the
// result list's source. Without a database the rows stay as they are.
void BrowserForm::runAttributeSearch() {
    PresetManagerDB* database = presetMaster != nullptr ? presetMaster->getDatabase() : nullptr;
    if (database == nullptr) return;
    auto request =
        std::make_unique<DBPresetQueryRequest>(database->getConnection(), database->getTableName(), database);
    request->addCondition("DeviceType", {layout.view == 2 ? "Effect" : "Instrument"}, 0);
    if (searchForm != nullptr)
        for (AttributesListControl* attributes : searchForm->lists) {
            // The search form may have empty places among its lists.
            if (attributes == nullptr) continue;
            std::vector<std::string> chosen;
            attributes->selectedValues(chosen);
            // A list without a choice adds no condition and so does not narrow the result. With
            // nothing chosen at all, just the device type limits the rows.
            if (!chosen.empty()) request->addCondition(attributes->getColumnName(), chosen, 0);
        }
    FixColumnListControl& list = resultList();
    // The old rows and the remembered index go before the new request takes over.
    list.clearRows();
    lastFoundRow = -1;
    list.setQueryRequest(std::move(request));
    list.sortAgain();
    // The attribute search stands alone as a text search does: the field no longer names what is listed.
    textSearchInForce = false;
    setSearchFieldText({});
}

// Takes a text from the search field and makes it the search in force, leaving folder mode or the
// wrong device type first when needed.
void BrowserForm::searchText(const std::string& text) {
    // The text alone is not enough to skip the work: after an attribute search or folder mode the
    // same text must be searched again.
    if (text == lastSearchText && textSearchInForce) return;
    lastSearchText = text;
    textSearchInForce = false;
    // Into the search mode of the search form's device type, which searches the field's text already.
    const int32_t mode = searchForm == nullptr || searchForm->isInstrumentMode() ? 1 : 2;
    // Typing "piano" in the field while another mode is on: setBrowseMode finds that text in the
    // field and attaches it by itself.
    if (browseMode != mode || layout.view != mode) setBrowseMode(mode);
    // Skips the second search when the mode change has just attached this text. In an unchanged
    // mode, or for a cleared field, the text is attached here.
    if (!textSearchInForce || lastSearchText != text) attachTextSearch(text);
}

// Replaces the result list's query with one for the text. The flag and the text are stored first
// and record what the list now answers.
void BrowserForm::attachTextSearch(const std::string& text) {
    lastSearchText = text;
    textSearchInForce = true;
    FixColumnListControl& list = resultList();
    list.clearRows();
    lastFoundRow = -1;
    if (presetMaster != nullptr) {
        // When no request can be made for the text, the list stays empty, as its rows were cleared
        // above.
        if (std::unique_ptr<DBPresetQueryRequest> request = presetMaster->createSearchRequest(text)) {
            list.setQueryRequest(std::move(request));
            list.sortAgain();
        }
    }
    // A text search stands alone, without attribute choices.
    refreshSearchLists(false);
    if (searchForm != nullptr && searchForm->shown) searchForm->clearChoices();
}

// A missing field reads as an empty text, which setBrowseMode takes as no text search.
std::string BrowserForm::searchFieldText() const {
    const auto* field = dynamic_cast<const ZGL::TextEditControl*>(findControl(searchFieldId));
    return field != nullptr ? field->text() : std::string();
}

// Sets the field from code without starting a search. An equal text is left alone, which keeps the
// field undisturbed.
void BrowserForm::setSearchFieldText(const std::string& text) {
    if (auto* field = dynamic_cast<DelayedTextControl*>(findControl(searchFieldId))) {
        if (field->text() == text) return;
        field->setText(text);
        // A field being edited would otherwise tell the new text as typed at its next pause.
        field->rememberedText = text;
        // Stops a pause that is already being counted, together with the remembered text above.
        field->countdown = 0;
    } else if (auto* plain = dynamic_cast<ZGL::TextEditControl*>(findControl(searchFieldId))) {
        if (plain->text() != text) plain->setText(text);
    }
}

// The field is emptied first: if searchText has to change the mode, setBrowseMode reads the field
// and would otherwise attach the old text again.
void BrowserForm::clearSearchText() {
    setSearchFieldText({});
    searchText("");
}

// Loads the sound of the row the mouse event names. Events with another code or action are passed
// back unhandled; past that test the event counts as handled even if nothing is loaded.
bool BrowserForm::onRowActivated(ZGL::ControlEventData* data) {
    const auto* mouse = data != nullptr ? static_cast<const UIA::MouseEventData*>(data->data) : nullptr;
    if (data == nullptr || data->code != 1000 || mouse == nullptr || mouse->actionOrVertical != 3)
        return false;
    FixColumnListControl& list = resultList();
    std::filesystem::path path;
    // A row with a path of its own is used directly, and a disabled one swallows the event without
    // loading. Without such a path the first selected item is taken instead.
    if (list.getItemPath(data->row, path)) {
        if (!list.isRowEnabled(data->row)) return true;
    } else {
        std::vector<std::filesystem::path> paths;
        list.selectedItemPaths(paths);
        if (paths.empty()) return true;
        path = paths.front();
    }
    if (presetMaster != nullptr) presetMaster->openSoundFileIfSupported(path);
    return true;
}

// Brings the browser back to the content root and fills it again for the current view. In a search
// view that reruns the search; in folder mode it sets up the tree.
void BrowserForm::showContentRoot() {
    // Noted before listFolder is called below, which changes what the tree has listed.
    const bool treeListed = treeForm != nullptr && !treeForm->listedFolder.empty();
    if (!showingContentRoot || treeListed) {
        showingContentRoot = true;
        resultList().clearRows();
        lastFoundRow = -1;
    }
    if (treeListed) treeForm->listFolder({}, false);
    setBrowseMode(layout.view);
}

void BrowserForm::refreshAfterChange() {
    showContentRoot();
}

// Offers one of two menus: on a column header the columns to show or hide, inside the list the
// file commands. The answer tells handleEvent whether the click was used.
bool BrowserForm::openContextMenu(int32_t x, int32_t y) {
    FixColumnListControl* list = nullptr;
    if (!findControlOfType(list, resultListId)) return false;
    const ZGL::DETAIL::ListCell cell = list->cellAtPoint({x, y});
    // Row -1 with a valid column means the header.
    if (cell.row == -1 && cell.column >= 0 && cell.column < list->columnCount()) {
        contextMenu.removeAllItems();
        for (int32_t slot = 0; slot < list->slotCount(); ++slot) {
            const std::string title = list->columnTitle(slot);
            if (title.empty()) continue;
            // The slot travels as the entry's value, because untitled slots are skipped and the
            // entry index can differ: with slot 1 untitled, slot 2 becomes entry 1.
            const int32_t entry = contextMenu.addItemString(title, nullptr, slot);
            contextMenu.setItemCheck(entry, list->indexOfColumn(slot) != -1 ? 1 : 2);
        }
        contextMenu.open({x, y}, this, true, true);
        return true;
    }
    const GP::Rect& r = list->rect;
    // Right and bottom edges lie outside, so a click at x equal to r.right is not in the list.
    if (r.isEmpty() || x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    contextMenu.removeAllItems();
    // Neither a query nor file rows: no sound-file actions.
    const FixColumnListControl::RowSource source = list->rowSource();
    // A query opens the menu even with no rows, a folder only when it has some.
    if (source != FixColumnListControl::RowSource::Query &&
        (source != FixColumnListControl::RowSource::Folder || list->rowCount() == 0))
        return false;
    // Inside the favourites folder the rows are shortcuts, so removing the shortcut is offered in
    // place of adding and deleting.
    if (browseMode == 0 && treeForm != nullptr &&
        treeForm->getSpecialFolderKind(treeForm->selectedNode()) == 1) {
        contextMenu.addItem("Remove from 'My Favorites'", nullptr, removeFavouriteCommand);
    } else {
        contextMenu.addItem("Add to 'My Favorites'", nullptr, addFavouriteCommand);
        contextMenu.addSeparator();
        contextMenu.addItem("Delete selected Files...", nullptr, deleteFileCommand);
    }
    contextMenu.open({x, y}, this, true, true);
    return true;
}

// One range of values serves both menus: values from addFavouriteCommand up are file commands,
// lower ones are column slots. The slot count must therefore stay below addFavouriteCommand, and
// new file commands must lie above it.
void BrowserForm::runContextMenuChoice(int32_t index) {
    const ZGL::PopupMenuEntry* entry = contextMenu.item(index);
    if (entry == nullptr || entry->separator) return;
    const auto command = static_cast<int32_t>(entry->value);
    if (command >= addFavouriteCommand) {
        runContextCommand(command);
        return;
    }
    FixColumnListControl& list = resultList();
    if (command < 0 || command >= list.slotCount()) return;
    // Toggles the column: a slot without a position (-1) is shown, one with a position is hidden.
    list.showColumn(command, list.indexOfColumn(command) == -1);
}

void BrowserForm::runContextCommand(int32_t command) {
    if (command == deleteFileCommand) {
        if (deleteSelectedFile()) refreshAfterChange();
        return;
    }
    std::vector<std::filesystem::path> paths;
    // The paths are collected before the loop, so changes to the favourites do not disturb the
    // walk over the selection.
    resultList().selectedItemPaths(paths);
    // A shortcut that cannot be made or removed is skipped.
    for (const std::filesystem::path& path : paths) {
        if (command == addFavouriteCommand)
            fileActions().addFavourite(path);
        else if (command == removeFavouriteCommand && treeForm != nullptr)
            treeForm->removeFavourite(path);
    }
    // Adding favourites does not change the rows on show, so only a removal refreshes.
    if (command == removeFavouriteCommand) refreshAfterChange();
}

// Made anew for each use, so it works with the database the preset master has at that moment.
// Without one, only files change.
BrowserFileActions BrowserForm::fileActions() const {
    return BrowserFileActions(presetMaster != nullptr ? presetMaster->getDatabase() : nullptr);
}

// Deletes the first selected entry, or its favourite shortcut while the favourites folder is on
// show. The rules are checked before the user is asked, so no question appears for a file that
// cannot go.
bool BrowserForm::deleteSelectedFile() {
    std::vector<std::filesystem::path> paths;
    FixColumnListControl& list = resultList();
    if (!list.selectedItemPaths(paths) || paths.empty()) return false;
    if (browseMode == 0 && treeForm != nullptr &&
        treeForm->getSpecialFolderKind(treeForm->selectedNode()) == 1) {
        // Here the shortcut goes without a question, and the sound file it leads to stays.
        treeForm->removeFavourite(paths.front());
        refreshAfterChange();
        return true;
    }
    // A row listed through a link shows the link's target; what goes is the row's own entry, the link.
    std::vector<std::filesystem::path> entries;
    list.selectedEntryPaths(entries);
    // Falls back to the item's path when the row gives no entry path.
    const std::filesystem::path path = entries.empty() ? paths.front() : entries.front();
    BrowserFileActions actions = fileActions();
    const auto tellCouldNotDelete = [](const std::filesystem::path& failed) {
        GP::showMessageBox("Couldn't delete " + GP::fromPathString(failed), 0, GP::kAnswerOk, 0, nullptr);
    };
    const FileActionResult check = actions.checkDelete(path);
    switch (check.outcome) {
    case FileActionResult::Outcome::rowOnly:
        // Gone already: only its stale row goes, without a question.
        actions.deleteFile(path);
        list.sortAgain();
        return true;
    case FileActionResult::Outcome::refused:
        if (check.reason == FileActionResult::Reason::protectedFolder)
            GP::showMessageBox(
                "Factory content path is write protected. Move factory content to 'My Sounds' folder "
                "for full edit access.",
                0, GP::kAnswerOk, 0, nullptr);
        else
            tellCouldNotDelete(check.path);
        return false;
    case FileActionResult::Outcome::allowed:
        break;
    default:
        return false;
    }
    if (GP::showMessageBox("Do you want to remove the selected Sound file?", 2, GP::kAnswerNo, 0, nullptr) ==
        GP::kAnswerYes) {
        // A file that vanished while the question was open counts as success, since only its row
        // was left to remove.
        if (const FileActionResult done = actions.deleteFile(path); !done.succeeded())
            tellCouldNotDelete(done.path);
        list.sortAgain();
    }
    // True means the request was dealt with, also when the user said no; runContextCommand then
    // refreshes the browser.
    return true;
}

// Made at the first call and reused afterwards, so listing a folder does not create a reader per
// file. The form owns it and callers only borrow the pointer.
DBSoundFile* BrowserForm::folderFileReader() {
    if (fileReader == nullptr)
        fileReader =
            std::make_unique<DBSoundFile>(presetMaster != nullptr ? presetMaster->getDatabase() : nullptr);
    return fileReader.get();
}

// With pathIndex outside 0 to 2 nothing is stored, and currentTreePath answers with an empty text.
void BrowserForm::setCurrentTreePath(const std::string& path) {
    if (pathIndex >= 0 && pathIndex < 3) layout.paths[pathIndex] = path;
}

std::string BrowserForm::currentTreePath() const {
    return pathIndex >= 0 && pathIndex < 3 ? layout.paths[pathIndex] : std::string();
}

// Decides what loadRow steps through. The program list needs an instrument, a program-list mode
// other than 0 in the layout record and the list enabled in the instrument; otherwise the file
// list is used.
int32_t BrowserForm::getListMode() const {
    const bool showsProgramList =
        instrument != nullptr && layout.programListMode != 0 && instrument->programListEnabled;
    return showsProgramList ? programList : fileList;
}

// An empty path stands for no instrument, no "DocPath" value or an empty one. findCurrentSoundRow
// takes it as no current sound.
std::filesystem::path BrowserForm::currentDocPath() const {
    if (instrument == nullptr) return {};
    std::string text;
    if (!static_cast<DBSoundFile*>(instrument)->getText("DocPath", text) || text.empty()) return {};
    return pathFromUtf8(text);
}

int32_t BrowserForm::findCurrentSoundRow() {
    const std::filesystem::path current = currentDocPath();
    if (current.empty()) return -1;
    // The row found last is passed along as a hint. It is replaced only by a new hit, and the code
    // here that clears the list sets it back to -1.
    const int32_t row = resultList().findRowOfPath(current, lastFoundRow);
    if (row >= 0) lastFoundRow = row;
    return row;
}

// Handles Enter on the result list. Other keys, a missing instrument or an empty selection return
// false, so the key stays free for others.
bool BrowserForm::loadSelectedSound(UIA::KeyEventData* key) {
    // Only the low 17 bits of the key code are compared; anything above them does not matter.
    if (key == nullptr || (key->keyCode & 0x1FFFF) != UIA::KeyCode::enter || instrument == nullptr)
        return false;
    std::vector<std::filesystem::path> paths;
    resultList().selectedItemPaths(paths);
    if (paths.empty()) return false;
    // A sound that is already loaded is not opened again, but the key still counts as used.
    if (paths.front() != currentDocPath() && presetMaster != nullptr)
        presetMaster->openSoundFileIfSupported(paths.front());
    return true;
}

int32_t BrowserForm::loadNextSound(bool wrap) {
    return loadRow(1, wrap);
}

int32_t BrowserForm::loadPreviousSound(bool wrap) {
    return loadRow(-1, wrap);
}

// Moves one step through the program list or the result list and loads what is there. The answer
// distinguishes a normal step, a start at the first row, the end of the list, an empty list and a
// sound that cannot be opened.
int32_t BrowserForm::loadRow(int32_t step, bool wrap) {
    if (getListMode() == programList) {
        const int32_t count = static_cast<int32_t>(Instrument::kProgramCount);
        // programList is answered only with an instrument, so no test is needed here. From entry 0
        // a step of -1 gives -1, which wraps to the last program or ends with atListEnd.
        int32_t entry = static_cast<int32_t>(instrument->currentProgramIndex) + step;
        if (entry < 0 || entry >= count) {
            if (!wrap) return atListEnd;
            entry = entry < 0 ? count - 1 : 0;
        }
        instrument->loadProgramListEntry(static_cast<uint32_t>(entry), 1);
        return soundLoaded;
    }
    FixColumnListControl& list = resultList();
    const int32_t n = list.rowCount();
    if (n == 0) return listEmpty;
    // When the current sound is not in the list, this is -1 and row 0 is loaded for either
    // direction, answered as firstRowLoaded.
    const int32_t current = findCurrentSoundRow();
    int32_t row = 0;
    int32_t answer = firstRowLoaded;
    if (current >= 0) {
        row = current + step;
        answer = soundLoaded;
        // With 5 rows and the current sound in row 4, a step of 1 gives 5, which wraps to row 0
        // or, without wrapping, answers atListEnd.
        if (row < 0 || row >= n) {
            if (!wrap) return atListEnd;
            row = row < 0 ? n - 1 : 0;
        }
    }
    std::filesystem::path path;
    if (presetMaster == nullptr || !list.getItemPath(row, path) || !presetMaster->openSoundFile(path))
        return cannotOpen;
    // Reached only after the sound has opened, so a failure leaves the selection and the
    // remembered row where they were.
    list.selectRowAndScroll(row);
    lastFoundRow = row;
    return answer;
}

} // namespace OV::SND
