#pragma once
#include "engine/base/EventListener.h"
