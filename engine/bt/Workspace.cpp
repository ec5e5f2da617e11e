/*
 * Keeps the registry that behaviour trees are resolved against: agent types with their base
 * chains, instance names with their bound agents, and parsed trees cached by name. Installed
 * loaders declare types lazily, when a type or instance lookup or loadTree first reaches
 * ensureLoaded. loadTree then checks the meta file and parses the tree's XML against those types.
 * Loaders and agents are held as plain pointers, so they must be uninstalled or unbound before
 * they are destroyed; types and trees are shared and can outlive their entries here.
 */
#include "engine/bt/Workspace.h"

#include <tinyxml2.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/bt/Agent.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace bt {

namespace {

// The text goes in as an argument, not as the format, so a percent sign in it is printed
// literally.
void logMessage(std::string text) {
    log("%s", text.c_str());
}

// An array rather than a pointer, because folder() takes the prefix length from sizeof, less one
// for the terminator.
const char kPackagePrefix[] = "assets:/";

}  // namespace

// --- agent types -------------------------------------------------------------------------------

AgentType::AgentType(std::string name, std::shared_ptr<const AgentType> base)
    : _name(std::move(name)), _base(std::move(base)) {}

bool AgentType::isA(const std::string& typeName) const {
    for (const AgentType* t = this; t; t = t->_base.get())
        if (t->_name == typeName) return true;
    return false;
}

// Searches from the derived type towards the root, so a property declared in a derived type hides
// one of the same name in its base. Methods and events are looked up in the same way.
std::shared_ptr<const PropertyInfo> AgentType::findProperty(const std::string& name) const {
    for (const AgentType* t = this; t; t = t->_base.get()) {
        auto it = t->_properties.find(name);
        if (it != t->_properties.end()) return it->second;
    }
    return nullptr;
}

std::shared_ptr<const MethodInfo> AgentType::findMethod(const std::string& name) const {
    for (const AgentType* t = this; t; t = t->_base.get()) {
        auto it = t->_methods.find(name);
        if (it != t->_methods.end()) return it->second;
    }
    return nullptr;
}

std::shared_ptr<const EventInfo> AgentType::findEvent(const std::string& name) const {
    for (const AgentType* t = this; t; t = t->_base.get()) {
        auto it = t->_events.find(name);
        if (it != t->_events.end()) return it->second;
    }
    return nullptr;
}

bool AgentType::hasMember(const std::string& name) const {
    return findProperty(name) || findMethod(name) || findEvent(name);
}

// --- workspace ---------------------------------------------------------------------------------

Workspace* Workspace::getInstance() {
    // Created on first use and never deleted, so it stays usable while other static objects are
    // being destroyed.
    static Workspace* instance = new Workspace();
    return instance;
}

Workspace::Workspace() {
    registerBuiltins();
}

void Workspace::registerBuiltins() {
    auto agent = std::make_shared<AgentType>("Agent", nullptr);
    agent->addStaticMethod("LogMessage", &logMessage);
    _types["Agent"] = agent;
}

// Null and already installed loaders are ignored. One that arrives after the initial load is run
// at once, since ensureLoaded will not go through the list again.
void Workspace::installLoader(Loader* loader) {
    Workspace* ws = getInstance();
    if (!loader || std::find(ws->_loaders.begin(), ws->_loaders.end(), loader) != ws->_loaders.end()) return;
    ws->_loaders.push_back(loader);
    if (ws->_loaded) loader->load();
}

// Does not call unLoad, so types the loader has registered stay in place.
void Workspace::uninstallLoader(Loader* loader) {
    Workspace* ws = getInstance();
    ws->_loaders.erase(std::remove(ws->_loaders.begin(), ws->_loaders.end(), loader), ws->_loaders.end());
}

void Workspace::ensureLoaded() {
    // The _loading flag stops recursion: a loader that looks up a type while declaring its own
    // comes back here and must return at once.
    if (_loaded || _loading) return;
    _loading = true;
    // Iterates over a copy because load() may install or uninstall loaders, which would invalidate
    // iterators into _loaders.
    std::vector<Loader*> loaders = _loaders;
    for (Loader* loader : loaders)
        if (!loader->load()) log("behaviour trees: a loader failed to declare its types");
    _loading = false;
    _loaded = true;
}

