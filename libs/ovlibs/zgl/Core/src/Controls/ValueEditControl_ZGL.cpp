// Value edits: typed values and their texts, value drags, inline text editing with the frame's clipboard,
// key steps, drawing and the record.
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include "gp/FatalError_GP.h"
#include "gp/InvalidUtf8_GP.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/TextConversion_GP.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <locale>
#include <optional>
#include <sstream>

namespace OV::ZGL {

namespace {

constexpr uint32_t shiftBit = UIA::Modifier::shift, ctrlBit = UIA::Modifier::ctrl;
// The ids of the events that cause an edit, as the signed codes that setValue, beginEdit and
// endEdit take.
constexpr int32_t buttonCode = static_cast<int32_t>(UIA::EventId::mouseButton);
constexpr int32_t keyCode = static_cast<int32_t>(UIA::EventId::keyDown);

bool isContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}

// Length of the well-formed sequence at i, 0 when there is none. Well-formed is UTF-8 as RFC 3629 has it
// (no overlong form, no surrogate, nothing above U+10FFFF), which is what the library's strict walker
// (GP::compareUtf8Strings and the case functions) accepts, so a repaired text never makes it throw.
int32_t sequenceLength(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return 1;
    int32_t n = 0;
    // The second byte's range: narrower after the leads whose full range would allow the forms above.
    unsigned char low = 0x80, high = 0xBF;
    // The leads 0xC0 and 0xC1 are left out because they could only spell characters below 0x80 in
    // two bytes. The narrower second bytes work the same way: after 0xE0 a byte below 0xA0 would
    // be overlong, and after 0xED one above 0x9F would give a surrogate. So ED A0 80, which would
    // be U+D800, yields 0.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // This comes before the second byte is read, so a sequence cut off by the end of the text
    // counts as malformed and nothing past the end is touched.
    if (i + static_cast<size_t>(n) > text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return 0;
    for (int32_t k = 2; k < n; ++k)
        if (!isContinuation(static_cast<unsigned char>(text[i + static_cast<size_t>(k)]))) return 0;
    return n;
}

// The table's note names: 0 is "C-2", 60 "C3", 127 "G8".
const std::array<std::string, 128>& noteKeys() {
    // Built once and never changed, so the pointers to these strings stay good as lookup keys. For
    // 61 the name is names[1] and the octave 61 / 12 - 2 = 3, which gives "C#3".
    static const std::array<std::string, 128> keys = [] {
        static const char* const names[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                              "F#", "G",  "G#", "A",  "A#", "B"};
        std::array<std::string, 128> out;
        for (int n = 0; n < 128; ++n)
            out[static_cast<size_t>(n)] = std::string(names[n % 12]) + std::to_string(n / 12 - 2);
        return out;
    }();
    return keys;
}

// The localized note names, looked up once.
const std::string& noteName(int32_t note) {
    static std::array<const std::string*, 128> cached{};
    // The index is not checked here: valueText tests the range first and applyText counts from 0
    // to 127.
    const auto i = static_cast<size_t>(note);
    if (cached[i] == nullptr) cached[i] = &GP::libStrings().translate(noteKeys()[i].c_str());
    return *cached[i];
}

const std::string& unknownText() {
    return GP::libStrings().translate("???");
}

// The format must take exactly one double. snprintf returns the length the whole text would have
// had, so the count is cut to the 63 characters the buffer really holds; a negative result, an
// error, gives an empty text.
std::string printed(const char* format, double v) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, v);
    return n < 0 ? std::string() : std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

// The number through the format; none when the format does not take one number (the caller then shows it
// as without a format).
template <typename T> std::optional<std::string> formatted(const std::string& format, T v) {
    // Boost.Format's parser writes past its buffers and takes any width on some formats a record may
    // hold ("%_TTTT%%T%T%%", "%18446744070000000g"): only the forms the controls use reach it.
    if (!ValueEditControl::isNumberFormat(format)) return std::nullopt;
    // Boost.Format reports a format it cannot use by throwing. Turning that into "none" lets
    // valueText fall back to its plain form.
    try {
        return (boost::format(format) % v).str();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A number of the whole text in the classic locale, trailing white space allowed.
template <typename T> std::optional<T> parsed(const std::string& text) {
    // The whole text has to be the number: "12 " gives 12, while "12x" gives nothing, and so does
    // "1.5" when an integer is wanted, because ".5" is left over. An empty text or a number too
    // large for the type makes the read fail.
    if (!GP::isPureAscii(text)) return std::nullopt;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T v{};
    in >> v;
    // Tested before the white space is skipped: a number that ends the text has already reached
    // the end of the stream, and skipping from there may itself set the fail state.
    if (in.fail()) return std::nullopt;
    in >> std::ws;
    if (!in.eof()) return std::nullopt;
    return v;
}

} // namespace

// ---- UTF-8 steps ------------------------------------------------------------------------------------------

int32_t nextCharacter(const std::string& text, int32_t index) {
    // Indices are byte offsets, and those outside the text are brought to its nearer end. Inside,
    // the index must stand at the start of a character, otherwise the walk throws instead of
    // landing in the middle of one.
    if (index < 0) return 0;
    if (static_cast<size_t>(index) >= text.size()) return static_cast<int32_t>(text.size());
    const int32_t n = sequenceLength(text, static_cast<size_t>(index));
    if (n == 0) GP::throwInvalidUtf8();
    return index + n;
}

// Steps back over at most three continuation bytes to a lead byte, then checks that the sequence
// starting there ends exactly at index. For an "a" followed by a three-byte character, index 4
// walks over 3 and 2 to 1, finds length 3 = 4 - 1 and returns 1. Stray bytes, or an index inside a
// character, throw.
int32_t previousCharacter(const std::string& text, int32_t index) {
    if (index <= 0) return 0;
    index = std::min(index, static_cast<int32_t>(text.size()));
    int32_t j = index - 1;
    while (j > 0 && index - j < 4 && isContinuation(static_cast<unsigned char>(text[static_cast<size_t>(j)])))
        --j;
    if (sequenceLength(text, static_cast<size_t>(j)) != index - j) GP::throwInvalidUtf8();
    return j;
}

bool isWellFormedUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const int32_t n = sequenceLength(text, i);
        if (n == 0) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// One bad byte at a time becomes U+FFFD and the scan resumes at the very next byte, so a good
// character right after it is kept. A three-byte character cut to its first two bytes thus becomes
// two replacement characters. The result can be longer than the input, so the reserve is just a
// starting size.
std::string repairedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int32_t n = sequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        }
    }
    return out;
}

