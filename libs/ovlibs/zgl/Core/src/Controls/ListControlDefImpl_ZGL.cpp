// The default list: attaching its items, strips and editors, drawing cells, headers and icons, fitting
// columns to their texts, opening and hiding the text and value editors over a cell, the record (versions 9
// to 12), and the list as a drag-and-drop target.
#include "zgl/Core/src/Controls/ListControlDefImpl_ZGL.h"

#include "zgl/Core/src/Controls/ListTextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <algorithm>

namespace OV::ZGL::DETAIL {

namespace {
// Rectangles that do not meet give an inverted result, not a zero one: left to right 0..10 and
// 20..30 yield left 20 and right 10. The caller has to test isEmpty before drawing.
GP::Rect intersection(const GP::Rect& a, const GP::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
// A solid panel fills the clip it is given: the part of r the picture may draw on.
void fillPanel(UIA::Picture& picture, PanelItem& item, const GP::Rect& r) {
    const GP::Rect c = intersection(r, picture.drawLimit());
    // The qualified call draws the panel part alone, even for an item of a derived class, so that
    // text can follow as a separate step. The whole r is passed beside the clip, which keeps the
    // panel's extent independent of the part being repainted.
    if (!c.isEmpty()) item.PanelItem::draw(picture, r, 0, c);
}
} // namespace

// Virtual calls made during construction stop at this class, so the updateScroll and redraw here
// do not see the overrides of a list derived from it.
ListControlDefImpl::ListControlDefImpl() {
    for (PanelItem* item :
         {static_cast<PanelItem*>(&headerItem), static_cast<PanelItem*>(&cellItem), &backgroundItem})
        if (item->setKind(PanelItem::SolidPanel)) redraw();
    frameInsets = {3, 3, 3, 3};
    updateScroll();
    redraw();
    // The default style pane's look and insets replace the values above; a list's own come from its record
    // or from code.
    applyDefaultStyle();
    updateScroll();
}

ListControlDefImpl::~ListControlDefImpl() = default;

// Looked up by id on each use instead of being kept as a pointer, which would dangle once
// clearOwner deletes the editors. The result is null before attaching and after detaching, so
// every caller has to test it.
Control* ListControlDefImpl::editor(int32_t editorId) const {
    return embedded != nullptr ? embedded->findControl(editorId) : nullptr;
}

// ---- answers to the base ---------------------------------------------------------------------------------

int32_t ListControlDefImpl::headerHeight() const {
    // Taken from the header's own item, so a change of the cell font alters the rows but not the
    // header.
    return const_cast<TextPanelItem&>(headerItem).lineHeight();
}

// The tallest of the text line and the loaded icon strips, plus the gap. With text 16, icons 20
// and gap 5 the step is 25, and callers subtract the gap again to get a default row height of 20.
int32_t ListControlDefImpl::verticalLineStep() const {
    int32_t pitch = const_cast<SelectableTextPanelItem&>(cellItem).lineHeight();
    if (iconStrip != nullptr) pitch = std::max(pitch, iconStrip->frameHeight());
    if (secondIconStrip != nullptr) pitch = std::max(pitch, secondIconStrip->frameHeight());
    // Before a font is loaded the line height may be nothing; the row then still gets a height of
    // 1.
    if (pitch < 2) pitch = 1;
    return pitch + rowGap_;
}

// Icons appear only in the first shown column, whatever data column it maps to. An icon needs both
// an index other than -1 and its loaded strip, so before the list is attached that column answers
// as a text column.
bool ListControlDefImpl::cellShowsText(int32_t row, int32_t column) const {
    if (column != 0) return true;
    const bool first = rowIcon(row) != -1 && iconStrip != nullptr;
    const bool second = rowSecondIcon(row) != -1 && secondIconStrip != nullptr;
    return !(first || second);
}

bool ListControlDefImpl::isCellClickEditable(int32_t, int32_t column) {
    // Value cells are edited by dragging their editor (the list sets linear dragging at attach), so a click
    // on them only selects; an editor without dragging opens on a click; without a value editor none does.
    if (columnKind(dataColumnOf(column)) == 3) {
        const auto* valueEditor = dynamic_cast<const ValueEditControl*>(editor(valueEditorId));
        return valueEditor != nullptr && valueEditor->dragScaling == 0;
    }
    return cellsClickEditable;
}

// Formats and measures the text of every row, so the cost grows with the row count. The minimum is
// looked up by shown column, while the texts are read by data column.
int32_t ListControlDefImpl::fittingColumnWidth(int32_t column) {
    const auto it = minColumnWidths.find(column);
    const int32_t minimum = it != minColumnWidths.end() ? it->second : 0;
    Font* font = cellItem.fontRef().get();
    // With nothing to measure by or nothing to measure, the stored minimum is the whole answer,
    // without margins.
    if (font == nullptr || rowCount() <= 0) return minimum;
    int32_t widest = 0;
    std::string text;
    for (int32_t row = 0, n = rowCount(); row < n; ++row) {
        text.clear();
        getCellText(row, dataColumnOf(column), text);
        widest = std::max(widest, font->textWidth(text.data(), static_cast<int32_t>(text.size())));
    }
    // The margins are added to the text only, not to the minimum. A widest text of 80 with margins
    // 4 and 4 gives 88 for a minimum of 60, and 100 for a minimum of 100.
    return std::max(widest + cellItem.marginLeft + cellItem.marginRight, minimum);
}

// Expects a data column, so callers map the shown column first. Earlier contents of out are
// replaced.
void ListControlDefImpl::getCellText(int32_t row, int32_t column, std::string& out) const {
    AlphaNumericalValue value;
    getCellValue(row, column, value);
    out = value.formatText();
}

void ListControlDefImpl::drawCell(UIA::Picture& picture, int32_t row, int32_t column, const GP::Rect& r) {
    const bool showIcons = !cellShowsText(row, column);
    std::string text;
    // For an icon cell the text stays empty, and the item below then draws just the cell's ground
    // for the icons to lie on.
    if (!showIcons) getCellText(row, dataColumnOf(column), text);
    // Disabled wins over selected: a row that is both is drawn as disabled, without the selection
    // look.
    const bool enabledRow = isRowEnabled(row);
    cellItemOf(column).draw(picture, r, r, std::string_view(text), isRowSelected(row) && enabledRow,
                            !enabledRow);
    if (!showIcons) return;
    const int32_t first = rowIcon(row), second = rowSecondIcon(row);
    if (first != -1 && iconStrip != nullptr)
        UIA::drawFrame(picture, r.left, r.top, *iconStrip, static_cast<uint32_t>(first));
    // The offset uses the first strip's width even if this row has no first icon, so the second
    // icons line up down the column. With a gap of 4 and a first strip 16 wide they start at 20,
    // and at 4 if there is no first strip.
    if (second != -1 && secondIconStrip != nullptr)
        UIA::drawFrame(picture, r.left + iconGap + (iconStrip != nullptr ? iconStrip->frameWidth() : 0),
                       r.top, *secondIconStrip, static_cast<uint32_t>(second));
}

void ListControlDefImpl::drawHeaderCell(UIA::Picture& picture, int32_t column, const GP::Rect& r) {
    // The item belongs to the shown column and the title to the data column behind it, so the two
    // lookups take different indices. The panel must be filled before the text, or it would cover
    // it.
    TextPanelItem& item = headerItemOf(column);
    fillPanel(picture, item, r);
    const std::string title = columnTitle(dataColumnOf(column));
    item.drawText(picture, r, r, std::string_view(title), false, 0);
}

// ---- editing ---------------------------------------------------------------------------------------------

bool ListControlDefImpl::startCellEdit(int32_t row, int32_t column) {
    // The base decides whether this cell may be edited at all. On refusal no editor is touched and
    // no start is announced.
    if (!ListControlBase::startCellEdit(row, column)) return false;
    const int32_t kind = columnKind(dataColumnOf(column));
    Control* used = nullptr;
    // Only kinds 2 and 3 have an editor here. For other kinds used stays null, and the start is
    // still announced, so that a handler can supply its own editing.
    if (kind == 2 && (used = editor(textEditorId)) != nullptr) prepareTextEditor(used, row, column);
    if (kind == 3 && (used = editor(valueEditorId)) != nullptr) prepareValueEditor(used, row, column);
    ListEditStartedData note;
    note.row = row;
    note.column = column;
    note.editor = used;
    // A handler may stop the edit from inside this call, which is why editing is tested again
    // before either editor is made active.
    sendNotification(ListEvent::editStarted, &note);
    // A value editor that drags waits for the user; one that cannot drag begins typing at once.
    if (auto* valueEditor = dynamic_cast<ValueEditControl*>(used);
        valueEditor != nullptr && editing && valueEditor->dragScaling == 0) {
        // An editor without an area was not given a visible place, so typing is not started in it.
        const GP::Rect r = valueEditor->rect;
        if (!r.isEmpty() && valueEditor->editState != ValueEditControl::EditingText)
            valueEditor->beginTextEdit(0, nullptr);
    }
    // The text editor is activated as a press in its middle would: Esc restores the cell's text, and the
    // whole text is selected so that typing replaces it. The press's own release must not move the caret.
    if (auto* textEditor = dynamic_cast<TextEditControl*>(used); textEditor != nullptr && editing) {
        if (textEditor->state == TextEditControl::Idle) {
            textEditor->snapshot = textEditor->text();
            textEditor->caretTrailing = false;
            textEditor->beginEdit(0, nullptr);
        }
        // Tested on its own and not as an else, since beginEdit may or may not have reached the
        // editing state, and an editor that was neither idle nor editing has to get there too.
        if (textEditor->state != TextEditControl::Editing) {
            textEditor->selectAll();
            textEditor->beginEditing();
            textEditor->redraw();
        }
        textEditor->swallowRelease = true;
    }
    return true;
}

void ListControlDefImpl::prepareTextEditor(Control* control, int32_t row, int32_t column) {
    // Placing comes before the type test, so an editor of another class still lands over the cell.
    // Its contents are then left to whoever handles editStarted.
    placeEditor(control, row, column);
    auto* textEditor = dynamic_cast<TextEditControl*>(control);
    if (textEditor == nullptr) return;
    Form* form = textEditor->owner;
    PictureManager* pictures = form != nullptr ? form->pictureManager() : nullptr;
    FontManager* fonts = form != nullptr ? form->fontManager() : nullptr;
    // The order of these three steps matters: the old resources are given back while the item
    // still holds the settings they were loaded for, then the settings are replaced, and only then
    // are the new resources loaded. The managers are null when the editor has no owner.
    textEditor->item.releaseResources(pictures, fonts);
    textEditor->item.copySettings(editorItem(column));
    textEditor->item.acquireResources(pictures, fonts, 0);
    AlphaNumericalValue cell;
    getCellValue(row, dataColumnOf(column), cell);
    textEditor->setText(cell.formatText());
}

// Follows the same steps as the text editor and then sets up type and limits, because one value
// editor serves all value cells and still carries those of the cell edited before.
void ListControlDefImpl::prepareValueEditor(Control* control, int32_t row, int32_t column) {
    placeEditor(control, row, column);
    auto* valueEditor = dynamic_cast<ValueEditControl*>(control);
    if (valueEditor == nullptr) return;
    Form* form = valueEditor->owner;
    PictureManager* pictures = form != nullptr ? form->pictureManager() : nullptr;
    FontManager* fonts = form != nullptr ? form->fontManager() : nullptr;
    valueEditor->item.releaseResources(pictures, fonts);
    valueEditor->item.copySettings(editorItem(column));
    valueEditor->item.acquireResources(pictures, fonts, 0);
    valueEditor->textEditable = true;
    // A text such as "12 pcs" reaches the editor as the integer 12, so the type set below is a
    // number's and not a text's.
    AlphaNumericalValue cell;
    getCellValue(row, dataColumnOf(column), cell);
    // A text in a value column is edited as the whole number it starts with.
    const Value v = cell.type == Value::TextType ? Value(cell.toInt(), Value::IntType) : Value(cell);
    // Type and limits are changed before the cell's value goes in, and the old value is set again
    // after each limit so that it meets the new one. Were the cell's value set first, it would
    // meet the limits left from the previous cell.
    valueEditor->valueType = static_cast<uint32_t>(v.type);
    valueEditor->minimum = Value::minimumOf(v.type);
    valueEditor->setValue(valueEditor->value, false, 0, nullptr, true);
    valueEditor->maximum = Value::maximumOf(v.type);
    valueEditor->setValue(valueEditor->value, false, 0, nullptr, true);
    valueEditor->setValue(v, false, 0, nullptr, true);
    valueEditor->invalidate(0);
}

// Both editors are put away whichever one was in use, and the base is told last. The edit is
// therefore still running while the editors hand over what was typed.
void ListControlDefImpl::stopCellEdit(bool notify, int32_t sourceEventId, void* sourceEventData) {
    if (!editing) return;
    // Hiding a value editor ends its drag, and typing is ended here: their changes still reach the cell
    // (the edit is running), while the editor's end of edit is this stop's, not a second one.
    const bool wasHiding = hidingEditors;
    hidingEditors = true;
    for (int32_t editorId : {textEditorId, valueEditorId}) {
        Control* c = editor(editorId);
        if (c == nullptr) continue;
        // Removing first keeps repeated stops from registering the list with the same editor again
        // and again.
        c->removeListener(this);
        c->addListener(this);
        // Stopped from outside, the editor's typing goes into the cell; an editor that ended the edit
        // itself has already committed or cancelled.
        if (!editorEnding) c->commitEdit();
        const GP::Rect r = c->rect;
        // The hidden editor keeps its size but goes back to the origin: 120, 40, 220, 60 becomes
        // 0, 0, 100, 20. It no longer sits over a cell while it waits for the next edit.
        c->setRect({0, 0, r.right - r.left, r.bottom - r.top});
        c->setVisible(false);
        c->setEnabled(false);
    }
    hidingEditors = wasHiding;
    ListControlBase::stopCellEdit(notify, sourceEventId, sourceEventData);
}

bool ListControlDefImpl::onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) {
    // Only the end of an edit needs care here. Changes of value go straight to the base, also
    // while the editors are being hidden.
    if (eventId != ControlEvent::editEnded) return ListControlBase::onControlEvent(controlId, eventId, data);
    // This end was caused by stopCellEdit itself. It is reported as taken, because passing it on
    // would stop the same edit twice.
    if (hidingEditors) return true;
    const bool wasEnding = editorEnding;
    // If the base answers with stopCellEdit, this mark keeps it from calling commitEdit. Without
    // it, an edit the user cancelled would still be committed on the way out.
    editorEnding = true;
    const bool taken = ListControlBase::onControlEvent(controlId, eventId, data);
    editorEnding = wasEnding;
    return taken;
}

bool ListControlDefImpl::handleEvent(uint32_t id, UIA::EventData* data) {
    // Read before the base handles the event, since a press can open an edit there, and the change
    // from not editing to editing is what counts below.
    const bool wasEditing = editing;
    const bool taken = ListControlBase::handleEvent(id, data);
    if (id != UIA::EventId::mouseButton || data == nullptr) return taken;
    const auto* mouse = static_cast<const UIA::MouseEventData*>(data);
    const int32_t action = mouse->actionOrVertical;
    if (mouse->buttonOrDelta != 1 || action == 2) {
        pressStartedEdit = false;
        return taken;
    }
    // Qt follows the second press of a double click with a double click of its own, which reaches the
    // editor the press opened and selects one word there: the edit counts as started by it too.
    const bool started = editing && (!wasEditing || (action == 3 && pressStartedEdit));
    // Must come after started, which still needs the old flag. A double click clears it, so later
    // clicks in the open editor place the caret as usual.
    pressStartedEdit = editing && !wasEditing && action == 1;
    auto* textEditor = dynamic_cast<TextEditControl*>(editor(textEditorId));
    if (started && textEditor != nullptr && textEditor->enabled && textEditor->visible &&
        textEditor->state != TextEditControl::Idle)
        textEditor->selectAll();
    return taken;
}

// The new control is handed to the embedded form by setOwner and removed through that form by
// clearOwner. For a null result the list goes on without this editor.
Control* ListControlDefImpl::createTextEditor() {
    return new ListTextEditControl;
}

Control* ListControlDefImpl::createValueEditor() {
    return new ValueEditControl;
}

// ---- attaching and painting ------------------------------------------------------------------------------

void ListControlDefImpl::setOwner(Form* form) {
    // The base is attached first, and a null form ends the work there. clearOwner undoes the steps
    // in the opposite order, with the base last.
    ListControlBase::setOwner(form);
    if (form == nullptr) return;
    PictureManager* pictures = form->pictureManager();
    FontManager* fonts = form->fontManager();
    headerItem.acquireResources(pictures, fonts, 0);
    cellItem.acquireResources(pictures, fonts, 0);
    // The selected and disabled looks carry fonts of their own, which a row uses only once loaded: a
    // selected row would otherwise draw its text in the normal font over the selection colour.
    if (fonts != nullptr) {
        // Loads only a font that has an id and is not loaded yet, so attaching again does not take
        // a second reference.
        if (cellItem.selectedFont.get() == nullptr && cellItem.selectedFont.id != 0)
            cellItem.selectedFont.setResourceId(cellItem.selectedFont.id, fonts, 0);
        if (cellItem.disabledFont.get() == nullptr && cellItem.disabledFont.id != 0)
            cellItem.disabledFont.setResourceId(cellItem.disabledFont.id, fonts, 0);
        // Remembers what is really held: after a failed load this is 0, and clearOwner then leaves
        // that font alone.
        loadedSelectedFont = cellItem.selectedFont.get() != nullptr ? cellItem.selectedFont.id : 0;
        loadedDisabledFont = cellItem.disabledFont.get() != nullptr ? cellItem.disabledFont.id : 0;
    }
    backgroundItem.loadPicture(pictures, 0);
    for (TextItem* item : {static_cast<TextItem*>(&headerItem), static_cast<TextItem*>(&cellItem)}) {
        // A text too wide for its cell or header is cut and ends in a single tilde.
        item->ellipsis.assign(1, '~');
        item->elide = true;
    }
    defaultRowHeight = verticalLineStep() - rowGap_;
    for (auto [editorId, make] : {std::pair{textEditorId, &ListControlDefImpl::createTextEditor},
                                  std::pair{valueEditorId, &ListControlDefImpl::createValueEditor}}) {
        // An editor already present under this id is kept, so there is at most one of each kind in
        // the embedded form.
        if (embedded == nullptr || editor(editorId) != nullptr) continue;
        Control* c = (this->*make)();
        if (c == nullptr) continue;
        // The id has to be set for editor() to find the control later; all other code reaches the
        // editors through it.
        c->setId(editorId);
        embedded->addControl(c);
        c->setVisible(false);
        c->addListener(this);
        if (auto* valueEditor = dynamic_cast<ValueEditControl*>(c)) {
            // Linear dragging, typing after a double click.
            valueEditor->dragScaling = 1;
            valueEditor->textEditable = true;
        }
    }
    if (pictures != nullptr) {
        // Id 0 means no strip. A strip already held is not acquired again, which keeps one release
        // in clearOwner matched to one acquire here.
        if (iconStripId != 0 && iconStrip == nullptr) iconStrip = pictures->acquire(iconStripId, 0);
        if (secondIconStripId != 0 && secondIconStrip == nullptr)
            secondIconStrip = pictures->acquire(secondIconStripId, 0);
    }
    // Computed a second time because the strips have only now been loaded and may be taller than
    // the text: text 16 with icons 24 turns a height of 16 into 24.
    defaultRowHeight = verticalLineStep() - rowGap_;
    updateScroll();
    redraw();
}

void ListControlDefImpl::clearOwner() {
    // The managers come from the owner, so they are fetched before the base lets go of it at the
    // end.
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    FontManager* fonts = owner != nullptr ? owner->fontManager() : nullptr;
    if (embedded != nullptr) {
        embedded->deleteControl(textEditorId);
        embedded->deleteControl(valueEditorId);
    }
    if (pictures != nullptr) {
        // Released by id, and only if the acquire succeeded. An id whose picture never loaded
        // holds nothing to give back.
        if (iconStrip != nullptr) pictures->release(iconStripId);
        if (secondIconStrip != nullptr) pictures->release(secondIconStripId);
    }
    // With the strips gone, the first column answers as a text column again and row heights no
    // longer count icons.
    iconStrip = secondIconStrip = nullptr;
    backgroundItem.releasePicture(pictures);
    // These two fonts were loaded one by one in setOwner and are given back the same way, before
    // the item's general release.
    if (loadedDisabledFont != 0) cellItem.disabledFont.release(fonts);
    if (loadedSelectedFont != 0) cellItem.selectedFont.release(fonts);
    loadedSelectedFont = loadedDisabledFont = 0;
    cellItem.releaseResources(pictures, fonts);
    headerItem.releaseResources(pictures, fonts);
    ListControlBase::clearOwner();
}

bool ListControlDefImpl::paint(UIA::Picture& picture, const GP::Region& region) {
    // The ground goes down first and the base then paints the rows over it. Each rectangle narrows
    // the picture's clip, which fillPanel reads back through drawLimit, so the whole control rect
    // can be passed while only the dirty part is filled.
    forEachRect(region, [&](const GP::Rect& r) {
        UIA::ScopedPictureClip clip(picture, r);
        fillPanel(picture, backgroundItem, Control::rect);
    });
    return ListControlBase::paint(picture, region);
}

// ---- setters ---------------------------------------------------------------------------------------------

void ListControlDefImpl::setGridColour(uint32_t argb) {
    if (backgroundItem.setColour(argb)) redraw();
}

void ListControlDefImpl::setGridFillKind(uint32_t kind) {
    if (backgroundItem.setKind(kind)) redraw();
}

void ListControlDefImpl::setCellColour(uint32_t argb) {
    if (cellItem.setColour(argb)) redraw();
}

void ListControlDefImpl::setCellFillKind(uint32_t kind) {
    if (cellItem.setKind(kind)) redraw();
}

bool ListControlDefImpl::setCellFont(int32_t fontId) {
    // A refused font id leaves the row height, the scroll range and the picture as they were.
    if (!setFontId(cellItem.drawFontRef(), fontId)) return false;
    // The rows follow the new font's line height, as they do when the list is attached with it.
    defaultRowHeight = verticalLineStep() - rowGap_;
    updateScroll();
    redraw();
    return true;
}

void ListControlDefImpl::setCellSelectionColour(uint32_t argb) {
    cellItem.selectionColour = argb;
    redraw();
}

void ListControlDefImpl::setCellDisabledColour(uint32_t argb) {
    cellItem.disabledColour = argb;
    redraw();
}

void ListControlDefImpl::setHeaderHidden(bool hidden) {
    // Showing or hiding the header changes the room left for rows, so the scroll range is worked
    // out again before the redraw.
    headerShown = !hidden;
    updateScroll();
    redraw();
}

void ListControlDefImpl::setColumnGap(int32_t gap) {
    columnGap_ = gap;
    updateScroll();
    redraw();
}

void ListControlDefImpl::setRowGap(int32_t gap) {
    // The default row height needs no update: it is the line step less this gap, so the gap
    // cancels out. Only the distance between rows and the content height change.
    rowGap_ = gap;
    updateScroll();
    redraw();
}

// ---- the record ------------------------------------------------------------------------------------------

bool ListControlDefImpl::readOlderRecord(GP::Stream& stream, uint32_t version) {
    // Reads the layout used before version 12. It has no header switch, default column width or
    // pane part, so those keep the values they had before the read.
    if (!headerItem.readFromResource(stream)) return false;
    // Version 11 stores the complete cell item. Versions 9 and 10 store only its text panel part,
    // and reading the full item there would eat into the fields that follow.
    if (version == 11) {
        if (!cellItem.readFromResource(stream)) return false;
    } else {
        if (!cellItem.TextPanelItem::readFromResource(stream)) return false;
        // The fields missing from the short form are cleared so that nothing of the default style
        // remains. The selection colour and selectionOverText are then set from later fields of
        // this record; the two disabled settings stay cleared.
        cellItem.selectionColour = 0;
        cellItem.disabledColour = 0;
        cellItem.selectionOverText = false;
        cellItem.disabledOverText = false;
    }
    selectionMode = stream.readInt32();
    columnGap_ = stream.readInt32();
    rowGap_ = stream.readInt32();
    iconGap = stream.readInt32();
    const uint32_t background = stream.readUInt32();
    if (backgroundItem.setColour(background)) redraw();
    // A colour whose top byte, the alpha, is zero is invisible, so the panel is switched off
    // altogether: 0x00ffffff gives no panel, 0x01ffffff keeps it.
    if (background < 0x01000000u) backgroundItem.kind = PanelItem::NoPanel;
    setPartsColour(stream.readUInt32());
    cellItem.selectionColour = stream.readUInt32();
    redraw();
    // Two words of the old layout are read and dropped. Leaving these reads out would shift every
    // field after them.
    stream.readUInt32();
    stream.readUInt32();
    keptFlag = stream.readUInt8() != 0;
    keptColour = stream.readUInt32();
    iconStripId = stream.readUInt32();
    secondIconStripId = stream.readUInt32();
    setSortOnHeaderClick(stream.readUInt8() != 0);
    cellItem.selectionOverText = stream.readUInt8() != 0;
    redraw();
    // Provisional, as the strips are not loaded by this function; setOwner works the height out
    // again after loading them.
    defaultRowHeight = verticalLineStep() - rowGap_;
    // Failed reads of the plain fields are noticed only here, so a false result can leave the list
    // partly changed.
    return !stream.hasFailed();
}

bool ListControlDefImpl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    // The failure test comes with the range test, because a version taken from a failed read means
    // nothing. Versions below 9 or above the one written here are refused before any list field is
    // touched.
    if (stream.hasFailed() || version < 9 || version > recordVersion) return false;
    if (version < 12) return readOlderRecord(stream, version);
    // From here the order of reads mirrors writeToResource field by field. A new field has to be
    // added to both at the same place and needs a new version number, or existing records would be
    // misread.
    if (!headerItem.readFromResource(stream)) return false;
    headerShown = stream.readUInt8() != 0;
    if (!cellItem.readFromResource(stream)) return false;
    keptFlag = stream.readUInt8() != 0;
    keptColour = stream.readUInt32();
    if (!backgroundItem.readFromResource(stream)) return false;
    selectionMode = stream.readInt32();
    defaultColumnWidth = stream.readInt32();
    columnGap_ = stream.readInt32();
    sortOnHeaderClick = stream.readUInt8() != 0;
    keptValue = stream.readInt32();
    rowGap_ = stream.readInt32();
    iconStripId = stream.readUInt32();
    secondIconStripId = stream.readUInt32();
    iconGap = stream.readInt32();
    // Checked before the pane's part, so a record that ends early is refused without asking the
    // pane to read on.
    if (stream.hasFailed()) return false;
    return ScrollablePane::readFromResource(stream);
}

