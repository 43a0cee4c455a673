/*
 * Creates a host by its exact, case-sensitive name. The destructor empties the shared method table
 * because lambdas registered there hold a pointer to the host.
 */
#include "host/Host.h"

#include "engine/platform/Log.h"
#include "game/bridge/HostMethods.h"
#include "host/DemoHost.h"
#include "host/NoneHost.h"

namespace host {

Host::~Host() {
    HostMethods::getInstance()->clear();
}

std::unique_ptr<Host> createHost(const std::string& name) {
    if (name == "none")
        return std::make_unique<NoneHost>();
    if (name == "demo")
        return std::make_unique<DemoHost>();
    engine::logf(engine::LogLevel::Error, "Host", "unknown host \"%s\" (use none or demo)",
                 name.c_str());
    return nullptr;
}

}  // namespace host
