#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Node;
class Component;

// Turns one node description of a layout file into a detached node tree (the format is in
// docs/layouts.md). The whole tree is built first, then every component reads its properties, so node
// references by path resolve anywhere in the tree. Problems are logged naming the file and the node, and
// everything else still loads.
class LayoutLoader {
public:
    // Null (logged) only when the description is not a node; defaultName names a node that gives none.
    static std::unique_ptr<Node> Build(const nlohmann::json& description, const std::string& file,
                                       const std::string& defaultName);

private:
    struct PendingRead {
        Component* component;
        const nlohmann::json* properties;
    };

    explicit LayoutLoader(std::string file);
    // The node a description starts from: a copy of its template, or a new node. parentPath names it in
    // messages, since it has no parent yet.
    std::unique_ptr<Node> MakeNode(const nlohmann::json& description, const std::string& defaultName,
                                   const std::string& parentPath);
    void Fill(Node& node, const nlohmann::json& description);
    void AddComponents(Node& node, const nlohmann::json& list);
    void AddChildren(Node& node, const nlohmann::json& list);
    // The first of a template copy's children that a description names, taken out of the list; or null.
    static Node* TakeInherited(std::vector<Node*>& inherited, const nlohmann::json& description);
    std::unique_ptr<Node> InstanceOf(const nlohmann::json& reference, const std::string& path);
    void ReadAllProperties(const Node& root);
    void ReadProperties(const PendingRead& pending, const Node& root);
    void NodeError(const Node& node, std::string_view message) const;
    void PathError(const std::string& path, std::string_view message) const;

    std::string file_;
    const Node* root_ = nullptr;
    std::vector<PendingRead> pending_;
};

}  // namespace engine
