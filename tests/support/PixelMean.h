// PixelMean: the mean colour of a part of a captured frame, for tests that check what was
// drawn loosely (sampling regions, not comparing pixels).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Types.h"

struct Mean {
    double r = 0, g = 0, b = 0;
};

// The mean of `design` (a rectangle in design points, 720 × 1280, y up) in an RGBA frame of
// w × h pixels whose first row is the top one (OffscreenTarget::capture).
Mean meanOf(const std::vector<std::uint8_t>& rgba, int w, int h, engine::Rect design);
