// Value edits without a window: shown texts (checked against coreutils printf), typed texts, value drags,
// the double-click reset, key steps, inline editing keys over UTF-8, the blink timer and the record.
// (Typing, clipboard and drags on a real window are in the xcb tests.)
#include "ControlTestSupport.h"
#include "gp/CompareUtf8Strings_GP.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::mouseAt;
using TESTS::OwnerForm;
using TESTS::ReadStream;
using TESTS::WriteStream;

// The edit reports an opened gesture through focusMoved and a closed one through editEnded, so the
// expected lists below read as began, any number of changed, then ended.
constexpr uint32_t changed = ControlEvent::changed, began = ControlEvent::focusMoved,
                   ended = ControlEvent::editEnded;
constexpr uint32_t shift = UIA::Modifier::shift;

// What a value edit told: the event, the code and, for 100001, the value and the final flag.
struct Told {
    // The event and code are filled for each notice. The value and final flag keep their defaults
    // unless the event is changed, so two began notices with one code compare equal.
    uint32_t event;
    int32_t code;
    double value = 0.0;
    bool final = false;
    // The tolerance is an absolute 1e-4, which absorbs float rounding such as 7.6 stored as a
    // float. At 1e200 neighbouring doubles lie far more than that apart, so there the match is in
    // effect exact.
    friend bool operator==(const Told& a, const Told& b) {
        return a.event == b.event && a.code == b.code && std::fabs(a.value - b.value) < 1e-4 &&
               a.final == b.final;
    }
};

// GoogleTest picks this up to print mismatching lists. The value is left out for began and ended
// because it is only the default there.
std::ostream& operator<<(std::ostream& out, const Told& t) {
    out << "{" << t.event << ", " << t.code;
    if (t.event == changed) out << ", " << t.value << (t.final ? ", final" : "");
    return out << "}";
}

// Records notices in arrival order and returns false for each, so it takes none of them.
struct Listener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // Focus events are dropped so that the expected lists hold only what the edit tells about
        // values and gestures.
        if (eventId == ControlEvent::focus) return false;
        // A notice may come without data, in which case the code counts as 0.
        Told t{eventId, data != nullptr ? data->code : 0};
        if (eventId == changed) {
            // The cast relies on changed being sent with a ValueEditEventData. Unlike the code
            // above, this branch does not allow for null data.
            const auto* note = static_cast<ValueEditEventData*>(data);
            t.value = note->value.asDouble();
            t.final = note->final;
        }
        told.push_back(t);
        return false;
    }
    std::vector<Told> told;
};

// A value edit on an open form, listened to.
struct OnForm {
    // The rectangle spans x 10 to 110 and y 10 to 30, so the helpers' default point (50, 20) lies
    // inside it. The listener is attached before the control joins the form, so it also hears
    // anything told while being added.
    OnForm() {
        edit = new ValueEditControl;
        edit->rect = {10, 10, 110, 30};
        edit->addListener(&listener);
        owner.form.addControl(edit);
    }
    // Calls the edit's handler directly, past any hit testing by the form. Action 1 is a press, 2
    // a release and 3 a double click. The x stays at 50 because value drags are tested on vertical
    // movement only.
    bool button(int32_t b, int32_t action, int32_t y = 20, uint32_t modifiers = 0) {
        auto m = mouseAt(50, y, b, action);
        m.modifiers = modifiers;
        return edit->handleEvent(UIA::EventId::mouseButton, &m);
    }
    // A move carries button 0 and action 0, so the edit has to know from its own state that a drag
    // is running.
    bool move(int32_t y, uint32_t modifiers = 0) {
        auto m = mouseAt(50, y, 0, 0);
        m.modifiers = modifiers;
        return edit->handleEvent(UIA::EventId::mouseMove, &m);
    }
    // Qt's double click: press, release, press, double click, release.
    void doubleClick() {
        button(1, 1);
        button(1, 2);
        button(1, 1);
        button(1, 3);
        button(1, 2);
    }
    // Modifiers travel inside the key code: Shift with key 17 is passed as 17 | shift.
    bool key(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        return edit->handleEvent(UIA::EventId::keyDown, &k);
    }
    // Characters arrive as a text event separate from key presses, which is why the tests send
    // both kinds.
    bool type(const std::string& text) {
        UIA::TextEventData t;
        t.text = text;
        return edit->handleEvent(UIA::EventId::text, &t);
    }
    // The form holds the capture, so this shows whether the edit has taken or released the mouse.
    bool capturing() const { return owner.form.captureControl == edit; }
    OwnerForm owner{300, 200};
    Listener listener;
    ValueEditControl* edit = nullptr;
};

// Tags the number as an integer explicitly, so that it is not taken for a float when shown or
// stored.
Value intValue(int32_t i) {
    return Value(i, Value::IntType);
}

