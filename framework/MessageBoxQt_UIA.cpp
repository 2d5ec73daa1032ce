// The QMessageBox behind the program's message box.
#include "framework/MessageBoxQt_UIA.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

namespace OV::PLATFORM {

namespace {

// Picks only the look and role of a button. An answer without a case of its own becomes an Ok
// button, so runBox keeps the real number on the button instead of mapping back.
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

// Builds the whole line first, so that caption and text go out in one write; the flush brings it
// out before any box blocks.
void writeToStderr(const GP::MessageBoxRequest& request) {
    std::string line;
    line.append(request.caption).append(": ").append(request.text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// An index outside the buttons falls back to the first one: index 3 with two buttons answers
// buttons[0].
int32_t defaultAnswer(const GP::MessageBoxRequest& request) {
    const int32_t index =
        request.defaultIndex >= 0 && request.defaultIndex < request.buttonCount ? request.defaultIndex : 0;
    return request.buttons[static_cast<size_t>(index)];
}

// A notice with its own copy of the texts, for a box shown later.
struct Notice {
    std::string text;
    std::string caption;
    GP::MessageBoxRequest request;
};

// Declared ahead because showLaterNotices calls runBox, which reaches showLaterNotices again
// through deferNotice.
int32_t runBox(const GP::MessageBoxRequest& request);

// Notices that came while another window ran modal, shown in order once none does.
std::deque<std::shared_ptr<Notice>>& laterNotices() {
    // Has no lock: it is only touched on the GUI thread, by runBox and by timers bound to qApp.
    static std::deque<std::shared_ptr<Notice>> notices;
    return notices;
}

void showLaterNotices() {
    if (QGuiApplication::modalWindow() != nullptr) {
        QTimer::singleShot(200, qApp, showLaterNotices);
        return;
    }
    // A notice deferred during a box starts its own timer besides the one set after that box, so a
    // run may find the queue already emptied.
    if (laterNotices().empty()) return;
    const std::shared_ptr<Notice> notice = laterNotices().front();
    // Taken out before the box runs, since its nested event loop may append notices; the shared
    // pointer keeps this one alive meanwhile.
    laterNotices().pop_front();
    runBox(notice->request);
    // The next one from the loop again, after this box's own end.
    if (!laterNotices().empty()) QTimer::singleShot(0, qApp, showLaterNotices);
}

// A box of one button asks nothing: while another window runs modal (the first start's settings
// dialog) it waits until that window has closed, rather than freeze it behind an application-modal box.
bool deferNotice(const GP::MessageBoxRequest& request) {
    if (request.buttonCount > 1 || QGuiApplication::modalWindow() == nullptr) return false;
    auto notice = std::make_shared<Notice>();
    notice->text = std::string(request.text);
    notice->caption = std::string(request.caption);
    notice->request = request;
    // The request must read the notice's own strings, as the caller has its answer and may have
    // dropped its texts before the box shows.
    notice->request.text = notice->text;
    notice->request.caption = notice->caption;
    laterNotices().push_back(notice);
    // Only the first waiting notice starts the timer; later ones are reached by the chain in
    // showLaterNotices.
    if (laterNotices().size() == 1) QTimer::singleShot(200, qApp, showLaterNotices);
    return true;
}

int32_t runBox(const GP::MessageBoxRequest& request) {
    if (deferNotice(request)) return defaultAnswer(request);
    QMessageBox box(boxIcon(request.icon),
                    QString::fromUtf8(request.caption.data(), qsizetype(request.caption.size())),
                    QString::fromUtf8(request.text.data(), qsizetype(request.text.size())),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // A count outside 1 to 3 shows one button, so the box can always be answered.
    const int count = request.buttonCount >= 1 && request.buttonCount <= 3 ? request.buttonCount : 1;
    // Used when no button was clicked. With Yes, No, Cancel and default index 0 it starts as Yes
    // and the loop turns it into Cancel.
    int32_t escapeAnswer = defaultAnswer(request);
    for (int i = 0; i < count; ++i) {
        const int32_t answer = request.buttons[static_cast<size_t>(i)];
        QPushButton* button = box.addButton(standardButton(answer));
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
    // A blocking queued call to the current thread would deadlock, so the GUI thread runs the box
    // directly.
    if (QThread::currentThread() == app->thread()) return runBox(request);
    int32_t answer = defaultAnswer(request);
    // Capturing by reference works because this thread waits until the box has returned.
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
