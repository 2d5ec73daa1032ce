// The object box: splitting the text into terms, matching and ranking the provider's names, the drop-down
// filled from the matches and fitted to the shown forms, and the keys that move, commit and cancel.
#include "zgl/Core/src/Controls/ObjectBoxControl_ZGL.h"

#include "framework/KeyCode_UIA.h"
#include "gp/CompareUtf8Strings_GP.h"
#include "zgl/Core/src/Controls/StandardMenuControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <algorithm>
#include <exception>

namespace OV::ZGL {

using DETAIL::IndexPath;
using DETAIL::MenuEntry;

namespace {

// Orders two names for ranking and sorting. The first differing byte decides as long as only ASCII
// has been met; a byte of 0x80 or above before that point, or in the tail of the longer text,
// hands both names to the decoding comparison.
int32_t compareNames(const std::string& a, const std::string& b, bool caseSensitive) {
    // ASCII texts (most names) give the same order without decoding: code points are bytes and the simple
    // upper-case mapping is the ASCII one.
    const size_t n = std::min(a.size(), b.size());
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x80 || cb >= 0x80) {
            ascii = false;
            break;
        }
        if (ca == cb) continue;
        if (!caseSensitive) {
            // Folding goes to upper case, which matters for the characters between Z and a: '_'
            // (95) comes after 'a' (65 once folded), while folding to lower case would put it
            // before 97.
            const int ua = ca >= 'a' && ca <= 'z' ? ca - 32 : ca, ub = cb >= 'a' && cb <= 'z' ? cb - 32 : cb;
            if (ua == ub) continue;
            return ua < ub ? -1 : 1;
        }
        return ca < cb ? -1 : 1;
    }
    if (ascii) {
        // The shorter text is a prefix of the longer one here, so "Box" comes before "Box 2".
        // Length may decide only if the tail is ASCII too.
        const std::string& longer = a.size() > b.size() ? a : b;
        bool restAscii = true;
        for (size_t i = n; i < longer.size() && restAscii; ++i)
            restAscii = static_cast<unsigned char>(longer[i]) < 0x80;
        if (restAscii) return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    }
    try {
        return GP::compareUtf8Strings(a, b, caseSensitive);
    } catch (const std::exception&) {
        // Names that are not UTF-8 order by their bytes rather than failing a keystroke.
        return a.compare(b);
    }
}

// Changes A to Z only and keeps the length, so a position found in the folded text is also valid
// in the original. Letters outside ASCII have to match in the case they were typed.
std::string folded(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte letter counts once.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

} // namespace

// ---- the drop-down ---------------------------------------------------------------------------------------

DETAIL::MenuList* ObjectBoxControl::tDropDown::createLevel(const IndexPath& path, int32_t rowOffset) {
    DETAIL::MenuList* list =
        levelFactory ? levelFactory(path, rowOffset) : new DETAIL::StandardMenuControl(this, path, rowOffset);
    if (list != nullptr) applyFonts(*list);
    return list;
}

void ObjectBoxControl::tDropDown::chooseEntry(const IndexPath& path) {
    // An entry's first index is its position in matches, so it can be stored as bestMatch before
    // committing. Other kinds and the empty path keep the popup's usual handling.
    if (entryKind(path) == MenuEntry::Common && !path.empty()) {
        box->bestMatch = static_cast<int32_t>(path.front());
        box->commit();
        return;
    }
    PopupMenuControl::chooseEntry(path);
}

bool ObjectBoxControl::tDropDown::handleEvent(uint32_t id, UIA::EventData* data) {
    if (id >= 1100 && id <= 1199) return false;
    return PopupMenuControl::handleEvent(id, data);
}

void ObjectBoxControl::tDropDown::place(const GP::Rect& r) {
    // The list fills the drop-down and has coordinates relative to it. It must be resized here,
    // because fitDropDown reads its verticalShown right after this call.
    if (currentList != nullptr) currentList->setRect({0, 0, r.right - r.left, r.bottom - r.top});
    SubFormControl::setRect(r);
}

