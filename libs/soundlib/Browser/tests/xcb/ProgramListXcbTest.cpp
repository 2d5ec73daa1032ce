// The browser's program list (form 6006) in a real window, driven as a user drives it through XTEST: an
// entry dragged onto another place lands there, a sound file dropped with other files fills the entry, an
// entry dragged out to where nothing takes it goes while one called off with Escape stays, the right
// button's menu follows the selected entry, Return loads an entry only when it is not the current sound,
// and a program change through the engine or a double click plays the sound saved in that entry. The
// pane looks as its record says, filled and empty, at 100 % and doubled.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "testing/editor/EditorFixture.h"

#include "BrowserXcbSupport.h"

#include "app/main/HalvionAppModule_HALVION.h"
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/DropSource_UIA.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/ProgramListForm_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"

#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace OV::SND::TESTS {
namespace {

using HALVION::TESTS::EditorFixture;
using HALVION::TESTS::lookFaults;

constexpr uint32_t pitchId = static_cast<uint32_t>(HALVION::ParameterId::osc1Pitch);

// The form, keeping how each of its drags ended.
class RecordingProgramListForm : public ProgramListForm {
public:
    bool handleEvent(uint32_t id, UIA::EventData* data, int64_t extra) override {
        if (id == UIA::EventId::dragFinished && data != nullptr)
            dragEnds.push_back(static_cast<UIA::DragFinishedEventData*>(data)->effect);
        return ProgramListForm::handleEvent(id, data, extra);
    }
    std::vector<uint32_t> dragEnds;
};

// What the message box was asked, answered No.
std::vector<std::string> asked;
int32_t answerNo(const GP::MessageBoxRequest& request) {
    asked.emplace_back(request.text);
    return GP::kAnswerNo;
}

class ProgramListXcb : public BrowserWindowFixture {
protected:
    void SetUp() override {
        BrowserWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        browser.setInstrument(instrument.get(), instrument.get());
    }
    void TearDown() override {
        dropShown();
        // The browser form outlives the instrument the fixture frees: it lets go of its database and
        // preset master first.
        browser.listenToDatabase(false);
        browser.setInstrument(nullptr, nullptr);
        BrowserWindowFixture::TearDown();
    }
    void dropShown() {
        if (shown != nullptr) shown->forms.clear();
        if (form) form->close();
        form.reset();
        if (browserPage) browserPage->close();
        browserPage.reset();
        closeFormWindow();
        shown = nullptr;
    }

