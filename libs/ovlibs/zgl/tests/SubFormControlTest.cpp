// Sub-form controls: the embedded form's size rules, events and points shifted into it, the services it
// asks passed up through the owner form, painting at the control's place, and the type record.
#include "FormTestSupport.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::ReadStream;
using TESTS::TestControl;
using TESTS::TestHost;
using TESTS::WriteStream;

// A form resource of that size; resizable with the minimum when one is given.
uint32_t registerForm(Size size, bool resizable, Size minimum = {}) {
    Form form;
    form.setSize(size.width, size.height);
    // The minimum reaches the form only on this path; for a fixed form the argument is dropped.
    if (resizable) form.setResizable(true, minimum);
    WriteStream out;
    EXPECT_TRUE(form.writeToResource(out));
    // Callers put the id returned here into formId, which is how a control finds this form again.
    return TESTS::registerBytes("FRM", out.bytes());
}

// An open owner form in a host, with a resource manager.
struct Owner {
    // The resource manager is set before any control is added, as a control with a form id needs
    // it to load its form. Tests add their controls first and then call open() themselves.
    Owner() {
        EXPECT_TRUE(resources.open(0, 0));
        form.setResourceManager(&resources);
        form.setSize(400, 300);
        host.addForm(&form, {0, 0, 400, 300}, true);
    }
    // The host holds a pointer to the form, so the form is taken out before either of them is
    // destroyed.
    ~Owner() { host.removeForm(&form); }
    // Members are destroyed in reverse order: the form goes first, while the host and the resource
    // manager it points to still exist.
    ResourceManager resources;
    TestHost host;
    Form form;
};

TEST(SubFormControlTest, EmbeddedFormsFollowTheSizeRules) {
    struct Case {
        const char* name;
        uint32_t formId; // 0: an empty form
        // Rectangles are left, top, right, bottom with the far edges exclusive, so {10, 20, 210,
        // 100} is 200 by 80.
        GP::Rect rectAfter;
        Size formSize;
    };
    // The three forms store the same size and differ only in whether they may be resized and down
    // to what minimum.
    const uint32_t fixed = registerForm({200, 80}, false);
    const uint32_t resizable = registerForm({200, 80}, true, {60, 40});
    const uint32_t large = registerForm({200, 80}, true, {150, 70});
    // Each control starts at {10, 20, 110, 70}, which is 100 by 50. The fixed form pushes the far
    // corner out to 10+200 and 20+80. The form with the 150 by 70 minimum keeps to that minimum,
    // yet on opening the control's rectangle stays 100 by 50.
    const Case cases[] = {
        {"a fixed form sizes the control", fixed, {10, 20, 210, 100}, {200, 80}},
        {"a resizable form takes the control's size", resizable, {10, 20, 110, 70}, {100, 50}},
        {"but not below its minimum", large, {10, 20, 110, 70}, {150, 70}},
        {"no form id: an empty form of the control's size", 0, {10, 20, 110, 70}, {100, 50}},
        {"a form id without resource: empty, in the control's place", 39999, {10, 20, 110, 70}, {100, 50}},
    };
    for (const Case& c : cases) {
        Owner owner;
        auto* sub = new SubFormControl;
        sub->formId = c.formId;
        sub->rect = {10, 20, 110, 70};
        owner.form.addControl(sub);
        owner.form.open();
        // A form must exist even for a missing resource; the assertion also guards the
        // dereferences below.
        ASSERT_NE(sub->embeddedForm(), nullptr) << c.name;
        EXPECT_EQ(sub->rect, c.rectAfter) << c.name;
        EXPECT_EQ(sub->embeddedForm()->getSize(), c.formSize) << c.name;
        EXPECT_TRUE(sub->embeddedForm()->isOpen) << c.name;
        EXPECT_EQ(sub->getForm(0), sub->embeddedForm()) << c.name;
    }
    // Moving a control over a resizable form resizes the form; the control ends at the form's size.
    Owner owner;
    auto* sub = new SubFormControl;
    sub->formId = large;
    sub->rect = {0, 0, 160, 80};
    owner.form.addControl(sub);
    owner.form.open();
    // 100 by 40 is asked for, below the minimum of 150 by 70. The form stops at its minimum and,
    // unlike on opening, the control follows it: 5+150 and 5+70 give the corner (155, 75).
    sub->setRect({5, 5, 105, 45});
    EXPECT_EQ(sub->rect, (GP::Rect{5, 5, 155, 75}));
    // 200 by 100 lies above the minimum, so the form takes it unchanged.
    sub->setRect({5, 5, 205, 105});
    EXPECT_EQ(sub->embeddedForm()->getSize(), (Size{200, 100}));
}

