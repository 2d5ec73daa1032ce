// The file dialog's filter entries and texts, and its run over the hook.
#include "framework/FileDialog_UIA.h"

#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/FileType_GP.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

#include <atomic>
#include <filesystem>

namespace OV::UIA {

namespace {

// Turns the caller's file types into filter entries, packs them with the start path into a
// request, and passes that to the installed hook, by default the QFileDialog below. The order of
// filterEntries ties everything together: name filters, default suffixes and the selected and
// chosen filter numbers are all indexes into it. The entries are therefore built first, and each
// must yield exactly one name filter and one suffix. The answer is then turned back into a path
// and, when saving, a type.
std::atomic<FileDialogHook> currentHook{&showQtFileDialog};

// The group is tested first because a group entry made for opening also carries its first member
// as type.
const std::string& entryName(const FileDialog::FilterEntry& entry) {
    if (entry.group != nullptr) return entry.singular ? entry.group->singularName : entry.group->pluralName;
    return entry.singular ? entry.type->singularName : entry.type->pluralName;
}

// The extensions of the entry, in order.
std::vector<const std::string*> entryExtensions(const FileDialog::FilterEntry& entry) {
    // These point at the strings inside the file types, so the list must not outlive a change to
    // them.
    std::vector<const std::string*> extensions;
    if (entry.group != nullptr) {
        for (const GP::FileType* type : entry.group->members)
            for (const std::string& e : type->extensions)
                extensions.push_back(&e);
    } else if (entry.type != nullptr) {
        for (const std::string& e : entry.type->extensions)
            extensions.push_back(&e);
    }
    return extensions;
}

// Such an extension can filter a list but cannot end a real file name, so it is never used as a
// suffix.
bool hasWildcard(const std::string& extension) {
    return extension.find_first_of("*?") != std::string::npos;
}

} // namespace

FileDialogHook setFileDialogHook(FileDialogHook hook) {
    FileDialogHook previous = currentHook.exchange(hook != nullptr ? hook : &showQtFileDialog);
    // The default is reported as null, so handing the returned value back to this function
    // restores the earlier state in either case.
    return previous == &showQtFileDialog ? nullptr : previous;
}

bool showQtFileDialog(FileDialogRequest& request) {
    // The owner's top-level window: a widget's when one shows it (the dialog then opens centred over
    // it), else a transient parent for the dialog's own window.
    QWindow* owner = request.owner;
    while (owner != nullptr && owner->parent() != nullptr)
        owner = owner->parent();
    // The active window stands in only when the request names no owner. An owner that no widget
    // shows leaves parent null and is handled after the dialog is built.
    QWidget* parent = owner == nullptr ? QApplication::activeWindow() : nullptr;
    if (owner != nullptr)
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == owner) parent = widget;
    QFileDialog dialog(parent, request.title, request.folder);
    if (parent == nullptr && owner != nullptr) {
        // Asking for the id forces the native window into being; before that windowHandle would
        // answer null and there would be nothing to attach to the owner.
        dialog.winId();
        if (QWindow* own = dialog.windowHandle()) own->setTransientParent(owner);
    }
    // Qt's own dialog, the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (request.mode == 2) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // Read-only is what takes away the dialog's means of creating a folder.
        dialog.setOption(QFileDialog::ReadOnly, !request.allowNewFolder);
    } else {
        // Opening demands a file that exists, while saving must accept a name that does not exist
        // yet.
        dialog.setFileMode(request.mode == 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setAcceptMode(request.mode == 0 ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (!request.nameFilters.isEmpty()) {
            dialog.setNameFilters(request.nameFilters);
            // An index outside the list leaves the dialog on its own initial filter.
            if (request.selectedFilter >= 0 && request.selectedFilter < request.nameFilters.size())
                dialog.selectNameFilter(request.nameFilters[request.selectedFilter]);
        }
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        if (request.mode == 1) {
            // An index of -1, which indexOf gives for an unknown filter, or one past the end gives
            // an empty string and so no suffix.
            const auto suffixOf = [&request](int32_t index) {
                return index >= 0 && index < request.defaultSuffixes.size() ? request.defaultSuffixes[index]
                                                                            : QString();
            };
            // The initial filter was selected before the signal below is connected, so its suffix
            // has to be set by hand here.
            dialog.setDefaultSuffix(suffixOf(request.selectedFilter));
            // The lambda holds references to the dialog and the request; both outlive the modal
            // run, and the connection ends with the dialog.
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, &request, suffixOf](const QString& filter) {
                                 dialog.setDefaultSuffix(
                                     suffixOf(int32_t(request.nameFilters.indexOf(filter))));
                             });
        }
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    request.chosenPath = chosen.front();
    // Looked up by text: -1 when nothing matches, as in folder mode where the list is empty, and
    // the first of several identical filters.
    request.chosenFilter = static_cast<int32_t>(request.nameFilters.indexOf(dialog.selectedNameFilter()));
    return true;
}

