// What the engine broadcasts to its clients: a kind number and a notification record. The record belongs to
// the sender and lives only for the call.
#pragma once

#include <cstdint>
#include <string>

namespace OV::UIA {
class Picture;
}

namespace OV::PA {

// Notification kinds.
enum : uint32_t {
    NotificationStateChanged = 0,
    NotificationProductsChanged = 4, // a product-info load, product scan or complete scan ended
    NotificationNeedImage = 7,
    NotificationResourcesChanged = 8, // a resource scan ended
};

class NotificationData {
public:
    virtual ~NotificationData();
};

// The engine could not decode a product picture itself and asks its clients to load it.
class NeedImageNotificationData : public NotificationData {
public:
    NeedImageNotificationData(UIA::Picture* picture, std::string path)
        : picture(picture), path(std::move(path)) {}

    // The picture to fill; owned by the sender.
    UIA::Picture* picture = nullptr;
    std::string path;
    // A client that filled the picture sets this; the engine gives the picture up when nobody did.
    bool loaded = false;
};

} // namespace OV::PA