TEST(ValueEditControlTest, ShownTextsFollowTheValueType) {
    // The type goes into valueType and picks the text form: 0 float, 1 integer, 2 note name, 3 a
    // number with 0 shown as omni, 4 double.
    struct Case {
        uint32_t type;
        const char* format;
        bool blank;
        Value value;
        const char* text;
    };
    const Case cases[] = {
        {0, "%.2f", false, Value::fromFloat(1.5f), "1.50"},
        {0, "", false, Value::fromFloat(1.5f), "1.5"},
        {0, "", false, Value::fromFloat(1e-7f), "1E-07"},
        {0, "%s %s", false, Value::fromFloat(1.5f), "1.5"}, // a format that takes no single number
        {0, "%", false, Value::fromFloat(2.0f), "2"},
        {0, "%.2f", true, Value::fromFloat(0.0f), ""},
        {0, "%.1f Hz", false, Value::fromFloat(440.0f), "440.0 Hz"},
        {1, "%d ms", false, intValue(12), "12 ms"},
        {1, "", false, intValue(-7), "-7"},
        {1, "%d", true, intValue(0), ""},
        {2, "", false, intValue(60), "C3"},
        {2, "", false, intValue(0), "C-2"},
        {2, "", false, intValue(61), "C#3"},
        {2, "", false, intValue(127), "G8"},
        {2, "", false, intValue(128), "???"},
        {3, "", false, intValue(0), "omni"},
        {3, "", false, intValue(16), "16"},
        {3, "", false, intValue(17), "???"},
        {4, "", false, Value::fromDouble(1e10), "1E+10"},
        {4, "%.3f", false, Value::fromDouble(2.0 / 3.0), "0.667"},
        {7, "", false, intValue(1), "???"},
    };
    for (const Case& c : cases) {
        // A fresh edit without a form is enough, since valueText works from the fields set here
        // and the value passed in.
        ValueEditControl edit;
        edit.valueType = c.type;
        edit.numberFormat = c.format;
        edit.blankWhenZero = c.blank;
        EXPECT_EQ(edit.valueText(c.value), c.text) << c.type << " '" << c.format << "'";
    }
}

// Only the printf forms the controls use reach Boost.Format: the forms' own formats and their kin pass,
// Boost.Format's own forms, several or no conversions and widths no number needs do not, and a field with
// such a format shows its number as without one ("%G", the decimal digits). The last two formats are
// fuzzing's finds: the first wrote past Boost.Format's buffer, the second took a width of 2^64 - 3.5e9.
TEST(ValueEditControlTest, OnlyTheControlsFormsOfFormatReachBoostFormat) {
    // A width or precision may have two digits at most: "%99.99f" passes while "%100d" and
    // "%.100f" do not. A doubled percent sign is literal text and does not count as the one
    // conversion needed, so "100%% %d" passes and "%%" alone fails.
    const struct {
        const char* format;
        bool accepted;
    } cases[] = {
        {"%d", true},
        {"%2i", true},
        {"%.02f", true},
        {"%2.2f", true},
        {"%1.0f", true},
        {"%.1f dB", true},
        {"%d ms", true},
        {"%g", true},
        {"%+05d", true},
        {"%-8.3e", true},
        {"%ld", true},
        {"100%% %d", true},
        {"%d%%", true},
        {"%99.99f", true},
        {"%#x", true},
        {"", false},
        {"%", false},
        {"abc", false},
        {"%%", false},
        {"%d %d", false},
        {"%s", false},
        {"%1%", false},
        {"%|5|", false},
        {"%1$d", false},
        {"%100d", false},
        {"%.100f", false},
        {"%lll", false},
        {"%n", false},
        {"%*d", false},
        {"%d %", false},
        {"%_TTTT%%T%T%%", false},
        {"%18446744070000000g", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueEditControl::isNumberFormat(c.format), c.accepted) << "'" << c.format << "'";
        // The rest checks the fallback, which applies to refused formats only. Each one is tried
        // with a float and an integer because the two types have different default forms.
        if (c.accepted) continue;
        ValueEditControl edit;
        edit.numberFormat = c.format;
        EXPECT_EQ(edit.valueText(Value::fromFloat(2.5f)), "2.5") << "'" << c.format << "'";
        edit.valueType = ValueEditControl::IntValue;
        EXPECT_EQ(edit.valueText(intValue(-12)), "-12") << "'" << c.format << "'";
    }
}

// What coreutils printf makes of the format and the number.
std::string coreutilsPrintf(const std::string& format, const std::string& number) {
    // The full path keeps the shell from using its own built-in printf. Format and number stand in
    // single quotes, so neither may contain one; the tests pass only literals and converted
    // integers.
    const std::string command = "/usr/bin/printf '" + format + "' '" + number + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // The marker cannot equal a shown number, so a pipe that will not open appears as a readable
    // mismatch.
    if (pipe == nullptr) return "<no printf>";
    std::string out;
    char buffer[128];
    // Output is gathered in blocks until fread returns 0. printf adds no newline of its own, so
    // the result can be compared with the shown text as it is.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(ValueEditControlTest, ShownTextsEqualCoreutilsPrintf) {
    // The numbers below are exact in binary (0.0009765625 is 2^-10), so converting them to float
    // loses nothing and differences can only come from formatting. Ties are included: 2.5 with
    // "%1.0f" and 0.125 with "%.2f" both fall halfway between two results.
    const char* floatFormats[] = {"%g", "%.2f", "%2.2f", "%.02f", "%1.0f", "%.1f", "%8.3f", "%e", "%.1f dB"};
    const char* floats[] = {"1.5", "-3.25", "0", "100", "0.125", "2.5", "1234.5", "0.0009765625"};
    for (const char* format : floatFormats)
        for (const char* number : floats) {
            ValueEditControl edit;
            edit.numberFormat = format;
            EXPECT_EQ(edit.valueText(Value::fromFloat(std::stof(number))), coreutilsPrintf(format, number))
                << format << " of " << number;
        }
    // Without a format: "%G" for floats, "%lG" (printf's %G) for doubles.
    for (const char* number : {"1.5", "-3.25", "1234567", "0.0009765625", "1e+20"}) {
        ValueEditControl edit;
        // An empty format selects the default form. It shows six significant digits, so 1234567
        // becomes 1.23457E+06, and the float nearest to 1e20 still prints as 1E+20 although it is
        // not exact.
        edit.numberFormat.clear();
        EXPECT_EQ(edit.valueText(Value::fromFloat(std::stof(number))), coreutilsPrintf("%G", number))
            << number;
        edit.valueType = ValueEditControl::DoubleValue;
        EXPECT_EQ(edit.valueText(Value::fromDouble(std::stod(number))), coreutilsPrintf("%G", number))
            << number;
    }
    // The numbers cover zero, both signs and the largest 32-bit integer. Signs and padding
    // interact: -12 with "%05d" is -0012, the sign counting towards the width.
    for (const char* format : {"%d", "%d ms", "%3d", "%+d", "%05d"})
        for (int32_t number : {0, 7, -12, 2147483647}) {
            ValueEditControl edit;
            edit.valueType = ValueEditControl::IntValue;
            edit.numberFormat = format;
            EXPECT_EQ(edit.valueText(intValue(number)), coreutilsPrintf(format, std::to_string(number)))
                << format << " of " << number;
        }
}