// ---- value ------------------------------------------------------------------------------------------------

ValueEditControl::ValueEditControl() {
    acceptsFocus = true;
    item.kind = DETAIL::PanelItem::NoPanel;
}

ValueEditControl::~ValueEditControl() {
    // clearOwner needs the owner's managers to give back the picture and the font, so it has no
    // work without an owner. The qualified name makes plain that this class's version runs, as no
    // derived override can be reached from a destructor.
    if (owner != nullptr) ValueEditControl::clearOwner();
}

// The text for a value under the current valueType, which need not be the type v was made with: it
// is converted first. blankWhenZero is decided before the format is looked at, so a zero stays
// blank even with a format set. Notes and channels ignore both settings.
std::string ValueEditControl::valueText(const Value& v) {
    switch (valueType) {
    case FloatValue:
    case DoubleValue: {
        const double d = valueType == FloatValue ? static_cast<double>(v.toFloat()) : v.asDouble();
        if (blankWhenZero && d == 0.0) return {};
        if (!numberFormat.empty()) {
            const auto text =
                valueType == FloatValue ? formatted(numberFormat, v.toFloat()) : formatted(numberFormat, d);
            if (text) return *text;
        }
        // Without a usable format six significant digits are shown, so 1234567 becomes
        // "1.23457E+06". The text can therefore be coarser than the value it stands for.
        return printed(valueType == FloatValue ? "%G" : "%lG", d);
    }
    case IntValue: {
        const int32_t i = v.toInt();
        if (blankWhenZero && i == 0) return {};
        if (!numberFormat.empty())
            if (const auto text = formatted(numberFormat, i)) return *text;
        return std::to_string(i);
    }
    case NoteValue: {
        const int32_t i = v.toInt();
        return i >= 0 && i < 128 ? noteName(i) : unknownText();
    }
    case ChannelValue: {
        const int32_t i = v.toInt();
        // applyText accepts the same word, so a channel text shown here can be typed back.
        if (i == 0) return "omni";
        return i >= 1 && i <= 16 ? std::to_string(i) : unknownText();
    }
    default:
        return unknownText();
    }
}

// The one place where value is stored after a change: it converts to valueType, holds the value
// within the limits, refreshes the shown text and, if asked, tells the listeners. They are told
// even when the value came out unchanged, so callers that want silence for no change must compare
// first. final is false while a drag is still going on.
void ValueEditControl::setValue(const Value& v, bool notify, int32_t code, UIA::EventData* record,
                                bool final) {
    Value stored = v;
    switch (valueType) {
    case FloatValue: {
        float f = v.toFloat();
        const float lo = minimum.toFloat(), hi = maximum.toFloat();
        // NaN compares false with everything and would slip through both limit tests, so it is
        // caught by name and becomes the minimum.
        if (std::isnan(f) || f < lo)
            f = lo;
        else if (f > hi)
            f = hi;
        stored = Value::fromFloat(f);
        break;
    }
    case IntValue:
    case NoteValue:
    case ChannelValue: {
        int32_t i = v.toInt();
        if (i < minimum.toInt())
            i = minimum.toInt();
        else if (i > maximum.toInt())
            i = maximum.toInt();
        // Applied after the limits, because these may be wider than the type allows: with a
        // maximum of 200, a note of 300 first becomes 200 and then 127. A note is thus always a
        // valid index for noteName.
        if (valueType == NoteValue) i = std::clamp(i, 0, 127);
        if (valueType == ChannelValue) i = std::clamp(i, 0, 16);
        stored = Value(i, static_cast<int32_t>(valueType));
        break;
    }
    case DoubleValue: {
        double d = v.asDouble();
        const double lo = minimum.asDouble(), hi = maximum.asDouble();
        if (std::isnan(d) || d < lo)
            d = lo;
        else if (d > hi)
            d = hi;
        stored = Value::fromDouble(d);
        break;
    }
    // An unknown type keeps the value as given, without limits, and valueText shows it as unknown.
    default:
        break;
    }
    value = stored;
    const std::string shown = valueText(value);
    // Redrawing is skipped when the text stays the same, as with small drag steps that the format
    // rounds away.
    if (shown != item.text) {
        item.setText(shown);
        invalidate(0);
    }
    if (notify) {
        ValueEditEventData note(code, record, value, final);
        notifyListeners(ControlEvent::changed, &note, false);
    }
}

// Storing the current value again brings it inside the new limit and refreshes the text. Listeners
// are not told, even if the value moved.
void ValueEditControl::setMinimum(const Value& v) {
    minimum.assignConverted(v);
    setValue(value, false, 0, nullptr, true);
}

