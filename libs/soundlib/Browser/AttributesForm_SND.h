// The sound browser's attributes form: the current sound's attributes, attached to the editor's form
// manager and bound to the instrument's sound-file interface; refreshed on demand. Main thread.
#pragma once

#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::ZGL {
class FormContainer;
}

namespace OV::SND {

class Instrument;

class AttributesForm : public ZGL::Form {
public:
    static constexpr int32_t formId = 6000;

    void attach(ZGL::FormContainer* container) { attachedTo = container; }
    void setSoundFile(Instrument* value) { instrument = value; }
    // Shows the sound's attributes anew.
    void refresh() { ++refreshes; }

    ZGL::FormContainer* attachedTo = nullptr;
    Instrument* instrument = nullptr;
    int32_t refreshes = 0;
};

} // namespace OV::SND
