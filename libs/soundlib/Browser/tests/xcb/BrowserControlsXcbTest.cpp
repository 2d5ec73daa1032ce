// The browser's small controls in a real window, driven as a user drives them: the splitter (form 6003
// in a form that owns the divider) follows a drag of its grip by the pointer's distance, wherever on the
// grip it is taken, and a right press takes the edge to the pointer; the search field tells its text
// 3, 2 and 1 of its ticks after typing pauses; a lit switch and one held pressed draw their text in the
// on colour; and form 6003 looks as its record says.
#include "testing/editor/EditorFixture.h"

#include "abFramework/abZglAudioSettingsDialog/src/Dialog/AudioSettingsResources_AB.h"
#include "app/main/HalvionAppModule_HALVION.h"
#include "app/main/TrueTypeFonts_HALVION.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/BrowserTreeControl_SND.h"
#include "soundlib/Browser/DelayedTextControl_SND.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/Browser/FontChangeSwitch_SND.h"
#include "soundlib/Browser/Mover_SND.h"
#include "soundlib/Browser/NewFavoriteDialog_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV::SND::TESTS {
namespace {

using HALVION::TESTS::EditorFixture;
using HALVION::TESTS::lookFaults;

constexpr int32_t splitterId = 3;
constexpr uint32_t hostColour = 0xFF3A3F48;

// A form that owns a divider as the browser form does: the splitter control 3 with the mover form in
// its stack; `setPosition` moves the splitter and keeps every call.
class SplitterHost : public ZGL::Form, public ResizerHelper {
public:
    explicit SplitterHost(ZGL::ResourceManager* resources) {
        setResourceManager(resources);
        size = minimumSize = defaultSize = {400, 300};
        background.kind = ZGL::DETAIL::PanelItem::SolidPanel;
        background.colour = hostColour;
        ZGL::Control* made = ZGL::createControl("BrowserMainMover");
        splitter = dynamic_cast<MoverSubForm*>(made);
        if (splitter == nullptr) {
            delete made;
            return;
        }
        splitter->id = splitterId;
        splitter->rect = {200, 10, 213, 290};
        addControl(splitter);
        open();
        auto* stack = dynamic_cast<ZGL::StackedForm*>(splitter->embeddedForm());
        if (stack == nullptr) return;
        auto* form = new MoverForm;
        form->setResourceManager(resources);
        splitter->ownedForm = form;
        if (!stack->loadAndAddFormBelow(form, MoverForm::resourceId, true)) return;
        form->resizer = this;
        form->positionId = splitterId;
        mover = form;
        // A stack shows its page and never a background of its own; the look check reads it as drawn.
        stack->background.kind = ZGL::DETAIL::PanelItem::NoPanel;
    }
    void setPosition(int32_t id, int32_t x) override {
        calls.emplace_back(id, x);
        if (id != splitterId || x == splitter->rect.left) return;
        const int32_t width = splitter->rect.right - splitter->rect.left;
        splitter->setRect({x, splitter->rect.top, x + width, splitter->rect.bottom});
        invalidateAll();
    }
    int32_t position(int32_t id) override { return id == splitterId ? splitter->rect.left : 0; }

    MoverSubForm* splitter = nullptr;
    MoverForm* mover = nullptr;
    std::vector<std::pair<int32_t, int32_t>> calls;
};

class BrowserControls : public EditorFixture {
protected:
    static void SetUpTestSuite() {
        EditorFixture::SetUpTestSuite();
        // As the program starts the sound library: the browser's classes come with it.
        setBrowserClassRegistration(&registerBrowserControlClasses);
    }
    static void TearDownTestSuite() { setBrowserClassRegistration(nullptr); }
    void TearDown() override {
        dropShown();
        EditorFixture::TearDown();
    }
    // The form and the sub-forms inside it report to the window's form container until they are gone:
    // the form goes before the window does, also when a test stops early.
    void dropShown() {
        if (shown != nullptr) shown->forms.clear();
        if (owned) owned->close();
        owned.reset();
        closeFormWindow();
        shown = nullptr;
    }
    template <class F, class... Args> F& make(Args&&... args) {
        dropShown();
        owned = std::make_unique<F>(std::forward<Args>(args)...);
        return static_cast<F&>(*owned);
    }

