#pragma once

#include <functional>

namespace engine {

// Work that runs outside the engine's own threads (network transfers) and that a fixed-step run waits
// for as it waits for its workers, so that what such work brings lands at the same engine time however
// long it takes. The app tells how much of it is in flight.
class OutsideWork {
public:
    static void SetInFlight(std::function<int()> inFlight);
    static int InFlight();
};

}  // namespace engine
