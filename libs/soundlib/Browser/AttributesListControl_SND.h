// The attribute lists: one database column of the sound taxonomy ("Bankname", "VP_Type", "VP_SubType",
// "VP_Mode") as a one-column striped list whose every row carries a switch showing the value; a switch
// that is on means the value is chosen. The editing list (forms name it "AttributesListControl") shows and
// changes the current sound's values; the search list ("SelectAttributesListControl") chooses values the
// browser searches for and shows only values that still find sounds, with their counts when the count
// display asks for them. Main thread; counting and value queries are synchronous database calls.
#pragma once

#include "soundlib/Browser/BrowserListControl_SND.h"
#include "soundlib/ListCellText_SND.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace OV::ZGL {
class SwitchControl;
}

namespace OV::SND {

class AttributesForm;
class BrowserForm;
class PresetManagerDB;

// Full values the lists show by a shorter text when the full one does not fit the row; filled when the
// first attribute list is attached.
const std::map<std::string, std::string>& attributeAbbreviations();

class AttributesListControl : public BrowserListControl {
public:
    // Row n's switch has the control id rowSwitchBaseId + n.
    static constexpr int32_t rowSwitchBaseId = 225;
    static constexpr int32_t rowSwitchPictureId = 6022;
    // The selection modes of the list control library.
    static constexpr int32_t singleRow = 1;
    static constexpr int32_t severalRows = 2;

    // Appends the chosen values of a list to the vector.
    using ValueGetter = std::function<void(std::vector<std::string>&)>;
    // Takes the device category and the counts by value and may set counts to 0 (the answer is not used).
    using Filter = std::function<bool(int32_t, std::map<std::string, int32_t>&)>;

    AttributesListControl();

    // Width the other columns leave free, when it is not negative and differs from the current one.
    virtual void fitColumnWidth(int32_t column);
    virtual void refresh(bool reload) = 0;
    virtual void onRowSwitchClicked(int32_t switchId) = 0;
    // The row's switch shows the value's display text, shortened with "~" until it fits; the row keeps
    // the raw value. The count is not shown here.
    virtual void setRowValue(int32_t row, const std::string& value, int32_t count);
    // The value when it fits, else its abbreviation when it has one, else the value.
    virtual void displayText(const std::string& value, std::string& out);
    // Every value of the column for the category, in the database's order, from the current sound's
    // metadata or, without one, the database; without either nothing changes.
    virtual void loadValues();
    // loadValues, then one row per known value with its switch enabled and showing the value.
    virtual void reloadRows();
    // 1 instrument, 2 effect.
    virtual int32_t category() const = 0;

    // ---- the list control library's behaviour ----
    // The filler row's switch (made when missing) shows blank on the row.
    void drawBlankRowExtra(int32_t row, UIA::Picture& picture, const GP::Rect& rowRect) override;
    void setRowSelected(int32_t row, bool selected) override;
    bool isRowSelected(int32_t row) const override;
    bool isColumnResizable(int32_t) const override { return false; }
    bool isHeaderClickSorting(int32_t) const override { return false; }
    bool canEditCell(int32_t, int32_t) override { return false; }
    bool isCellClickEditable(int32_t, int32_t) override { return false; }
    void drawCell(UIA::Picture&, int32_t, int32_t, const GP::Rect&) override {}
    int32_t headerHeight() const override { return BrowserListControl::headerHeight() + 1; }
    // Mouse events the row switches or the scroll bars took are not handled again as row clicks.
    bool stopAfterSubForm(uint32_t eventId, void* data) override;
    void sortRows(const std::vector<ZGL::DETAIL::SortKey>& keys) override;
    void setOwner(ZGL::Form* form) override;
    void setRect(const GP::Rect& r) override;
    // A wheel turn of no distance or with Shift held does nothing.
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    // A left release on a row switch is onRowSwitchClicked; the list's own editor events go to the base.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    void setRowSwitchEnabled(int32_t row, bool on);
    // Appends, in row order, the value of every row whose switch is on.
    void selectedValues(std::vector<std::string>& out) const;
    ValueGetter valueGetter() {
        return [this](std::vector<std::string>& out) { selectedValues(out); };
    }
    std::vector<ZGL::SwitchControl*> copyRowItems() const { return rowSwitches; }
    // Whether the text fits a row switch (false while the first switch has no font).
    bool textFits(const std::string& text);