    // Shows the form alone at the screen's top-left and answers where its origin is on the screen.
    QPoint show(ZGL::Form& form) {
        shown = showForm(form);
        if (shown == nullptr) return {};
        return shown->implementation()->nativeHandle()->mapToGlobal(QPoint(0, 0));
    }
    // Steps the window's ticks until the condition holds (false when it did not within `limit`).
    bool tickUntil(const std::function<bool()>& condition, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            shown->tick();
        }
        return condition();
    }
    QImage grabShown(const ZGL::Form& form) {
        shown->tick();
        return TESTING::settledGrab(shown->windowId(), QRect(0, 0, form.size.width, form.size.height));
    }

    TESTING::FormWindow* shown = nullptr;
    std::unique_ptr<ZGL::Form> owned;
};

// Form-coordinate rectangle of a control of the mover form, in the host's coordinates.
GP::Rect inHost(SplitterHost& host, int32_t controlId) {
    GP::Rect r = host.mover->findControl(controlId)->rect;
    r.left += host.splitter->rect.left;
    r.right += host.splitter->rect.left;
    r.top += host.splitter->rect.top;
    r.bottom += host.splitter->rect.top;
    return r;
}

QPoint centreOf(const GP::Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(BrowserControls, TheSplitterFollowsADragOfItsGripByThePointersDistance) {
    struct Case {
        const char* where;
        int32_t controlId; // taken at the centre of the grip mark (2) or of the grip's upper part (1)
        int32_t dx;
    };
    for (const Case& c :
         {Case{"the grip mark", 2, 40}, Case{"the grip", 1, 40}, Case{"the grip mark", 2, -40}}) {
        SCOPED_TRACE(std::string(c.where) + " by " + std::to_string(c.dx));
        SplitterHost& host = make<SplitterHost>(&resources);
        ASSERT_NE(host.mover, nullptr);
        ASSERT_NE(host.mover->grip, nullptr);
        const QPoint origin = show(host);
        ASSERT_NE(shown, nullptr);
        const int32_t x = host.splitter->rect.left;
        GP::Rect r = inHost(host, c.controlId);
        if (c.controlId == 1) r.bottom = r.top + 60;
        const QPoint from = origin + centreOf(r);
        drag(from, from + QPoint(c.dx, 0), 8);
        ASSERT_FALSE(host.calls.empty());
        EXPECT_EQ(host.calls.back(), std::make_pair(splitterId, x + c.dx));
        EXPECT_EQ(host.splitter->rect.left, x + c.dx);
        EXPECT_EQ(grabOffset, centreOf(r).x() - x) << "where on the grip the press was";
        for (const auto& [id, to] : host.calls) {
            EXPECT_EQ(id, splitterId);
            EXPECT_TRUE(c.dx > 0 ? to >= x && to <= x + c.dx : to <= x && to >= x + c.dx) << to;
        }
        // The capture ended with the release: a move now leaves the splitter alone.
        const size_t calls = host.calls.size();
        moveTo(from + QPoint(c.dx + 20, 0));
        EXPECT_EQ(host.calls.size(), calls);
        dropShown();
    }
}

TEST_F(BrowserControls, ARightPressOnTheGripTakesTheEdgeToThePointer) {
    SplitterHost& host = make<SplitterHost>(&resources);
    ASSERT_NE(host.mover, nullptr);
    const QPoint origin = show(host);
    ASSERT_NE(shown, nullptr);
    const QPoint mark = origin + centreOf(inHost(host, 2));
    // A left drag first leaves the offset of where it was taken.
    drag(mark, mark + QPoint(10, 0), 2);
    ASSERT_NE(grabOffset, 0);
    const QPoint at = origin + centreOf(inHost(host, 2));
    press(at, 3);
    EXPECT_EQ(grabOffset, 0);
    host.calls.clear();
    moveTo(at + QPoint(30, 0));
    release(at + QPoint(30, 0), 3);
    ASSERT_FALSE(host.calls.empty());
    const int32_t pointer = at.x() + 30 - origin.x();
    EXPECT_EQ(host.calls.back(), std::make_pair(splitterId, pointer));
    EXPECT_EQ(host.splitter->rect.left, pointer);
    dropShown();
}

// The search field counting its own ticks: the pause is measured in them.
class CountingField : public DelayedTextControl {
public:
    bool handleEvent(uint32_t id, UIA::EventData* data) override {
        if (id == UIA::EventId::timer) ++ticks;
        return DelayedTextControl::handleEvent(id, data);
    }
    int ticks = 0;
};

struct SearchForm : ZGL::Form, ZGL::ControlListener {
    explicit SearchForm(ZGL::ResourceManager* resources) {
        setResourceManager(resources);
        size = minimumSize = defaultSize = {240, 40};
        background.kind = ZGL::DETAIL::PanelItem::SolidPanel;
        background.colour = hostColour;
        field = new CountingField;
        field->ZGL::Control::typeName = DelayedTextControl::typeName();
        field->id = 1;
        field->rect = {10, 10, 230, 30};
        field->setFontId(6000);
        field->addListener(this);
        addControl(field);
        open();
    }
    bool onControlEvent(uint32_t, uint32_t eventId, ZGL::ControlEventData* data) override {
        if (eventId == ZGL::ControlEvent::changed && data != nullptr) {
            const auto* note = static_cast<ZGL::TextCommitData*>(data);
            told.emplace_back(note->text != nullptr ? note->text : "", field->ticks);
        }
        return false;
    }
    CountingField* field = nullptr;
    // Each text told with the field's tick count when it was.
    std::vector<std::pair<std::string, int>> told;
};

TEST_F(BrowserControls, TheSearchFieldTellsTypedTextOnceTypingPauses) {
    SearchForm& form = make<SearchForm>(&resources);
    const QPoint origin = show(form);
    ASSERT_NE(shown, nullptr);
    click(origin + QPoint(120, 20));
    ASSERT_TRUE(tickUntil([&] { return form.field->state != ZGL::TextEditControl::Idle; }, 5));
    ASSERT_TRUE(tickUntil([&] { return form.field->ticks > 0; }));

    // Each letter typed once the one before has been told: 3, 2 and 1 ticks, counted from the tick
    // that sees the new text.
    struct Step {
        unsigned long keysym;
        const char* text;
        int ticks;
    };
    for (const Step& s : {Step{XK_a, "a", 3}, Step{XK_b, "ab", 2}, Step{XK_c, "abc", 1}}) {
        SCOPED_TRACE(s.text);
        form.told.clear();
        key(s.keysym);
        ASSERT_EQ(form.field->text(), s.text);
        const int typedAt = form.field->ticks;
        ASSERT_TRUE(tickUntil([&] { return !form.told.empty(); }));
        ASSERT_EQ(form.told.size(), 1u);
        EXPECT_EQ(form.told[0].first, s.text);
        EXPECT_EQ(form.told[0].second - typedAt, s.ticks);
    }

    // A change before the count ran out starts it again: "x" is not told two ticks after it was typed,
    // when "y" follows; "xy" is told two ticks after its own change.
    form.told.clear();
    for (int i = 0; i < 3; ++i)
        key(XK_BackSpace);
    ASSERT_EQ(form.field->text(), "");
    ASSERT_TRUE(tickUntil([&] { return !form.told.empty(); }));
    form.told.clear();
    key(XK_x);
    const int first = form.field->ticks;
    ASSERT_TRUE(tickUntil([&] { return form.field->ticks == first + 2; }));
    EXPECT_TRUE(form.told.empty());
    key(XK_y);
    const int second = form.field->ticks;
    ASSERT_TRUE(tickUntil([&] { return !form.told.empty(); }));
    ASSERT_EQ(form.told.size(), 1u);
    EXPECT_EQ(form.told[0].first, "xy");
    EXPECT_EQ(form.told[0].second - second, 2);
    dropShown();
}

TEST_F(BrowserControls, ATextSetWhileNotEditingIsNotTold) {
    SearchForm& form = make<SearchForm>(&resources);
    show(form);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(form.field->state, ZGL::TextEditControl::Idle);
    form.field->setText("Bass");
    tickUntil([] { return false; }, 60);
    EXPECT_TRUE(form.told.empty());
    dropShown();
}

// Three switches on a mid grey in a TrueType font: lit (value 1), at value 0 and held pressed by the
// mouse, and at value 0 untouched. The first two draw their text in the on colour (black), the third in
// the off colour (white).
struct SwitchForm : ZGL::Form {
    explicit SwitchForm(ZGL::ResourceManager* resources) {
        setResourceManager(resources);
        size = minimumSize = defaultSize = {300, 40};
        background.kind = ZGL::DETAIL::PanelItem::SolidPanel;
        background.colour = 0xFF808080;
        for (int i = 0; i < 3; ++i) {
            auto* s = new FontChangeSwitch;
            s->ZGL::Control::typeName = FontChangeSwitch::typeName();
            s->id = i + 1;
            s->rect = {10 + 95 * i, 8, 95 + 95 * i, 32};
            s->item.kind = ZGL::DETAIL::PanelItem::SolidPanel;
            s->item.colour = 0xFF808080;
            s->setToggle(false);
            s->setFontId(5000);
            s->setText("HIHI");
            switches[i] = s;
            addControl(s);
        }
        open();
        switches[0]->setValue(1);
    }
    FontChangeSwitch* switches[3] = {};
};

// Pixels of the grab inside the rectangle far darker and far lighter than the grey behind the text.
std::pair<int, int> darkAndLight(const QImage& grab, const GP::Rect& r) {
    int dark = 0, light = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const int level = qGray(grab.pixel(x, y));
            dark += level < 0x40;
            light += level > 0xC0;
        }
    return {dark, light};
}