void ValueEditControl::setMaximum(const Value& v) {
    maximum.assignConverted(v);
    setValue(value, false, 0, nullptr, true);
}

// Turns typed text into a value and stores it through setValue, which applies the limits, so a
// number out of range is accepted and limited. Text that does not parse, the empty text of a
// numeric field included, puts the current value's text back and sends no change. The result says
// whether the text was taken.
bool ValueEditControl::applyText(const std::string& text, int32_t code, UIA::EventData* record) {
    std::optional<Value> typed;
    switch (valueType) {
    case FloatValue:
        if (auto f = parsed<float>(text)) typed = Value::fromFloat(*f);
        break;
    case IntValue:
        if (auto i = parsed<int32_t>(text)) typed = Value(*i, IntValue);
        break;
    case NoteValue:
        for (int32_t n = 0; n < 128 && !typed; ++n)
            if (!text.empty() && GP::compareText(text.c_str(), noteName(n).c_str(), false) == 0)
                typed = Value(n, NoteValue);
        // A name is tried first, then a plain number: "60" matches no note name, is parsed as 60
        // and then shown under that note's name.
        if (!typed)
            if (auto i = parsed<int32_t>(text)) typed = Value(*i, NoteValue);
        break;
    case ChannelValue:
        if (GP::compareText(text.c_str(), "omni", false) == 0)
            typed = Value(0, ChannelValue);
        else if (auto i = parsed<int32_t>(text))
            typed = Value(*i, ChannelValue);
        break;
    case DoubleValue:
        if (auto d = parsed<double>(text)) typed = Value::fromDouble(*d);
        break;
    default:
        break;
    }
    if (typed) {
        setValue(*typed, true, code, record, true);
        return true;
    }
    item.setText(valueText(value));
    invalidate(0);
    return false;
}

// ---- settings ---------------------------------------------------------------------------------------------

void ValueEditControl::fitAndRedraw() {
    GP::Rect fitted = rect;
    item.fitRectToPicture(fitted);
    setRect(fitted);
    // The selection is held as byte offsets into the text, which may just have been replaced.
    clearSelection();
    invalidate(0);
}

void ValueEditControl::setText(std::string_view text) {
    // Changes the shown text alone; value keeps what it had, and the next setValue whose text
    // differs puts that text back.
    if (item.setText(text)) fitAndRedraw();
}

void ValueEditControl::setTextCString(const char* text) {
    // Making a string_view from a null pointer is undefined, so null is turned into the empty text
    // here.
    setText(text != nullptr ? std::string_view(text) : std::string_view());
}

void ValueEditControl::setFontId(uint32_t fontId) {
    if (Control::setFontId(item.fontRef(), static_cast<int32_t>(fontId))) fitAndRedraw();
}

void ValueEditControl::setBackgroundColour(uint32_t argb) {
    if (item.setColour(argb)) fitAndRedraw();
}

bool ValueEditControl::isTransparent() const {
    return isPanelTransparent(item);
}

// Ends a drag or a mouse selection whose capture was lost because the field was disabled or
// hidden, since the release that normally ends it may not arrive. Callers pass whether the capture
// was held before the change; if it was not, or is still held, nothing happens.
void ValueEditControl::endAbandonedGesture(bool wasCapturing) {
    if (!wasCapturing || hasMouseCapture()) return;
    if (editState == DraggingValue) {
        // Idle is set before the listeners run, so a call back into this method finds no gesture
        // left to end. The value reached so far is kept and reported as final, and endEdit closes
        // the edit that the press opened.
        editState = Idle;
        ValueEditEventData note(static_cast<int32_t>(ControlEvent::changed), nullptr, value, true);
        notifyListeners(ControlEvent::changed, &note, false);
        endEdit(static_cast<int32_t>(ControlEvent::changed), nullptr);
    } else if (editState == SelectingText) {
        // A selection that began an edit goes back to it; one that did not leaves nothing behind.
        if (editDepth != 0) {
            editState = EditingText;
        } else {
            editState = Idle;
            caret = -1;
            clearSelection();
        }
        invalidate(0);
    }
}

void ValueEditControl::setEnabled(bool v) {
    if (v == enabled) return;
    // Read before the base call, because afterwards a lost capture looks the same as one that was
    // never held.
    const bool capturing = hasMouseCapture();
    Control::setEnabled(v);
    endAbandonedGesture(capturing);
    if (disabledFrame) invalidate(0);
}

void ValueEditControl::setVisible(bool v) {
    // The same order as in setEnabled: first the capture, then the change that may take it away.
    const bool capturing = hasMouseCapture();
    Control::setVisible(v);
    endAbandonedGesture(capturing);
}

void ValueEditControl::setOwner(Form* form) {
    Control::setOwner(form);
    loadItemResources(item);
    // The timer blinks the caret. The flag keeps a second call from subscribing twice and tells
    // clearOwner whether there is a subscription to undo.
    if (!timerOn) {
        subscribeTimer(0, 10);
        timerOn = true;
    }
}

void ValueEditControl::clearOwner() {
    // Makes a second call harmless, such as the destructor's test followed by this one after the
    // owner is already gone.
    if (owner == nullptr) return;
    // The keyboard grab is the window's: a field taken away while typing must not keep it.
    if (editState == EditingText || editState == SelectingText)
        if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
    if (timerOn) {
        unsubscribeTimer(0);
        timerOn = false;
    }
    // The managers are reached through owner, so both releases must come before it is set to null.
    item.releasePicture(owner->pictureManager());
    item.releaseFont(owner->fontManager());
    owner = nullptr;
}