// ---- the box ---------------------------------------------------------------------------------------------

ObjectBoxControl::ObjectBoxControl() {
    Control::typeName = typeName();
    setLayer(0);
    item.setKind(DETAIL::PanelItem::SolidPanel);
    item.setColour(0xFFB0B0B0);
    commitOnlyWhileEditing = false;
    dropDown.setFontId(0);
    // The box listens to itself as well as to the drop-down; onControlEvent receives both and
    // tells them apart by id.
    addListener(this);
    dropDown.addListener(this);
    matches.reserve(1024);
}

ObjectBoxControl::~ObjectBoxControl() {
    // Closing comes first, while the box still listens, so that the levelClosed event can still
    // clear the entries.
    closeDropDown();
    dropDown.removeListener(this);
}

// Changes the provider without filtering: matches and bestMatch belong to the earlier names until
// filter() runs.
void ObjectBoxControl::setNames(const std::vector<std::string>* names) {
    embeddedProvider.list = names;
    provider = &embeddedProvider;
}

// Turns the position in matches into the provider's object number, or -1 when there is no best
// match or it lies past the end.
int64_t ObjectBoxControl::bestMatchObject() const {
    if (bestMatch < 0 || static_cast<size_t>(bestMatch) >= matches.size()) return -1;
    return matches[static_cast<size_t>(bestMatch)];
}

// Leaves matches and bestMatch as they are, so Enter can close the list first and commit
// afterwards.
void ObjectBoxControl::closeDropDown() {
    dropDown.closeAll();
    // A drop-down that never got a list may still hold entries.
    dropDown.removeAllMenuEntries();
    dropDown.currentList = nullptr;
}

void ObjectBoxControl::endEditingKeepingText() {
    // This has to be a copy, since the Escape below replaces the text.
    const std::string kept = text();
    if (state != Idle) {
        // The text edit's own Escape cancels the edit (restoring the snapshot); the typed text comes back
        // afterwards.
        UIA::KeyEventData escape;
        escape.keyCode = UIA::KeyCode::escape;
        escape.firstPress = true;
        // Calls the base class directly; this class's own onKey answers Escape by calling this
        // method and would recurse.
        TextEditControl::onKey(UIA::EventId::keyDown, &escape);
    }
    setText(kept);
}

// ---- filtering -------------------------------------------------------------------------------------------

std::vector<std::string> ObjectBoxControl::splitTerms(const std::string& text) {
    std::vector<std::string> terms;
    const size_t n = text.size();
    // A text enclosed in one pair of like quotes is a single term, spaces included. The length
    // test comes first so that front() is never called on an empty text; two quotes with nothing
    // between them go on to the loop, which yields no term.
    if (codePoints(text) >= 3 && isQuote(text.front()) && text.front() == text.back()) {
        terms.push_back(text.substr(1, n - 2));
        return terms;
    }
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) terms.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ') {
            endWord();
        } else if (isQuote(c)) {
            endWord();
            size_t close = i + 1;
            // Either kind of quote ends the term. The text box "red lid" 5 gives box, red lid and
            // 5, while box "red gives only box.
            while (close < n && !isQuote(text[close]))
                ++close;
            if (close >= n) break; // not closed: dropped
            const std::string quoted = text.substr(i + 1, close - i - 1);
            if (!quoted.empty()) terms.push_back(quoted);
            i = close;
        } else {
            word.push_back(c);
        }
    }
    endWord();
    return terms;
}

