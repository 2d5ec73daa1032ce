// File dialog: filter entries and the filter text, preselection, results of the hook, the folder chooser,
// and a save through the real QFileDialog.
#include "framework/FileDialog_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"

#include "gp/FileType_GP.h"
#include "testing/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace OV::UIA;
using OV::GP::FileType;
using OV::GP::FileTypeGroup;

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OV::GP::initFileTypeNames());
        // The token ties the two ends together: the types and the group are added between begin
        // and end, and TearDown hands the same token to the rollback, so each test registers them
        // afresh.
        token = OV::GP::beginFileTypeRegistration();
        a = OV::GP::addFileType("A File", "A Files", "a");
        b = OV::GP::addFileType("B File", "B Files", "b");
        OV::GP::addFileTypeExtension(b, "bb");
        sounds = OV::GP::addFileTypeGroup("Sound File", "Sound Files");
        OV::GP::addFileTypeToGroup(a, sounds);
        OV::GP::addFileTypeToGroup(b, sounds);
        OV::GP::endFileTypeRegistration(token);
        allFiles = OV::GP::wellKnownFileTypeGroup(0);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(sounds, nullptr);
    }
    void TearDown() override {
        OV::GP::rollbackFileTypeRegistration(token);
        // The hook is set through a free function and would outlast the test. The tests further
        // down need it cleared, because they operate the real QFileDialog.
        setFileDialogHook(nullptr);
    }

    OV::GP::FileTypeRegistration token;
    FileType* a = nullptr;
    FileType* b = nullptr;
    FileTypeGroup* sounds = nullptr;
    FileTypeGroup* allFiles = nullptr;
};

// Puts a zero after each part. A last part of "" therefore adds the second zero that closes the
// list: {"A", "*.a", ""} gives A, 0, *.a, 0, 0. Comparing std::string values keeps the embedded
// zeros in the comparison.
std::string bytes(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (std::string_view p : parts)
        s.append(p).push_back('\0');
    return s;
}

TEST_F(FileDialogTest, OpenListsTheGroupThenItsTypesThenAllFiles) {
    FileDialog dialog;
    dialog.addFileType(sounds);
    dialog.addFileType(allFiles);
    // Mode 0 is open. Neither a chosen type nor a preselected group is set, so no entry is picked
    // and the answer is -1.
    EXPECT_EQ(dialog.buildFilterEntries(0), -1);
    ASSERT_EQ(dialog.filterEntries.size(), 4u);
    EXPECT_EQ(dialog.filterEntries[0].group, sounds);
    // A group's entry also carries a type, the first one in the group, which is where the default
    // extension "a" fits in.
    EXPECT_EQ(dialog.filterEntries[0].type, a);
    EXPECT_EQ(dialog.filterEntries[1].type, a);
    EXPECT_EQ(dialog.filterEntries[2].type, b);
    EXPECT_EQ(dialog.filterEntries[3].group, allFiles);
    std::string defaultExtension;
    EXPECT_EQ(dialog.filterText(&defaultExtension),
              bytes({"Sound Files (*.a;*.b;*.bb)", "*.a;*.b;*.bb", "A Files (*.a)", "*.a",
                     "B Files (*.b;*.bb)", "*.b;*.bb", "All Files (*.*)", "*.*", ""}));
    EXPECT_EQ(defaultExtension, "a");
    // The same entries in Qt's form: patterns are separated by spaces instead of semicolons, and
    // no zeros are involved.
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Sound Files (*.a *.b *.bb)", "A Files (*.a)",
                                                 "B Files (*.b *.bb)", "All Files (*.*)"}));
}

