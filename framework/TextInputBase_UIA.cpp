// The calls that tell Qt's input method about the text-input target.
#include "framework/TextInputBase_UIA.h"

#include <QGuiApplication>
#include <QInputMethod>

namespace OV::UIA {

void textInputChanged() {
    if (QGuiApplication::instance() == nullptr) return;
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

void resetTextInputComposition() {
    if (QGuiApplication::instance() == nullptr) return;
    QGuiApplication::inputMethod()->reset();
}

} // namespace OV::UIA