    // ---- set-up by the forms ----
    // The preset master, the column shown, column 0 as wide as the list with the column name as its text
    // and then the title in its place, and the selection mode.
    void setUp(DBPresetMaster* master, const std::string& column, const std::string& title,
               int32_t selection);
    void setColumnName(const std::string& name) { columnName = name; }
    const std::string& getColumnName() const { return columnName; }
    void setCountsShown(bool on) { countsShown = on; }
    // A second call for the same column replaces the getter.
    void addCondition(const std::string& column, ValueGetter getter) {
        conditions[column] = std::move(getter);
    }
    void addFilter(Filter filter) { filters.push_back(std::move(filter)); }
    int32_t getSelectionMode() const { return selectionMode; }
    const std::vector<std::string>& knownValues() const { return values; }
    const std::vector<std::string>& getRowValues() const { return rowValues; }
    ZGL::SwitchControl* rowSwitch(int32_t row) const;

protected:
    int32_t busy = 0;
    int32_t lastSortColumn = -1;
    bool countsShown = false;
    std::vector<Filter> filters;
    std::map<std::string, ValueGetter> conditions;
    std::string columnName;
    std::vector<ZGL::SwitchControl*> rowSwitches;
    std::vector<std::string> rowValues;
    std::vector<std::string> values;

    // Row switches (and empty row values) up to row n.
    void makeRowSwitches(int32_t n);
    ZGL::SwitchControl* createRowSwitch(int32_t n);
    // The selected or normal font by the switch's value.
    void setSwitchFont(ZGL::SwitchControl& rowSwitch);
    // Rows from i on leave the data, their switches go blank.
    void cutRows(int32_t i);
    void runFilters(std::map<std::string, int32_t>& counts) const;
};

// The editing list: its chosen values are the current sound's values of the column.
class EditAttributesListControl : public AttributesListControl {
public:
    static const char* typeName() { return "AttributesListControl"; }
    static ZGL::Control* create() { return new EditAttributesListControl; }

    EditAttributesListControl();

    // Rows for the known values the filters keep, chosen as the sound holds them; the sound keeps only
    // the values shown.
    void refresh(bool reload) override;
    // The value goes into or out of the sound's list (a single-row list holds it alone); the owner form's
    // four lists refresh and the listeners hear 100101 for the row.
    void onRowSwitchClicked(int32_t switchId) override;
    int32_t category() const override;

    AttributesForm* ownerForm = nullptr;
};

// The search list: its chosen values narrow the browser's search; values that find nothing are not shown.
class SelectAttributesListControl : public AttributesListControl, public SelectAttributesListFields {
public:
    static const char* typeName() { return "SelectAttributesListControl"; }
    static ZGL::Control* create() { return new SelectAttributesListControl; }

    SelectAttributesListControl();

    // With the count display 2, the count follows the name part as " (%d)"; the name part is shortened
    // until the whole fits.
    void setRowValue(int32_t row, const std::string& value, int32_t count) override;
    // Rows for the values with a count above 0, the former choice kept where its value is still shown.
    void refresh(bool reload) override;
    // Toggles the row's choice (a single-row list keeps only this row), then the browser searches again.
    void onRowSwitchClicked(int32_t switchId) override;
    // 2 while the owner browser form is in its effect mode, else 1.
    int32_t category() const override;
    bool isRowSelectable(int32_t row) const;
    // The counts of the known values under the conditions, or 1 for each when counting is off.
    void countValues(std::map<std::string, int32_t>& counts) const;

    // ---- what the value counting reads ----
    bool getCountingFlag() const override { return countsShown; }
    PresetManagerDB* getListDatabase() const override;
    const std::string& getAttributeColumn() const override { return columnName; }
    const std::vector<std::string>& getValues() const override { return values; }
    void collectConditions(std::map<std::string, std::vector<std::string>>& out) const override;
    int32_t getDeviceType() const override { return category(); }
    int32_t getFormState() const override;

    BrowserForm* ownerForm = nullptr;
    // Called after a click changed the choice; the browser form's search by default.
    std::function<void()> onChoiceChanged;
};

} // namespace OV::SND
