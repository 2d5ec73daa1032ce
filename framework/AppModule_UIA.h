// The process's start-up object, the singleton through which the program finds its application. Only
// what the application object needs of it so far: the singleton and the attached application. Main thread.
#pragma once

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
    virtual void exit(bool initSucceeded) = 0;

    static AppModule* instance();

    // Attaches and initialises the application (owned from here on); false, changing nothing, when one
    // is attached already; otherwise the result of its init, after which a failed init is followed by its
    // exit (false) and the application stays attached.
    bool setApplication(IApplication* application);
    // Exits, detaches and deletes the attached application.
    void releaseApplication();
    IApplication* application() const { return application_; }

private:
    bool initResult_ = false;
    IApplication* application_ = nullptr;
};

} // namespace OV::UIA
