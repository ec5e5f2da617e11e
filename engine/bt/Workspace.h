#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/bt/AgentType.h"

namespace engine {
namespace bt {

class Agent;
class TreeDefinition;

// Declares agent types, their members and instance names to the workspace. load() runs when the
// workspace first needs its types (or at once when it already did); unLoad() when it is cleaned up.
class Loader {
public:
    virtual ~Loader() = default;
    virtual bool load() = 0;
    virtual bool unLoad() = 0;
};

// The behaviour-tree workspace: where tree files are found, the registered agent types, the
// instance names and the trees read so far. One per process; engine thread only.
//
// Trees are XML files (schema in engine/docs/behaviour-trees.md) named after the tree, with the
// extension ".xml", in the folder given by the file path. A path beginning with "assets:/" names
// a folder of the app package ("assets:/res" is "assets/res/"); other paths go through the file
// utilities as they are.
class Workspace {
public:
    enum class FileFormat { XML };

    static Workspace* getInstance();
    // Adds a loader (not owned); safe from static initialisers. Adding one twice does nothing.
    static void installLoader(Loader* loader);
    static void uninstallLoader(Loader* loader);

    // --- settings ------------------------------------------------------------------------------
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const { return _filePath; }
    // The meta file (in the meta folder, inside the file path) lists the types and members the trees
    // were written against; each one that is not registered gets a log line when the first tree
    // is read. Optional.
    void setMetaFolder(const std::string& folder) { _metaFolder = folder; }
    const std::string& getMetaFolder() const { return _metaFolder; }
    void setMetaFile(const std::string& fileName) { _metaFile = fileName; }
    const std::string& getMetaFile() const { return _metaFile; }
    void setFileFormat(FileFormat format) { _fileFormat = format; }
    FileFormat getFileFormat() const { return _fileFormat; }
    // While false, Agent::btexec() runs nothing (default true).
    void setExecAgents(bool exec) { _execAgents = exec; }
    bool isExecAgents() const { return _execAgents; }

    // --- types ---------------------------------------------------------------------------------
    // The type of that name, made (deriving from `baseName`) when new; nullptr when the base is
    // unknown. The type "Agent" always exists and has the static method LogMessage(string).
    AgentType* registerType(const std::string& name, const std::string& baseName = "Agent");
    bool isTypeRegistered(const std::string& name);
    // False for "Agent" and unknown names. Trees read before keep what they resolved.
    bool unregisterType(const std::string& name);
    std::shared_ptr<const AgentType> findType(const std::string& name);

    // --- instance names ------------------------------------------------------------------------
    // Declares a name trees may use for an agent of the type ("Self" always means the agent that
    // runs the tree; declaring it tells trees without an agent type which type that is).
    bool registerInstanceName(const std::string& name, const std::string& typeName);
    bool isInstanceNameRegistered(const std::string& name);
    bool unregisterInstanceName(const std::string& name);
    // The registered type name of an instance name, "" when unknown.
    std::string getInstanceType(const std::string& name);
    // Binds an agent of the declared type (or a type derived from it) to the name; false otherwise.
    bool bindInstance(const std::string& name, Agent* agent);
    bool unbindInstance(const std::string& name);
    Agent* getBoundInstance(const std::string& name) const;
    // Unbinds the agent from every name (Agent::destroy does this).
    void unbindAgent(Agent* agent);

    // --- trees ---------------------------------------------------------------------------------
    // The tree of that name, read and checked on first use; nullptr and a log line on failure.
    std::shared_ptr<const TreeDefinition> loadTree(const std::string& treeName);
    // Forgets the trees read so far (agents keep the ones they loaded).
    void unloadTrees();
    // The file a tree is read from.
    std::string treeFilePath(const std::string& treeName) const;

    // Runs every loader's unLoad(), forgets types, instance names, bindings and trees and restores
    // the settings; the loaders run load() again on the next use.
    void cleanup();

private:
    Workspace();
    void ensureLoaded();
    void registerBuiltins();
    void checkMeta();
    std::string folder() const;

    std::string _filePath;
    std::string _metaFolder;
    std::string _metaFile;
    FileFormat _fileFormat = FileFormat::XML;
    bool _execAgents = true;
    bool _loaded = false;
    bool _loading = false;
    bool _metaChecked = false;
    std::vector<Loader*> _loaders;
    std::map<std::string, std::shared_ptr<AgentType>> _types;
    std::map<std::string, std::string> _instanceTypes;
    std::map<std::string, Agent*> _bindings;
    std::map<std::string, std::shared_ptr<const TreeDefinition>> _trees;
};

}  // namespace bt
}  // namespace engine