void Workspace::setFilePath(const std::string& path) {
    if (path == _filePath) return;
    _filePath = path;
    // The meta file is located relative to this path, so a new path calls for a new check.
    _metaChecked = false;
}

// Yields either an empty string or a path ending in a slash, so callers can append a name
// directly. With a resource root of "res/", "assets:/bt" becomes "res/bt/".
std::string Workspace::folder() const {
    std::string path = _filePath;
    if (path.compare(0, sizeof kPackagePrefix - 1, kPackagePrefix) == 0)
        path = FileUtils::getDefaultResourceRootPath() + path.substr(sizeof kPackagePrefix - 1);
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string Workspace::treeFilePath(const std::string& treeName) const {
    return folder() + treeName + ".xml";
}

// The base must be registered first. A name that already exists returns the existing type,
// whatever base is passed. The registry owns the result, so the plain pointer should not be kept
// beyond unregisterType or cleanup.
AgentType* Workspace::registerType(const std::string& name, const std::string& baseName) {
    auto it = _types.find(name);
    if (it != _types.end()) return it->second.get();
    auto base = _types.find(baseName);
    if (name.empty() || base == _types.end()) {
        log("behaviour trees: cannot register type \"%s\" over unknown \"%s\"", name.c_str(),
            baseName.c_str());
        return nullptr;
    }
    auto type = std::make_shared<AgentType>(name, base->second);
    _types[name] = type;
    return type.get();
}

bool Workspace::isTypeRegistered(const std::string& name) {
    ensureLoaded();
    return _types.count(name) != 0;
}

bool Workspace::unregisterType(const std::string& name) {
    // "Agent" is the built-in root that other types derive from, so it cannot be removed.
    if (name == "Agent") return false;
    return _types.erase(name) != 0;
}

std::shared_ptr<const AgentType> Workspace::findType(const std::string& name) {
    ensureLoaded();
    auto it = _types.find(name);
    return it == _types.end() ? nullptr : it->second;
}

// The first registration of a name wins. The type name is not checked here; bindInstance compares
// it with the agent's type.
bool Workspace::registerInstanceName(const std::string& name, const std::string& typeName) {
    if (name.empty() || _instanceTypes.count(name)) return false;
    _instanceTypes[name] = typeName;
    return true;
}

bool Workspace::isInstanceNameRegistered(const std::string& name) {
    ensureLoaded();
    return _instanceTypes.count(name) != 0;
}

bool Workspace::unregisterInstanceName(const std::string& name) {
    // The binding goes too, so no agent stays reachable under a name that is no longer registered.
    _bindings.erase(name);
    return _instanceTypes.erase(name) != 0;
}

std::string Workspace::getInstanceType(const std::string& name) {
    ensureLoaded();
    auto it = _instanceTypes.find(name);
    return it == _instanceTypes.end() ? std::string() : it->second;
}

// The agent's type must be the one declared for the name or derive from it: a name declared as
// "Agent" accepts any registered type built on it. Binding a name again replaces the earlier
// agent.
bool Workspace::bindInstance(const std::string& name, Agent* agent) {
    if (!agent) return false;
    std::string typeName = getInstanceType(name);
    std::shared_ptr<const AgentType> type = findType(agent->getClassTypeName());
    if (typeName.empty() || !type || !type->isA(typeName)) {
        log("behaviour trees: cannot bind a %s as \"%s\"", agent->getClassTypeName(), name.c_str());
        return false;
    }
    _bindings[name] = agent;
    return true;
}

bool Workspace::unbindInstance(const std::string& name) {
    return _bindings.erase(name) != 0;
}

Agent* Workspace::getBoundInstance(const std::string& name) const {
    auto it = _bindings.find(name);
    return it == _bindings.end() ? nullptr : it->second;
}

// One agent may be bound under several names, so the whole map is scanned; erase returns the next
// valid iterator.
void Workspace::unbindAgent(Agent* agent) {
    for (auto it = _bindings.begin(); it != _bindings.end();)
        it = it->second == agent ? _bindings.erase(it) : std::next(it);
}

// Only reports mismatches between the meta file and the registered types; nothing here stops a
// tree from loading.
void Workspace::checkMeta() {
    if (_metaChecked || _metaFile.empty()) return;
    // Set before the work starts, so a missing or malformed file is logged once rather than on
    // each loadTree.
    _metaChecked = true;
    std::string path = folder() + _metaFolder;
    if (!_metaFolder.empty() && path.back() != '/') path += '/';
    path += _metaFile;
    FileUtils* files = FileUtils::getInstance();
    if (files->findFullPath(path).empty()) {
        log("behaviour trees: meta file %s not found", path.c_str());
        return;
    }
    std::string text = files->getStringFromFile(path);
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    // The order matters: the root element is fetched only after a successful parse, and its name
    // is read only when it is not null.
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || !(root = doc.RootElement()) ||
        std::string(root->Name()) != "meta") {
        log("behaviour trees: meta file %s is not a <meta> document", path.c_str());
        return;
    }
    for (const tinyxml2::XMLElement* t = root->FirstChildElement("type"); t;
         t = t->NextSiblingElement("type")) {
        const char* name = t->Attribute("name");
        // registerType refuses empty names, so a missing attribute finds no type and is skipped;
        // `name` is therefore not null in the member loop.
        std::shared_ptr<const AgentType> type = findType(name ? name : "");
        if (!type) {
            log("behaviour trees: meta file %s: type \"%s\" is not registered", path.c_str(),
                name ? name : "");
            continue;
        }
        for (const tinyxml2::XMLElement* m = t->FirstChildElement("member"); m;
             m = m->NextSiblingElement("member")) {
            const char* member = m->Attribute("name");
            if (!type->hasMember(member ? member : ""))
                log("behaviour trees: meta file %s: type \"%s\" has no member \"%s\"", path.c_str(), name,
                    member ? member : "");
        }
    }
}

