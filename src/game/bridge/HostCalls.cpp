/*
 * Runs one host method per call in three steps: look it up by its full key, log and skip if it is
 * absent, otherwise invoke it with the arguments. All ten functions go through lookUp(), differing
 * in the function type and signature they pass. Nothing is cached, so a host registered or removed
 * between two calls takes effect at the next one.
 */
#include "game/bridge/HostCalls.h"

#include "engine/platform/Log.h"
#include "game/bridge/HostMethods.h"

namespace {

// The lookup with its failure line; JNI's own wording is not kept, the facts are.
template <typename F>
F lookUp(const char* classPath, const char* method, const char* signature) {
    // A std::string must not be built from a null pointer, so null names become empty for the
    // search, while the log line shows them as "(null)". What comes back is a copy, so the method
    // may remove its own registration while it runs.
    F fn = HostMethods::getInstance()->find<F>(classPath ? classPath : "", method ? method : "",
                                               signature);
    // An empty function means no entry, an entry holding another function type, or an entry
    // registered with an empty function. The line is logged on each failed call, not once.
    if (!fn) {
        engine::logf(engine::LogLevel::Warn, "HostBridge",
                     "static method %s.%s%s not found; the call is skipped",
                     classPath ? classPath : "(null)", method ? method : "(null)", signature);
    }
    return fn;
}

// The registered methods take a std::string reference, and converting a null pointer to one is
// undefined, so text arguments pass through here first.
const char* orEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

void callStaticVoidMethod(const char* classPath, const char* method) {
    if (auto fn = lookUp<HostMethods::VoidMethod>(classPath, method, HostSignature::kVoid))
        fn();
}

// The fallback 0 cannot be told apart from a host method that really answers 0; the log line is
// the only difference.
int callStaticIntMethod(const char* classPath, const char* method) {
    auto fn = lookUp<HostMethods::IntMethod>(classPath, method, HostSignature::kInt);
    return fn ? fn() : 0;
}

std::string callStaticStringMethod(const char* classPath, const char* method) {
    auto fn = lookUp<HostMethods::StringMethod>(classPath, method, HostSignature::kString);
    return fn ? fn() : std::string();
}

bool callStaticBoolMethodBoolean(const char* classPath, const char* method) {
    auto fn = lookUp<HostMethods::BoolMethod>(classPath, method, HostSignature::kBool);
    return fn ? fn() == true : false;
}

void callStaticVoidMethodWithString(const char* classPath, const char* method, const char* text) {
    auto fn = lookUp<HostMethods::VoidStringMethod>(classPath, method, HostSignature::kVoidString);
    if (fn)
        fn(orEmpty(text));
}

void callStaticVoidMethodWithStringAndInt(const char* classPath, const char* method,
                                          const char* text, int value) {
    // The function type and the signature must be changed together: if they disagree, find() sees
    // the wrong variant alternative and the call is skipped as if the method did not exist.
    auto fn =
        lookUp<HostMethods::VoidStringIntMethod>(classPath, method, HostSignature::kVoidStringInt);
    if (fn)
        fn(orEmpty(text), value);
}

void callStaticVoidMethodWithInt(const char* classPath, const char* method, int value) {
    auto fn = lookUp<HostMethods::VoidIntMethod>(classPath, method, HostSignature::kVoidInt);
    if (fn)
        fn(value);
}

void callStaticVoidMethodWithFloat(const char* classPath, const char* method, float value) {
    auto fn = lookUp<HostMethods::VoidFloatMethod>(classPath, method, HostSignature::kVoidFloat);
    if (fn)
        fn(value);
}

void callStaticVoidMethodWithFloatInt(const char* classPath, const char* method, float value,
                                      int value2) {
    auto fn =
        lookUp<HostMethods::VoidFloatIntMethod>(classPath, method, HostSignature::kVoidFloatInt);
    if (fn)
        fn(value, value2);
}

void callStaticVoidMethodWithIntAndInt(const char* classPath, const char* method, int value,
                                       int value2) {
    auto fn = lookUp<HostMethods::VoidIntIntMethod>(classPath, method, HostSignature::kVoidIntInt);
    if (fn)
        fn(value, value2);
}