TEST(ValueEditControlTest, TypedTextIsParsedWholeOrRefused) {
    struct Case {
        uint32_t type;
        double minimum, maximum;
        const char* typed;
        bool accepted;
        double value; // the value afterwards (5 before)
        const char* shown;
    };
    // A readable number outside the range is accepted and clamped (40 becomes 32), while text that
    // is not wholly a number is refused and leaves 5. Spaces around the number are allowed. Note
    // names reverse the octave rule: F#-1 is (-1 + 2) * 12 + 6 = 18. The refused H3 leaves 5,
    // which shows as F-2.
    const Case cases[] = {
        {1, 1, 32, "40", true, 32, "32"},
        {1, 1, 32, "4x", false, 5, "5"},
        {1, 1, 32, " 12 ", true, 12, "12"},
        {1, 1, 32, "12a", false, 5, "5"},
        {1, 1, 32, "12.5", false, 5, "5"},
        {1, 1, 32, "", false, 5, "5"},
        {0, -100, 100, "2.5e1", true, 25, "25"},
        {0, -100, 100, "nan", false, 5, "5"},
        {0, -100, 100, "-1000", true, -100, "-100"},
        {0, -100, 100, "1,5", false, 5, "5"},
        {0, -100, 100, "\xEF\xBC\x91", false, 5, "5"}, // a full-width digit is not ASCII
        {4, -1e300, 1e300, "1e200", true, 1e200, "1E+200"},
        {3, 0, 16, "OMNI", true, 0, "omni"},
        {3, 0, 16, "9", true, 9, "9"},
        {3, 0, 16, "17", true, 16, "16"},
        {2, 0, 127, "c3", true, 60, "C3"},
        {2, 0, 127, "F#-1", true, 18, "F#-1"},
        {2, 0, 127, "200", true, 127, "G8"},
        {2, 0, 127, "H3", false, 5, "F-2"},
    };
    for (const Case& c : cases) {
        OnForm f;
        ValueEditControl& e = *f.edit;
        e.valueType = c.type;
        e.numberFormat.clear();
        e.setMinimum(Value::fromDouble(c.minimum));
        e.setMaximum(Value::fromDouble(c.maximum));
        // The bounds of 1e300 do not fit a float, so for doubles the fields are given double
        // values directly and do not depend on the type the setters store.
        e.minimum = c.type == 4 ? Value::fromDouble(c.minimum) : e.minimum;
        e.maximum = c.type == 4 ? Value::fromDouble(c.maximum) : e.maximum;
        // With these arguments the start value is set without a notice; the refused rows depend on
        // that, since they expect an empty list.
        e.setValue(Value::fromFloat(5.0f), false, 0, nullptr, true);
        // The 7 is an arbitrary code, expected back in the changed notice, which shows that the
        // caller's code is passed on.
        EXPECT_EQ(e.applyText(c.typed, 7, nullptr), c.accepted) << c.typed;
        // The tolerance scales with the expected value because the rows reach 1e200. For an
        // expected 0 it is 0, so omni has to give exactly 0.
        EXPECT_NEAR(e.value.asDouble(), c.value, std::fabs(c.value) * 1e-6) << c.typed;
        EXPECT_EQ(e.text(), c.shown) << c.typed;
        if (c.accepted)
            EXPECT_EQ(f.listener.told, (std::vector<Told>{{changed, 7, c.value, true}})) << c.typed;
        else
            EXPECT_TRUE(f.listener.told.empty()) << c.typed;
    }
}

