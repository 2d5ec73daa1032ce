// Local QML modules: while developing, the editor's QML files are read from local folders in place of
// the compiled-in resources, and changes of those files are reported so that the view can reload.
// Only the folder named by the developer switch OV_QML_MODULES_DIR is read; without it nothing is
// loaded. Main thread.
#pragma once

#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QQmlAbstractUrlInterceptor;

namespace ov::qt {

// The developer switch that names the folder of the metadata file and the file lists.
inline constexpr const char* qmlModulesDirVariable = "OV_QML_MODULES_DIR";

class LocalQmlModuleUrlInterceptor;

class LocalQmlModule : public QObject {
    Q_OBJECT
public:
    explicit LocalQmlModule(QObject* parent);
    ~LocalQmlModule() override;

    // For the editor's QML engine; null until the module has its file list.
    QQmlAbstractUrlInterceptor* interceptor() const;
    QFileSystemWatcher* watcher() const { return watcher_; }

signals:
    void sourceChanged();

private:
    friend class LocalQmlModules;
    QPointer<QFileSystemWatcher> watcher_;
    std::unique_ptr<LocalQmlModuleUrlInterceptor> interceptor_;
};

// Module name → module; every module is a child of this object.
class LocalQmlModules : public QObject, public QMap<QString, LocalQmlModule*> {
    Q_OBJECT
public:
    // Reads the metadata file "ov_local_qml_module_metadata" and each module's file list
    // "qml_files/<name>"; lines without their fields are skipped.
    explicit LocalQmlModules(QObject* parent = nullptr);

signals:
    void sourceChanged();
};

// The file of that name in the folder of OV_QML_MODULES_DIR, absolute; empty when the switch is not set.
QString resolveLocalPath(const QString& name);
// The file's lines without the empty ones, as UTF-8 text with normalised line ends; empty when it cannot
// be read.
QStringList readTextLines(const QString& path);

} // namespace ov::qt
