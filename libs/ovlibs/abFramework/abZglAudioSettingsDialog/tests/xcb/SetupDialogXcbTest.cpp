// The settings dialog over a running host with scripted devices: its tabs and their pressed looks under
// each option flag, the host's device events, and modal runs on a real X server ended by XTEST clicks at
// the form's OK and Cancel rectangles or by the close box, with what each leaves in the user's registry.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/AudioSettingsResources_AB.h"
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASetupDialog_AB.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "gp/EmbeddedResource_GP.h"
#include "libs/ovlibs/abFramework/host/tests/HostTestSupport.h"
#include "testing/AlsaFilePcm.h"
#include "testing/GuiTestHarness.h"
#include "testing/JackTestServer.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace OV::AB {
namespace {

using UiaTest::processUntil;

bool listensTo(const ZGL::Control* control, const ZGL::ControlListener* listener) {
    return std::find(control->listeners.begin(), control->listeners.end(), listener) !=
           control->listeners.end();
}

uint32_t fontOf(ZGL::SwitchControl* control) {
    return control->item.fontRef().id;
}

// The program's TrueType files 2 and 3 that the dialog's fonts draw with: DejaVu Sans and its condensed
// face here, registered once.
void registerTrueTypeFile() {
    const auto read = [](const char* name) {
        std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    static const std::vector<uint8_t> bytes = read("DejaVuSans.ttf");
    static const std::vector<uint8_t> condensed = read("DejaVuSansCondensed.ttf");
    static const bool registered = [] {
        GP::registerResource(GP::internName("TTFd", 4), GP::internName("AB_TEST_TTF", 11), 2,
                             GP::EmbeddedResource{bytes.data(), uint32_t(bytes.size())});
        GP::registerResource(GP::internName("TTFd", 4), GP::internName("AB_TEST_TTF_C", 13), 3,
                             GP::EmbeddedResource{condensed.data(), uint32_t(condensed.size())});
        return true;
    }();
    (void)registered;
}

// The shown sound card page's latency names are whole: each fits its label, and "Overall" the room left
// of its value, in the regular face where it fits, else in its condensed face.
void expectLatencyNamesWhole(ImpZSASoundCardForm& page) {
    for (const auto& [id, regular, condensed] :
         {std::tuple{12, 5001u, 5005u}, {15, 5001u, 5005u}, {17, 5001u, 5005u}, {23, 5003u, 5006u}}) {
        SCOPED_TRACE(id);
        auto* label = dynamic_cast<ZGL::LabelControl*>(page.findControl(id));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(label->textFont(), nullptr);
        const uint32_t font = label->item.fontRef().id;
        EXPECT_TRUE(font == regular || font == condensed) << font;
        const int32_t right = id == 23 ? page.findControl(24)->rect.left : label->rect.right;
        const std::string& text = label->item.text;
        EXPECT_LE(label->textFont()->textWidth(text.c_str(), int32_t(text.size())),
                  right - label->rect.left - label->item.leftMargin())
            << text;
    }
}

// The framework, started before the first host: its start makes the cross-thread event queue that the
// host posts its device events to (a queue made later would not know the host). The tests drain it
// themselves.
struct FrameworkFirst {
    FrameworkFirst() { started = UIA::Init_UIA(); }
    bool started = false;
};

class SetupDialogXcb : private FrameworkFirst, public TEST::SettingsFixture {
protected:
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_TRUE(started);
        if (!ZGL::controlTypesRegistered()) {
            ASSERT_TRUE(ZGL::registerControlTypes());
        }
        ensureAudioSettingsResources();
        registerTrueTypeFile();
        TEST::SettingsFixture::SetUp();
        ASSERT_TRUE(host.selectDevice(one, true));
        TEST::drainDeviceEvents();
        ASSERT_TRUE(resources.open(5000, 5000));
    }
    void TearDown() override {
        if (!TESTING::guiSkipReason().empty()) return;
        resources.close();
        TEST::SettingsFixture::TearDown();
    }
    bool isListener(UIA::EventTarget* target) {
        return std::find(host.deviceListeners.begin(), host.deviceListeners.end(), target) !=
               host.deviceListeners.end();
    }
    // A scripted input port the host's MIDI driver lists, once the provider tells of it.
    LockedMidiDevice* addInputPort(const std::string& name) {
        ports->addPort(PLATFORM::MidiDirection::input, name);
        ports->notifyPortsChanged();
        LockedMidiDevice* found = nullptr;
        processUntil([&] {
            TEST::drainDeviceEvents();
            std::vector<LockedMidiDevice*> records;
            host.getMidiDevices(records);
            for (LockedMidiDevice* r : records)
                if (r->getDevice() != nullptr && r->getName().find(name) != std::string::npos) found = r;
            return found != nullptr;
        });
        return found;
    }
    // The user's hive's entries of stored MIDI port n: name, UID, port id and type; empty texts when the
    // entry is missing.
    std::vector<std::string> storedMidiPort(int n) const {
        const std::string prefix = "AB2 MidiDevice" + std::to_string(n) + ' ';
        const auto number = [&](const char* field) {
            const std::optional<int32_t> v = storedNumber(prefix + field);
            return v ? std::to_string(*v) : std::string();
        };
        return {storedText(prefix + "Name").value_or(""), storedText(prefix + "UID").value_or(""),
                number("PortID"), number("Type")};
    }
    ZGL::ResourceManager resources;
    // The frames' repaint ticks, as the application's timer manager gives them.
    UIA::EventTimerManager timers;
};

QString shotFolder() {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder =
        (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/ab-setup-xcb";
    QDir().mkpath(folder);
    return folder;
}

// Each flag disables its switch (drawn with font 5004) and the form does not listen to it; the enabled
// tabs switch the pages, and exactly the shown page's tab has the pressed look.
TEST_F(SetupDialogXcb, TabsFollowTheFlagsAndOnlyTheShownPagesTabIsPressed) {
    struct Case {
        int32_t flags;
        bool routing, midi, inputs, outputs;
    };
    const Case cases[] = {{0, true, true, true, true},  {1, true, false, true, true},
                          {2, true, true, false, true}, {4, true, true, true, false},
                          {8, false, true, true, true}, {9, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        ImpZSASetupDialog dialog(&host, c.flags);
        ASSERT_TRUE(dialog.setUp(&resources));
        MainSetupForm& form = dialog.mainForm;
        ASSERT_NE(form.audioTab, nullptr);
        ASSERT_NE(form.pages, nullptr);
        EXPECT_EQ(form.shownPage(), &form.soundCardPage);
        EXPECT_TRUE(isListener(&form));
        EXPECT_TRUE(isListener(&form.soundCardPage));
        EXPECT_TRUE(isListener(&form.routingPage));
        EXPECT_TRUE(isListener(&form.midiPage));

        const std::pair<ZGL::SwitchControl*, bool> tabs[] = {
            {form.audioTab, true}, {form.routingTab, c.routing}, {form.midiTab, c.midi}};
        for (const auto& [tab, enabled] : tabs) {
            EXPECT_EQ(tab->enabled, enabled);
            EXPECT_EQ(fontOf(tab), enabled ? 5000u : 5004u);
            EXPECT_EQ(listensTo(tab, &form), enabled);
        }
        for (const auto& [id, enabled] : {std::pair{116, c.inputs}, {117, c.outputs}}) {
            ZGL::SwitchControl* direction = nullptr;
            ASSERT_TRUE(form.midiPage.findControlOfType(direction, id));
            EXPECT_EQ(direction->enabled, enabled) << id;
            EXPECT_EQ(fontOf(direction), enabled ? 5000u : 5004u) << id;
        }

        const std::pair<int32_t, ZGL::Form*> steps[] = {{MainSetupForm::routingTabId, &form.routingPage},
                                                        {MainSetupForm::midiTabId, &form.midiPage},
                                                        {MainSetupForm::midiTabId, &form.midiPage},
                                                        {MainSetupForm::audioTabId, &form.soundCardPage}};
        for (const auto& [tabId, page] : steps) {
            EXPECT_TRUE(form.onControlEvent(uint32_t(tabId), ZGL::ControlEvent::changed, nullptr));
            EXPECT_EQ(form.shownPage(), page) << tabId;
            for (const auto& [tab, enabled] : tabs)
                EXPECT_EQ(tab->pressedCount, form.shownPage() == &form.soundCardPage ? tab == form.audioTab
                                             : form.shownPage() == &form.routingPage ? tab == form.routingTab
                                                                                     : tab == form.midiTab)
                    << "after tab " << tabId;
        }
        EXPECT_FALSE(form.onControlEvent(7, ZGL::ControlEvent::changed, nullptr));
        EXPECT_FALSE(form.onControlEvent(MainSetupForm::okButtonId, ZGL::ControlEvent::changed + 1, nullptr));
    }
    // Closed with the dialog: nothing of it still hears the host.
    EXPECT_TRUE(host.deviceListeners.empty());
}

// The current device going away brings the sound card page forward (from the routing page, from the MIDI
// page); the routing tab stays as it was on that event and follows whether a device is current on 15708
// and 15710, unless flag 8 holds it disabled.
TEST_F(SetupDialogXcb, DeviceEventsBringTheSoundCardPageForwardAndShowTheRoutingTabWithADevice) {
    // Each round unplugs a device of its own.
    for (const auto& [flags, goesAway, routingShown] : {std::tuple{0, two, true}, {8, three, false}}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        ASSERT_TRUE(host.selectDevice(goesAway, true));
        TEST::drainDeviceEvents();
        ImpZSASetupDialog dialog(&host, flags);
        ASSERT_TRUE(dialog.setUp(&resources));
        MainSetupForm& form = dialog.mainForm;
        ZGL::Form* const page = routingShown ? static_cast<ZGL::Form*>(&form.routingPage) : &form.midiPage;
        ZGL::SwitchControl* const pageTab = routingShown ? form.routingTab : form.midiTab;
        form.showPage(page);
        // With a device, the removal of another one leaves the page alone.
        EXPECT_TRUE(form.onEvent(InterfaceZSA::eventAudioDeviceRemoved, nullptr));
        EXPECT_EQ(form.shownPage(), page);
        EXPECT_TRUE(form.onEvent(InterfaceZSA::eventDeviceChanged, nullptr));
        EXPECT_EQ(form.routingTab->visible, true);
        EXPECT_EQ(form.routingTab->enabled, flags == 0);

        audioDriver->unplug(goesAway);
        TEST::drainDeviceEvents();
        ASSERT_TRUE(host.hasNoDevice());
        EXPECT_EQ(form.shownPage(), &form.soundCardPage);
        EXPECT_EQ(form.audioTab->pressedCount, 1);
        EXPECT_EQ(pageTab->pressedCount, 0);
        EXPECT_TRUE(form.routingTab->visible) << "until the next 15708 or 15710";
        EXPECT_EQ(form.routingTab->enabled, flags == 0);
        for (const uint32_t id : {InterfaceZSA::eventAudioDeviceAdded, InterfaceZSA::eventDeviceChanged}) {
            EXPECT_TRUE(form.onEvent(id, nullptr));
            EXPECT_EQ(form.routingTab->visible, flags != 0) << id;
            EXPECT_FALSE(form.routingTab->enabled) << id;
        }
        EXPECT_FALSE(form.onEvent(InterfaceZSA::eventMidiDeviceAdded, nullptr) &&
                     form.shownPage() != &form.soundCardPage);
        if (flags == 0) {
            ASSERT_TRUE(host.selectDevice(one, true));
            TEST::drainDeviceEvents();
            EXPECT_TRUE(form.onEvent(InterfaceZSA::eventDeviceChanged, nullptr));
            EXPECT_TRUE(form.routingTab->visible);
            EXPECT_TRUE(form.routingTab->enabled);
        }
    }
}

// The first row whose name holds `part`, or -1.
int32_t rowNamed(ZGL::ListControl2* list, const std::string& part) {
    for (int32_t r = 0; r < list->rowCount(); ++r)
        if (list->cellText(r, 0).find(part) != std::string::npos) return r;
    return -1;
}

std::vector<std::string> menuTexts(ZGL::ButtonMenuControl* button) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < button->menu().itemCount(); ++i)
        texts.push_back(button->menu().item(i)->text);
    return texts;
}

// The choice of entry `entry` ("Off" 0, "On" 1) of a port's menu on the MIDI page, as the menu reports it.
void choosePortState(ImpZSAMidiForm& page, LockedMidiDevice* port, int32_t entry) {
    page.menuPort = port;
    page.portMenu.removeAllItems();
    page.portMenu.addItemString("Off", nullptr, -2);
    page.portMenu.addItemString("On", nullptr, port->getPortId());
    page.portMenu.selectedIndex = entry;
    page.onControlEvent(ImpZSAMidiForm::portMenuId, ZGL::ControlEvent::changed, nullptr);
}

// How a modal run ends and what the host does afterwards: OK and the close box save the device chosen
// meanwhile and the MIDI port switched on meanwhile, Cancel reopens the stored device and the stored ports
// (none) and stores nothing.
// The title is the caller's, or the default when empty.
TEST_F(SetupDialogXcb, ModalRunsEndByOkCancelOrTheCloseBoxAndSaveOrReopen) {
    LockedMidiDevice* keys = addInputPort("Keys");
    ASSERT_NE(keys, nullptr);
    const std::vector<std::string> keysStored{"Keys", "WinMidi Input Keys", "-1", "0"};
    const std::vector<std::string> nothingStored(4);
    enum class End { ok, cancel, closeBox };
    struct Case {
        const char* what;
        std::string title;
        End end;
        const char* titleShown;
        const char* deviceAfter;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"OK", "", End::ok, "Audio and MIDI Settings", "Two", "Scripted Two"},
        {"Cancel", "Audio/Midi Setup", End::cancel, "Audio/Midi Setup", "One", "Scripted One"},
        {"close box", "Audio/Midi Setup", End::closeBox, "Audio/Midi Setup", "Two", "Scripted Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(host.selectDevice(one, true));
        if (keys->isStarted()) keys->stop();
        if (keys->isOpen()) keys->close();
        host.saveSettings();
        ASSERT_EQ(storedText("AB2 AudioDevice"), "Scripted One");
        ASSERT_EQ(storedMidiPort(0), nothingStored);
        TESTING::XTestInput input;
        ASSERT_TRUE(input.isOpen());
        bool shown = false, ended = false;
        QString title;
        int32_t resultSeen = -2;
        ZGL::Form* pageAfterTabClick = nullptr;
        ZGL::Form* routingPage = nullptr;
        std::vector<std::string> routes;
        std::vector<QRgb> tabColours, buttonColours;
        bool deviceChosen = false;
        int menusOpened = 0;
        std::string keysCellBefore, keysCellAfter;
        bool portSwitched = false;
        runAudioSettingsDialog(&host, nullptr, c.title, 4, [&](ImpZSASetupDialog& dialog) {
            routingPage = &dialog.mainForm.routingPage;
            QTimer::singleShot(0, [&] {
                QWindow* child = dialog.frame.implementation()->nativeHandle();
                QWindow* top = dialog.implementation()->nativeHandle();
                shown = processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels; });
                processUntil([&] { return top->isActive(); }, 2000);
                title = top->title();
                auto click = [&](int x, int y) {
                    const QPoint at = child->mapToGlobal(QPoint(x, y));
                    input.moveTo(at.x(), at.y());
                    input.click(1);
                    input.sync();
                };
                // A click at a point of a form, and the centres of a list cell and of a menu entry there.
                auto clickOn = [&](ZGL::Form& form, ZGL::Point p) {
                    form.pointToWindow(p);
                    click(p.x, p.y);
                };
                auto cellCentre = [](ZGL::ListControl2* list, int32_t row, int32_t column) {
                    const GP::Rect cell = list->cellRect(row, column);
                    return ZGL::Point{list->rect.left + (cell.left + cell.right) / 2,
                                      list->rect.top + (cell.top + cell.bottom) / 2};
                };
                auto entryCentre = [](const ZGL::PopupMenu& menu, int32_t entry) {
                    return ZGL::Point{(menu.contentRect.left + menu.contentRect.right) / 2,
                                      menu.contentRect.top + menu.scrollOffset + menu.heightAbove(entry) +
                                          menu.entryHeight(entry) / 2};
                };
                // Through a menu: a click at the point of the page opens it, then its entry is clicked.
                auto chooseThrough = [&](ZGL::Form& page, ZGL::Point at, ZGL::PopupMenu& menu,
                                         const std::function<int32_t()>& entry,
                                         const std::function<bool()>& done) {
                    clickOn(page, at);
                    if (!processUntil([&] { return menu.isOpen(); }, 3000)) return false;
                    processUntil([] { return false; }, 100);
                    TESTING::grabWindow(child->winId())
                        .save(shotFolder() + "/menu-" + QString::number(int(c.end)) + "-" +
                              QString::number(menusOpened++) + ".png");
                    // The menu lies in the overlay of the page's form manager, in the overlay's coordinates.
                    if (menu.rootOwner() == nullptr || entry() < 0) return false;
                    clickOn(*menu.rootOwner(), entryCentre(menu, entry()));
                    return processUntil([&] { return !menu.isOpen() && done(); }, 3000);
                };
                auto chooseInCell = [&](ZGL::Form& page, ZGL::ListControl2* list, ZGL::PopupMenu& menu,
                                        int32_t row, int32_t entry, const std::function<bool()>& done) {
                    return chooseThrough(
                        page, cellCentre(list, row, 1), menu, [entry] { return entry; }, done);
                };

                // The user picks another device on the running host meanwhile, from the device button's menu.
                ImpZSASoundCardForm& card = dialog.mainForm.soundCardPage;
                const GP::Rect deviceRect = card.deviceButton->rect;
                deviceChosen = chooseThrough(
                    card,
                    {(deviceRect.left + deviceRect.right) / 2, (deviceRect.top + deviceRect.bottom) / 2},
                    card.deviceButton->menu(),
                    [&] {
                        const std::vector<std::string> texts = menuTexts(card.deviceButton);
                        const auto at = std::find(texts.begin(), texts.end(), "Two");
                        return at == texts.end() ? -1 : int32_t(at - texts.begin());
                    },
                    [&] { return host.getDeviceName() == "Two" && card.deviceButton->text() == "Two"; });
                // The driver and device buttons drawn alike whatever entry was chosen, at a point left of
                // their texts.
                processUntil([] { return false; }, 200);
                const QImage page = TESTING::grabWindow(child->winId());
                for (const GP::Rect r : {card.driverButton->rect, deviceRect}) {
                    ZGL::Point p{r.left + 6, (r.top + r.bottom) / 2};
                    card.pointToWindow(p);
                    buttonColours.push_back(page.pixel(p.x, p.y));
                }
                page.save(shotFolder() + "/soundcard-" + QString::number(int(c.end)) + ".png");
                expectLatencyNamesWhole(card);

                click(152, 17); // the Routing tab
                processUntil([&] { return dialog.mainForm.shownPage() == &dialog.mainForm.routingPage; },
                             3000);
                pageAfterTabClick = dialog.mainForm.shownPage();
                // The tabs as drawn, at a point below their texts: the shown page's tab has its pressed look.
                processUntil([] { return false; }, 200);
                const QImage tabs = TESTING::grabWindow(child->winId());
                for (int32_t left : {1, 102, 203})
                    tabColours.push_back(tabs.pixel(left + 8, 30));
                // Row 0's device-channel cell: entry 0 disconnects it, entry 2 routes it to device channel 1,
                // which no other row keeps (row 1 may hold it from the routes stored for this device).
                ImpZSARoutingForm& routing = dialog.mainForm.routingPage;
                for (const auto& [entry, channel] : {std::pair{0, -1}, {2, 1}}) {
                    const bool chosen =
                        chooseInCell(routing, routing.list, routing.channelMenu, 0, entry, [&] {
                            return host.outputChannelMap.size() == 2 && host.outputChannelMap[0] == channel &&
                                   (channel < 0 || host.outputChannelMap[1] != channel);
                        });
                    routes.push_back(std::to_string(entry) + (chosen ? ": " : ": not chosen, ") +
                                     std::to_string(host.outputChannelMap[0]) + " |" +
                                     routing.list->cellText(0, 1).substr(0, 3));
                }
                processUntil([] { return false; }, 200);
                TESTING::grabWindow(child->winId())
                    .save(shotFolder() + "/routing-" + QString::number(int(c.end)) + ".png");

                // The MIDI tab, then the port's Status cell: "On".
                click(253, 17);
                processUntil([&] { return dialog.mainForm.shownPage() == &dialog.mainForm.midiPage; }, 3000);
                ImpZSAMidiForm& midi = dialog.mainForm.midiPage;
                const int32_t row = rowNamed(midi.list, "Keys");
                keysCellBefore = row >= 0 ? midi.list->cellText(row, 1) : "<no row>";
                if (row >= 0) {
                    portSwitched = chooseInCell(midi, midi.list, midi.portMenu, row, 1,
                                                [&] { return keys->isStarted(); });
                    keysCellAfter = midi.list->cellText(rowNamed(midi.list, "Keys"), 1);
                }
                processUntil([] { return false; }, 200);
                TESTING::grabWindow(child->winId())
                    .save(shotFolder() + "/midi-" + QString::number(int(c.end)) + ".png");
                if (c.end == End::ok) click(453, 323);
                if (c.end == End::cancel) click(368, 323);
                if (c.end == End::closeBox) top->close();
                auto* impl = dynamic_cast<UIA::DETAIL::DialogImplQt*>(dialog.implementation());
                ended = impl != nullptr && processUntil([&] { return impl->endRequested(); }, 3000);
                resultSeen = dialog.result();
                if (!ended) dialog.end();
            });
        });
        ASSERT_NE(routingPage, nullptr);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ended);
        EXPECT_EQ(title.toStdString(), c.titleShown);
        EXPECT_EQ(pageAfterTabClick, routingPage) << "a click on the Routing tab";
        EXPECT_TRUE(deviceChosen) << "clicks on the device button and \"Two\"";
        ASSERT_EQ(buttonColours.size(), 2u);
        EXPECT_EQ(buttonColours[0], buttonColours[1])
            << "the device button after its second entry was chosen";
        ASSERT_EQ(tabColours.size(), 3u);
        EXPECT_EQ(tabColours[0], tabColours[2]) << "Audio and MIDI drawn alike";
        EXPECT_NE(tabColours[1], tabColours[0]) << "the Routing tab drawn pressed";
        EXPECT_EQ(routes, (std::vector<std::string>{"0: -1 | - ", "2: 1 | 2:"}))
            << "clicks on row 0's channel cell and its menu entries";
        EXPECT_EQ(keysCellBefore, "Off");
        EXPECT_TRUE(portSwitched) << "clicks on the port's Status cell and \"On\"";
        EXPECT_EQ(keysCellAfter, "On");
        EXPECT_EQ(resultSeen, c.end == End::ok ? 1 : c.end == End::cancel ? 0 : -1);
        EXPECT_EQ(host.getDeviceName(), c.deviceAfter);
        EXPECT_TRUE(host.isDeviceRunning());
        EXPECT_EQ(storedText("AB2 AudioDevice"), c.storedAfter);
        // The host's reload brings the stored port list back with the device: Cancel switches it off.
        EXPECT_EQ(keys->isStarted(), c.end != End::cancel);
        EXPECT_EQ(storedMidiPort(0), c.end == End::cancel ? nothingStored : keysStored);
        EXPECT_EQ(storedMidiPort(1), nothingStored) << "the list ends after the one started port";
        EXPECT_TRUE(host.deviceListeners.empty());
    }
}

