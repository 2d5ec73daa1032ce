// The frame: puts a form manager on a drawing surface. Only its place in the class tree exists so far (the
// surface operations come with the frames); forms reach their frame's resource manager through it.
#pragma once

#include "zgl/Core/src/Forms/ManagerContainer_ZGL.h"

namespace OV::ZGL {

class Frame : public ManagerContainer {
public:
    using ManagerContainer::ManagerContainer;
};

} // namespace OV::ZGL