    // Form 6006 over the instrument, the browser form giving it the current sound, shown alone at the
    // screen's top-left.
    void openPane() {
        dropShown();
        form = std::make_unique<RecordingProgramListForm>();
        form->setResourceManager(&resources);
        ASSERT_TRUE(form->loadFromResource(ProgramListForm::formId));
        form->setInstrument(instrument.get());
        form->open();
        ASSERT_NE(form->list, nullptr);
        form->list->setBrowserForm(&browser);
        shown = showForm(*form);
        ASSERT_NE(shown, nullptr);
        origin = shown->implementation()->nativeHandle()->mapToGlobal(QPoint(0, 0));
        stopHostDrops();
        settle(100);
    }
    // A drag looks for the outermost window that takes drops; the forms' window is the host's child, so
    // the host stops advertising drops and the child below it is found. Qt then reports the drag's points
    // in screen coordinates less the child's place in the host (0, 0), which are the form's while the
    // window is at the screen's top-left.
    void stopHostDrops() {
        Display* x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        XDeleteProperty(x, shown->host.implementation()->nativeHandle()->winId(),
                        XInternAtom(x, "XdndAware", False));
        XSync(x, False);
        XCloseDisplay(x);
    }
    // A point of a row on the screen, at that share of the row's height from its top.
    QPoint rowPoint(int32_t row, double down = 0.5) const {
        const ProgramListControl& list = *form->list;
        const GP::Rect cell = list.cellRect(row, 1);
        return origin + QPoint(list.rect.left + (cell.left + cell.right) / 2,
                               list.rect.top + cell.top + int(std::lround((cell.bottom - cell.top) * down)));
    }
    // Runs the shell script of xdotool steps in the background, then `during` (a drag of the test's own,
    // say), while the loop (and the drag loop inside it) runs, until the script has ended.
    void runPointer(const QString& script, const std::function<void()>& during = {}) {
        QProcess pointer;
        pointer.start("sh", {"-c", script});
        ASSERT_TRUE(pointer.waitForStarted(10000));
        // Should Qt miss the release, Escape ends the drag rather than the test hanging.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [] {
            QProcess::execute("xdotool", {"mouseup", "1", "key", "Escape"});
        });
        rescue.start(20000);
        if (during) during();
        EXPECT_TRUE(waitUntil([&] { return pointer.state() == QProcess::NotRunning; }, 30000));
        rescue.stop();
        settle(200);
    }
    static QString at(QPoint p) { return QString("%1 %2").arg(p.x()).arg(p.y()); }
    // A drag of an entry: pressed on `from`, taken out of its row, carried to `to`, then released there
    // or ended with Escape.
    void dragEntry(QPoint from, QPoint to, bool escape = false) {
        const QString end = escape ? "xdotool key Escape; sleep 0.3; xdotool mouseup 1" : "xdotool mouseup 1";
        runPointer(QString("xdotool mousemove --sync %1 mousedown 1; sleep 0.3; xdotool mousemove %2; "
                           "sleep 0.1; xdotool mousemove %3; sleep 0.4; xdotool mousemove %4; sleep 0.3; "
                           "xdotool mousemove %5; sleep 0.5; %6; sleep 0.3")
                       .arg(at(from), at(from + QPoint(0, 3)), at(from + QPoint(0, 8)), at(to + QPoint(2, 0)),
                            at(to), end));
    }
    // Entries 0 to 11 in use, named E0 to E11, without stored states.
    void fillNamedEntries() {
        for (int i = 0; i < 12; ++i)
            instrument->programList[i] = {"E" + std::to_string(i),
                                          userSounds / ("E" + std::to_string(i) + ".ohsv"), nullptr};
    }
    std::vector<std::string> names(int count) const {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(instrument->programList[i].name);
        return out;
    }
    // A sound saved with that pitch of oscillator 1.
    std::filesystem::path saveSound(const std::string& name, float pitch) {
        return HALVION::TESTS::saveSoundWithPitch(*instrument, userSounds, name, pitch);
    }
    QImage grabShown() { return grabFormShown(*shown, *form); }

    BrowserForm browser;
    std::unique_ptr<RecordingProgramListForm> form;
    // Form 6001 when a test shows the whole browser form.
    std::unique_ptr<BrowserForm> browserPage;
    TESTING::FormWindow* shown = nullptr;
    QPoint origin;
};

TEST_F(ProgramListXcb, TheSubFormControlMakesThePaneOverTheInstrument) {
    std::unique_ptr<ZGL::Control> made(ZGL::createControl(ProgramListSubForm::registeredName()));
    auto* pane = dynamic_cast<ProgramListSubForm*>(made.get());
    ASSERT_NE(pane, nullptr);
    pane->setInstrument(instrument.get());
    ZGL::Form host;
    host.setResourceManager(&resources);
    host.size = {400, 400};
    pane->id = 17;
    pane->rect = {0, 0, 207, 298};
    host.addControl(made.release());
    host.open();
    ProgramListForm* embedded = pane->programListForm();
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->size, (ZGL::Size{207, 298}));
    EXPECT_EQ(embedded->getInstrument(), instrument.get());
    embedded->open();
    ASSERT_NE(embedded->list, nullptr);
    EXPECT_EQ(embedded->list->getInstrument(), instrument.get());
    EXPECT_EQ(embedded->list->rowCount(), 128);
    EXPECT_EQ(embedded->list->columnCount(), 2);
    EXPECT_FALSE(embedded->list->isHeaderShown());
    host.close();
}

