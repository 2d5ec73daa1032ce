// Start and stop of the framework library, its process-wide state (the cursor table, the keyboard-captured
// flag) and its log categories. Main thread; the Qt application object exists before Init_UIA.
#pragma once

#include "gp/InternedName_GP.h"

#include <cstdint>

class QCursor;

namespace OV::UIA {

// Makes the cursor table, the key tables (once per process) and the cross-thread event queue; false, with
// everything undone, when a step fails. A second start while started answers true and changes nothing.
bool Init_UIA();
// Safe without a start.
void Exit_UIA();
bool isInitialised();

// Cursor indices of the window cursors.
namespace CursorIndex {
inline constexpr int arrow = 0;
inline constexpr int cross = 1;
inline constexpr int openHand = 2;
inline constexpr int iBeam = 3;
inline constexpr int forbidden = 4;
inline constexpr int sizeAll = 5;
inline constexpr int sizeRisingDiagonal = 6; // bottom-left to top-right
inline constexpr int sizeVertical = 7;
inline constexpr int sizeFallingDiagonal = 8; // top-left to bottom-right
inline constexpr int sizeHorizontal = 9;
inline constexpr int upArrow = 10;
inline constexpr int wait = 11;
inline constexpr int blank = 12;
inline constexpr int pointingHand = 13;
inline constexpr int closedHand = 14;
inline constexpr int dragCopy = 15;
inline constexpr int dragLink = 16;
inline constexpr int count = 17;
} // namespace CursorIndex

// The cursor of that index; null outside 0..16 or while the library is not started.
const QCursor* cursor(int index);

// Set while a control holds the computer keyboard, which then does not play notes.
bool isKeyboardCaptured();
void setKeyboardCaptured(bool captured);

// "uia" and "uia.hidpi".
GP::InternedName logCategoryUIA();
GP::InternedName logCategoryHiDpi();

} // namespace OV::UIA