void ObjectBoxControl::filterTerms(const std::vector<std::string>& terms) {
    std::vector<std::string> keys;
    for (const std::string& t : terms)
        keys.push_back(caseSensitive ? t : folded(t));
    // One past the last term index means that no term has been found yet, so the first real index
    // is smaller and replaces it.
    const size_t none = terms.size();
    size_t decidingTerm = none;
    int32_t best = -1, prefix = -1;
    auto nameOf = [&](int32_t matchIndex) -> const std::string& {
        return matchNames[static_cast<size_t>(matchIndex)];
    };
    const uint32_t count = provider->count();
    for (uint32_t object = 0; object < count; ++object) {
        std::string name = provider->text(object);
        const std::string key = caseSensitive ? name : folded(name);
        size_t k = none, at = std::string::npos;
        bool all = true;
        for (size_t t = 0; t < keys.size(); ++t) {
            // Each term must occur somewhere in the name, in any order; one missing term rules the
            // name out.
            const size_t pos = key.find(keys[t]);
            if (pos == std::string::npos) {
                all = false;
                break;
            }
            // Keeps the earliest position and the term found there; on a tie the term typed first
            // stays. For "old red box" with the terms box and red, box is found at 8, then red at
            // 4, leaving at = 4 and k = 1.
            if (at == std::string::npos || pos < at) {
                at = pos;
                k = t;
            }
        }
        if (!all) continue;
        // matches and matchNames grow together: the same index gives the object in one and its
        // text in the other.
        matches.push_back(object);
        matchNames.push_back(std::move(name));
        const auto m = static_cast<int32_t>(matches.size() - 1);
        if (k < decidingTerm) {
            decidingTerm = k;
            best = m;
            if (at == 0) prefix = m;
        } else if (k == decidingTerm) {
            if (at == 0) {
                if (prefix < 0 || compareNames(nameOf(m), nameOf(prefix), caseSensitive) < 0) prefix = m;
            } else if (best < 0 || compareNames(nameOf(m), nameOf(best), caseSensitive) < 0) {
                best = m;
            }
        }
        if (prefix >= 0) best = prefix;
    }
    bestMatch = best;
}

// Sorts the matching names into exact, prefix and inner matches and remembers the best of each; an
// exact one beats a prefix, which beats an inner one. For the term box, ignoring case, "Box" is
// exact, "Boxer" a prefix and "Red box" an inner match.
void ObjectBoxControl::filterOneTerm(const std::string& term) {
    const std::string key = caseSensitive ? term : folded(term);
    // A term shorter than substringSearchLength, counted in characters and not bytes, matches only
    // the beginnings of names.
    const bool inside = substringMatching && codePoints(term) >= substringSearchLength;
    int32_t exact = -1, prefix = -1, substring = -1;
    auto better = [&](uint32_t object, const std::string& name, int32_t current) {
        if (current < 0) return true;
        const int32_t a = provider->rank(object), b = provider->rank(matches[static_cast<size_t>(current)]);
        // The lower rank wins when both objects have one and they differ; -1 means no rank. Ranks
        // 3 and 5 favour 3, while 3 and -1 leave the choice to the name order. On a full tie the
        // earlier match stays.
        if (a != -1 && b != -1 && a != b) return a < b;
        return compareNames(name, matchNames[static_cast<size_t>(current)], caseSensitive) < 0;
    };
    const uint32_t count = provider->count();
    for (uint32_t object = 0; object < count; ++object) {
        std::string name = provider->text(object);
        const std::string folded_ = caseSensitive ? std::string() : folded(name);
        // With case sensitivity on, this refers to name itself, so name may be moved away only at
        // the end of the loop body.
        const std::string& haystack = caseSensitive ? name : folded_;
        size_t pos = haystack.compare(0, key.size(), key) == 0 ? 0 : std::string::npos;
        if (pos == std::string::npos && inside) pos = haystack.find(key);
        if (pos == std::string::npos) continue;
        const auto m = static_cast<int32_t>(matches.size());
        if (compareNames(name, term, caseSensitive) == 0) {
            if (better(object, name, exact)) exact = m;
        } else if (pos == 0) {
            // From here on an inner match can no longer win, so later ones are listed without
            // being ranked.
            if (better(object, name, prefix)) prefix = m;
        } else if (exact < 0 && prefix < 0) {
            if (better(object, name, substring)) substring = m;
        }
        matches.push_back(object);
        matchNames.push_back(std::move(name));
    }
    exactMatch = exact;
    prefixMatch = prefix;
    // Folding keeps the length, so this is also the number of bytes of the matched name that the
    // typed text covers.
    prefixLength = prefix >= 0 ? key.size() : 0;
    bestMatch = exact >= 0 ? exact : prefix >= 0 ? prefix : substring;
}

