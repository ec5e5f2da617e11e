#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/reader/AnimationManager.h"
#include "engine/reader/CCBMemberVariableAssigner.h"
#include "engine/reader/CCBSelectorResolver.h"
#include "engine/reader/NodeLoader.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/reader/NodeLoaderListener.h"

namespace engine {

class Node;
class SpriteFrame;

// Reads scene files (a JSON document of our own, described in engine/docs/scene-files.md) into
// node trees.
//
// Nodes are made by the loaders of the library, by their program class when it has a loader and
// otherwise by their engine class. While a file is read:
//  - each named member is offered to its target (the document root or the owner): first to the
//    target itself when it is a CCBMemberVariableAssigner, then, unless that took it, to the
//    reader's assigner; custom properties go the same way to the node that carries them;
//  - selectors of buttons, menu items and timeline callbacks resolve through their target (a
//    CCBSelectorResolver) and then through the reader's resolver;
//  - once a node and its children are read, onNodeLoaded goes to the node when it is a
//    NodeLoaderListener, otherwise to the reader's listener.
// Every document (the file and each sub-scene file) gets an AnimationManager, set as its root's
// user object once the whole tree is read; then the auto-play timelines start. Nothing is
// assigned, resolved or told before the whole tree has been built, so a file that fails leaves
// the owner untouched.
//
// With EngineConfig::getOpacityCCBEnable (getColorCCBEnable) on, every node made and every
// document root gets cascading opacity (colour).
class SceneReader : public Ref {
public:
    explicit SceneReader(NodeLoaderLibrary* library, CCBMemberVariableAssigner* memberAssigner = nullptr,
                         CCBSelectorResolver* selectorResolver = nullptr,
                         NodeLoaderListener* nodeLoaderListener = nullptr);
    ~SceneReader() override;

    // The root of the file (autoreleased), or null when the file cannot be read or is malformed
    // (logged with the file name). Percentages of the root refer to the window size. A reader
    // reads one file at a time (a read started from a callback of the same reader fails).
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner = nullptr);
    // As above; percentages of the root refer to `parentSize`.
    Node* readNodeGraphFromFile(const std::string& fileName, Ref* owner, const Size& parentSize);

    // The manager of the document last read (its root's user object), or null.
    AnimationManager* getAnimationManager() const { return _animationManager; }
    // The managers of the document last read and of its sub-scene files, by root node.
    const std::map<Node*, AnimationManager*>& getAnimationManagers() const { return _animationManagers; }

    Ref* getOwner() const { return _owner; }
    NodeLoaderLibrary* getNodeLoaderLibrary() const { return _library; }
    CCBMemberVariableAssigner* getMemberVariableAssigner() const { return _memberAssigner; }
    CCBSelectorResolver* getSelectorResolver() const { return _selectorResolver; }
    NodeLoaderListener* getNodeLoaderListener() const { return _nodeLoaderListener; }

    // Put in front of the names of the pictures, sheets, fonts and sub-scene files a scene file
    // refers to ("" by default; a folder ends with "/").
    const std::string& getRootPath() const { return _rootPath; }
    void setRootPath(const std::string& rootPath) { _rootPath = rootPath; }

    // The file being read (for messages), "" outside a read.
    const std::string& getCurrentFileName() const;

    // The frame a scene file names by sheet and frame file. With EngineConfig::getIgnoreCCBPath
    // on, or an empty sheet: the cached frame of that name, else the whole picture of the root
    // path + frame name. Otherwise: the sheet (root path + sheet, loaded once per reader) and
    // its frame of that name. When that gives no frame, the whole picture of
    // EngineConfig::getDefaultEmptyPic. Null for an empty frame name or when nothing loads.
    SpriteFrame* loadSpriteFrame(const std::string& sheet, const std::string& frameName);

private:
    struct Document;
    struct PendingNode;
    friend struct SceneReaderParser;

    // Builds the tree of a file (no assignment, resolution or notification yet); null on failure
    // with the reason logged.
    std::unique_ptr<Document> readDocument(const std::string& fileName, const Size& parentSize);
    void finishDocument(Document& document);
    void finishNode(PendingNode& pending, Document& document);
    void clearManagers();

    NodeLoaderLibrary* _library = nullptr;
    CCBMemberVariableAssigner* _memberAssigner = nullptr;
    CCBSelectorResolver* _selectorResolver = nullptr;
    NodeLoaderListener* _nodeLoaderListener = nullptr;
    Ref* _owner = nullptr;
    std::string _rootPath;
    bool _reading = false;
    std::set<std::string> _loadedSheets;
    std::vector<std::string> _fileStack;
    AnimationManager* _animationManager = nullptr;
    std::map<Node*, AnimationManager*> _animationManagers;       // retained
    std::vector<std::pair<Node*, AnimationManager*>> _finished;  // the same, in the order read
};

}  // namespace engine