TEST_F(ProgramListXcb, AnEntryDraggedOntoAnotherPlaceLandsThere) {
    fillNamedEntries();
    instrument->programListEnabled = true;
    openPane();
    // Onto the upper half of entry 2: the entry goes before it.
    dragEntry(rowPoint(9), rowPoint(2, 0.25));
    EXPECT_EQ(names(12), (std::vector<std::string>{"E0", "E1", "E9", "E2", "E3", "E4", "E5", "E6", "E7", "E8",
                                                   "E10", "E11"}));
    EXPECT_EQ(form->list->firstSelectedRow(), 2);
    ASSERT_EQ(form->dragEnds.size(), 1u);
    EXPECT_EQ(form->dragEnds.back(), UIA::DropEffect::move);
    EXPECT_FALSE(parameterHost.programNames.empty()) << "the host hears of the new names";

    // From above: it ends one place before the entry it was dropped on.
    fillNamedEntries();
    form->list->redraw();
    dragEntry(rowPoint(2), rowPoint(9, 0.25));
    EXPECT_EQ(names(12), (std::vector<std::string>{"E0", "E1", "E3", "E4", "E5", "E6", "E7", "E8", "E2", "E9",
                                                   "E10", "E11"}));
    EXPECT_EQ(form->list->firstSelectedRow(), 8);
    EXPECT_EQ(instrument->programList.size(), 128u);
}

TEST_F(ProgramListXcb, OfThreeDroppedFilesTheSoundFileFillsTheEntry) {
    const std::filesystem::path sound = saveSound("Pluck", 0.5f);
    const std::filesystem::path notes = userSounds / "notes.txt", cover = userSounds / "cover.png";
    std::ofstream(notes) << "notes";
    std::ofstream(cover) << "png";
    instrument->programListEnabled = true;
    openPane();
    // The files come from a drag that starts over the caption and ends on entry 5.
    const QPoint start = origin + QPoint(100, 8), target = rowPoint(5);
    QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(start.x()),
                                  QString::number(start.y()), "mousedown", "1"});
    settle(200);
    runPointer(QString("sleep 0.5; xdotool mousemove %1; sleep 0.3; xdotool mousemove %2; sleep 0.3; "
                       "xdotool mousemove %3; sleep 0.5; xdotool mouseup 1")
                   .arg(at(start + QPoint(0, 20)), at(target + QPoint(3, 0)), at(target)),
               [&] {
                   UIA::DETAIL::startFormatDrag(UIA::FileListClipBoardFormat({notes, sound, cover}),
                                                UIA::DropEffect::copy | UIA::DropEffect::link, nullptr,
                                                nullptr);
               });
    const ProgramListEntry& entry = instrument->programList[5];
    EXPECT_EQ(entry.name, "Pluck");
    EXPECT_EQ(entry.path, sound);
    EXPECT_NE(entry.payload, nullptr) << "the enabled list keeps the sound's state";
    for (int i : {4, 6})
        EXPECT_TRUE(instrument->programList[i].path.empty()) << i;
}

// The browser form with its own program-list pane (control 17) shown: a row of the result list dragged onto
// entry 5 fills that entry with the row's sound.
TEST_F(ProgramListXcb, ASoundDraggedFromTheResultListFillsTheEntryItIsDroppedOn) {
    const std::filesystem::path pad = saveSound("Warm Pad", 0.45f), bass = saveSound("Deep Bass", 0.3f);
    instrument->programListEnabled = true;
    dropShown();
    browserPage = std::make_unique<BrowserForm>();
    BrowserForm& page = *browserPage;
    page.setResourceManager(&resources);
    page.setInstrument(instrument.get(), instrument.get());
    ASSERT_TRUE(page.loadFromResource(BrowserForm::formId));
    // The rows listed below stay: no stored browse mode is applied at the next tick.
    page.modeApplyPending = false;
    auto* pane = dynamic_cast<ProgramListSubForm*>(page.findControl(BrowserForm::programListPaneId));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->getInstrument(), instrument.get());
    page.setProgramListShown(true);
    ASSERT_TRUE(pane->visible);
    ProgramListForm* programs = pane->programListForm();
    ASSERT_NE(programs, nullptr);
    ASSERT_NE(programs->list, nullptr);
    EXPECT_EQ(programs->list->getBrowserForm(), &page);
    FixColumnListControl& list = page.resultList();
    DBSoundFile reader(instrument->getDatabase());
    list.setColumnSet(&page, 0);
    list.setFileReader(&reader);
    list.appendFolderRow(pad);
    list.appendFolderRow(bass);
    shown = showForm(page);
    ASSERT_NE(shown, nullptr);
    origin = shown->implementation()->nativeHandle()->mapToGlobal(QPoint(0, 0));
    stopHostDrops();
    settle(100);

    const GP::Rect row = list.cellRect(0, 0);
    const QPoint from = origin + QPoint(list.rect.left + (row.left + row.right) / 2,
                                        list.rect.top + (row.top + row.bottom) / 2);
    const ProgramListControl& entries = *programs->list;
    const GP::Rect entry = entries.cellRect(5, 1);
    const QPoint to = origin + QPoint(pane->rect.left + entries.rect.left + (entry.left + entry.right) / 2,
                                      pane->rect.top + entries.rect.top + (entry.top + entry.bottom) / 2);
    dragEntry(from, to);
    EXPECT_EQ(instrument->programList[5].path, pad);
    EXPECT_EQ(instrument->programList[5].name, "Warm Pad");
    EXPECT_NE(instrument->programList[5].payload, nullptr);
    EXPECT_TRUE(instrument->programList[4].path.empty());
    dropShown();
}