// The caller's window owns the dialog, which opens centred over it.
// Another window made first: the one a dialog without owner would take.
TEST_F(SetupDialogXcb, TheCallersWindowOwnsTheDialog) {
    ZGL::FormManager otherForms, ownerForms;
    ZGL::Window<UIA::PopupWindow> otherFrame(nullptr, &otherForms, false);
    ZGL::Window<UIA::PopupWindow> ownerFrame(nullptr, &ownerForms, false);
    UIA::WindowCreationInfo ownerInfo;
    ownerInfo.contentFlags = UIA::ContentFlag::size | UIA::ContentFlag::position;
    for (auto [frame, rect] :
         {std::pair{&otherFrame, GP::Rect{0, 0, 300, 200}}, {&ownerFrame, {100, 100, 900, 700}}}) {
        ownerInfo.rect = rect;
        ASSERT_TRUE(frame->createImpl(ownerInfo));
        frame->show(true);
        ASSERT_NE(frame->implementation(), nullptr);
    }
    QWindow* ownerWindow = ownerFrame.implementation()->nativeHandle();
    ASSERT_NE(ownerWindow, nullptr);

    const QWindow* transientParent = nullptr;
    QRect frame, around;
    runAudioSettingsDialog(&host, &ownerFrame, "", 4, [&](ImpZSASetupDialog& dialog) {
        QTimer::singleShot(0, [&] {
            QWindow* top = dialog.implementation()->nativeHandle();
            processUntil([&] { return top->isExposed(); }, 3000);
            transientParent = top->transientParent();
            frame = top->frameGeometry();
            around = ownerWindow->frameGeometry();
            dialog.end();
        });
    });
    EXPECT_EQ(transientParent, ownerWindow);
    EXPECT_LE(std::abs(frame.center().x() - around.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - around.center().y()), 1);
}