TEST(ValueEditControlTest, ADoubleClickBeginsTypingAndEnterCommitsIt) {
    OnForm f;
    ValueEditControl& e = *f.edit;
    e.valueType = ValueEditControl::IntValue;
    e.numberFormat.clear();
    // This flag makes the double click start typing. Without it, as in the reset test further
    // down, the same clicks set the value to 0.
    e.textEditable = true;
    e.setMinimum(intValue(1));
    e.setMaximum(intValue(32));
    e.setValue(intValue(7), false, 0, nullptr, true);
    f.doubleClick();
    EXPECT_EQ(e.editState, ValueEditControl::EditingText);
    EXPECT_FALSE(f.capturing());
    // The depth counts gestures begun but not ended. The list below has three began and two ended,
    // which leaves the typing session open.
    EXPECT_EQ(e.editDepth, 1);
    // The first click is a drag that moved nothing; the second press's drag ends before typing begins.
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{began, 1000},
                                                  {changed, 1000, 7, true},
                                                  {ended, 1000},
                                                  {began, 1000},
                                                  {ended, 1000},
                                                  {began, 1000}}));
    // Typing starts with the whole shown text selected, here the single character 7, so the first
    // typed character replaces it.
    EXPECT_EQ(e.selectionAnchor, 0);
    EXPECT_EQ(e.selectionEnd, 1);
    f.listener.told.clear();
    // The 4 replaces the selected 7. Of the next text only the 0 before the control byte is kept,
    // which gives 40.
    EXPECT_TRUE(f.type("4"));
    EXPECT_TRUE(f.type("0\x01zz"));
    EXPECT_EQ(e.text(), "40") << "typed text is cut at a control character";
    // Key 5 commits: 40 is parsed, clamped to the maximum 32 and shown again. The notices carry
    // 1100 here, although the session was begun with 1000 by the mouse.
    EXPECT_TRUE(f.key(5));
    EXPECT_EQ(e.value.toInt(), 32);
    EXPECT_EQ(e.text(), "32");
    EXPECT_EQ(e.editState, ValueEditControl::Idle);
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{changed, 1100, 32, true}, {ended, 1100}}));

    // Escape restores what was shown and changes nothing.
    e.beginTextEdit(0, nullptr);
    // Starting the edit selected the shown 32, so the 9 stands alone instead of being appended.
    f.type("9");
    EXPECT_EQ(e.text(), "9");
    f.listener.told.clear();
    EXPECT_TRUE(f.key(1));
    EXPECT_EQ(e.text(), "32");
    EXPECT_EQ(e.value.toInt(), 32);
    // A caret of -1 means that no text is being edited.
    EXPECT_EQ(e.caret, -1);
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{ended, 1100}}));

    // Refused text ends the edit too, with the text restored.
    e.beginTextEdit(0, nullptr);
    f.type("4x");
    f.listener.told.clear();
    // Key 3 commits just like key 5. The text 4x does not parse, so no changed notice comes, only
    // the ended one that balances the began.
    f.key(3);
    EXPECT_EQ(e.text(), "32");
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{ended, 1100}}));
    // Losing the focus commits what was typed.
    e.beginTextEdit(0, nullptr);
    f.type("3");
    // A focus event with null data is taken as losing the focus. The 3 lies within 1 to 32, so it
    // is stored unclamped, and the depth falls back to 0.
    e.handleEvent(ControlEvent::focus, nullptr);
    EXPECT_EQ(e.value.toInt(), 3);
    EXPECT_EQ(e.editDepth, 0);
}

TEST(ValueEditControlTest, DragsChangeTheValueLinearlyOrLogarithmically) {
    OnForm f;
    ValueEditControl& e = *f.edit;
    e.setMinimum(Value::fromFloat(-100.0f));
    e.setMaximum(Value::fromFloat(100.0f));
    e.setValue(Value::fromFloat(10.0f), false, 0, nullptr, true);
    f.button(1, 1, 20);
    EXPECT_TRUE(f.capturing());
    EXPECT_EQ(e.editState, ValueEditControl::DraggingValue);
    EXPECT_TRUE(f.move(30));
    EXPECT_NEAR(e.value.toFloat(), 8.0f, 1e-5) << "10 pixels down at 0.2";
    // The pointer stays at y 30 and only Shift changes. The drag takes 8 at y 30 as its new start,
    // so switching to the finer step causes no jump.
    EXPECT_TRUE(f.move(30, shift));
    EXPECT_NEAR(e.value.toFloat(), 8.0f, 1e-5) << "Shift re-anchors";
    // With Shift a pixel counts a fifth as much, 0.04 instead of 0.2: 10 pixels down from 8 gives
    // 7.6.
    f.move(40, shift);
    EXPECT_NEAR(e.value.toFloat(), 7.6f, 1e-5) << "the next 10 pixels lower it by 0.4";
    f.move(40);
    EXPECT_NEAR(e.value.toFloat(), 7.6f, 1e-5) << "Shift let go re-anchors again";
    // Ten pixels up at the full 0.2 from the new start add 2 to 7.6.
    f.move(30);
    EXPECT_NEAR(e.value.toFloat(), 9.6f, 1e-5);
    f.button(1, 2, 30);
    EXPECT_FALSE(f.capturing());
    EXPECT_EQ(e.editState, ValueEditControl::Idle);
    // One began, one changed for each of the five moves, a final changed and one ended. The two
    // moves that only re-anchor are told as well, although the value stays the same.
    ASSERT_EQ(f.listener.told.size(), 8u);
    EXPECT_EQ(f.listener.told.front(), (Told{began, 1000}));
    // Moves use code 1002 with final unset, while the release repeats the value with code 1000 and
    // final set, so a listener can tell the preview from the result.
    EXPECT_EQ(f.listener.told[1], (Told{changed, 1002, 8.0, false}));
    EXPECT_EQ(f.listener.told[6], (Told{changed, 1000, 9.6, true}));
    EXPECT_EQ(f.listener.told[7], (Told{ended, 1000}));

    struct Log {
        double minimum, maximum, anchor;
        int32_t dy;
        double value;
    };
    // The value is the anchor times 10 to the power of -dy * 0.01, clamped to the range. For dy 50
    // that is 10 * 10^-0.5, about 3.16; for dy -1000 it would be 10 * 10^10, which stops at 1000.
    const Log logs[] = {
        {1, 1000, 10, -100, 100}, // 100 pixels up at 0.01: ten times
        {1, 1000, 10, 50, 10 / std::sqrt(10.0)},
        {1, 1000, 10, -1000, 1000}, // the exponent stops at the maximum
        {0, 1000, 10, -100, 10},    // a bound not above 0: the value stays
        {1, 1000, 0, -100, 10},     // an anchor of 0 is below the minimum: clamped to 1 first
        {-5, 5, 2, -100, 2},
    };
    for (const Log& l : logs) {
        OnForm g;
        ValueEditControl& v = *g.edit;
        // Scaling 2 selects the logarithmic drag; the first part of this test ran linearly with
        // the edit's own defaults.
        v.dragScaling = 2;
        v.dragSensitivity = 0.01f;
        v.minimum = Value::fromFloat(static_cast<float>(l.minimum));
        v.maximum = Value::fromFloat(static_cast<float>(l.maximum));
        v.setValue(Value::fromFloat(static_cast<float>(l.anchor)), false, 0, nullptr, true);
        // The press is at y 100, below the rectangle, which works because the event goes straight
        // to the edit. For dy -100 the move then ends at y 0.
        g.button(1, 1, 100);
        g.move(100 + l.dy);
        EXPECT_NEAR(v.value.toFloat(), l.value, l.value * 1e-4)
            << l.minimum << " " << l.anchor << " " << l.dy;
        // Logarithms of bounds or values at or below 0 are not finite, so the rows with a 0 or a
        // negative minimum are the ones that could produce a NaN.
        EXPECT_FALSE(std::isnan(v.value.toFloat()));
    }
}