TEST_F(ProgramListXcb, AnEntryDraggedOutGoesAndOneCalledOffWithEscapeStays) {
    fillNamedEntries();
    openPane();
    // Another entry selected first: the dragged one goes, not the selected one.
    click(rowPoint(3));
    ASSERT_EQ(form->list->firstSelectedRow(), 3);
    dragEntry(rowPoint(6), QPoint(900, 700));
    ASSERT_EQ(form->dragEnds.size(), 1u);
    EXPECT_EQ(form->dragEnds.back(), UIA::DropEffect::nothingAccepted);
    EXPECT_TRUE(instrument->programList[6].path.empty());
    EXPECT_TRUE(instrument->programList[6].name.empty());
    EXPECT_EQ(instrument->programList[3].name, "E3");
    EXPECT_EQ(instrument->programList[7].name, "E7") << "the others keep their places";

    // Escape over the pane, where the list would take the entry.
    dragEntry(rowPoint(4), rowPoint(10, 0.25), true);
    ASSERT_EQ(form->dragEnds.size(), 2u);
    EXPECT_EQ(form->dragEnds.back(), UIA::DropEffect::cancelled);
    EXPECT_EQ(instrument->programList[4].name, "E4");
    EXPECT_EQ(names(6), (std::vector<std::string>{"E0", "E1", "E2", "E3", "E4", "E5"}));
}

TEST_F(ProgramListXcb, TheMenuFollowsTheSelectedEntryAndNoKeepsEveryEntry) {
    fillNamedEntries();
    openPane();
    const GP::MessageBoxHook before = GP::setMessageBoxHook(&answerNo);
    asked.clear();
    const auto texts = [&] {
        std::vector<std::string> out;
        for (int32_t i = 0; i < form->entryMenu.itemCount(); ++i)
            out.push_back(form->entryMenu.item(i)->separator ? "-" : form->entryMenu.item(i)->text);
        return out;
    };
    // An unused entry: only "Remove All"; No keeps everything.
    click(rowPoint(15));
    ASSERT_EQ(form->list->firstSelectedRow(), 15);
    click(rowPoint(15), 3);
    EXPECT_TRUE(form->entryMenu.isOpen());
    EXPECT_EQ(texts(), std::vector<std::string>{"Remove All"});
    EXPECT_EQ(form->list->firstSelectedRow(), 15);
    EXPECT_TRUE(form->entryMenu.chooseEntry(&form->entryMenu, 0, UIA::EventId::mouseButton, nullptr));
    EXPECT_EQ(asked, std::vector<std::string>{"Do you want to remove all entries from the program list?"});
    EXPECT_EQ(names(12).back(), "E11");
    EXPECT_EQ(instrument->programList[0].name, "E0");

    // A right click on another row leaves the selection where it was; for an entry in use "Remove" comes
    // first and removes that entry.
    click(rowPoint(4));
    click(rowPoint(7), 3);
    EXPECT_EQ(form->list->firstSelectedRow(), 4);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Remove", "-", "Remove All"}));
    EXPECT_TRUE(form->entryMenu.chooseEntry(&form->entryMenu, 0, UIA::EventId::mouseButton, nullptr));
    EXPECT_TRUE(instrument->programList[4].path.empty());
    EXPECT_EQ(instrument->programList[7].name, "E7");
    GP::setMessageBoxHook(before);
}