void ObjectBoxControl::filter() {
    refreshPending = false;
    bestMatch = -1;
    matches.clear();
    matchNames.clear();
    if (provider == nullptr || provider->count() == 0) {
        presetMatches.clear();
        return;
    }
    const std::string& typed = text();
    bool usedPresets = false;
    // Preset matches replace the search whatever is typed, and serve one filtering only, as they
    // are cleared at the end.
    if (!presetMatches.empty()) {
        matches = presetMatches;
        for (const uint32_t object : matches)
            matchNames.push_back(provider->text(object));
        // The list does not reflect the typed text, so the next key refilters even if it leaves
        // the text unchanged.
        refreshPending = true;
        usedPresets = true;
    } else if (!typed.empty()) {
        searchTerms = splitTerms(typed);
        if (searchTerms.size() >= 2)
            filterTerms(searchTerms);
        else if (searchTerms.size() == 1)
            filterOneTerm(searchTerms.front());
    }
    // Presets keep their given order, because bestMatch is still -1 for them at this point.
    if (bestMatch >= 0 && provider->keepsOrder() == 0) {
        // The names sort through an index order; the best match follows its own entry.
        std::vector<uint32_t> order(matches.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Ignores case even when matching does not; equal names keep the provider's order because
        // the sort is stable.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return compareNames(matchNames[a], matchNames[b], false) < 0;
        });
        std::vector<uint32_t> sorted(order.size());
        std::vector<std::string> sortedNames(order.size());
        int32_t best = bestMatch;
        for (size_t i = 0; i < order.size(); ++i) {
            sorted[i] = matches[order[i]];
            sortedNames[i] = std::move(matchNames[order[i]]);
            // Compares with the old bestMatch, which must not change until the loop ends. For
            // "pear", "apple" with bestMatch 0, order is {1, 0}; old index 0 turns up at i = 1, so
            // bestMatch becomes 1.
            if (static_cast<int32_t>(order[i]) == bestMatch) best = static_cast<int32_t>(i);
        }
        matches = std::move(sorted);
        matchNames = std::move(sortedNames);
        bestMatch = best;
    }
    if (usedPresets) {
        presetMatches.clear();
        bestMatch = matches.empty() ? -1 : 0;
    }
}

// ---- the drop-down's showing -----------------------------------------------------------------------------

void ObjectBoxControl::refilterAndShow() {
    // The entries refer to matches by index, so the old list has to go before filter() replaces
    // matches.
    if (dropDown.hasEntries() || dropDown.isOpen()) closeDropDown();
    filter();
    // Without a best match nothing opens; this covers an empty text without presets as well as a
    // search that found nothing.
    if (bestMatch < 0 || owner == nullptr) return;
    FormManager* manager = owner->formManager();
    if (manager == nullptr) return;
    Point anchor{rect.left + dropDownOffset.x, rect.bottom + dropDownOffset.y};
    owner->pointToOverlay(anchor);
    // The steps after this rely on the levelOpened event having been handled: it sets currentList
    // and adds the entries.
    dropDown.open(anchor, manager);
    if (!dropDown.isOpen()) return;
    fitDropDown(*manager, anchor);
    showBestMatch();
}