TEST(SubFormControlTest, EventsAndServicesCrossTheControlWithShiftedPoints) {
    Owner owner;
    auto* sub = new SubFormControl;
    // No form id is set, so the control opens an empty form of its own size, 100 by 80.
    sub->rect = {10, 10, 110, 90};
    sub->hintText = "panel";
    owner.form.addControl(sub);
    owner.form.open();
    // The control goes straight into the open embedded form, with its rectangle in that form's
    // coordinates.
    auto* inner = new TestControl(5, {20, 30, 40, 50});
    sub->embeddedForm()->addControl(inner);
    std::vector<Point> seen;
    inner->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id == UIA::EventId::mouseButton) {
            const auto* m = static_cast<UIA::MouseEventData*>(data);
            seen.push_back({m->x, m->y});
            // The capture is requested in the middle of the press, so the request has to climb
            // from the embedded form through the sub-form control while the shifted event is still
            // being handled.
            inner->captureMouse();
            return true;
        }
        // The qualified name bypasses virtual dispatch and calls the base class's handler
        // directly.
        return inner->Control::handleEvent(id, data);
    };
    // (30, 40) less the control's place (10, 10) is (20, 30), the top-left pixel of the inner
    // control, so subtracting even one pixel too many would miss it.
    UIA::MouseEventData press = TESTS::mouseAt(30, 40);
    EXPECT_TRUE(owner.form.onEvent(UIA::EventId::mouseButton, &press));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Point{20, 30})) << "in the embedded form's coordinates";
    EXPECT_EQ(press.x, 30);
    EXPECT_EQ(press.y, 40) << "the record is restored";
    // Capture is kept at two levels: the owner form knows the sub-form control, and that control
    // remembers which form inside it asked. Releasing has to clear both, or later mouse events
    // would still be routed inwards.
    EXPECT_EQ(owner.form.captureControl, sub) << "the capture passes up to the owner form";
    EXPECT_EQ(sub->captureForm, sub->embeddedForm());
    inner->releaseMouse();
    EXPECT_EQ(owner.form.captureControl, nullptr);
    EXPECT_EQ(sub->captureForm, nullptr);

    // Points from the embedded form to the outer spaces add the control's place.
    Point p{1, 2};
    sub->embeddedForm()->pointToScreen(p);
    EXPECT_EQ(p, (Point{11, 12}));
    // The point is changed in place, so this starts from (11, 12) and adds the control's place
    // once more. The inner control's own position is not added; that would give (41, 52).
    inner->mapPointToScreen(p);
    EXPECT_EQ(p, (Point{21, 22})) << "a control maps through its owner form";
    int32_t part = -1;
    inner->setTabIndex(3);
    // (35, 45) is (25, 35) inside the embedded form, which lies within the inner control's
    // rectangle.
    EXPECT_EQ(sub->findFocusTargetAt({35, 45}, part), inner);
    EXPECT_EQ(sub->findControlByTabIndex(3), inner);

    // Hints: the embedded control's when it has one, else the sub-form control's own.
    HintQueryEventData query;
    // The point is over the inner control, which has no hint text yet, so the search has to fall
    // back outwards.
    query.x = 35;
    query.y = 45;
    EXPECT_TRUE(sub->handleEvent(ControlEvent::hintQuery, &query));
    EXPECT_EQ(query.text, "panel");
    // The embedded form's name, its fallback, gives way to the control's hint; without one it stays
    // marked as only a form's name.
    sub->embeddedForm()->name = "IDF_SATURN_SUB";
    for (const char* own : {"panel", ""}) {
        sub->hintText = own;
        // A fresh record for each round keeps the text and the formName mark of the round before
        // from leaking in.
        HintQueryEventData named;
        named.x = 35;
        named.y = 45;
        EXPECT_TRUE(sub->handleEvent(ControlEvent::hintQuery, &named));
        EXPECT_EQ(named.text, *own != '\0' ? own : "IDF_SATURN_SUB");
        EXPECT_EQ(named.formName, *own == '\0') << own;
    }
    // The loop left the hint empty. It is set again so that the inner control's hint has to win
    // over an existing one.
    sub->hintText = "panel";
    inner->hintText = "inner";
    HintQueryEventData again;
    again.x = 35;
    again.y = 45;
    EXPECT_TRUE(sub->handleEvent(ControlEvent::hintQuery, &again));
    EXPECT_EQ(again.text, "inner");
    // The query's point was shifted for the embedded form and must be back in the caller's
    // coordinates afterwards.
    EXPECT_EQ(again.x, 35);

    // The timer ticks of the owner reach the embedded form's subscribers; detaching and attaching keeps
    // the form and one subscription.
    inner->subscribeTimer(1, 0);
    UIA::EventData tick;
    owner.form.onEvent(UIA::EventId::timer, &tick);
    EXPECT_EQ(inner->count(UIA::EventId::timer), 1u);
    // Losing the owner closes the embedded form without destroying it, so this pointer stays valid
    // and the second attach opens the same object.
    Form* kept = sub->embeddedForm();
    sub->clearOwner();
    EXPECT_FALSE(kept->isOpen);
    EXPECT_EQ(sub->count, 0u);
    sub->setOwner(&owner.form);
    EXPECT_EQ(sub->embeddedForm(), kept);
    EXPECT_TRUE(kept->isOpen);
    EXPECT_EQ(std::count_if(owner.form.timerSubscriptions.begin(), owner.form.timerSubscriptions.end(),
                            [&](const Form::TimerSubscription& s) { return s.control == sub; }),
              1);
}