TEST_F(BrowserControls, ALitOrHeldSwitchDrawsItsTextInTheOnColour) {
    AB::ensureAudioSettingsResources();
    HALVION::registerTrueTypeFontData();
    ZGL::ResourceManager fonts;
    ASSERT_TRUE(fonts.open(5000, 5000));
    {
        SwitchForm& form = make<SwitchForm>(&fonts);
        for (FontChangeSwitch* s : form.switches) {
            ASSERT_NE(s->textFont(), nullptr);
            ASSERT_EQ(s->textFont()->kind, ZGL::Font::TrueTypeKind);
        }
        const QPoint origin = show(form);
        ASSERT_NE(shown, nullptr);
        const GP::Rect held = form.switches[1]->rect;
        press(origin + QPoint((held.left + held.right) / 2, (held.top + held.bottom) / 2));
        ASSERT_TRUE(form.switches[1]->mousePressed);
        ASSERT_EQ(form.switches[1]->value, 0u);
        const QImage grab = grabShown(form);
        TESTING::keep(grab, "browser-controls/font-change-switches");
        release(origin + QPoint((held.left + held.right) / 2, (held.top + held.bottom) / 2));
        const char* names[] = {"lit", "held pressed", "off"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            const auto [dark, light] = darkAndLight(grab, form.switches[i]->rect);
            if (i < 2) {
                EXPECT_GT(dark, 20);
                EXPECT_EQ(light, 0);
            } else {
                EXPECT_GT(light, 20);
                EXPECT_EQ(dark, 0);
            }
        }
        // The font's own colour is back once the paint is over.
        EXPECT_EQ(form.switches[0]->textFont()->textColour, 0xFFE8EAEEu);
        dropShown();
    }
    fonts.close();
}