// ---- text editing -----------------------------------------------------------------------------------------

void ValueEditControl::selectAll() {
    // Leaves the caret at the start with the selection reaching to the end, in bytes. The next
    // typed or pasted text then replaces everything, because insertText deletes a selection first.
    selectionAnchor = 0;
    caret = 0;
    selectionEnd = static_cast<int32_t>(item.text.size());
}

void ValueEditControl::beginTextEdit(int32_t code, UIA::EventData* record) {
    selectAll();
    beginTextEditing(code, record);
    invalidate(0);
}

// Takes the focus and the window's keyboard, and remembers the text for cancelTextEdit. The
// selection is left to the caller, which is why a mouse selection can be carried over into typing.
void ValueEditControl::beginTextEditing(int32_t code, UIA::EventData* record) {
    savedText = item.text;
    const bool already = editState == EditingText;
    editState = EditingText;
    if (owner != nullptr) {
        owner->setControlFocus(this, true);
        if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(true);
    }
    // Each beginEdit needs one endEdit, which commitText or cancelTextEdit sends once, so starting
    // again while already typing must not open a second edit.
    if (!already) beginEdit(code, record);
}

// The text is applied first, so listeners hear of the new value while editState is still the
// editing one, and endEdit comes last, when the field is idle and the keyboard is free again. A
// rejected text ends the edit in the same way, with the old value showing.
void ValueEditControl::commitText(int32_t code, UIA::EventData* record) {
    applyText(item.text, code, record);
    editState = Idle;
    scrollOffset = 0;
    if (owner != nullptr)
        if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
    clearSelection();
    invalidate(0);
    endEdit(code, record);
}

void ValueEditControl::commitEdit() {
    // A value drag has no typed text: applying its shown (rounded) text would move the value.
    if (editState == EditingText || editState == SelectingText) commitText(0, nullptr);
}

// Typing alters item.text and leaves value alone, so putting the saved text back undoes the edit,
// and no change is reported. Only endEdit tells the listeners that the edit is over.
void ValueEditControl::cancelTextEdit(UIA::EventData* record) {
    item.setText(savedText);
    editState = Idle;
    caret = -1;
    scrollOffset = 0;
    clearSelection();
    if (owner != nullptr)
        if (Frame* frame = owner->frame()) frame->setKeyboardCaptured(false);
    invalidate(0);
    endEdit(keyCode, record);
}

// The anchor can lie after the end when the selection was made backwards, hence the sorting; the
// clamps cover offsets that outlived a longer text. With "120.50", anchor 5 and end 2, bytes 2 to
// 4 go, "120" remains and the caret stands at 2.
void ValueEditControl::deleteSelection() {
    const auto length = static_cast<int32_t>(item.text.size());
    const int32_t lo = std::clamp(std::min(selectionAnchor, selectionEnd), 0, length);
    const int32_t hi = std::clamp(std::max(selectionAnchor, selectionEnd), 0, length);
    item.text.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    caret = lo;
    // The first visible byte must not lie beyond the caret, or the view would start past the place
    // where the user is typing.
    if (scrollOffset > lo) scrollOffset = lo;
    clearSelection();
}

// Replaces the selection, if there is one, or inserts at the caret. A caret of -1, as a cancelled
// edit leaves it, is taken as 0. The text has to be well-formed UTF-8, because the caret steps
// throw on anything else.
void ValueEditControl::insertText(std::string_view text) {
    if (hasSelection()) deleteSelection();
    caret = std::clamp(caret, 0, static_cast<int32_t>(item.text.size()));
    item.text.insert(static_cast<size_t>(caret), text);
    caret += static_cast<int32_t>(text.size());
    if (scrollOffset > caret) scrollOffset = caret;
    clearSelection();
}

// The x of the first visible character, shared by draw and hitTest so that a click finds the
// character drawn there. Alignment counts only while nothing is scrolled off. With the box from 10
// to 60, margins of 2 and a text 20 wide, w is 46: a centred text starts at 12 + 13 = 25, an
// end-aligned one at 12 + 26 = 38.
int32_t ValueEditControl::textBoxLeft() {
    int32_t x0 = rect.left + item.marginLeft;
    Font* f = font();
    if (scrollOffset == 0 && f != nullptr) {
        const int32_t w = rect.right - rect.left - item.marginLeft - item.marginRight;
        const int32_t textWidth = f->textWidth(item.text.data(), static_cast<int32_t>(item.text.size()));
        if (item.hAlign == DETAIL::TextItem::AlignCentre) x0 += (w - textWidth) / 2;
        if (item.hAlign == DETAIL::TextItem::AlignEnd) x0 += w - textWidth;
    }
    return x0;
}

// The byte offset of the character boundary for a window x, measured from the first visible
// character. Without a font there is nothing to measure, and the end of the text is given.
int32_t ValueEditControl::hitTest(int32_t x) {
    const auto length = static_cast<int32_t>(item.text.size());
    scrollOffset = std::clamp(scrollOffset, 0, length);
    Font* f = font();
    if (f == nullptr) return length;
    const int32_t dx = x - textBoxLeft();
    int32_t at = scrollOffset;
    if (dx > 0) {
        const std::string_view visible =
            std::string_view(item.text).substr(static_cast<size_t>(scrollOffset));
        at = scrollOffset + std::clamp(f->fitText(visible, dx, false), 0, length - scrollOffset);
    } else if (scrollOffset > 0 && dx < 0 && at > 0) {
        // Left of a scrolled text the answer is one character before the visible part. The caret
        // goes there, draw scrolls to it, and the next move can go one further: this is how
        // dragging past the left edge scrolls.
        at = previousCharacter(item.text, at);
    }
    return at;
}

