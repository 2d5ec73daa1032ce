// A set of pixels held as non-overlapping rectangles, for invalid areas, clipping and hit tests of
// the user interface. One thread at a time uses a region; its nodes come from the shared region-node
// pool, which guards itself.
#pragma once

#include "gp/Rect_GP.h"

#include <cstddef>
#include <cstdint>

namespace OV::GP {
class Region;
}

namespace OV::ZGL {
// Frees the region's nodes and makes it exactly the rectangle (zero bounds when it is empty).
void setRegionToRect(GP::Region& region, const GP::Rect& rect);
} // namespace OV::ZGL

namespace OV::GP {

// A region is empty (no nodes, empty bounds), simple (no nodes, or one node equal to the bounds: the
// region is the bounds) or banded: nodes sorted by top, then left; nodes of equal top form a band and
// share its bottom; rectangles of a band neither overlap nor touch; bands do not overlap; the bounds
// are the smallest rectangle holding all nodes.
class Region {
public:
    struct Node {
        Node* prev;
        Node* next;
        Rect rect;
    };

    // Results of classifyRect.
    static constexpr std::int32_t rectInside = 0;
    static constexpr std::int32_t rectOutside = 1;
    static constexpr std::int32_t rectPartlyInside = 2;

    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    ~Region();

    // Frees all nodes; the bounds stay.
    void clear();
    void addRect(const Rect& rect);
    // this = a ∪ b, a ∩ b, a − b; this may be either operand. Throws std::bad_alloc when the pool
    // cannot supply a node, leaving a partial result.
    void unite(const Region& a, const Region& b);
    void intersect(const Region& a, const Region& b);
    void subtract(const Region& a, const Region& b);
    // Cuts the region down to its part inside the rectangle; an empty rectangle empties it.
    void intersectRect(const Rect& rect);
    // Reuses the destination's nodes.
    void copyTo(Region& destination) const;
    // The source is left empty with zero bounds.
    void moveFrom(Region& source);
    void translate(std::int32_t dx, std::int32_t dy);
    std::int32_t classifyRect(const Rect& rect) const;
    void recomputeBounds();
    // a is non-empty and b lies inside a.
    static bool contains(const Rect& a, const Rect& b);
    void removeNode(Node* node);
    static void freeNode(Node* node);

    const Rect& getBounds() const { return bounds; }
    const Node* getHead() const { return head; }
    const Node* getTail() const { return tail; }
    std::size_t getCount() const { return count; }
    bool isEmpty() const { return !head && bounds.isEmpty(); }
    bool isSimple() const { return head == tail && !bounds.isEmpty() && (!head || head->rect == bounds); }

private:
    friend void ZGL::setRegionToRect(GP::Region& region, const GP::Rect& rect);
    enum class Operation { unite, intersect, subtract };

    void runOperation(const Region& a, const Region& b, Operation operation);
    void bandedOperation(const Region& a, const Region& b, Operation operation);
    void appendBand(const Node* first, const Node* end, std::int32_t top, std::int32_t bottom);
    void overlapBands(Operation operation, const Node* a, const Node* aEnd, const Node* b, const Node* bEnd,
                      std::int32_t top, std::int32_t bottom);
    Node* coalesce(Node* previousBand, Node* lastBefore);
    void insertRect(const Rect& rect);
    Node* mergeInterval(Node* band, Node* bandEnd, std::int32_t left, std::int32_t right);
    Node* insertBefore(Node* position, const Rect& rect);
    void append(const Rect& rect) { insertBefore(nullptr, rect); }
    void makeEmpty();

    Node* head = nullptr;
    Node* tail = nullptr;
    std::size_t count = 0;
    Rect bounds;
};

} // namespace OV::GP
