// Region set operations band by band, and in-place insertion of one rectangle.
#include "gp/Region_GP.h"

#include "gp/RegularAllocator_GP.h"

#include <algorithm>
#include <new>

namespace OV::ZGL {

// Computes union, intersection and difference of pixel regions whose rectangles form a doubly
// linked list sorted into horizontal bands. The set functions settle many simple cases from the
// bounds, then go through runOperation to bandedOperation, which sweeps both lists downwards;
// overlapBands combines the intervals of a shared strip, coalesce joins equal neighbouring bands,
// and recomputeBounds rebuilds the box at the end. addRect instead edits the list in place through
// insertRect and mergeInterval. Nodes come from one shared pool, so moveFrom can hand a list to
// another region without copying.
void setRegionToRect(GP::Region& region, const GP::Rect& rect) {
    region.clear();
    region.bounds = rect.isEmpty() ? GP::Rect{} : rect;
}

} // namespace OV::ZGL

namespace OV::GP {

namespace {

static_assert(sizeof(Region::Node) == 32, "region nodes are the pool's 32-byte elements");

using Node = Region::Node;

// The first node after node's band.
template <typename N> N* bandEnd(N* node) {
    N* n = node->next;
    while (n && n->rect.top == node->rect.top)
        n = n->next;
    return n;
}

// A region takes part in an operation as its node list, or as one rectangle equal to its bounds.
struct Operand {
    // A simple region may hold no nodes, so its bounds are wrapped in a node with null links and
    // the sweep needs no special case. The callers rule out empty regions first.
    explicit Operand(const Region& region) : single{nullptr, nullptr, region.getBounds()} {
        first = region.getHead() ? region.getHead() : &single;
    }
    // first may point at this object's own single, so a copy would keep pointing into the object
    // it was copied from.
    Operand(const Operand&) = delete;
    Node single;
    const Node* first;
};

// Compares left and right edges alone, so bands at different heights can match; both ranges must
// run out together.
bool sameIntervals(const Node* a, const Node* aEnd, const Node* b, const Node* bEnd) {
    for (; a != aEnd && b != bEnd; a = a->next, b = b->next)
        if (a->rect.left != b->rect.left || a->rect.right != b->rect.right) return false;
    return a == aEnd && b == bEnd;
}

} // namespace

Region::~Region() {
    clear();
}

void Region::freeNode(Node* node) {
    DA::RegularAllocator::regionNodePool().deallocate(node);
}

// A cleared region whose bounds are non-empty reads as one solid rectangle, so callers that want
// something else set the bounds afterwards.
void Region::clear() {
    for (Node* n = head; n;) {
        Node* next = n->next;
        freeNode(n);
        n = next;
    }
    head = tail = nullptr;
    count = 0;
}

void Region::makeEmpty() {
    clear();
    bounds = Rect{};
}

// A null position appends at the tail. Memory is obtained before any link changes, so a failed
// allocation leaves the list as it was.
Node* Region::insertBefore(Node* position, const Rect& rect) {
    void* memory = DA::RegularAllocator::regionNodePool().allocate(sizeof(Node));
    Node* prev = position ? position->prev : tail;
    Node* node = new (memory) Node{prev, position, rect};
    (prev ? prev->next : head) = node;
    (position ? position->prev : tail) = node;
    ++count;
    return node;
}

// Does not adjust the bounds; a caller that takes covered area away must do that itself.
void Region::removeNode(Node* node) {
    (node->prev ? node->prev->next : head) = node->next;
    (node->next ? node->next->prev : tail) = node->prev;
    freeNode(node);
    --count;
}

bool Region::contains(const Rect& a, const Rect& b) {
    return !a.isEmpty() && b.left >= a.left && b.right <= a.right && b.top >= a.top && b.bottom <= a.bottom;
}

// Without nodes, non-empty bounds are the region itself and must survive. With nodes, sorting
// gives top and bottom from head and tail, but the left and right extremes can sit in any band,
// hence the walk.
void Region::recomputeBounds() {
    if (!head) {
        if (bounds.isEmpty()) bounds = Rect{};
        return;
    }
    Rect r{head->rect.left, head->rect.top, head->rect.right, tail->rect.bottom};
    for (const Node* n = head->next; n; n = n->next) {
        r.left = std::min(r.left, n->rect.left);
        r.right = std::max(r.right, n->rect.right);
    }
    bounds = r;
}

void Region::copyTo(Region& destination) const {
    if (&destination == this) return;
    if (!head || isSimple()) {
        destination.clear();
        destination.bounds = bounds;
        return;
    }
    Node* d = destination.head;
    for (const Node* s = head; s; s = s->next) {
        if (d) {
            d->rect = s->rect;
            d = d->next;
        } else {
            destination.append(s->rect);
        }
    }
    while (d) {
        Node* next = d->next;
        destination.removeNode(d);
        d = next;
    }
    destination.bounds = bounds;
}

void Region::moveFrom(Region& source) {
    if (&source == this) return;
    // The old nodes must go back to the pool before head is overwritten, or nothing would point to
    // them any more.
    clear();
    head = source.head;
    tail = source.tail;
    count = source.count;
    bounds = source.bounds;
    source.head = source.tail = nullptr;
    source.count = 0;
    source.bounds = Rect{};
}

void Region::translate(std::int32_t dx, std::int32_t dy) {
    if (isEmpty()) return;
    auto move = [dx, dy](Rect& r) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    // Bounds and nodes move together, since isSimple compares a single node with the bounds.
    move(bounds);
    for (Node* n = head; n; n = n->next)
        move(n->rect);
}

void Region::unite(const Region& a, const Region& b) {
    if (&a == &b || b.isEmpty()) {
        a.copyTo(*this);
        return;
    }
    if (a.isEmpty()) {
        b.copyTo(*this);
        return;
    }
    // Only a simple region is sure to fill its bounds; a banded one may have holes, so lying
    // inside its bounds proves nothing.
    if (a.isSimple() && contains(a.bounds, b.bounds)) {
        a.copyTo(*this);
        return;
    }
    if (b.isSimple() && contains(b.bounds, a.bounds)) {
        b.copyTo(*this);
        return;
    }
    runOperation(a, b, Operation::unite);
}

void Region::intersectRect(const Rect& rect) {
    Region cut;
    cut.addRect(rect);
    intersect(*this, cut);
}

void Region::intersect(const Region& a, const Region& b) {
    if (a.isEmpty() || b.isEmpty() || !a.bounds.overlaps(b.bounds)) {
        makeEmpty();
        return;
    }
    if (&a == &b) {
        a.copyTo(*this);
        return;
    }
    if (a.isSimple() && b.isSimple()) {
        const Rect r{std::max(a.bounds.left, b.bounds.left), std::max(a.bounds.top, b.bounds.top),
                     std::min(a.bounds.right, b.bounds.right), std::min(a.bounds.bottom, b.bounds.bottom)};
        ZGL::setRegionToRect(*this, r);
        return;
    }
    if (a.isSimple() && contains(a.bounds, b.bounds)) {
        b.copyTo(*this);
        return;
    }
    if (b.isSimple() && contains(b.bounds, a.bounds)) {
        a.copyTo(*this);
        return;
    }
    runOperation(a, b, Operation::intersect);
}

// Without overlapping bounds nothing can be removed and a is the result; the test also keeps empty
// operands away from the sweep.
void Region::subtract(const Region& a, const Region& b) {
    if (!a.isEmpty() && !b.isEmpty() && a.bounds.overlaps(b.bounds))
        runOperation(a, b, Operation::subtract);
    else
        a.copyTo(*this);
}

void Region::runOperation(const Region& a, const Region& b, Operation operation) {
    // When the result is also an operand, makeEmpty would destroy the input, so the sweep fills a
    // temporary whose nodes are then taken over.
    if (this == &a || this == &b) {
        Region result;
        result.bandedOperation(a, b, operation);
        result.recomputeBounds();
        moveFrom(result);
        return;
    }
    makeEmpty();
    bandedOperation(a, b, operation);
    recomputeBounds();
}

void Region::appendBand(const Node* first, const Node* end, std::int32_t top, std::int32_t bottom) {
    for (const Node* n = first; n != end; n = n->next)
        append({n->rect.left, top, n->rect.right, bottom});
}

// Merges the band appended after lastBefore into previousBand when the two touch vertically and hold
// the same intervals; answers the band that is now last.
Node* Region::coalesce(Node* previousBand, Node* lastBefore) {
    // A null lastBefore means the list was empty before this band, which therefore starts at the
    // head. If overlapBands produced nothing, newBand is null and the earlier band stays the
    // candidate.
    Node* newBand = lastBefore ? lastBefore->next : head;
    if (!newBand) return previousBand;
    if (!previousBand || newBand->rect.top != previousBand->rect.bottom ||
        !sameIntervals(previousBand, newBand, newBand, nullptr))
        return newBand;
    // The upper band is stretched before the lower one is deleted, because the new bottom is read
    // from it: 0..10 and 10..20 with equal intervals become 0..20.
    for (Node* n = previousBand; n != newBand; n = n->next)
        n->rect.bottom = newBand->rect.bottom;
    while (newBand) {
        Node* next = newBand->next;
        removeNode(newBand);
        newBand = next;
    }
    return previousBand;
}

// Walks both lists downwards, with ybot marking how far the output is decided. Uniting (0,0,10,10)
// with (5,5,15,15): the strip above b gives (0,0,10,5), the shared strip 5..10 gives (0,5,15,10),
// a ends, and the rest of b from ybot gives (5,10,15,15). Both operands must be non-empty, and
// neither may be this region.
void Region::bandedOperation(const Region& regionA, const Region& regionB, Operation operation) {
    const bool keepA = operation != Operation::intersect;
    const bool keepB = operation == Operation::unite;
    const Operand operandA(regionA);
    const Operand operandB(regionB);
    const Node* a = operandA.first;
    const Node* b = operandB.first;
    Node* previousBand = nullptr;
    std::int32_t ybot = std::min(a->rect.top, b->rect.top);

    while (a && b) {
        const Node* aEnd = bandEnd(a);
        const Node* bEnd = bandEnd(b);
        std::int32_t ytop;
        if (a->rect.top < b->rect.top) {
            if (keepA) {
                // An earlier round may have handled the upper part of this band, so the strip
                // starts at ybot if that lies further down.
                const std::int32_t top = std::max(a->rect.top, ybot);
                const std::int32_t bottom = std::min(a->rect.bottom, b->rect.top);
                if (top < bottom) {
                    Node* mark = tail;
                    appendBand(a, aEnd, top, bottom);
                    previousBand = coalesce(previousBand, mark);
                }
            }
            ytop = b->rect.top;
        } else if (b->rect.top < a->rect.top) {
            if (keepB) {
                const std::int32_t top = std::max(b->rect.top, ybot);
                const std::int32_t bottom = std::min(b->rect.bottom, a->rect.top);
                if (top < bottom) {
                    Node* mark = tail;
                    appendBand(b, bEnd, top, bottom);
                    previousBand = coalesce(previousBand, mark);
                }
            }
            ytop = a->rect.top;
        } else {
            ytop = a->rect.top;
        }

        ybot = std::min(a->rect.bottom, b->rect.bottom);
        // The strip is empty when one band ends before the other begins: for 0..10 and 20..30,
        // ytop is 20 and ybot 10.
        if (ybot > ytop) {
            Node* mark = tail;
            overlapBands(operation, a, aEnd, b, bEnd, ytop, ybot);
            previousBand = coalesce(previousBand, mark);
        }
        // A band reaching below ybot stays current, and its remainder meets the other list's next
        // band in the following round.
        const bool aDone = a->rect.bottom == ybot;
        const bool bDone = b->rect.bottom == ybot;
        if (aDone) a = aEnd;
        if (bDone) b = bEnd;
    }

    const Node* rest = nullptr;
    if (a && keepA)
        rest = a;
    else if (b && keepB)
        rest = b;
    if (!rest) return;
    const Node* restEnd = bandEnd(rest);
    Node* mark = tail;
    // The first leftover band may be partly consumed, so its top is clipped to ybot, and it may
    // continue the last output band. Later ones are appended unchanged.
    appendBand(rest, restEnd, std::max(rest->rect.top, ybot), rest->rect.bottom);
    coalesce(previousBand, mark);
    for (const Node* n = restEnd; n; n = n->next)
        append(n->rect);
}

void Region::overlapBands(Operation operation, const Node* a, const Node* aEnd, const Node* b,
                          const Node* bEnd, std::int32_t top, std::int32_t bottom) {
    switch (operation) {
    case Operation::unite: {
        bool open = false;
        std::int32_t left = 0;
        std::int32_t right = 0;
        while (a != aEnd || b != bEnd) {
            const Node*& from = (b != bEnd && (a == aEnd || b->rect.left <= a->rect.left)) ? b : a;
            const Rect& r = from->rect;
            from = from->next;
            if (!open) {
                open = true;
                left = r.left;
                right = r.right;
            } else if (r.left <= right) {
                // Touching counts as joined: 0..10 and 10..20 give 0..20, which keeps the
                // rectangles of a band from touching.
                right = std::max(right, r.right);
            } else {
                append({left, top, right, bottom});
                left = r.left;
                right = r.right;
            }
        }
        if (open) append({left, top, right, bottom});
        break;
    }
    case Operation::intersect:
        while (a != aEnd && b != bEnd) {
            const std::int32_t left = std::max(a->rect.left, b->rect.left);
            const std::int32_t right = std::min(a->rect.right, b->rect.right);
            if (left < right) append({left, top, right, bottom});
            // The interval that ends first can meet nothing further; the longer one stays for the
            // other row's next interval, and equal ends advance both.
            const bool aEndsHere = a->rect.right == right;
            const bool bEndsHere = b->rect.right == right;
            if (aEndsHere) a = a->next;
            if (bEndsHere) b = b->next;
        }
        break;
    case Operation::subtract: {
        // x is the left edge of what remains of the current a interval. For 0..20 minus 5..8 and
        // 12..30, 0..5 is emitted and x becomes 8, then 8..12 is emitted and x becomes 30, which
        // ends the interval.
        std::int32_t x = a->rect.left;
        auto nextA = [&] {
            a = a->next;
            if (a != aEnd) x = a->rect.left;
        };
        while (a != aEnd && b != bEnd) {
            if (b->rect.right <= x) {
                b = b->next;
            } else if (b->rect.left <= x) {
                x = b->rect.right;
                // b is kept when it reaches the end of this interval, since it may also cover the
                // start of the next one.
                if (x >= a->rect.right)
                    nextA();
                else
                    b = b->next;
            } else if (b->rect.left < a->rect.right) {
                append({x, top, b->rect.left, bottom});
                x = b->rect.right;
                if (x >= a->rect.right)
                    nextA();
                else
                    b = b->next;
            } else {
                if (x < a->rect.right) append({x, top, a->rect.right, bottom});
                nextA();
            }
        }
        while (a != aEnd) {
            append({x, top, a->rect.right, bottom});
            nextA();
        }
        break;
    }
    }
}

// Scans downwards with y as the first row of r not yet dealt with, and stops once both a covered
// and an uncovered part are known.
std::int32_t Region::classifyRect(const Rect& r) const {
    if (isEmpty() || r.isEmpty() || !r.overlaps(bounds)) return rectOutside;
    if (isSimple()) return contains(bounds, r) ? rectInside : rectPartlyInside;
    bool partIn = false;
    bool partOut = false;
    std::int32_t y = r.top;
    for (const Node* n = head; n; n = n->next) {
        const Rect& box = n->rect;
        if (box.bottom <= y) continue;
        if (box.top > y) {
            partOut = true;
            if (partIn || box.top >= r.bottom) break;
            y = box.top;
        }
        if (box.right <= r.left) continue;
        if (box.left > r.left) {
            partOut = true;
            if (partIn) break;
        }
        if (box.left < r.right) {
            partIn = true;
            if (partOut) break;
        }
        // Rectangles of a band never touch, so one that ends short of r leaves part of r uncovered.
        if (box.right < r.right) break;
        y = box.bottom;
        if (y >= r.bottom) break;
    }
    if (!partIn) return rectOutside;
    // An exit after finding both parts leaves y above r.bottom, so a hit with y at or past it
    // means full cover.
    return y < r.bottom ? rectPartlyInside : rectInside;
}

void Region::addRect(const Rect& r) {
    if (r.isEmpty()) return;
    if (isEmpty()) {
        ZGL::setRegionToRect(*this, r);
        return;
    }
    if (isSimple()) {
        if (contains(bounds, r)) return;
        if (contains(r, bounds)) {
            ZGL::setRegionToRect(*this, r);
            return;
        }
        // insertRect works on nodes, so a region held as bounds alone first gets its rectangle as
        // a real node.
        if (!head) append(bounds);
    }
    bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
              std::max(bounds.bottom, r.bottom)};
    insertRect(r);
}

