// FocusRoute: a node whose controls are not walked well by the nearest-that-way search says
// itself where the arrows go among them.
//
// The level map is one: its stones lie along a winding path under fixed header and side
// buttons, so "the nearest control below" can skip levels or jump from the header to a
// corner. FocusNavigator asks the nearest FocusRoute among the focused control's ancestors
// first, and asks one for the first focus; a route answers only for its own controls (a
// dialog shown inside the node is left to the search).
#pragma once

#include <vector>

#include "engine/event/Event.h"

namespace engine {

class Widget;

class FocusRoute {
public:
    virtual ~FocusRoute() = default;
    // Where `arrow` takes the focus from `from`: one of `candidates`, `from` itself to stay,
    // or null to leave it to the nearest-that-way search.
    virtual Widget* routeFocus(Widget* from, KeyCode arrow,
                               const std::vector<Widget*>& candidates) = 0;
    // The control the first key focuses while nothing has the focus, or null for the
    // default (a dialog's main action, else the control nearest the top left).
    virtual Widget* firstFocus(const std::vector<Widget*>& candidates) {
        (void)candidates;
        return nullptr;
    }
};

}  // namespace engine
