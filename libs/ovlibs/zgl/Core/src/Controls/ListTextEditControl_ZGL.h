// The text field a list opens over a text cell while it is edited. It is a plain text edit: the list
// places it, gives it the cell's look and text, and writes its committed text back. Main thread.
#pragma once

#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

namespace OV::ZGL {

class ListTextEditControl : public TextEditControl {};

} // namespace OV::ZGL
