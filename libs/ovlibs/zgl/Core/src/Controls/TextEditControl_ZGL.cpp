// Text edit: event routing, mouse states, keys and typed text, the clipboard, dragging the selection out,
// the text-input target's answers, commit and cancel, the caret blink's timer entry and the record. Main
// thread.
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <algorithm>
#include <memory>

namespace OV::ZGL {

namespace {
// The modifier flags sit above the 17 bits that hold the key itself. Ctrl+C arrives as 0x20000043:
// masking with 0x1FFFF leaves 0x43, which is 'C'.
constexpr uint32_t shiftBit = 0x10000000u, ctrlBit = 0x20000000u;
constexpr uint32_t keyEsc = 1, keyBackspace = 2, keyTab = 3, keyEnter = 5, keyDel = 9, keyHome = 10,
                   keyEnd = 11, keyLeft = 16, keyRight = 17;
// All three ids lie in the 1100 to 1199 range that handleEvent passes to onKey. eventKeyDown also
// serves as the code given to commit and cancel when a key ends the edit.
constexpr uint32_t eventKeyDown = 1100, eventText = 1102, eventComposition = 1104;
constexpr uint32_t eventTextChanged = 100006;
} // namespace

TextEditControl::TextEditControl() {
    Control::typeName = typeName();
    acceptsFocus = true;
    setDragDelay(dragDelayMilliseconds);
}

// The qualified call fixes which clearOwner runs, since a destructor cannot reach an override in a
// derived class anyway.
TextEditControl::~TextEditControl() {
    if (owner != nullptr) TextEditControl::clearOwner();
}

// Selection ends are byte offsets and may be negative or lie past a text that has since become
// shorter, so both ends are clamped here. With anchor 7, activeEnd 3 and a text of 5 bytes, the
// selection runs from 3 to 5.
int32_t TextEditControl::selectionMin() const {
    const auto n = static_cast<int32_t>(item.text.size());
    return std::clamp(std::min(anchor, activeEnd), 0, n);
}

int32_t TextEditControl::selectionMax() const {
    const auto n = static_cast<int32_t>(item.text.size());
    return std::clamp(std::max(anchor, activeEnd), 0, n);
}

// ---- resources and timers ---------------------------------------------------------------------------------

void TextEditControl::setOwner(Form* form) {
    ScrollablePaneControl::setOwner(form);
    loadItemResources(item);
    // Settings from an old record wait until the font exists, so this must follow the loading of
    // the item's resources.
    applyPendingFontSettings();
    // The flag pairs this subscription with the one dropped in clearOwner, so a second setOwner
    // does not subscribe twice.
    if (!blinkTimerOn) {
        subscribeTimer(caretTimerId, 10);
        blinkTimerOn = true;
    }
}

void TextEditControl::clearOwner() {
    if (owner == nullptr) return;
    // The keyboard grab is the window's: a field taken away while typing must not keep it.
    if (state != Idle)
        if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
    // The frame must not keep a target that is going away.
    detachTextInput();
    if (blinkTimerOn) {
        unsubscribeTimer(caretTimerId);
        blinkTimerOn = false;
    }
    // The picture and font go back through the owner's managers, so this has to happen before the
    // base class lets go of the owner.
    item.releasePicture(owner->pictureManager());
    item.releaseFont(owner->fontManager());
    ScrollablePaneControl::clearOwner();
}

void TextEditControl::applyPendingFontSettings() {
    Font* f = item.fontRef().get();
    // Without a loaded font the settings stay pending, and setOwner tries again after loading.
    if (!pendingFontSettings.pending || f == nullptr) return;
    // The font is shared by everything that uses its id: the old record's look becomes that font's.
    f->setHighlightGlyphPicture(pendingFontSettings.highlightGlyphPictureId);
    f->setCaretPicture(pendingFontSettings.caretPictureId);
    // The recorded colour gives its low 24 bits and the alpha is forced to opaque: 0x00123456
    // becomes 0xFF123456.
    f->highlightBackgroundColour = 0xFF000000u | (pendingFontSettings.colour & 0xFFFFFFu);
    f->caretColour = f->highlightBackgroundColour;
    pendingFontSettings.pending = false;
}

void TextEditControl::setEnabled(bool value) {
    if (value == Control::enabled) return;
    Control::setEnabled(value);
    if (disabledFrame) redraw();
}

bool TextEditControl::setFontId(int32_t fontId) {
    // A refused font id leaves size and selection as they were. After a change the field is fitted
    // again and the selection dropped.
    if (!Control::setFontId(item.font, fontId)) return false;
    fitToBackground();
    clearSelection();
    redraw();
    return true;
}

void TextEditControl::setBackgroundColour(uint32_t argb) {
    if (!item.setColour(argb)) return;
    fitToBackground();
    clearSelection();
    redraw();
}

// For the two picture backgrounds the field takes its size from the picture; other kinds keep
// their rectangle. The fitting works on a copy, so setRect still finds the old rectangle in place
// and can tell what changed.
void TextEditControl::fitToBackground() {
    if (item.kind != DETAIL::PanelItem::PicturePanel && item.kind != DETAIL::PanelItem::StretchedPanel)
        return;
    GP::Rect fitted = rect;
    item.fitRectToPicture(fitted);
    setRect(fitted);
    updateScroll();
}

// ---- text ------------------------------------------------------------------------------------------------

void TextEditControl::setText(std::string_view value) {
    // Repair comes before the comparison, so malformed input that repairs to the current text
    // counts as no change. Listeners get no eventTextChanged from this method, unlike from typing
    // or pasting.
    std::string repaired = repairedUtf8(value);
    if (repaired == item.text) return;
    item.text = std::move(repaired);
    const auto n = static_cast<int32_t>(item.text.size());
    if (state != Idle) {
        // The new text may be shorter than the one being edited: the caret is pulled back to its
        // end, and a composition that would start at or beyond that end is given up.
        caret = std::min(caret, n);
        if (compositionStart >= n) cancelComposition();
    }
    fitToBackground();
    clearSelection();
    redraw();
}

void TextEditControl::setMultiLine(bool value) {
    // Multi-line and password exclude each other. The request is ignored for a password field, and
    // readFromResource settles the same conflict in favour of the password.
    if (value == multiLine || (value && password)) return;
    multiLine = value;
    redraw();
}

void TextEditControl::notifyTextChanged() {
    notifyListeners(eventTextChanged, nullptr, false);
}

// Returns the offset just past the inserted bytes, which callers store as the new caret: 3 bytes
// put in at 2 give 5. Listeners are told before the return, so they still see the old caret. An
// index of -1 is clamped to the start.
int32_t TextEditControl::insertText(std::string& target, std::string_view inserted, int32_t index) {
    index = std::clamp(index, 0, static_cast<int32_t>(target.size()));
    target.insert(static_cast<size_t>(index), inserted);
    notifyTextChanged();
    return index + static_cast<int32_t>(inserted.size());
}

// Fills bounds with the byte offset at which each character starts, plus the end of the text, so
// it holds one entry more than there are characters. For "aé", 3 bytes long, bounds is 0, 1, 3 and
// a password field shows two asterisks.
std::string TextEditControl::shownText(std::vector<int32_t>& bounds) const {
    const std::string& t = item.text;
    bounds.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(t.size()); i = nextCharacter(t, i))
        bounds.push_back(i);
    bounds.push_back(static_cast<int32_t>(t.size()));
    return password ? std::string(bounds.size() - 1, '*') : t;
}

