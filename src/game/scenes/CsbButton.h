// CsbButton: an animated, clickable promotion button built from a downloaded layout package.
//
// The promotion feed unpacks each package into the writable folder as
// "<writable>/<name>/index.csb": a layout whose child "rootNode" carries the animation and,
// in its custom property, the text handed to the click listener (the store link of the
// promoted app). The button fits the animation to a target size, plays its timeline in a
// loop, clips it to the button's shape and reports clicks through _clickListener.
//
//   CsbButton* b = CsbButton::createWithCsb(entry.imageName.c_str(), size);
//   if (b) b->_clickListener = [](const std::string& link) { ... };
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Types.h"

class CsbButton : public engine::Node {
public:
    static constexpr const char* kEmptyImage = "images/ui/common/img_empty.png";

    // A new button (autoreleased), or null when the package is missing, unreadable, has
    // no "rootNode", or its name is not a plain folder name.
    static CsbButton* createWithCsb(const char* name, engine::Size target);

    // Called on a click with the package's custom property text; empty until assigned.
    std::function<void(const std::string&)> _clickListener;

    // A package name is one folder inside the writable folder: no separators, not "." or "..".
    static bool isPackageName(const char* name);

protected:
    CsbButton() = default;
};
