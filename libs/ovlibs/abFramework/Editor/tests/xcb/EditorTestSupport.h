// Shared by the editor tests: a Qt Quick editor over a QML file that a test writes, which records the
// sizes the window hands it and how often it is closed, and the QML files themselves.
#pragma once

#include "abFramework/Editor/EditorQt_AB.h"
#include "framework/WindowCreationInfo_UIA.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <vector>

namespace EditorTest {

class TestEditor : public OV::AB::EditorQt {
public:
    explicit TestEditor(QUrl url, QList<QUrl> watched = {})
        : EditorQt(nullptr), url_(std::move(url)), watched_(std::move(watched)) {}
    void openQuickView() override {
        openQuickViewWithUrlAndInitialProperties(url_, {{"editor", QVariant::fromValue<QObject*>(this)}},
                                                 watched_);
    }
    void setSize(OV::UIA::Size size) override {
        handedSizes.push_back(size);
        EditorQt::setSize(size);
    }
    using EditorQt::setSize;
    void close() override {
        ++closes;
        EditorQt::close();
    }
    std::vector<OV::UIA::Size> handedSizes;
    int closes = 0;

private:
    QUrl url_;
    QList<QUrl> watched_;
};

// QML files in a folder of the test's own.
class QmlFolder {
public:
    QUrl write(const QString& name, const QByteArray& text) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
        return QUrl::fromLocalFile(path);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A record that leaves the size to the editor.
inline OV::UIA::WindowCreationInfo positionOnly(int32_t x, int32_t y) {
    OV::UIA::WindowCreationInfo info;
    info.contentFlags = OV::UIA::ContentFlag::position;
    info.rect = {x, y, x, y};
    return info;
}

} // namespace EditorTest