bool ListControlDefImpl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    // The current version is written whatever version was read, so saving a list loaded from an
    // older record converts it to the present layout.
    stream.writeUInt32(recordVersion);
    headerItem.writeToResource(stream);
    stream.writeUInt8(headerShown ? 1 : 0);
    cellItem.writeToResource(stream);
    stream.writeUInt8(keptFlag ? 1 : 0);
    stream.writeUInt32(keptColour);
    backgroundItem.writeToResource(stream);
    stream.writeInt32(selectionMode);
    stream.writeInt32(defaultColumnWidth);
    stream.writeInt32(columnGap_);
    stream.writeUInt8(sortOnHeaderClick ? 1 : 0);
    stream.writeInt32(keptValue);
    stream.writeInt32(rowGap_);
    stream.writeUInt32(iconStripId);
    stream.writeUInt32(secondIconStripId);
    stream.writeInt32(iconGap);
    return ScrollablePane::writeToResource(stream);
}

// ---- drag and drop ---------------------------------------------------------------------------------------

bool ListControlDefImpl::computeDropTarget(ListCell& cell, const Point& p) {
    // cell is both input and result: it comes in as the cell under the point and leaves as the
    // target. Negative indices mean the point is on no cell, and there is no target.
    if (cell.row < 0 || cell.column < 0) return false;
    const int32_t R = rowCount(), C = columnCount();
    // Mode 1 sends the lower half of a row to the row after it. With row 3 from 60 to 80 the
    // middle is 70, so y 69 keeps row 3 and y 70 gives row 4, provided row 4 answers mode 1 too.
    if (cell.row < R && dropMode(cell) == 1) {
        const GP::Rect r = cellRect(cell.row, cell.column);
        if (p.y >= (r.top + r.bottom) / 2 && dropMode({cell.row + 1, cell.column}) == 1) ++cell.row;
    }
    // The row may equal R, the place after the last row. The inner max keeps the upper bound from
    // falling below the lower one, for which std::clamp is undefined.
    cell.row = std::clamp(cell.row, 0, std::max(0, R));
    // Without columns there is no column to name and the result is -1. Otherwise C itself is
    // allowed, the place after the last column.
    cell.column = C <= 0 ? -1 : std::clamp(cell.column, 0, C);
    // Places past the last row or column hold no cell to ask about, so they are accepted directly.
    // In an empty list every target is row 0, which equals R.
    return cell.row == R || cell.column == C || acceptsDropOnCell(cell.row, cell.column);
}

