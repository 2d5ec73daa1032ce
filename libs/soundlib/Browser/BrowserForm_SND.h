// The sound browser's form: the search field (control 1), the result list and the browse mode, bound to
// the instrument whose sounds it opens, with the process-wide layout record applied and saved. Main thread.
#pragma once

#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace OV::UIA {
struct KeyEventData;
}
namespace OV::ZGL {
class FormContainer;
}

namespace OV::SND {

class Instrument;

class BrowserForm : public ZGL::Form {
public:
    static constexpr int32_t formId = 6001;
    static constexpr int32_t searchFieldId = 1;
    static constexpr int32_t resultListId = 4;
    static constexpr int32_t resetSwitchId = 5;
    static constexpr int32_t modeTextSwitchId = 16;
    static constexpr int32_t clearSwitchId = 18;
    static constexpr int32_t modeArrowSwitchId = 19;
    static constexpr int32_t programListSwitchId = 28;
    // Answers of getListMode.
    static constexpr int32_t fileList = 1;
    static constexpr int32_t programList = 2;

    // A form built without its resource has a result list of its own until the resource brings one.
    BrowserForm();

    // The instrument whose sound files the browser opens (its sound-file interface).
    void bind(Instrument* value) { instrument = value; }
    void attach(ZGL::FormContainer* container) { attachedTo = container; }
    // The record becomes the form's copy (applyBrowserLayout).
    void applyLayout(const BrowserLayout& record);
    // The list state and the program-list mode of the form's copy into the record.
    void saveLayout(BrowserLayout& record) const;

    void setBrowseMode(int32_t mode);
    int32_t getBrowseMode() const { return browseMode; }
    // Back to the content root when another folder is shown, then the browse mode again.
    void showContentRoot();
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

    bool isDatabaseOpen() const { return databaseOpen; }
    void subscribeToDatabase() { databaseSubscribed = databaseOpen; }

    // The form's control 4; a missing or mistyped one is fatal.
    FixColumnListControl& resultList() const;
    // The layout's list-state value the header's list switch shows.
    int32_t listStateValue() const { return layout.value; }

    // What a name stands for in the form's handler map (setNamedHandler).
    using NamedHandler = std::function<void()>;

    Instrument* instrument = nullptr;
    ZGL::FormContainer* attachedTo = nullptr;
    // The form's copy of the layout record.
    BrowserLayout layout;
    int32_t browseMode = 0;
    // The stored browse mode waits for the form to apply it.
    bool modeApplyPending = false;
    bool programListShown = false;
    std::map<std::string, NamedHandler> namedHandlers;
    bool showingContentRoot = true;
    bool searchEditing = false;
    bool databaseOpen = false;
    bool databaseSubscribed = false;

private:
    int32_t loadRow(int32_t step, bool wrap);
    int32_t lastFoundRow = -1;
};

} // namespace OV::SND
