// What the browser's window tests share: the editor fixture with the browser's control classes and Qt's
// input and a grab of a form shown alone.
#pragma once

#include "testing/editor/EditorFixture.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/Init_SND.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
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

// The form's pixels in its window once they have settled, after a tick of the window.
inline QImage grabFormShown(TESTING::FormWindow& window, const ZGL::Form& form) {
    window.tick();
    return TESTING::settledGrab(window.windowId(), QRect(0, 0, form.size.width, form.size.height));
}

} // namespace OV::SND::TESTS