void FileDialog::addFileType(GP::FileTypeGroup* group) {
    groups.push_back(group);
}

void FileDialog::setTitle(const char* text) {
    title = text != nullptr ? text : "";
}

void FileDialog::setInitialFolder(const std::string& path) {
    initialPath = path;
    initialIsFolder = true;
}

void FileDialog::setInitialFile(const std::string& path) {
    initialPath = path;
    initialIsFolder = false;
}

// For opening, whole groups come first, then the single types of groups with several members, then
// all files. Groups {a, b} and {c} plus all files give: first group, second group, a, b, all
// files. For saving, only single types are listed. A later match overwrites selected, so with b as
// chosenType the answer is 3, and with a it is first 0, then 2.
int32_t FileDialog::buildFilterEntries(int32_t dialogMode) {
    filterEntries.clear();
    int32_t selected = -1;
    if (dialogMode != 0 && dialogMode != 1) return selected;
    GP::FileTypeGroup* allFiles = GP::wellKnownFileTypeGroup(0);
    const bool opening = dialogMode == 0;
    bool withAllFiles = false;
    if (opening) {
        for (GP::FileTypeGroup* group : groups) {
            if (group == nullptr) continue;
            // Held back so that it ends up last wherever the caller added it.
            if (group == allFiles) {
                withAllFiles = true;
                continue;
            }
            if (group->members.empty()) continue;
            if (group == preselectedGroup || group->members.front() == chosenType)
                selected = static_cast<int32_t>(filterEntries.size());
            filterEntries.push_back({group, group->members.front(), false});
        }
    }
    for (GP::FileTypeGroup* group : groups) {
        if (group == nullptr || group == allFiles) continue;
        // The group's own entry already covers its only type, and a second one would repeat it.
        if (opening && group->members.size() == 1) continue;
        for (GP::FileType* type : group->members) {
            // preselectedGroup is not consulted here, so when saving only chosenType can preselect
            // an entry.
            if (type == chosenType) selected = static_cast<int32_t>(filterEntries.size());
            filterEntries.push_back({nullptr, type, !opening});
        }
    }
    if (opening && withAllFiles) {
        if (allFiles == preselectedGroup) selected = static_cast<int32_t>(filterEntries.size());
        filterEntries.push_back({allFiles, nullptr, false});
    }
    return selected;
}

// An entry named Sound with extensions a and b gives "Sound (*.a;*.b)", a zero, "*.a;*.b" and a
// zero; one more zero closes the list. The zeros are part of the string, so its length must come
// from size, not from a C string function.
std::string FileDialog::filterText(std::string* defaultExtension) const {
    std::string text;
    std::string firstPlain;
    for (const FilterEntry& entry : filterEntries) {
        std::string description = entryName(entry);
        std::string pattern;
        const auto extensions = entryExtensions(entry);
        for (size_t i = 0; i < extensions.size(); ++i) {
            description += i == 0 ? " (*." : ";*.";
            pattern += i == 0 ? "*." : ";*.";
            description += *extensions[i];
            pattern += *extensions[i];
            if (firstPlain.empty() && !hasWildcard(*extensions[i])) firstPlain = *extensions[i];
        }
        if (!extensions.empty()) description += ')';
        text.append(description).push_back('\0');
        text.append(pattern).push_back('\0');
    }
    // With entries, the last pattern's zero and the closing one make the pair; an empty list needs
    // this extra zero to have two.
    if (filterEntries.empty()) text.push_back('\0');
    text.push_back('\0');
    if (defaultExtension != nullptr) *defaultExtension = firstPlain;
    return text;
}