TEST_F(FileDialogTest, SaveListsSingularTypesOnlyAndEmptyListIsTwoZeros) {
    FileDialog dialog;
    dialog.addFileType(sounds);
    dialog.addFileType(allFiles);
    // Saving lists a at 0 and b at 1, without the group or the all-files entry, so choosing b
    // selects entry 1.
    dialog.chosenType = b;
    EXPECT_EQ(dialog.buildFilterEntries(1), 1);
    EXPECT_EQ(dialog.filterText(), bytes({"A File (*.a)", "*.a", "B File (*.b;*.bb)", "*.b;*.bb", ""}));

    FileDialog empty;
    // Starts with a value to show that filterText overwrites it even when there is no entry to
    // take an extension from.
    std::string defaultExtension = "x";
    EXPECT_EQ(empty.buildFilterEntries(0), -1);
    EXPECT_EQ(empty.filterText(&defaultExtension), std::string(2, '\0'));
    EXPECT_EQ(defaultExtension, "");
    EXPECT_EQ(empty.buildFilterEntries(2), -1);
    EXPECT_TRUE(empty.filterEntries.empty());
}

TEST_F(FileDialogTest, SingleTypeGroupOpensAsItsGroupOnlyAndPreselectionPicksTheEntry) {
    FileDialog dialog;
    // A group holding one type yields one entry, because the type's own entry would only repeat
    // it. The list is then: a's group at 0, sounds at 1, a at 2, b at 3 and all files at 4.
    dialog.addFileType(a->ownGroup);
    dialog.addFileType(sounds);
    dialog.addFileType(allFiles);
    dialog.preselectedGroup = sounds;
    EXPECT_EQ(dialog.buildFilterEntries(0), 1);
    ASSERT_EQ(dialog.filterEntries.size(), 5u);
    EXPECT_EQ(dialog.filterEntries[0].group, a->ownGroup);
    dialog.preselectedGroup = allFiles;
    EXPECT_EQ(dialog.buildFilterEntries(0), 4);
}

// Answers as the test says.
FileDialogRequest lastRequest;
// scriptedDialog is a plain function and can't capture anything, so a test leaves its answers
// here. The values stay from one test to the next; set the ones a test depends on.
QString answerPath;
int32_t answerFilter = -1;
bool answerConfirmed = false;
bool scriptedDialog(FileDialogRequest& request) {
    // Copied before the answers are filled in, so lastRequest shows what the dialog asked for.
    lastRequest = request;
    request.chosenPath = answerPath;
    request.chosenFilter = answerFilter;
    return answerConfirmed;
}

TEST_F(FileDialogTest, SaveResultsThroughTheHook) {
    setFileDialogHook(&scriptedDialog);
    FileDialog dialog;
    dialog.addFileType(sounds);
    dialog.setTitle("Save Sound");
    dialog.setInitialFile("/home/user/Sounds/Lead.b");
    dialog.chosenType = b;

    // Cancelling comes first: the path the hook returns is dropped, the old result is emptied and
    // the chosen type becomes null.
    answerConfirmed = false;
    answerPath = "/ignored";
    dialog.result = "old";
    EXPECT_FALSE(dialog.show(1, nullptr));
    EXPECT_EQ(dialog.result, "");
    EXPECT_EQ(dialog.chosenType, nullptr);
    EXPECT_EQ(lastRequest.mode, 1);
    EXPECT_EQ(lastRequest.title, "Save Sound");
    // The initial file's path is split into the folder and the name, which reach the request
    // separately.
    EXPECT_EQ(lastRequest.folder, "/home/user/Sounds");
    EXPECT_EQ(lastRequest.fileName, "Lead.b");
    // The request was built while chosenType was still b; only the outcome of the cancelled dialog
    // cleared it.
    EXPECT_EQ(lastRequest.selectedFilter, 1); // the entry of the chosen type
    EXPECT_EQ(lastRequest.defaultSuffixes, (QStringList{"a", "b"}))
        << "a typed name gets its filter's extension";

    struct Case {
        QString path;
        int32_t filter;
        std::string result;
        FileType* type;
    };
    // The filter decides the type, and its first extension is added to a name without one. "Pad.x"
    // keeps its extension although the type is still b. With filter -1 there is no type, and the
    // default extension "a" is used.
    const std::vector<Case> cases{
        {"/tmp/Pad", 1, "/tmp/Pad.b", b},
        {"/tmp/Pad", 0, "/tmp/Pad.a", a},
        {"/tmp/Pad.x", 1, "/tmp/Pad.x", b},
        {"/tmp/Pad", -1, "/tmp/Pad.a", nullptr},
    };
    answerConfirmed = true;
    // The same dialog serves all the cases, so the last one also shows that the type left by the
    // case before it is cleared.
    for (const Case& c : cases) {
        answerPath = c.path;
        answerFilter = c.filter;
        EXPECT_TRUE(dialog.show(1, nullptr));
        EXPECT_EQ(dialog.result, c.result);
        EXPECT_EQ(dialog.chosenType, c.type);
    }

    // Open leaves the name as chosen and the type null.
    answerPath = "/tmp/Pad";
    answerFilter = 1;
    EXPECT_TRUE(dialog.show(0, nullptr));
    EXPECT_EQ(dialog.result, "/tmp/Pad");
    EXPECT_EQ(dialog.chosenType, nullptr);
    // 3 is not a mode show accepts: it fails and empties the result, even though the hook is still
    // set to confirm.
    EXPECT_FALSE(dialog.show(3, nullptr));
    EXPECT_EQ(dialog.result, "");
}

