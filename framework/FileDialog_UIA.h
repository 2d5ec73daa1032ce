// One use of the file dialogs: open a file, save a file or choose a folder. The caller fills in the file
// types it accepts, an initial path and a title, runs `show` modally and reads the chosen path (and, when
// saving, the chosen type). The dialog is Qt's own QFileDialog, shown through one process-wide hook that
// tests replace. Main thread only.
#pragma once

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {
struct FileType;
struct FileTypeGroup;
} // namespace OV::GP

class QWindow;

namespace OV::UIA {

class WindowBase;

// What the hook shows and what it answers.
struct FileDialogRequest {
    int32_t mode = 0;           // 0 open, 1 save, 2 choose a folder
    QString title;              // empty: the dialog's own title
    QString folder;             // the folder to start in; empty: none
    QString fileName;           // preset file name (open and save); empty: none
    QStringList nameFilters;    // one per filter entry, in Qt's "Name (*.a *.b)" form
    int32_t selectedFilter = 0; // index into nameFilters
    // Save: per name filter, the extension (without its dot) that a name typed without one gets while
    // that filter is selected, before the dialog checks for a file of that name, so that replacing it
    // is confirmed. Empty: none.
    QStringList defaultSuffixes;
    bool allowNewFolder = true; // folder mode
    // The window the dialog belongs to (it opens over it, transient for its top-level window); null:
    // the window that has the keyboard.
    QWindow* owner = nullptr;
    // Answers: the chosen path and the filter the user left selected (-1 when unknown).
    QString chosenPath;
    int32_t chosenFilter = -1;
};

// Runs the dialog modally; true when the user confirmed a path.
using FileDialogHook = bool (*)(FileDialogRequest& request);
// Installs the hook; null restores the QFileDialog. Returns the hook installed before (null for the default).
FileDialogHook setFileDialogHook(FileDialogHook hook);
// The QFileDialog behind the default hook.
bool showQtFileDialog(FileDialogRequest& request);

class FileDialog {
public:
    // One entry of the filter list: a whole group, or one type (named singular when saving).
    struct FilterEntry {
        GP::FileTypeGroup* group = nullptr;
        GP::FileType* type = nullptr;
        bool singular = false;
    };

    FileDialog() = default;
    virtual ~FileDialog() = default;

    void addFileType(GP::FileTypeGroup* group);
    // Null clears the title.
    void setTitle(const char* title);
    // Paths are kept as given (with "/").
    void setInitialFolder(const std::string& path);
    void setInitialFile(const std::string& path);

    // Runs the dialog in mode 0 (open), 1 (save) or 2 (choose a folder); true when the user confirmed and
    // a path was obtained. A cancelled open or save leaves result empty and chosenType null.
    bool show(int32_t mode, WindowBase* owner);

    // Builds filterEntries for mode 0 or 1 (none for other modes); answers the index of the entry to
    // select first, -1 when none is preselected.
    int32_t buildFilterEntries(int32_t mode);
    // The double-zero-terminated list of (description, pattern) pairs of the entries; defaultExtension
    // becomes the first extension without a wildcard ("" when none).
    std::string filterText(std::string* defaultExtension = nullptr) const;
    // The entries as Qt name filters ("Sound Files (*.a *.b)").
    QStringList nameFilters() const;

    std::string result;
    std::string initialPath;
    int32_t mode = 0;
    bool initialIsFolder = false;
    std::vector<GP::FileTypeGroup*> groups;
    std::vector<FilterEntry> filterEntries;
    GP::FileTypeGroup* preselectedGroup = nullptr;
    GP::FileType* chosenType = nullptr;
    bool allowNewFolder = true;
    std::string title;

private:
    bool showFile(int32_t mode, QWindow* owner);
    bool showFolder(QWindow* owner);
};

} // namespace OV::UIA