void ObjectBoxControl::fitDropDown(FormManager& manager, const Point& anchor) {
    DETAIL::MenuList* list = dropDown.currentList;
    if (list == nullptr) return;
    const Size area = manager.getShownFormsSize();
    const int32_t boxHeight = rect.bottom - rect.top;
    const int32_t height = dropDown.rect.bottom - dropDown.rect.top;
    GP::Rect r = dropDown.rect;
    // Moves a list that passes the right edge to the left, or cuts it when it is wider than the
    // whole area. In an area 800 wide, 700 to 900 becomes 600 to 800.
    auto fitHorizontally = [&] {
        if (r.right <= area.width) return;
        if (r.right - r.left > area.width) {
            r.right = area.width;
        } else {
            r.left -= r.right - area.width;
            r.right = area.width;
        }
    };
    fitHorizontally();
    // The box's top in overlay coordinates; the popup may have moved the list up over the box already.
    const int32_t boxTop = anchor.y - dropDownOffset.y - boxHeight;
    const int32_t below = anchor.y;
    // Prefers the full height below the box, then the cut-off space below if it is larger than the
    // space above, then above the box. With an area 600 high, a box from 500 to 520, no offset and
    // a list 200 high, 720 passes 600 and only 80 remain below against 500 above, so the list ends
    // at 500 and starts at 300 plus aboveAdjustment.
    if (below + height <= area.height) {
        r.top = below;
        r.bottom = below + height;
    } else if (boxTop < area.height - below) {
        r.top = below;
        r.bottom = area.height;
    } else {
        r.bottom = boxTop;
        r.top = std::max(boxTop - height, 0) + aboveAdjustment;
    }
    if (r == dropDown.rect) return;
    const bool barBefore = list->verticalShown;
    dropDown.place(r);
    // A new height can make the vertical bar appear or vanish. The width changes by the bar's
    // thickness so that the rows keep their room, and the wider list may then need moving away
    // from the right edge again.
    if (list->verticalShown != barBefore) {
        const int32_t bar = list->barThickness();
        r.right += list->verticalShown ? bar : -bar;
        fitHorizontally();
        dropDown.place(r);
    }
}

void ObjectBoxControl::showBestMatch() {
    DETAIL::MenuList* list = dropDown.currentList;
    if (list == nullptr || bestMatch < 0) return;
    const int32_t row = bestMatch;
    list->highlightRow(row);
    list->scrollRowIntoView(row);
    list->redraw();
}

// ---- events ----------------------------------------------------------------------------------------------

bool ObjectBoxControl::onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) {
    // If both ids are equal, the event counts as the box's own.
    const bool fromDropDown =
        controlId == static_cast<uint32_t>(dropDown.id) && controlId != static_cast<uint32_t>(id);
    if (!fromDropDown) {
        // The list was filled for the earlier contents, so a change closes it; onKey opens a fresh
        // one after filtering.
        if (eventId == ControlEvent::changed && dropDown.hasEntries()) closeDropDown();
        return false;
    }
    // data is read as MenuEventData only once the sender is known to be the drop-down.
    const auto* note = static_cast<const MenuEventData*>(data);
    const IndexPath* path = note != nullptr ? note->path : nullptr;
    switch (eventId) {
    case PopupMenuEvent::levelOpened: {
        dropDown.currentList = note != nullptr ? note->level : nullptr;
        // Entries are added in the order of matches, so row i shows matches[i]. showBestMatch and
        // each place that takes a path's first index as bestMatch depend on this.
        for (size_t i = 0; i < matches.size(); ++i) {
            auto* entry = new DETAIL::CommonMenuEntry(i < matchNames.size() ? matchNames[i]
                                                                            : provider->text(matches[i]));
            entry->tag = 1;
            dropDown.addMenuEntry(dropDown.entryPath, entry);
            if (dropDown.currentList != nullptr) {
                dropDown.currentList->setRowIcon(static_cast<int32_t>(i), provider->firstRowIcon(matches[i]));
                dropDown.currentList->setRowSecondIcon(static_cast<int32_t>(i),
                                                       provider->secondRowIcon(matches[i]));
            }
        }
        return false;
    }
    case PopupMenuEvent::levelClosed:
        // onKey and commitEdit take hasEntries() as the sign of a shown list, so entries left
        // behind would make them act on a closed one.
        dropDown.removeAllMenuEntries();
        dropDown.currentList = nullptr;
        return false;
    case PopupMenuEvent::highlighted:
        // The highlight moves bestMatch along, so Enter and the arrow keys continue from the row
        // under the pointer.
        if (path != nullptr && !path->empty()) bestMatch = static_cast<int32_t>(path->front());
        return false;
    case PopupMenuEvent::chosen:
        if (path != nullptr && !path->empty()) bestMatch = static_cast<int32_t>(path->front());
        closeDropDown();
        return false;
    default:
        return false;
    }
}

