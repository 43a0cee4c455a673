// RectParts: a rectangle cut along the edges of other rectangles, for the GLES2 renderer's
// savings (what opaque covers leave visible of a quad, what of a quad a clip shape keeps).
//
// Rectangles are {x0, y0, x1, y1} in pixels. The parts are bands between the others' edges,
// each cut where they span it, with equal neighbouring bands joined. Every edge of a part is
// one of the inputs' coordinates, so parts and the rectangles that cut them meet without a
// gap or an overlap of pixels, and the parts of one rectangle never overlap each other.
#pragma once

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace engine {

using RectEdges = std::array<float, 4>;  // x0, y0, x1, y1

// The parts of [x0, x1] x [y0, y1] that none of `others` covers (`covered` false), or that
// one of them covers (`covered` true), appended to `out`. `Other` has members x0, y0, x1, y1.
template <class Other>
void rectangleParts(float x0, float y0, float x1, float y1, const std::vector<const Other*>& others,
                    bool covered, std::vector<RectEdges>& out) {
    std::vector<float> ys = {y0, y1};
    for (const Other* c : others) {
        if (c->y0 > y0 && c->y0 < y1)
            ys.push_back(c->y0);
        if (c->y1 > y0 && c->y1 < y1)
            ys.push_back(c->y1);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<std::pair<float, float>> spans, kept, last;
    size_t lastStart = out.size();
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const float b0 = ys[i], b1 = ys[i + 1];
        spans.clear();
        for (const Other* c : others)
            if (c->y0 <= b0 && c->y1 >= b1 && c->x1 > x0 && c->x0 < x1)
                spans.push_back({std::max(c->x0, x0), std::min(c->x1, x1)});
        std::sort(spans.begin(), spans.end());
        kept.clear();
        float x = x0;
        for (const auto& [s0, s1] : spans) {
            if (covered) {
                if (!kept.empty() && s0 <= kept.back().second)
                    kept.back().second = std::max(kept.back().second, s1);
                else
                    kept.push_back({s0, s1});
                continue;
            }
            if (s0 > x)
                kept.push_back({x, s0});
            x = std::max(x, s1);
        }
        if (!covered && x < x1)
            kept.push_back({x, x1});
        if (i > 0 && kept == last) {
            for (size_t k = lastStart; k < out.size(); ++k)
                out[k][3] = b1;  // the band below, grown
            continue;
        }
        lastStart = out.size();
        for (const auto& [s0, s1] : kept)
            out.push_back({s0, b0, s1, b1});
        last = kept;
    }
}

}  // namespace engine