TEST(ValueEditControlTest, HiddenOrDisabledWhileDraggingEndsTheGesture) {
    for (bool hide : {false, true}) {
        OnForm f;
        ValueEditControl& e = *f.edit;
        e.setMaximum(Value::fromFloat(100.0f));
        e.setValue(Value::fromFloat(50.0f), false, 0, nullptr, true);
        f.button(1, 1, 20);
        // Ten pixels down at the default 0.2 lower 50 to 48, the value expected in the closing
        // notice.
        f.move(30);
        if (hide)
            e.setVisible(false);
        else
            e.setEnabled(false);
        // No release follows, so hiding or disabling has to give back the capture, leave the drag
        // state and close the open gesture by itself. Otherwise the edit would go on taking mouse
        // events.
        EXPECT_FALSE(f.capturing());
        EXPECT_EQ(e.editState, ValueEditControl::Idle) << hide;
        EXPECT_EQ(e.editDepth, 0) << hide;
        ASSERT_GE(f.listener.told.size(), 2u);
        // The gesture ends with the usual pair, a final changed and then ended, but under code
        // 100001 instead of the 1000 of a mouse release. Only the last two entries are checked
        // because the move was told before them.
        EXPECT_EQ(f.listener.told[f.listener.told.size() - 2], (Told{changed, 100001, 48, true})) << hide;
        EXPECT_EQ(f.listener.told.back(), (Told{ended, 100001})) << hide;
    }
}

TEST(ValueEditControlTest, ADoubleClickResetsARangeAcrossZero) {
    for (float minimum : {-24.0f, 0.0f}) {
        OnForm f;
        ValueEditControl& e = *f.edit;
        // Scaling 0 turns value drags off, so the presses within the double click open no gesture
        // and the reset is the only notice.
        e.dragScaling = 0;
        e.setMinimum(Value::fromFloat(minimum));
        e.setMaximum(Value::fromFloat(24.0f));
        e.setValue(Value::fromFloat(5.0f), false, 0, nullptr, true);
        f.doubleClick();
        // The reset goes to 0 only if the range extends below it. With a minimum of 0 the value 5
        // stays and nothing is told.
        EXPECT_FLOAT_EQ(e.value.toFloat(), minimum < 0 ? 0.0f : 5.0f) << minimum;
        if (minimum < 0)
            EXPECT_EQ(f.listener.told, (std::vector<Told>{{changed, 1000, 0, true}}));
        else
            EXPECT_TRUE(f.listener.told.empty());
        EXPECT_FALSE(f.capturing());
    }
}

TEST(ValueEditControlTest, KeysStepTheValueWithTheFocus) {
    OnForm f;
    ValueEditControl& e = *f.edit;
    e.setMinimum(Value::fromFloat(-50.0f));
    e.setMaximum(Value::fromFloat(50.0f));
    // Both keyboardEnabled and hasFocus have to be set before a step key is taken. Each is
    // switched on separately to show that one alone is not enough.
    EXPECT_FALSE(f.key(14)) << "keyboard not enabled";
    e.keyboardEnabled = true;
    EXPECT_FALSE(f.key(14)) << "no focus";
    e.hasFocus = true;
    struct Case {
        uint32_t key;
        float value;
        bool taken;
    };
    // The rows run in order on one edit, so each value builds on the row before. Keys 14 and 15
    // step by 1, keys 12 and 13 by 10, and keys 10 and 11 go to the maximum and minimum: 0, 1, 11,
    // 10, 0, 50. Keys 17 and 65 are not taken and leave the value alone.
    const Case cases[] = {{14, 1, true},  {12, 11, true},  {15, 10, true},   {13, 0, true},   {10, 50, true},
                          {14, 50, true}, {11, -50, true}, {17, -50, false}, {65, -50, false}};
    for (const Case& c : cases) {
        f.listener.told.clear();
        EXPECT_EQ(f.key(c.key), c.taken) << c.key;
        EXPECT_FLOAT_EQ(e.value.toFloat(), c.value) << c.key;
        // A step at the limit is still taken, so the key is not routed on, but no notice is sent
        // for an unchanged value.
        if (c.key == 14 && c.value == 50) {
            EXPECT_TRUE(f.listener.told.empty()) << "taken, but nothing changed";
        }
    }
    // Note numbers step by an octave.
    OnForm n;
    n.edit->valueType = ValueEditControl::NoteValue;
    n.edit->setMaximum(intValue(127));
    n.edit->keyboardEnabled = n.edit->hasFocus = true;
    // Key 12 moves a note by 12 instead of 10: from 0 to 12, which shows as C-1.
    n.key(12);
    EXPECT_EQ(n.edit->text(), "C-1");
}

