// Product: what the engine is told about the game this binary is (its AppDescriptor).
#pragma once

#include "engine/platform/AppDescriptor.h"

namespace app {

// Gemlore's name and version, its folders and its window's default size.
engine::AppDescriptor gemloreDescriptor();

}  // namespace app
