// What the browser's window tests share: the editor fixture with the browser's control classes and Qt's
// input, a sound saved with its own pitch, and a grab of a form shown alone.
#pragma once

#include "testing/editor/EditorFixture.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/Init_SND.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace OV::SND::TESTS {

// As the program starts the sound library: the browser's classes come with it; input arrives through Qt.
class BrowserWindowFixture : public HALVION::TESTS::EditorFixture {
protected:
    static void SetUpTestSuite() {
        EditorFixture::SetUpTestSuite();
        setBrowserClassRegistration(&registerBrowserControlClasses);
    }
    static void TearDownTestSuite() { setBrowserClassRegistration(nullptr); }
    void SetUp() override {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UIA::markQtInput();
    }
};

// The instrument's sound with that pitch of oscillator 1, saved as "<name>.ohsv" in the folder (made when
// missing).
inline std::filesystem::path saveSoundWithPitch(HALVION::HalvionInstrument& instrument,
                                                const std::filesystem::path& folder, const std::string& name,
                                                float pitch) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".ohsv");
    instrument.setParameterFromEditor(static_cast<uint32_t>(HALVION::ParameterId::osc1Pitch), pitch);
    const uint32_t saved = instrument.saveToFile(file);
    EXPECT_TRUE(saved == 0u || saved == 8u) << name << ": " << saved;
    return file;
}

// The form's pixels in its window once they have settled, after a tick of the window.
inline QImage grabFormShown(TESTING::FormWindow& window, const ZGL::Form& form) {
    window.tick();
    return TESTING::settledGrab(window.windowId(), QRect(0, 0, form.size.width, form.size.height));
}

} // namespace OV::SND::TESTS
