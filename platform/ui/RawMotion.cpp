// XInput 2 raw motion through a native event filter on Qt's xcb connection.
#include "platform/ui/RawMotion.h"

#include "platform/ui/XConnection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <xcb/xinput.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace OV::PLATFORM {

namespace {

// Turns the X server's raw motion events into calls of one handler with x and y counts. Starting
// selects the events on the root window, then installs a single filter that stays in place and is
// shared through a static pointer. Qt passes native events through that filter, which picks out
// raw motion, checks its size, drops devices with absolute axes and unpacks the two axes. A later
// start swaps the handler without selecting again.
double fixedToDouble(const xcb_input_fp3232_t& v) {
    // The fraction counts in steps of 2^-32 and is added upwards even for negative numbers:
    // integral -2 with frac 2147483648 gives -1.5.
    return double(v.integral) + double(v.frac) / 4294967296.0;
}

class RawMotionFilter : public QAbstractNativeEventFilter {
public:
    RawMotionFilter(xcb_connection_t* connection, uint8_t opcode)
        : connection_(connection), opcode_(opcode) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    RawMotion::Handler handler;

private:
    // Whether a device's x and y axes are absolute, asked once per device.
    bool absoluteAxes(xcb_input_device_id_t device);

    xcb_connection_t* connection_;
    // The server assigns this number to the extension; it tells XInput's generic events from those
    // of other extensions.
    uint8_t opcode_;
    std::map<xcb_input_device_id_t, bool> absolute_;
};

bool RawMotionFilter::absoluteAxes(xcb_input_device_id_t device) {
    if (const auto known = absolute_.find(device); known != absolute_.end()) return known->second;
    bool absolute = false;
    xcb_input_xi_query_device_reply_t* reply =
        xcb_input_xi_query_device_reply(connection_, xcb_input_xi_query_device(connection_, device), nullptr);
    if (reply != nullptr) {
        for (auto info = xcb_input_xi_query_device_infos_iterator(reply); info.rem;
             xcb_input_xi_device_info_next(&info)) {
            for (auto c = xcb_input_xi_device_info_classes_iterator(info.data); c.rem;
                 xcb_input_device_class_next(&c)) {
                // The classes differ in layout, so the type must be tested before the cast to a
                // valuator.
                if (c.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) continue;
                const auto* axis = reinterpret_cast<const xcb_input_valuator_class_t*>(c.data);
                // Axes 0 and 1 are x and y; one absolute axis among them is enough to rule the
                // device out.
                if (axis->number <= 1 && axis->mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE) absolute = true;
            }
        }
        std::free(reply);
    }
    // A failed query is stored as well, as not absolute, so that device's motion is reported and
    // the server is not asked again.
    absolute_[device] = absolute;
    return absolute;
}

// Every path returns false, so Qt goes on to handle the event itself.
bool RawMotionFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
    (void)result;
    if (!handler || eventType != "xcb_generic_event_t" || message == nullptr) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client and is masked off before the
    // comparison.
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC) return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_MOTION) return false;
    // The raw motion event has the raw button press's layout.
    auto* raw = const_cast<xcb_input_raw_button_press_event_t*>(
        static_cast<const xcb_input_raw_button_press_event_t*>(message));
    // The mask and the values lie in the event's extra words: they must fit them.
    const uint32_t maskWords = raw->valuators_len;
    // Both sides are in bytes, widened to 64 bits so that the products cannot overflow. This check
    // has to come before the axis count is taken, because counting reads the mask.
    if (maskWords == 0 || uint64_t(maskWords) * 4 > uint64_t(generic->length) * 4) return false;
    const uint32_t* mask = xcb_input_raw_button_press_valuator_mask(raw);
    const int values = xcb_input_raw_button_press_axisvalues_raw_length(raw);
    const xcb_input_fp3232_t* counts = xcb_input_raw_button_press_axisvalues_raw(raw);
    // Each axis has two 8-byte numbers, the accelerated value and the raw one, hence 16. One mask
    // word with two axes needs 4 + 32 = 36 bytes, a length of at least 9.
    if (uint64_t(maskWords) * 4 + uint64_t(values) * 16 > uint64_t(generic->length) * 4) return false;
    // The source is the physical device, whereas the event's device id may name the master it is
    // attached to.
    if (absoluteAxes(raw->sourceid)) return false;
    double motion[2] = {0.0, 0.0};
    int at = 0;
    // Values are packed: only axes with their bit set have one, so the position advances per set
    // bit. With bits 1 and 2 set, the first value is y and x stays 0.
    for (uint32_t bit = 0; bit < maskWords * 32 && at < values; ++bit) {
        if ((mask[bit / 32] & (1u << (bit % 32))) == 0) continue;
        if (bit < 2) motion[bit] = fixedToDouble(counts[at]);
        ++at;
    }
    // Events that move only other axes, such as a scroll wheel's, do not reach the handler.
    if (motion[0] != 0.0 || motion[1] != 0.0) handler(motion[0], motion[1]);
    return false;
}

