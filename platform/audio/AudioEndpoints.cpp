// What every endpoint provider answers unless it knows better: the interface lists from its endpoints.
#include "platform/audio/AudioEndpoints.h"

namespace OV::PLATFORM {

// Answers three id lookups from the virtual endpoints() call alone, so a provider that can list
// its endpoints gets them for free. Each call lists the endpoints afresh and keeps nothing for the
// next. The interface list leaves out endpoints in the not-present state, while the sibling and id
// lookups search all states.
std::vector<std::u16string> AudioEndpointProvider::interfaceIds(AudioFlow flow) {
    std::vector<std::u16string> ids;
    for (const std::shared_ptr<AudioEndpoint>& endpoint :
         endpoints(DEVICE_STATE_ACTIVE | DEVICE_STATE_DISABLED | DEVICE_STATE_UNPLUGGED))
        if (endpoint->flow() == flow) ids.push_back(endpoint->id());
    return ids;
}

std::vector<std::u16string> AudioEndpointProvider::siblingIds(const std::u16string& id) {
    const std::vector<std::shared_ptr<AudioEndpoint>> all = endpoints(DEVICE_STATEMASK_ALL);
    std::string adapter;
    bool found = false;
    for (const std::shared_ptr<AudioEndpoint>& endpoint : all)
        if (endpoint->id() == id) {
            adapter = endpoint->adapterName();
            found = true;
            break;
        }
    std::vector<std::u16string> ids;
    // Without the flag, an unknown id would leave the adapter name empty and match endpoints that
    // report an empty name.
    if (!found) return ids;
    for (const std::shared_ptr<AudioEndpoint>& endpoint : all)
        if (endpoint->id() != id && endpoint->adapterName() == adapter) ids.push_back(endpoint->id());
    return ids;
}

std::shared_ptr<AudioEndpoint> AudioEndpointProvider::endpointById(const std::u16string& id) {
    for (std::shared_ptr<AudioEndpoint>& endpoint : endpoints(DEVICE_STATEMASK_ALL))
        if (endpoint->id() == id) return endpoint;
    return nullptr;
}

} // namespace OV::PLATFORM
