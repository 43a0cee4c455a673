// pro::ScaledLayer: keeps layouts undistorted when the window's shape differs from 720 × 1280.
//
// The director stretches the design area to the whole window on both axes independently
// (exact fit). On a window of another aspect ratio everything would look squashed, so
// screens add their parts through addChildLayout (a container that undoes the stretch and
// can glue the part to an edge), correct single nodes with adjustNodeScale, and attach
// full-screen layouts with addRootChild (shrunk on the long axis and centred).
//
// The screen metrics are statics computed the first time they are needed, from the
// director's real frame size (the window's pixels), and kept while that size stays; when a
// desktop window is resized, screens and dialogs built afterwards use the new shape (those
// already built keep theirs). Metrics given explicitly (initValues(screen, design)) stay
// until resetValues().
#pragma once

#include "engine/core/Scene.h"
#include "engine/core/Types.h"

namespace pro {

enum class ScaleMode : int {
    None = 0,  // stretched with the screen
    Fit = 1,   // uniform with the smaller screen scale: shrinks on the long axis
    Fill = 2,  // uniform with the larger screen scale: grows on the short axis
};

enum class VerticalAnchor : int {
    None = 0,    // the design y stretches with the screen
    Top = 1,     // keeps its distance from the top edge, scaled uniformly
    Bottom = 2,  // keeps its distance from the bottom edge, scaled uniformly
};

enum class HorizontalAnchor : int {
    None = 0,
    Right = 1,  // keeps its distance from the right edge, scaled uniformly
    Left = 2,   // keeps its distance from the left edge, scaled uniformly
};

class ScaledLayer : public engine::Layer {
public:
    static ScaledLayer* create();
    bool init() override;

    // Computes the metrics from the director's frame size unless they are computed already
    // for that size.
    static void initValues();
    // Computes them from explicit sizes (a host that knows its surface, tests).
    static void initValues(const engine::Size& screenSize, const engine::Size& designSize);
    static void resetValues();

    // Adds `node` inside a new container that undoes the stretch for `mode`, placed at `p`
    // moved by the anchors, at z-order `z`. Nothing happens for a null node.
    void addChildLayout(engine::Node* node, ScaleMode mode, const engine::Vec2& p,
                        VerticalAnchor va, HorizontalAnchor ha, int z);
    // Corrects the node's own scale for `mode`; nothing for a null node.
    static void adjustNodeScale(engine::Node* node, ScaleMode mode);

    static engine::Size _screenSize;
    static engine::Size _designSize;
    static float _scaleX;
    static float _scaleY;
    static float _rateYX;  // _scaleY / _scaleX; 0 = not computed yet, 1 = the design's shape
};

}  // namespace pro

// Adds a full-screen layout (designed at 720 × 1280) to a scene or dialog: shrunk on the
// long axis of the screen and centred on it.
void addRootChild(engine::Node* parent, engine::Node* child);
