#include "engine/ui/LayoutController.h"

#include <algorithm>

namespace engine {
namespace {

// Main thread only, as lifecycles are. A controller leaves before it is destroyed: destroying a running
// behaviour disables it first.
std::vector<LayoutController*> g_running;

}  // namespace

const std::vector<LayoutController*>& LayoutController::Running() {
    return g_running;
}

void LayoutController::OnEnable() {
    g_running.push_back(this);
}

void LayoutController::OnDisable() {
    std::erase(g_running, this);
}

}  // namespace engine
