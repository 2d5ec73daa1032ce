// The application module's singleton, its start-up and shutdown, and its platform services.
#include "framework/AppModule_UIA.h"

#include "framework/IApplication_UIA.h"
#include "framework/MessageBoxQt_UIA.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/RegistryKey_GP.h"
#include "gp/Registry_GP.h"
#include "gp/ResourceStream_GP.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <array>

#ifndef OV_PRODUCT_VERSION
#define OV_PRODUCT_VERSION ""
#endif

namespace OV::UIA {

namespace {
// Not owned: the first AppModule constructed stores itself here and its own destructor clears it,
// so a module that outlives it is not promoted in its place.
AppModule* singleton = nullptr;
uint32_t plugInKind = 0;

// Ordered by index, not by kind number. The kinds have gaps, so getPlugInTypeName maps them: kind
// 5 reads index 3 and kind 8 reads index 4.
const std::array<std::string, 6> plugInTypeNames{"Standalone", "VST", "VST3", "AU", "AAX", "undefined"};

// Splits a parameter text into arguments: blanks separate, double quotes group (a quote inside quotes is
// written twice or escaped with a backslash). Nothing is expanded.
QStringList splitParameters(const char* parameters) {
    if (parameters == nullptr) return {};
    return QProcess::splitCommand(QString::fromUtf8(parameters));
}
} // namespace

AppModule::AppModule() {
    if (singleton == nullptr) singleton = this;
}

AppModule::~AppModule() {
    // Runs while the singleton is still set, so the application's exit and destructor can still
    // reach instance(). The derived module is already destroyed by now, so they must not rely on
    // its overrides.
    releaseApplication();
    if (singleton == this) singleton = nullptr;
}

AppModule* AppModule::instance() {
    return singleton;
}

std::string AppModule::locale(bool fromSettings) {
    std::string text;
    if (fromSettings) GP::Registry::readString("Locale", "", text, 2);
    return text;
}

bool AppModule::startup() {
    AppModule* module = singleton;
    if (module == nullptr) return false;
    // The cast gives null for a plain QCoreApplication as well as for none at all, so a process
    // without widgets skips the message box.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) PLATFORM::installQtMessageBox();
    const std::string text = module->locale(module->readsLocaleSetting());
    // Set before init, so whatever init loads by language already sees the chosen code.
    GP::setLanguageCode(text.c_str());
    module->initResult_ = module->init();
    return module->initResult_;
}

void AppModule::exitInstance() {
    if (singleton != nullptr) singleton->exit(singleton->initResult_);
}

bool AppModule::setApplication(IApplication* application) {
    if (application_ != nullptr || application == nullptr) return false;
    // Attached before its init runs, so that code called from there already finds it through
    // application(). A refused call leaves ownership with the caller.
    application_ = application;
    applicationExited_ = false;
    application->setAppModule(this);
    const bool ok = application->init();
    if (!ok) {
        application->exit(false);
        // Keeps releaseApplication from calling exit a second time. The failed application still
        // occupies the slot, so another can be attached only after a release.
        applicationExited_ = true;
    }
    return ok;
}

void AppModule::releaseApplication() {
    if (application_ == nullptr) return;
    IApplication* application = application_;
    // Passes the module's init result, not the application's own. It is still false while the
    // module's init is running.
    if (!applicationExited_) application->exit(initResult_);
    application->setAppModule(nullptr);
    // Cleared before the delete, so a destructor that asks for application() gets null and a
    // nested release returns at once.
    application_ = nullptr;
    applicationExited_ = false;
    delete application;
}

uint32_t& AppModule::plugInType() {
    return plugInKind;
}

bool AppModule::productVersion(std::string& out) {
    return DETAIL::appendVersion(out, OV_PRODUCT_VERSION);
}

std::unique_ptr<GP::ResourceStream> AppModule::openResourceStream(int32_t id, const char* typeName,
                                                                  int32_t byteOrder) {
    auto stream = std::make_unique<GP::ResourceStream>();
    // Only the low 16 bits select the resource: id 0x10005 opens resource 5.
    if (!stream->open(nullptr, static_cast<uint16_t>(id & 0xFFFF), typeName)) return nullptr;
    stream->setByteOrder(byteOrder);
    return stream;
}

bool DETAIL::appendVersion(std::string& out, std::string_view version) {
    if (version.empty()) {
        out += "?.??.???";
        return false;
    }
    out += version;
    return true;
}

const std::string& getPlugInTypeName(uint32_t kind) {
    switch (kind) {
    case 1:
        return plugInTypeNames[0];
    case 2:
        return plugInTypeNames[1];
    case 3:
        return plugInTypeNames[2];
    case 5:
        return plugInTypeNames[3];
    case 8:
        return plugInTypeNames[4];
    default:
        return plugInTypeNames[5];
    }
}

const char* currentLanguageCode() {
    return GP::languageCode();
}

bool shellOpen(const char* fileOrUrl) {
    if (fileOrUrl == nullptr || *fileOrUrl == '\0') return false;
    const QString text = QString::fromUtf8(fileOrUrl);
    QUrl url;
    // A leading slash means a path, taken literally: in "/tmp/a#1.txt" the # stays part of the
    // name instead of starting a URL fragment. A relative path such as "notes.txt" gets no scheme
    // and is refused below.
    if (text.startsWith(QLatin1Char('/')))
        url = QUrl::fromLocalFile(text);
    else
        url = QUrl(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web pages and local files: a URL from a resource or a link must not reach other handlers
    // (javascript:, custom protocol handlers that run programs).
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool shellOpenWithParameters(const char* file, const char* parameters) {
    if (file == nullptr || *file == '\0') return false;
    const QString program = QString::fromUtf8(file);
    const QFileInfo info(program);
    if (!(info.isFile() && info.isExecutable())) {
        // shellOpen cannot pass parameters on, so a document or URL that comes with some fails
        // rather than opening without them.
        if (parameters == nullptr || *parameters == '\0') return shellOpen(file);
        return false;
    }
    // The absolute path keeps a bare file name from being looked up on PATH. The call returns once
    // the program has started and does not wait for it to end.
    return QProcess::startDetached(info.absoluteFilePath(), splitParameters(parameters));
}

bool openInstallerApp(const char* parameters) {
    const std::string path =
        readRegistryString(RegistryRoot::currentUser, "Software\\Orvalis\\Portalis", "ExecutablePath");
    if (path.empty()) return false;
    const QFileInfo info(QString::fromStdString(path));
    // Checked here as well because shellOpenWithParameters, given no parameters, would hand a
    // non-executable file to the desktop's handler.
    if (!(info.isFile() && info.isExecutable())) return false;
    return shellOpenWithParameters(path.c_str(), parameters);
}

std::string readRegistryString(RegistryRoot root, const char* keyPath, const char* valueName) {
    if (keyPath == nullptr || valueName == nullptr) return {};
    const int32_t rootFlag =
        root == RegistryRoot::localMachine ? GP::RegistryKey::kMachineRoot : GP::RegistryKey::kUserRoot;
    std::string text;
    // View 0 adds no flag to the first attempt. An empty value counts as missing, so the second
    // view is tried then too.
    for (const int32_t view : {0, GP::RegistryKey::kView32}) {
        GP::RegistryKey key;
        if (key.open(keyPath, GP::RegistryKey::kRead | rootFlag | view) &&
            key.readStringByName(valueName, text) && !text.empty())
            return text;
        // Drops whatever a failed attempt left behind, so the final return yields empty text.
        text.clear();
    }
    return text;
}

ModuleHandle loadLibrary(const char* path) {
    return PLATFORM::openLibrary(path);
}

void* getProcAddress(ModuleHandle module, const char* name) {
    return PLATFORM::findLibrarySymbol(module, name);
}

// Pointers obtained through getProcAddress must not be used after this, since the library's code
// may be unmapped.
void freeLibrary(ModuleHandle module) {
    PLATFORM::closeLibrary(module);
}

} // namespace OV::UIA