std::string labelText(ZGL::Form& form, int32_t id) {
    ZGL::LabelControl* label = nullptr;
    return form.findControlOfType(label, id) ? label->item.text : "<no label>";
}

bool shownAndEnabled(ZGL::Form& form, int32_t id) {
    ZGL::Control* c = form.findControl(id);
    return c != nullptr && c->visible && c->enabled;
}

// The page reads the running device: its names, state, rate, block size and latencies (no inputs: input
// 0.0 ms and out of the sum); the selector only for a device whose block size can be set; the control
// panel switch never, as no device here has a panel.
TEST_F(SetupDialogXcb, SoundCardPageShowsTheRunningDeviceWithItsLatencies) {
    struct Case {
        bool adjustable;
        unsigned outputLatency;
        const char* output;
        const char* overall;
    };
    const Case cases[] = {
        {false, 0, "0.0 ms", "5.3 ms"}, {true, 480, "10.0 ms", "15.3 ms"}, {false, 4800, "100 ms", "105 ms"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        one->blockSizeAdjustable = c.adjustable;
        one->outputLatency = c.outputLatency;
        ImpZSASetupDialog dialog(&host, 0);
        ASSERT_TRUE(dialog.setUp(&resources));
        ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
        EXPECT_EQ(page.driverButton->text(), "Scripted");
        EXPECT_EQ(page.deviceButton->text(), "One");
        EXPECT_EQ(labelText(page, 8), "Running");
        EXPECT_EQ(page.sampleRateButton->text(), "48000");
        EXPECT_TRUE(page.sampleRateButton->enabled) << "three rates to choose from";
        EXPECT_EQ(labelText(page, 19), "256 Samples");
        EXPECT_EQ(labelText(page, 13), "0.0 ms");
        EXPECT_EQ(labelText(page, 16), "5.3 ms");
        EXPECT_EQ(labelText(page, 22), c.output);
        EXPECT_EQ(labelText(page, 24), c.overall);
        EXPECT_EQ(shownAndEnabled(page, 2), c.adjustable);
        EXPECT_TRUE(shownAndEnabled(page, 24));
        EXPECT_FALSE(shownAndEnabled(page, 103)) << "no control panels here";
    }
    // One rate only: nothing to choose. No list at all: the device may take any rate.
    for (const auto& [listed, rates, enabled] : {std::tuple{true, std::vector<unsigned>{48000}, false},
                                                 {false, std::vector<unsigned>{48000}, true}}) {
        one->ratesListed = listed;
        one->rates = rates;
        ImpZSASetupDialog dialog(&host, 0);
        ASSERT_TRUE(dialog.setUp(&resources));
        EXPECT_EQ(dialog.mainForm.soundCardPage.sampleRateButton->enabled, enabled) << listed;
    }
    one->ratesListed = true;
    one->rates = {44100, 48000, 96000};

    ImpZSASetupDialog dialog(&host, 0);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
    host.currentDevice->stop();
    page.refresh();
    EXPECT_EQ(labelText(page, 8), "Stopped");
    audioDriver->unplug(one);
    TEST::drainDeviceEvents();
    EXPECT_EQ(labelText(page, 8), "Not present");
    for (int32_t id : {13, 16, 22, 24})
        EXPECT_EQ(labelText(page, id), "??? ms") << id;
    for (int32_t id : {21, 3, 27, 19, 2, 103})
        EXPECT_FALSE(shownAndEnabled(page, id)) << id;
    EXPECT_TRUE(shownAndEnabled(page, 24)) << "the latency row stays for drivers other than WASAPI";
}

// Without a current device the page opens the first device that works (One is gone, Two refuses); a
// chosen device that refuses to open leaves none current, which the page shows at once and the Routing
// tab at the next device event.
TEST_F(SetupDialogXcb, SoundCardPageProbesForADeviceAndShowsARefusedChoiceAsNotPresent) {
    audioDriver->unplug(one);
    TEST::drainDeviceEvents();
    ASSERT_TRUE(host.hasNoDevice());
    two->openRefused = true;
    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    TEST::drainDeviceEvents();
    ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
    EXPECT_EQ(host.getDeviceName(), "Three");
    EXPECT_TRUE(host.isDeviceRunning());
    EXPECT_EQ(page.deviceButton->text(), "Three");
    EXPECT_EQ(labelText(page, 8), "Running");
    EXPECT_TRUE(dialog.mainForm.routingTab->visible);

    EXPECT_TRUE(page.onControlEvent(4, ImpZSASoundCardForm::menuOpeningEvent, nullptr));
    const std::vector<std::string> devices = menuTexts(page.deviceButton);
    const auto at = std::find(devices.begin(), devices.end(), "Two");
    ASSERT_NE(at, devices.end());
    page.deviceButton->setValue(uint32_t(at - devices.begin()));
    EXPECT_TRUE(page.onControlEvent(4, ZGL::ControlEvent::changed, nullptr));
    TEST::drainDeviceEvents();
    EXPECT_TRUE(host.hasNoDevice());
    EXPECT_EQ(labelText(page, 8), "Not present");
    for (int32_t id : {13, 16, 22, 24})
        EXPECT_EQ(labelText(page, id), "??? ms") << id;
    EXPECT_TRUE(std::all_of(host.outputChannelMap.begin(), host.outputChannelMap.end(), [](int channel) {
        return channel < 0;
    })) << "no route is left";

    // A refused open is no device event: the Routing tab stays until the next one, and its page offers no
    // channels meanwhile. A device plugged in is such an event and hides the tab while none is current.
    ImpZSARoutingForm& routing = dialog.mainForm.routingPage;
    routing.refresh();
    ASSERT_EQ(routing.list->rowCount(), 2);
    EXPECT_EQ(routing.list->cellText(0, 1), " - not connected -");
    routing.openChannelMenu(0);
    EXPECT_FALSE(routing.channelMenu.isOpen());
    audioDriver->addDevice("Four", 2);
    TEST::drainDeviceEvents();
    ASSERT_TRUE(host.hasNoDevice());
    EXPECT_FALSE(dialog.mainForm.routingTab->visible);
    EXPECT_FALSE(dialog.mainForm.routingTab->enabled);
    EXPECT_EQ(labelText(page, 8), "Not present");
}

// A device with a control panel shows the "ASIO Config" switch; a press shows the panel and the switch
// springs back.
TEST_F(SetupDialogXcb, ControlPanelSwitchShowsTheDevicesPanel) {
    one->controlPanel = true;
    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
    ZGL::SwitchControl* panel = nullptr;
    ASSERT_TRUE(page.findControlOfType(panel, 103));
    EXPECT_TRUE(shownAndEnabled(page, 103));
    EXPECT_EQ(panel->item.text, "ASIO Config");
    EXPECT_TRUE(page.onControlEvent(103, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(one->controlPanelShown, 1);
    EXPECT_EQ(panel->value, 0u);
    EXPECT_TRUE(shownAndEnabled(page, 103));
}

// The rate menu offers only the device's rates the instrument can run at, directly or converted: an odd
// rate that no conversion brings to one of the instrument's is left out.
class RateInstrument : public TEST::RecordingInstrument {
public:
    using RecordingInstrument::RecordingInstrument;
    bool supportsSampleRate(uint32_t rate) override {
        return rate == 44100 || rate == 48000 || rate == 88200 || rate == 96000;
    }
};

TEST_F(SetupDialogXcb, SampleRateMenuListsOnlyTheRatesTheInstrumentTakes) {
    IInstrument* kept = host.instrument;
    RateInstrument picky(&host, 0);
    host.instrument = &picky;
    one->rates = {44100, 12345, 48000, 96000};
    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
    EXPECT_TRUE(page.onControlEvent(3, ImpZSASoundCardForm::menuOpeningEvent, nullptr));
    EXPECT_EQ(menuTexts(page.sampleRateButton), (std::vector<std::string>{"44100", "48000", "96000"}));
    EXPECT_EQ(page.sampleRateButton->menu().item(0)->value, 44100);
    host.instrument = kept;
}

// The menus list the host's drivers, the shown driver's devices and the usable rates in the host's order;
// a choice is carried out on the host at once and shown; the selector sets block sizes snapped to 32.
TEST_F(SetupDialogXcb, SoundCardPageMenusAndSelectorChangeTheRunningHost) {
    one->blockSizeAdjustable = true;
    two->blockSizeAdjustable = true;
    ImpZSASetupDialog dialog(&host, 0);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
    auto open = [&](ZGL::ButtonMenuControl* button) {
        EXPECT_TRUE(
            page.onControlEvent(uint32_t(button->id), ImpZSASoundCardForm::menuOpeningEvent, nullptr));
        return menuTexts(button);
    };
    auto choose = [&](ZGL::ButtonMenuControl* button, const std::string& text) {
        const auto texts = menuTexts(button);
        const auto at = std::find(texts.begin(), texts.end(), text);
        ASSERT_NE(at, texts.end()) << text;
        button->setValue(uint32_t(at - texts.begin()));
        EXPECT_TRUE(page.onControlEvent(uint32_t(button->id), ZGL::ControlEvent::changed, nullptr));
        TEST::drainDeviceEvents();
    };
    std::vector<std::string> drivers;
    host.getDriverNames(drivers);
    EXPECT_EQ(open(page.driverButton), drivers);
    EXPECT_EQ(page.driverButton->menu().fixedWidth, 270 - 16);
    EXPECT_EQ(page.driverButton->menu().maximumHeight, 140);
    EXPECT_EQ(open(page.deviceButton), (std::vector<std::string>{"One", "Two", "Three"}));
    choose(page.deviceButton, "Two");
    EXPECT_EQ(host.getDeviceName(), "Two");
    EXPECT_EQ(page.deviceButton->text(), "Two");
    EXPECT_EQ(labelText(page, 8), "Running");

    EXPECT_EQ(open(page.sampleRateButton), (std::vector<std::string>{"44100", "48000", "96000"}));
    choose(page.sampleRateButton, "96000");
    unsigned rate = 0;
    ASSERT_TRUE(host.getSampleRate(rate));
    EXPECT_EQ(rate, 96000u);
    EXPECT_EQ(page.sampleRateButton->text(), "96000");
    EXPECT_EQ(labelText(page, 16), "2.7 ms");

    // The driver already shown: nothing happens.
    open(page.driverButton);
    choose(page.driverButton, "Scripted");
    EXPECT_EQ(host.getDeviceName(), "Two");
}

// The buffer-size selector over devices whose block size can be set: 32 to 2048 in 63 steps with the
// latency row for other drivers, the device's own range (a step per sample) without the latency row for
// WASAPI's exclusive mode; a dragged value is snapped to 32 and held in the range. An exclusive device that
// reports no range and a shared-mode device show neither. The devices are a second scripted driver's, going
// by the WASAPI drivers' names.
TEST_F(SetupDialogXcb, BufferSizeSelectorFollowsTheDriverAndTheDevicesRange) {
    struct Device {
        bool adjustable;
        unsigned minimum, maximum; // the range the device reports
        bool rangeKnown = true;
    };
    struct Shown {
        bool selector, latencyRow;
        float minimum, maximum;
        uint32_t steps;
    };
    using Drags = std::vector<std::pair<float, unsigned>>;
    struct Case {
        const char* driver;
        Device device;
        Shown shown;
        Drags drags;
    };
    const Drags plain{{100, 96}, {10, 32}, {2048, 2048}, {1000, 992}};
    const Drags wide{{100, 96}, {10, 32}, {2048, 1024}, {47, 32}, {48, 64}};
    const Drags narrow{{10, 64}, {100, 96}, {600, 512}};
    const Case cases[] = {
        {"Scripted", {true, 64, 512}, {true, true, 32, 2048, 63}, plain},
        {"WASAPI (Exclusive Mode)", {true, 32, 1024}, {true, false, 32, 1024, 992}, wide},
        {"WASAPI (Exclusive Mode)", {true, 64, 512}, {true, false, 64, 512, 448}, narrow},
        {"WASAPI (Exclusive Mode)", {true, 32, 1024, false}, {false, false, 0, 0, 0}, {}},
        {"WASAPI (Shared Mode)", {false, 0, 0}, {false, false, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " +
                     (c.device.rangeKnown
                          ? std::to_string(c.device.minimum) + ".." + std::to_string(c.device.maximum)
                          : std::string("no range")));
        auto driver = std::make_unique<ZSA::TEST::ScriptedAudioDriver>(&host);
        driver->name = c.driver;
        ASSERT_TRUE(driver->initialize());
        ZSA::TEST::ScriptedAudioDevice* card = driver->addDevice("Card of " + std::string(c.driver), 2);
        host.audioDrivers.push_back(std::move(driver));
        card->blockSizeAdjustable = c.device.adjustable;
        card->blockSizeMinimum = c.device.minimum;
        card->blockSizeMaximum = c.device.maximum;
        card->blockSizeRangeKnown = c.device.rangeKnown;
        ASSERT_TRUE(host.selectDevice(card, true));
        TEST::drainDeviceEvents();

        ImpZSASetupDialog dialog(&host, 4);
        ASSERT_TRUE(dialog.setUp(&resources));
        ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
        EXPECT_EQ(page.driverButton->text(), c.driver);
        EXPECT_EQ(labelText(page, 8), "Running");
        ZGL::SelectorControl* selector = nullptr;
        ASSERT_TRUE(page.findControlOfType(selector, 2));
        EXPECT_EQ(shownAndEnabled(page, 2), c.shown.selector);
        for (int32_t id : {12, 13, 14, 15, 16, 17, 20, 22, 23, 24})
            EXPECT_EQ(shownAndEnabled(page, id), c.shown.latencyRow) << id;
        if (!c.shown.selector) continue;
        EXPECT_EQ(selector->minimum, c.shown.minimum);
        EXPECT_EQ(selector->maximum, c.shown.maximum);
        EXPECT_EQ(selector->steps, c.shown.steps);
        EXPECT_EQ(selector->value(), 256.0f);
        for (const auto& [dragged, size] : c.drags) {
            selector->setValue(dragged);
            EXPECT_TRUE(page.onControlEvent(2, ZGL::ControlEvent::changed, nullptr));
            unsigned frames = 0;
            ASSERT_TRUE(host.getBlockSize(frames));
            EXPECT_EQ(frames, size) << dragged;
            EXPECT_EQ(card->blockSize, size) << dragged;
            EXPECT_TRUE(card->isRunning()) << "restarted after the change";
            EXPECT_EQ(labelText(page, 19), std::to_string(size) + " Samples");
            EXPECT_EQ(selector->value(), float(size)) << "the refresh shows the device's size";
        }
    }
}

std::vector<std::string> column(ZGL::ListControl2* list, int32_t c) {
    std::vector<std::string> texts;
    for (int32_t r = 0; r < list->rowCount(); ++r)
        texts.push_back(list->cellText(r, c));
    return texts;
}

// The application's host (no inputs, two outputs): one stereo port's rows, the device channels they go
// to, the channel menu's choices carried out on the host, and device events rebuilding the list.
TEST_F(SetupDialogXcb, RoutingPageListsTheOutputPortsChannelsAndRoutesTheMenusChoice) {
    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSARoutingForm& page = dialog.mainForm.routingPage;
    ASSERT_NE(page.list, nullptr);
    EXPECT_FALSE(page.showsInputs);
    EXPECT_FALSE(page.list->isHeaderShown());
    EXPECT_EQ(page.list->columnCount(), 2);
    EXPECT_EQ(page.list->columnWidth(0), 200);
    EXPECT_EQ(page.list->columnWidth(1), 235);
    EXPECT_EQ(column(page.list, 0), (std::vector<std::string>{"Out 1 L", "Out 1 R"}));
    const std::vector<std::string> texts = page.buildChannelMenuTexts();
    ASSERT_EQ(texts.size(), 3u) << "entry 0 and the device's two outputs";
    EXPECT_EQ(texts[0], "- not connected -");
    EXPECT_EQ(texts[1].rfind("1: ", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2].rfind("2: ", 0), 0u) << texts[2];
    EXPECT_EQ(column(page.list, 1), (std::vector<std::string>{" " + texts[1], " " + texts[2]}));
    ZGL::SwitchControl* inputs = nullptr;
    ASSERT_TRUE(page.findControlOfType(inputs, 116));
    EXPECT_FALSE(inputs->enabled);
    EXPECT_EQ(fontOf(inputs), 5004u);
    EXPECT_FALSE(page.findControl(27)->visible);
    EXPECT_FALSE(page.findControl(5)->visible);

    // The menu of row 0: every entry with its value; entry 0 disconnects, entry 2 routes to device
    // channel 1 (taking it from the row that had it).
    page.openChannelMenu(0);
    ASSERT_EQ(page.channelMenu.itemCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page.channelMenu.item(i)->text, texts[size_t(i)]);
        EXPECT_EQ(page.channelMenu.item(i)->value, i - 1);
    }
    page.channelMenu.close(true);
    // Only a press (not a release) in the second column opens a row's menu.
    for (const auto& [column, action, opens] : {std::tuple{1, 1, true}, {1, 2, false}, {0, 1, false}}) {
        UIA::MouseEventData mouse;
        mouse.buttonOrDelta = 1;
        mouse.actionOrVertical = action;
        ZGL::ControlEventData cell(1000, &mouse);
        cell.row = 1;
        cell.column = column;
        page.menuRow = -1;
        EXPECT_FALSE(page.onControlEvent(1, ZGL::DETAIL::ListEvent::cellPressed, &cell));
        EXPECT_EQ(page.menuRow, opens ? 1 : -1) << column << "," << action;
        if (page.channelMenu.isOpen()) page.channelMenu.close(true);
    }
    for (const auto& [entry, first, second] : {std::tuple{0, -1, 1}, {2, 1, -1}, {1, 0, -1}}) {
        page.menuRow = 0;
        page.channelMenu.selectedIndex = entry;
        EXPECT_TRUE(
            page.onControlEvent(ImpZSARoutingForm::channelMenuId, ZGL::ControlEvent::changed, nullptr));
        EXPECT_EQ(host.outputChannelMap[0], first) << "entry " << entry;
        EXPECT_EQ(host.outputChannelMap[1], second) << "entry " << entry;
        EXPECT_EQ(page.list->cellText(0, 1), " " + texts[size_t(first + 1)]) << "entry " << entry;
    }

    // A device of four outputs: the host's event rebuilds the list with its channels.
    ASSERT_TRUE(host.selectDevice(three, true));
    TEST::drainDeviceEvents();
    EXPECT_EQ(page.buildChannelMenuTexts().size(), 5u);
    EXPECT_EQ(page.list->rowCount(), 2);
    EXPECT_EQ(page.list->cellText(0, 1), " " + page.buildChannelMenuTexts()[1]);
}

// The Inputs direction of a host without inputs lists nothing and opens no menu, and Outputs lists the rows
// again; a route to a device channel the device does not have reads "- not connected -"; on a device of
// four outputs the menu's entry 3 routes to device channel 2.
TEST_F(SetupDialogXcb, RoutingPageDirectionsAndRoutesOutsideTheDevice) {
    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSARoutingForm& page = dialog.mainForm.routingPage;
    ZGL::SwitchControl* inputs = nullptr;
    ZGL::SwitchControl* outputs = nullptr;
    ASSERT_TRUE(page.findControlOfType(inputs, 116));
    ASSERT_TRUE(page.findControlOfType(outputs, 117));
    EXPECT_EQ(outputs->value, 1u);
    EXPECT_EQ(inputs->value, 0u);

    EXPECT_TRUE(page.onControlEvent(116, ZGL::ControlEvent::changed, nullptr));
    EXPECT_TRUE(page.showsInputs);
    EXPECT_EQ(inputs->value, 1u);
    EXPECT_EQ(outputs->value, 0u);
    EXPECT_EQ(page.list->rowCount(), 0);
    page.openChannelMenu(0);
    EXPECT_EQ(page.menuRow, 0);
    EXPECT_FALSE(page.channelMenu.isOpen()) << "the device has no inputs";
    EXPECT_FALSE(page.onControlEvent(117, ZGL::ControlEvent::changed + 1, nullptr)) << "not a choice";
    EXPECT_FALSE(page.showsInputs) << "any event of a switch selects its direction";
    EXPECT_EQ(column(page.list, 0), (std::vector<std::string>{"Out 1 L", "Out 1 R"}));

    ASSERT_EQ(host.outputChannelMap.size(), 2u);
    host.outputChannelMap[1] = 5;
    page.fillRoutedChannels();
    EXPECT_EQ(page.list->cellText(1, 1), " - not connected -");

    ASSERT_TRUE(host.selectDevice(three, true));
    TEST::drainDeviceEvents();
    page.openChannelMenu(0);
    ASSERT_EQ(page.channelMenu.itemCount(), 5);
    page.channelMenu.close(true);
    page.menuRow = 0;
    page.channelMenu.selectedIndex = 3;
    EXPECT_TRUE(page.onControlEvent(ImpZSARoutingForm::channelMenuId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(host.outputChannelMap[0], 2);
    EXPECT_EQ(page.list->cellText(0, 1), " " + page.buildChannelMenuTexts()[3]);
    EXPECT_EQ(page.list->cellText(0, 1).rfind(" 3: ", 0), 0u);
}

// Ports of other layouts: a mono port is named alone, a 5.1 port lists its six speakers, and ports
// without channels end the walk instead of being asked for ever.
class LayoutInstrument : public TEST::RecordingInstrument {
public:
    using RecordingInstrument::RecordingInstrument;
    bool getOutputPortInfo(uint32_t port, PortInfo& info) override {
        ++asked;
        info.channelLayout = layout;
        info.name = "Out " + std::to_string(port + 1);
        return true;
    }
    uint8_t layout = 2;
    int asked = 0;
};

TEST_F(SetupDialogXcb, RoutingRowsFollowThePortLayoutsAndStopAtAPortWithoutChannels) {
    host.currentDevice->stop();
    struct Case {
        uint8_t layout;
        std::vector<std::string> rows;
    };
    const Case cases[] = {{1, {"Out 1", "Out 2"}},
                          {7, {"Out 1 L", "Out 1 R", "Out 1 C", "Out 1 LFE", "Out 1 Ls", "Out 1 Rs"}},
                          {4, {"Out 1 L", "Out 1 R", "Out 1 C"}},
                          {0, {}}};
    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSARoutingForm& page = dialog.mainForm.routingPage;
    IInstrument* kept = host.instrument;
    LayoutInstrument custom(&host, 0);
    host.instrument = &custom;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layout));
        custom.layout = c.layout;
        custom.asked = 0;
        page.refresh();
        EXPECT_EQ(column(page.list, 0), c.rows);
        EXPECT_LE(custom.asked, host.getNumChannels(false));
    }
    host.instrument = kept;
}

// Scripted MIDI ports through the host's MIDI driver: an input port switched on from its Status cell's
// menu (opened and started) and off again, the Outputs switch disabled by the application's flags, and
// ports the provider adds or takes away listed or dropped on the host's events.
TEST_F(SetupDialogXcb, MidiPageSwitchesPortsOnAndOffAndListsAddedPorts) {
    ports->addPort(PLATFORM::MidiDirection::input, "Keys");
    ports->addPort(PLATFORM::MidiDirection::output, "Synth");
    ports->notifyPortsChanged();
    auto portListed = [&](const std::string& part) {
        std::vector<LockedMidiDevice*> records;
        host.getMidiDevices(records);
        return std::any_of(records.begin(), records.end(), [&](LockedMidiDevice* r) {
            return r->getDevice() != nullptr && r->getName().find(part) != std::string::npos;
        });
    };
    ASSERT_TRUE(processUntil([&] {
        TEST::drainDeviceEvents();
        return portListed("Keys");
    }));

    ImpZSASetupDialog dialog(&host, 4);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSAMidiForm& page = dialog.mainForm.midiPage;
    EXPECT_EQ(page.direction, ImpZSAMidiForm::inputs);
    EXPECT_FALSE(page.outputsSwitch->enabled);
    EXPECT_EQ(fontOf(page.outputsSwitch), 5004u);
    EXPECT_TRUE(page.inputsSwitch->enabled);
    EXPECT_EQ(page.inputsSwitch->value, 1u);
    EXPECT_TRUE(page.list->isHeaderShown());
    ASSERT_EQ(page.list->columnCount(), 2);
    EXPECT_EQ(page.list->columnTitle(0), "Device name");
    EXPECT_EQ(page.list->columnTitle(1), "Status");
    EXPECT_EQ(page.list->columnWidth(0), 365);
    EXPECT_EQ(page.list->columnWidth(1), 90);
    EXPECT_EQ(rowNamed(page.list, "Synth"), -1) << "outputs are not listed on the inputs";
    const int32_t keys = rowNamed(page.list, "Keys");
    ASSERT_GE(keys, 0);
    EXPECT_EQ(page.list->cellText(keys, 1), "Off");

    auto click = [&](int32_t row, int32_t column, int32_t action) {
        UIA::MouseEventData mouse;
        mouse.buttonOrDelta = 1;
        mouse.actionOrVertical = action;
        ZGL::ControlEventData cell(1000, &mouse);
        cell.row = row;
        cell.column = column;
        page.menuPort = nullptr;
        const bool answer = page.onControlEvent(1, ZGL::DETAIL::ListEvent::cellPressed, &cell);
        if (page.portMenu.isOpen()) page.portMenu.close(true);
        return answer;
    };
    EXPECT_FALSE(click(keys, 0, 1)) << "the name column opens nothing";
    EXPECT_EQ(page.menuPort, nullptr);
    EXPECT_FALSE(click(keys, 1, 2)) << "a release opens nothing";
    ASSERT_TRUE(click(keys, 1, 1));
    ASSERT_NE(page.menuPort, nullptr);
    LockedMidiDevice* port = page.menuPort;
    ASSERT_EQ(page.portMenu.itemCount(), 2);
    EXPECT_EQ(page.portMenu.item(0)->text, "Off");
    EXPECT_EQ(page.portMenu.item(0)->value, -2);
    EXPECT_EQ(page.portMenu.item(1)->text, "On");
    EXPECT_EQ(page.portMenu.item(1)->value, port->getPortId());

    struct Step {
        int32_t entry;
        const char* shown;
        bool open;
    };
    for (const Step& step :
         {Step{1, "On", true}, Step{0, "Off", false}, Step{0, "Off", false}, Step{1, "On", true}}) {
        page.menuPort = port;
        page.portMenu.selectedIndex = step.entry;
        EXPECT_TRUE(page.onControlEvent(ImpZSAMidiForm::portMenuId, ZGL::ControlEvent::changed, nullptr));
        const int32_t row = rowNamed(page.list, "Keys");
        ASSERT_GE(row, 0);
        EXPECT_EQ(page.list->cellText(row, 1), step.shown) << step.entry;
        EXPECT_EQ(port->isOpen(), step.open);
        EXPECT_EQ(port->isStarted(), step.open);
        EXPECT_EQ(ports->isOpen(PLATFORM::MidiDirection::input, 0), step.open);
        EXPECT_EQ(host.suspendCount.load(), 0) << "resumed after the change";
    }

    ports->addPort(PLATFORM::MidiDirection::input, "Pads");
    ports->notifyPortsChanged();
    EXPECT_TRUE(processUntil([&] {
        TEST::drainDeviceEvents();
        return rowNamed(page.list, "Pads") >= 0;
    }));
    EXPECT_EQ(page.list->cellText(rowNamed(page.list, "Keys"), 1), "On");

    // A port that refuses to open stays off.
    ports->setRefusing(PLATFORM::MidiDirection::input, 1, true);
    ASSERT_TRUE(click(rowNamed(page.list, "Pads"), 1, 1));
    LockedMidiDevice* pads = page.menuPort;
    ASSERT_NE(pads, nullptr);
    page.menuPort = pads;
    page.portMenu.selectedIndex = 1;
    EXPECT_TRUE(page.onControlEvent(ImpZSAMidiForm::portMenuId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_FALSE(pads->isOpen());
    EXPECT_EQ(page.list->cellText(rowNamed(page.list, "Pads"), 1), "Off");
    EXPECT_EQ(host.suspendCount.load(), 0);

    // A port that opens but does not start is closed again and stays off (a second MIDI driver's port).
    auto stubbornDriver = std::make_unique<ZSA::TEST::ScriptedMidiDriver>(&host);
    ZSA::TEST::ScriptedMidiDevice* stubborn = stubbornDriver->addDevice(ZSA::MidiDevice::input, "Stubborn");
    stubborn->startRefused = true;
    ASSERT_TRUE(stubbornDriver->initialize());
    host.midiDrivers.push_back(std::move(stubbornDriver));
    ASSERT_TRUE(processUntil([&] {
        TEST::drainDeviceEvents();
        return rowNamed(page.list, "Stubborn") >= 0;
    }));
    ASSERT_TRUE(click(rowNamed(page.list, "Stubborn"), 1, 1));
    ASSERT_NE(page.menuPort, nullptr);
    page.portMenu.selectedIndex = 1;
    EXPECT_TRUE(page.onControlEvent(ImpZSAMidiForm::portMenuId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_FALSE(stubborn->isOpen());
    EXPECT_FALSE(stubborn->isStarted());
    EXPECT_EQ(page.list->cellText(rowNamed(page.list, "Stubborn"), 1), "Off");
    EXPECT_EQ(host.suspendCount.load(), 0);

    // A port that goes away leaves the list on the host's event; the others keep their rows and states.
    ports->removePort(PLATFORM::MidiDirection::input, 1);
    ports->notifyPortsChanged();
    EXPECT_TRUE(processUntil([&] {
        TEST::drainDeviceEvents();
        return rowNamed(page.list, "Pads") < 0;
    }));
    ASSERT_GE(rowNamed(page.list, "Keys"), 0);
    EXPECT_EQ(page.list->cellText(rowNamed(page.list, "Keys"), 1), "On");
}

// A long port list scrolled down stays where it is when a port is switched (the rows are rebuilt), and goes
// back to the top when the direction changes what is listed.
TEST_F(SetupDialogXcb, MidiPageKeepsTheScrollPositionWhenAPortIsSwitched) {
    for (int n = 1; n <= 20; ++n)
        ports->addPort(PLATFORM::MidiDirection::input, "Port " + std::to_string(100 + n));
    ports->notifyPortsChanged();
    ImpZSASetupDialog dialog(&host, 0);
    ASSERT_TRUE(dialog.setUp(&resources));
    ImpZSAMidiForm& page = dialog.mainForm.midiPage;
    ASSERT_TRUE(processUntil([&] {
        TEST::drainDeviceEvents();
        return page.list->rowCount() == 20;
    }));
    page.list->scrollTo(page.list->scrollX, -1000, false);
    const int32_t scrolled = page.list->scrollY;
    ASSERT_LT(scrolled, 0) << "twenty rows do not fit the list";
    const int32_t row = rowNamed(page.list, "Port 118");
    ASSERT_GE(row, 0);
    choosePortState(page, static_cast<LockedMidiDevice*>(page.list->getRowUserData(row)), 1);
    EXPECT_EQ(page.list->cellText(rowNamed(page.list, "Port 118"), 1), "On");
    EXPECT_EQ(page.list->scrollY, scrolled);

    EXPECT_TRUE(page.onControlEvent(ImpZSAMidiForm::outputsSwitchId, ZGL::ControlEvent::changed, nullptr));
    EXPECT_EQ(page.list->rowCount(), 0);
    EXPECT_EQ(page.list->scrollY, 0);
}

// The dialog over a host whose current device is JACK's "Audio only" device on a jackd of the test's own
// (dummy backend, 48 kHz, 256 frames), with ALSA's `default` a private file-over-null PCM for the WASAPI
// drivers.
class JackSetupDialogXcb : public SetupDialogXcb {
protected:
    static constexpr const char* plainName = "Audio only (no timeline sync)";
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_TRUE(server.ready) << "jackd " << server.name << " did not start";
        server.makeDefault();
        SetupDialogXcb::SetUp();
        for (ZSA::AudioDevice* device : host.audioDevices)
            if (device->getDriver() != nullptr && device->getDriver()->getName() == "Jack" &&
                device->getName() == plainName)
                jack = device;
        ASSERT_NE(jack, nullptr);
        ASSERT_TRUE(host.selectDevice(jack, true));
        TEST::drainDeviceEvents();
    }
    void TearDown() override {
        if (!TESTING::guiSkipReason().empty()) return;
        SetupDialogXcb::TearDown();
        setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
    }
    TESTING::AlsaFilePcm alsa{{}, "Halvion Test File"};
    TESTING::JackTestServer server{"abdialog"};
    ZSA::AudioDevice* jack = nullptr;
};

float shownMilliseconds(ZGL::Form& form, int32_t id) {
    return std::stof(labelText(form, id));
}

TEST_F(JackSetupDialogXcb, TheSoundCardPageShowsJackRunningAndOkStoresIt) {
    {
        ImpZSASetupDialog dialog(&host, 4);
        ASSERT_TRUE(dialog.setUp(&resources));
        ImpZSASoundCardForm& page = dialog.mainForm.soundCardPage;
        EXPECT_EQ(page.driverButton->text(), "Jack");
        EXPECT_EQ(page.deviceButton->text(), plainName);
        EXPECT_EQ(labelText(page, 8), "Running");
        EXPECT_EQ(page.sampleRateButton->text(), "48000");
        EXPECT_EQ(labelText(page, 19), "256 Samples");
        EXPECT_EQ(labelText(page, 16), "5.3 ms");
        const float sum =
            shownMilliseconds(page, 13) + shownMilliseconds(page, 16) + shownMilliseconds(page, 22);
        EXPECT_EQ(labelText(page, 24), ImpZSASoundCardForm::latencyText(sum));
        EXPECT_GT(shownMilliseconds(page, 22), 0.0f) << "the latency of JACK's playback path";
        // A new user's outputs play on the system's playback ports, and the Routing page says so.
        EXPECT_EQ(dialog.mainForm.routingPage.buildChannelMenuTexts(),
                  (std::vector<std::string>{"- not connected -", "1: Output 1 (system:playback_1)",
                                            "2: Output 2 (system:playback_2)"}));
        EXPECT_FALSE(shownAndEnabled(page, 2)) << "JACK's block size is the server's";
        for (int32_t id : {12, 13, 16, 22, 24})
            EXPECT_TRUE(shownAndEnabled(page, id)) << id;
        EXPECT_FALSE(shownAndEnabled(page, 103));

        EXPECT_TRUE(page.onControlEvent(1, ImpZSASoundCardForm::menuOpeningEvent, nullptr));
        const std::vector<std::string> drivers = menuTexts(page.driverButton);
        std::vector<std::string> hostOrder;
        host.getDriverNames(hostOrder);
        EXPECT_EQ(drivers, hostOrder);
        const auto jackAt = std::find(drivers.begin(), drivers.end(), "Jack");
        const auto sharedAt = std::find(drivers.begin(), drivers.end(), "WASAPI (Shared Mode)");
        EXPECT_NE(jackAt, drivers.end());
        EXPECT_NE(sharedAt, drivers.end());
        EXPECT_LT(jackAt, sharedAt);

        // The shared-mode driver over ALSA: its first working device is opened and shown, without the
        // selector or the latency row.
        page.driverButton->setValue(uint32_t(sharedAt - drivers.begin()));
        EXPECT_TRUE(page.onControlEvent(1, ZGL::ControlEvent::changed, nullptr));
        TEST::drainDeviceEvents();
        EXPECT_EQ(host.getDriverName(), "WASAPI (Shared Mode)");
        EXPECT_EQ(page.driverButton->text(), "WASAPI (Shared Mode)");
        EXPECT_EQ(page.deviceButton->text(), host.getDeviceName());
        EXPECT_FALSE(host.getDeviceName().empty());
        EXPECT_EQ(labelText(page, 8), "Running");
        EXPECT_FALSE(shownAndEnabled(page, 2));
        EXPECT_FALSE(shownAndEnabled(page, 24));
        ASSERT_TRUE(host.selectDevice(jack, true));
        TEST::drainDeviceEvents();
    }

    LockedMidiDevice* keys = addInputPort("Keys");
    ASSERT_NE(keys, nullptr);
    host.saveSettings();
    ASSERT_EQ(storedMidiPort(0), std::vector<std::string>(4));
    TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    bool ended = false;
    runAudioSettingsDialog(&host, nullptr, "Audio/Midi Setup", 4, [&](ImpZSASetupDialog& dialog) {
        QTimer::singleShot(0, [&] {
            choosePortState(dialog.mainForm.midiPage, keys, 1);
            QWindow* child = dialog.frame.implementation()->nativeHandle();
            processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels; });
            processUntil([&] { return dialog.implementation()->nativeHandle()->isActive(); }, 2000);
            processUntil([] { return false; }, 200);
            TESTING::grabWindow(child->winId()).save(shotFolder() + "/soundcard-jack.png");
            const QPoint at = child->mapToGlobal(QPoint(453, 323));
            input.moveTo(at.x(), at.y());
            input.click(1);
            input.sync();
            auto* impl = dynamic_cast<UIA::DETAIL::DialogImplQt*>(dialog.implementation());
            ended = impl != nullptr && processUntil([&] { return impl->endRequested(); }, 3000);
            if (!ended) dialog.end();
        });
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(storedText("AB2 AudioDevice"), "Jack Audio only (no timeline sync)");
    EXPECT_EQ(storedMidiPort(0), (std::vector<std::string>{"Keys", "WinMidi Input Keys", "-1", "0"}));
    EXPECT_EQ(storedMidiPort(1), std::vector<std::string>(4));
}

} // namespace
} // namespace OV::AB