// Turns a byte offset in the real text into one in the shown text. Each asterisk is one byte, so
// the position within bounds is the answer: with bounds 0, 1, 3 the offset 3 becomes 2.
int32_t TextEditControl::shownOffset(const std::vector<int32_t>& bounds, int32_t index, bool asterisks) {
    if (!asterisks) return index;
    return static_cast<int32_t>(std::lower_bound(bounds.begin(), bounds.end(), index) - bounds.begin());
}

// Sets the selection ends alone; the caret stays where it is.
void TextEditControl::setSelectedRange(UIA::TextRange range) {
    anchor = static_cast<int32_t>(range.start);
    activeEnd = static_cast<int32_t>(range.start + range.length);
}

// Puts the ends in order and cuts negative offsets to 0, so -1 and -1 give an empty range at 0.
// Unlike selectionMax, it does not limit the end to the length of the text.
UIA::TextRange TextEditControl::selectedRange() const {
    const int32_t lo = std::min(anchor, activeEnd), hi = std::max(anchor, activeEnd);
    return {static_cast<size_t>(std::max(lo, 0)), static_cast<size_t>(std::max(hi - std::max(lo, 0), 0))};
}

// The result has the form's size on screen but starts at the field's lower left corner. If the
// form covers 100, 50, 900, 650 and the field has left 20 and bottom 40, the answer is 120, 90,
// 920, 690.
GP::Rect TextEditControl::inputRect() {
    if (owner == nullptr) return {0, 0, 0, 0};
    GP::Rect r{0, 0, owner->size.width, owner->size.height};
    owner->rectToScreen(r);
    return {r.left + rect.left, r.top + rect.bottom, r.right + rect.left, r.bottom + rect.bottom};
}