TEST_F(FileDialogTest, FolderChooserStartsWithoutTheTrailingSlash) {
    setFileDialogHook(&scriptedDialog);
    answerConfirmed = true;
    answerPath = "/home/user/Sounds";
    FileDialog dialog;
    dialog.allowNewFolder = false;
    // One trailing slash is dropped from a folder, but "/" stays as it is, since dropping its
    // slash would leave no path at all.
    dialog.setInitialFolder("/home/user/");
    EXPECT_TRUE(dialog.show(2, nullptr));
    EXPECT_EQ(lastRequest.folder, "/home/user");
    EXPECT_FALSE(lastRequest.allowNewFolder);
    EXPECT_TRUE(lastRequest.nameFilters.isEmpty());
    EXPECT_EQ(dialog.result, "/home/user/Sounds");
    dialog.setInitialFolder("/");
    dialog.show(2, nullptr);
    EXPECT_EQ(lastRequest.folder, "/");
    // The earlier confirmed path must not survive a cancelled dialog.
    answerConfirmed = false;
    EXPECT_FALSE(dialog.show(2, nullptr));
    EXPECT_EQ(dialog.result, "");
}

TEST_F(FileDialogTest, NameTypedOnTheSecondFilterGetsItsTypesExtension) {
    OV::TESTING::TempFolder folder("ov-uia-filedialog");
    bool typed = false;
    QTimer poll;
    // show doesn't return until the dialog closes, so the typing has to come from a timer that
    // fires inside the dialog's own event loop. The poll repeats until the dialog is visible and
    // its fields are found.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* fileDialog = qobject_cast<QFileDialog*>(w);
            if (fileDialog == nullptr || !fileDialog->isVisible() || typed) continue;
            // These are the object names QFileDialog gives the widgets of its own, non-native
            // form.
            auto* types = fileDialog->findChild<QComboBox*>("fileTypeCombo");
            auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
            if (types == nullptr || name == nullptr) continue;
            // Set before the keys are sent, because they are handled inside this very loop and the
            // remaining widgets must not trigger a second round.
            typed = true;
            poll.stop();
            // Moves from the first filter, a, to the second, b, before the name is typed, so that
            // "Pad" ends up as "Pad.b".
            QTest::keyClick(types, Qt::Key_Down);
            QTest::keyClicks(name, "Pad");
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    poll.start(10);
    FileDialog dialog;
    dialog.addFileType(sounds);
    dialog.setInitialFolder(folder.path().string());
    ASSERT_TRUE(dialog.show(1, nullptr));
    // Tells a dialog confirmed by the script from one that was confirmed in some other way.
    EXPECT_TRUE(typed);
    EXPECT_EQ(dialog.result, (folder / "Pad.b").string());
    EXPECT_EQ(dialog.chosenType, b);
}

