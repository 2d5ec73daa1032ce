// What every endpoint provider answers unless it knows better: the interface lists from its endpoints.
#include "platform/audio/AudioEndpoints.h"

namespace OV::PLATFORM {

std::vector<std::u16string> AudioEndpointProvider::interfaceIds(AudioFlow flow) {
    std::vector<std::u16string> ids;
    for (const std::shared_ptr<AudioEndpoint>& endpoint :
         endpoints(DEVICE_STATE_ACTIVE | DEVICE_STATE_DISABLED | DEVICE_STATE_UNPLUGGED))
        if (endpoint->flow() == flow) ids.push_back(endpoint->id());
    return ids;
}

} // namespace OV::PLATFORM
