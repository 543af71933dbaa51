/*
 * Keeps one process-wide callback that returns a count and calls it whenever InFlight is asked;
 * with none set the answer is 0.
 */
#include "engine/core/OutsideWork.h"

#include <utility>

namespace engine {

namespace {
std::function<int()>& InFlightProbe() {
    static std::function<int()> probe;
    return probe;
}
}  // namespace

void OutsideWork::SetInFlight(std::function<int()> inFlight) {
    InFlightProbe() = std::move(inFlight);
}

int OutsideWork::InFlight() {
    const auto& probe = InFlightProbe();
    return probe ? probe() : 0;
}

}  // namespace engine