// Qt expects spaces between patterns, where filterText uses semicolons: "Sound (*.a *.b)".
QStringList FileDialog::nameFilters() const {
    QStringList filters;
    for (const FilterEntry& entry : filterEntries) {
        QString patterns;
        for (const std::string* e : entryExtensions(entry)) {
            if (!patterns.isEmpty()) patterns += QLatin1Char(' ');
            patterns += QStringLiteral("*.") + QString::fromStdString(*e);
        }
        filters.push_back(QString::fromStdString(entryName(entry)) + QStringLiteral(" (") + patterns +
                          QLatin1Char(')'));
    }
    return filters;
}

bool FileDialog::show(int32_t dialogMode, WindowBase* owner) {
    // Cleared before anything can fail, so a false return in whatever mode leaves no path from an
    // earlier run.
    result.clear();
    mode = dialogMode;
    QWindow* native = owner != nullptr && owner->implementation() != nullptr
                          ? owner->implementation()->nativeHandle()
                          : nullptr;
    if (dialogMode == 0 || dialogMode == 1) return showFile(dialogMode, native);
    if (dialogMode == 2) return showFolder(native);
    return false;
}

bool FileDialog::showFile(int32_t dialogMode, QWindow* owner) {
    FileDialogRequest request;
    request.mode = dialogMode;
    request.owner = owner;
    request.title = QString::fromStdString(title);
    if (!initialPath.empty()) {
        const QString path = QString::fromStdString(initialPath);
        if (initialIsFolder) {
            request.folder = path;
        } else {
            // "/x/y.a" is split into the folder "/x" and the preset name "y.a".
            const QFileInfo info(path);
            request.folder = info.path();
            request.fileName = info.fileName();
        }
    } else {
        request.folder = QDir::currentPath();
    }
    // Must precede the next calls, which read filterEntries. It also reads chosenType, which is
    // why that is reset only after the hook has run.
    const int32_t selected = buildFilterEntries(dialogMode);
    std::string defaultExtension;
    // Called only for the extension it reports; the text itself is dropped.
    filterText(&defaultExtension);
    request.nameFilters = nameFilters();
    request.selectedFilter = selected < 0 ? 0 : selected;
    if (dialogMode == 1)
        for (const FilterEntry& entry : filterEntries) {
            // The same extension the result gets below when the chosen name has none.
            std::string suffix = defaultExtension;
            if (entry.type != nullptr && !entry.type->extensions.empty())
                suffix = entry.type->extensions.front();
            request.defaultSuffixes.push_back(hasWildcard(suffix) ? QString()
                                                                  : QString::fromStdString(suffix));
        }
    const bool confirmed = currentHook.load()(request);
    // Reset before the outcome is tested, so a cancelled run and an open one both end with null.
    chosenType = nullptr;
    if (!confirmed || request.chosenPath.isEmpty()) return false;
    result = request.chosenPath.toStdString();
    if (dialogMode == 1) {
        // A hook that cannot tell the filter leaves -1; chosenType then stays null and the default
        // extension applies.
        if (request.chosenFilter >= 0 && request.chosenFilter < static_cast<int32_t>(filterEntries.size()))
            chosenType = filterEntries[static_cast<size_t>(request.chosenFilter)].type;
        // Covers a hook that did not apply defaultSuffixes. "take" with a first extension a
        // becomes "take.a", while "take.1" already counts as having an extension and stays.
        if (std::filesystem::path(result).extension().empty()) {
            // The chosen type's first extension; without a chosen type the list's first real extension.
            std::string extension = defaultExtension;
            if (chosenType != nullptr && !chosenType->extensions.empty())
                extension = chosenType->extensions.front();
            if (!extension.empty() && !hasWildcard(extension)) result += "." + extension;
        }
    }
    return true;
}

bool FileDialog::showFolder(QWindow* owner) {
    std::string start = initialPath;
    // Drops one trailing slash, but the length test keeps the root "/" from becoming empty.
    if (start.size() > 1 && start.back() == '/') start.pop_back();
    FileDialogRequest request;
    request.mode = 2;
    request.owner = owner;
    request.title = QString::fromStdString(title);
    request.folder = QString::fromStdString(start);
    request.allowNewFolder = allowNewFolder;
    if (!currentHook.load()(request) || request.chosenPath.isEmpty()) return false;
    result = request.chosenPath.toStdString();
    return true;
}

} // namespace OV::UIA
