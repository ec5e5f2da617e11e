#pragma once

#include <cstddef>

#include "engine/base/Value.h"

namespace engine {

// Parses an XML property list; the root dict or array goes to `out`. False when the text is not
// a property list.
bool parsePropertyList(const char* text, size_t size, Value* out);

}  // namespace engine
