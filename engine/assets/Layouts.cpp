/*
 * Builds scene layouts and templates from the JSON documents that Assets provides. Load makes a
 * fresh tree on each call; Template builds a tree once, keeps it in a shared cache and gives out a
 * pointer to it, and Instantiate copies that tree. LayoutLoader::Build can call back into Template
 * for nested templates, so one build may add to the cache while another is under way. The cache
 * has no lock.
 */
#include "engine/assets/Layouts.h"

#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/LayoutLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Holding the document also keeps its address from being reused, so the pointer comparison in
// Template can tell a new document from the old one.
struct KeptTemplate {
    // The document the tree was built from; a document read again means the tree is out of date.
    std::shared_ptr<const nlohmann::json> document;
    std::unique_ptr<Node> tree;
};

struct TemplateCache {
    std::map<std::string, KeptTemplate, std::less<>> kept;
    // Templates being built, to refuse one that contains itself.
    std::set<std::string, std::less<>> building;
};

TemplateCache& Cache() {
    static TemplateCache cache;
    return cache;
}

// The file's name without its folders and extension.
std::string Stem(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // "layouts/main.menu.json" gives "main.menu"; with no dot, rfind returns npos and the whole
    // name is kept.
    return std::string(name.substr(0, name.rfind('.')));
}

std::unique_ptr<Node> BuildTemplate(const nlohmann::json& document, const std::string& file,
                                    const std::string& name) {
    auto templates = document.find("templates");
    auto description = templates == document.end() ? templates : templates->find(name);
    if (templates == document.end() || description == templates->end()) {
        Log::Error("Layout " + file + " has no template \"" + name + "\"");
        return nullptr;
    }
    return LayoutLoader::Build(*description, file, name);
}

}  // namespace

std::unique_ptr<Node> Layouts::Load(std::string_view path) {
    auto document = Assets::LayoutDocument(path);
    if (!document) return nullptr;
    auto root = document->find("root");
    if (root == document->end()) {
        Log::Error("Layout " + std::string(path) + " has no \"root\"");
        return nullptr;
    }
    return LayoutLoader::Build(*root, std::string(path), Stem(path));
}

const Node* Layouts::Template(std::string_view path, std::string_view name) {
    auto document = Assets::LayoutDocument(path);
    if (!document) return nullptr;
    auto& cache = Cache();
    std::string key = std::string(path) + "#" + std::string(name);
    if (auto found = cache.kept.find(key); found != cache.kept.end() && found->second.document == document)
        return found->second.tree.get();
    // If A contains B and B contains A, the inner request for A stops here, and B gets a plain
    // node in its place.
    if (cache.building.contains(key)) {
        Log::Error("Layout " + std::string(path) + ": the template \"" + std::string(name) +
                   "\" contains itself");
        return nullptr;
    }
    cache.building.insert(key);
    std::unique_ptr<Node> tree = BuildTemplate(*document, std::string(path), std::string(name));
    // Erased before the null check, so a failed template can be tried again later.
    cache.building.erase(key);
    if (!tree) return nullptr;
    KeptTemplate& kept = cache.kept[key];
    // Replacing an out-of-date entry destroys its old tree, and pointers handed out earlier end
    // with it.
    kept = {std::move(document), std::move(tree)};
    return kept.tree.get();
}

Node* Layouts::Instantiate(std::string_view path, std::string_view name, Node* parent) {
    const Node* original = Template(path, name);
    if (!original) return nullptr;
    if (!parent && !Scene::Current()) {
        Log::Error("Layout " + std::string(path) + ": the template \"" + std::string(name) +
                   "\" needs a parent outside a scene");
        return nullptr;
    }
    // The qualifier is needed: the member function of the same name hides the free one.
    return engine::Instantiate(*original, parent);
}

void Layouts::ClearCache() {
    // Trees are released outside the map: a component's destructor must not find it half cleared.
    std::map<std::string, KeptTemplate, std::less<>> released;
    released.swap(Cache().kept);
}

}  // namespace engine
