#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/ui/Control.h"

namespace engine {

// Resolves the selector names of a scene file to handlers of their target (the document root or
// the owner). A null result leaves the selector unresolved.
class CCBSelectorResolver {
public:
    virtual ~CCBSelectorResolver() = default;

    virtual SEL_MenuHandler onResolveCCBCCMenuItemSelector(Ref* target, const std::string& selectorName) {
        (void)target, (void)selectorName;
        return nullptr;
    }
    virtual extension::Control::Handler onResolveCCBCCControlSelector(Ref* target,
                                                                      const std::string& selectorName) {
        (void)target, (void)selectorName;
        return nullptr;
    }
    // Timeline callbacks; the handler gets the document root.
    virtual SEL_CallFuncN onResolveCCBCCCallFuncSelector(Ref* target, const std::string& selectorName) {
        (void)target, (void)selectorName;
        return nullptr;
    }
};

}  // namespace engine
