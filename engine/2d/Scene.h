#pragma once

#include "engine/2d/Node.h"

namespace engine {

// Root of a tree that the Director runs. Its content size is the window size.
class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);

    bool init() override;
    virtual bool initWithSize(const Size& size);
    std::string getDescription() const override;
    Scene* getScene() const override { return const_cast<Scene*>(this); }

protected:
    Scene();
    ~Scene() override;
};

}  // namespace engine
