#pragma once

namespace engine {

// Registers every component type of the engine, folder by folder; the engine calls it when it starts,
// and calling it again is harmless: the app's types stay registered.
void RegisterEngineComponents();

}  // namespace engine
