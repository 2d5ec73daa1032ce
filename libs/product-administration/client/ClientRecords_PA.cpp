// Out-of-line destructors of the client records, so that each has one home for its virtual table.
#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/CommunicationLayer_PA.h"
#include "product-administration/client/MessageData_PA.h"
#include "product-administration/client/NotificationData_PA.h"

namespace OV::PA {

NotificationData::~NotificationData() = default;
// A client that goes away leaves no listener entry behind, so a later dispatch cannot call it.
ClientBase::~ClientBase() {
    CommunicationLayer::forgetClient(this);
}
MessageData::~MessageData() = default;

} // namespace OV::PA