// The pointer is empty until a start succeeds, which is how start and running tell whether the
// filter is in place.
std::unique_ptr<RawMotionFilter>& filter() {
    static std::unique_ptr<RawMotionFilter> instance;
    return instance;
}

// Adds raw motion to what this client selects on the root for the master devices, keeping what it
// selected there before.
bool selectRawMotion(xcb_connection_t* connection, xcb_window_t root) {
    uint32_t bits = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    xcb_input_xi_get_selected_events_reply_t* selected = xcb_input_xi_get_selected_events_reply(
        connection, xcb_input_xi_get_selected_events(connection, root), nullptr);
    // A new selection replaces the client's old mask for that device, so bits left out here would
    // end events Qt had selected on the same connection.
    if (selected != nullptr) {
        for (auto m = xcb_input_xi_get_selected_events_masks_iterator(selected); m.rem;
             xcb_input_event_mask_next(&m))
            if (m.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && m.data->mask_len >= 1)
                bits |= xcb_input_event_mask_mask(m.data)[0];
        std::free(selected);
    }
    // The request expects the mask words straight after their header, so the two members must stay
    // adjacent; the 1 in the header is the number of words.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    // The checked form waits for the server's verdict, so a refusal is returned here instead of
    // turning up in Qt's event queue.
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

} // namespace

bool RawMotion::start(Handler handler) {
    if (filter() != nullptr) {
        filter()->handler = std::move(handler);
        return true;
    }
    xcb_connection_t* connection = DETAIL::qtConnection();
    if (connection == nullptr || QCoreApplication::instance() == nullptr) return false;
    // This reply belongs to xcb's cache and must not be freed, unlike the other replies here.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (extension == nullptr || extension->present == 0) return false;
    // Qt announces the version it speaks before it selects events of its own; the server refuses a lower one
    // afterwards. Only a connection that has announced none yet announces the one raw events need.
    const xcb_window_t root = DETAIL::rootWindow(connection);
    if (!selectRawMotion(connection, root)) {
        xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
            connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
        const bool recent = version != nullptr && version->major_version >= 2;
        std::free(version);
        if (!recent || !selectRawMotion(connection, root)) return false;
    }
    // The filter is made only after the selection has succeeded, so a failed start leaves nothing
    // behind and can be tried again.
    filter() = std::make_unique<RawMotionFilter>(connection, extension->major_opcode);
    filter()->handler = std::move(handler);
    QCoreApplication::instance()->installNativeEventFilter(filter().get());
    return true;
}

bool RawMotion::running() {
    // An installed filter is not enough: starting with an empty handler leaves it in place, but
    // this returns false.
    return filter() != nullptr && filter()->handler != nullptr;
}

} // namespace OV::PLATFORM
