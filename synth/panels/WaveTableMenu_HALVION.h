// The wavetable chooser: a list-control menu the editor's form manager creates and owns, shown in its
// overlay. Main thread.
#pragma once

namespace OV::ZGL {
class FormManager;
}

namespace OV::HALVION {

class WaveTableMenu {
public:
    void setOwner(ZGL::FormManager* manager) { owner = manager; }
    ZGL::FormManager* getOwner() const { return owner; }

private:
    ZGL::FormManager* owner = nullptr;
};

} // namespace OV::HALVION
