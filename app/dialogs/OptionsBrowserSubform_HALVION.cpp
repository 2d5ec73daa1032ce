// The Browser page: the hit-count button, the list of user library directories with add and remove, and
// "Rebuild DB".
// The instrument's headers name members "slots", which Qt's headers would take for their keyword macro.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/dialogs/OptionsBrowserSubform_HALVION.h"

#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "framework/FileDialog_UIA.h"
#include "gp/FilePath_GP.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ListControlBase_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Detail/TextShortening_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <algorithm>
#include <filesystem>

namespace OV::HALVION {

namespace {

// The hit-count menu's entries, in the dialogs set's dark text on the menu's light ground.
constexpr int32_t menuFontId = 1009;
constexpr int32_t folderMode = 2;

// Words wider than their switch stand on two lines, broken at the first blank.
void breakOntoTwoLines(ZGL::SwitchControl& control) {
    const std::string text = control.text();
    ZGL::Font* font = control.item.fontRef().get();
    const size_t blank = text.find(' ');
    if (font == nullptr || blank == std::string::npos || text.find('\n') != std::string::npos) return;
    const int32_t room =
        control.rect.right - control.rect.left - control.item.marginLeft - control.item.marginRight;
    if (font->textWidth(text.data(), static_cast<int32_t>(text.size())) <= room) return;
    std::string lines = text;
    lines[blank] = '\n';
    control.setText(lines);
}

} // namespace

void OptionsBrowserSubform::open() {
    const bool wasOpen = isOpen;
    HalvionDialogFormBase::open();
    if (wasOpen) return;
    if (!findControlOfType(list, listId)) list = nullptr;
    if (findControlOfType(addSwitch, addId) && addSwitch != nullptr) addSwitch->addListener(this);
    if (findControlOfType(removeSwitch, removeId) && removeSwitch != nullptr) removeSwitch->addListener(this);
    updateRemoveButton();
    if (findControlOfType(hitCountButton, hitCountButtonId) && hitCountButton != nullptr) {
        hitCountButton->addListener(this);
        ZGL::PopupMenu& menu = hitCountButton->menu();
        if (menu.itemCount() == 0) {
            for (int32_t i = 0; i < 3; ++i)
                menu.addItem(hitCountModes[i], nullptr, i);
        }
        menu.setFontId(menuFontId);
        hitCountButton->setPlacement(ZGL::ButtonMenuControl::BottomLeft);
        const uint32_t mode = SND::getDisplayQueryNumKind();
        hitCountButton->setSelectedValue(static_cast<int32_t>(mode < 3 ? mode : 0));
    }
    if (findControlOfType(rebuildSwitch, rebuildId) && rebuildSwitch != nullptr) {
        rebuildSwitch->addListener(this);
        breakOntoTwoLines(*rebuildSwitch);
    }
    if (list != nullptr) {
        // A folder wider than the list is shortened in its middle, the user's known folders written as
        // their bracketed names, so its start and its own name stay in sight.
        list->cellItem.elide = true;
        list->cellItem.elideMode = ZGL::DETAIL::ElidePathKnownFolders;
        list->cellItem.ellipsis = "...";
    }
    fillDirectoryList();
    if (list != nullptr) list->addListener(this);
}

void OptionsBrowserSubform::close() {
    for (ZGL::Control* control :
         {static_cast<ZGL::Control*>(list), static_cast<ZGL::Control*>(addSwitch),
          static_cast<ZGL::Control*>(removeSwitch), static_cast<ZGL::Control*>(rebuildSwitch),
          static_cast<ZGL::Control*>(hitCountButton)})
        if (control != nullptr) control->removeListener(this);
    list = nullptr;
    addSwitch = removeSwitch = rebuildSwitch = nullptr;
    hitCountButton = nullptr;
    HalvionDialogFormBase::close();
}

void OptionsBrowserSubform::setInstrument(HalvionInstrument* value) {
    HalvionDialogFormBase::setInstrument(value);
    presetMaster = value;
}

void OptionsBrowserSubform::fillDirectoryList() {
    if (list == nullptr) return;
    list->headerShown = false;
    list->removeAllRows();
    list->setColumn(0, "", 0);
    // Row n is directory n: row 0 the default user content folder, then the ones the user added.
    const int32_t count = 1 + SND::getContentPathCount(soundDirectories);
    for (int32_t n = 0; n < count; ++n) {
        std::filesystem::path folder;
        if (!SND::getContentFolderPath(n, folder, soundDirectories)) folder.clear();
        const int32_t row = list->addRow();
        list->setCellText(row, 0, GP::fromPathString(folder));
    }
    fitColumnWidth();
    updateRemoveButton();
}

int32_t OptionsBrowserSubform::textWidth(const std::string& text) {
    ZGL::Font* font = list != nullptr ? list->cellFont() : nullptr;
    return font != nullptr ? font->textWidth(text.data(), static_cast<int32_t>(text.size())) : 0;
}

int32_t OptionsBrowserSubform::visibleColumnWidth() const {
    if (list == nullptr) return 0;
    const GP::Rect& view = list->view;
    if (view.right > view.left) return view.right - view.left;
    return list->rect.right - list->rect.left - list->leftInset() - list->rightInset();
}

void OptionsBrowserSubform::fitColumnWidth() {
    if (list == nullptr) return;
    int32_t widest = 0;
    const int32_t rows = list->rowCount();
    for (int32_t row = 0; row < rows; ++row)
        widest = std::max(widest, textWidth(list->cellText(row, 0)));
    // No wider than the list shows: a longer folder is shortened in its cell, not cut at the list's edge.
    list->setColumnWidth(0, rows > 0 ? std::min(widest + 4, visibleColumnWidth()) : 0);
}

void OptionsBrowserSubform::updateRemoveButton() {
    if (removeSwitch == nullptr) return;
    const bool selected = list != nullptr && list->getSelectedRow() >= 0;
    removeSwitch->setEnabled(selected);
    removeSwitch->setFontId(selected ? enabledFontId : disabledFontId);
}

void OptionsBrowserSubform::addDirectory() {
    UIA::FileDialog chooser;
    try {
        chooser.setInitialFolder(GP::fromPathString(GP::getHomeFolder()));
    } catch (const std::filesystem::filesystem_error&) {
        // Without a home folder the dialog starts where it likes.
    }
    if (!chooser.show(folderMode, dialog) || chooser.result.empty()) return;
    // A folder the database refuses (missing, listed already, a full list) gets no row: the rows stay the
    // directories' indices.
    if (presetMaster == nullptr ||
        !presetMaster->addContentPath(GP::toPathString(chooser.result), soundDirectories))
        return;
    const std::string text = GP::fromPathString(GP::toPathString(chooser.result));
    if (list == nullptr) return;
    const int32_t row = list->addRow();
    list->setCellText(row, 0, text);
    const int32_t width = std::min(textWidth(text), visibleColumnWidth());
    if (width > list->columnWidth(0)) list->setColumnWidth(0, width);
}

void OptionsBrowserSubform::removeSelectedDirectory() {
    const int32_t row = list != nullptr ? list->getSelectedRow() : -1;
    if (row < 0) return;
    // Row 0, the default user content folder, is refused by the database and stays.
    if (presetMaster != nullptr && presetMaster->removeContentPath(row, soundDirectories))
        list->removeRow(row);
    updateRemoveButton();
    fitColumnWidth();
}

void OptionsBrowserSubform::setHitCountMode(uint32_t mode) {
    if (mode >= 3) mode = 0;
    SND::setDisplayQueryNumKind(mode);
    if (instrument != nullptr) instrument->storeHitCountMode(mode);
    if (browserOwner != nullptr) browserOwner->showBrowserContentRoot();
}

bool OptionsBrowserSubform::onControlEvent(uint32_t controlId, uint32_t eventId,
                                           ZGL::ControlEventData* data) {
    (void)data;
    const auto id = static_cast<int32_t>(controlId);
    // The list reports a click before it changes the selection: the switch follows the selection events
    // as well, or it would show the selection before the click.
    if (eventId == ZGL::DETAIL::ListEvent::cellPressed || eventId == ZGL::DETAIL::ListEvent::rowSelected ||
        eventId == ZGL::DETAIL::ListEvent::rowDeselected) {
        updateRemoveButton();
        return true;
    }
    if (eventId != ZGL::ControlEvent::changed) return false;
    switch (id) {
    case hitCountButtonId:
        if (hitCountButton != nullptr) setHitCountMode(hitCountButton->value);
        return true;
    case addId:
        addDirectory();
        return true;
    case removeId:
        removeSelectedDirectory();
        return true;
    case rebuildId:
        if (presetMaster != nullptr) presetMaster->rescanDatabase();
        return true;
    default:
        return false;
    }
}

void registerOptionsBrowserSubform() {
    ZGL::registerFormType("OptionsBrowserSubform", []() -> ZGL::Form* { return new OptionsBrowserSubform; });
}

} // namespace OV::HALVION
