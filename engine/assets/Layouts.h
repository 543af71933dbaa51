#pragma once

#include <memory>
#include <string_view>

namespace engine {

class Node;

// Scene layouts and templates from layout files (assets/layouts/...). Main thread only.
class Layouts {
public:
    // A new detached tree of the file's "root"; null (logged) when there is none.
    static std::unique_ptr<Node> Load(std::string_view path);
    // The file's template of that name, built once and kept; null (logged) when there is none. The tree
    // stays valid until ClearCache or until the file's document is read again.
    static const Node* Template(std::string_view path, std::string_view name);
    // A copy of the template under parent (the running scene's root when null); null (logged) on failure.
    static Node* Instantiate(std::string_view path, std::string_view name, Node* parent);
    // Forgets every kept template.
    static void ClearCache();
};

}  // namespace engine
