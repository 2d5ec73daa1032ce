// The browser's program list: the instrument's 128 program-list entries as two columns (program number
// and entry name), with the entry of the current sound highlighted. It is a drop target for sound files
// (onto an entry) and for entries of its own (dragged to another place); the form that holds it does the
// loading, the menu and the drags. Main thread.
#pragma once

#include "soundlib/Browser/BrowserListControl_SND.h"
#include "zgl/Core/src/Detail/TextItem_ZGL.h"

#include <cstdint>
#include <filesystem>

namespace OV::SND {

class BrowserForm;
class Instrument;

class ProgramListControl : public BrowserListControl {
public:
    static const char* typeName() { return "SND::ProgramListControl"; }
    static ZGL::Control* create() { return new ProgramListControl; }
    static constexpr int32_t rowTotal = 128;

    // ---- answers to the base ----
    void setOwner(ZGL::Form* form) override;
    void clearOwner() override;
    void getCellValue(int32_t row, int32_t column, ZGL::AlphaNumericalValue& out) const override;
    // 2 (onto the row) while sound files are dragged or for an unused entry, else 1 (between rows).
    int32_t dropMode(const ZGL::DETAIL::ListCell& cell) override;
    void drawRow(UIA::Picture& picture, int32_t row, int32_t firstColumn, int32_t lastColumn) override;
    // Enter on a selected entry in use loads it, unless it is the current sound already.
    bool handleEvent(uint32_t id, UIA::EventData* data) override;

    // The instrument whose program list is shown; its preset master part becomes the list's.
    void setInstrument(Instrument* value);
    Instrument* getInstrument() const { return instrument; }
    void setBrowserForm(BrowserForm* form) { browserForm = form; }
    BrowserForm* getBrowserForm() const { return browserForm; }

    // The first selected entry released and emptied; false without a selected entry in use.
    bool removeSelectedEntry();
    // That entry released and emptied (its stored state freed by the instrument); false for an entry out
    // of range or not in use.
    bool removeEntry(int32_t row);
    // Every entry in use released and emptied; the host is told once when any was.
    void removeAllEntries();
    // That row alone selected.
    void selectRow(int32_t row);
    // The entry at `from` taken out and put in before the entry at `to`, so that it ends at `to` when it
    // came from below and at `to - 1` when it came from above; the entries between move by one. The
    // entry keeps its stored state (it is moved, never copied). Answers where it ended, -1 for rows out of
    // range or the same row.
    int32_t moveEntry(int32_t from, int32_t to);
    // The host hears that program names changed, when the program list is enabled.
    void tellHost();
    // The current sound's file as the browser form holds it; empty without one.
    std::filesystem::path currentSoundPath() const;

    // While something is dragged over the list: whether it carries sound files.
    bool fileDrag = true;
    // Set when a drag of an entry has ended: the left release that may follow it ends the press without
    // selecting the row under the pointer. The next press clears it.
    bool dragJustEnded = false;

private:
    // The font this list takes from its owner's font manager and gives back when it leaves: the attribute
    // lists' selected font for the current sound's entry.
    void releaseOwnFonts();
    ZGL::DETAIL::FontRef highlightFont;

    Instrument* instrument = nullptr;
    BrowserForm* browserForm = nullptr;
};

} // namespace OV::SND
