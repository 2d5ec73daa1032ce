// The process's start-up object, the singleton through which the program finds its application, the host
// kind, the language code and the program's version; and the module's small platform services (opening
// files and web pages, the maker's installer application, registry text, shared libraries). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace OV::GP {
class ResourceStream;
}

namespace OV::UIA {

class IApplication;

class AppModule {
public:
    // The first module constructed becomes the singleton; later ones leave it unchanged.
    AppModule();
    // Releases an application still attached.
    virtual ~AppModule();
    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    // The product initialises its libraries and attaches its application here.
    virtual bool init() = 0;
    // The product releases its application and shuts its libraries down here.
    virtual void exit(bool initSucceeded) = 0;
    // Whether the language comes from the settings; this program keeps the user's language.
    virtual bool readsLocaleSetting() { return false; }
    // With fromSettings, the settings text "Locale" (user, then machine), empty when missing; else empty.
    virtual std::string locale(bool fromSettings);

    static AppModule* instance();

    // Called once the Qt application object exists: installs the GUI message box (when a QApplication
    // exists), sets the language code from the locale text (empty: the user's language from LC_MESSAGES or
    // LANG), then runs init. False without a singleton; else the result of init, kept for exit.
    static bool startup();
    // Runs exit (the result of init) on the singleton, when there is one.
    static void exitInstance();

    // Attaches and initialises the application (owned from here on); false, changing nothing, when one
    // is attached already; otherwise the result of its init, after which a failed init is followed by its
    // exit (false) and the application stays attached (released later without a second exit).
    bool setApplication(IApplication* application);
    // Exits (unless its failed init already did), detaches and deletes the attached application.
    void releaseApplication();
    IApplication* application() const { return application_; }
    bool initResult() const { return initResult_; }

    // The process-wide host kind: 0 until the product's application sets it (1 for the stand-alone program).
    static uint32_t& plugInType();
    // Appends the program's version text; "?.??.???" and false when the build has none.
    static bool productVersion(std::string& out);
    // The embedded resource of that id (low 16 bits) and type, with the byte order set; null when missing.
    static std::unique_ptr<GP::ResourceStream> openResourceStream(int32_t id, const char* typeName,
                                                                  int32_t byteOrder);

private:
    bool initResult_ = false;
    IApplication* application_ = nullptr;
    // The application's init failed and its exit (false) ran inside setApplication.
    bool applicationExited_ = false;
};

namespace DETAIL {
// productVersion over a given version text.
bool appendVersion(std::string& out, std::string_view version);
} // namespace DETAIL

// "Standalone" (1), "VST" (2), "VST3" (3), "AU" (5), "AAX" (8), "undefined" for any other kind.
const std::string& getPlugInTypeName(uint32_t kind);
// The language code chosen at start-up ("ENG", "DEU", ...).
const char* currentLanguageCode();

// Opens an http, https or file URL (or a local path) with the desktop's handler; any other scheme, a null
// or empty text is refused. True when a handler took it.
bool shellOpen(const char* fileOrUrl);
// Starts the executable file with the parameters split into arguments the way a shell splits words
// (quotes group, nothing is expanded or run by a shell); a file that is no executable is opened with
// shellOpen instead. False for a null or empty file or when nothing could be started.
bool shellOpenWithParameters(const char* file, const char* parameters);
// Starts the maker's installer application named by "ExecutablePath" under "Software\Orvalis\Portalis"
// (current user) with the parameters; false when the value is missing or names no existing executable.
bool openInstallerApp(const char* parameters);

// Registry roots of readRegistryString.
enum class RegistryRoot : int32_t { currentUser = 0, localMachine = 1 };
// The text value under the key, tried in the 64-bit view first, then the 32-bit view; empty when missing.
std::string readRegistryString(RegistryRoot root, const char* keyPath, const char* valueName);

// Shared libraries by path or soname; null when it cannot be loaded.
using ModuleHandle = void*;
ModuleHandle loadLibrary(const char* path);
void* getProcAddress(ModuleHandle module, const char* name);
void freeLibrary(ModuleHandle module);

} // namespace OV::UIA
