// What a text-input target answers: a frame routes typed text and the input method's questions (the
// selection, the pending composition, where its windows go) to the target registered with it. Main thread.
#pragma once

#include "gp/Rect_GP.h"

#include <cstddef>
#include <limits>

namespace OV::UIA {

struct TextRange {
    // A length of `none` stands for no range at all.
    static constexpr size_t none = std::numeric_limits<size_t>::max();
    size_t start = 0;
    size_t length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextInputBase {
public:
    virtual ~TextInputBase() = default;
    virtual void setSelectedRange(TextRange range) = 0;
    virtual TextRange selectedRange() const = 0;
    virtual void selectAll() = 0;
    // Screen rectangle whose top-left corner is where input-method windows go.
    virtual GP::Rect inputRect() = 0;
    virtual void setCompositionRange(TextRange range) = 0;
    // Length `TextRange::none` without a pending composition.
    virtual TextRange compositionRange() const = 0;
};

// The focused window's text-input target came or went, or its selection or place changed: the input method
// asks again.
void textInputChanged();
// Drops the input method's pending composition.
void resetTextInputComposition();

} // namespace OV::UIA
