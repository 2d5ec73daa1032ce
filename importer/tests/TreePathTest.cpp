// Object paths on a small test graph: building, interning, resolving, rebasing and the stream
// form, and the "no path" of objects that cannot be reached.
#include "VariableTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using GP::IStorage;
using GP::MemoryStream;
using GP::Stream;

// A layer with sub-layers (kind 0), destinations (kind 7) and variables (kinds 3 and 4).
class TestNode : public TreePathSection {
public:
    // Sets a raw back pointer and does not enter the new node in the parent's lists; addChild and
    // addDestination do that. The owner gets its section before init, so variables added to it
    // later report this node as their parent section.
    explicit TestNode(TestNode* parent = nullptr) : parent(parent) {
        owner.section = this;
        owner.init();
    }
    // The body runs before the members are destroyed, so the owner is taken down while the
    // children and destinations still exist.
    ~TestNode() override { owner.deinit(); }

    // The list owns the child and the returned pointer is borrowed. The position in the list is
    // the index of the child's path step.
    TestNode* addChild() {
        children.push_back(std::make_unique<TestNode>(this));
        return children.back().get();
    }
    // The constructor leaves the kind at eSectionLayer, so it is changed here. Without that,
    // indexOfChild would search the children for this node and miss it.
    TestNode* addDestination() {
        destinations.push_back(std::make_unique<TestNode>(this));
        destinations.back()->kind = eSectionDestination;
        return destinations.back().get();
    }

    std::int32_t sectionKind() const override { return kind; }
    TreePathSection* parentSection() const override { return parent; }
    // The child's own kind picks the list and the match is by address. A node missing from its
    // list is not reported as index 0 here but falls through to the owner's variable lookup.
    std::uint64_t indexOfChild(const TreePathSection* child) const override {
        const auto& list = child->sectionKind() == eSectionDestination ? destinations : children;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == child) return i;
        // Parameters and properties are in neither list. Their index comes from the owner and is
        // the variable's id, not a position.
        return owner.variableIndexOfChild(child);
    }
    // The reverse of indexOfChild. An index at or past the end of a list gives null, which is how
    // a stale path ends without an object.
    TreePathSection* childSection(std::int32_t childKind, std::uint64_t index) const override {
        if (childKind == eSectionLayer) return index < children.size() ? children[index].get() : nullptr;
        if (childKind == eSectionDestination)
            return index < destinations.size() ? destinations[index].get() : nullptr;
        return owner.variableChildSection(childKind, index);
    }

    // Not owning. It may name a parent whose lists do not hold this node, as with the detached
    // node in StepsPastTheEndAndNoPathResolveToNull.
    TestNode* parent;
    std::int32_t kind = eSectionLayer;
    std::vector<std::unique_ptr<TestNode>> children;
    std::vector<std::unique_ptr<TestNode>> destinations;
    TESTING::TestOwner owner;
};

class TreePathFixture : public ::testing::Test {
protected:
    // The registry has to exist before a path is made. The graph is root, a, b, and below b the
    // siblings c (index 0) and d (index 1), so c and d are three steps from the root.
    void SetUp() override {
        createPathRegistry();
        a = root.addChild();
        b = a->addChild();
        c = b->addChild();
        d = b->addChild();
        ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 64));
    }
    // Runs while the graph members are still alive. Node pointers a test obtained are not to be
    // used after this.
    void TearDown() override { destroyPathRegistry(); }

    TreePathNode* top() const { return registryRoot.load(); }

    // Declared before root, so it is constructed first and destroyed last and covers the init and
    // deinit of each node's owner.
    TESTING::OwnerThreadScope thread;
    TestNode root;
    TestNode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    MemoryStream stream;
};

TEST_F(TreePathFixture, TheRootIsTheEmptyPathWrittenAsOneZero) {
    TreePathNode* empty = makeTreePath(&root, &root);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty, top());
    EXPECT_EQ(empty->depth(), 0);
    EXPECT_EQ(TreePath::resolve(&root, empty), &root);
    // A default-constructed path already points at the registry's root node, so the registry must
    // exist by then.
    EXPECT_EQ(TreePath().node, top());
    EXPECT_TRUE(writeTreePath(stream, empty));
    // Four bytes are the step count alone; the empty path has no steps after it.
    EXPECT_EQ(stream.memoryStorage.getPosition(), 4u);
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(stream.readInt32(), 0);
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(readTreePath(stream), top());
}