// Puts the caret under the pointer without starting an edit: from Idle that waits until the button
// is released. The anchor is set by the first move, so a plain click selects nothing. The capture
// keeps the moves coming when the pointer leaves the field.
void ValueEditControl::startMouseSelection(const UIA::MouseEventData& mouse) {
    editState = SelectingText;
    caret = hitTest(mouse.x);
    clearSelection();
    captureMouse();
    invalidate(0);
}

// ---- events -----------------------------------------------------------------------------------------------

void ValueEditControl::dragValue(const UIA::MouseEventData& mouse) {
    const bool shift = (mouse.modifiers & shiftBit) != 0;
    // Pressing or releasing Shift in mid-drag starts again from the current point and value.
    // Otherwise the new step would apply to the whole distance already covered and the value would
    // jump.
    if (shift != fineDrag) {
        dragAnchorX = mouse.x;
        dragAnchorY = mouse.y;
        dragAnchorValue = value;
        fineDrag = shift;
    }
    const double step = static_cast<double>(dragSensitivity) * (fineDrag ? fineFactor : 1.0f);
    // The distance is taken from the anchor and not from the last move, so parts of a step lost to
    // an integer type still add up. Up increases the value: with a sensitivity of 0.01, 20 pixels
    // up from 0.5 give 0.5 + 20 * 0.01 = 0.7.
    const int32_t dy = mouse.y - dragAnchorY;
    double v = dragAnchorValue.asDouble();
    if (dragScaling == 1) {
        v = static_cast<double>(dragAnchorValue.toFloat()) - dy * step;
    } else if (dragScaling == 2) {
        // Here equal distances multiply the value by equal factors: from 100 with a step of 0.01,
        // 100 pixels up add 1 to the logarithm and give 1000, if the limits allow it. Taking the
        // larger of the two limits as the upper bound keeps std::clamp's bounds in order, which it
        // requires.
        const double lo = minimum.asDouble(), hi = maximum.asDouble();
        // A logarithm needs numbers above 0: otherwise the drag leaves the value where it is.
        if (v > 0.0 && lo > 0.0 && hi > 0.0)
            v = std::pow(10.0,
                         std::clamp(std::log10(v) - dy * step, std::log10(lo), std::log10(std::max(lo, hi))));
    }
    // Passed as a float whatever the valueType, as setValue converts it. It is not final: the
    // release sends the closing notification.
    setValue(Value::fromFloat(static_cast<float>(v)), true, static_cast<int32_t>(UIA::EventId::mouseMove),
             const_cast<UIA::MouseEventData*>(&mouse), false);
}

// Runs the field's mouse states: Idle, dragging the value, selecting text and typing. Moves matter
// only while dragging or selecting; button events count as handled in every state.
bool ValueEditControl::onMouse(uint32_t eventId, UIA::MouseEventData* mouse) {
    if (mouse == nullptr) return false;
    if (eventId == UIA::EventId::mouseMove) {
        if (editState == SelectingText) {
            // The anchor is the caret set by the press, taken at the first move, before the caret
            // follows the pointer.
            if (selectionAnchor < 0) selectionAnchor = caret;
            const int32_t at = hitTest(mouse->x);
            selectionEnd = at;
            if (at != caret) {
                caret = at;
                invalidate(0);
            }
            return true;
        }
        if (editState == DraggingValue) {
            dragValue(*mouse);
            return true;
        }
        return false;
    }
    if (eventId != UIA::EventId::mouseButton) return false;
    // As used below, action 1 is a press, 2 a release and 3 a double click, and button 1 is the
    // left one.
    const int32_t button = mouse->buttonOrDelta, action = mouse->actionOrVertical;
    const bool leftDouble = button == 1 && action == 3;
    if (editState == DraggingValue && leftDouble && textEditable) {
        // Qt sends the double click after the second press, which began a drag: that press is part of the
        // double click, so its drag ends (and anything it moved goes back) before the double click
        // begins typing.
        if (value.asDouble() != dragAnchorValue.asDouble())
            setValue(dragAnchorValue, true, buttonCode, mouse, true);
        releaseMouse();
        editState = Idle;
        endEdit(buttonCode, mouse);
    }
    // The block above may just have set Idle, and then the same double click goes on into the Idle
    // case and begins typing.
    switch (editState) {
    case Idle:
        // The settings decide what a press means: with drag scaling it starts a value drag and
        // typing takes a double click; without it, an editable field starts a text selection.
        if (dragScaling != 0) {
            if (leftDouble) {
                if (textEditable) {
                    selectAll();
                    beginTextEditing(buttonCode, mouse);
                    invalidate(0);
                }
            } else if (action == 1) {
                editState = DraggingValue;
                captureMouse();
                dragAnchorX = mouse->x;
                dragAnchorY = mouse->y;
                fineDrag = false;
                dragAnchorValue = value;
                beginEdit(buttonCode, mouse);
            }
        } else if (textEditable) {
            if (action == 1) startMouseSelection(*mouse);
        } else if (leftDouble) {
            // A field that can be neither dragged nor typed into goes to 0 on a double click,
            // provided 0 lies strictly inside the limits: -12 to 12 qualifies, 0 to 1 does not. A
            // value already at 0 is left alone, which spares the listeners a change that is none.
            const bool numeric = valueType == FloatValue || valueType == IntValue || valueType == DoubleValue;
            if (numeric && minimum.asDouble() < 0.0 && 0.0 < maximum.asDouble() && value.asDouble() != 0.0)
                setValue(Value::fromFloat(0.0f), true, buttonCode, mouse, true);
        }
        break;
    case EditingText:
        if (button != 1) break;
        if (action == 3) {
            selectAll();
            invalidate(0);
        } else if (action == 1) {
            startMouseSelection(*mouse);
        }
        break;
    case SelectingText:
        if (leftDouble || action == 2) {
            if (leftDouble)
                selectAll();
            else
                selectionEnd = caret;
            // Also after a double click: the press that began this selection holds the capture, and the
            // release that would end it finds the field editing.
            releaseMouse();
            // With no edit open, the selection came from Idle and the edit begins now, keeping
            // what was selected. Otherwise the edit is still running and goes on without a second
            // beginEdit.
            if (editDepth == 0)
                beginTextEditing(buttonCode, mouse);
            else
                editState = EditingText;
            invalidate(0);
        }
        break;
    case DraggingValue:
        // The last move has already stored the value, so the release only repeats it as final,
        // even if nothing moved, before the capture is dropped and the edit closed.
        if (action == 2) {
            ValueEditEventData note(buttonCode, mouse, value, true);
            notifyListeners(ControlEvent::changed, &note, false);
            releaseMouse();
            editState = Idle;
            endEdit(buttonCode, mouse);
        }
        break;
    default:
        break;
    }
    return true;
}