void TextEditControl::setCompositionRange(UIA::TextRange range) {
    compositionStart = static_cast<int32_t>(range.start);
    compositionEnd = static_cast<int32_t>(range.start + range.length);
}

UIA::TextRange TextEditControl::compositionRange() const {
    // An empty range means that nothing is being composed. This is reported with the special
    // length none rather than 0, so the caller can tell the two apart.
    if (compositionStart >= compositionEnd)
        return {static_cast<size_t>(std::max(compositionStart, 0)), UIA::TextRange::none};
    return {static_cast<size_t>(compositionStart), static_cast<size_t>(compositionEnd - compositionStart)};
}

// Forgets the composition but leaves its text in the field; a caller that wants the text gone
// erases it first. The range is emptied before the frame is told, so a nested call returns at the
// first test.
void TextEditControl::cancelComposition() {
    if (compositionStart >= compositionEnd) return;
    compositionStart = compositionEnd = 0;
    if (owner != nullptr)
        if (Frame* frame = owner->frame()) frame->resetInputComposition();
}

void TextEditControl::detachTextInput() {
    if (owner != nullptr)
        if (Frame* frame = owner->frame()) frame->detachTextInput(this);
}

void TextEditControl::selectAll() {
    const auto n = static_cast<int32_t>(item.text.size());
    // Nothing is redrawn when the whole text is already selected, but a composition is ended in
    // either case.
    if (selectionMin() != 0 || selectionMax() != n || !hasSelection()) {
        activeEnd = n;
        anchor = 0;
        // The caret goes to the start although activeEnd is at the end. A following Shift move
        // takes activeEnd from this caret, with the anchor still at 0.
        caret = 0;
        redraw();
    }
    cancelComposition();
}

// Selects from just after the delimiter before index up to the next delimiter. In "one two", index
// 5 walks back to the space at 3, so the start is 4 and the end is 7. Testing single bytes is
// enough, since no byte of a multi-byte UTF-8 character equals a space or line break.
void TextEditControl::selectWordAt(int32_t index) {
    const std::string& t = item.text;
    const auto n = static_cast<int32_t>(t.size());
    auto delimiter = [&](int32_t i) {
        return t[static_cast<size_t>(i)] == ' ' || t[static_cast<size_t>(i)] == '\r' ||
               t[static_cast<size_t>(i)] == '\n';
    };
    int32_t start = 0;
    if (index > 0 && n > 0) {
        // An index at the end of the text has no character of its own, so the walk back begins at
        // the last byte.
        for (int32_t i = std::min(index, n - 1); i >= 0; --i)
            if (delimiter(i)) {
                start = i == 0 ? 0 : i + 1;
                break;
            }
    }
    auto firstDelimiterFrom = [&](int32_t from) {
        for (int32_t i = std::max(from, 0); i < n; ++i)
            if (delimiter(i)) return i;
        return n;
    };
    int32_t end = index < n ? firstDelimiterFrom(index) : n;
    // On a delimiter the end falls before the start, and the word that follows is taken instead.
    // In "one two", index 3 gives start 4 and end 3, so the search is repeated from 4 and ends at
    // 7.
    if (end <= start) end = firstDelimiterFrom(start);
    caret = activeEnd = end;
    anchor = start;
    redraw();
}

// Call this before moving the caret. When extending without an anchor, it plants one at the
// caret's present place, and the caller then sets activeEnd to the new place. A negative anchor
// means that none is planted yet.
void TextEditControl::updateSelectionForMove(bool extend) {
    cancelComposition();
    if (!extend)
        clearSelection();
    else if (anchor < 0)
        anchor = caret;
}

// Leaves anchor and activeEnd untouched, so the caller must call clearSelection afterwards;
// otherwise the old range would cover text that has moved up.
void TextEditControl::deleteSelection() {
    const int32_t lo = selectionMin(), hi = selectionMax();
    item.text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    caret = lo;
    // In a single line the first visible offset must not stay to the right of the caret after the
    // cut.
    if (!multiLine) firstVisible = std::min(firstVisible, lo);
    notifyTextChanged();
}

