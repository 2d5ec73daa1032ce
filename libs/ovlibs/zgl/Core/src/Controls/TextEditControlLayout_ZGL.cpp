// Text edit geometry: line breaking, the line pitch, hit testing, the caret's moves between lines, scrolling
// the caret's line into view, and drawing in one line or in several. Main thread.
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Resource/src/Fonts/BasicFont_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace OV::ZGL {

namespace {
// The key codes moveCaretOnLines acts on; it answers false to other codes.
constexpr uint32_t keyHome = 10, keyEnd = 11, keyUp = 14, keyDown = 15, keyLeft = 16, keyRight = 17;
// Without a font every byte is this wide and a line this tall.
constexpr int32_t fontlessAdvance = 8;

// Kana, the small kana extension and the unified ideographs: lines may break before any of them.
bool breaksWithoutSpace(uint32_t code) {
    return (code >= 0x3040 && code <= 0x30FF) || (code >= 0x31F0 && code <= 0x31FF) ||
           (code >= 0x4E00 && code <= 0x9FBF);
}

// Fontless nearest-mode fit of a line: a character counts once the point reaches past its middle; the
// count stops before a line feed, as the font's does.
int32_t fontlessNearest(const std::string& t, const TextEditControl::Line& line, int32_t px) {
    // Lengths are in bytes, but steps are whole characters. For one-byte characters the middles
    // lie at 4, 12 and 20: a point at 3 gives 0, at 4 gives 1 and at 12 gives 2. A three-byte
    // character is taken whole or not at all.
    int32_t l = 0;
    while (l < line.length && t[static_cast<size_t>(line.start + l)] != '\n') {
        const int32_t next = nextCharacter(t, line.start + l) - line.start;
        if (px < (l + next) * fontlessAdvance / 2) break;
        l = next;
    }
    return l;
}

int32_t width(const GP::Rect& r) {
    return r.right - r.left;
}
int32_t height(const GP::Rect& r) {
    return r.bottom - r.top;
}
} // namespace

// The pitch is a fifth more than the font's height, but at least two pixels more: height 20 gives
// 24, while height 9 gives 11 because 9 * 12 / 10 is only 10. Layout, scrolling, hit testing and
// drawing all use this one value, so a line is found where it is drawn.
int32_t TextEditControl::verticalLineStep() const {
    const Font* f = textFont();
    if (f == nullptr) return fontlessAdvance;
    const int32_t h = f->lineHeight();
    return std::max(h * 12 / 10, h + 2);
}

// The view's width as the pane lays it out for the bar it shows now: the pane asks for the content size
// before it has placed the view, so the view rectangle itself may be a layout behind.
int32_t TextEditControl::availableWidth() const {
    int32_t w = width(rect) - leftInset() - rightInset() - contentInsets.left - contentInsets.right;
    if (verticalShown) w -= barThickness();
    // A control narrower than its insets and bar yields 0 rather than a negative width.
    return std::max(0, w);
}

// Start and end are byte offsets into the text. An empty or reversed range has no width.
int32_t TextEditControl::lineWidth(int32_t start, int32_t end) const {
    if (end <= start) return 0;
    const Font* f = textFont();
    if (f == nullptr) return fontlessAdvance * (end - start);
    return f->textWidth(item.text.data() + start, end - start);
}

// Drawing, the caret and hit testing add this same offset to the view's left edge, so they must
// keep sharing it. Centring rounds up: a 45-pixel line in a width of 100 starts at 28.
int32_t TextEditControl::alignmentOffset(int32_t lineWidth) const {
    const int32_t w = availableWidth();
    if (item.hAlign == DETAIL::TextItem::AlignCentre) return (w - lineWidth + 1) / 2;
    if (item.hAlign == DETAIL::TextItem::AlignEnd) return w - lineWidth;
    return 0;
}

// Lays out the line starting at p and returns the start of the next one, or -1 at the end of the
// text. The length counts the bytes up to the next line, including the space or line feed it broke
// at; the width leaves that character out. With room for four characters, "ab cd" fits up to the
// d, and the search back finds the space: length 3, the width of "ab", next start 3.
int32_t TextEditControl::nextLine(int32_t p, int32_t& length, int32_t& lineWidthOut,
                                  std::optional<int32_t> given) const {
    const std::string& t = item.text;
    const auto n = static_cast<int32_t>(t.size());
    length = 0;
    lineWidthOut = 0;
    // Empty text ends here with a length of 0, from which lines() still makes one empty line for
    // the caret to stand on.
    if (p < 0 || p >= n) return -1;
    // Negative margins do not widen the line; they count as 0. A width passed in takes the place
    // of the view's.
    const int32_t available = (given ? *given : availableWidth()) - std::max(0, item.leftMargin()) -
                              std::max(0, item.rightMargin());
    const Font* f = textFont();
    int32_t fitEnd = p;
    if (f != nullptr) {
        fitEnd = p + f->fitText(std::string_view(t).substr(static_cast<size_t>(p)), available, true);
    } else {
        // Like the font's fit, the count stops at a line feed.
        for (int32_t c = 0;
             c < available / fontlessAdvance && fitEnd < n && t[static_cast<size_t>(fitEnd)] != '\n'; ++c)
            fitEnd = nextCharacter(t, fitEnd);
    }
    auto codeAt = [&](int32_t q) -> uint32_t {
        if (q >= n) return 0;
        const char* c = t.data() + q;
        return DETAIL::decodeUtf8(c, t.data() + n);
    };
    // From the fit end back towards the line start, the first break character decides.
    int32_t end = -1;
    bool consumed = false;
    // The fit end is tested even when it equals the line start, since a line feed there makes an
    // empty line. The break at p keeps the search from stepping back into the previous line.
    for (int32_t q = fitEnd; q == fitEnd || q > p; q = previousCharacter(t, q)) {
        const uint32_t c = codeAt(q);
        // A space counts as part of the line only if it fitted. One standing exactly at the fit
        // end takes the branch below, where the line ends before it and the space is left for the
        // next line.
        if (c == '\n' || (c == ' ' && q != fitEnd)) {
            end = q + 1;
            consumed = true;
            break;
        }
        // A code of 0 is what codeAt gives at the end of the text: the whole rest fits and becomes
        // the last line.
        if (c == 0 || c == ' ' || breaksWithoutSpace(c)) {
            end = q;
            break;
        }
        if (q == p) break;
    }
    // No break character was found, as in a word longer than the line, so the word is cut where
    // the fit ended.
    if (end < 0 || end == p) {
        end = fitEnd;
        consumed = false;
    }
    // Taking at least one character keeps the start moving forward; without it the loop in lines()
    // would not end. The width of 0 is what makes drawMultiLine pass over the line.
    if (end == p) {
        // Not one character fits: the line takes one and is not drawn.
        end = nextCharacter(t, p);
        lineWidthOut = 0;
    } else {
        lineWidthOut = lineWidth(p, consumed ? end - 1 : end);
    }
    // In read-only text the spaces after the break are added to this line's length, so the next
    // line starts with a visible character. The width was measured before and does not include
    // them.
    if (readOnly != 0 && multiLine && trimWrappedSpaces)
        while (end < n && t[static_cast<size_t>(end)] == ' ')
            ++end;
    length = end - p;
    return end < n ? end : -1;
}

// Returns the line layout from a cache of two slots, so that changing back and forth between two
// widths, such as with and without the vertical bar, does not break the text anew each time. The
// reference points into a slot: a later call with other text, width, font or margins may refill
// it, so a caller that may cause a new layout has to copy the lines.
const std::vector<TextEditControl::Line>& TextEditControl::lines() const {
    const Font* f = textFont();
    const int32_t w = availableWidth();
    const int32_t fontHeight = f != nullptr ? f->lineHeight() : 0;
    const bool trim = readOnly != 0 && multiLine && trimWrappedSpaces;
    const int32_t margins = item.leftMargin() + item.rightMargin();
    // The slot used last is tried first. An empty list marks a slot not yet filled, since a
    // finished layout has at least one line.
    for (size_t k : {lastLayout, 1 - lastLayout}) {
        const LayoutCache& c = layoutCache[k];
        // The height is compared as well as the pointer, to catch a font that changed its size in
        // place. Alignment is not part of the key because it is added outside the layout.
        if (!c.lines.empty() && c.width == w && c.font == f && c.fontLineHeight == fontHeight &&
            c.trim == trim && c.margins == margins && c.text == item.text) {
            lastLayout = k;
            return c.lines;
        }
    }
    // On a miss the slot not used last is overwritten, so the most recent layout survives.
    lastLayout = 1 - lastLayout;
    LayoutCache& c = layoutCache[lastLayout];
    c.lines.clear();
    c.text = item.text;
    c.width = w;
    c.font = f;
    c.fontLineHeight = fontHeight;
    c.trim = trim;
    c.margins = margins;
    int32_t p = 0;
    while (true) {
        Line line;
        line.start = p;
        const int32_t next = nextLine(p, line.length, line.width);
        c.lines.push_back(line);
        if (next < 0) break;
        p = next;
    }
    // The caret after a final line feed stands on a line of its own, so Enter at the end shows a new line.
    if (!item.text.empty() && item.text.back() == '\n') {
        Line last;
        last.start = static_cast<int32_t>(item.text.size());
        c.lines.push_back(last);
    }
    return c.lines;
}

int32_t TextEditControl::lineOfIndex(int32_t index, bool trailing) const {
    const std::vector<Line>& ls = lines();
    for (size_t k = 0; k < ls.size(); ++k) {
        const int32_t end = ls[k].end();
        // Only a wrapped line has the second position at its end; a line feed's line ends before it.
        const bool wrapped = ls[k].length > 0 && item.text[static_cast<size_t>(end - 1)] != '\n';
        if (index < end || (index == end && trailing && wrapped)) return static_cast<int32_t>(k);
    }
    return static_cast<int32_t>(ls.size()) - 1;
}

// The block's height is one step for each line but the last, which counts with the font height
// alone. Three lines of a 20-pixel font in a view of 100 leave 100 - 48 - 20 = 32: centred text
// starts 16 down, end-aligned text 32.
int32_t TextEditControl::blockOffset() const {
    const Font* f = textFont();
    if (f == nullptr || item.vAlign == DETAIL::TextItem::AlignStart) return 0;
    const int32_t spare = height(view) - verticalLineStep() * (lineCount() - 1) - f->lineHeight();
    // Lines that overflow the view start at its top, where scrolling reaches them.
    if (spare <= 0) return 0;
    return item.vAlign == DETAIL::TextItem::AlignCentre ? spare / 2 : spare;
}

// Lines are wrapped to the view, so the width stays at 1 and asks for no sideways scrolling. A
// single line reports a height of 1 as well, whatever its font.
void TextEditControl::getContentSize(int32_t& contentWidth, int32_t& contentHeight) {
    contentWidth = 1;
    contentHeight = 1;
    if (!multiLine) return;
    const int32_t count = lineCount();
    if (count > 1) contentHeight = count * verticalLineStep();
}

void TextEditControl::scrollLineIntoView(int32_t line) {
    updateScroll();
    const int32_t d = verticalLineStep();
    const int32_t y = line * d;
    const int32_t top = y + scrollY;
    if (top < 0) {
        scrollTo(scrollX, -y, false);
        return;
    }
    // The view, not the control: the record's margins became the pane's frame insets.
    const int32_t h = height(view);
    if (top + d <= h) return;
    scrollTo(scrollX, h - y - d, false);
}

// A negative caret means there is none to follow. The caret is limited to the text length before
// its line is looked up, in case the text has become shorter.
void TextEditControl::scrollCaretIntoView() {
    if (!multiLine || caret < 0) return;
    scrollLineIntoView(lineOfIndex(std::min(caret, static_cast<int32_t>(item.text.size())), caretTrailing));
}

// ---- hit testing -----------------------------------------------------------------------------------------

int32_t TextEditControl::indexAtPoint(int32_t x, int32_t y, bool& trailing) {
    if (multiLine) return multiLineIndexAtPoint(x, y, trailing);
    trailing = false;
    Font* f = textFont();
    if (f == nullptr) return static_cast<int32_t>(item.text.size());
    // The bounds are the text positions between characters, while shown is what appears on screen;
    // shownOffset translates between the two, so the same measuring serves password fields.
    std::vector<int32_t> bounds;
    const std::string shown = shownText(bounds);
    const int32_t from =
        shownOffset(bounds, std::clamp(firstVisible, 0, static_cast<int32_t>(item.text.size())), password);
    int32_t dx = x - view.left;
    // Alignment shifts the text only while it starts at its first character and is narrower than
    // the view, matching drawSingleLine; a scrolled field starts at the left edge.
    if (firstVisible == 0 && item.hAlign != DETAIL::TextItem::AlignStart) {
        int32_t v = width(view) - f->textWidth(shown.data(), static_cast<int32_t>(shown.size()));
        if (item.hAlign == DETAIL::TextItem::AlignCentre) v /= 2;
        if (v > 0) dx -= v;
    }
    int32_t best = bounds.back(), bestDistance = INT32_MAX;
    // The position nearest to the point wins, and of two equally near the earlier one, because the
    // comparison is strict. Positions before the first shown character are skipped.
    for (int32_t b : bounds) {
        const int32_t s = shownOffset(bounds, b, password);
        if (s < from) continue;
        const int32_t w = s > from ? f->textWidth(shown.data() + from, s - from) : 0;
        if (std::abs(w - dx) < bestDistance) {
            bestDistance = std::abs(w - dx);
            best = b;
        }
    }
    // Pressing left of a scrolled field and dragging brings the view back to the left.
    if (firstVisible >= 1 && dx < 0 && best >= 1) best = previousCharacter(item.text, best);
    return best;
}

int32_t TextEditControl::multiLineIndexAtPoint(int32_t x, int32_t y, bool& trailing) {
    updateScroll();
    const std::vector<Line>& ls = lines();
    const std::string& t = item.text;
    const int32_t d = verticalLineStep();
    const int32_t py = y - scrollY - view.top - blockOffset();
    const Font* f = textFont();
    for (size_t k = 0; k < ls.size(); ++k) {
        if (static_cast<int32_t>(k + 1) * d <= py) continue;
        const Line& line = ls[k];
        const int32_t px = x - view.left - alignmentOffset(line.width);
        const int32_t l = f != nullptr
                              ? f->fitText(std::string_view(t).substr(static_cast<size_t>(line.start),
                                                                      static_cast<size_t>(line.length)),
                                           px, false)
                              : fontlessNearest(t, line, px);
        // A point past the whole of a wrapped line puts the caret at that line's end rather than
        // at the start of the next, though both share one index. On a line ended by a line feed
        // the fit stops before it, so this stays false.
        trailing = l >= line.length;
        return line.start + std::min(l, line.length);
    }
    return static_cast<int32_t>(t.size());
}

// ---- caret moves between lines ---------------------------------------------------------------------------

bool TextEditControl::moveCaretOnLines(uint32_t code, bool shift, bool ctrl) {
    // The answer says whether the key was used up; codes other than these six are left to the
    // caller.
    if (code != keyHome && code != keyEnd && code != keyUp && code != keyDown && code != keyLeft &&
        code != keyRight)
        return false;
    const std::string& t = item.text;
    const auto n = static_cast<int32_t>(t.size());
    // A copy rather than a reference, because move() scrolls and redraws, and a new layout could
    // refill the cache slot while the lines are still in use here.
    const std::vector<Line> ls = lines();
    const auto count = static_cast<int32_t>(ls.size());
    const int32_t k = lineOfIndex(caret, caretTrailing);
    // Whether the end of line i has the second caret position (the end of a wrapped line).
    auto wrappedEnd = [&](int32_t i) {
        // The last line has no second position, as there is no following line whose start would
        // share its end.
        return i >= 0 && i < count - 1 && ls[static_cast<size_t>(i)].length > 0 &&
               t[static_cast<size_t>(ls[static_cast<size_t>(i)].end() - 1)] != '\n';
    };
    // The selection is updated while the caret still has its old place, and the active end then
    // follows to the new one if Shift is held. The trailing flag is set together with the caret,
    // since scrollCaretIntoView uses both to find the line.
    auto move = [&](int32_t to, bool trailing) {
        updateSelectionForMove(shift);
        caret = to;
        caretTrailing = trailing;
        if (shift) activeEnd = caret;
        scrollCaretIntoView();
        redraw();
    };
    // The distance px is taken from the line's own start, so Up and Down pass the width of the
    // text before the caret and get the nearest character on the other line.
    auto nearestOn = [&](const Line& line, int32_t px) {
        const Font* f = textFont();
        if (f == nullptr) return fontlessNearest(t, line, px);
        return f->fitText(
            std::string_view(t).substr(static_cast<size_t>(line.start), static_cast<size_t>(line.length)), px,
            false);
    };
    const Line& here = ls[static_cast<size_t>(k)];
    switch (code) {
    case keyHome:
        if (caret == 0) return stopAtLimit(shift), true;
        move(ctrl ? 0 : here.start, false);
        return true;
    case keyEnd: {
        if (caret >= n) {
            // Read before stopAtLimit, which may change the selection. At the end of the text the
            // key counts as used only when it was pressed without Shift while something was
            // selected.
            const bool had = !shift && hasSelection();
            stopAtLimit(shift);
            return had;
        }
        if (ctrl) {
            move(n, false);
        } else if (here.length > 0 && t[static_cast<size_t>(here.end() - 1)] == '\n') {
            // Before the line feed: after it the caret would be drawn here but type on the next line.
            move(here.end() - 1, false);
        } else {
            // The trailing position keeps the caret on this line; the same index without it would
            // show at the start of the next.
            move(here.end(), true);
        }
        return true;
    }
    case keyLeft:
        if (caret == 0) return stopAtLimit(shift), true;
        if (caret == here.start && !caretTrailing && wrappedEnd(k - 1))
            move(caret, true);
        else
            move(previousCharacter(t, caret), false);
        return true;
    case keyRight: {
        if (caret >= n) return stopAtLimit(shift), true;
        // The mirror of Left: from the end of a wrapped line the caret first appears at the start
        // of the next with its index unchanged, and the following press moves on.
        if (caretTrailing && caret == here.end() && wrappedEnd(k)) {
            move(caret, false);
            return true;
        }
        const int32_t to = nextCharacter(t, caret);
        // Stepping onto the end of a wrapped line stops there first, instead of jumping to the
        // next line at once.
        move(to, to == here.end() && wrappedEnd(k));
        return true;
    }
    case keyUp: {
        // On the first line the caret stays and the key still counts as used; keyDown treats the
        // last line the same way.
        if (k == 0) return true;
        const Line& above = ls[static_cast<size_t>(k - 1)];
        const int32_t l = nearestOn(above, lineWidth(here.start, caret));
        // The whole line above lies left of the caret, so its end is taken. That index equals this
        // line's start, and the trailing flag is what moves the caret up.
        if (l >= above.length)
            move(here.start, true);
        else
            move(above.start + l, false);
        return true;
    }
    default: { // keyDown
        if (k + 1 >= count) return true;
        const Line& below = ls[static_cast<size_t>(k + 1)];
        const int32_t l = nearestOn(below, lineWidth(here.start, caret));
        // Only a wrapped line below has a trailing end; on the last line the caret takes the plain
        // end of the text.
        if (l >= below.length && wrappedEnd(k + 1))
            move(below.end(), true);
        else
            move(below.start + std::min(l, below.length), false);
        return true;
    }
    }
}

// ---- drawing ---------------------------------------------------------------------------------------------

void TextEditControl::draw(UIA::Picture& picture) {
    uint32_t frame = 0;
    const UIA::Picture* p = item.picture.get();
    if (!Control::enabled && disabledFrame && p != nullptr && p->frames() >= 2) frame = p->frames() - 1;
    // Brought up to date before anything is painted, because the text and the caret are placed
    // from the view and the scroll position.
    updateScroll();
    item.PanelItem::draw(picture, rect, frame, rect);
    if (multiLine) {
        // Keeps the pane's own drawing within the control's rectangle.
        UIA::ScopedPictureClip clip(picture, rect);
        GP::Region region;
        region.addRect(rect);
        ScrollablePane::draw(picture, region);
    }
    Font* f = textFont();
    // Without a font the panel and the pane still appear; text and caret are left out.
    if (f == nullptr) return;
    if (multiLine)
        drawMultiLine(picture, *f);
    else
        drawSingleLine(picture, *f);
}

void TextEditControl::drawMultiLine(UIA::Picture& picture, Font& f) {
    const std::vector<Line>& ls = lines();
    const std::string& t = item.text;
    const auto n = static_cast<int32_t>(t.size());
    const int32_t d = verticalLineStep();
    const auto count = static_cast<int32_t>(ls.size());
    const int32_t top = view.top + blockOffset();
    const bool showCaret = state != Idle && caret >= 0 && caretOn;
    int32_t caretX = 0, caretY = 0;
    if (showCaret) {
        // The caret's line is looked up with its trailing flag, so at a wrap it is drawn on the
        // line the user moved it to.
        const int32_t at = std::min(caret, n);
        const int32_t k = lineOfIndex(at, caretTrailing);
        const Line& line = ls[static_cast<size_t>(k)];
        caretX = view.left + lineWidth(line.start, at) + alignmentOffset(line.width);
        caretY = top + k * d + scrollY;
    }
    const bool selected = hasSelection();
    const int32_t lo = selected ? selectionMin() : 0, hi = selected ? selectionMax() : 0;
    {
        // The clip covers the text only and ends with this block; the caret is drawn after it and
        // is not cut at the view's edge.
        UIA::ScopedPictureClip clip(picture, view);
        const std::string_view text(t);
        auto run = [&](int32_t a, int32_t b) {
            return text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
        };
        for (int32_t k = 0; k < count; ++k) {
            const int32_t y = top + k * d + scrollY;
            // Lines run downwards, so the first one at or below the view's bottom ends the loop.
            // Lines wholly above the view are skipped, as are those of width 0, which are empty or
            // too narrow for their one character.
            if (y >= view.bottom) break;
            const Line& line = ls[static_cast<size_t>(k)];
            if (y + d <= view.top || line.width == 0) continue;
            const int32_t x = view.left + alignmentOffset(line.width);
            const int32_t h = std::min(d, view.bottom - y);
            const int32_t s = line.start, e = line.end();
            if (!selected || hi <= s || lo >= e) {
                f.drawText(picture, x, y, view.right - x, h, run(s, e));
                continue;
            }
            // The selection is cut to this line and splits it into up to three runs. For a line
            // from 10 to 20 and a selection from 5 to 14 there is no first run, 10 to 14 is
            // highlighted and 14 to 20 follows as normal text.
            const int32_t a = std::max(lo, s), b = std::min(hi, e);
            // Limited to the line's width, which leaves out the character the line broke at, while
            // the run may include it.
            if (a > s) f.drawText(picture, x, y, std::min(lineWidth(s, a), line.width), h, run(s, a));
            const int32_t selectedX = x + lineWidth(s, a);
            f.drawTextHighlighted(picture, selectedX, y, lineWidth(a, b), h, run(a, b));
            if (b < e) {
                const int32_t afterX = x + lineWidth(s, b);
                f.drawText(picture, afterX, y, view.right - afterX, h, run(b, e));
            }
        }
    }
    if (showCaret) f.drawCaret(picture, caretX, caretY);
}

void TextEditControl::drawSingleLine(UIA::Picture& picture, Font& f) {
    std::vector<int32_t> bounds;
    const std::string shown = shownText(bounds);
    const auto length = static_cast<int32_t>(item.text.size());
    const int32_t w = width(view), h = height(view);
    // Takes text positions and measures what is shown for them, so a password field gets the width
    // of its substitutes and not of the real text.
    auto widthOf = [&](int32_t from, int32_t to) {
        const int32_t a = shownOffset(bounds, from, password), b = shownOffset(bounds, to, password);
        return b > a ? f.textWidth(shown.data() + a, b - a) : 0;
    };
    // The text may have become shorter since the last drawing, so the first shown position is
    // brought back into it.
    firstVisible = std::clamp(firstVisible, 0, length);
    const int32_t at = state != Idle ? std::clamp(caret, 0, length) : 0;
    if (state != Idle) {
        // The caret stays in view: the first shown character follows it.
        if (at < firstVisible) firstVisible = at;
        // Moves on one character at a time until the caret lies inside the view. At exactly the
        // view's width it still counts as outside, because the caret would have no pixel left. The
        // loop ends at the caret at the latest.
        while (firstVisible < at && widthOf(firstVisible, at) >= w)
            firstVisible = nextCharacter(item.text, firstVisible);
    }
    int32_t x0 = view.left;
    // Text is aligned only when all of it fits: 40 pixels in a view of 100 start 30 in when
    // centred and 60 in when end-aligned. Otherwise it starts at the left edge.
    if (firstVisible == 0 && widthOf(0, length) < w) {
        if (item.hAlign == DETAIL::TextItem::AlignCentre) x0 += (w - widthOf(0, length)) / 2;
        if (item.hAlign == DETAIL::TextItem::AlignEnd) x0 += w - widthOf(0, length);
    }
    int32_t y0 = view.top;
    if (item.vAlign == DETAIL::TextItem::AlignCentre) y0 += (h - f.lineHeight()) / 2;
    if (item.vAlign == DETAIL::TextItem::AlignEnd) y0 += h - f.lineHeight();
    UIA::ScopedPictureClip clip(picture, view);
    const int32_t right = view.right;
    // Runs are placed by measuring from the first shown character, so they join without being
    // passed an x. Empty runs and those starting beyond the right edge are skipped.
    auto drawRun = [&](int32_t from, int32_t to, bool highlighted) {
        const int32_t x = x0 + widthOf(firstVisible, from);
        if (to <= from || x >= right) return;
        const int32_t a = shownOffset(bounds, from, password), b = shownOffset(bounds, to, password);
        const std::string_view run =
            std::string_view(shown).substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
        if (highlighted)
            f.drawTextHighlighted(picture, x, y0, std::min(right - x, widthOf(from, to)), h, run);
        else
            f.drawText(picture, x, y0, right - x, h, run);
    };
    if (!hasSelection()) {
        drawRun(firstVisible, length, false);
    } else {
        // A selection that begins before the first shown character is cut to it. If it lies wholly
        // before, both ends meet there and just the last run draws anything.
        const int32_t lo = std::max(selectionMin(), firstVisible),
                      hi = std::max(selectionMax(), firstVisible);
        drawRun(firstVisible, lo, false);
        drawRun(lo, hi, true);
        drawRun(hi, length, false);
    }
    if (state != Idle && caretOn) f.drawCaret(picture, x0 + widthOf(firstVisible, at), y0);
}

} // namespace OV::ZGL
