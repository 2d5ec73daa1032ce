// The document commands on the current sound (new, open, save, save as, import) with their file dialogs
// and messages, and the process-wide list of recent files mirrored in the settings RecentFile_0 to
// RecentFile_9. Main thread.
#include "soundlib/Instrument_SND.h"

#include "framework/FileDialog_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <cstdio>

namespace OV::SND {

namespace {

// Most recent first, shared by every instrument of the process.
std::vector<std::filesystem::path> recentFiles;

// The name with the extension added to the whole name: a name with a dot of its own ("Pad 2.0") keeps it,
// and one that ends in the extension in other letter cases is left as it is.
std::string withExtension(const std::string& name, const std::string& extension) {
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    if (name.size() >= extension.size() &&
        lower(name.substr(name.size() - extension.size())) == lower(extension))
        return name;
    return name + extension;
}

std::string recentFileSetting(size_t index) {
    char name[128];
    std::snprintf(name, sizeof name, "%s%d", "RecentFile_", static_cast<int>(index));
    return name;
}

void writeRecentFileSettings() {
    for (size_t i = 0; i < Instrument::kMaxRecentFiles; ++i)
        OV::GP::Registry::writeString(recentFileSetting(i).c_str(),
                                      i < recentFiles.size() ? OV::GP::fromPathString(recentFiles[i]) : "",
                                      0);
}

void showOkMessage(const char* text) {
    OV::GP::showMessageBox(text, 0, 7, 0, nullptr);
}

// The folder the commands start in next time: the chosen file's own folder.
void rememberWorkFolder(const std::filesystem::path& chosen) {
    std::error_code ec;
    setWorkFolder(kContentSounds, std::filesystem::is_directory(chosen, ec) ? chosen : chosen.parent_path());
}

} // namespace

void Instrument::loadRecentFiles() {
    if (!recentFiles.empty()) return;
    for (size_t i = 0; i < kMaxRecentFiles; ++i) {
        std::string text;
        OV::GP::Registry::readString(recentFileSetting(i).c_str(), "", text, 0);
        if (text.empty()) break;
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        recentFiles.push_back(OV::GP::toPathString(text));
    }
}

void Instrument::forgetRecentFiles() {
    recentFiles.clear();
}

void Instrument::addRecentFile(const std::filesystem::path& path) {
    if (!recentFilesEnabled) return;
    recentFiles.insert(recentFiles.begin(), path);
    for (size_t i = recentFiles.size(); i-- > 1;)
        if (recentFiles[i] == path) recentFiles.erase(recentFiles.begin() + static_cast<std::ptrdiff_t>(i));
    if (recentFiles.size() > kMaxRecentFiles) recentFiles.resize(kMaxRecentFiles);
    writeRecentFileSettings();
}

void Instrument::clearRecentFiles() {
    if (!recentFilesEnabled) return;
    recentFiles.clear();
    writeRecentFileSettings();
}

bool Instrument::getRecentFile(uint32_t index, std::filesystem::path& out) const {
    if (!recentFilesEnabled || index >= recentFiles.size()) return false;
    out = recentFiles[index];
    return true;
}

void Instrument::newSound() {
    resetDocument();
    setText("doc_name", "NewSound");
    std::filesystem::path templateSound;
    if (getTemplateSound(templateSound)) loadFromFile(templateSound, true);
    loadedProgramIndex = static_cast<int32_t>(currentProgramIndex);
    setText("DocPath", "");
    onSoundChanged();
    refreshHost();
}

void Instrument::attachDialogParent(int32_t, int32_t, int32_t) {}

void Instrument::detachDialogParent() {
    editorWindow = nullptr;
}

void Instrument::openSoundFileDialog() {
    OV::UIA::FileDialog dialog;
    dialog.setTitle("Open SingleSound File...");
    dialog.setInitialFolder(OV::GP::fromPathString(getWorkFolder(kContentSounds)));
    dialog.addFileType(getSoundFilesGroup());
    if (!dialog.show(0, editorWindow)) return;
    const std::filesystem::path chosen = OV::GP::toPathString(dialog.result);
    if (!openSoundFile(chosen)) showOkMessage("Couldn't open File.");
    rememberWorkFolder(chosen);
}

namespace {
// A sound whose file may not be written is left as it is.
constexpr const char* kReadOnlyMessage = "The file is read-only.";
} // namespace

void Instrument::save() {
    std::string docPath;
    if (!getText("DocPath", docPath) || docPath.empty()) {
        saveAs();
        return;
    }
    std::filesystem::path path = OV::GP::toPathString(docPath);
    path.replace_extension(getHostProductTypeInfo().extension);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && isValidSaveFolder(path)) {
        const uint32_t result = saveToFile(path);
        if (result == FileDone) return;
        if (result == FileCannotWrite)
            saveAs();
        else
            showOkMessage(result == FileReadOnly ? kReadOnlyMessage : "Couldn't save File.");
        return;
    }
    saveAs();
}

std::filesystem::path Instrument::askSavePath(const std::string& initialFile) {
    for (;;) {
        OV::UIA::FileDialog dialog;
        dialog.setTitle("Save SingleSound File As...");
        dialog.setInitialFile(initialFile);
        dialog.addFileType(getSoundFilesGroup());
        if (!dialog.show(1, editorWindow)) return {};
        std::filesystem::path chosen = OV::GP::toPathString(dialog.result);
        if (isValidSaveFolder(chosen)) return chosen;
        showOkMessage("Can not save Files into the selected Folder.\nPlease choose another path.");
    }
}

void Instrument::saveAs() {
    std::string name;
    getText("doc_name", name);
    const std::string extension = std::string(".") + getHostProductTypeInfo().extension;
    name = withExtension(name, extension);
    const std::filesystem::path initial = getWorkFolder(kContentSounds) / OV::GP::toPathString(name);
    std::filesystem::path chosen = askSavePath(OV::GP::fromPathString(initial));
    if (chosen.empty()) return;
    // A name typed without the extension saves as a sound file all the same, which the browser and the
    // open dialog list.
    chosen.replace_filename(
        OV::GP::toPathString(withExtension(OV::GP::fromPathString(chosen.filename()), extension)));
    const uint32_t result = saveToFile(chosen);
    if (result != FileDone)
        showOkMessage(result == FileReadOnly ? kReadOnlyMessage : "Couldn't save File.");
    else
        addRecentFile(chosen);
    rememberWorkFolder(chosen);
}

void Instrument::importSoundFileDialog() {
    OV::UIA::FileDialog dialog;
    dialog.setTitle("Import VSD Sound File...");
    dialog.setInitialFolder(OV::GP::fromPathString(getWorkFolder(kContentSounds)));
    dialog.addFileType(getVsdSoundFilesGroup());
    if (!dialog.show(0, editorWindow)) return;
    const std::filesystem::path chosen = OV::GP::toPathString(dialog.result);
    if (loadSupportedFile(chosen, true) != FileDone) {
        showOkMessage("Couldn't open File.");
    } else {
        clearModified();
        loadedProgramIndex = static_cast<int32_t>(currentProgramIndex);
        onSoundChanged();
        refreshHost();
    }
    rememberWorkFolder(chosen);
}

} // namespace OV::SND