TEST(SubFormControlTest, PaintsTheEmbeddedFormAtItsPlace) {
    Owner owner;
    owner.form.setBackgroundKind(DETAIL::PanelItem::SolidPanel);
    owner.form.setBackgroundColour(0xFF000000);
    auto* sub = new SubFormControl;
    sub->rect = {10, 10, 60, 40};
    owner.form.addControl(sub);
    owner.form.open();
    Form& inner = *sub->embeddedForm();
    inner.setBackgroundKind(DETAIL::PanelItem::SolidPanel);
    inner.setBackgroundColour(0xFF0000FF);
    inner.addControl(new TestControl(1, {5, 5, 15, 15}));
    EXPECT_FALSE(sub->isTransparent()) << "an opaque embedded form";

    UIA::Picture picture;
    // The picture starts white, a colour neither form uses, so a pixel that was not painted stands
    // out.
    TESTS::makePicture(picture, 100, 80, 0xFFFFFFFF, true);
    GP::Region all;
    setRegionToRect(all, {0, 0, 100, 80});
    owner.form.paint(picture, all);
    // The samples sit on the edges of {10, 10, 60, 40}: (9, 9) is just outside, (10, 10) the first
    // pixel inside, (59, 39) the last, and (60, 40) is already excluded. The inner control at (5,
    // 5) shows up at (15, 15).
    EXPECT_EQ(TESTS::pixels(picture, 9, 9, 1, 1)[0], 0xFF000000u);
    EXPECT_EQ(TESTS::pixels(picture, 10, 10, 1, 1)[0], 0xFF0000FFu);
    EXPECT_EQ(TESTS::pixels(picture, 15, 15, 1, 1)[0], 0xFF336699u) << "the embedded control, moved";
    EXPECT_EQ(TESTS::pixels(picture, 59, 39, 1, 1)[0], 0xFF0000FFu);
    EXPECT_EQ(TESTS::pixels(picture, 60, 40, 1, 1)[0], 0xFF000000u) << "nothing outside the control";
    EXPECT_EQ(picture.origin.x, 0);
    EXPECT_FALSE(picture.clipEnabled) << "origin and clip restored";

    // The embedded form's dirty area reaches the owner moved by the control's place.
    owner.form.clearDirty();
    inner.invalidateRect({1, 2, 3, 4});
    GP::Region dirty;
    ASSERT_TRUE(owner.form.getDirtyRegion(dirty));
    EXPECT_EQ(dirty.getBounds(), (GP::Rect{11, 12, 13, 14}));
}