// Types must be loaded first, since both the meta check and the parser look them up. A cached tree
// is returned without touching the file again. Failures are not cached, so a later call retries.
std::shared_ptr<const TreeDefinition> Workspace::loadTree(const std::string& treeName) {
    ensureLoaded();
    checkMeta();
    auto it = _trees.find(treeName);
    if (it != _trees.end()) return it->second;
    std::string path = treeFilePath(treeName);
    FileUtils* files = FileUtils::getInstance();
    if (treeName.empty() || files->findFullPath(path).empty()) {
        log("behaviour tree %s: file %s not found", treeName.c_str(), path.c_str());
        return nullptr;
    }
    std::shared_ptr<const TreeDefinition> tree =
        TreeDefinition::parse(files->getStringFromFile(path), treeName, path, *this);
    if (tree) _trees[treeName] = tree;
    return tree;
}

// Running trees hold their own shared definition and carry on with it; the next loadTree reads the
// file anew.
void Workspace::unloadTrees() {
    _trees.clear();
}

// Returns the workspace to its initial state but keeps the loaders installed, so the next lookup
// runs them again.
void Workspace::cleanup() {
    std::vector<Loader*> loaders = _loaders;
    // unLoad runs before the maps are cleared, so loaders can still find and unregister their
    // types, and only if they were loaded. The copy lets them uninstall themselves meanwhile.
    if (_loaded)
        for (Loader* loader : loaders) loader->unLoad();
    _types.clear();
    registerBuiltins();
    _instanceTypes.clear();
    _bindings.clear();
    _trees.clear();
    _filePath.clear();
    _metaFolder.clear();
    _metaFile.clear();
    _fileFormat = FileFormat::XML;
    _execAgents = true;
    // Cleared only after the unLoad calls, because a lookup made inside one would otherwise start
    // loading again.
    _loaded = false;
    _metaChecked = false;
}

}  // namespace bt
}  // namespace engine