TEST_F(TreePathFixture, PathsAreInternedAndShareTheirPrefixes) {
    TreePathNode* toC = makeTreePath(c, &root);
    ASSERT_NE(toC, nullptr);
    // The same object and root give the same node, so comparing pointers is enough to compare
    // paths.
    EXPECT_EQ(makeTreePath(c, &root), toC);
    TreePathNode* toD = makeTreePath(d, &root);
    EXPECT_NE(toD, toC);
    EXPECT_EQ(toD->parent, toC->parent);
    EXPECT_EQ(toC->parent, makeTreePath(b, &root));
    EXPECT_EQ(toC->depth(), 3);
    EXPECT_EQ(toC->kind, eSectionLayer);
    EXPECT_EQ(toC->index, 0u);
    EXPECT_EQ(toD->index, 1u);
    EXPECT_EQ(TreePath::resolve(&root, toD), d);
    // Relative to a layer on the way.
    TreePathNode* fromA = makeTreePath(d, a);
    // Counted from a, the steps are b and d, so the depth is 2 instead of 3.
    EXPECT_EQ(fromA->depth(), 2);
    EXPECT_EQ(TreePath::resolve(a, fromA), d);

    // The count is read and changed by the call. It numbers steps from zero at the top: 1 picks
    // the second step, b, and leaves -1. With 5, the three steps of the path run out first, so the
    // node itself comes back and 5 - 3 = 2 is left over.
    int count = 1;
    EXPECT_EQ(toC->ancestorAt(count), toC->parent);
    EXPECT_EQ(count, -1);
    count = 5;
    EXPECT_EQ(toC->ancestorAt(count), toC);
    EXPECT_EQ(count, 2);
}

TEST_F(TreePathFixture, StepsPastTheEndAndNoPathResolveToNull) {
    TestNode* first = c->addDestination();
    TestNode* second = c->addDestination();
    TreePathNode* toSecond = makeTreePath(second, &root);
    EXPECT_EQ(toSecond->kind, eSectionDestination);
    EXPECT_EQ(TreePath::resolve(&root, toSecond), second);
    // A node can be made for a step that no object fills. With two destinations, index 2 is past
    // the end and resolving gives null.
    EXPECT_EQ(TreePath::resolve(&root, toSecond->parent->child(eSectionDestination, 2)), nullptr);
    // Resolution follows the current objects: the index now names the other destination, or
    // nothing once the list is shorter.
    c->destinations.erase(c->destinations.begin());
    EXPECT_EQ(TreePath::resolve(&root, toSecond), nullptr);
    EXPECT_EQ(TreePath::resolve(&root, makeTreePath(second, &root)->parent->child(eSectionDestination, 0)),
              second);
    (void)first;

    // No path: an object outside the root, and one its owner no longer holds (which must not
    // become the owner's first child).
    EXPECT_EQ(makeTreePath(a, d), nullptr);
    // Has b as its parent but is in neither of b's lists, so the walk up finds no index for it and
    // no path is made.
    TestNode detached(b);
    EXPECT_EQ(makeTreePath(&detached, &root), nullptr);
    EXPECT_EQ(TreePath::resolve(&root, nullptr), nullptr);
    // A missing path is refused before a byte is written, so the position stays at 0 and it cannot
    // be mistaken for the empty path's zero count.
    EXPECT_FALSE(writeTreePath(stream, nullptr));
    EXPECT_EQ(stream.memoryStorage.getPosition(), 0u);
    AbsolutePath<TestNode> path;
    path.assign(&detached, &root);
    EXPECT_EQ(path.node, nullptr);
    EXPECT_EQ(path.get(), nullptr);
}

TEST_F(TreePathFixture, ParametersAndPropertiesAreStepsByTheirIds) {
    const FloatVariablePropertiesMinMaxDef range(0.0f, 1.0f, 0.5f);
    auto* gain = new SimpleParameter<float>(range);
    gain->setId(OV::GP::fourCC("gain"));
    // The owner has a parameter part and a property part, each with its own addVariable, so the
    // call names the part it means.
    b->owner.ParameterOwner::addVariable(gain);
    auto* name = new SimplePropertyFinal<float>(range);
    name->setId(1000003);
    b->owner.PropertyOwner::addVariable(name);
    EXPECT_EQ(gain->parentSection(), b);

    AbsolutePath<ParameterBase> toGain;
    toGain.assign(gain, &root);
    ASSERT_NE(toGain.node, nullptr);
    EXPECT_EQ(toGain.node->kind, eSectionParameter);
    EXPECT_EQ(toGain.node->index, OV::GP::fourCC("gain"));
    EXPECT_EQ(toGain.get(), gain);
    TreePathNode* toName = makeTreePath(name, &root);
    EXPECT_EQ(toName->kind, eSectionProperty);
    EXPECT_EQ(TreePath::resolve(&root, toName), name);
    // The path leads to a property while the type asks for a parameter. The object is found, but
    // get gives null because the type does not fit.
    AbsolutePath<ParameterBase> wrongType;
    wrongType.node = toName;
    wrongType.root = &root;
    EXPECT_EQ(wrongType.get(), nullptr);

    // Written as kind and id, read back to the same node.
    EXPECT_TRUE(writeTreePath(stream, toGain.node));
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(readTreePath(stream), toGain.node);

    // The node stays in the registry, but b no longer has a variable with that id, so the same
    // path now resolves to null.
    b->owner.ParameterOwner::unregisterAll();
    EXPECT_EQ(toGain.get(), nullptr);
}

