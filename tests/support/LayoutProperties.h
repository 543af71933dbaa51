#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace testsupport {

// Gives a component the properties a layout file would, written as JSON.
inline void ReadLayoutProperties(engine::Component& component, std::string_view json) {
    nlohmann::json properties = nlohmann::json::parse(json);
    engine::Node detached("Detached");
    const engine::Node& node = component.GetNode() ? *component.GetNode() : detached;
    engine::PropertyReader reader(properties, "test.json", node, node);
    component.ReadProperties(reader);
}

}  // namespace testsupport