// A name typed without its extension names an existing file once the extension is added: the dialog asks
// before that file is replaced, and "No" keeps the dialog open on it.
TEST_F(FileDialogTest, ATypedNameWhoseFileExistsIsConfirmedBeforeItIsReplaced) {
    OV::TESTING::TempFolder folder("ov-uia-filedialog-replace");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the dialog looks for it.
    std::ofstream(folder / "Pad.a") << "kept";
    bool typed = false;
    bool asked = false;
    QTimer poll;
    // The poll works in three steps over several firings: type the name and press Return, answer
    // the question with No, then cancel the file dialog. It stays running until the last step, as
    // each one waits for the dialog to react.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible() && !asked) {
                asked = true;
                box->button(QMessageBox::No)->click();
                continue;
            }
            auto* fileDialog = qobject_cast<QFileDialog*>(w);
            if (fileDialog == nullptr || !fileDialog->isVisible()) continue;
            auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
            if (name == nullptr) continue;
            if (!typed) {
                typed = true;
                // Drops whatever the field already holds, so the name is exactly "Pad" and leads
                // to the existing Pad.a.
                name->clear();
                QTest::keyClicks(name, "Pad");
                // From a timer of its own: the question runs a loop of its own inside the key's handling,
                // and this poll has to go on meanwhile to answer it.
                QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
            } else if (asked) {
                poll.stop();
                // Reaching this point means the file dialog was still visible after No. Rejecting
                // it ends the loop inside show, which then returns false.
                fileDialog->reject();
            }
        }
    });
    poll.start(10);
    FileDialog dialog;
    dialog.addFileType(sounds);
    dialog.setInitialFolder(folder.path().string());
    EXPECT_FALSE(dialog.show(1, nullptr)) << "answered No, then cancelled";
    EXPECT_TRUE(typed);
    EXPECT_TRUE(asked) << "no question before replacing Pad.a";
    // Read back from disk to show that the question and the cancelling left the content alone.
    std::ifstream kept(folder / "Pad.a");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
}

// A window whose native surface is the given Qt window.
class SurfaceImpl : public DETAIL::WindowImpl {
public:
    // Attaches itself to the window, which then refers to this object; the window has to be
    // detached before this object is destroyed.
    SurfaceImpl(Window* w, QWindow* surface) : WindowImpl(w), surface_(surface) {
        w->attachImplementation(this);
    }
    QWindow* nativeHandle() const override { return surface_; }

private:
    QWindow* surface_;
};

// The dialog opens for its owner: over the owner's top-level window (transient for it), also when the
// owner is a window inside it and another window has the keyboard.
TEST_F(FileDialogTest, TheDialogBelongsToItsOwnersTopLevelWindow) {
    QWidget main;
    main.resize(400, 300);
    // Shown first because windowHandle() is null until the widget has its native window.
    main.show();
    // A child window inside main, standing for an owner that is not itself top-level.
    QWindow inner(main.windowHandle());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Starts at the wrong widget, so the check below also fails if the poll never sees a dialog.
    QWidget* dialogParent = &elsewhere;
    QWindow* transientParent = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* fileDialog = qobject_cast<QFileDialog*>(w);
                fileDialog != nullptr && fileDialog->isVisible()) {
                // Both values are read before reject, while the dialog is still open.
                dialogParent = fileDialog->parentWidget();
                transientParent =
                    fileDialog->windowHandle() ? fileDialog->windowHandle()->transientParent() : nullptr;
                poll.stop();
                fileDialog->reject();
            }
    });
    // Each surface must lead to main: the first is main's own window, the second has to be
    // followed up to it.
    for (QWindow* surface : {main.windowHandle(), &inner}) {
        Window owner;
        SurfaceImpl impl(&owner, surface);
        dialogParent = &elsewhere;
        transientParent = nullptr;
        // Started anew in each round, because the handler stops the timer once it has seen the
        // dialog.
        poll.start(10);
        FileDialog dialog;
        dialog.addFileType(sounds);
        EXPECT_FALSE(dialog.show(0, &owner));
        EXPECT_EQ(dialogParent, &main) << (surface == &inner ? "an inner window" : "the top-level window");
        EXPECT_EQ(transientParent, main.windowHandle());
        // impl is declared after owner and so is destroyed first; without this call owner would be
        // left attached to a destroyed object.
        owner.detachImplementation();
    }
}

} // namespace