TEST_F(TreePathFixture, IndicesAreWrittenAsTheirLow32Bits) {
    // Both byte orders must give the same values and the same length when written and read with
    // one setting.
    for (const std::int32_t order : {Stream::AsStored, Stream::Reversed}) {
        MemoryStream local;
        ASSERT_TRUE(local.memoryStorage.open(IStorage::ModeReadWrite, 0, 64));
        local.setByteOrder(order);
        TreePathNode* wide = top()->child(eSectionLayer, 1)->child(eSectionTrack, 0x100000005ull);
        EXPECT_TRUE(writeTreePath(local, wide));
        // Four bytes of count, then four of kind and four of index for each of the two steps: 20
        // bytes.
        EXPECT_EQ(local.memoryStorage.getPosition(), 4u + 2 * 8u);
        local.memoryStorage.seek64(0, 0);
        EXPECT_EQ(local.readUInt32(), 2u);
        EXPECT_EQ(local.readInt32(), eSectionLayer);
        EXPECT_EQ(local.readUInt32(), 1u);
        EXPECT_EQ(local.readInt32(), eSectionTrack);
        EXPECT_EQ(local.readUInt32(), 5u);
        local.memoryStorage.seek64(0, 0);
        TreePathNode* back = readTreePath(local);
        // 0x100000005 keeps its low 32 bits, 5, so the path read back is the node for index 5 and
        // not the wide one that was written.
        EXPECT_EQ(back, top()->child(eSectionLayer, 1)->child(eSectionTrack, 5));
    }
    // A cut path interns nothing.
    const std::uint8_t bytes[] = {2, 0, 0, 0, 0, 0, 0, 0};
    // The eight bytes hold a count and one kind but no index, so reading runs out inside the first
    // step and gives null.
    MemoryStream cut;
    ASSERT_TRUE(cut.memoryStorage.openBuffer(IStorage::ModeRead, bytes, sizeof bytes));
    EXPECT_EQ(readTreePath(cut), nullptr);
}

TEST_F(TreePathFixture, RebaseStartsAtTheAncestorsOwnStep) {
    TreePathNode* toC = makeTreePath(c, &root);
    TreePathNode* toB = makeTreePath(b, &root);
    // The path to c is a, b, c. Rebased on b it keeps b's own step and becomes b, c, so it has
    // depth 2 and resolves from a, the parent of b, not from b itself.
    TreePathNode* rebased = toC->rebase(toB);
    ASSERT_NE(rebased, nullptr);
    EXPECT_EQ(rebased->depth(), 2);
    EXPECT_EQ(rebased, top()->child(toB->kind, toB->index)->child(toC->kind, toC->index));
    EXPECT_EQ(TreePath::resolve(a, rebased), c);
    EXPECT_EQ(toB->rebase(toB), top()->child(toB->kind, toB->index));
    EXPECT_EQ(toB->rebase(toC), nullptr) << "an ancestor off the path";
}

TEST(TreePathThreads, ConcurrentChildLookupsAllResolve) {
    createPathRegistry();
    TreePathNode* base = registryRoot.load()->child(0, 42);
    // Sized before the threads start. Each thread appends to its own inner list, so the lists need
    // no lock.
    std::vector<std::vector<TreePathNode*>> found(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < found.size(); ++t)
        threads.emplace_back([&, t] {
            // The four threads ask for the same 200 keys, so they compete to create the same nodes
            // below base. The kinds run through 0 to 13, and the index alone already makes each
            // key distinct.
            for (std::uint64_t i = 0; i < 200; ++i)
                found[t].push_back(base->child(static_cast<std::int32_t>(i % 14), i));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& nodes : found)
        for (std::uint64_t i = 0; i < 200; ++i) {
            // The concurrent results are checked for index and parent; one node per key is
            // asserted below, for lookups after the join.
            EXPECT_EQ(nodes[i]->index, i);
            EXPECT_EQ(nodes[i]->parent, base);
        }
    // Later lookups agree on one node per key.
    for (std::uint64_t i = 0; i < 200; ++i)
        EXPECT_EQ(base->child(static_cast<std::int32_t>(i % 14), i),
                  base->child(static_cast<std::int32_t>(i % 14), i));
    // The joins above come first, because the threads work on nodes that this destroys.
    destroyPathRegistry();
}

} // namespace
} // namespace OV::V2IMPORT