TEST(ValueEditControlTest, EditingKeysMoveOverWholeCharacters) {
    OnForm f;
    ValueEditControl& e = *f.edit;
    e.beginTextEdit(0, nullptr);
    f.type("12");
    // Text and caret are written directly to get a known mix of character lengths. Positions are
    // byte offsets: a is at 0, the acute e at 1 and 2, z at 3, and the end is 4.
    e.item.text = "a\xC3\xA9z"; // a, e acute (two bytes), z
    e.caret = 4;
    e.selectionAnchor = e.selectionEnd = -1;
    EXPECT_FALSE(f.key(11)) << "End at the end: the form may route it on";
    // Key 16 moves left, first over the one byte of z.
    EXPECT_TRUE(f.key(16));
    EXPECT_EQ(e.caret, 3);
    EXPECT_TRUE(f.key(16));
    EXPECT_EQ(e.caret, 1) << "over both bytes of the acute e";
    // Shift with a movement key leaves the anchor where the caret was and moves only the other
    // end, again over both bytes.
    EXPECT_TRUE(f.key(17 | shift));
    EXPECT_EQ(e.selectionAnchor, 1);
    EXPECT_EQ(e.selectionEnd, 3);
    EXPECT_TRUE(f.key(11 | shift));
    EXPECT_EQ(e.selectionEnd, 4);
    EXPECT_FALSE(f.key(11 | shift)) << "at the end with Shift";
    EXPECT_TRUE(f.key(11)) << "at the end without Shift, a selection is cleared";
    EXPECT_EQ(e.selectionAnchor, -1);
    // Key 2 erases the character before the caret, here z at the end of the text.
    EXPECT_TRUE(f.key(2));
    EXPECT_EQ(e.text(), "a\xC3\xA9");
    f.key(10);
    EXPECT_EQ(e.caret, 0);
    EXPECT_TRUE(f.key(10)) << "Home at 0";
    // Key 9 erases the character after the caret: first a, then both bytes of the acute e, which
    // leaves no stray byte behind.
    EXPECT_TRUE(f.key(9));
    EXPECT_TRUE(f.key(9));
    EXPECT_EQ(e.text(), "");
    EXPECT_TRUE(f.key(2)) << "nothing to erase";
    // A letter key is not taken as a key press, because its character comes in through the text
    // event.
    EXPECT_FALSE(f.key(65));
    f.type("78");
    f.key(10);
    // From the start of 78 this selects the 7. The typed 9 takes its place and the caret ends up
    // behind it, at 1.
    f.key(17 | shift);
    f.type("9");
    EXPECT_EQ(e.text(), "98") << "typing replaces the selection";
    EXPECT_EQ(e.caret, 1);
}

TEST(ValueEditControlTest, TheMouseSelectsAndTheCaretStaysInView) {
    OnForm f;
    ValueEditControl& e = *f.edit;
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFFE8EAEE));
    // With value drags off and text editing on, a single press places the caret instead of
    // starting a drag.
    e.dragScaling = 0;
    e.textEditable = true;
    e.setFontId(fontId);
    Font* font = e.item.fontRef().get();
    ASSERT_NE(font, nullptr);
    e.setTextCString("1234567890");
    // Pointer positions are computed from the font's own widths, so the test holds no pixel
    // figures that depend on the glyphs.
    auto width = [&](const char* text) { return font->textWidth(text, -1); };
    const int32_t x0 = e.rect.left + e.item.marginLeft;
    // A press and a move select the characters between the two boundaries nearest the pointer.
    auto press = mouseAt(x0 + width("12") + 1, 20, 1, 1);
    e.handleEvent(UIA::EventId::mouseButton, &press);
    EXPECT_EQ(e.editState, ValueEditControl::SelectingText);
    EXPECT_EQ(e.caret, 2);
    // One pixel short of the end of 12345 is still nearest to boundary 5, just as one pixel past
    // 12 was nearest to boundary 2.
    auto move = mouseAt(x0 + width("12345") - 1, 20, 0, 0);
    EXPECT_TRUE(e.handleEvent(UIA::EventId::mouseMove, &move));
    auto release = mouseAt(move.x, 20, 1, 2);
    e.handleEvent(UIA::EventId::mouseButton, &release);
    EXPECT_EQ(e.editState, ValueEditControl::EditingText);
    EXPECT_EQ(e.selectionAnchor, 2);
    EXPECT_EQ(e.selectionEnd, 5);
    EXPECT_FALSE(f.capturing());
    // The release ends the selecting but not the typing session, so no ended notice has been sent
    // yet.
    EXPECT_EQ(f.listener.told, (std::vector<Told>{{began, 1000}}));
    // The selection is drawn in the font's highlight background.
    UIA::Picture target;
    TESTS::makePicture(target, 200, 60, 0xFF000000, true);
    e.draw(target);
    // The first probe falls in the 4, inside the selection from 2 to 5, and the second in the 7,
    // outside it. Both are taken two pixels below the top edge, where background is expected
    // rather than glyph strokes.
    EXPECT_EQ(TESTS::pixel(target, x0 + width("123") + 1, e.rect.top + 2), 0xFF3050A0u);
    EXPECT_NE(TESTS::pixel(target, x0 + width("123456") + 1, e.rect.top + 2), 0xFF3050A0u);

    // In a narrow field the text scrolls so that the caret stays left of the right edge.
    e.setRect({10, 10, 40, 30});
    const int32_t w = 30 - e.item.marginLeft - e.item.marginRight;
    // The key moves the caret to the end at 10. The scroll offset is read only after the draw,
    // which works with the narrowed rectangle.
    f.key(11);
    e.draw(target);
    EXPECT_GT(e.scrollOffset, 0);
    // What remains between the first visible character and the caret has to be narrower than the
    // field without its margins.
    EXPECT_LT(font->textWidth(e.text().data() + e.scrollOffset, 10 - e.scrollOffset), w);
    // Pressing left of the visible text scrolls back one character.
    const int32_t scrolled = e.scrollOffset;
    auto left = mouseAt(x0 - 3, 20, 1, 1);
    e.handleEvent(UIA::EventId::mouseButton, &left);
    EXPECT_EQ(e.caret, scrolled - 1);
    auto up = mouseAt(x0 - 3, 20, 1, 2);
    e.handleEvent(UIA::EventId::mouseButton, &up);
    f.key(10);
    e.draw(target);
    EXPECT_EQ(e.scrollOffset, 0);
    f.key(5);
    EXPECT_EQ(e.scrollOffset, 0);
    EXPECT_EQ(e.editState, ValueEditControl::Idle);
}

