// The attribute search form (form 6004) and the browser's left pane that holds it. The search form's
// four lists, Bankname (10), Type (11), SubType (12) and Mode (13), choose values the browser's search
// requires; each list offers only the values that still find sounds under the choices of the lists before
// it, with their counts when the count display asks for them. The left pane ("DetailSearchPage", the
// browser form's control 15) is a stack of the search form (6004) and the folder tree form (6002), both
// owned by the pane. Main thread.
#pragma once

#include "soundlib/Browser/AttributesForm_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <array>
#include <cstdint>
#include <memory>

namespace OV::SND {

class BrowserForm;
class SelectAttributesListControl;

class SearchEasyForm : public ZGL::Form, public AttributesBase {
public:
    static constexpr int32_t formId = 6004;
    static constexpr int32_t banknameListId = 10;
    static constexpr int32_t typeListId = 11;
    static constexpr int32_t subTypeListId = 12;
    static constexpr int32_t modeListId = 13;

    explicit SearchEasyForm(BrowserForm* browser = nullptr) : browserForm(browser) {}

    // The set-up once the form opens from the closed state; a missing or mistyped list is fatal.
    void open() override;
    void setPresetMaster(DBPresetMaster* master) override;
    // Remembers whether the lists are for the instruments (true) or the effects; a list refreshes, with
    // reload when the flag changed, when the flag changed or the list has no rows or no known values.
    void setInstrumentMode(bool instruments);
    bool isInstrumentMode() const { return instrumentMode; }
    // Every choice off, then each list refreshes with reload.
    void clearChoices();
    // Each list refreshes (recounting) in the order Bankname, Type, SubType, Mode.
    void refreshLists(bool reload);
    // After the base: the timer tick after a click recounts the four lists, so that the click's search
    // reaches the result list first.
    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override;
    bool isRecountPending() const { return recountPending; }

    // Bankname, Type, SubType, Mode; null until the form opened.
    std::array<SelectAttributesListControl*, 4> lists{};
    BrowserForm* browserForm = nullptr;

private:
    bool instrumentMode = true;
    bool setUp = false;
    bool recountPending = false;
    std::unique_ptr<SubTypeFilterSource> subTypeFilter;
};

// The left pane: a stack whose pages the browser form adds; closes and deletes both pages with itself.
class SearchPageControl : public ZGL::StackedSubFormControl {
public:
    static const char* registeredName() { return "DetailSearchPage"; }
    static ZGL::Control* create() { return new SearchPageControl; }

    ~SearchPageControl() override;

    // Adds the search form (shown) and the tree form (hidden) to the stack; the pane then owns them.
    void setPages(std::unique_ptr<SearchEasyForm> search, std::unique_ptr<TreeForm> tree);
    // 6004 or 6002.
    void showPage(int32_t formId);

    std::unique_ptr<SearchEasyForm> searchForm;
    std::unique_ptr<TreeForm> treeForm;
    BrowserForm* browserForm = nullptr;
    bool ready = false;
};

} // namespace OV::SND
