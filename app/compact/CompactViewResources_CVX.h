// The compact view's embedded resources (set 20000: the tool bar's and the master volume strip's pictures,
// their empty font table and their two forms) and the registration of its two form classes. Any thread for
// the resources (the first call registers); the form classes at start-up on the main thread.
#pragma once

#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

#include <cstdint>

namespace CVX {

// The manager tables of the set: what a resource manager merges to show the compact view.
inline constexpr uint32_t compactViewTableId = 20000;

// Registers the set on the first call only, behind a thread-safe guard; later calls do nothing.
void registerCompactViewResources();

// "MainToolBarForm_CVX" with the given factory (the product's tool bar), or MainToolBarForm's own.
void registerMainToolBarForm(OV::ZGL::FormCreateFunction factory = nullptr);
// "MasterVolumeForm_CVX" with the given factory, or MasterVolumeForm's own.
void registerMasterVolumeForm(OV::ZGL::FormCreateFunction factory = nullptr);

} // namespace CVX
