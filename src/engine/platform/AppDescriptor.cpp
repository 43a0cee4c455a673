/*
 * Keeps one descriptor for the whole process, built with its default fields on first use and
 * overwritten by copy.
 */
#include "engine/platform/AppDescriptor.h"

namespace engine {
namespace {

AppDescriptor& current() {
    static AppDescriptor s_descriptor;
    return s_descriptor;
}

}  // namespace

void setAppDescriptor(const AppDescriptor& descriptor) {
    current() = descriptor;
}

const AppDescriptor& appDescriptor() {
    return current();
}

}  // namespace engine
