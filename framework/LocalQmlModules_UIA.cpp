// Local QML modules: the metadata file, the modules' file lists, the URL interceptor and the file
// watch. Main thread.
#include "framework/LocalQmlModules_UIA.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QQmlAbstractUrlInterceptor>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace ov::qt {

namespace {

// "qrc:///a" and "qrc:/a" name the same resource; QUrl tells them apart by the empty authority.
QUrl withoutEmptyAuthority(QUrl url) {
    if (url.authority().isEmpty()) url.setAuthority(QString());
    return url;
}

} // namespace

// Resource URL → local file URL, sorted by QUrl's order.
class LocalQmlModuleUrlInterceptor : public QQmlAbstractUrlInterceptor {
public:
    void insert(const QUrl& resource, const QUrl& to) {
        const QUrl from = withoutEmptyAuthority(resource);
        const auto at = lowerBound(from);
        if (at != map_.end() && at->first == from)
            at->second = to;
        else
            map_.insert(at, {from, to});
    }

    QUrl intercept(const QUrl& url, DataType type) override {
        if (type != QmlFile) return url;
        const QUrl key = withoutEmptyAuthority(url);
        const auto at = lowerBound(key);
        return at != map_.end() && at->first == key ? at->second : url;
    }

private:
    std::vector<std::pair<QUrl, QUrl>>::iterator lowerBound(const QUrl& url) {
        return std::lower_bound(
            map_.begin(), map_.end(), url,
            [](const std::pair<QUrl, QUrl>& entry, const QUrl& key) { return entry.first < key; });
    }
    std::vector<std::pair<QUrl, QUrl>> map_;
};

LocalQmlModule::LocalQmlModule(QObject* parent) : QObject(parent) {}

LocalQmlModule::~LocalQmlModule() = default;

QQmlAbstractUrlInterceptor* LocalQmlModule::interceptor() const {
    return interceptor_.get();
}

QString resolveLocalPath(const QString& name) {
    // Never the current folder and never a folder of the build: code is read only from where the
    // developer points.
    const QString folder = qEnvironmentVariable(qmlModulesDirVariable);
    if (folder.isEmpty()) return {};
    return QFileInfo(QDir(folder), name).absoluteFilePath();
}

QStringList readTextLines(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

namespace {

QStringList fieldsOf(const QString& line) {
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A folder URL ends in '/', so that relative paths resolve inside it.
QString asFolder(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

} // namespace

LocalQmlModules::LocalQmlModules(QObject* parent) : QObject(parent) {
    const QStringList lines = readTextLines(resolveLocalPath(QStringLiteral("ov_local_qml_module_metadata")));
    for (const QString& line : lines) {
        const QStringList fields = fieldsOf(line);
        if (fields.size() < 3) continue;
        const QString& name = fields[0];
        QString resourcePath = fields[1];
        if (!resourcePath.startsWith(QLatin1Char('/'))) resourcePath.prepend(QLatin1Char('/'));
        QUrl resourceFolder;
        resourceFolder.setScheme(QStringLiteral("qrc"));
        resourceFolder.setPath(asFolder(resourcePath));
        const QUrl localFolder = QUrl::fromLocalFile(asFolder(fields[2]));

        auto* module = new LocalQmlModule(this);
        auto interceptor = std::make_unique<LocalQmlModuleUrlInterceptor>();
        QStringList watched;
        for (const QString& entry : readTextLines(resolveLocalPath(QStringLiteral("qml_files/") + name))) {
            const QStringList files = fieldsOf(entry);
            if (files.isEmpty()) continue;
            const QString& local = files[0];
            const QString& resource = files.size() > 1 ? files[1] : files[0];
            const QUrl to = localFolder.resolved(QUrl(local));
            interceptor->insert(resourceFolder.resolved(QUrl(resource)), to);
            watched.append(to.toLocalFile());
        }
        module->interceptor_ = std::move(interceptor);
        auto* watcher = new QFileSystemWatcher(module);
        if (!watched.isEmpty()) watcher->addPaths(watched);
        module->watcher_ = watcher;
        connect(watcher, &QFileSystemWatcher::fileChanged, module, &LocalQmlModule::sourceChanged);
        connect(watcher, &QFileSystemWatcher::fileChanged, this, &LocalQmlModules::sourceChanged);
        // An older module of the same name stays a child but leaves the map.
        insert(name, module);
    }
}

} // namespace ov::qt