bool ValueEditControl::onEditingKey(const UIA::KeyEventData& key) {
    // The key and its modifiers share one word; the mask leaves the key's own code for the
    // comparisons below.
    const uint32_t code = key.keyCode & 0x1FFFF;
    const bool shift = (key.keyCode & shiftBit) != 0, ctrl = (key.keyCode & ctrlBit) != 0;
    auto* record = const_cast<UIA::KeyEventData*>(&key);
    // The length at entry. It is out of date once the text is edited, so the branches that edit
    // return without using it again.
    const auto length = static_cast<int32_t>(item.text.size());
    caret = std::clamp(caret, 0, length);
    Frame* frame = owner != nullptr ? owner->frame() : nullptr;
    auto copySelection = [&] {
        if (frame == nullptr || !hasSelection()) return;
        const int32_t lo = std::clamp(std::min(selectionAnchor, selectionEnd), 0, length);
        const int32_t hi = std::clamp(std::max(selectionAnchor, selectionEnd), 0, length);
        frame->setClipboardText(item.text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
    };
    if (ctrl && editState == EditingText && (code == 'C' || code == 'V' || code == 'X')) {
        if (code == 'C') {
            copySelection();
        } else if (code == 'V') {
            const std::optional<std::string> pasted =
                frame != nullptr ? frame->clipboardText() : std::nullopt;
            if (pasted) {
                // Caret steps walk the text strictly: malformed bytes must not get in.
                insertText(repairedUtf8(*pasted));
                invalidate(0);
            }
        } else if (hasSelection()) {
            copySelection();
            deleteSelection();
            invalidate(0);
        }
        return true;
    }
    // With Shift the old caret becomes the anchor unless one is set, which must happen before the
    // caret moves: from 3, Shift and a step left give anchor 3 and end 2. Without Shift the
    // selection is dropped.
    auto moveTo = [&](int32_t to) {
        if (shift) {
            if (selectionAnchor < 0) selectionAnchor = caret;
        } else {
            clearSelection();
        }
        caret = to;
        if (shift) selectionEnd = caret;
        invalidate(0);
    };
    // For keys that cannot move the caret any further: without Shift they still drop the
    // selection, and the key counts as handled either way.
    auto atLimit = [&] {
        if (!shift && hasSelection()) {
            clearSelection();
            invalidate(0);
        }
        return true;
    };
    switch (code) {
    case 1: // Esc
        cancelTextEdit(record);
        return true;
    case 2: // Backspace
        if (hasSelection()) {
            deleteSelection();
        } else if (caret > 0) {
            // Removes a whole character, however many bytes it has, so the text stays well-formed.
            const int32_t from = previousCharacter(item.text, caret);
            item.text.erase(static_cast<size_t>(from), static_cast<size_t>(caret - from));
            caret = from;
            if (scrollOffset > caret) scrollOffset = caret;
        } else {
            return true;
        }
        invalidate(0);
        return true;
    case 3: // Tab
    case 5: // Enter
        commitText(keyCode, record);
        return true;
    case 9: // Del
        if (hasSelection()) {
            deleteSelection();
        } else if (caret < length) {
            const int32_t to = nextCharacter(item.text, caret);
            item.text.erase(static_cast<size_t>(caret), static_cast<size_t>(to - caret));
        } else {
            return true;
        }
        invalidate(0);
        return true;
    case 10: // Home
        if (caret > 0) {
            moveTo(0);
            return true;
        }
        return atLimit();
    case 11: // End
        if (caret < length) {
            moveTo(length);
            return true;
        }
        // Unlike Home, Left and Right, End is reported as not handled here when the caret is at
        // the end and there is no selection to drop.
        if (!shift && hasSelection()) return atLimit();
        return false;
    case 16: // Left
        if (caret > 0) {
            moveTo(previousCharacter(item.text, caret));
            return true;
        }
        return atLimit();
    case 17: // Right
        if (caret < length) {
            moveTo(nextCharacter(item.text, caret));
            return true;
        }
        return atLimit();
    default:
        return false;
    }
}

// Steps the value by key while the field has the focus and no text is being edited.
bool ValueEditControl::onStepKey(const UIA::KeyEventData& key) {
    if (!keyboardEnabled || !hasFocus) return false;
    // Float fields scale their steps with the drag sensitivity: 0.01 gives 0.05 and 0.5. The other
    // types step by 1 and 10, except that a note's large step is 12, one octave.
    float small = 1.0f, large = 10.0f;
    if (valueType == FloatValue) {
        small = 5.0f * dragSensitivity;
        large = 50.0f * dragSensitivity;
    } else if (valueType == NoteValue) {
        large = 12.0f;
    }
    const float v = value.toFloat(), lo = minimum.toFloat(), hi = maximum.toFloat();
    float target = v;
    switch (key.keyCode & 0x1FFFF) {
    case 10:
        target = hi;
        break;
    case 11:
        target = lo;
        break;
    case 12:
        target = v + large;
        break;
    case 13:
        target = v - large;
        break;
    case 14:
        target = v + small;
        break;
    case 15:
        target = v - small;
        break;
    default:
        return false;
    }
    // Limited here as well as in setValue, so that a key pressed at a limit compares equal below
    // and sends no notification. The key still counts as handled.
    target = std::min(hi, std::max(lo, target));
    if (target != v)
        setValue(Value::fromFloat(target), true, keyCode, const_cast<UIA::KeyEventData*>(&key), true);
    return true;
}

bool ValueEditControl::onKey(uint32_t eventId, UIA::EventData* data) {
    if (data == nullptr) return false;
    if (eventId == UIA::EventId::keyDown) {
        const auto& key = *static_cast<const UIA::KeyEventData*>(data);
        if (editState == EditingText || editState == SelectingText) return onEditingKey(key);
        return onStepKey(key);
    }
    // Typed text is taken while editing but not in the middle of a mouse selection.
    if (eventId == UIA::EventId::text && editState == EditingText) {
        const std::string& typed = static_cast<const UIA::TextEventData*>(data)->text;
        size_t keep = 0;
        // Keeps the leading plain ASCII. As signed characters the bytes from 0x80 up are negative,
        // so they stop the loop just as control characters do, and the insertion cannot split a
        // longer character.
        while (keep < typed.size() && static_cast<signed char>(typed[keep]) >= 32)
            ++keep;
        if (keep == 0) return true;
        insertText(std::string_view(typed).substr(0, keep));
        invalidate(0);
        return true;
    }
    return false;
}

bool ValueEditControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    // Answered without the base class: a change lets go of the owner's mouse capture.
    if (eventId == ControlEvent::changed) {
        if (owner != nullptr) owner->releaseMouseCapture();
        return true;
    }
    // The base class sees the event first, and its answer is kept for the cases in which the field
    // itself does nothing with it.
    const bool base = Control::handleEvent(eventId, data);
    if (eventId == UIA::EventId::timer) {
        if (editState == Idle) return base;
        caretVisible = !caretVisible;
        invalidate(0);
        return true;
    }
    // The id's range decides which record type data is cast to. onMouse stands before base in the
    // expression so that it runs even when the base has handled the event.
    if (eventId >= 1000 && eventId <= 1099)
        return onMouse(eventId, static_cast<UIA::MouseEventData*>(data)) || base;
    if (eventId >= 1100 && eventId <= 1199) return onKey(eventId, data) || base;
    return base;
}

