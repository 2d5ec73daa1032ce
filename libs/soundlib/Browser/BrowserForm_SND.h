// The sound browser's form: the search field (control 1) and its clear button (18), the result list and the
// browse mode, bound to the instrument whose sounds it opens and listening to its sound database, with the
// process-wide layout record applied and stored. Typed text searches the database, a double-clicked row
// opens its sound. Main thread; the database's notifications only set flags that the timer tick consumes.
#pragma once

#include "soundlib/Browser/BrowserFileActions_SND.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/Browser/ResizerHelper_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/NotifyDataBaseEvent_SND.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace OV::UIA {
struct KeyEventData;
}
namespace OV::ZGL {
class FormContainer;
}

namespace OV::SND {

class DBPresetMaster;
class DBSoundFile;
class Instrument;
class TreeForm;
class SearchEasyForm;
class SearchPageControl;

class BrowserForm : public ZGL::Form,
                    public ZGL::ControlListener,
                    public ResizerHelper,
                    public NotifyDataBaseEvent {
public:
    static constexpr int32_t formId = 6001;
    static constexpr int32_t searchFieldId = 1;
    static constexpr int32_t resultListId = 4;
    static constexpr int32_t searchPageId = 15;
    static constexpr int32_t resetSwitchId = 5;
    static constexpr int32_t modeTextSwitchId = 16;
    static constexpr int32_t clearSwitchId = 18;
    static constexpr int32_t modeArrowSwitchId = 19;
    static constexpr int32_t programListSwitchId = 28;
    static constexpr int32_t splitterId = 3;
    static constexpr int32_t programListPaneId = 17;
    static constexpr int32_t programListEnableId = 29;
    static constexpr int32_t importSwitchId = 30;
    static constexpr int32_t exportSwitchId = 31;
    static constexpr int32_t closeSwitchId = 35;
    // The splitter stays this far from the form's left edge, and the form's width less
    // splitterRightMargin from its right edge.
    static constexpr int32_t splitterMinimum = 157;
    static constexpr int32_t splitterRightMargin = 148;
    // The result list's popup menu and its commands; a command below addFavouriteCommand is a column slot.
    static constexpr int32_t contextMenuId = 100;
    static constexpr int32_t addFavouriteCommand = 1000;
    static constexpr int32_t removeFavouriteCommand = 1010;
    static constexpr int32_t deleteFileCommand = 1020;
    // Answers of getListMode.
    static constexpr int32_t fileList = 1;
    static constexpr int32_t programList = 2;

    // A form built without its resource has a result list of its own until the resource brings one.
    BrowserForm();
    // The database listener goes with the form.
    ~BrowserForm() override;

    // The preset master that searches and opens sounds, and the instrument they are opened into (the
    // preset master is the instrument's own part).
    // The search form of the left pane gets the preset master too.
    void setInstrument(DBPresetMaster* master, Instrument* value);
    // The record becomes the form's copy (applyBrowserLayout).
    void applyLayout(const BrowserLayout& record);
    // The result list's column layout into the process-wide record, the shown state of the program list
    // into the copy's program-list mode, then the copy's list state, view, splitter and folders into the
    // record.
    void storeLayout(BrowserLayout& out);
    // Registers (true) or unregisters the form with the preset master's database when that changes.
    void listenToDatabase(bool on);
    bool isListeningToDatabase() const { return listeningToDatabase; }

    // The first open finds the controls (a form read from its resource must have the switches 19, 22, 23,
    // 24, 26 and 27, else fatal), listens to them, gives the program-list pane the instrument (without
    // one the pane and its switch go and the list takes their place), puts the mover form into the
    // splitter and the search and tree forms into the left pane.
    void open() override;
    void close() override;
    // The timer tick consumes the database's flags before the controls get it.
    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // 4 (rows changed) and 5 (current sound changed) set their flag; every kind answers true.
    bool onDatabaseEvent(int32_t kind) override;

    // Modes 0 (folders), 1 (instruments) and 2 (effects): the list takes the mode's column set and loses
    // its rows, the mode switches and search controls show the mode, and a search mode searches the
    // database for its device type. Any other mode is ignored.
    void setBrowseMode(int32_t mode);
    // A database request for the device type of the browse mode (modes 1 and 2) replaces the list's.
    void runAttributeSearch();
    // The search field's text: a text other than the one the list shows becomes the list's request.
    void searchText(const std::string& text);
    // The clear button: the field and the remembered text go empty, then the empty text is searched.
    void clearSearchText();
    // In folder mode after the database's rows changed: the tree's current folder listed again, adding the
    // files the list does not hold yet, then sorted again.
    void relistCurrentFolder();
    // The reset switch: the search form's choices cleared, then resetSearch.
    void resetChoices();
    // The stored mode is applied again at the next tick; the search lists recount and switch 29 shows the
    // instrument's program-list state.
    void resetSearch();
    // A click on the mode switch pair (19 and 16): from the folders to a search mode, or back.
    void onModeSwitch();
    // The program-list pane shown or hidden; the form lays out again when that changes.
    void setProgramListShown(bool shown);
    // Switch 29: the instrument's program list switched the other way.
    void toggleProgramListEnabled();
    // Switches 30 and 31: a program-list file chosen in a file dialog, read into the instrument or written
    // from it; a failure says so in a message box. False when nothing was read or written.
    bool importProgramList();
    bool exportProgramList();
    // The file dialogs of import and export start with this file: "ProgramList.pls" in the product's
    // folder of the Documents folder.
    static std::filesystem::path programListDialogFile();

    // Places the panes for the browse mode: in folder mode the splitter at the layout's position (kept
    // within splitterMinimum and the width less splitterRightMargin) between the tree and the list; in
    // the search modes the search form at its width; the program-list pane, when shown, takes the list's
    // right part (in the search modes the left pane's place too).
    void relayoutControls(int32_t oldWidth, int32_t oldHeight) override;
    // The splitter (id 3): its left edge, and a new place, stored in the layout before the form lays out
    // again. Other ids are ignored.
    void setPosition(int32_t id, int32_t x) override;
    int32_t position(int32_t id) override;

    // A double click on a row opens its sound through the preset master; false for any other activation.
    bool onRowActivated(ZGL::ControlEventData* data);
    // A drag gesture on the result list's rows: the selected rows' files of a registered type (the text of
    // cell 1 of a selected row for a list of plain rows) dragged as a file list with the effect link. False
    // when none remains.
    bool dragSelectedRows();
    const std::string& getLastSearchText() const { return lastSearchText; }
    int32_t getBrowseMode() const { return browseMode; }
    // Back to the content root when another folder is shown (the tree's listed folder forgotten and the
    // list emptied), then the browse mode again, which lists the tree's folder anew.
    void showContentRoot();

    // A right release at the point (form coordinates): over the list's header a menu of the column set's
    // titled columns, each checked 1 when shown and 2 when hidden; over the rows (a list with rows or a
    // query) "Remove from 'My Favorites'" while the tree shows a favourites folder in folder mode, else
    // "Add to 'My Favorites'", a separator and "Delete selected Files...". False when no menu opened.
    bool openContextMenu(int32_t x, int32_t y);
    // The menu's chosen entry: a column shown or hidden, or runContextCommand.
    void runContextMenuChoice(int32_t index);
    // 1000: a shortcut to each selected file in the favourites folder; 1010: each selected file's
    // favourite removed from the tree's folder, then refreshAfterChange; 1020: deleteSelectedFile, then
    // refreshAfterChange when it answers true.
    void runContextCommand(int32_t command);
    // The first selected file goes, from the disk and the database, after the user says Yes. In folder
    // mode under the favourites only its favourite goes, without a question. Refused with a message: a file
    // inside the factory or library folder, a directory. A file already gone only loses its stale row.
    // Only a regular file or a link itself is deleted, never a link's target. True when the caller is to
    // refresh (also after No); false without a selected file or when refused.
    bool deleteSelectedFile();
    // The browser shown again as at its start (showContentRoot).
    void refreshAfterChange();
    // The file actions over the preset master's database (files only without one).
    BrowserFileActions fileActions() const;
    // Answers of loadNextSound and loadPreviousSound.
    static constexpr int32_t soundLoaded = 0;
    static constexpr int32_t firstRowLoaded = 1; // the current sound was not in the list
    static constexpr int32_t listEmpty = 2;
    static constexpr int32_t atListEnd = 3; // past the last (first) row without wrapping
    static constexpr int32_t cannotOpen = 4;
    // Opens the sound of the next or previous row of the result list, past its ends to the other end
    // when `wrap` is set; the row is then the current one.
    int32_t loadNextSound(bool wrap);
    int32_t loadPreviousSound(bool wrap);
    // 2 while the form shows the program list (the instrument's program list enabled and switched on in
    // the layout), else 1.
    int32_t getListMode() const;
    // The current sound's file (its "DocPath"); empty without an instrument or a path.
    std::filesystem::path currentDocPath() const;
    // The row of the result list that lists the current sound; -1 for none. The row found last and its
    // neighbours are looked at first.
    int32_t findCurrentSoundRow();
    // The result list's Return key: opens the first selected row's file unless it is the current sound.
    // False, for the list's own handling, for any other key and without a selected path.
    bool loadSelectedSound(UIA::KeyEventData* key);

    // The search field's edit: whether one is open, opening one, committing it.
    bool isSearchBeingEdited() const { return searchEditing; }
    void beginSearchEdit() { searchEditing = true; }
    void commitSearchEdit() { searchEditing = false; }

    // The form's control 4; a missing or mistyped one is fatal.
    FixColumnListControl& resultList() const;
    // The layout's list-state value the header's list switch shows.
    int32_t listStateValue() const { return layout.value; }

    // What a name stands for in the form's handler map (setNamedHandler).
    using NamedHandler = std::function<void()>;

    // The reader of a listed folder's files, on the preset master's database; made on first use and kept.
    DBSoundFile* folderFileReader();
    // The layout's tree path at the path index: the folder the tree showed last.
    void setCurrentTreePath(const std::string& path);
    std::string currentTreePath() const;

    DBPresetMaster* presetMaster = nullptr;
    Instrument* instrument = nullptr;
    // The folder tree of the left pane (not owned); null until the pane is set up.
    TreeForm* treeForm = nullptr;
    // The left pane (control 15) and its attribute search form (not owned); null until the pane is set up.
    SearchPageControl* searchPage = nullptr;
    SearchEasyForm* searchForm = nullptr;
    // The search form's lists refresh (recount) when the search form is shown.
    void refreshSearchLists(bool reload);
    // Which of the layout's three tree paths is in use; folder mode uses 1.
    int32_t pathIndex = 1;
    ZGL::PopupMenu contextMenu;
    // The form's copy of the layout record.
    BrowserLayout layout;
    int32_t browseMode = 0;
    // The stored browse mode waits for the form to apply it.
    bool modeApplyPending = false;
    bool programListShown = false;
    // Cleared when the form opened without an instrument: the pane and switch 28 are gone then.
    bool hasProgramListControls = true;
    std::map<std::string, NamedHandler> namedHandlers;
    bool showingContentRoot = true;
    bool searchEditing = false;
    // The text of the last text search.
    std::string lastSearchText;
    // Whether the list shows that search: an attribute search or the folder view replaces it, and the
    // same text typed again then searches again.
    bool textSearchInForce = false;
    // Set by the database's thread, consumed by the timer tick.
    std::atomic<bool> rowsChanged{false};
    std::atomic<bool> currentSoundChanged{false};

private:
    std::unique_ptr<DBSoundFile> fileReader;
    bool listeningToDatabase = false;
    bool listensToControls = false;
    int32_t loadRow(int32_t step, bool wrap);
    // The text search's request replaces the list's; the attribute choices go, the search standing alone.
    void attachTextSearch(const std::string& text);
    std::string searchFieldText() const;
    // The field shows the text without telling it: what it holds is what the list shows.
    void setSearchFieldText(const std::string& text);
    int32_t lastFoundRow = -1;
};

} // namespace OV::SND
