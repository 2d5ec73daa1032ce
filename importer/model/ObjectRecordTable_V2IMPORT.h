// The record table of the engine's object factory: which module class each object type id makes,
// with the object and group codes its records carry.
#pragma once

namespace OV::V2IMPORT::DESC {

class Engine;
class ObjectFactory;

// Fills an empty factory and gives it its engine: first the records without codes (by type id
// only), then those with codes (also by object code), each in table order.
void registerObjectRecords(ObjectFactory& factory, Engine* engine);

} // namespace OV::V2IMPORT::DESC