TEST(ValueEditControlTest, TheStrictWalkerAndTheRepair) {
    const std::string good = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9";
    // The string holds characters of one, two, three and four bytes, so the boundaries are 0, 1,
    // 3, 6 and 10, and walking back has to meet the same ones.
    EXPECT_EQ(nextCharacter(good, 0), 1);
    EXPECT_EQ(nextCharacter(good, 1), 3);
    EXPECT_EQ(nextCharacter(good, 3), 6);
    EXPECT_EQ(nextCharacter(good, 6), 10);
    EXPECT_EQ(previousCharacter(good, 10), 6);
    EXPECT_EQ(previousCharacter(good, 6), 3);
    // These are a continuation byte without a lead, sequences cut short, a five-byte lead and a
    // lead followed by a plain letter. The walker throws instead of guessing a length, so text has
    // to be repaired before it is walked.
    for (const char* bad : {"\x80", "\xC3", "\xE2\x82", "\xF8\x80\x80\x80\x80", "\xC3\x41"})
        EXPECT_THROW(nextCharacter(bad, 0), std::out_of_range) << bad;
    for (const char* bad : {"\x80", "\xC3", "\xE2\x82", "\xF8\x80\x80\x80\x80", "a\x80\x80"})
        EXPECT_THROW(previousCharacter(bad, static_cast<int32_t>(std::string(bad).size())), std::out_of_range)
            << bad;
    struct Case {
        const char* in;
        const char* out;
    };
    // Each byte that belongs to no valid sequence becomes its own U+FFFD, so three bad bytes give
    // three marks, and a valid A after a lone lead survives. The last row holds the limits that
    // must pass, U+D7FF and U+10FFFF. Some literals are split because a following b or A would be
    // read as part of the hex escape.
    const Case repairs[] = {{"ok", "ok"},
                            {"a\x80"
                             "b",
                             "a\xEF\xBF\xBD"
                             "b"},
                            {"\xC3", "\xEF\xBF\xBD"},
                            {"\xC3\x41", "\xEF\xBF\xBD"
                                         "A"},
                            {"\xE2\x82\xAC", "\xE2\x82\xAC"},
                            // Overlong forms, surrogates and values above U+10FFFF are malformed too: the
                            // library's strict walker refuses them.
                            {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                            {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                            {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                            {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                            {"\xF8\x88\x80\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                                     "\xEF\xBF\xBD"},
                            {"\xED\x9F\xBF\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xF4\x8F\xBF\xBF"}};
    for (const Case& c : repairs) {
        EXPECT_EQ(repairedUtf8(c.in), c.out) << c.in;
        // Text counts as well formed exactly when the repair leaves it unchanged, which ties the
        // two functions together.
        EXPECT_EQ(isWellFormedUtf8(c.in), std::string(c.in) == c.out) << c.in;
        // The strict comparison has to accept every repaired text, including those whose input it
        // would refuse.
        EXPECT_NO_THROW(GP::compareUtf8Strings(repairedUtf8(c.in), "x", false)) << c.in;
    }
}

TEST(ValueEditControlTest, TheCaretBlinksOnlyWhileEditing) {
    OnForm f;
    ValueEditControl& e = *f.edit;
    EXPECT_TRUE(e.timerOn);
    // Ticks are sent to the form, so they reach the edit only through its timer subscription.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            f.owner.form.onEvent(UIA::EventId::timer, nullptr);
    };
    // Twenty-two is two full periods of 11, so the count below starts on a period boundary whether
    // or not idle ticks are counted.
    ticks(22);
    EXPECT_FALSE(e.caretVisible);
    e.beginTextEdit(0, nullptr);
    ticks(10);
    EXPECT_FALSE(e.caretVisible) << "every 11th tick";
    ticks(1);
    EXPECT_TRUE(e.caretVisible);
    ticks(11);
    EXPECT_FALSE(e.caretVisible);
    // Leaving the form has to remove the subscription, or the form would keep an entry for a
    // control it no longer owns. Joining again adds exactly one.
    e.clearOwner();
    EXPECT_TRUE(f.owner.form.timerSubscriptions.empty());
    e.setOwner(&f.owner.form);
    EXPECT_EQ(f.owner.form.timerSubscriptions.size(), 1u);
}

std::string baseRecord() {
    // A value edit's record begins with that of a plain Control, so this needs the same rectangle
    // as the edit it is compared with.
    Control base;
    base.rect = {10, 10, 110, 30};
    WriteStream out;
    EXPECT_TRUE(base.writeToResource(out));
    return out.bytes();
}

std::string itemRecord(const char* text) {
    // The text item is embedded as a record of its own. Building it with the item's writer keeps
    // its inner layout out of the expected bytes.
    DETAIL::TextPanelItem item;
    item.setText(text);
    WriteStream out;
    EXPECT_TRUE(item.writeToResource(out));
    return out.bytes();
}

std::string written(ValueEditControl& e) {
    WriteStream out;
    EXPECT_TRUE(e.writeToResource(out));
    return out.bytes();
}

TEST(ValueEditControlTest, TheRecordInEveryLayout) {
    struct Case {
        uint32_t type;
        Value minimum, maximum;
        std::string range;
    };
    // The two bounds are stored in the form of the value type: 4 bytes each for floats and
    // integers, 8 for doubles. An unknown type such as 9 stores no bounds at all.
    const Case cases[] = {
        {0, Value::fromFloat(-1.5f), Value::fromFloat(2.0f), Bytes{}.f32(-1.5f).f32(2.0f).data},
        {1, intValue(-3), intValue(40), Bytes{}.i32(-3).i32(40).data},
        {3, Value(0, 3), Value(16, 3), Bytes{}.i32(0).i32(16).data},
        {4, Value::fromDouble(-1e200), Value::fromDouble(0.25), Bytes{}.f64(-1e200).f64(0.25).data},
        {9, Value(), Value(), ""},
    };
    for (const Case& c : cases) {
        ValueEditControl e;
        e.rect = {10, 10, 110, 30};
        e.item.setText("7");
        e.textEditable = true;
        e.dragScaling = 2;
        e.dragSensitivity = 0.1f;
        e.keyboardEnabled = true;
        e.valueType = c.type;
        e.minimum = c.minimum;
        e.maximum = c.maximum;
        e.numberFormat = "%d ms";
        e.disabledFrame = true;
        // Order matters here: base, version, item, textEditable, blankWhenZero, scaling,
        // sensitivity, keyboardEnabled, type, range, format and disabledFrame. The type has to
        // precede the range because a reader learns the size of the bounds from it.
        const std::string expected = Bytes{}
                                         .raw(baseRecord())
                                         .u32(5)
                                         .raw(itemRecord("7"))
                                         .u8(1)
                                         .u8(0)
                                         .i32(2)
                                         .f32(0.1f)
                                         .u8(1)
                                         .u32(c.type)
                                         .raw(c.range)
                                         .text("%d ms")
                                         .u8(1)
                                         .data;
        EXPECT_EQ(written(e), expected) << c.type;
        // Writing the freshly read edit again has to give the same bytes, which checks all stored
        // fields at once.
        ValueEditControl read;
        ReadStream in(expected);
        ASSERT_TRUE(read.readFromResource(in)) << c.type;
        EXPECT_EQ(written(read), expected) << c.type;
        // The bounds come back tagged with the stored type; for the unknown type 9 they have type
        // 0.
        EXPECT_EQ(read.minimum.type, c.type <= 4 ? static_cast<int32_t>(c.type) : 0);
    }

    // Versions 1 to 4: float ranges before 4, no valueType before 3, no disabledFrame before 5.
    for (uint32_t version : {1u, 2u, 3u, 4u}) {
        Bytes b;
        b.raw(baseRecord()).u32(version).raw(itemRecord("x"));
        // Versions 2 and 3 put the range and format before the flags, and version 3 adds the type
        // at the very end. Version 4 moves the type ahead of the range. Version 1 stops after the
        // item.
        if (version == 2 || version == 3) {
            b.f32(-2.0f).f32(8.0f).text("%.1f").u8(1).u8(1).i32(1).f32(1.0f).u8(1);
            if (version == 3) b.u32(1);
        } else if (version == 4) {
            b.u8(1).u8(1).i32(1).f32(1.0f).u8(1).u32(1).i32(-2).i32(8).text("%.1f");
        }
        ValueEditControl e;
        // The type is set to something else first, to show that reading a version without a type
        // sets it to 0 instead of leaving the old one.
        e.valueType = 4;
        ReadStream in(b.data);
        ASSERT_TRUE(e.readFromResource(in)) << version;
        EXPECT_EQ(e.item.text, "x");
        EXPECT_EQ(e.valueType, version >= 3 ? 1u : 0u) << version;
        EXPECT_FALSE(e.disabledFrame);
        if (version == 1) continue;
        // Version 3 names an integer type but stores float bounds, and these stay floats when
        // read. Only version 4 gives integer bounds.
        EXPECT_EQ(e.minimum.type, version == 4 ? 1 : 0) << version;
        EXPECT_DOUBLE_EQ(e.minimum.asDouble(), -2.0);
        EXPECT_DOUBLE_EQ(e.maximum.asDouble(), 8.0);
        EXPECT_EQ(e.numberFormat, "%.1f");
        EXPECT_TRUE(e.textEditable && e.blankWhenZero && e.keyboardEnabled);
    }
    ValueEditControl zero;
    ReadStream none(Bytes{}.raw(baseRecord()).u32(0).data);
    // Version 0 makes the read return false, unlike a version above the current one, which ends
    // the process in the test below.
    EXPECT_FALSE(zero.readFromResource(none));
    ValueEditControl full;
    const std::string bytes = written(full);
    ValueEditControl cut;
    // The record of a default edit loses its last two bytes, so the stream runs out near the end
    // and the read has to report failure.
    ReadStream shortened(bytes.substr(0, bytes.size() - 2));
    EXPECT_FALSE(cut.readFromResource(shortened));
}

TEST(ValueEditControlDeathTest, ANewerRecordEndsTheProcess) {
    // The statement runs in a child process, so the exit does not end the test run. Version 6 is
    // one above the 5 that is written, and both the exit code 1 and the message on standard error
    // are checked.
    EXPECT_EXIT(
        {
            ValueEditControl e;
            ReadStream in(Bytes{}.raw(baseRecord()).u32(6).data);
            e.readFromResource(in);
        },
        ::testing::ExitedWithCode(1), "Invalid ValueEdit control resource version!");
}

} // namespace
} // namespace OV::ZGL