// Takes both finished text and the changing text of an input method. Finished text replaces a
// running composition or the selection; composing text replaces what the last composing event left
// and remembers its range.
void TextEditControl::insertTypedText(std::string_view typed, bool composing) {
    std::string copy(typed);
    std::replace(copy.begin(), copy.end(), '\r', '\n');
    // A single-line field keeps what stands before the first line break, so "ab\ncd" becomes "ab".
    if (!multiLine) copy = copy.substr(0, copy.find('\n'));
    // The text is cut at the first control character, not cleared of it: "ab" followed by a tab
    // and "cd" leaves "ab". Line breaks survive in a multi-line field.
    for (size_t i = 0; i < copy.size(); ++i) {
        const auto b = static_cast<unsigned char>(copy[i]);
        if (b < 32 && !(multiLine && b == '\n')) {
            copy.resize(i);
            break;
        }
    }
    // Typed text comes from the frame's input methods; keep the strict stepping safe all the same.
    copy = repairedUtf8(copy);
    const auto length = static_cast<int32_t>(copy.size());
    if (composing) {
        if (!hasSelection()) {
            // The first composing event opens an empty range at the caret and later ones replace
            // that range. With the caret at 4, "k" gives 4 to 5, then "ka" gives 4 to 6 with the
            // caret at 6.
            if (compositionStart >= compositionEnd) compositionStart = compositionEnd = caret;
            std::string t = item.text;
            t.replace(static_cast<size_t>(compositionStart),
                      static_cast<size_t>(compositionEnd - compositionStart), copy);
            item.text = std::move(t);
            compositionEnd = compositionStart + length;
            caret = compositionEnd;
            redraw();
        } else {
            // Composing over a selection removes it first, and the composition then starts where
            // the selection began.
            const int32_t lo = selectionMin();
            item.text.erase(static_cast<size_t>(lo), static_cast<size_t>(selectionMax() - lo));
            insertText(item.text, copy, lo);
            clearSelection();
            compositionStart = lo;
            compositionEnd = lo + length;
            caret = compositionEnd;
        }
        return;
    }
    // Finished text takes the place of the composition, so the provisional bytes go first and the
    // caret returns to their start. If the finished text is empty, the composition simply
    // disappears.
    if (compositionStart < compositionEnd) {
        item.text.erase(static_cast<size_t>(compositionStart),
                        static_cast<size_t>(compositionEnd - compositionStart));
        caret = compositionStart;
    }
    cancelComposition();
    if (!copy.empty()) {
        if (!hasSelection()) {
            caret = insertText(item.text, copy, caret);
        } else {
            const int32_t lo = selectionMin();
            item.text.erase(static_cast<size_t>(lo), static_cast<size_t>(selectionMax() - lo));
            caret = insertText(item.text, copy, lo);
            clearSelection();
        }
    }
    redraw();
    caretTrailing = false;
    scrollCaretIntoView();
}

bool TextEditControl::canStartDrag(const UIA::MouseEventData* press) {
    // A drag needs an edit in progress and a selection; a password must not leave the field this
    // way.
    if (!dragEnabled || password || readOnly != 0 || state != Editing || !hasSelection() || press == nullptr)
        return false;
    // The side flag goes into a local, so that merely testing the press does not alter
    // caretTrailing.
    bool trailing = false;
    const int32_t at = indexAtPoint(press->x, press->y, trailing);
    // The range is half open: with a selection from 2 to 5, a press at 5 is outside it and places
    // the caret as usual.
    return at >= selectionMin() && at < selectionMax();
}

bool TextEditControl::startDrag() {
    if (!hasSelection()) return false;
    const int32_t lo = selectionMin(), hi = selectionMax();
    std::string copy = item.text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    // Line breaks are taken out because the picture is a single line. A selection made up of line
    // breaks alone therefore starts no drag.
    std::erase(copy, '\n');
    if (copy.empty()) return false;
    const Font* f = item.fontRef().get();
    // Without a font the width is estimated at 8 pixels a byte, so 5 bytes give 40. Width and
    // height are kept at 1 or more so that the picture has an area.
    const int32_t w = std::max(1, f != nullptr ? f->textWidth(copy.data(), static_cast<int32_t>(copy.size()))
                                               : 8 * static_cast<int32_t>(copy.size()));
    const int32_t h = std::max(1, verticalLineStep());
    auto picture = std::make_unique<UIA::Picture>();
    if (!picture->resize(w, h, false)) return false;
    picture->setOpaque(false);
    picture->fill(0);
    item.DETAIL::TextItem::draw(*picture, GP::Rect{0, 0, w, h}, copy, false);
    auto image = std::make_shared<UIA::DragDropSupport::DragImage>();
    image->picture = picture.get();
    image->hotSpotX = w / 2;
    image->hotSpotY = h / 2;
    // The drag image holds a plain pointer to the picture, so the member must own it beyond this
    // call. Moving the unique_ptr leaves the picture's address unchanged.
    dragPicture = std::move(picture);
    // The field's own text never changes by the drag: it is offered as a copy only.
    UIA::startTextDrag(std::move(copy), UIA::DropEffect::copy, std::move(image), {});
    return true;
}

