// The hand-written half of the generated registration functions: per class, the bound getters,
// setters and actions, the member descriptors and the conditions that the registration rows name
// by role. Each class that registers from rows specialises RegistrationBindings in its own
// bindings header; every function takes the object and answers what the row needs.
#pragma once

namespace OV::V2IMPORT::DESC {

template <class C> struct RegistrationBindings;

} // namespace OV::V2IMPORT::DESC
