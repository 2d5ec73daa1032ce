// The attribute lists and their row switches.
#include "soundlib/Browser/AttributesListControl_SND.h"

#include "framework/EventTarget_UIA.h"
#include "soundlib/Browser/AttributesForm_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <algorithm>
#include <cstdio>

namespace OV::SND {

namespace {

// The map is a function-local static, so it is built at the first call and shared by the attribute
// lists; fillAbbreviations puts the entries in.
std::map<std::string, std::string>& abbreviationMap() {
    static std::map<std::string, std::string> map;
    return map;
}

// Runs again for each list that gets an owner and at each attributeAbbreviations call; the test
// for a filled map makes those later calls do nothing.
void fillAbbreviations() {
    std::map<std::string, std::string>& map = abbreviationMap();
    if (!map.empty()) return;
    map = {{"Mallet Instruments", "Mallet Instr."}, {"Orchestral/Classical", "Orchestral"},
           {"Ambient/Electronica", "Electronica"},  {"Drum&Bass/Breaks", "D'n'B/Breaks"},
           {"HipHop/Downbeat", "HipHop/Downb."},    {"Latin/Afro-Cuban", "Latin"},
           {"Speaker Simulator", "Speaker Sim."},   {"Impulse Response", "Impulse Resp."},
           {"Drums/Percussion", "Drums/Perc."},     {"Brass/Woodwinds", "Brass/Woodwind"}};
}

// One step of shortening: a text of 2 characters or fewer becomes "~" (and stays so), a longer one loses
// its last 2 characters (whole UTF-8 characters) and ends in "~".
bool shortenOnce(std::string& text) {
    // A bare "~" cannot get shorter. The false answer is what ends the callers' loops when even
    // "~" does not fit.
    if (text == "~") return false;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte and erases from there,
    // so a multi-byte character is never cut in half.
    auto dropLastCharacter = [](std::string& s) {
        if (s.empty()) return;
        size_t i = s.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            --i;
        s.erase(i);
    };
    // A "~" appended by the step before is not part of the value.
    if (!text.empty() && text.back() == '~') text.pop_back();
    // Counts characters, not bytes, by skipping continuation bytes. Repeated calls turn "Strings"
    // into "Strin~", "Str~", "S~" and then "~".
    size_t characters = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++characters;
    if (characters <= 2) {
        text = "~";
        return true;
    }
    dropLastCharacter(text);
    dropLastCharacter(text);
    text += "~";
    return true;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Fills the map before handing it out, so the lookup also works when no list has been attached
// yet.
const std::map<std::string, std::string>& attributeAbbreviations() {
    fillAbbreviations();
    return abbreviationMap();
}

// ---- the shared list -----------------------------------------------------------------------------------

AttributesListControl::AttributesListControl() {
    setColumnCount(1);
    setSortOnHeaderClick(false);
    setCellEditingEnabled(false);
    setDropOntoRowsEnabled(false);
    oddRowColour = getBrowserColour(2, 1);
    evenRowColour = getBrowserColour(2, 2);
}

// Adds up width and gap of the other columns and gives this one the rest of the view. With the
// single column set in the constructor the sum is 0, so column 0 takes the full view width.
void AttributesListControl::fitColumnWidth(int32_t column) {
    int32_t others = 0;
    for (int32_t k = 0; k < columnCount(); ++k)
        if (k != column) others += columnWidth(k) + columnGap();
    const int32_t width = (view.right - view.left) - others;
    if (width >= 0 && width != columnWidth(column)) setColumnWidth(column, width);
}

// Column 0 takes its width from rect, so the list needs its rectangle before this call. No rows
// are made here; they come with the first refresh.
void AttributesListControl::setUp(DBPresetMaster* master, const std::string& column, const std::string& title,
                                  int32_t selection) {
    setPresetMaster(master);
    setColumnName(column);
    setColumn(0, column, rect.right - rect.left);
    setColumnTitle(0, title);
    setSelectionMode(selection);
}

// The switches can outnumber the data rows, because blank filler rows have them too. A non-null
// answer therefore does not mean that the row holds a value; compare with rowCount for that.
ZGL::SwitchControl* AttributesListControl::rowSwitch(int32_t row) const {
    if (row < 0 || row >= static_cast<int32_t>(rowSwitches.size())) return nullptr;
    return rowSwitches[static_cast<size_t>(row)];
}

// Makes the switch for row n, hidden and disabled until a refresh or the drawing of a blank row
// shows it. The id carries the row number: the click handlers subtract rowSwitchBaseId to get it
// back.
ZGL::SwitchControl* AttributesListControl::createRowSwitch(int32_t n) {
    auto* row = new ZGL::SwitchControl;
    row->setId(rowSwitchBaseId + n);
    // The click handlers expect the switch to still hold its value from before the click, and work
    // out the new state themselves.
    row->setMode(ZGL::SwitchControl::NotifyOnly);
    row->setPushFrames(true);
    row->setToggle(false);
    row->setDoubleClickAsPress(true);
    row->setVisible(false);
    row->setEnabled(false);
    row->copyItemSettings(cellItem);
    row->setFontId(getAttributeListFonts()[1]);
    row->setPictureId(rowSwitchPictureId);
    row->setBackgroundKind(3);
    if (embedded != nullptr) embedded->addControl(row);
    row->addListener(this);
    return row;
}

// Grows rowSwitches and rowValues in step, so an index valid in one is valid in the other. They
// never shrink here; existing switches are reused. With 2 switches present, n = 3 adds rows 2 and
// 3 with ids 227 and 228.
void AttributesListControl::makeRowSwitches(int32_t n) {
    while (static_cast<int32_t>(rowSwitches.size()) <= n) {
        rowSwitches.push_back(createRowSwitch(static_cast<int32_t>(rowSwitches.size())));
        rowValues.emplace_back();
    }
}

// Chooses only between the selected and normal fonts; the disabled font is set by the callers, so
// use this for enabled switches.
void AttributesListControl::setSwitchFont(ZGL::SwitchControl& row) {
    const std::array<int32_t, 3> fonts = getAttributeListFonts(); // normal, disabled, selected
    row.setFontId(row.value != 0 ? fonts[2] : fonts[0]);
}

// On enabling, the font follows the switch's current value, so the value has to be set first. The
// refresh methods therefore call setRowSelected before this.
void AttributesListControl::setRowSwitchEnabled(int32_t row, bool on) {
    ZGL::SwitchControl* s = rowSwitch(row);
    if (s == nullptr) return;
    s->setEnabled(on);
    if (!on)
        s->setFontId(getAttributeListFonts()[1]);
    else
        setSwitchFont(*s);
}

void AttributesListControl::drawBlankRowExtra(int32_t row, UIA::Picture&, const GP::Rect& rowRect) {
    // A filler row may lie beyond the switches made so far; making them first keeps the pointer
    // and the rowValues index below valid.
    makeRowSwitches(row);
    ZGL::SwitchControl* s = rowSwitch(row);
    rowValues[static_cast<size_t>(row)].clear();
    s->setValue(0);
    s->setText("");
    s->setEnabled(false);
    s->setFontId(getAttributeListFonts()[1]);
    if (s->rect != rowRect) s->setRect(rowRect);
    if (!s->visible) s->setVisible(true);
}

// The base keeps the selection only for existing, enabled rows, but the switch is brought into
// line whenever there is one. Its value is what selectedValues reads as the choice, and a disabled
// row's switch is forced to 0.
void AttributesListControl::setRowSelected(int32_t row, bool selected) {
    if (row >= 0 && row < rowCount() && isRowEnabled(row)) ListControl2::setRowSelected(row, selected);
    ZGL::SwitchControl* s = rowSwitch(row);
    if (s == nullptr) return;
    // Placing the switch here also matters for text: textFits measures row 0's switch, so the
    // refresh methods select a row before they call setRowValue.
    GP::Rect r = cellRect(row, 0);
    if (s->rect != r) s->setRect(r);
    s->setValue(selected && isRowEnabled(row) ? 1 : 0);
    if (s->enabled) setSwitchFont(*s);
}

bool AttributesListControl::isRowSelected(int32_t row) const {
    if (row < 0 || row >= rowCount()) return false;
    return ListControl2::isRowSelected(row);
}

bool AttributesListControl::stopAfterSubForm(uint32_t eventId, void*) {
    return eventId >= 1000 && eventId <= 1099;
}

// A new leading sort column is first recorded and made the sort key, then the base sorts. Should
// setSortKey lead back here, busy keeps the nested call from repeating that step. Empty keys go
// straight to the base.
void AttributesListControl::sortRows(const std::vector<ZGL::DETAIL::SortKey>& keys) {
    if (busy == 0 && !keys.empty() && keys.front().column != lastSortColumn) {
        lastSortColumn = keys.front().column;
        ++busy;
        setSortKey(lastSortColumn, 0);
        --busy;
    }
    ListControl2::sortRows(keys);
}

void AttributesListControl::setOwner(ZGL::Form* form) {
    BrowserListControl::setOwner(form);
    if (form == nullptr) return;
    setDefaultRowHeight(getListRowHeight(2));
    setGridFillKind(0);
    setVerticalScrollBarMode(1);
    setHorizontalScrollBarMode(0);
    fillAbbreviations();
    // A list placed by its form never passes through setRect: its default column width, which caps the
    // text width of its rows, is its width all the same.
    setDefaultColumnWidth(rect.right - rect.left);
}

// textFits caps the text width by the default column width, so that width has to follow the list's
// size or texts would be shortened for the old one.
void AttributesListControl::setRect(const GP::Rect& r) {
    BrowserListControl::setRect(r);
    setDefaultColumnWidth(r.right - r.left);
}

bool AttributesListControl::handleEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::mouseWheel && data != nullptr) {
        const auto* wheel = static_cast<const UIA::MouseEventData*>(data);
        // For a wheel event buttonOrDelta is the distance, not a button. Returning true reports
        // the event as handled, so the base never scrolls for it.
        if (wheel->buttonOrDelta == 0 || (wheel->modifiers & UIA::Modifier::shift) != 0) return true;
    }
    return BrowserListControl::handleEvent(id, data);
}

bool AttributesListControl::onControlEvent(uint32_t controlId, uint32_t eventId,
                                           ZGL::ControlEventData* data) {
    const auto id = static_cast<int32_t>(controlId);
    // The range grows with the switches: 10 of them take ids 225 to 234. Events from these ids are
    // settled here and never reach the base, even when they are not a left release.
    if (id >= rowSwitchBaseId && id < rowSwitchBaseId + static_cast<int32_t>(rowSwitches.size())) {
        if (eventId != ZGL::ControlEvent::changed || data == nullptr ||
            data->code != static_cast<int32_t>(UIA::EventId::mouseButton) || data->data == nullptr)
            return false;
        const auto* mouse = static_cast<const UIA::MouseEventData*>(data->data);
        if (mouse->buttonOrDelta != 1 || mouse->actionOrVertical != 2) return false;
        onRowSwitchClicked(id);
        return true;
    }
    return BrowserListControl::onControlEvent(controlId, eventId, data);
}

// Rows are counted up to the smallest of the three sizes, which leaves out filler rows: 20 values,
// 5 rows and 12 switches give 5. The text comes from rowValues, since after filtering row i is not
// values[i]. The vector is not cleared first.
void AttributesListControl::selectedValues(std::vector<std::string>& out) const {
    const size_t n =
        std::min({values.size(), static_cast<size_t>(std::max(0, rowCount())), rowSwitches.size()});
    for (size_t i = 0; i < n; ++i)
        if (rowSwitches[i]->value != 0) out.push_back(rowValues[i]);
}

// The first switch stands in for the rest. With a switch 120 wide, margins of 4 and 4 and a scroll
// bar of 12, 120 - 8 - 2 - 12 leaves 98; if the default column width is 120 too, a text 97 wide
// fits and one 98 wide does not.
bool AttributesListControl::textFits(const std::string& text) {
    if (rowSwitches.empty()) return false;
    ZGL::SwitchControl& first = *rowSwitches.front();
    ZGL::Font* font = first.textFont();
    if (font == nullptr) return false;
    int32_t available =
        (first.rect.right - first.rect.left) - first.leftTextMargin() - first.rightTextMargin() - 2;
    if (verticalShown) available -= barThickness();
    const int32_t limit = available < defaultColumnWidth ? available : defaultColumnWidth - 2;
    return font->textWidth(text.c_str(), static_cast<int32_t>(text.size())) < limit;
}

// The abbreviation is not measured; setRowValue shortens it further if needed. "Drums/Percussion"
// becomes "Drums/Perc." only when the full text does not fit.
void AttributesListControl::displayText(const std::string& value, std::string& out) {
    if (textFits(value)) {
        out = value;
        return;
    }
    const std::map<std::string, std::string>& map = attributeAbbreviations();
    auto it = map.find(value);
    out = it != map.end() ? it->second : value;
}

void AttributesListControl::setRowValue(int32_t row, const std::string& value, int32_t) {
    ZGL::SwitchControl* s = rowSwitch(row);
    if (s == nullptr) return;
    std::string text;
    displayText(value, text);
    // Ends at the latest with "~", where shortenOnce answers false. That is also the result when
    // there is no font to measure with.
    while (!textFits(text))
        if (!shortenOnce(text)) break;
    s->setText(text);
    rowValues[static_cast<size_t>(row)] = value;
}

void AttributesListControl::loadValues() {
    if (presetMaster == nullptr) return;
    // The sound's metadata asks its database; a sound not bound to one leaves it to the database itself.
    for (DBPresetQueryBase* source :
         {presetMaster->getDocument(), static_cast<DBPresetQueryBase*>(presetMaster->getDatabase())}) {
        // A fresh vector per source keeps a failed query from disturbing values. The first source
        // that answers wins, even with an empty list.
        std::vector<std::string> loaded;
        if (source != nullptr && source->listValues(columnName, loaded, false, category())) {
            values = std::move(loaded);
            return;
        }
    }
}

// Rows are made for the unfiltered values. The refresh methods call this first, then overwrite the
// rows from the top with the values that pass the filters and cut the remainder. If nothing could
// be loaded, the rows are rebuilt from the former values.
void AttributesListControl::reloadRows() {
    loadValues();
    removeAllRows();
    for (const std::string& value : values) {
        const int32_t n = addRow();
        makeRowSwitches(n);
        setCellText(n, 0, value);
        ZGL::SwitchControl* s = rowSwitch(n);
        s->setEnabled(true);
        setSwitchFont(*s);
        s->setVisible(true);
        s->setText(value);
        rowValues[static_cast<size_t>(n)] = value;
    }
}

// Called last in a refresh with the number of rows filled: with 8 rows and i = 3, rows 3 to 7 go.
// Clearing the raw values drops stale ones; the leftover switches are blanked by drawBlankRowExtra
// when drawn.
void AttributesListControl::cutRows(int32_t i) {
    if (rowCount() > i) setRowCount(i, true);
    for (size_t k = static_cast<size_t>(std::max(0, i)); k < rowValues.size(); ++k)
        rowValues[k].clear();
    redraw();
}

// Filters run in the order they were added on the same map, so a later one sees the zeros set by
// an earlier one.
void AttributesListControl::runFilters(std::map<std::string, int32_t>& counts) const {
    const int32_t kind = category();
    for (const Filter& filter : filters)
        filter(kind, counts);
}

// ---- the editing list ----------------------------------------------------------------------------------

EditAttributesListControl::EditAttributesListControl() {
    Control::typeName = typeName();
}

// Borrows the "DeviceType" reading of AttributesBase through a temporary object, so this list and
// the editing form agree on the category.
int32_t EditAttributesListControl::category() const {
    AttributesBase reader;
    reader.setPresetMaster(presetMaster);
    return reader.category();
}

void EditAttributesListControl::refresh(bool reload) {
    // Done before the sound is looked up, so without a current sound the list still shows the
    // column's values, unfiltered.
    if (reload || rowCount() == 0) reloadRows();
    DBPresetQueryBase* sound = presetMaster != nullptr ? presetMaster->getDocument() : nullptr;
    if (sound == nullptr) return;
    std::vector<std::string> held;
    if (!sound->getList(columnName, held)) return;
    // Nothing is counted here: each value starts at 1, and a filter hides it by setting 0.
    std::map<std::string, int32_t> counts;
    for (const std::string& value : values)
        counts[value] = 1;
    runFilters(counts);
    std::vector<std::string> kept;
    int32_t i = 0;
    for (const std::string& value : values) {
        if (counts[value] <= 0) continue;
        // An earlier refresh may have cut the list to fewer rows than now pass the filters, so
        // missing rows are added back.
        if (i >= rowCount()) addRow();
        makeRowSwitches(i);
        setCellText(i, 0, value);
        const bool chosen = contains(held, value);
        if (chosen) kept.push_back(value);
        setRowSelected(i, chosen);
        ZGL::SwitchControl* s = rowSwitch(i);
        s->setVisible(true);
        setRowSwitchEnabled(i, true);
        setRowValue(i, value, counts[value]);
        ++i;
    }
    // Values that were filtered out or are unknown leave the sound: holding "Bass" and "Pad" with
    // "Pad" filtered out writes back "Bass" alone. The comparison includes order, and kept is in
    // the order of values, so a differently ordered list is rewritten too. An equal list is not
    // written.
    if (kept != held) presetMaster->setCurrentList(columnName, kept);
    cutRows(i);
}

// The new choice is written to the sound, and the switches change only when the owner form's
// refresh reads it back. With "A" on, clicking "B" gives "A" and "B" in a several-rows list and
// "B" alone otherwise; clicking a chosen value removes it, which can leave none.
void EditAttributesListControl::onRowSwitchClicked(int32_t switchId) {
    const int32_t row = switchId - rowSwitchBaseId;
    if (row < 0 || row >= rowCount() || !isRowEnabled(row)) return;
    if (presetMaster == nullptr || presetMaster->getDocument() == nullptr) return;
    const std::string value = rowValues[static_cast<size_t>(row)];
    std::vector<std::string> chosen;
    selectedValues(chosen);
    if (auto it = std::find(chosen.begin(), chosen.end(), value); it != chosen.end()) {
        chosen.erase(it);
    } else {
        if (getSelectionMode() != severalRows) chosen.clear();
        chosen.push_back(value);
    }
    presetMaster->setCurrentList(columnName, chosen);
    // Follows the write, because the lists re-read the sound, and covers the other lists too,
    // since a changed Type can alter which SubTypes are shown. False keeps the known values
    // instead of querying them again.
    if (ownerForm != nullptr) ownerForm->refreshLists(false);
    ZGL::ControlEventData note(static_cast<int32_t>(UIA::EventId::mouseButton), nullptr);
    note.row = row;
    note.column = 0;
    notifyListeners(ZGL::DETAIL::ListEvent::cellPressed, &note, false);
}

// ---- the search list -----------------------------------------------------------------------------------

SelectAttributesListControl::SelectAttributesListControl() {
    Control::typeName = typeName();
}

int32_t SelectAttributesListControl::category() const {
    return ownerForm != nullptr && ownerForm->getBrowseMode() == 2 ? 2 : 1;
}

bool SelectAttributesListControl::isRowSelectable(int32_t row) const {
    return row >= 0 && row < rowCount() && isRowEnabled(row);
}

PresetManagerDB* SelectAttributesListControl::getListDatabase() const {
    return presetMaster != nullptr ? presetMaster->getDatabase() : nullptr;
}

int32_t SelectAttributesListControl::getFormState() const {
    return ownerForm != nullptr && ownerForm->isSearchBeingEdited() ? 1 : 0;
}

// A column gets an entry even when nothing is chosen in it or its getter is empty; the reader then
// finds an empty vector.
void SelectAttributesListControl::collectConditions(
    std::map<std::string, std::vector<std::string>>& out) const {
    for (const auto& [column, getter] : conditions) {
        std::vector<std::string>& chosen = out[column];
        if (getter) getter(chosen);
    }
}

void SelectAttributesListControl::countValues(std::map<std::string, int32_t>& counts) const {
    collectValueCounts(*this, getDisplayQueryNumKind(), counts);
}

void SelectAttributesListControl::setRowValue(int32_t row, const std::string& value, int32_t count) {
    ZGL::SwitchControl* s = rowSwitch(row);
    if (s == nullptr) return;
    // The plain text without a count is used while the search is being edited, when the display
    // kind is not 2, or for a negative count.
    if (getFormState() != 0 || getDisplayQueryNumKind() != 2 || count < 0) {
        AttributesListControl::setRowValue(row, value, count);
        return;
    }
    std::string name;
    displayText(value, name);
    char suffix[24];
    // The longest int needs 14 characters in this format plus the terminator, so 24 bytes are
    // enough.
    std::snprintf(suffix, sizeof suffix, " (%d)", count);
    std::string text = name + suffix;
    // Only the name gives way, so the count stays readable: "Strings (12)" becomes "Strin~ (12)"
    // and at the shortest "~ (12)".
    while (!textFits(text)) {
        if (!shortenOnce(name)) break;
        text = name + suffix;
    }
    s->setText(text);
    rowValues[static_cast<size_t>(row)] = value;
}

void SelectAttributesListControl::refresh(bool reload) {
    // The choice lives only in the switches, so it is read before reloadRows and the loop below
    // overwrite the rows. A chosen value that is not shown this time is forgotten and comes back
    // unchosen.
    std::vector<std::string> remembered;
    selectedValues(remembered);
    if (getListDatabase() != nullptr && (reload || rowCount() == 0)) reloadRows();
    std::map<std::string, int32_t> counts;
    countValues(counts);
    // Comes after the counting, so a filter can still remove a value that does find sounds.
    runFilters(counts);
    int32_t i = 0;
    for (const std::string& value : values) {
        auto it = counts.find(value);
        // A value missing from the counts is treated as 0 and gets no row.
        const int32_t count = it != counts.end() ? it->second : 0;
        if (count <= 0) continue;
        if (i >= rowCount()) addRow();
        makeRowSwitches(i);
        setCellText(i, 0, value);
        setRowSelected(i, contains(remembered, value));
        ZGL::SwitchControl* s = rowSwitch(i);
        s->setVisible(true);
        setRowSwitchEnabled(i, true);
        setRowValue(i, value, count);
        ++i;
    }
    cutRows(i);
}

void SelectAttributesListControl::onRowSwitchClicked(int32_t switchId) {
    const int32_t row = switchId - rowSwitchBaseId;
    if (!isRowSelectable(row)) return;
    ZGL::SwitchControl* s = rowSwitch(row);
    const bool on = s->value == 0;
    setRowSelected(row, on);
    // Turns off every other row and gives the clicked one its new state again. Clicking the row
    // already chosen leaves the list with no choice.
    if (getSelectionMode() == singleRow)
        for (int32_t k = 0, n = rowCount(); k < n; ++k)
            setRowSelected(k, k == row && on);
    // Called last, so that whoever reads the choice through selectedValues finds the switches in
    // their final state.
    if (onChoiceChanged) onChoiceChanged();
}

} // namespace OV::SND
