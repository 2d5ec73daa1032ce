// The resource opener the managers share.
#include "zgl/Resource/src/ResourceManagerBase_ZGL.h"

#include "framework/AppModule_UIA.h"
#include "gp/ResourceStream_GP.h"

namespace OV::ZGL::DETAIL {

std::unique_ptr<GP::Stream> ResourceManagerStatic::openResource(uint32_t id, const char* type) {
    // Checked before the cast, so 0x10005 gives null and never reaches the lookup as 5; load code
    // treats null as missing.
    if (id > 0xFFFF) return nullptr;
    return UIA::AppModule::openResourceStream(static_cast<int32_t>(id), type, GP::Stream::AsStored);
}

} // namespace OV::ZGL::DETAIL
