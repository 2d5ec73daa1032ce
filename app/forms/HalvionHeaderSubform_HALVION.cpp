// The strip at the top of the synthesizer's editor.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/common/FormatString.h"
#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/forms/HalvionHeaderSubform_HALVION.h"
#include "framework/Application_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "gp/FilePath_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <cmath>
#include <vector>

namespace OV::HALVION {

namespace {

constexpr const char* ellipsis = "...";
// Three bytes long, so text whose bad bytes are replaced one by one grows by two bytes for each of
// them.
constexpr const char* replacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, 0 when it is malformed (a stray continuation byte, a
// lead byte without its continuations, an overlong form, a surrogate or a code point above U+10FFFF).
size_t sequenceLength(const std::string& text, size_t at) {
    // Plain char may be signed, in which case a byte such as 0xE2 would be negative and pass the
    // ASCII test below; the cast keeps the comparisons in 0 to 255.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads above
    // 0xF4 because they lie beyond U+10FFFF. A continuation byte met here as a lead falls through
    // to 0 as well.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, cp = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, cp = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, cp = lead & 0x07;
    else
        return 0;
    // Has to come before the loop, which reads the continuation bytes without a bounds check of
    // its own.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by the sequence length: the smallest code point that needs that many bytes. The
    // bytes E0 80 80 decode to 0, which is below 0x800 for length 3, so they are refused as
    // overlong.
    const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < lowest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

// The text with every malformed byte replaced by U+FFFD, and where each code point starts.
std::string repaired(const std::string& text, std::vector<size_t>& starts) {
    // The offsets stored in starts refer to the repaired text, not to the input. For 'a', a stray
    // 0xFF and 'b' they are 0, 1 and 4, since the replacement takes three bytes. The caller passes
    // an empty vector, as entries are appended.
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        starts.push_back(out.size());
        const size_t n = sequenceLength(text, at);
        if (n == 0) {
            out += replacementCharacter;
            // Moves on by one byte whatever the lead byte promised, so a valid character right
            // after a broken sequence is kept. A three-byte character cut off after two bytes
            // therefore gives two replacement characters.
            ++at;
        } else {
            out.append(text, at, n);
            at += n;
        }
    }
    return out;
}

// The length counts bytes, not characters, which is why callers pass offsets from the starts
// table.
int32_t widthOf(ZGL::Font& font, const std::string& text, size_t length) {
    return font.textWidth(text.c_str(), static_cast<int32_t>(length));
}

// The value of the menu entry a button menu's choice names; -1 without one.
int64_t chosenValue(const ZGL::ControlEventData* data) {
    // The payload is cast without a type check, so this may be called just for change events of
    // button menus. A missing payload, menu or entry gives -1, which callers treat as no choice.
    if (data == nullptr || data->data == nullptr) return -1;
    const auto* choice = static_cast<const ZGL::PopupMenuChoiceData*>(data->data);
    const ZGL::PopupMenuEntry* entry = choice->menu != nullptr ? choice->menu->item(choice->index) : nullptr;
    return entry != nullptr ? entry->value : -1;
}

// A menu's entry position for a value; -1 when none has it.
int32_t positionOf(const ZGL::PopupMenu& menu, int64_t value) {
    return menu.indexOfValue(value);
}

} // namespace

// Finds the longest prefix that fits together with the dots by bisecting over code points. With
// glyphs and dots 6 wide, ten letters measure 60; for a width of 50 the dots take 18 and leave 32,
// so five letters (30) stay and the result is 48 wide.
std::string elideText(ZGL::Font& font, const std::string& text, int32_t width) {
    std::vector<size_t> starts;
    const std::string t = repaired(text, starts);
    if (widthOf(font, t, t.size()) <= width) return t;
    const int32_t ellipsisWidth = widthOf(font, ellipsis, 3);
    if (ellipsisWidth >= width) return t;
    const int32_t room = width - ellipsisWidth;
    // With the end added, starts[k] is the byte length of the first k code points for every k from
    // 0 up to the full count. Empty text then has the single entry 0, and the search below does
    // not run.
    starts.push_back(t.size());
    // [lo, hi) in code points; the prefix of lo code points fits.
    size_t lo = 0, hi = starts.size() - 1;
    while (hi - lo >= 2) {
        // Mid lies strictly between lo and hi while they are at least 2 apart, so each pass
        // narrows the range and the loop ends with neighbours.
        const size_t mid = lo + (hi - lo) / 2;
        if (widthOf(font, t, starts[mid]) <= room)
            lo = mid;
        else
            hi = mid;
    }
    // The loop never measures its initial hi, and with a single code point it does not run at all,
    // so the upper end is tested here before it is given up.
    if (lo + 1 == hi && widthOf(font, t, starts[hi]) <= room) lo = hi;
    return t.substr(0, starts[lo]) + ellipsis;
}

HalvionHeaderSubform::~HalvionHeaderSubform() = default;

void HalvionHeaderSubform::open() {
    // Taken before the base call so that it tells the state on entry. When the form was already
    // open, the lookups, menus and listeners below are not set up a second time.
    const bool wasOpen = isOpen;
    FormBase::open();
    if (wasOpen) return;
    // A clock set beforehand is kept, so the scan animation can be driven by another time source.
    // updateScanIndicator calls through this pointer without testing it.
    if (clock == nullptr) clock = &GP::monotonicNanoseconds;
    // The form's controls are kept as plain pointers from here on. The code that uses them tests
    // for null, so a form without one of these controls still works with the rest.
    findControlOfType(synthSwitch, synthPageSwitch);
    findControlOfType(browserSwitch, browserPageSwitch);
    findControlOfType(attributesSwitch, attributesPageSwitch);
    findControlOfType(about, aboutSwitch);
    findControlOfType(voices, voicesField);
    findControlOfType(voiceCount, voiceCountLabel);
    findControlOfType(reset, resetSwitch);
    findControlOfType(save, saveSwitch);
    findControlOfType(saveAs, saveAsSwitch);
    findControlOfType(previous, previousSwitch);
    findControlOfType(next, nextSwitch);
    findControlOfType(listState, listStateSwitch);
    findControlOfType(preset, presetButton);
    findControlOfType(file, fileButton);
    findControlOfType(load, loadLabel);
    findControlOfType(midiChannel, midiChannelButton);
    // Filled just when empty, so running the set-up again adds no duplicates. The entry values are
    // the instrument's channel plus 1: Omni is -1 there, channel 1 is 0 and channel 16 is 15.
    // refresh() adds the 1 and onControlEvent() takes it off again.
    if (midiChannel != nullptr && midiChannel->menu().itemCount() == 0) {
        // Entry n is channel n - 1; the first is every channel.
        midiChannel->menu().addItem("Omni", nullptr, 0);
        for (int32_t channel = 1; channel <= 16; ++channel)
            midiChannel->menu().addItemString(std::to_string(channel), nullptr, channel);
    }
    findControlOfType(scan, scanIndicator);
    // Stays hidden until updateScanIndicator() finds a rescan running.
    if (scan != nullptr) scan->setVisible(false);
    deleteControl(removedControl);
    if (ZGL::Control* logo = findControl(logoSwitch)) logo->addListener(this);
    buildFileMenu();
    buildQualityMenu();
    // The file and quality buttons are missing from this list because their build methods add the
    // listener themselves.
    for (int32_t id :
         {synthPageSwitch, browserPageSwitch, attributesPageSwitch, aboutSwitch, voicesField, resetSwitch,
          saveSwitch, saveAsSwitch, previousSwitch, nextSwitch, midiChannelButton, presetButton})
        if (ZGL::Control* c = findControl(id)) c->addListener(this);
    // A press does not flip these: the refresh shows the page.
    for (ZGL::SwitchControl* s : {synthSwitch, browserSwitch, attributesSwitch, about, reset, save, saveAs})
        if (s != nullptr) s->setToggle(false);
    // The limits keep the number typed here in the range that onControlEvent() converts to a
    // normalised parameter value.
    if (voices != nullptr) {
        voices->setMinimum(ZGL::Value(1, ZGL::Value::IntType));
        voices->setMaximum(ZGL::Value(64, ZGL::Value::IntType));
    }
}

// The entry values are command numbers, which onControlEvent() passes to the application
// unchanged. Entries with value 0 merely carry a submenu and are ignored when chosen.
void HalvionHeaderSubform::buildFileMenu() {
    if (file == nullptr) return;
    file->addListener(this);
    ZGL::PopupMenu& menu = file->menu();
    menu.removeAllItems();
    menu.addItem("New Sound", nullptr, 40005);
    menu.addItem("Open Sound...", nullptr, 40004);
    // The position is remembered because fillRecentFilesMenu() reaches the submenu through it. It
    // must be taken anew whenever the menu is rebuilt.
    recentFilesIndex = menu.addItem("Recent Files", nullptr, 0);
    // Attached empty and filled later on demand. The entry holds the submenu in an owning pointer,
    // so nothing here deletes it.
    menu.attachSubMenu(recentFilesIndex, new ZGL::PopupMenu);
    menu.addSeparator();
    menu.addItem("Save", nullptr, 40002);
    menu.addItem("Save As...", nullptr, 40003);
    menu.addSeparator();
    menu.addItem("Import VSD Sound...", nullptr, 40024);
    menu.addSeparator();
    menu.addItem("Options...", nullptr, 30001);
    menu.addItem("Audio and MIDI Settings...", nullptr, 40001);
    viewSizeIndex = menu.addItem("View Size...", nullptr, 40028);
    auto* sizes = new ZGL::PopupMenu;
    // The order has to match HalvionEditor::viewSizes: onControlEvent() finds the current size's
    // position in that list and marks the row of the same position here.
    const struct {
        const char* text;
        int32_t value;
    } sizeEntries[] = {{"75%", 40029}, {"100%", 40030}, {"125%", 40031}, {"150%", 40032}, {"200%", 40033}};
    for (const auto& e : sizeEntries)
        sizes->addItem(e.text, nullptr, e.value);
    menu.attachSubMenu(viewSizeIndex, sizes);
    menu.addSeparator();
    const int32_t help = menu.addItem("Help", nullptr, 0);
    auto* helpMenu = new ZGL::PopupMenu;
    helpMenu->addItem("Launch Portalis", nullptr, 40006);
    helpMenu->addItem("Online Halvion Documentation", nullptr, 40007);
    helpMenu->addSeparator();
    helpMenu->addItem("Visit Halvion on the web", nullptr, 40008);
    helpMenu->addItem("Visit the Knowledge Base", nullptr, 40009);
    helpMenu->addSeparator();
    helpMenu->addItem("About Halvion...", nullptr, 30003);
    menu.attachSubMenu(help, helpMenu);
    menu.addSeparator();
    menu.addItem("Exit", nullptr, 30002);
}

void HalvionHeaderSubform::buildQualityMenu() {
    if (!findControlOfType(quality, qualityButton)) return;
    quality->addListener(this);
    ZGL::PopupMenu& menu = quality->menu();
    menu.removeAllItems();
    // One number holds two settings. Values 3 to 5 are a global quality of 0 to 2; values 0 to 2
    // are the sound's own quality, used while the global one is 3. Global-High is 4, thus global
    // 1; Preset-Ultra is 2, thus global 3 with sound quality 2. The row without text becomes a
    // separator.
    const struct {
        const char* text;
        const char* button;
        int32_t value;
    } entries[] = {{"Global-Ultra", "Ultra", 5}, {"Global-High", "High", 4},   {"Global-Eco", "Eco", 3},
                   {nullptr, nullptr, -1},       {"Preset-Ultra", "Ultra", 2}, {"Preset-High", "High", 1},
                   {"Preset-Eco", "Eco", 0}};
    for (const auto& e : entries)
        if (e.text == nullptr)
            menu.addSeparator();
        else
            menu.addItem(e.text, e.button, e.value);
}

// Looked up through the entry at each call instead of being stored, so it gives null once close()
// has released the submenu.
ZGL::PopupMenu* HalvionHeaderSubform::recentFilesMenu() {
    if (file == nullptr) return nullptr;
    ZGL::PopupMenuEntry* entry = file->menu().item(recentFilesIndex);
    return entry != nullptr ? entry->subMenu.get() : nullptr;
}

ZGL::PopupMenu* HalvionHeaderSubform::viewSizeMenu() {
    if (file == nullptr) return nullptr;
    ZGL::PopupMenuEntry* entry = file->menu().item(viewSizeIndex);
    return entry != nullptr ? entry->subMenu.get() : nullptr;
}

void HalvionHeaderSubform::close() {
    // The wheel's menu must not outlive the submenus it may point at.
    if (ZGL::PopupMenu::hovered != nullptr &&
        (ZGL::PopupMenu::hovered == recentFilesMenu() || ZGL::PopupMenu::hovered == viewSizeMenu()))
        ZGL::PopupMenu::hovered = nullptr;
    // After this, fillRecentFilesMenu() finds no submenu and does nothing until the File menu is
    // built again.
    if (recentFilesMenu() != nullptr) file->menu().item(recentFilesIndex)->subMenu.reset();
    FormBase::close();
}

bool HalvionHeaderSubform::databaseRescanning() const {
    // Without an instrument or a database the answer is false, so the indicator stays hidden.
    const SND::PresetManagerDB* db = instrument != nullptr ? instrument->getDatabase() : nullptr;
    return db != nullptr && (db->getScanType() == 2 || db->isUpdateScanRunning());
}

// The flags are a mask, and each group of controls is updated independently when its bit is set.
// The private refresh helpers rely on the instrument test made here.
void HalvionHeaderSubform::refresh(uint32_t flags) {
    if (instrument == nullptr) return;
    if (flags & refreshSettings) {
        if (midiChannel != nullptr) midiChannel->setSelectedValue(instrument->midiReceiveChannel() + 1);
        const PublishedValues shown = instrument->engineReadout();
        // The value is replaced only while the field is idle; otherwise a refresh would overwrite
        // a number the user is still entering.
        if (voices != nullptr && voices->editState == ZGL::ValueEditControl::Idle)
            voices->setValue(ZGL::Value(shown.maxVoices, ZGL::Value::IntType), false, 0, nullptr, true);
        if (quality != nullptr) {
            const int32_t global = shown.globalQuality;
            // The reverse of the split made when a quality is chosen: global 1 gives 4, and global
            // 3 with sound quality 2 gives 2. The menu lists the values in falling order with a
            // separator between, so the value must be turned into a position before it is
            // selected.
            const int32_t q = global == 3 ? shown.soundQuality : global + 3;
            quality->setSelectedValue(positionOf(quality->menu(), q));
        }
    }
    if (flags & refreshModulationPage) {
        // Page 0 is the synthesizer, 1 the browser and 2 the attributes. As the switches do not
        // flip on a press, this is where they follow the page that the press asked the instrument
        // for.
        const int32_t page = instrument->editorPage();
        if (synthSwitch != nullptr) synthSwitch->setValue(page == 0 ? 1 : 0);
        if (browserSwitch != nullptr) browserSwitch->setValue(page == 1 ? 1 : 0);
        if (attributesSwitch != nullptr) attributesSwitch->setValue(page == 2 ? 1 : 0);
    }
    if ((flags & refreshVoices) && voiceCount != nullptr)
        // The audio thread publishes the voices sounding at its control tick.
        voiceCount->setText(formatString("%d", instrument->engineReadout().voiceCount));
    if (flags & refreshTick) {
        updateScanIndicator();
        refreshLoad();
        // The switch shows 2 for a program list; for other lists it shows 1 when the browser's
        // list state is 0, and 0 otherwise.
        if (listState != nullptr && browserForm != nullptr) {
            if (browserForm->getListMode() == SND::BrowserForm::programList)
                listState->setValue(2);
            else
                listState->setValue(browserForm->listStateValue() == 0 ? 1 : 0);
        }
    }
    if (flags & (refreshSound | refreshProgram)) refreshPresetName();
}

void HalvionHeaderSubform::refreshLoad() {
    if (load == nullptr) return;
    const float l = instrument->processingLoad();
    if (l >= 100.0f) {
        load->setText("Over");
    } else if (std::fabs(lastShownLoad - l) >= loadStep) {
        lastShownLoad = l;
        load->setText(formatString("%3.0f%%", static_cast<double>(l)));
    }
}

void HalvionHeaderSubform::refreshPresetName() {
    if (preset == nullptr) return;
    // An untitled document gets a fixed text, and an empty name is replaced by that of the current
    // program list entry. When that is missing or empty too, the button keeps the text it has.
    std::string name = instrument->documentName();
    if (name == "Untitled") {
        name = "No Preset loaded";
    } else if (name.empty()) {
        if (!instrument->programListEntryName(static_cast<int32_t>(instrument->currentProgramIndex), name) ||
            name.empty())
            return;
    }
    ZGL::Font* font = preset->textFont();
    if (font != nullptr) {
        // The room left for text: a button from 100 to 300 with margins of 10 and 20 leaves 170.
        // Without a font the name is set at full length.
        const int32_t width =
            (preset->rect.right - preset->rect.left) - preset->leftTextMargin() - preset->rightTextMargin();
        name = elideText(*font, name, width);
    }
    preset->setText(name);
}

// Called at every refresh tick and keeps its state in scanRunning: the first tick of a rescan
// shows the indicator and notes the time, later ones advance the picture, and the first tick after
// the end hides it.
void HalvionHeaderSubform::updateScanIndicator() {
    if (scan == nullptr) return;
    if (databaseRescanning()) {
        const int64_t now = clock();
        if (!scanRunning) {
            scanRunning = true;
            scan->setPictureId(scanPicture);
            scan->setFrame(0);
            scan->setVisible(true);
            scanStartTime = now;
            return;
        }
        const int64_t elapsed = now - scanStartTime;
        // The flag is not cleared when the rescan ends, so a later long rescan keeps the usual
        // picture.
        if (!longScanShown && elapsed / 1'000'000 > longScanMs) {
            longScanShown = true;
            scan->setPictureId(longScanPicture);
        }
        // Read after the possible change above, so the frame count belongs to the picture now
        // shown. Without a picture a count of 1 keeps the frame at 0.
        const UIA::Picture* picture = scan->picture();
        const int64_t frames = picture != nullptr ? picture->frames() : 1;
        const int64_t ms = elapsed / 1'000'000;
        // The whole cycles are taken off first, so the frame stays below the count. After 4000 ms
        // with 30 frames, two cycles of 1500 are removed, 1000 ms remain and 30 * 1000 / 1500
        // gives frame 20.
        scan->setFrame(
            static_cast<uint32_t>(frames * (ms - (elapsed / 1'500'000'000) * scanCycleMs) / scanCycleMs));
    } else if (scanRunning) {
        scanRunning = false;
        scan->setVisible(false);
    }
}

void HalvionHeaderSubform::fillPresetMenu() {
    if (preset == nullptr || instrument == nullptr) return;
    ZGL::PopupMenu& menu = preset->menu();
    menu.removeAllItems();
    // The heading entry has the value -1, so choosing it loads nothing.
    menu.addItemString(instrument->documentName(), nullptr, -1);
    menu.addSeparator();
    if (browserForm == nullptr) return;
    if (browserForm->getListMode() == SND::BrowserForm::fileList) {
        SND::FixColumnListControl& list = browserForm->resultList();
        for (int32_t row = 0; row < list.rowCount(); ++row) {
            std::filesystem::path path;
            list.getItemPath(row, path);
            // The value is the row in the browser's result list, which onControlEvent() uses to
            // get the path again.
            menu.addItemString(path.stem().string(), nullptr, row);
        }
    } else if (browserForm->getListMode() == SND::BrowserForm::programList) {
        // Unnamed programs are left out, so a menu position does not tell the program. The value
        // does: with just programs 0 and 5 named, the entries carry 0 and 5.
        for (int32_t i = 0; i < 128; ++i) {
            std::string name;
            if (instrument->programListEntryName(i, name) && !name.empty())
                menu.addItemString(name, nullptr, i);
        }
    }
}

void HalvionHeaderSubform::fillRecentFilesMenu() {
    ZGL::PopupMenu* menu = recentFilesMenu();
    if (menu == nullptr || instrument == nullptr) return;
    menu->removeAllItems();
    int32_t added = 0;
    for (uint32_t n = 0; n < 10; ++n) {
        std::filesystem::path path;
        // The list ends at the first number the instrument has no file for.
        if (!instrument->getRecentFile(n, path)) break;
        // The file's number is carried in the command: number 0 is 40011, number 3 is 40014 and
        // number 9 is 40020, which stays below the commands of the two fixed entries.
        menu->addItemString(path.stem().string(), nullptr, static_cast<int32_t>(40011 + n));
        ++added;
    }
    if (added == 0) {
        menu->addItem("<none>", nullptr, 40022);
    } else {
        menu->addSeparator();
        menu->addItem("Clear Menu", nullptr, 40023);
    }
}

bool HalvionHeaderSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    const int32_t id = static_cast<int32_t>(controlId);
    // The preset and recent-files menus are refilled at this event, so they follow the current
    // browser list and file history. It is answered before the instrument test because the fill
    // methods make their own.
    if (eventId == 100101) {
        if (id == presetButton) {
            fillPresetMenu();
        } else if (id == fileButton) {
            fillRecentFilesMenu();
            if (ZGL::PopupMenu* sizes = viewSizeMenu()) {
                const int32_t current =
                    formManager != nullptr ? formManager->currentViewSize() : HalvionEditor::defaultViewSize;
                const auto& percents = HalvionEditor::viewSizes;
                // Starts one past the last row, so a view size that is not in the list marks none
                // of the rows.
                int32_t position = int32_t(percents.size());
                for (size_t i = 0; i < percents.size(); ++i)
                    if (percents[i] == current) position = int32_t(i);
                sizes->highlightedIndex = position;
                sizes->selectedIndex = position;
                // A shared pointer to a menu this form owns; close() clears it if it still points
                // here.
                ZGL::PopupMenu::hovered = sizes;
            }
        }
        return true;
    }
    if (eventId == ZGL::ControlEvent::changed && id == fileButton) {
        // The application handles the File menu's commands; they need no instrument here.
        const int64_t v = chosenValue(data);
        // Covers the entries that just open a submenu, with value 0, and a missing choice, with
        // -1.
        if (v <= 0) return true;
        UIA::CommandEventData command;
        command.commandId = static_cast<int32_t>(v);
        if (UIA::Application* app = UIA::Application::instance())
            app->handleEvent(UIA::EventId::command, &command, 0);
        return true;
    }
    if (eventId == ZGL::ControlEvent::changed && (id == logoSwitch || id == aboutSwitch)) {
        // Goes straight to the form manager, whereas the File menu's About entry sends the same
        // command through the application.
        if (formManager != nullptr) formManager->onCommand(30003);
        return true;
    }
    // Everything below acts on the instrument; the cases above work without one.
    if (instrument == nullptr) return true;
    // The voices field is acted on when its edit ends, not at each change. Its change events reach
    // the switch below and do nothing there.
    if (eventId == ZGL::ControlEvent::editEnded && id == voicesField && voices != nullptr) {
        const int32_t n = voices->value.toInt();
        // One voice gives 0, 33 give 0.5 and 64 give 63/64, about 0.984.
        const float normalised = static_cast<float>(n - 1) / 64.0f;
        instrument->setParameter(static_cast<uint32_t>(idNumber(maximumVoicesParameter)), normalised,
                                 originUserInterface);
        instrument->notifyParameterChanged(static_cast<uint32_t>(idNumber(maximumVoicesParameter)),
                                           normalised, originUserInterface);
        return true;
    }
    if (eventId != ZGL::ControlEvent::changed) return true;
    switch (id) {
    case midiChannelButton:
        if (midiChannel != nullptr)
            instrument->setMidiReceiveChannel(static_cast<int32_t>(midiChannel->value) - 1);
        break;
    case qualityButton: {
        const int64_t v = chosenValue(data);
        // No entry was chosen; without this test -1 would be taken for a sound quality.
        if (v < 0) break;
        if (v < 3)
            instrument->chooseQualityModes(3, static_cast<int32_t>(v));
        else
            instrument->chooseQualityModes(static_cast<int32_t>(v - 3), 0);
        break;
    }
    case presetButton: {
        const int64_t i = chosenValue(data);
        if (i < 0 || browserForm == nullptr) break;
        // The value is a row or a program number depending on the list mode, so the same
        // distinction is made here as in fillPresetMenu().
        if (browserForm->getListMode() == SND::BrowserForm::fileList) {
            std::filesystem::path path;
            if (browserForm->resultList().getItemPath(static_cast<int32_t>(i), path))
                instrument->openSoundFile(path);
        } else if (browserForm->getListMode() == SND::BrowserForm::programList) {
            instrument->loadProgramListEntry(static_cast<uint32_t>(i), 1);
            // These flags make refresh() renew the name on the preset button after the program was
            // loaded.
            instrument->markForRefresh(refreshSound | refreshProgram, originUserInterface);
        }
        break;
    }
    case browserPageSwitch:
        instrument->setEditorPage(1);
        break;
    case attributesPageSwitch:
        instrument->setEditorPage(2);
        break;
    case synthPageSwitch:
        instrument->setEditorPage(0);
        break;
    case saveSwitch:
        instrument->saveSound();
        break;
    case saveAsSwitch:
        instrument->saveSoundAs();
        break;
    case nextSwitch:
        instrument->loadNeighbourSound(true);
        break;
    case previousSwitch:
        instrument->loadNeighbourSound(false);
        break;
    case resetSwitch:
        instrument->requestEngineReset();
        break;
    default:
        break;
    }
    return true;
}

} // namespace OV::HALVION
