// The library's operations on the browser's forms: the layout record applied to the browser form, the
// program-list pane shown or hidden, the browse mode's switches, the current sound's device kind, the
// form's named handlers, a name asked in a dialog, and the result list refreshed for the header. Main
// thread.
#pragma once

#include "soundlib/Browser/BrowserForm_SND.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class Dialog;
}

namespace OV::SND {

class BrowserLayout;
class DBPresetMaster;

// The record becomes the form's copy and the form's browse mode waits to be applied. With a program-list
// switch (control 28) the switch shows the record's program-list mode (1 for any mode but 0), and the
// pane follows it (setSubFormFlag).
void applyBrowserLayout(BrowserForm& form, const BrowserLayout& record);
// When the flag differs from the form's program-list-shown flag, the flag is stored, the form lays out
// again and its container is told that the form's layout changed (BrowserForm::setProgramListShown).
void setSubFormFlag(BrowserForm& form, bool shown);

// The mode switch pair (19 and 16) shows 2 in folder mode (browse mode 0) and 3 in the search modes; the
// search field (1), the reset switch (5) and the clear button (18) are disabled in folder mode and enabled
// in the search modes. A control the form lacks is skipped.
void setBrowserMode(BrowserForm& form);

// The device kind of the preset master's current sound from its "DeviceType" values: 2 when "Effect" comes
// before any "Instrument", else 1 (also without a sound or values).
int32_t getDeviceKind(DBPresetMaster* presetMaster);

// The handler under the name in the form's handler map, replacing one stored before.
void setNamedHandler(BrowserForm& form, const std::string& name, BrowserForm::NamedHandler handler);

// Runs the dialog modally. Confirmed (the dialog's result 1): the text of control 1 of its first form, a
// text field, into out and true; otherwise an empty out and false.
bool runNameDialog(ZGL::Dialog& dialog, std::string& out);

// The form's result list, told to refresh.
FixColumnListControl& refreshAndGetFileList(BrowserForm& form);

} // namespace OV::SND
