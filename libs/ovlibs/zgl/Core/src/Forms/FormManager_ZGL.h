// The top-level form container of a frame. Only its place in the class tree exists so far: the layout,
// focus, popup, overlay, tooltip and painting services come with the frames.
#pragma once

#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

namespace OV::ZGL {

class FormManager : public FormContainer {};

} // namespace OV::ZGL
