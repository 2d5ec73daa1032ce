// The importer's start-up and shutdown: the one engine graph of the process, built once by the
// application's start-up and torn down once at its shutdown, with the two handles every later
// import works through (the engine and the default slot). Main thread: the thread that starts the
// engine becomes the owner of every importer notification.
#pragma once

#include "importer/model/EALFacade_V2IMPORT.h"

#include <atomic>

namespace OV::V2IMPORT {

namespace DESC {
// The running engine's handle; null before start-up and after shutdown.
extern std::atomic<EAL::Engine*> importEngine;
// The first insert of the first mixer channel; null before start-up and after shutdown.
extern std::atomic<EAL::Slot*> defaultSlot;
} // namespace DESC

// The path registry, the owner thread, the engine set up with its default graph and the default
// slot. True when the default slot exists. While an engine runs a second call changes nothing and
// answers false.
bool initImportEngine();
// The default slot's handle, the engine (its graph released and destroyed), its handle and the path
// registry, in that order; the owner thread is forgotten. Nothing without a running engine.
void shutdownImportEngine();

} // namespace OV::V2IMPORT