// ---- drawing ----------------------------------------------------------------------------------------------

void ValueEditControl::draw(UIA::Picture& picture) {
    // With no text being edited the item draws its text itself. A disabled field takes the
    // picture's last frame, if that option is set and there are at least two.
    if (editState == Idle || editState == DraggingValue) {
        uint32_t frame = 0;
        const UIA::Picture* p = item.picture.get();
        if (!enabled && disabledFrame && p != nullptr && p->frames() >= 2) frame = p->frames() - 1;
        item.PanelItem::draw(picture, rect, frame, rect);
        item.drawText(picture, rect, rect, std::nullopt, false, 0);
        return;
    }
    item.PanelItem::draw(picture, rect, 0, rect);
    Font* f = font();
    if (f == nullptr) return;
    const std::string& text = item.text;
    const auto length = static_cast<int32_t>(text.size());
    // Both offsets may date from a longer text, since setValue can replace it at any time, so they
    // are brought inside before anything is measured.
    caret = std::clamp(caret, 0, length);
    scrollOffset = std::clamp(scrollOffset, 0, length);
    const int32_t w = rect.right - rect.left - item.marginLeft - item.marginRight;
    const int32_t h = rect.bottom - rect.top - item.marginTop - item.marginBottom;
    auto widthOf = [&](int32_t from, int32_t to) {
        return to > from ? f->textWidth(text.data() + from, to - from) : 0;
    };
    // Scrolls just far enough to show the caret: back to it when it lies left of the view, forward
    // a character at a time while the text before it fills the box. With w = 50, characters 10
    // wide and the caret at 7, the offset goes from 0 to 3, where 40 is left. Stopping below w
    // keeps the caret itself inside.
    if (caret < scrollOffset) scrollOffset = caret;
    while (scrollOffset < caret && widthOf(scrollOffset, caret) >= w)
        scrollOffset = nextCharacter(text, scrollOffset);
    const int32_t x0 = textBoxLeft();
    int32_t y0 = rect.top + item.marginTop;
    if (item.vAlign == DETAIL::TextItem::AlignCentre) y0 += (h - f->lineHeight()) / 2;
    if (item.vAlign == DETAIL::TextItem::AlignEnd) y0 += h - f->lineHeight();
    const int32_t boxRight = rect.left + item.marginLeft + w;
    auto drawPart = [&](int32_t from, int32_t to, bool highlighted) -> int32_t {
        // Each part is placed by the measured width of what precedes it from the first visible
        // character, so the parts join up. An empty part, or one beginning right of the box, is
        // not drawn.
        const int32_t x = x0 + widthOf(scrollOffset, from);
        if (to <= from || x >= boxRight) return x;
        const std::string_view part =
            std::string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        if (highlighted)
            // The highlight fills the width it is given: only the selected characters' width.
            f->drawTextHighlighted(picture, x, y0, std::min(boxRight - x, widthOf(from, to)), h, part);
        else
            f->drawText(picture, x, y0, boxRight - x, h, part);
        return x;
    };
    if (!hasSelection()) {
        drawPart(scrollOffset, length, false);
    } else {
        // Sorted and cut to the visible text, so a selection that starts left of the view is
        // highlighted from its first visible character. The parts before and after it may be
        // empty, and drawPart then skips them.
        const int32_t lo = std::clamp(std::min(selectionAnchor, selectionEnd), scrollOffset, length);
        const int32_t hi = std::clamp(std::max(selectionAnchor, selectionEnd), scrollOffset, length);
        drawPart(scrollOffset, lo, false);
        drawPart(lo, hi, true);
        drawPart(hi, length, false);
    }
    if (caretVisible) f->drawCaret(picture, x0 + widthOf(scrollOffset, caret), y0);
}

