// The tree view: node insertion (sorted by the UTF-8 comparison without case), expansion and collapse with
// their events, the row walk that hit tests, measures and draws the shown nodes, clicks and selection,
// drags from rows and drops onto them with auto-scroll, attaching and the tree record (versions 1 to 6).
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "gp/CompareUtf8Strings_GP.h"
#include "gp/FatalError_GP.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <algorithm>

namespace OV::ZGL {

using Node = TreeControl::Node;

namespace {

// Held during a click in a multiple-selection tree, this modifier bit makes handleClick flip one
// row and leave the others alone.
constexpr uint32_t shiftBit = 1u << 28;

// Rectangles that do not meet give a reversed result: {0, 0, 10, 10} with {20, 0, 30, 10} has left
// 20 and right 10. The callers therefore test isEmpty before they draw.
GP::Rect intersection(const GP::Rect& a, const GP::Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// insertNode looks only at the sign of the result, so the byte comparison can stand in for the
// text comparison.
int32_t compareNames(const std::string& a, const std::string& b) {
    try {
        return GP::compareUtf8Strings(a, b, false);
    } catch (const std::exception&) {
        // Malformed text sorts by its bytes rather than failing the insertion.
        return a.compare(b);
    }
}

// Calls f(node, row) for the node and every shown node below it, in display order, skipping inactive
// nodes with their subtrees; false when f asked to stop.
template <typename F> bool walk(const TreeControl& tree, Node& node, int32_t& row, F& f) {
    // An inactive node answers true, not false: the walk must go on with its siblings.
    if (!node.active) return true;
    if (!f(node, row)) return false;
    // The row counter is shared by reference through the whole recursion, so numbers run on across
    // subtrees. With A holding B and C, and D inside an open B, the rows are A 0, B 1, D 2, C 3.
    ++row;
    if (tree.showsChildren(node))
        for (const auto& child : node.children)
            if (!walk(tree, *child, row, f)) return false;
    return true;
}

// Every shown row from the first; rows count from 0 at the first drawn row.
template <typename F> void walkRows(const TreeControl& tree, Node& root, F f) {
    int32_t row = 0;
    if (tree.showRoot) {
        walk(tree, root, row, f);
        return;
    }
    // With the root hidden its children are walked directly, whatever the root's own expanded flag
    // says, and the first active one gets row 0.
    for (const auto& child : root.children)
        if (!walk(tree, *child, row, f)) return;
}

} // namespace

// Without a row panel, drawNode marks a selected row by filling only behind its text. The root
// starts open so that a shown root also shows its children.
TreeControl::TreeControl() {
    rootNode.name = "<root>";
    rootNode.expanded = true;
    rowItem.setKind(DETAIL::PanelItem::NoPanel);
    rowItem.vAlign = DETAIL::TextItem::AlignCentre;
    rowItem.selectionColour = 0x80FFFFFF;
    applyDefaultStyle();
    frameInsets = {3, 3, 3, 3};
}

// Empties the tree while the control's members still exist, since deleteChildren writes
// currentNode and dropTarget and asks for a redraw.
TreeControl::~TreeControl() {
    deleteChildren(&rootNode);
}

// ---- nodes -----------------------------------------------------------------------------------------------

bool TreeControl::showsChildren(const Node& node) const {
    // The one test for an open node, shared by the row walk, the drawing and the icon choice; a
    // condition tested in only one of them would make clicks miss the drawn rows. A node with
    // openWhenSelected opens through its selection alone, with its expanded flag unchanged.
    return node.expanded || allExpanded || (node.openWhenSelected && node.selected);
}

// Climbs the parent links to the root, which counts as contained itself; null gives false. The
// pointer must be to a live node, because its parent is read.
bool TreeControl::contains(const Node* node) const {
    for (const Node* n = node; n != nullptr; n = n->parent)
        if (n == &rootNode) return true;
    return false;
}

// A null parent stands for the root. The parent's child list owns the new node, and the returned
// pointer is good until deleteChildren runs on a node above it.
Node* TreeControl::addNode(Node* parent, const std::string& name, void* userData, bool sorted, Node* after) {
    if (parent == nullptr) parent = &rootNode;
    auto node = std::make_unique<Node>();
    node->name = name;
    node->userData = userData;
    node->depth = parent->depth + 1;
    node->parent = parent;
    // Taken before the move below, which leaves the unique_ptr empty.
    Node* added = node.get();
    insertNode(parent, std::move(node), sorted, after);
    // The content size follows at the next drawing or invalidation: filling a large tree stays linear.
    redraw();
    return added;
}

Node* TreeControl::addNode(Node* parent, const std::string& name, int32_t userValue, bool sorted,
                           Node* after) {
    // Going through 32 unsigned bits keeps a negative value from being sign-extended: -1 is stored
    // as 0xFFFFFFFF on a 64-bit build too, so a reader has to narrow it to 32 bits to get -1 back.
    const auto bits = static_cast<uintptr_t>(static_cast<uint32_t>(userValue));
    return addNode(parent, name, reinterpret_cast<void*>(bits), sorted, after);
}

// The position starts at the end and stays there unless one of the cases below finds another. With
// sorted set, after is ignored.
void TreeControl::insertNode(Node* parent, std::unique_ptr<Node> node, bool sorted, Node* after) {
    auto& children = parent->children;
    auto at = children.end();
    if (sorted) {
        if (!children.empty() && compareNames(node->name, children.front()->name) < 0) {
            at = children.begin();
        } else {
            // Looks for the gap between two neighbours. Adding B to A, C: at k = 0 it compares
            // above A and below C, so it goes in at index 1. A name above all the others finds no
            // gap and is appended.
            for (size_t k = 0; k + 1 < children.size(); ++k) {
                if (compareNames(node->name, children[k]->name) > 0 &&
                    compareNames(node->name, children[k + 1]->name) < 0) {
                    at = children.begin() + static_cast<std::ptrdiff_t>(k + 1);
                    break;
                }
            }
        }
    } else if (after != nullptr) {
        // Passing the parent itself as after asks for the first place; a node that is not a child
        // of this parent leaves the new one at the end.
        if (after == parent) {
            at = children.begin();
        } else {
            const auto found = std::find_if(children.begin(), children.end(),
                                            [&](const std::unique_ptr<Node>& c) { return c.get() == after; });
            if (found != children.end()) at = found + 1;
        }
    }
    children.insert(at, std::move(node));
}

// Removes everything below the node but keeps the node. The recursion goes first, so currentNode
// and dropTarget are cleared at every depth before the nodes they point to are freed.
void TreeControl::deleteChildren(Node* node) {
    if (node == nullptr) return;
    for (auto& child : node->children)
        deleteChildren(child.get());
    for (auto& child : node->children) {
        if (currentNode == child.get()) currentNode = nullptr;
        if (dropTarget == child.get()) dropTarget = nullptr;
    }
    node->children.clear();
    redraw();
}

// The record lives on this stack frame, so a listener must not keep its address. The result
// matters to dragOver, where it says whether the drop is accepted.
bool TreeControl::notify(uint32_t eventId, uint32_t sourceId, void* sourceData, int32_t x, int32_t y,
                         Node* node) {
    EventData note;
    note.code = static_cast<int32_t>(sourceId);
    note.data = sourceData;
    note.x = x;
    note.y = y;
    note.node = node;
    return notifyListeners(eventId, &note, false);
}

// The flag is set before the event, so a listener sees the node open and can fill in its children;
// the invalidation after it then measures those rows as well. An open node sends no second event.
void TreeControl::expandNode(Node* node) {
    if (node == nullptr || node->expanded) return;
    node->expanded = true;
    notify(TreeEvent::expanded, 0, nullptr, 0, 0, node);
    invalidate(0);
}

void TreeControl::collapseSubtree(Node* node) {
    if (node == nullptr) return;
    const size_t n = node->children.size();
    // Listeners run inside the recursion and may change the child list, hence an index checked
    // against both the starting count and the current size. Children appended meanwhile are not
    // visited.
    for (size_t i = 0; i < n && i < node->children.size(); ++i)
        collapseSubtree(node->children[i].get());
    // Tested after the children, so open nodes hidden below a closed one are collapsed too, and
    // events come from the deepest node upwards.
    if (!node->expanded) return;
    node->expanded = false;
    notify(TreeEvent::collapsed, 0, nullptr, 0, 0, node);
    invalidate(0);
}

void TreeControl::setSelectionColour(uint32_t argb) {
    rowItem.selectionColour = argb;
    redraw();
}

// Goes through the child lists directly instead of the row walk, so nodes in closed branches and
// inactive nodes lose their selection too.
void TreeControl::clearSelection(Node& node, bool report) {
    if (node.selected) {
        node.selected = false;
        if (report) notify(TreeEvent::deselected, 0, nullptr, 0, 0, &node);
    }
    for (const auto& child : node.children)
        clearSelection(*child, report);
}

// A null node means the whole tree; otherwise only that node and what lies below it are cleared.
void TreeControl::deselectAll(Node* node, bool report) {
    clearSelection(node != nullptr ? *node : rootNode, report);
    redraw();
}

// Changes the selection without any event. It invalidates rather than just redrawing because a
// node with openWhenSelected may now show or hide rows.
void TreeControl::selectOnly(Node* node) {
    if (node == nullptr || !node->active) return;
    clearSelection(rootNode, false);
    node->selected = true;
    invalidate(0);
}

// Returns a single node: the first selected one in depth-first order, the root included, even
// inside a closed branch, or null when nothing is selected.
Node* TreeControl::getSelectedNodes() {
    Node* found = nullptr;
    auto visit = [&](Node& n, auto& self) -> bool {
        if (n.selected) {
            found = &n;
            return false;
        }
        for (const auto& child : n.children)
            if (!self(*child, self)) return false;
        return true;
    };
    visit(rootNode, visit);
    return found;
}

// Fails for a node without a shown row, such as one in a closed branch or an inactive one. At a
// pitch of 20 with the root hidden, the third child is row 2 and gets (2 + 1) * 20 = 60.
bool TreeControl::nodeRowOffset(const Node* node, int32_t& offset) const {
    if (node == nullptr) return false;
    // The root's row counts whether or not it is shown.
    int32_t found = -1;
    const bool rootRow = !showRoot;
    auto f = [&](Node& n, int32_t row) {
        if (&n != node) return true;
        found = row;
        return false;
    };
    // The walk takes a non-const node, but this visitor only compares addresses, so the cast
    // changes nothing.
    walkRows(*this, const_cast<Node&>(rootNode), f);
    if (found < 0) return false;
    offset = (found + (rootRow ? 1 : 0)) * rowPitch();
    return true;
}

// Opens the ancestors by their flags alone, with no expanded events, and starts at the parent so
// the node's own state is kept. They must be open before the row is looked up. They stay open even
// when the lookup then fails, as it does for an inactive node.
bool TreeControl::scrollToNode(Node* node, bool expandAncestors) {
    if (!contains(node)) return false;
    if (expandAncestors)
        for (Node* n = node->parent; n != nullptr; n = n->parent)
            n->expanded = true;
    int32_t offset = 0;
    if (!nodeRowOffset(node, offset)) return false;
    updateScroll();
    // Asks for a scroll position that puts the offset halfway down the view: for a view 200 high
    // and an offset of 300 it is 100 - 300 = -200. Scroll values become negative as the content
    // moves up.
    scrollTo(scrollX, (view.bottom - view.top) / 2 - offset, false);
    redraw();
    return true;
}

// Without an icon picture a fixed width is still kept free, which leaves room for the plus sign
// and keeps the texts aligned.
int32_t TreeControl::iconWidth() const {
    return iconPicture != nullptr ? iconPicture->frameWidth() : plainIconWidth;
}

// Gives 0 while no font is loaded, so measuring is possible before the control has an owner.
int32_t TreeControl::textWidth(const Node& node) {
    const Font* font = rowItem.fontRef().get();
    if (font == nullptr) return 0;
    const std::string& text = node.shownText();
    return font->textWidth(text.data(), static_cast<int32_t>(text.size()));
}

// Covers the text, not the icon, and carries the scroll position but not view.left or view.top. A
// node of another tree or without a shown row gives an empty rectangle.
GP::Rect TreeControl::getNodeRect(Node* node) {
    int32_t offset = 0;
    if (!contains(node) || !nodeRowOffset(node, offset)) return {};
    GP::Rect r;
    r.left = indent * node->depth + iconGap + iconWidth() + scrollX;
    r.top = offset + rowSpacing + scrollY;
    r.right = r.left + textWidth(*node);
    r.bottom = offset + rowPitch() + scrollY;
    return r;
}

TreeControl::Hit TreeControl::nodeAtPoint(const Point& p) {
    Hit hit;
    if (p.x < view.left || p.x >= view.right || p.y < view.top || p.y >= view.bottom) return hit;
    const int32_t top = view.top + scrollY;
    const int32_t pitch = rowPitch();
    // Integer division rounds towards zero, so without the second test a point just above the
    // first row would count as row 0. The first test keeps a zero pitch out of the division.
    if (pitch <= 0 || p.y < top) return hit;
    // With a view top of 0, scrollY -40 and a pitch of 20, a point at y 25 gives (25 + 40) / 20 =
    // row 3.
    const int32_t wanted = (p.y - top) / pitch;
    auto f = [&](Node& n, int32_t row) {
        if (row < wanted) return true;
        const int32_t x = view.left + indent * n.depth + scrollX;
        const int32_t right = fullRowHit ? view.right : x + iconWidth() + iconGap + textWidth(n);
        if (p.x >= (fullRowHit ? view.left : x) && p.x < right) {
            hit.node = &n;
            // iconHitTrim narrows the zone that opens and closes the node. With fullRowHit the
            // indentation left of the icon belongs to that zone as well.
            hit.onIcon = p.x < x + iconWidth() + iconGap - iconHitTrim;
        }
        return false;
    };
    walkRows(*this, rootNode, f);
    return hit;
}

// ---- the pane --------------------------------------------------------------------------------------------

void TreeControl::getContentSize(int32_t& width, int32_t& height) {
    int32_t widest = 0, rows = 0;
    auto f = [&](Node& n, int32_t) {
        widest = std::max(widest, textWidth(n) + indent * n.depth);
        ++rows;
        return true;
    };
    walkRows(*this, rootNode, f);
    // An icon and its gap are added once to the widest indented text: text 50 at depth 2 with
    // indent 16 makes 82, plus gap 4 and icon 16 gives 102. With no rows the size is 0 by 0.
    contentSize = {rows > 0 ? widest + iconGap + iconWidth() : 0, rows * rowPitch()};
    width = contentSize.width;
    height = contentSize.height;
}

void TreeControl::updateScroll() {
    ScrollablePaneControl::updateScroll();
}

void TreeControl::invalidate(uint32_t flags) {
    // Has to come first, so that the pane is invalidated with a scroll state that fits the current
    // rows. Changes to the shown rows go through here, while changes of colour or marking only
    // need redraw.
    updateScroll();
    ScrollablePaneControl::invalidate(flags);
}

// ---- drawing ---------------------------------------------------------------------------------------------

int32_t TreeControl::iconFrame(const Node& node) const {
    // A node without children keeps its collapsed frame even when flagged as expanded. A frame of
    // -1 makes drawNode write a plus sign instead of a picture.
    return showsChildren(node) && !node.children.empty() ? node.expandedFrame : node.collapsedFrame;
}

// Returns the height taken by the node and its shown subtree, whether or not any of it was
// painted, because the caller places the next sibling by it.
int32_t TreeControl::drawNode(UIA::Picture& picture, Node& node, int32_t y, const GP::Rect& clip) {
    if (!node.active) return 0;
    const int32_t pitch = rowPitch();
    // Only the painting of this row is skipped outside the clip; the children are still visited,
    // since they may reach into it.
    if (y + rowHeight > clip.top && y < clip.bottom) {
        const GP::Rect row{view.left, y, view.right, y + rowHeight};
        const GP::Rect c = intersection(row, clip);
        // The node under an accepted drag is marked exactly like a selected one.
        const bool marked = node.selected || &node == dropTarget;
        const bool hasBackground = rowItem.kind != DETAIL::PanelItem::NoPanel;
        if (!c.isEmpty()) {
            rowItem.draw(picture, row, c, std::string_view(), marked && hasBackground, false);
            int32_t x = view.left + scrollX + indent * node.depth;
            const int32_t frame = iconFrame(node);
            if (frame == -1) {
                rowItem.drawText(picture, {x, y, x + iconWidth() + iconGap, y + rowHeight}, c,
                                 std::string_view("+"), false, 0);
            } else if (iconPicture != nullptr) {
                UIA::drawFrame(picture, x + iconOffset.x, y + iconOffset.y, *iconPicture,
                               static_cast<uint32_t>(frame));
            }
            // The same horizontal sums as in nodeAtPoint; changing one without the other would
            // separate the click zones from the picture.
            x += iconWidth() + iconGap;
            const std::string& text = node.shownText();
            if (marked && !hasBackground) {
                const int32_t w = rowItem.marginLeft + textWidth(node) + rowItem.marginRight;
                const GP::Rect behind = intersection({x, y, x + w, y + rowHeight}, c);
                if (!behind.isEmpty())
                    picture.fillRect(behind.left, behind.top, behind.right - behind.left,
                                     behind.bottom - behind.top, rowItem.selectionColour);
            }
            rowItem.drawText(picture, {x, y, view.right, y + rowHeight}, c, std::string_view(text), false, 0);
        }
    }
    // Starts with the node's own row and grows with each child. At a pitch of 20 an open node with
    // two leaves returns 60, and the leaves are drawn 20 and 40 below it.
    int32_t used = pitch;
    if (showsChildren(node))
        for (const auto& child : node.children)
            used += drawNode(picture, *child, y + used, clip);
    return used;
}

void TreeControl::drawNodes(UIA::Picture& picture, const GP::Rect& clip) {
    int32_t y = view.top + scrollY;
    if (showRoot) {
        drawNode(picture, rootNode, y, clip);
        return;
    }
    for (const auto& child : rootNode.children) {
        if (!child->active) continue;
        y += drawNode(picture, *child, y, clip);
        // Later children can only lie lower, so nothing more can be visible.
        if (y >= clip.bottom) break;
    }
}

void TreeControl::draw(UIA::Picture& picture) {
    const GP::Rect limit = picture.drawLimit();
    if (backgroundItem.kind != DETAIL::PanelItem::NoPanel) {
        const GP::Rect c = intersection(rect, limit);
        if (!c.isEmpty()) backgroundItem.draw(picture, rect, 0, c);
    }
    ScrollablePaneControl::draw(picture);
    const GP::Rect clip = intersection(view, limit);
    if (clip.isEmpty()) return;
    // Keeps rows that are partly scrolled out from painting over the frame and the bars. The
    // background above is drawn over the whole control and so comes before this clip.
    UIA::ScopedPictureClip keep(picture, clip);
    drawNodes(picture, clip);
}

// A solid background is opaque only with an alpha byte of 0xFF: 0x80202020 counts as transparent.
// So does a picture background whose picture is not loaded.
bool TreeControl::isTransparent() const {
    const uint32_t kind = backgroundItem.kind;
    if (kind == DETAIL::PanelItem::SolidPanel) return (backgroundItem.colour >> 24) != 0xFF;
    if (kind == DETAIL::PanelItem::PicturePanel || kind == DETAIL::PanelItem::StretchedPanel) {
        const UIA::Picture* p = backgroundItem.picture.get();
        return p == nullptr || !p->isOpaque();
    }
    return true;
}

// ---- input -----------------------------------------------------------------------------------------------

void TreeControl::toggle(Node& node) {
    // Flipped before the event is chosen, so the event names the new state.
    node.expanded = !node.expanded;
    notify(node.expanded ? TreeEvent::expanded : TreeEvent::collapsed, 0, nullptr, 0, 0, &node);
    invalidate(0);
}

bool TreeControl::handleClick(UIA::MouseEventData& mouse) {
    const Hit hit = nodeAtPoint({mouse.x, mouse.y});
    Node* node = hit.node;
    if (node == nullptr || !node->active) return false;
    // A press in the icon zone only opens or closes the node; the selection and the drag state are
    // left as they were.
    if (hit.onIcon) {
        node->expanded = !node->expanded;
        notify(node->expanded ? TreeEvent::expanded : TreeEvent::collapsed, UIA::EventId::mouseButton, &mouse,
               mouse.x, mouse.y, node);
        invalidate(0);
        return true;
    }
    // Clicking the root clears the selection, with events, and never selects the root itself.
    if (node == &rootNode) {
        clearSelection(rootNode, true);
        currentNode = nullptr;
    } else {
        // Remembered so that an event is sent only for a real change. A plain click on a row that
        // is already selected also leaves the other selected rows alone, so a drag can start from
        // several of them.
        const bool before = node->selected;
        if ((mouse.modifiers & shiftBit) != 0 && multipleSelection) {
            node->selected = !node->selected;
        } else if (!node->selected) {
            clearSelection(rootNode, true);
            node->selected = true;
        }
        currentNode = node;
        if (node->selected != before)
            notify(node->selected ? TreeEvent::selected : TreeEvent::deselected, UIA::EventId::mouseButton,
                   &mouse, mouse.x, mouse.y, node);
    }
    if (dragSource) {
        dragArmed = true;
        pressPoint = {mouse.x, mouse.y};
    }
    invalidate(0);
    return true;
}

bool TreeControl::handleButton(UIA::MouseEventData& mouse) {
    const Hit hit = nodeAtPoint({mouse.x, mouse.y});
    // Listeners hear of every button and action, with a null node beside the rows, before the tree
    // acts on it; their answer is not used.
    notify(TreeEvent::mouseButton, UIA::EventId::mouseButton, &mouse, mouse.x, mouse.y, hit.node);
    if (mouse.buttonOrDelta != 1) return false;
    switch (mouse.actionOrVertical) {
    case 1:
        return handleClick(mouse);
    case 2:
        dragArmed = false;
        pressPoint = {};
        return false;
    case 3:
        // The icon zone is left out here because handleClick already opens and closes the node
        // there.
        if (hit.node != nullptr && hit.node->active && !hit.onIcon) {
            toggle(*hit.node);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TreeControl::setDropTarget(Node* node) {
    // dragOver calls this again and again for the same node; returning early saves a redraw each
    // time.
    if (dropTarget == node) return;
    dropTarget = node;
    redraw();
}

bool TreeControl::handleDrag(uint32_t eventId, UIA::EventData* data) {
    switch (eventId) {
    case UIA::EventId::dragOver: {
        if (!acceptsDrops || data == nullptr) return true;
        auto* drag = static_cast<UIA::DragOverEventData*>(data);
        // Cleared on each dragOver, so scrolling stops once the pointer leaves the edge zones.
        autoScrollStep = 0;
        const Hit hit = nodeAtPoint({drag->x, drag->y});
        // The listeners decide: without their consent no node is marked and no drop effect is
        // chosen.
        const bool accepted = notify(TreeEvent::dragOver, eventId, data, drag->x, drag->y, hit.node);
        setDropTarget(accepted ? hit.node : nullptr);
        if (accepted) drag->chooseDropEffect(this, UIA::DropEffect::copy);
        // The step grows towards the edge: 20 at the top edge, 5 at a distance of 15, none from 16
        // on. Near the bottom it is negative, from -4 at a distance of 16 to -19 at 1.
        const int32_t fromTop = drag->y - view.top, fromBottom = view.bottom - drag->y;
        if (fromTop >= 0 && fromTop < 16)
            autoScrollStep = 20 - fromTop;
        else if (fromBottom > 0 && fromBottom <= 16)
            autoScrollStep = -(20 - fromBottom);
        if (autoScrollStep != 0) drag->addScrollTarget(this);
        return true;
    }
    case UIA::EventId::drop: {
        auto* drop = static_cast<UIA::DragEventData*>(data);
        // Reports the node last accepted by dragOver instead of testing the point again, so the
        // mark is cleared only afterwards.
        notify(TreeEvent::drop, eventId, data, drop != nullptr ? drop->x : 0, drop != nullptr ? drop->y : 0,
               dropTarget);
        setDropTarget(nullptr);
        autoScrollStep = 0;
        return true;
    }
    case UIA::EventId::dragLeave:
        setDropTarget(nullptr);
        autoScrollStep = 0;
        return true;
    default:
        return false;
    }
}

bool TreeControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    switch (eventId) {
    case UIA::EventId::timer:
        if (autoScrollStep != 0) {
            const int32_t before = scrollY;
            scrollTo(scrollX, scrollY + autoScrollStep, false);
            // An unchanged position means the end of the content is reached, so the scrolling ends
            // by itself.
            if (scrollY == before) autoScrollStep = 0;
            redraw();
        }
        return ScrollablePaneControl::handleEvent(eventId, data);
    case UIA::EventId::dragOver:
    case UIA::EventId::drop:
    case UIA::EventId::dragLeave:
        return handleDrag(eventId, data);
    case UIA::EventId::mouseLeave:
        autoScrollStep = 0;
        dragArmed = false;
        pressPoint = {};
        setDropTarget(nullptr);
        ScrollablePaneControl::handleEvent(eventId, data);
        return false;
    default:
        break;
    }
    // The pane goes first: what it handles, such as its bars, must not also reach the rows
    // underneath.
    if (ScrollablePaneControl::handleEvent(eventId, data)) return true;
    if (data == nullptr) return false;
    if (eventId == UIA::EventId::mouseButton) return handleButton(*static_cast<UIA::MouseEventData*>(data));
    if (eventId == UIA::EventId::mouseMove && dragArmed) {
        const auto* mouse = static_cast<UIA::MouseEventData*>(data);
        const bool thresholdSet = !(dragThreshold == Point{0, 0});
        // Both axes must stay within the threshold for the drag to wait. With {4, 4} and a press
        // at (10, 10), a move to (14, 12) waits and one to (15, 10) starts it. A threshold of {0,
        // 0} starts on the first move.
        if (thresholdSet && std::abs(mouse->x - pressPoint.x) <= dragThreshold.x &&
            std::abs(mouse->y - pressPoint.y) <= dragThreshold.y)
            return true;
        // Disarmed before the event, so one press starts at most one drag.
        dragArmed = false;
        notify(TreeEvent::dragStarts, eventId, data, 0, 0, nullptr);
        return true;
    }
    return false;
}

// ---- attaching and the record ----------------------------------------------------------------------------

void TreeControl::setOwner(Form* form) {
    ScrollablePaneControl::setOwner(form);
    if (form == nullptr) return;
    PictureManager* pictures = form->pictureManager();
    rowItem.acquireResources(pictures, form->fontManager(), 0);
    backgroundItem.loadPicture(pictures, 0);
    // Acquired only while no picture is held, so a repeated call takes no second one that
    // clearOwner would not release.
    if (iconPictureId != 0 && iconPicture == nullptr && pictures != nullptr)
        iconPicture = pictures->acquire(iconPictureId, 0);
    // A height of 0 means not set. It is worked out after the icon is loaded: a frame 24 high
    // gives 24, no icon gives 10.
    if (rowHeight == 0) rowHeight = std::max(10, iconPicture != nullptr ? iconPicture->frameHeight() : 0);
    if (!subscribedTimer) {
        subscribeTimer(autoScrollTimerId, 0);
        subscribedTimer = true;
    }
    invalidate(0);
}

// Everything is given back before the base class lets go of the owner, because the picture and
// font managers are reached through it.
void TreeControl::clearOwner() {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    if (subscribedTimer) {
        unsubscribeTimer(autoScrollTimerId);
        subscribedTimer = false;
    }
    if (iconPicture != nullptr && pictures != nullptr) pictures->release(iconPictureId);
    // Reset even when there was no manager to release it to, so that a later setOwner loads the
    // picture again.
    iconPicture = nullptr;
    backgroundItem.releasePicture(pictures);
    rowItem.releaseResources(pictures, owner != nullptr ? owner->fontManager() : nullptr);
    ScrollablePaneControl::clearOwner();
}

bool TreeControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    // Checked before the version is judged, so that a record cut short is a plain failure and not
    // a fatal error.
    if (stream.hasFailed()) return false;
    if (version > treeRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Tree control resource version!");
    // A version 1 record ends here, and the control keeps the values it already has.
    if (version >= 2) {
        multipleSelection = stream.readUInt8() != 0;
        rowSpacing = stream.readInt32();
        iconGap = stream.readInt32();
        indent = stream.readInt32();
        iconPictureId = stream.readUInt32();
    }
    if (version >= 2 && version <= 4) {
        const uint32_t background = stream.readUInt32();
        backgroundItem.setColour(background);
        // Any alpha above 0 makes a solid panel: 0x01000000 does, 0x00FFFFFF does not.
        backgroundItem.setKind(background > 0x00FFFFFFu ? DETAIL::PanelItem::SolidPanel
                                                        : DETAIL::PanelItem::NoPanel);
        const uint32_t rowColour = stream.readUInt32();
        rowItem.setColour(rowColour);
        setPartsColour(rowColour);
        rowItem.selectionColour = stream.readUInt32();
        // Read and dropped, here and in the next lines, to keep the stream in step with the fields
        // that follow.
        stream.readUInt32();
        if (version == 4) stream.readUInt8();
        if (version >= 3) {
            stream.readUInt32();
            rowItem.font.id = stream.readUInt32();
        }
        rowItem.marginLeft = rowItem.marginRight = rowItem.marginTop = rowItem.marginBottom = 1;
        // These versions hold no row height; 0 lets setOwner derive one from the icon.
        rowHeight = 0;
    }
    if (version >= 5) {
        // A stored 0xFFFFFFFF becomes -1 here; the limits below raise it to 0, and setOwner then
        // derives the height.
        rowHeight = static_cast<int32_t>(stream.readUInt32());
        if (!rowItem.readFromResource(stream)) return false;
        if (!backgroundItem.readFromResource(stream)) return false;
    }
    if (version == 6 && !ScrollablePane::readFromResource(stream)) return false;
    // Sizes from outside bytes stay within what a screen can show, so that no row arithmetic overflows.
    for (int32_t* size : {&rowSpacing, &iconGap, &indent, &rowHeight})
        *size = std::clamp(*size, 0, maxRecordSize);
    return !stream.hasFailed();
}

// The order of fields must match what readFromResource expects for the newest version. Once the
// control has had an owner, the height written is the derived one, not 0.
bool TreeControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(treeRecordVersion);
    stream.writeUInt8(multipleSelection ? 1 : 0);
    stream.writeInt32(rowSpacing);
    stream.writeInt32(iconGap);
    stream.writeInt32(indent);
    stream.writeUInt32(iconPictureId);
    stream.writeUInt32(static_cast<uint32_t>(rowHeight));
    if (!rowItem.writeToResource(stream) || !backgroundItem.writeToResource(stream)) return false;
    if (!ScrollablePane::writeToResource(stream)) return false;
    return !stream.hasFailed();
}

} // namespace OV::ZGL
