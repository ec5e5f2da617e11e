#pragma once

#include <string>

#include "framework/QCoreLayer.h"

// A scene-file screen that stands as a button inside a larger screen, with up to three icon
// sprites (members "icon1", "icon2", "icon3" of its own file) whose frame changes together.
class PzCoreButton : public QCoreLayer {
public:
    static PzCoreButton* create();

    // Sets the frame of each icon sprite that the file has; a name without a frame or picture
    // leaves them as they are.
    virtual void setBtnIcon(const std::string& frameName);

    std::string iconNames[3] = {"icon1", "icon2", "icon3"};

protected:
    PzCoreButton() = default;
};

// Scene-file loader of "PzCoreButton".
using PzCoreButtonLoader = QLayerLoader<PzCoreButton>;
