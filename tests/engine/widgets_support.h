#pragma once

#include "drawables_support.h"
#include "engine/testing/TouchInjector.h"

namespace widgets_test {

// The drawables fixture (temporary asset folder, fresh caches, a running 640 x 1136 scene) with a
// touch injector.
class WidgetsTest : public drawables_test::DrawablesTest {
protected:
    engine::TouchInjector touch;
};

}  // namespace widgets_test
