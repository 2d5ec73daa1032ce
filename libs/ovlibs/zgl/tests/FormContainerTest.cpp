// Form containers, stacked forms, manager containers and the form class registry.
#include "FormTestSupport.h"
#include "zgl/Core/src/Forms/ManagerContainer_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <gtest/gtest.h>

#include <memory>

namespace OV::ZGL {
namespace {

using TESTS::mouseAt;
using TESTS::TestControl;
using TESTS::TestFrame;
using TESTS::TestHost;

// A form of the size with one control over all of it.
struct SizedForm : Form {
    // The control starts at 0,0 and matches the form's size, so any point inside the form hits it
    // and arrives in form coordinates. The form is already open when the constructor ends, so
    // tests can add it to a host straight away.
    SizedForm(int32_t w, int32_t h, int32_t controlId = 1) {
        setSize(w, h);
        control = new TestControl(controlId, {0, 0, w, h});
        addControl(control);
        open();
    }
    TestControl* control;
};

TEST(FormContainerTest, ATickInsideATickDoesNothing) {
    TestHost host;
    SizedForm form(50, 50);
    host.addForm(&form, {0, 0, 50, 50}, true);
    form.control->subscribeTimer(1, 0);
    int nested = 0;
    form.control->hook = [&](uint32_t id, UIA::EventData*) {
        // Each outer tick tries one nested tick, with nested going 0, 1, 2. The limit of 3 also
        // stops the recursion if the host ever lets nested ticks through, so the test would fail
        // on the count instead of never ending.
        if (id == UIA::EventId::timer && nested++ < 3) host.handleEvent(UIA::EventId::timer, nullptr);
        return false;
    };
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(host.handleEvent(UIA::EventId::timer, nullptr));
    // One delivery for each outer tick. A nested tick that got through would push this above 3.
    EXPECT_EQ(form.control->count(UIA::EventId::timer), 3u);
    EXPECT_EQ(host.tickDepth, 0);
    SizedForm hidden(10, 10);
    host.addForm(&hidden, {0, 60, 10, 70}, false);
    // Subscribed just like the first control, so being hidden is what keeps its count at zero.
    hidden.control->subscribeTimer(1, 0);
    host.handleEvent(UIA::EventId::timer, nullptr);
    EXPECT_EQ(hidden.control->count(UIA::EventId::timer), 0u) << "hidden forms get no ticks";
}

TEST(FormContainerTest, FormsTakeTheFramesResourceManager) {
    ResourceManager frameResources, own;
    TestFrame frame;
    frame.resourceManager = &frameResources;
    TestHost withFrame, withoutFrame;
    withFrame.frame = &frame;
    Form a, b, c;
    // Set before the form is added, so that addForm meets a form that already has a manager.
    c.setResourceManager(&own);
    withFrame.addForm(&a, {0, 0, 10, 10}, true);
    withoutFrame.addForm(&b, {0, 0, 10, 10}, true);
    withFrame.addForm(&c, {0, 10, 10, 20}, true);
    EXPECT_EQ(a.resourceManager, &frameResources);
    EXPECT_EQ(b.resourceManager, nullptr);
    EXPECT_EQ(c.resourceManager, &own) << "a form that has one keeps it";
    // A nested container reaches the frame through its parent.
    TestHost inner;
    // The inner host gets no frame of its own, so d can find one only by way of withFrame. The
    // parent is set before d is added, so the chain is complete by then.
    inner.setParent(&withFrame);
    Form d;
    inner.addForm(&d, {0, 0, 5, 5}, true);
    EXPECT_EQ(d.resourceManager, &frameResources);
    EXPECT_EQ(d.frame(), &frame);
}

TEST(FormContainerTest, AddingSizesAndRefusesTheHundredTwentyNinthForm) {
    TestHost host;
    std::vector<std::unique_ptr<Form>> forms;
    for (uint32_t i = 0; i < FormContainer::maxEntries; ++i) {
        forms.push_back(std::make_unique<Form>());
        EXPECT_EQ(host.addFormBelow(forms.back().get(), true), i + 1);
    }
    // Each default form takes 300 by 200 here, so entry 2 starts at 2 * 200 = 400 and ends at 600.
    EXPECT_EQ(host.entries[2].rect, (GP::Rect{0, 400, 300, 600})) << "stacked below the shown ones";
    Form extra;
    // A full container returns its unchanged count, the same value the last successful add gave.
    // The return value alone therefore can't tell a refusal, but the form's null host can.
    EXPECT_EQ(host.addForm(&extra, {0, 0, 10, 10}, true), FormContainer::maxEntries);
    EXPECT_EQ(extra.host, nullptr);
    // The vector still owns the forms, so clear may only drop the entries and must not delete what
    // they point to.
    host.clear();
    EXPECT_EQ(host.count, 0u);

    Form fixed;
    host.addForm(&fixed, {5, 5, 105, 55}, true);
    EXPECT_EQ(fixed.getSize(), (Size{100, 50})) << "the form is asked for the entry's size";
    host.resizeForm(&fixed, 40, 30);
    // Resizing keeps the top left corner: 5 + 40 = 45 and 5 + 30 = 35.
    EXPECT_EQ(host.entries[0].rect, (GP::Rect{5, 5, 45, 35}));
    fixed.setSize(60, 70);
    host.syncFormEntry(&fixed);
    EXPECT_EQ(host.entries[0].rect, (GP::Rect{5, 5, 65, 75})) << "the entry follows the form";
    host.removeForm(&fixed);
    EXPECT_EQ(host.count, 0u);
    // Removal leaves the form's host pointer set, so a non-null host doesn't prove that the form
    // is still an entry.
    EXPECT_EQ(fixed.host, &host);
}

TEST(FormContainerTest, MouseGoesToTheFirstEntryUnderThePointerInItsCoordinates) {
    TestHost host;
    SizedForm first(100, 100, 1), second(100, 100, 2);
    host.addForm(&first, {0, 0, 100, 100}, true);
    host.addForm(&second, {50, 50, 150, 150}, true);
    std::vector<Point> seen;
    for (TestControl* c : {first.control, second.control})
        c->hook = [&seen](uint32_t id, UIA::EventData* d) {
            if (id == UIA::EventId::mouseMove) {
                auto* m = static_cast<UIA::MouseEventData*>(d);
                seen.push_back({m->x, m->y});
            }
            return false;
        };
    UIA::MouseEventData m = mouseAt(70, 70);
    host.handleEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(first.control->count(UIA::EventId::mouseMove), 1u) << "the earlier entry takes the overlap";
    EXPECT_EQ(second.control->count(UIA::EventId::mouseMove), 0u);
    EXPECT_EQ(host.hoverForm, &first);
    m = mouseAt(120, 130);
    host.handleEvent(UIA::EventId::mouseMove, &m);
    ASSERT_EQ(seen.size(), 2u);
    // The second entry starts at 50,50, so 120,130 in the host becomes 70,80 in the form.
    EXPECT_EQ(seen[1], (Point{70, 80}));
    // Callers may send the same struct again, as the capture step below does. If it kept the
    // form's coordinates, that step would see 70,80 instead of 120,130.
    EXPECT_EQ(m.x, 120) << "the point is given back";
    EXPECT_EQ(host.hoverForm, &second);
    EXPECT_EQ(first.control->count(UIA::EventId::mouseLeave), 1u);

    // A capture sends everything to the capturing form.
    first.control->captureMouse();
    EXPECT_EQ(host.captureForm, &first);
    // The point lies outside the first form's 100 by 100 entry but still goes there. A capturing
    // control must therefore expect coordinates beyond its own size.
    host.handleEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(first.control->count(UIA::EventId::mouseMove), 2u);
    EXPECT_EQ(seen.back(), (Point{120, 130}));
    second.control->captureMouse();
    EXPECT_EQ(host.captureForm, &second);
    EXPECT_EQ(first.captureControl, nullptr) << "one capture at a time";
    // The changed event ends the capture in both the host and the form, yet the capturing control
    // still receives it.
    host.handleEvent(ControlEvent::changed, nullptr);
    EXPECT_EQ(host.captureForm, nullptr);
    EXPECT_EQ(second.captureControl, nullptr);
    EXPECT_EQ(second.control->count(ControlEvent::changed), 1u);
}

TEST(FormContainerTest, FocusSearchAndKeysFollowEntryOrder) {
    TestHost host;
    SizedForm a(50, 50, 1), b(50, 50, 2);
    a.control->setTabIndex(4);
    b.control->setTabIndex(7);
    host.addForm(&a, {0, 0, 50, 50}, true);
    host.addForm(&b, {0, 50, 50, 100}, true);
    int32_t part = -1;
    // The point is in host coordinates and falls in b's entry, which covers 50 to 100 downwards.
    // The part starts at -1, so the 7 shows that the search wrote it.
    EXPECT_EQ(host.findFocusTargetAt({10, 60}, part), b.control);
    EXPECT_EQ(part, 7);
    EXPECT_EQ(host.findFocusTargetAt({10, 160}, part), nullptr);
    EXPECT_EQ(host.findControlByTabIndex(7), b.control);
    EXPECT_EQ(host.findControlByTabIndex(-1), nullptr);
    b.control->answer = true;
    // Both controls would take the key, so b's zero count comes from the order of the entries and
    // not from b declining.
    a.control->answer = true;
    EXPECT_TRUE(host.handleEvent(UIA::EventId::keyDown, nullptr));
    EXPECT_EQ(b.control->count(UIA::EventId::keyDown), 0u) << "the first form that takes a key ends it";
    host.switchShownForm(&a, &b);
    EXPECT_FALSE(a.shown);
    // Tab index 4 belongs to a, which is now hidden, and the search passes over hidden forms.
    EXPECT_EQ(host.findControlByTabIndex(4), nullptr);
    // A button press asks the host for the focus with the control's flag.
    b.control->answer = false;
    UIA::MouseEventData press = mouseAt(5, 55);
    host.handleEvent(UIA::EventId::mouseButton, &press);
    ASSERT_EQ(host.focusRequests.size(), 1u);
    EXPECT_EQ(host.focusRequests[0].control, b.control);
    EXPECT_FALSE(host.focusRequests[0].focused);
}

TEST(FormContainerTest, StackedFormShowsTheRememberedPageWhenTheCurrentOneGoes) {
    TestHost host;
    StackedForm stack;
    host.addForm(&stack, {0, 0, 200, 100}, true);
    SizedForm p1(200, 100, 1), p2(200, 100, 2), p3(200, 100, 3);
    // Pages are shown and remembered by formId, so the ids are set before the pages go in.
    p1.formId = 1;
    p2.formId = 2;
    p3.formId = 3;
    stack.addFormBelow(&p1, true);
    stack.addFormBelow(&p2, false);
    stack.addFormBelow(&p3, false);
    EXPECT_EQ(stack.currentPage, &p1);
    // Showing 3 replaces page 1, and showing 2 then replaces page 3. Just one id is remembered, so
    // 3 overwrites any trace of page 1.
    stack.showForm(3);
    stack.showForm(2);
    EXPECT_EQ(stack.currentPage, &p2);
    EXPECT_TRUE(p2.shown);
    EXPECT_FALSE(p3.shown);
    EXPECT_EQ(stack.previousPageId, 3);
    // Events reach the current page only.
    UIA::MouseEventData m = mouseAt(10, 10);
    host.handleEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(p2.control->count(UIA::EventId::mouseMove), 1u);
    EXPECT_EQ(p1.control->count(UIA::EventId::mouseMove), 0u);

    stack.removeForm(&p2);
    EXPECT_EQ(stack.currentPage, &p3) << "the remembered page";
    EXPECT_TRUE(p3.shown);
    stack.removeForm(&p3);
    EXPECT_EQ(stack.currentPage, &p1) << "nothing remembered: the first other page";
    stack.removeForm(&p1);
    EXPECT_EQ(stack.currentPage, nullptr);
    EXPECT_TRUE(stack.allDirty);
    GP::Rect r{0, 0, 1, 1};
    // With no page left there is nothing to read into, and the call reports false. The temporary
    // stream lives until the end of the full expression, so it outlasts the call.
    EXPECT_FALSE(stack.readFromResource(*std::make_unique<TESTS::ReadStream>("x")));
    // The result isn't checked; the call just has to return when there is no current page.
    stack.rectToScreen(r);
    host.removeForm(&stack);
}

TEST(FormContainerTest, StackedFormPassesItsPagesRequestsToItsHost) {
    TestHost host;
    StackedForm stack;
    host.addForm(&stack, {30, 40, 230, 140}, true);
    SizedForm page(200, 100);
    stack.addFormBelow(&page, true);
    ASSERT_EQ(stack.currentPage, &page);
    Point p{5, 6};
    page.pointToScreen(p);
    EXPECT_EQ(p, (Point{35, 46})) << "through the stacked form's entry in its host";
    GP::Rect r{1, 2, 3, 4};
    page.rectToFrame(r);
    EXPECT_EQ(r, (GP::Rect{31, 42, 33, 44}));
    // The capture climbs one level at a time, and each container stores its direct child: the
    // stack holds the page, while the host holds the stack.
    page.control->captureMouse();
    EXPECT_EQ(stack.captureForm, &page);
    EXPECT_EQ(host.captureForm, &stack);
    UIA::MouseEventData m = mouseAt(300, 300);
    host.handleEvent(UIA::EventId::mouseMove, &m);
    EXPECT_EQ(page.control->count(UIA::EventId::mouseMove), 1u) << "captured: even outside every entry";
    page.control->releaseMouse();
    EXPECT_EQ(stack.captureForm, nullptr);
    EXPECT_EQ(host.captureForm, nullptr);
    // Another form taking the capture ends the page's.
    SizedForm other(10, 10, 9);
    host.addForm(&other, {0, 0, 10, 10}, true);
    page.control->captureMouse();
    // The loss travels down the same chain: the host drops the stack, the stack drops the page,
    // and the page drops its control.
    other.control->captureMouse();
    EXPECT_EQ(host.captureForm, &other);
    EXPECT_EQ(stack.captureForm, nullptr);
    EXPECT_EQ(page.captureControl, nullptr);
    other.control->releaseMouse();
    host.removeForm(&other);
    // The request passes through the stack and reaches the host once, still naming the control
    // itself and not the page or the stack.
    page.setControlFocus(page.control, true);
    ASSERT_EQ(host.focusRequests.size(), 1u);
    EXPECT_EQ(host.focusRequests[0].control, page.control);
    stack.setSize(180, 90);
    EXPECT_EQ(page.getSize(), (Size{180, 90})) << "every page is asked for the size";
    host.removeForm(&stack);
}

TEST(FormContainerTest, ManagerContainersShareTheOwnersResourcesAndDeleteOwnedManagers) {
    ResourceManager resources;
    TestFrame owner;
    owner.resourceManager = &resources;
    struct Child : TestFrame {
        // The pointer is copied once, at construction, so a manager given to the owner later would
        // not reach this child.
        explicit Child(ManagerContainer* o) { owner = o, resourceManager = o->resourceManager; }
    };
    ManagerContainer* base = &owner;
    Child child(base);
    EXPECT_EQ(child.resourceManager, &resources);
    // An owned manager is cleared and deleted; under ASan a leak or a double delete shows.
    auto* manager = new FormManager;
    Form form;
    // The form is a local and is still in the manager when the manager is deleted, so deleting a
    // manager must not delete its forms.
    manager->addForm(&form, {0, 0, 10, 10}, true);
    child.setFormManager(manager, true);
    // Replacing an owned manager deletes it: the first goes here, and this second one goes when
    // kept is set.
    child.setFormManager(new FormManager, true);
    FormManager kept;
    // Passing false leaves ownership with the test, as it must for a local object.
    child.setFormManager(&kept, false);
    EXPECT_EQ(child.formManager, &kept);
}

Form* makePlainForm() {
    return new Form;
}
// It returns a different type from makePlainForm, so a dynamic_cast on the result tells which of
// the two functions ran.
Form* makeStackedForm() {
    return new StackedForm;
}

TEST(FormContainerTest, FormClassesAreCreatedByTheirExactName) {
    registerFormType("PanelForm", &makePlainForm);
    registerFormType("PanelForm", &makeStackedForm);
    registerFormType("Pages", &makeStackedForm);
    std::unique_ptr<Form> first(createForm("PanelForm"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dynamic_cast<StackedForm*>(first.get()), nullptr) << "the first registration wins";
    std::unique_ptr<Form> pages(createForm("Pages"));
    EXPECT_NE(dynamic_cast<StackedForm*>(pages.get()), nullptr);
    // These try a prefix, a longer name, other letter case and an empty name. Each must give null
    // and not a near match.
    for (const char* name : {"Panel", "PanelForm2", "panelform", ""})
        EXPECT_EQ(createForm(name), nullptr) << name;
    // The registry isn't tied to any object in this test, so it is emptied here to keep these
    // names out of other tests in the same process.
    unregisterFormTypes();
    EXPECT_EQ(createForm("Pages"), nullptr);
}

} // namespace
} // namespace OV::ZGL
