// A text field that proposes objects while the user types: an object provider lists names, every change
// of the text filters them (prefixes first, quoted terms, several words that must all occur) and a
// drop-down below the box, or above it when there is no room, lists the matches with the best one
// highlighted; Up and Down move the highlight, Enter commits, Escape ends editing with the typed text.
// Main thread.
#pragma once

#include "zgl/Core/src/Controls/MenuControl_ZGL.h"
#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::ZGL {

class ObjectProvider {
public:
    virtual ~ObjectProvider() = default;
    virtual std::string text(uint32_t index) const = 0;
    virtual uint32_t count() const = 0;
    // Non-zero: matches are listed in provider order, else sorted by name.
    virtual int32_t keepsOrder() const = 0;
    virtual int32_t firstRowIcon(uint32_t index) const = 0;
    virtual int32_t secondRowIcon(uint32_t index) const = 0;
    // Lower ranks first among equally good matches; -1 none.
    virtual int32_t rank(uint32_t index) const = 0;
};

template <typename List> class ObjectProviderWithList;

// The names of a caller-owned vector of strings; an index past its end has an empty name.
template <> class ObjectProviderWithList<std::vector<std::string>> : public ObjectProvider {
public:
    ObjectProviderWithList() = default;
    explicit ObjectProviderWithList(const std::vector<std::string>* names) : list(names) {}
    std::string text(uint32_t index) const override {
        return list != nullptr && index < list->size() ? (*list)[index] : std::string();
    }
    uint32_t count() const override { return list != nullptr ? static_cast<uint32_t>(list->size()) : 0; }
    int32_t keepsOrder() const override { return keepOrder; }
    int32_t firstRowIcon(uint32_t) const override { return -1; }
    int32_t secondRowIcon(uint32_t) const override { return -1; }
    int32_t rank(uint32_t) const override { return -1; }

    const std::vector<std::string>* list = nullptr;
    int32_t keepOrder = 0;
};

class ObjectBoxControl : public TextEditControl, public ControlListener {
public:
    using LevelFactory = std::function<DETAIL::MenuList*(const DETAIL::IndexPath&, int32_t)>;

    class tDropDown : public PopupMenuControl {
    public:
        explicit tDropDown(ObjectBoxControl* owner) : box(owner) {}
        DETAIL::MenuList* createLevel(const DETAIL::IndexPath& path, int32_t rowOffset) override;
        void chooseEntry(const DETAIL::IndexPath& path) override;
        // Keys stay with the box, which has the keyboard focus while its drop-down is open.
        bool handleEvent(uint32_t id, UIA::EventData* data) override;
        bool hasEntries() const { return childCount(entryPath) > 0; }
        // Sets the drop-down and its list to the rectangle (overlay coordinates).
        void place(const GP::Rect& r);

        ObjectBoxControl* box;
        DETAIL::MenuList* currentList = nullptr;
        LevelFactory levelFactory;
        DETAIL::IndexPath entryPath;
    };

    static const char* typeName() { return "ObjectBoxControl"; }
    static Control* create() { return new ObjectBoxControl; }

    ObjectBoxControl();
    ~ObjectBoxControl() override;

    virtual void refilterAndShow();

    bool onKey(uint32_t id, UIA::EventData* data) override;
    bool onMouse(uint32_t id, UIA::MouseEventData* mouse) override;
    void commitEdit() override;
    void clearOwner() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ControlEventData* data) override;

    // The matching of the text against the provider's names (no drop-down).
    void filter();
    // The text split into its search terms.
    static std::vector<std::string> splitTerms(const std::string& text);

    // ---- settings ----
    void setProvider(ObjectProvider* value) { provider = value; }
    // The embedded provider over the caller's names, which must outlive their use.
    void setNames(const std::vector<std::string>* names);
    void setSubstringMatching(bool value) { substringMatching = value; }
    void setSubstringSearchLength(size_t value) { substringSearchLength = value; }
    void setCaseSensitive(bool value) { caseSensitive = value; }
    void setDropDownOffset(Point value) { dropDownOffset = value; }
    void setAboveAdjustment(int32_t value) { aboveAdjustment = value; }
    void setLevelFactory(LevelFactory factory) { dropDown.levelFactory = std::move(factory); }
    // Objects shown as they are instead of a filter result, once.
    void setPresetMatches(std::vector<uint32_t> objects) { presetMatches = std::move(objects); }
    // The object index of the best match, -1 none.
    int64_t bestMatchObject() const;
    bool isDropDownOpen() const { return dropDown.isOpen(); }

    tDropDown dropDown{this};
    ObjectProviderWithList<std::vector<std::string>> embeddedProvider;
    ObjectProvider* provider = nullptr;
    size_t substringSearchLength = 2;
    bool substringMatching = false;
    bool caseSensitive = false;
    bool refreshPending = false;
    std::vector<uint32_t> matches;
    std::vector<uint32_t> presetMatches;
    int32_t bestMatch = -1;
    int32_t exactMatch = -1;
    int32_t prefixMatch = -1;
    size_t prefixLength = 0;
    std::vector<std::string> searchTerms;
    Point dropDownOffset;
    int32_t aboveAdjustment = 0;

private:
    // The names of the matches, in the same order.
    std::vector<std::string> matchNames;
    // Copy the text, cancel editing, put the copy back.
    void endEditingKeepingText();
    void closeDropDown();
    // The best match's row highlighted in the open list and scrolled into view.
    void showBestMatch();
    // Keeps the open drop-down inside the shown forms, above the box when there is no room below.
    void fitDropDown(FormManager& manager, const Point& anchor);
    void filterTerms(const std::vector<std::string>& terms);
    void filterOneTerm(const std::string& term);
};

} // namespace OV::ZGL
