// The one home of EngineClient's virtual table.
#include "product-administration/client/EngineClient_RD3.h"

namespace OV::RD3 {

EngineClient::~EngineClient() = default;

} // namespace OV::RD3