// Edits the bands in place; rest is the part of r not yet placed, and its top moves down band by
// band. Adding (5,5,15,15) to the single node (0,0,10,10) splits off (0,0,10,5), widens the lower
// half to (0,5,15,10) and appends (5,10,15,15). The caller has already widened the bounds.
void Region::insertRect(const Rect& r) {
    Rect rest = r;
    Node* previousBand = nullptr;
    Node* band = head;
    while (band) {
        Node* end = bandEnd(band);
        const std::int32_t bandTop = band->rect.top;
        const std::int32_t bandBottom = band->rect.bottom;
        if (bandBottom <= rest.top) {
            previousBand = band;
            band = end;
            continue;
        }

        if (bandTop > rest.top) {
            const std::int32_t partBottom = std::min(rest.bottom, bandTop);
            const bool sameSingle =
                band->next == end && band->rect.left == rest.left && band->rect.right == rest.right;
            // A lone rectangle of the same width right below the gap is extended upwards instead
            // of getting a new band above it; a matching lone band touching from above is absorbed
            // too.
            if (sameSingle && partBottom == bandTop) {
                band->rect.top = rest.top;
                if (previousBand && previousBand->next == band && previousBand->rect.left == rest.left &&
                    previousBand->rect.right == rest.right && previousBand->rect.bottom >= rest.top) {
                    band->rect.top = previousBand->rect.top;
                    removeNode(previousBand);
                    previousBand = nullptr;
                }
            } else {
                previousBand = insertBefore(band, {rest.left, rest.top, rest.right, partBottom});
            }
            rest.top = bandTop;
            if (rest.top >= rest.bottom) return;
        }

        bool covered = false;
        // Rectangles of a band do not touch, so the width is covered only if a single one spans
        // it; the band then stays unsplit.
        for (const Node* n = band; n != end && !covered; n = n->next)
            covered = n->rect.left <= rest.left && n->rect.right >= rest.right;
        if (!covered) {
            // Copies take over the rows above rest with their old intervals, and the originals
            // shrink to start at rest.top. The copies lack the added interval and cannot match the
            // widened band, so previousBand is dropped.
            if (band->rect.top < rest.top) {
                for (Node* n = band; n != end; n = n->next) {
                    insertBefore(band, {n->rect.left, n->rect.top, n->rect.right, rest.top});
                    n->rect.top = rest.top;
                }
                previousBand = nullptr;
            }
            if (band->rect.bottom > rest.bottom) {
                // Copies go behind the band, so the walk over it must not reach them.
                Node* last = end ? end->prev : tail;
                Node* lower = nullptr;
                for (Node* n = band;; n = n->next) {
                    Node* copy =
                        insertBefore(end, {n->rect.left, rest.bottom, n->rect.right, n->rect.bottom});
                    if (!lower) lower = copy;
                    n->rect.bottom = rest.bottom;
                    if (n == last) break;
                }
                end = lower;
            }
            band = mergeInterval(band, end, rest.left, rest.right);
            if (previousBand && previousBand->rect.bottom == band->rect.top &&
                sameIntervals(previousBand, band, band, end)) {
                // Merges with the band above by raising these tops and deleting the upper nodes,
                // so band and end stay valid for the steps below.
                for (Node* n = band; n != end; n = n->next)
                    n->rect.top = previousBand->rect.top;
                while (previousBand != band) {
                    Node* next = previousBand->next;
                    removeNode(previousBand);
                    previousBand = next;
                }
            }
        }

        rest.top = band->rect.bottom;
        if (rest.top >= rest.bottom) return;
        previousBand = band;
        band = end;
    }
    // What is left lies below every band.
    append(rest);
}

// The strict comparisons make touching intervals merge: adding 10..20 to 0..10 and 20..30 leaves
// one 0..30. Returns the band's first node, which is a new one when the interval lands in front.
Node* Region::mergeInterval(Node* band, Node* end, std::int32_t left, std::int32_t right) {
    const std::int32_t top = band->rect.top;
    const std::int32_t bottom = band->rect.bottom;
    for (Node* n = band; n != end; n = n->next) {
        if (n->rect.right < left) continue;
        if (n->rect.left > right) {
            Node* inserted = insertBefore(n, {left, top, right, bottom});
            return n == band ? inserted : band;
        }
        n->rect.left = std::min(n->rect.left, left);
        n->rect.right = std::max(n->rect.right, right);
        for (Node* m = n->next; m != end && m->rect.left <= n->rect.right;) {
            n->rect.right = std::max(n->rect.right, m->rect.right);
            Node* next = m->next;
            removeNode(m);
            m = next;
        }
        return band;
    }
    insertBefore(end, {left, top, right, bottom});
    return band;
}

} // namespace OV::GP