void TextEditControl::copySelection() {
    // A password is not copied to the clipboard in readable form; a copy without a selection
    // leaves the clipboard as it was.
    if (password || !hasSelection() || owner == nullptr) return;
    Frame* frame = owner->frame();
    if (frame == nullptr) return;
    const int32_t lo = selectionMin(), hi = selectionMax();
    frame->setClipboardText(item.text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
}

void TextEditControl::paste() {
    if (state != Editing || owner == nullptr) return;
    Frame* frame = owner->frame();
    const std::optional<std::string> pasted = frame != nullptr ? frame->clipboardText() : std::nullopt;
    if (!pasted) return;
    // Clipboard text is not filtered, but its malformed sequences become U+FFFD: the caret steps strictly.
    const std::string text = repairedUtf8(*pasted);
    // A selection is replaced even by an empty clipboard text, which then amounts to deleting it.
    // Without a selection an empty text changes nothing.
    if (hasSelection()) {
        const int32_t lo = selectionMin();
        item.text.erase(static_cast<size_t>(lo), static_cast<size_t>(selectionMax() - lo));
        caret = insertText(item.text, text, lo);
        clearSelection();
        if (!multiLine) firstVisible = std::min(firstVisible, caret);
    } else if (!text.empty()) {
        caret = insertText(item.text, text, caret);
    }
    redraw();
}

// ---- editing states --------------------------------------------------------------------------------------

void TextEditControl::beginEditing() {
    // The state is set before focus and text input are requested, so anything these calls trigger
    // already finds the field in Editing.
    state = Editing;
    if (owner != nullptr) {
        owner->setControlFocus(this, true);
        if (Frame* frame = owner->frame()) {
            frame->setKeyboardCaptured(true);
            frame->attachTextInput(this);
        }
    }
}

void TextEditControl::commitEditing(int32_t code, UIA::EventData* record) {
    // Drops the caret, selection, composition and keyboard grab. A caret of -1 marks no position;
    // onKey moves it to the end of the text if keys arrive again.
    auto reset = [&] {
        caret = -1;
        caretTrailing = false;
        firstVisible = 0;
        if (owner != nullptr)
            if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
        clearSelection();
        cancelComposition();
    };
    auto send = [&] {
        const std::string committed = item.text;
        TextCommitData note;
        note.code = code;
        note.data = record;
        note.text = committed.c_str();
        notifyListeners(ControlEvent::changed, &note, false);
    };
    auto finish = [&] {
        // The depth is zeroed before the listeners hear of the end, so a nested commit does not
        // report the same edit twice.
        if (editDepth != 0) {
            editDepth = 0;
            ControlEventData note(code, record);
            notifyListeners(ControlEvent::editEnded, &note, false);
        }
        redraw();
    };
    // In this mode an idle field reports nothing and just detaches. The state becomes Idle before
    // the listeners run, so a commit made from inside one returns at once.
    if (commitOnlyWhileEditing) {
        if (state == Idle) return detachTextInput();
        state = Idle;
        if (owner != nullptr)
            if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
        // The text is copied: a listener may change the field while it looks at the committed text.
        const std::string committed = item.text;
        TextCommitData note;
        note.code = code;
        note.data = record;
        note.text = committed.c_str();
        notifyListeners(ControlEvent::changed, &note, false);
        reset();
        finish();
        detachTextInput();
        return;
    }
    // In the other mode the text is reported even from an idle field. The state is read after the
    // listeners have run, so an edit that one of them has already ended is not finished again.
    send();
    const bool was = state != Idle;
    reset();
    if (was) {
        state = Idle;
        finish();
    } else {
        redraw();
    }
    detachTextInput();
}

void TextEditControl::commitEdit() {
    // While the mouse is still selecting the state is Selecting, and this call then does nothing.
    if (state == Editing) commitEditing(0, nullptr);
}

// Puts back the text that onMouse saved when the edit began. The editEnded note goes out first, so
// its listeners still see the edited text; it is left out when both code and record are empty.
void TextEditControl::cancelEditing(int32_t code, UIA::EventData* record) {
    if (owner != nullptr)
        if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
    if (state != Idle && (code != 0 || record != nullptr) && editDepth != 0) {
        editDepth = 0;
        ControlEventData note(code, record);
        notifyListeners(ControlEvent::editEnded, &note, false);
    }
    item.text = snapshot;
    caret = -1;
    caretTrailing = false;
    firstVisible = 0;
    clearSelection();
    cancelComposition();
    state = Idle;
    redraw();
    detachTextInput();
}

// ---- events ----------------------------------------------------------------------------------------------

bool TextEditControl::handleEvent(uint32_t id, UIA::EventData* data) {
    if (id == ControlEvent::changed) {
        releaseMouse();
        return true;
    }
    // The base class has the first chance at an event. The scrolling pane's handling is used for
    // multi-line fields; a single line goes straight to Control.
    const bool taken =
        multiLine ? ScrollablePaneControl::handleEvent(id, data) : Control::handleEvent(id, data);
    if (taken) return true;
    if (id == UIA::EventId::timer) {
        if (state != Idle) {
            // The caret blinks while an edit or a mouse selection is in progress; an idle field
            // takes the tick without redrawing.
            caretOn = !caretOn;
            redraw();
        }
        return true;
    }
    if (id >= 1000 && id <= 1099) return onMouse(id, static_cast<UIA::MouseEventData*>(data));
    if (id >= 1100 && id <= 1199) return onKey(id, data);
    if (id == UIA::EventId::dragOver) {
        auto* over = static_cast<UIA::DragOverEventData*>(data);
        if (readOnly != 0 || over == nullptr || !UIA::hasDragText(over)) return false;
        over->chooseDropEffect(this, UIA::DropEffect::copy);
        return true;
    }
    if (id == UIA::EventId::drop) {
        auto* drop = static_cast<UIA::DragEventData*>(data);
        if (readOnly != 0 || drop == nullptr) return false;
        const std::optional<std::string> dropped = UIA::getDragText(drop);
        if (!dropped) return true;
        // A drop inserts at the pointer and replaces nothing, so the selection is cleared before
        // the caret moves there.
        clearSelection();
        caret = indexAtPoint(drop->x, drop->y, caretTrailing);
        // Dropped text keeps its line breaks; malformed sequences become U+FFFD.
        caret = insertText(item.text, repairedUtf8(*dropped), caret);
        redraw();
        return true;
    }
    return false;
}

bool TextEditControl::onMouse(uint32_t id, UIA::MouseEventData* m) {
    if (m == nullptr) return false;
    // A press inside the selection is held back until it is known whether it drags the selection out.
    const int gesture = trackDragGesture(id, m);
    // A result of 1 ends the handling here. A result of 2 asks for the drag, and if startDrag
    // declines, the event goes on as an ordinary mouse event.
    if (gesture == 1 || (gesture == 2 && startDrag())) return true;
    if (id == UIA::EventId::mouseButton) {
        if (readOnly != 0 || m->buttonOrDelta != 1) return false;
        if (m->actionOrVertical == 1) {
            if (state == Idle) {
                // The text is saved when leaving Idle and not on later clicks, so Esc returns to
                // the text from before the whole edit.
                snapshot = item.text;
                caretTrailing = false;
            }
            state = Selecting;
            captureMouse();
            caret = indexAtPoint(m->x, m->y, caretTrailing);
            caretOn = true;
            swallowRelease = false;
            cancelComposition();
            // With the selection cleared, the first mouse move plants the anchor at the caret just
            // set by this press.
            clearSelection();
            redraw();
            return true;
        }
        if (m->actionOrVertical == 3) {
            if (state == Idle) {
                snapshot = item.text;
                caretTrailing = false;
            }
            bool trailing = false;
            selectWordAt(indexAtPoint(m->x, m->y, trailing));
            beginEditing();
            // The release that follows would otherwise put the caret at the pointer and clear the
            // word just selected.
            swallowRelease = true;
            return true;
        }
        if (m->actionOrVertical == 2) {
            if (state == Selecting) {
                releaseMouse();
                beginEditing();
                beginEdit(1000, m);
                return true;
            }
            if (state == Editing) {
                if (swallowRelease) {
                    swallowRelease = false;
                    return true;
                }
                // A press handled above changes the state to Selecting, so a release that finds
                // Editing belongs to a press that was held back, such as one inside the selection.
                // The click is carried out now.
                caret = indexAtPoint(m->x, m->y, caretTrailing);
                caretOn = true;
                clearSelection();
                redraw();
                return true;
            }
            const bool swallowed = swallowRelease;
            swallowRelease = false;
            return swallowed;
        }
        return false;
    }
    if (id == UIA::EventId::mouseMove && state == Selecting && readOnly == 0) {
        // This must come before the caret is overwritten, since it takes the anchor from it. A
        // press at 3 and a move to 8 select 3 to 8; moving on to 1 selects 1 to 3.
        updateSelectionForMove(true);
        const int32_t before = caret;
        caret = activeEnd = indexAtPoint(m->x, m->y, caretTrailing);
        if (caret != before) {
            scrollCaretIntoView();
            redraw();
        }
        return true;
    }
    return false;
}

bool TextEditControl::onKey(uint32_t id, UIA::EventData* data) {
    if (readOnly != 0 || data == nullptr) return false;
    // An idle field can still show a selection, so Ctrl+C works there; other keys are left to the
    // caller.
    if (state == Idle) {
        auto* key = static_cast<UIA::KeyEventData*>(data);
        if (id == eventKeyDown && key->firstPress && (key->keyCode & ctrlBit) != 0 &&
            (key->keyCode & 0x1FFFF) == 'C' && hasSelection()) {
            copySelection();
            return true;
        }
        return false;
    }
    const auto n = static_cast<int32_t>(item.text.size());
    // A listener may have changed the text since the last key, and a caret of -1 means no
    // position. Both cases go to the end, so the code below can rely on 0 to n.
    if (caret > n) caret = n;
    if (caret < 0) caret = n;
    if (id == eventText || id == eventComposition) {
        insertTypedText(static_cast<UIA::TextEventData*>(data)->text, id == eventComposition);
        return true;
    }
    if (id != eventKeyDown) return false;
    return onKeyDown(*static_cast<UIA::KeyEventData*>(data));
}

bool TextEditControl::onKeyDown(UIA::KeyEventData& key) {
    const uint32_t code = key.keyCode & 0x1FFFF;
    const bool shift = (key.keyCode & shiftBit) != 0, ctrl = (key.keyCode & ctrlBit) != 0;
    const auto n = static_cast<int32_t>(item.text.size());
    if (ctrl && state == Editing && (code == 'A' || code == 'C' || code == 'V' || code == 'X')) {
        if (code == 'A') {
            selectAll();
        } else if (code == 'C') {
            copySelection();
        } else if (code == 'V') {
            paste();
        } else if (!password && hasSelection()) {
            copySelection();
            deleteSelection();
            clearSelection();
            redraw();
        }
        return true;
    }
    // A move with Shift extends the selection from where the caret stood.
    auto moveCaret = [&](int32_t to) {
        // The anchor has to be planted while the caret still holds its old place. Shift and Right
        // at 4 over a 2-byte character give anchor 4 and activeEnd 6.
        updateSelectionForMove(shift);
        caret = to;
        if (shift) activeEnd = caret;
        redraw();
    };
    auto atLimit = [&] { stopAtLimit(shift); };
    // A multi-line field tries line-based movement first; keys that it does not take go on to the
    // switch.
    if (multiLine && moveCaretOnLines(code, shift, ctrl)) return true;
    switch (code) {
    case keyEsc:
        if (key.firstPress) cancelEditing(eventKeyDown, &key);
        return true;
    case keyBackspace:
    case keyDel:
        caretTrailing = false;
        if (!hasSelection()) {
            if (code == keyBackspace && caret > 0) {
                // Backspace without a selection marks the character before the caret and lets
                // deleteSelection remove it. With a 2-byte character before offset 4, the range is
                // 2 to 4 and the caret ends at 2. Del erases directly, as its caret does not move.
                anchor = previousCharacter(item.text, caret);
                activeEnd = caret;
            } else if (code == keyDel && caret < n) {
                item.text.erase(static_cast<size_t>(caret),
                                static_cast<size_t>(nextCharacter(item.text, caret) - caret));
            }
        }
        if (hasSelection()) deleteSelection();
        clearSelection();
        scrollCaretIntoView();
        notifyTextChanged();
        redraw();
        return true;
    case keyEnter:
        // Plain Enter breaks the line in a multi-line field, while Ctrl+Enter falls through and
        // commits, as Enter does in a single line.
        if (multiLine && !ctrl) {
            insertTypedText("\n", false);
            return true;
        }
        [[fallthrough]];
    case keyTab:
        // A held key repeats, so just the first press commits; the repeats are taken without
        // effect.
        if (key.firstPress) commitEditing(eventKeyDown, &key);
        return true;
    case keyHome:
        if (caret == 0) return atLimit(), true;
        moveCaret(0);
        caretTrailing = false;
        return true;
    case keyEnd:
        if (caret >= n) {
            // Read before atLimit clears the selection. End at the limit counts as handled when it
            // removed a selection, and otherwise is left to the caller.
            const bool had = !shift && hasSelection();
            atLimit();
            return had;
        }
        moveCaret(n);
        return true;
    case keyLeft:
        if (caret == 0) return atLimit(), true;
        moveCaret(previousCharacter(item.text, caret));
        caretTrailing = false;
        return true;
    case keyRight:
        if (caret >= n) return atLimit(), true;
        moveCaret(nextCharacter(item.text, caret));
        return true;
    default:
        return false;
    }
}

// The caret cannot go further, but a move without Shift still drops the selection, as it would
// anywhere else.
void TextEditControl::stopAtLimit(bool shift) {
    if (!shift && hasSelection()) {
        clearSelection();
        redraw();
    }
}

// The margins are kept in frameInsets. The item's own are used just to carry them through the
// record and are zero otherwise.
void TextEditControl::zeroMargins() {
    item.setLeftMargin(0);
    item.setTopMargin(0);
    item.setRightMargin(0);
    item.setBottomMargin(0);
}

// ---- record ----------------------------------------------------------------------------------------------

bool TextEditControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > 6) GP::reportFatalError(__FILE__, __LINE__, "Invalid TextEdit control resource version!");
    if (version == 0) return false;
    std::string oldText;
    uint32_t fontId = 0;
    uint8_t hAlign = 0, vAlign = 0;
    if (version <= 3) {
        // Version 3 has one more word here. It must be read to keep the following fields in step,
        // but its value is not used.
        if (version == 3) stream.readUInt32();
        fontId = stream.readUInt32();
        if (version == 2) {
            // The font may not be loaded yet, so the caret and highlight look is parked until
            // applyPendingFontSettings finds it.
            pendingFontSettings.highlightGlyphPictureId = stream.readUInt32();
            pendingFontSettings.colour = stream.readUInt32();
            pendingFontSettings.caretPictureId = stream.readUInt32();
            pendingFontSettings.pending = true;
        }
        oldText = stream.readString();
        hAlign = stream.readUInt8();
        vAlign = stream.readUInt8();
    } else {
        item.readFromResource(stream);
        // Version 5 adds four flags and version 6 a fifth; for older records the members keep the
        // values they had.
        if (version >= 5) {
            multiLine = stream.readUInt8() != 0;
            readOnly = stream.readUInt8() != 0 ? 1 : 0;
            password = stream.readUInt8() != 0;
            trimWrappedSpaces = stream.readUInt8() != 0;
        }
        if (version == 6) disabledFrame = stream.readUInt8() != 0;
    }
    if (multiLine && password) multiLine = false;
    setBarMargins(0, 0, 0, 0);
    if (contentInsets.left != 0 || contentInsets.top != 0 || contentInsets.right != 0 ||
        contentInsets.bottom != 0) {
        contentInsets = {0, 0, 0, 0};
        updateScroll();
        redraw();
    }
    const GP::Rect margins{item.leftMargin(), item.topMargin(), item.rightMargin(), item.bottomMargin()};
    GP::Rect insets = frameInsets;
    // A negative margin leaves the present inset alone. With insets of 2 on all sides, a left
    // margin of 4 and a top margin of -1 give left 4 and top 2.
    if (margins.left >= 0) insets.left = margins.left;
    if (margins.top >= 0) insets.top = margins.top;
    if (margins.right >= 0) insets.right = margins.right;
    if (margins.bottom >= 0) insets.bottom = margins.bottom;
    if (!(insets == frameInsets)) {
        frameInsets = insets;
        updateScroll();
        redraw();
    }
    zeroMargins();
    if (version <= 3) {
        // Outside text becomes strict UTF-8 before the caret ever steps over it.
        item.text = repairedUtf8(oldText);
        // The text is set first because a font change may fit the field to its background again.
        setFontId(item.font, static_cast<int32_t>(fontId));
        applyPendingFontSettings();
        item.hAlign = hAlign;
        item.vAlign = vAlign;
    } else {
        item.text = repairedUtf8(item.text);
    }
    return !stream.hasFailed();
}

bool TextEditControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    // Writing uses the newest layout, so a record read in an older version is saved as version 6.
    // The flags below must keep the order in which readFromResource takes them.
    stream.writeUInt32(6);
    item.setLeftMargin(frameInsets.left);
    item.setTopMargin(frameInsets.top);
    item.setRightMargin(frameInsets.right);
    item.setBottomMargin(frameInsets.bottom);
    item.writeToResource(stream);
    // Undoes the loan of the insets to the item once they are written.
    zeroMargins();
    stream.writeUInt8(multiLine ? 1 : 0);
    stream.writeUInt8(readOnly != 0 ? 1 : 0);
    stream.writeUInt8(password ? 1 : 0);
    stream.writeUInt8(trimWrappedSpaces ? 1 : 0);
    stream.writeUInt8(disabledFrame ? 1 : 0);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
