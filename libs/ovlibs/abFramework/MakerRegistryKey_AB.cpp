// Opening keys below the maker's registry root.
#include "abFramework/MakerRegistryKey_AB.h"

namespace OV::AB {

bool openMakerRegistryKey(GP::RegistryKey& key, const std::string& subKey, int32_t flags) {
    return key.open(std::string(makerRegistryRoot) + subKey, flags);
}

} // namespace OV::AB
