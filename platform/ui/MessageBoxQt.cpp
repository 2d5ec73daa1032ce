// The QMessageBox behind the program's message box.
#include "platform/ui/MessageBoxQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <string>

namespace OV::PLATFORM {

namespace {

// Shows a message request as a modal Qt box and returns the request's own answer number for the
// button clicked. The message goes to stderr first, then the box runs on the application's thread:
// directly if the caller is on it, otherwise queued there while the caller waits. Without a
// QApplication there is no box and the default answer is returned. For the same reason the hook
// can be installed only once the application exists.
QMessageBox::StandardButton standardButton(int32_t answer) {
    switch (answer) {
    case GP::kAnswerCancel:
        return QMessageBox::Cancel;
    case GP::kAnswerYes:
        return QMessageBox::Yes;
    case GP::kAnswerNo:
        return QMessageBox::No;
    case GP::kAnswerAbort:
        return QMessageBox::Abort;
    case GP::kAnswerRetry:
        return QMessageBox::Retry;
    case GP::kAnswerIgnore:
        return QMessageBox::Ignore;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon boxIcon(int32_t icon) {
    switch (icon) {
    case 1:
        return QMessageBox::Critical;
    case 2:
        return QMessageBox::Warning;
    case 3:
        return QMessageBox::Question;
    case 4:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

void writeToStderr(const GP::MessageBoxRequest& request) {
    std::string line;
    // The line is built whole and written in one call, so that caption and text stay together when
    // several threads write.
    line.append(request.caption).append(": ").append(request.text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

int32_t defaultAnswer(const GP::MessageBoxRequest& request) {
    // An index outside the buttons falls back to the first one: index 5 with two buttons gives
    // buttons[0].
    const int32_t index =
        request.defaultIndex >= 0 && request.defaultIndex < request.buttonCount ? request.defaultIndex : 0;
    return request.buttons[static_cast<size_t>(index)];
}

int32_t runBox(const GP::MessageBoxRequest& request) {
    QMessageBox box(boxIcon(request.icon),
                    QString::fromUtf8(request.caption.data(), qsizetype(request.caption.size())),
                    QString::fromUtf8(request.text.data(), qsizetype(request.text.size())),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // A count outside 1 to 3 shows the first button alone.
    const int count = request.buttonCount >= 1 && request.buttonCount <= 3 ? request.buttonCount : 1;
    // This is the answer when the box closes without a click: the default, unless one of the
    // buttons is Cancel.
    int32_t escapeAnswer = defaultAnswer(request);
    for (int i = 0; i < count; ++i) {
        const int32_t answer = request.buttons[static_cast<size_t>(i)];
        QPushButton* button = box.addButton(standardButton(answer));
        // The number travels on the button itself, because standardButton turns unknown answers
        // into Ok and could not be reversed.
        button->setProperty("ovAnswer", answer);
        if (i == request.defaultIndex) box.setDefaultButton(button);
        if (answer == GP::kAnswerCancel) escapeAnswer = answer;
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == nullptr) return escapeAnswer;
    const QVariant answer = clicked->property("ovAnswer");
    return answer.isValid() ? answer.toInt() : escapeAnswer;
}

} // namespace

int32_t showQtMessageBox(const GP::MessageBoxRequest& request) {
    writeToStderr(request);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) return defaultAnswer(request);
    if (QThread::currentThread() == app->thread()) return runBox(request);
    int32_t answer = defaultAnswer(request);
    // The lambda uses the caller's locals by reference, which holds because this call blocks until
    // it has run. On the application's own thread the wait would never end, hence the check above.
    QMetaObject::invokeMethod(
        app, [&] { answer = runBox(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

bool installQtMessageBox() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    GP::setMessageBoxHook(&showQtMessageBox);
    return true;
}

} // namespace OV::PLATFORM
