// The library's tree view: indented rows for the shown nodes of a tree of named nodes, icons from a
// picture strip, expansion by the icon or a double click, single or Shift-toggled multiple selection, and
// dragging from and dropping onto rows with auto-scroll near the edges, all reported to the listeners.
// The nodes are plain records the tree owns; callers reach them through the pointers it returns.
// Main thread.
#pragma once

#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"
#include "zgl/Core/src/Detail/SelectableTextPanelItem_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::ZGL {

namespace TreeEvent {
inline constexpr uint32_t mouseButton = 100101; // before the tree handles it
inline constexpr uint32_t dragStarts = 100102;
inline constexpr uint32_t dragOver = 100103; // a listener's true accepts the drop
inline constexpr uint32_t drop = 100104;
inline constexpr uint32_t selected = 100106;
inline constexpr uint32_t deselected = 100107;
inline constexpr uint32_t expanded = 100108;
inline constexpr uint32_t collapsed = 100109;
} // namespace TreeEvent

class TreeControl : public DETAIL::ScrollablePaneControl {
public:
    static constexpr uint32_t treeRecordVersion = 6;
    static constexpr int32_t autoScrollTimerId = 0x5452;
    // The width an icon takes when there is no icon strip.
    static constexpr int32_t plainIconWidth = 10;
    // The largest spacing, gap, indent or row height a record may set.
    static constexpr int32_t maxRecordSize = 4096;

    struct Node {
        // The text drawn and measured.
        const std::string& shownText() const { return displayText.empty() ? name : displayText; }

        std::string name;
        std::string displayText;
        void* userData = nullptr;
        int32_t depth = 0;
        int32_t collapsedFrame = -1;
        int32_t expandedFrame = -1;
        std::vector<std::unique_ptr<Node>> children;
        Node* parent = nullptr;
        bool reserved = false;
        bool expanded = false;
        bool selected = false;
        bool openWhenSelected = false;
        bool active = true;
    };

    // Every tree event's record: the causing event and its record, the pointer and the node.
    struct EventData : ControlEventData {
        int32_t x = 0;
        int32_t y = 0;
        Node* node = nullptr;
    };

    struct Hit {
        Node* node = nullptr;
        bool onIcon = false;
    };

    static const char* typeName() { return "Tree View"; }
    static Control* create() { return new TreeControl; }

    TreeControl();
    ~TreeControl() override;

    // ---- the control ----
    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void invalidate(uint32_t flags) override;
    bool isTransparent() const override;
    void draw(UIA::Picture& picture) override;
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // ---- the pane ----
    int32_t verticalLineStep() const override { return rowPitch(); }
    void getContentSize(int32_t& width, int32_t& height) override;
    void updateScroll() override;

    // ---- drawing ----
    virtual void drawNodes(UIA::Picture& picture, const GP::Rect& clip);
    // One node's row and, when shown, its children's; the height used.
    virtual int32_t drawNode(UIA::Picture& picture, Node& node, int32_t y, const GP::Rect& clip);
    virtual int32_t iconFrame(const Node& node) const;

    // ---- nodes ----
    Node* root() { return &rootNode; }
    Node* addNode(Node* parent, const std::string& name, void* userData, bool sorted, Node* after = nullptr);
    Node* addNode(Node* parent, const std::string& name, int32_t userValue, bool sorted,
                  Node* after = nullptr);
    void insertNode(Node* parent, std::unique_ptr<Node> node, bool sorted, Node* after);
    void deleteChildren(Node* node);
    void expandNode(Node* node);
    void collapseSubtree(Node* node);
    void setRowHeight(int32_t height) { rowHeight = height; }
    void setSelectionColour(uint32_t argb);
    void deselectAll(Node* node, bool notify);
    void selectOnly(Node* node);
    Node* getSelectedNodes();
    bool scrollToNode(Node* node, bool expandAncestors);
    // Relative to the content's origin; empty when the node is not in the tree.
    GP::Rect getNodeRect(Node* node);
    // Rows above the node times the row pitch; false when the node is not in the tree.
    bool nodeRowOffset(const Node* node, int32_t& offset) const;
    Hit nodeAtPoint(const Point& p);
    int32_t rowPitch() const { return rowHeight + rowSpacing; }
    // Whether the node's children have rows.
    bool showsChildren(const Node& node) const;

    uint32_t iconPictureId = 0;
    UIA::Picture* iconPicture = nullptr;
    int32_t rowSpacing = 1;
    int32_t iconGap = 3;
    Point iconOffset;
    int32_t indent = 4;
    int32_t iconHitTrim = 0;
    int32_t autoScrollStep = 0;
    bool fullRowHit = false;
    DETAIL::SelectableTextPanelItem rowItem;
    DETAIL::PanelItem backgroundItem;
    int32_t rowHeight = 10;
    Size contentSize;
    Node rootNode;
    Node* currentNode = nullptr;
    bool allExpanded = false;
    bool multipleSelection = false;
    bool showRoot = true;
    bool dragSource = false;
    bool acceptsDrops = false;
    Node* dropTarget = nullptr;
    bool dragArmed = false;
    Point pressPoint;
    Point dragThreshold;

private:
    int32_t iconWidth() const;
    int32_t textWidth(const Node& node);
    bool notify(uint32_t eventId, uint32_t sourceId, void* sourceData, int32_t x, int32_t y, Node* node);
    bool handleButton(UIA::MouseEventData& mouse);
    bool handleClick(UIA::MouseEventData& mouse);
    bool handleDrag(uint32_t id, UIA::EventData* data);
    void setDropTarget(Node* node);
    void toggle(Node& node);
    void clearSelection(Node& node, bool notify);
    bool contains(const Node* node) const;
    bool subscribedTimer = false;
};

} // namespace OV::ZGL
