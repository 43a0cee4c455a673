/*
 * Stores host methods in one map keyed by class path, name and signature, with a variant holding
 * the differently typed functions. The typed add functions funnel into add(), and find() takes the
 * matching type out again. The registry is created on first use and is empty until a host fills
 * it.
 */
#include "game/bridge/HostMethods.h"

#include <utility>

HostMethods* HostMethods::_instance = nullptr;

HostMethods* HostMethods::getInstance() {
    if (!_instance)
        _instance = new HostMethods();
    return _instance;
}

// Pointers from getInstance() are invalid afterwards; the next getInstance() starts with an empty
// registry.
void HostMethods::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

// The signature becomes a std::string in the key, so it is compared by content, not by pointer.
// Assignment through operator[] is what makes a later registration replace an earlier one.
void HostMethods::add(const std::string& classPath, const std::string& name, const char* signature,
                      Method method) {
    _methods[Key{classPath, name, signature}] = std::move(method);
}

// Removes a single overload: erasing "(F)V" leaves "(FI)V" under the same name. A key that is not
// present is ignored.
void HostMethods::remove(const std::string& classPath, const std::string& name,
                         const std::string& signature) {
    _methods.erase(Key{classPath, name, signature});
}

// Each wrapper ties one function type to one signature, which find() relies on when it asks the
// variant for that type. An empty fn is still stored and counted by size(), but callers see it as
// not found.
void HostMethods::addVoid(const std::string& c, const std::string& n, VoidMethod fn) {
    add(c, n, HostSignature::kVoid, std::move(fn));
}
void HostMethods::addInt(const std::string& c, const std::string& n, IntMethod fn) {
    add(c, n, HostSignature::kInt, std::move(fn));
}
void HostMethods::addString(const std::string& c, const std::string& n, StringMethod fn) {
    add(c, n, HostSignature::kString, std::move(fn));
}
void HostMethods::addBool(const std::string& c, const std::string& n, BoolMethod fn) {
    add(c, n, HostSignature::kBool, std::move(fn));
}
void HostMethods::addVoidString(const std::string& c, const std::string& n, VoidStringMethod fn) {
    add(c, n, HostSignature::kVoidString, std::move(fn));
}
void HostMethods::addVoidStringInt(const std::string& c, const std::string& n,
                                   VoidStringIntMethod fn) {
    add(c, n, HostSignature::kVoidStringInt, std::move(fn));
}
void HostMethods::addVoidInt(const std::string& c, const std::string& n, VoidIntMethod fn) {
    add(c, n, HostSignature::kVoidInt, std::move(fn));
}
void HostMethods::addVoidFloat(const std::string& c, const std::string& n, VoidFloatMethod fn) {
    add(c, n, HostSignature::kVoidFloat, std::move(fn));
}
void HostMethods::addVoidFloatInt(const std::string& c, const std::string& n,
                                  VoidFloatIntMethod fn) {
    add(c, n, HostSignature::kVoidFloatInt, std::move(fn));
}
void HostMethods::addVoidIntInt(const std::string& c, const std::string& n, VoidIntIntMethod fn) {
    add(c, n, HostSignature::kVoidIntInt, std::move(fn));
}
