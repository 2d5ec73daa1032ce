// Qt's input method and a text-input target: the answers to its questions and the text it commits, the
// same for every surface that hosts text fields (framework windows and Qt Quick hybrid items). Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"

#include <QPoint>
#include <QPointF>
#include <QVariant>

#include <functional>

class QInputMethodEvent;
class QInputMethodQueryEvent;

namespace OV::UIA {

class TextInputBase;

// Maps a screen point (the target's `inputRect` corner) into the coordinates of the object Qt asked.
using ScreenToLocal = std::function<QPointF(const QPoint&)>;

// The answer to one question about the target (null: no field edits); an invalid value for a question
// the target does not answer.
QVariant inputMethodAnswer(Qt::InputMethodQuery query, TextInputBase* target, const ScreenToLocal& toLocal);
// Every question of the event that has an answer gets it; the event is accepted.
void answerInputMethodQueries(QInputMethodQueryEvent& event, TextInputBase* target,
                              const ScreenToLocal& toLocal);
// The text the input method commits, as typed text (1102); false when it commits nothing. Its pending
// text stays in the input method's own window.
bool committedText(const QInputMethodEvent& event, TextEventData& text);

} // namespace OV::UIA