bool ListControlDefImpl::handleDragEvent(uint32_t id, UIA::EventData* data) {
    // Cleared for every drag event, so scrolling stops as soon as the pointer leaves the edge or
    // the drag ends, and only a drag over near an edge sets it again.
    autoScrollX = autoScrollY = 0;
    const GP::Rect& cr = Control::rect;
    if (id == UIA::EventId::dragOver) {
        auto* drag = static_cast<UIA::DragOverEventData*>(data);
        if (drag == nullptr) return false;
        ListCell cell = cellAtPoint({drag->x, drag->y});
        if (!computeDropTarget(cell, {drag->x - cr.left - scrollX, drag->y - cr.top - scrollY})) return false;
        // Stored before the handler is asked, so later drag events report this row even when the
        // handler declines.
        dropRow = cell.row;
        ControlEventData note(static_cast<int32_t>(id), data);
        note.row = cell.row;
        note.column = cell.column;
        // The target is marked only if the handler agrees and the source allows some effect.
        // Otherwise the old marker stays, and edge scrolling below still works.
        if (sendNotification(ListEvent::dragOver, &note) && drag->allowedEffects != 0) {
            GP::Rect r = cellRect(cell.row, cell.column);
            // The indicator is filled after the conversion from the form's coordinates to those of
            // its container; without an owner it keeps the list's own.
            if (owner != nullptr) owner->rectToContainer(r);
            drag->indicator[0] = r.left;
            drag->indicator[1] = r.top;
            drag->indicator[2] = r.right;
            drag->indicator[3] = r.bottom;
            const int32_t mode = dropMode(cell);
            // Drag overs keep coming while the pointer moves inside one row, so the list is
            // redrawn only when the target row or its mode has changed.
            if (cell.row != dropMarkerRow || mode != dropMarkerMode) {
                dropMarkerRow = cell.row;
                dropMarkerMode = mode;
                redraw();
            }
        }
        // The upper scroll band starts below the header when there is one, so hovering over the
        // header itself does not scroll.
        const int32_t top = isHeaderShown() ? cr.top + topInset() : cr.top;
        const int32_t x = drag->x, y = drag->y;
        if (x >= cr.left && x < cr.right && y >= top && y < cr.bottom) {
            // The nearer the edge, the larger the amount: at the top it is 20 and fifteen pixels
            // lower 5; at the bottom it runs from -4 at sixteen pixels away to -19 at the last
            // pixel. The top is tested first, so it wins in a view too low for both bands.
            if (y < top + 16)
                autoScrollY = top - y + 20;
            else if (y >= cr.bottom - 16)
                autoScrollY = cr.bottom - y - 20;
            // The same rule sideways and independent of the vertical one, so a corner scrolls in
            // both directions at once.
            if (x < cr.left + 16)
                autoScrollX = cr.left - x + 20;
            else if (x >= cr.right - 16)
                autoScrollX = cr.right - x - 20;
            // The list offers itself for scrolling only when there is an amount to scroll by.
            if (autoScrollX != 0 || autoScrollY != 0) drag->addScrollTarget(this);
        }
        return true;
    }
    if (id == UIA::EventId::drop) {
        auto* drop = static_cast<UIA::DragEventData*>(data);
        if (drop == nullptr) return false;
        // The drop's point is the frame's: less the origin there of the list's form, through every form
        // and sub-form that holds it.
        Point origin{0, 0};
        if (owner != nullptr) owner->pointToFrame(origin);
        // With the form's origin at 100, 50 in the frame, a drop at 130, 90 becomes 30, 40, the
        // coordinates the list's rect and cellAtPoint use.
        Point p{drop->x - origin.x, drop->y - origin.y};
        ListCell cell = cellAtPoint(p);
        if (!computeDropTarget(cell, {p.x - cr.left - scrollX, p.y - cr.top - scrollY})) return false;
        // The target is computed afresh from the drop's own point, not taken from the last drag
        // over, so the row reported fits where the button was let go.
        dropRow = cell.row;
        ControlEventData note(static_cast<int32_t>(id), data);
        note.row = cell.row;
        note.column = cell.column;
        return sendNotification(ListEvent::drop, &note);
    }
    // The remaining drag events give no cell, so the handler gets the last target's row, and
    // column -1 tells it that no column applies.
    ControlEventData note(static_cast<int32_t>(id), data);
    note.row = dropRow;
    note.column = -1;
    return sendNotification(ListEvent::dragEvent, &note);
}

} // namespace OV::ZGL::DETAIL
