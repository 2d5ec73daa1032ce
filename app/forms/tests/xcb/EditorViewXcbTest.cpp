// The editor's view size in the program's main window: a first start opens at 125 % and stores it (read
// back with sqlite3 from the registry's file), the view-size commands rescale the window at once and the
// next start opens at the stored size, stored values no menu gives open at 125 %, and an editor page
// with other forms resizes the window.
#include "testing/editor/EditorFixture.h"

#include "gp/Registry_GP.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "testing/editor/EditorScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

using EditorView = EditorFixture;

// The data of the user's "ViewSize" value as sqlite3 reads the registry's file (hex, little-endian).
std::string storedViewSize(const std::filesystem::path& file) {
    const std::string command =
        "sqlite3 -readonly '" + file.string() + "' \"SELECT hex(data) FROM vals WHERE name = 'ViewSize'\" 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The shown forms' size at a view size, as the window's client area must have it.
QSize scaled(const ZGL::Size& forms, int percent) {
    return {int(std::lround(forms.width * percent / 100.0)), int(std::lround(forms.height * percent / 100.0))};
}

TEST_F(EditorView, AFirstStartOpensAt125AndStoresIt) {
    ASSERT_EQ(storedViewSize(userRegistryFile()), "");
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(editor().viewSize(), 125);
    const ZGL::Size shown = forms().getShownFormsSize();
    EXPECT_EQ(editorSize(), scaled(shown, 125));
    EXPECT_EQ(storedViewSize(userRegistryFile()), "7D000000\n");
}

// In the compact view: at 150 % the main form is larger than the test display, where the window takes the
// largest view size that fits.
TEST_F(EditorView, AViewSizeCommandRescalesTheWindowAtOnceAndTheNextStartOpensAtIt) {
    ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
    const ZGL::Size shown = forms().getShownFormsSize();
    ASSERT_EQ(editorSize(), scaled(shown, 125));
    EXPECT_EQ(forms().onCommand(40032), 0);
    EXPECT_EQ(editor().viewSize(), 150);
    EXPECT_TRUE(waitUntil([&] { return editorSize() == scaled(shown, 150); })) << editorSize().width();
    EXPECT_EQ(storedViewSize(userRegistryFile()), "96000000\n");
    TESTING::keep(grab(), "editor-view/after-150-percent");
    closeWindow();

    ASSERT_NE(openWindow(HalvionFormManager::compactView), nullptr);
    EXPECT_EQ(editor().viewSize(), 150);
    EXPECT_EQ(editorSize(), scaled(shown, 150));
}

TEST_F(EditorView, AStoredSizeNoMenuGivesOpensAt125) {
    for (const uint32_t stored : {0u, 130u, 1000u}) {
        ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, stored, 0));
        ASSERT_NE(openWindow(), nullptr) << stored;
        EXPECT_EQ(editor().viewSize(), 125) << stored;
        EXPECT_EQ(editorSize(), scaled(forms().getShownFormsSize(), 125)) << stored;
        closeWindow();
    }
}

TEST_F(EditorView, TheMachinesValueCountsWhenTheUserHasNone) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 75, 1));
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(editor().viewSize(), 75);
    EXPECT_EQ(editorSize(), scaled(forms().getShownFormsSize(), 75));
}

TEST_F(EditorView, TheEditorPagesFormsSetTheWindowsSize) {
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
    ASSERT_NE(openWindow(), nullptr);
    const QSize synth = editorSize();
    EXPECT_EQ(synth, scaled(forms().getShownFormsSize(), 100));
    for (const int32_t page : {1, 2, 0}) {
        instrument->setEditorPage(page);
        const ZGL::Form& pageForm = page == 1   ? static_cast<const ZGL::Form&>(forms().browserForm)
                                    : page == 2 ? static_cast<const ZGL::Form&>(forms().attributesForm)
                                                : static_cast<const ZGL::Form&>(forms().mainForm);
        ASSERT_TRUE(waitUntil([&] { return pageForm.shown; })) << page;
        const QSize wanted = scaled(forms().getShownFormsSize(), 100);
        EXPECT_TRUE(waitUntil([&] { return editorSize() == wanted; }))
            << "page " << page << ": " << editorSize().width() << " x " << editorSize().height() << ", not "
            << wanted.width() << " x " << wanted.height();
        TESTING::keep(grab(), "editor-view/page-" + std::to_string(page));
    }
    EXPECT_EQ(editorSize(), synth);
}

} // namespace
} // namespace OV::HALVION::TESTS
