// The input method's questions about a text-input target and the text it commits.
#include "framework/InputMethodQt_UIA.h"

#include "framework/TextInputBase_UIA.h"

#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QRectF>

namespace OV::UIA {

QVariant inputMethodAnswer(Qt::InputMethodQuery query, TextInputBase* target, const ScreenToLocal& toLocal) {
    if (query == Qt::ImEnabled) return target != nullptr;
    if (target == nullptr) return {};
    const TextRange selection = target->selectedRange();
    const bool none = selection.length == TextRange::none;
    switch (query) {
    case Qt::ImCursorRectangle: {
        // The target names, in screen pixels, the corner where the input method's windows go; Qt places
        // them below the rectangle it is given, in the asking object's own units.
        const GP::Rect r = target->inputRect();
        const QPointF corner = toLocal(QPoint(r.left, r.top));
        return QRectF(corner.x(), corner.y() - 1, 1, 1);
    }
    case Qt::ImCursorPosition:
        return static_cast<int>(none ? 0 : selection.start + selection.length);
    case Qt::ImAnchorPosition:
        return static_cast<int>(none ? 0 : selection.start);
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhNone);
    default:
        return {};
    }
}

void answerInputMethodQueries(QInputMethodQueryEvent& event, TextInputBase* target,
                              const ScreenToLocal& toLocal) {
    const Qt::InputMethodQueries asked = event.queries();
    for (int bit = 0; bit < 32; ++bit) {
        const auto query = static_cast<Qt::InputMethodQuery>(1u << bit);
        if (!asked.testFlag(query)) continue;
        const QVariant answer = inputMethodAnswer(query, target, toLocal);
        if (answer.isValid()) event.setValue(query, answer);
    }
    event.accept();
}

bool committedText(const QInputMethodEvent& event, TextEventData& text) {
    if (event.commitString().isEmpty()) return false;
    text.text = event.commitString().toStdString();
    return true;
}

} // namespace OV::UIA