TEST_F(BrowserControls, TheSplitterFormLooksAsItsRecordSays) {
    SplitterHost& host = make<SplitterHost>(&resources);
    ASSERT_NE(host.mover, nullptr);
    show(host);
    ASSERT_NE(shown, nullptr);
    const QImage grab = grabShown(host);
    TESTING::keep(grab, "browser-controls/splitter-100");
    for (const std::string& fault : lookFaults(grab, host))
        ADD_FAILURE() << fault;
    // The grip stretches with the form's height: its face reaches 29 pixels above the form's bottom.
    const GP::Rect grip = inHost(host, 1);
    EXPECT_EQ(grip.bottom, host.splitter->rect.bottom - 29);
    dropShown();
}

} // namespace
} // namespace OV::SND::TESTS

namespace OV::SND::TESTS {
namespace {

// Form 6001 with its result list listing a folder of the instrument's saved sounds, the current sound's
// row marked: the list as its record says (header, cells, scroll bars), and the stripes and the current
// row's colour where they belong.
TEST_F(BrowserControls, TheResultListInTheBrowserFormLooksAsItsRecordSays) {
    std::vector<std::filesystem::path> files;
    std::filesystem::create_directories(userSounds);
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        files.push_back(userSounds / (std::string(name) + ".ohsv"));
        const uint32_t saved = instrument->saveToFile(files.back());
        ASSERT_TRUE(saved == 0u || saved == 8u) << name << ": " << saved;
    }
    BrowserForm& form = make<BrowserForm>();
    form.setResourceManager(&resources);
    ASSERT_TRUE(form.loadFromResource(BrowserForm::formId));
    form.setInstrument(instrument.get(), instrument.get());
    FixColumnListControl& list = form.resultList();
    DBSoundFile reader(instrument->getDatabase());
    list.setColumnSet(&form, 0);
    list.setFileReader(&reader);
    for (const auto& file : files)
        list.appendFolderRow(file);
    show(form);
    ASSERT_NE(shown, nullptr);
    const QImage grab = grabShown(form);
    TESTING::keep(grab, "browser-controls/result-list-100");
    for (const std::string& fault : lookFaults(grab, form))
        if (fault.find("control 4") != std::string::npos) ADD_FAILURE() << fault;
    // The current sound is the last one saved: its row in the current-row colour; the blank rows below the
    // last row alternate.
    const auto colourAt = [&](int32_t row) {
        const GP::Rect cell = list.cellRect(row, 0);
        return grab.pixel(list.rect.left + cell.right - 4, list.rect.top + cell.top + 2) | 0xFF000000u;
    };
    EXPECT_EQ(colourAt(2), getBrowserColour(1, 3) | 0xFF000000u);
    EXPECT_EQ(colourAt(3), list.oddRowColour | 0xFF000000u);
    EXPECT_EQ(colourAt(4), list.evenRowColour | 0xFF000000u);
    dropShown();
}

// Form 6002 in the application's browser look with the tree rebuilt for the browser form, the remembered
// favourite folder found again and selected: the caption and the tree as their records say, at 100 % and
// doubled; the rows in their depth's colours, the selected one in the selection colour, and empty rows of
// the deeper colour below the last.
TEST_F(BrowserControls, TheTreeFormLooksAsItsRecordSays) {
    HALVION::HalvionAppModule::applyBrowserSettings();
    std::filesystem::path favourites;
    ASSERT_TRUE(getFavoritesFolder(favourites));
    std::filesystem::create_directories(favourites / "Drums" / "Kicks");
    std::filesystem::create_directories(favourites / "Pads");
    BrowserForm browser;
    browser.layout.paths[1] = "My Favorites/Drums/";
    TreeForm& form = make<TreeForm>(&browser);
    form.setResourceManager(&resources);
    ASSERT_TRUE(form.loadFromResource(TreeForm::formId));
    form.open();
    form.setMode(0);
    ASSERT_NE(form.currentNode, nullptr);
    EXPECT_EQ(form.treePathOf(form.currentNode), "My Favorites/Drums/");
    EXPECT_EQ(form.currentNode, form.selectedNode());
    show(form);
    ASSERT_NE(shown, nullptr);
    const QImage grab = grabShown(form);
    TESTING::keep(grab, "browser-controls/tree-100");
    TESTING::keep(TESTING::doubled(grab), "browser-controls/tree-200");
    for (const std::string& fault : lookFaults(grab, form))
        ADD_FAILURE() << fault;
    auto* tree = dynamic_cast<BrowserTreeControl*>(form.tree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->rowHeight, getListRowHeight(0));
    // The right end of a row holds no text; the row of the remembered folder is the last one shown.
    const auto rowColour = [&](const ZGL::TreeControl::Node* node) {
        int32_t offset = 0;
        EXPECT_TRUE(tree->nodeRowOffset(node, offset));
        const int32_t y = tree->view.top + tree->scrollY + offset - tree->rowPitch() + tree->rowHeight / 2;
        return grab.pixel(tree->view.right - 3, y) | 0xFF000000u;
    };
    EXPECT_EQ(rowColour(tree->root()->children[1].get()), tree->topRowColour | 0xFF000000u);
    const ZGL::TreeControl::Node* drums = form.currentNode;
    EXPECT_EQ(rowColour(drums->parent->children.front().get()), tree->deeperRowColour | 0xFF000000u);
    EXPECT_EQ(grab.pixel(tree->view.right - 3, tree->view.bottom - 4) | 0xFF000000u,
              tree->deeperRowColour | 0xFF000000u)
        << "an empty row below the last";
    dropShown();
}

// Form 6007 in its dialog: the caption, the proposed name and the two switches as the record says, at
// 100 % and doubled; OK with an empty name is refused (the dialog stays), OK with a name accepts it, CANCEL
// cancels.
TEST_F(BrowserControls, TheNewFavouriteDialogAsksANameAndRefusesAnEmptyOne) {
    auto owned = std::make_unique<NewFavoriteDialog>(nullptr, &resources);
    NewFavoriteDialog& dialog = *owned;
    auto* field =
        dynamic_cast<ZGL::TextEditControl*>(dialog.form.findControl(NewFavoriteDialog::nameFieldId));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dialog.nameText(), "Untitled");
    EXPECT_EQ(dialog.form.size, (ZGL::Size{260, 100}));
    shown = showForm(dialog.form);
    ASSERT_NE(shown, nullptr);
    const QImage grab = grabShown(dialog.form);
    TESTING::keep(grab, "browser-controls/new-favourite-100");
    TESTING::keep(TESTING::doubled(grab), "browser-controls/new-favourite-200");
    for (const std::string& fault : lookFaults(grab, dialog.form))
        ADD_FAILURE() << fault;

    field->setText("");
    EXPECT_TRUE(dialog.onControlEvent(NewFavoriteDialog::okSwitchId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(dialog.refusals, 1);
    EXPECT_EQ(dialog.resultCode, 0);
    field->setText("Drums");
    EXPECT_TRUE(dialog.onControlEvent(NewFavoriteDialog::okSwitchId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(dialog.resultCode, 1);
    EXPECT_EQ(dialog.nameText(), "Drums");
    EXPECT_TRUE(
        dialog.onControlEvent(NewFavoriteDialog::cancelSwitchId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(dialog.resultCode, 0);
    EXPECT_FALSE(dialog.onControlEvent(NewFavoriteDialog::nameFieldId, ZGL::ControlEvent::changed, nullptr));

    // The dialog goes before the window it was shown in: its form leaves the window while both are there.
    shown->forms.removeForm(&dialog.form);
    owned.reset();
    closeFormWindow();
    shown = nullptr;
}

} // namespace
} // namespace OV::SND::TESTS