bool ValueEditControl::isNumberFormat(std::string_view format) {
    constexpr std::string_view flags = "-+ #0";
    constexpr std::string_view types = "diouxXeEfFgG";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // A lone % at the end begins a conversion that never comes.
        if (++i >= format.size()) return false;
        if (format[i] == '%') continue;
        while (i < format.size() && flags.find(format[i]) != std::string_view::npos)
            ++i;
        // At most two digits each: no number is shown wider or more precise than that.
        for (int digits = 0; i < format.size() && isDigit(format[i]); ++i)
            if (++digits > 2) return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            for (int digits = 0; i < format.size() && isDigit(format[i]); ++i)
                if (++digits > 2) return false;
        }
        for (const char length : {'h', 'l'}) {
            for (int count = 0; i < format.size() && format[i] == length; ++i)
                if (++count > 2) return false;
        }
        if (i >= format.size() || types.find(format[i]) == std::string_view::npos) return false;
        ++conversions;
    }
    return conversions == 1;
}

// ---- record -----------------------------------------------------------------------------------------------

bool ValueEditControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > valueEditRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid ValueEdit control resource version!");
    if (version == 0) return false;
    // Records before version 3 carry no type and are read as float fields.
    valueType = FloatValue;
    item.readFromResource(stream);
    auto flag8 = [&] { return stream.readUInt8() != 0; };
    // In these versions the limits come first and are stored as floats, whatever type follows.
    // From version 4 the type comes before the limits, because it decides how they are stored.
    if (version == 2 || version == 3) {
        minimum = Value::fromFloat(stream.readFloat());
        maximum = Value::fromFloat(stream.readFloat());
        numberFormat = stream.readString();
        textEditable = flag8();
        blankWhenZero = flag8();
        dragScaling = stream.readInt32();
        dragSensitivity = stream.readFloat();
        keyboardEnabled = flag8();
        if (version == 3) valueType = stream.readUInt32();
    } else if (version >= 4) {
        textEditable = flag8();
        blankWhenZero = flag8();
        dragScaling = stream.readInt32();
        dragSensitivity = stream.readFloat();
        keyboardEnabled = flag8();
        valueType = stream.readUInt32();
        if (valueType == FloatValue) {
            minimum = Value::fromFloat(stream.readFloat());
            maximum = Value::fromFloat(stream.readFloat());
        } else if (valueType >= IntValue && valueType <= ChannelValue) {
            minimum = Value(stream.readInt32(), static_cast<int32_t>(valueType));
            maximum = Value(stream.readInt32(), static_cast<int32_t>(valueType));
        } else if (valueType == DoubleValue) {
            minimum = Value::fromDouble(stream.readDouble());
            maximum = Value::fromDouble(stream.readDouble());
        }
        // Taken as it comes, without a check: formatted tests it each time it is used, and an
        // unsuitable one falls back to the plain number.
        numberFormat = stream.readString();
        // Version 4 records end before this flag.
        if (version == 5) disabledFrame = flag8();
    }
    // The reads are not checked one by one; a failure in any of them is caught here, when some
    // fields may already have been replaced.
    return !stream.hasFailed();
}

// Writes the fields in the order in which the newest branch of readFromResource takes them, the
// type ahead of the limits. A change to this order needs a new version number and a matching
// branch there, or stored records would be misread. The current value is not part of the record.
bool ValueEditControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(valueEditRecordVersion);
    item.writeToResource(stream);
    stream.writeUInt8(textEditable ? 1 : 0);
    stream.writeUInt8(blankWhenZero ? 1 : 0);
    stream.writeInt32(dragScaling);
    stream.writeFloat(dragSensitivity);
    stream.writeUInt8(keyboardEnabled ? 1 : 0);
    stream.writeUInt32(valueType);
    if (valueType == FloatValue) {
        stream.writeFloat(minimum.toFloat());
        stream.writeFloat(maximum.toFloat());
    } else if (valueType >= IntValue && valueType <= ChannelValue) {
        stream.writeInt32(minimum.toInt());
        stream.writeInt32(maximum.toInt());
    } else if (valueType == DoubleValue) {
        stream.writeDouble(minimum.asDouble());
        stream.writeDouble(maximum.asDouble());
    }
    stream.writeString(numberFormat);
    stream.writeUInt8(disabledFrame ? 1 : 0);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