bool ObjectBoxControl::onKey(uint32_t eventId, UIA::EventData* data) {
    if (eventId == UIA::EventId::keyDown && data != nullptr) {
        const uint32_t code = static_cast<UIA::KeyEventData*>(data)->keyCode & UIA::KeyCode::keyPartMask;
        switch (code) {
        case UIA::KeyCode::escape:
            endEditingKeepingText();
            if (dropDown.hasEntries()) closeDropDown();
            return true;
        case UIA::KeyCode::enter:
            // The list is closed before committing because commitEdit does nothing while there are
            // entries.
            if (dropDown.hasEntries()) closeDropDown();
            commit();
            return true;
        case UIA::KeyCode::up:
        case UIA::KeyCode::down:
            // The arrows stop at the ends instead of wrapping: with 3 matches, Down at index 2
            // gives 3 and is refused. They are used up even without a list, so the text edit does
            // not see them.
            if (dropDown.hasEntries()) {
                const int32_t next = bestMatch + (code == UIA::KeyCode::up ? -1 : 1);
                if (next >= 0 && static_cast<size_t>(next) < matches.size()) {
                    bestMatch = next;
                    showBestMatch();
                }
            }
            return true;
        default:
            break;
        }
    }
    const std::string before = text();
    const bool used = TextEditControl::onKey(eventId, data);
    // Leaves before the refreshPending test, so releasing a key does not replace a preset list
    // that has just been shown.
    if (eventId == UIA::EventId::keyUp) return used;
    const bool changed = text() != before;
    if (eventId == UIA::EventId::text && data != nullptr) {
        const std::string& typed = static_cast<UIA::TextEventData*>(data)->text;
        // A line break arriving as text refilters only after a real change; a pending refresh
        // alone must not reopen the list that Enter has just closed.
        if (!typed.empty() && (typed.front() == '\r' || typed.front() == '\n')) {
            if (changed) refilterAndShow();
            return used;
        }
    }
    if (refreshPending || changed) refilterAndShow();
    return used;
}

bool ObjectBoxControl::onMouse(uint32_t eventId, UIA::MouseEventData* mouse) {
    const bool used = TextEditControl::onMouse(eventId, mouse);
    if (mouse == nullptr || eventId != UIA::EventId::mouseButton) return used;
    if (mouse->actionOrVertical == 2) {
        presetMatches.clear();
        const bool inside =
            mouse->x >= rect.left && mouse->x < rect.right && mouse->y >= rect.top && mouse->y < rect.bottom;
        // Ends the edit but keeps the typed text, and returns early so that the refilter below
        // does not open the drop-down again.
        if (!used && !inside) {
            endEditingKeepingText();
            return used;
        }
    }
    // The mouse alone can bring up the matches for the text already in the box, without a key
    // being pressed.
    if (state == Editing || state == Selecting) refilterAndShow();
    return used;
}

void ObjectBoxControl::commitEdit() {
    // The edit goes on while a choice from the list is still possible.
    if (dropDown.hasEntries()) return;
    endEditingKeepingText();
}

void ObjectBoxControl::clearOwner() {
    // The drop-down was opened through the owner's form manager, so it is closed before the box
    // lets go of its owner.
    closeDropDown();
    TextEditControl::clearOwner();
}

} // namespace OV::ZGL