TEST(SubFormControlTest, RecordsAndFormIds) {
    const uint32_t first = registerForm({120, 60}, false);
    const uint32_t second = registerForm({90, 30}, false);
    SubFormControl written;
    written.rect = {1, 2, 3, 4};
    written.formClassName = "Panel";
    written.formId = first;
    WriteStream out;
    ASSERT_TRUE(written.writeToResource(out));
    {
        ReadStream in(out.bytes());
        SubFormControl read;
        ASSERT_TRUE(read.readFromResource(in));
        EXPECT_EQ(read.formClassName, "Panel");
        EXPECT_EQ(read.formId, first);
        // The reader must use up exactly its own record, as whatever follows in a stream would
        // otherwise be read from the wrong place.
        EXPECT_TRUE(in.isAtEnd());
        ReadStream cut(out.bytes().substr(0, out.bytes().size() - 1));
        SubFormControl shortRecord;
        EXPECT_FALSE(shortRecord.readFromResource(cut));
    }
    // Version 0 fails the record.
    std::string zero = out.bytes();
    // Counted from the end, so the length of the base record in front does not matter: 4 bytes for
    // the version, 4 for the length of the class name, 5 for "Panel" and 4 for the form id put the
    // version 17 bytes before the end.
    const size_t typeRecord = zero.size() - (4 + 4 + 5 + 4);
    zero[typeRecord] = 0;
    ReadStream in0(zero);
    SubFormControl v0;
    EXPECT_FALSE(v0.readFromResource(in0));

    // setFormId: the same id keeps the form, another one replaces it while attached.
    Owner owner;
    auto* sub = new SubFormControl;
    sub->formId = first;
    sub->rect = {0, 0, 10, 10};
    owner.form.addControl(sub);
    owner.form.open();
    Form* shown = sub->embeddedForm();
    sub->setFormId(first);
    EXPECT_EQ(sub->embeddedForm(), shown);
    sub->setFormId(second);
    ASSERT_NE(sub->embeddedForm(), nullptr);
    // The id identifies the new form where comparing pointers might not, as a new object can get
    // the address of a freed one. The cast is needed because the form keeps its id signed and the
    // control unsigned.
    EXPECT_EQ(sub->embeddedForm()->formId, static_cast<int32_t>(second));
    EXPECT_EQ(sub->rect, (GP::Rect{0, 0, 90, 30}));

    // An unregistered class name gives a plain form.
    SubFormControl plain;
    plain.formClassName = "NoSuchForm";
    // The caller owns the form that createEmbeddedForm returns, hence the unique_ptr. An unknown
    // class name falls back to a plain form and does not return null.
    std::unique_ptr<Form> made(plain.createEmbeddedForm());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<StackedForm*>(made.get()), nullptr);
}

TEST(SubFormControlTest, StackedSubFormsStartEmptyWhateverTheirFormId) {
    StackedSubFormControl source;
    // The id survives writing and reading, and is reset to 0 only once the control is in an open
    // form.
    source.formId = 7;
    source.rect = {5, 5, 85, 65};
    WriteStream out;
    ASSERT_TRUE(source.writeToResource(out));
    ReadStream in(out.bytes());
    auto* stacked = new StackedSubFormControl;
    ASSERT_TRUE(stacked->readFromResource(in));
    EXPECT_EQ(stacked->formId, 7u);
    Owner owner;
    owner.form.addControl(stacked);
    owner.form.open();
    EXPECT_EQ(stacked->formId, 0u);
    auto* pages = dynamic_cast<StackedForm*>(stacked->embeddedForm());
    ASSERT_NE(pages, nullptr);
    // 85-5 by 65-5: the empty form takes the control's size, so the control's rectangle stays as
    // it was read.
    EXPECT_EQ(pages->getSize(), (Size{80, 60}));
    EXPECT_EQ(pages->count, 0u);
    EXPECT_EQ(stacked->rect, (GP::Rect{5, 5, 85, 65}));
}

