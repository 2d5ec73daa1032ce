// The tree view on a real window: an XTEST click on a node's icon expands it, a click on a text selects it,
// a double click on a text toggles it, and the rows the server shows follow.
#include "../ZglTestSupport.h"
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

// Drives a TreeControl through XTEST input and checks it at three levels: the node flags, the
// events a listener hears and the dark pixels in the server's picture. SetUp builds two collapsed
// folders with one child each. A click goes from rowAt's coordinates through the X server to
// CountingTree, whose button count tells clickAt when the input has arrived. The test's steps
// build on each other, since each expansion moves the rows below it.
class CountingTree : public TreeControl {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseButton) ++buttons;
        return TreeControl::handleEvent(eventId, data);
    }
    int buttons = 0;
};

struct Heard : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // Mouse button events leave before the cast, so the code below reads the remaining events
        // as TreeControl::EventData.
        if (eventId == TreeEvent::mouseButton) return false;
        const auto* note = static_cast<TreeControl::EventData*>(data);
        events.push_back(std::to_string(eventId) + " " + (note->node != nullptr ? note->node->name : "-"));
        return false;
    }
    std::vector<std::string> events;
};

class TreeWindowXcb : public TESTS::ControlWindow {
protected:
    void SetUp() override {
        ControlWindow::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so it has to be
        // checked here before form is used.
        if (IsSkipped() || HasFatalFailure()) return;
        tree = new CountingTree;
        tree->rect = {10, 10, 210, 190};
        // With the root hidden, row 0 is Folder A and row 1 is Folder B.
        tree->showRoot = false;
        tree->rowHeight = 18;
        tree->backgroundItem.setKind(DETAIL::PanelItem::SolidPanel);
        tree->backgroundItem.setColour(0xFFFFFFFF);
        form.addControl(tree);
        const uint32_t fontId =
            TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000));
        ASSERT_TRUE(tree->setFontId(tree->rowItem.font, static_cast<int32_t>(fontId)));
        folderA = tree->addNode(tree->root(), "Folder A", nullptr, false);
        tree->addNode(folderA, "Inside A", nullptr, false);
        folderB = tree->addNode(tree->root(), "Folder B", nullptr, false);
        tree->addNode(folderB, "Inside B", nullptr, false);
        tree->invalidate(0);
        // Added after the nodes are built, so heard starts with the events of the test's own
        // clicks.
        tree->addListener(&heard);
    }
    // The centre of shown row `row` at x pixels into the content.
    Point rowAt(int32_t row, int32_t x) const {
        return {tree->view.left + x, tree->view.top + row * tree->rowPitch() + tree->rowHeight / 2};
    }
    void clickAt(Point p, int clicks = 1) {
        moveTo(p.x, p.y);
        TESTS::processFor(20);
        const int before = tree->buttons;
        for (int i = 0; i < clicks; ++i)
            input.click(1);
        input.sync();
        // A double click arrives as press, release, press, double click, release.
        EXPECT_TRUE(TESTS::processUntil([&] { return tree->buttons >= before + (clicks == 2 ? 5 : 2); }));
        // The long wait after a single click keeps the next press on the same spot from being
        // joined to it as a double click.
        TESTS::processFor(clicks == 2 ? 30 : 400);
    }
    // Dark text pixels in a shown row.
    int32_t inkInRow(const QImage& image, int32_t row) const {
        int32_t ink = 0;
        for (int32_t y = tree->view.top + row * tree->rowPitch();
             y < tree->view.top + (row + 1) * tree->rowPitch(); ++y)
            for (int32_t x = tree->view.left; x < tree->view.left + 120; ++x)
                if ((rgb(image, x, y) & 0xFF) < 0x80) ++ink;
        return ink;
    }

    CountingTree* tree = nullptr;
    TreeControl::Node* folderA = nullptr;
    TreeControl::Node* folderB = nullptr;
    Heard heard;
};

TEST_F(TreeWindowXcb, IconClicksExpandTextClicksSelectAndDoubleClicksToggle) {
    QImage image = shot("tree-collapsed");
    EXPECT_GT(inkInRow(image, 1), 10) << "Folder B on the second row";
    EXPECT_EQ(inkInRow(image, 2), 0) << "nothing below";

    clickAt(rowAt(0, 8 + 5));
    EXPECT_TRUE(folderA->expanded);
    EXPECT_FALSE(folderA->selected);
    image = shot("tree-expanded");
    EXPECT_GT(inkInRow(image, 2), 10) << "Folder B moved down under Inside A";

    // The rows are now Folder A, Inside A, Folder B, so Folder B is at row 2 and no longer at row
    // 1.
    clickAt(rowAt(2, 60));
    EXPECT_TRUE(folderB->selected);
    clickAt(rowAt(2, 60), 2);
    EXPECT_TRUE(folderB->expanded) << "the double click on the text";
    // The double click adds one toggle and no second 100106, although its first press hits the
    // node that is already selected.
    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"100108 Folder A", "100106 Folder B", "100108 Folder B"}));
    image = shot("tree-both");
    EXPECT_GT(inkInRow(image, 3), 10) << "Inside B shown";
}

} // namespace
} // namespace OV::ZGL