TEST_F(ProgramListXcb, ReturnLoadsAnEntryOnlyWhenItIsNotTheCurrentSound) {
    const std::filesystem::path low = saveSound("Low", 0.4f), high = saveSound("High", 0.6f);
    instrument->setProgramListEntry(2, low);
    instrument->setProgramListEntry(3, high);
    ASSERT_TRUE(instrument->openSoundFile(low));
    ASSERT_EQ(browser.currentDocPath(), low);
    // An edit after the load: a reload would undo it.
    instrument->setParameterFromEditor(pitchId, 0.7f);
    openPane();
    click(rowPoint(2));
    key(XK_Return);
    settle(200);
    EXPECT_FLOAT_EQ(instrument->getParameter(pitchId), 0.7f) << "the current sound was loaded again";
    click(rowPoint(3));
    key(XK_Return);
    settle(200);
    EXPECT_EQ(browser.currentDocPath(), high);
    EXPECT_NEAR(instrument->getParameter(pitchId), 0.6f, 1e-4);
}

TEST_F(ProgramListXcb, AProgramChangeOrADoubleClickPlaysTheSoundSavedInTheEntry) {
    const std::filesystem::path low = saveSound("Low", 0.4f), high = saveSound("High", 0.6f);
    // What each sound plays, loaded as a file.
    ASSERT_TRUE(instrument->openSoundFile(low));
    const double lowPitch = pitchPlayed();
    ASSERT_TRUE(instrument->openSoundFile(high));
    const double highPitch = pitchPlayed();
    ASSERT_GT(highPitch, lowPitch * 1.05);

    instrument->programListEnabled = true;
    instrument->startAsyncProductScan();
    instrument->setProgramListEntry(4, low);
    instrument->setProgramListEntry(7, high);
    ASSERT_NE(instrument->programList[4].payload, nullptr);
    ASSERT_NE(instrument->programList[7].payload, nullptr);
    instrument->newSound();

    // Program change 7 (entry 8) through the engine, at its next block.
    HALVION::HalvionInstrumentTestProbe::engine(*instrument)
        .deliverEvent(AB::MidiEvent::midiMessage(0xC0, 7, 0));
    render(2);
    settle(100);
    EXPECT_EQ(instrument->getProgram(), 7);
    EXPECT_NEAR(pitchPlayed(), highPitch, highPitch * 0.01);

    openPane();
    // A double click as the editor's window reports it: the second press is the double click. (Qt's plain
    // windows follow the second press with a double click of their own, which the list leaves alone.)
    const QPoint onRow = rowPoint(4) - origin;
    for (int32_t action : {1, 2, 3, 2}) {
        UIA::MouseEventData mouse;
        mouse.x = onRow.x();
        mouse.y = onRow.y();
        mouse.buttonOrDelta = 1;
        mouse.actionOrVertical = action;
        form->handleEvent(UIA::EventId::mouseButton, &mouse, 0);
    }
    settle(100);
    EXPECT_EQ(instrument->getProgram(), 4);
    EXPECT_NEAR(pitchPlayed(), lowPitch, lowPitch * 0.01);
}

TEST_F(ProgramListXcb, ThePaneLooksAsItsRecordSaysFilledAndEmpty) {
    HALVION::HalvionAppModule::applyBrowserSettings();
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "empty");
        if (filled) {
            fillNamedEntries();
            // The current sound's entry in the highlight.
            const std::filesystem::path current = saveSound("Current Pad", 0.5f);
            instrument->programList[3] = {"Current Pad", current, nullptr};
        }
        openPane();
        if (filled) click(rowPoint(5));
        const QImage grab = grabShown();
        const std::string name = std::string("program-list/") + (filled ? "filled" : "empty");
        TESTING::keep(grab, name + "-100");
        TESTING::keep(TESTING::doubled(grab), name + "-200");
        for (const std::string& fault : lookFaults(grab, *form))
            ADD_FAILURE() << fault;
        const ProgramListControl& list = *form->list;
        const auto colourAt = [&](int32_t row) {
            const GP::Rect cell = list.cellRect(row, 1);
            return grab.pixel(list.rect.left + cell.right - 4, list.rect.top + cell.top + 2) | 0xFF000000u;
        };
        EXPECT_EQ(colourAt(0), list.evenRowColour | 0xFF000000u);
        EXPECT_EQ(colourAt(1), list.oddRowColour | 0xFF000000u);
        if (filled) {
            EXPECT_EQ(colourAt(3), getBrowserColour(3, 3) | 0xFF000000u) << "the current sound";
        }
        dropShown();
    }
}

} // namespace
} // namespace OV::SND::TESTS