TEST(SubFormControlTest, MakeModalMakesTheControlItsOwnersModalControl) {
    // Without an owner nothing happens.
    SubFormControl loose;
    loose.makeModal(3);
    EXPECT_EQ(loose.modalForm, nullptr);

    Owner owner;
    auto* sub = new SubFormControl;
    sub->rect = {10, 10, 110, 90};
    owner.form.addControl(sub);
    auto* other = new TestControl(8, {200, 10, 220, 30});
    owner.form.addControl(other);
    owner.form.open();
    // The request passes through three levels: the control asks its owner form, which records it
    // as modalControl and tells the host, which keeps the form and the value.
    sub->makeModal(7);
    EXPECT_EQ(owner.form.modalControl, sub);
    EXPECT_EQ(owner.host.modalForm, &owner.form);
    EXPECT_EQ(owner.host.modalValue, 7) << "the value reaches the owner's container";
    owner.form.endModalControl();
    EXPECT_EQ(owner.form.modalControl, nullptr);
    EXPECT_EQ(owner.host.modalForm, nullptr);
    EXPECT_EQ(owner.host.modalValue, 0);

    // A control of the embedded form made modal makes the sub-form control modal in its owner, with the
    // value passed up; ending it there ends it in the owner and clears the control's container.
    Form* embedded = sub->embeddedForm();
    ASSERT_NE(embedded, nullptr);
    auto* inner = new TestControl(5, {20, 30, 40, 50});
    embedded->addControl(inner);
    // Here the sub-form control is itself the container: it records the form and the value, then
    // becomes modal in its own owner, which passes 9 on to the host.
    embedded->setModalControl(inner, 9);
    EXPECT_EQ(sub->modalForm, embedded);
    EXPECT_EQ(sub->modalValue, 9);
    EXPECT_EQ(owner.form.modalControl, sub);
    EXPECT_EQ(owner.host.modalValue, 9);
    embedded->endModalControl();
    EXPECT_EQ(sub->modalForm, nullptr);
    EXPECT_EQ(sub->modalValue, 0);
    EXPECT_EQ(owner.form.modalControl, nullptr);
    EXPECT_EQ(owner.host.modalForm, nullptr);

    // Ending the embedded form's modal state leaves a modal control the owner took meanwhile.
    embedded->setModalControl(inner, 4);
    owner.form.setModalControl(other, 2);
    // By now the owner's modal control is no longer the sub-form control, so the ending must stop
    // short of the owner; otherwise it would end the state of an unrelated control and lose the
    // value 2.
    embedded->endModalControl();
    EXPECT_EQ(owner.form.modalControl, other);
    EXPECT_EQ(owner.host.modalValue, 2);
    owner.form.endModalControl();
}

TEST(SubFormControlTest, AModalControlHiddenDisabledOrRemovedIsModalNoMore) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the form and the control
        // come in as arguments.
        void (*change)(Form& form, Control& control);
    };
    const Case cases[] = {
        {"hidden", [](Form&, Control& c) { c.setVisible(false); }},
        {"disabled", [](Form&, Control& c) { c.setEnabled(false); }},
        {"removed", [](Form& f, Control& c) { f.removeControl(c.id); }},
        {"its form closed", [](Form& f, Control&) { f.close(); }},
    };
    for (const Case& c : cases) {
        Owner owner;
        auto* sub = new SubFormControl;
        // The removal case and the lookup at the end of the loop both find the control by this id.
        sub->id = 3;
        sub->rect = {10, 10, 110, 90};
        owner.form.addControl(sub);
        owner.form.open();
        sub->makeModal(5);
        ASSERT_EQ(owner.form.modalControl, sub) << c.name;
        c.change(owner.form, *sub);
        EXPECT_EQ(owner.form.modalControl, nullptr) << c.name;
        EXPECT_EQ(owner.host.modalForm, nullptr) << c.name;
        EXPECT_EQ(owner.host.modalValue, 0) << c.name;
        // A form deletes the controls it still holds. After removeControl the control belongs to
        // the test, and only in that case may it be deleted here.
        if (owner.form.findControl(3) == nullptr) delete sub;
    }
}

TEST(SubFormControlDeathTest, ANewerTypeRecordEndsTheProcess) {
    SubFormControl written;
    WriteStream out;
    ASSERT_TRUE(written.writeToResource(out));
    std::string bytes = out.bytes();
    // The class name is empty here, so only the version, the name's length and the form id follow
    // the base record, and the version starts 12 bytes before the end.
    bytes[bytes.size() - (4 + 4 + 4)] = 2;
    ReadStream in(bytes);
    SubFormControl read;
    // The statement runs in a child process, so the exit does not stop the test program. A newer
    // version ends the process, whereas version 0 only makes the read return false.
    EXPECT_EXIT(read.readFromResource(in), ::testing::ExitedWithCode(1),
                "Invalid SubForm control resource version!");
}

} // namespace
} // namespace OV::ZGL
