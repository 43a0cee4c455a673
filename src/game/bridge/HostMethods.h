// HostMethods: the host application's static methods, looked up by class path, method name
// and signature, the way JNI finds a Java static method.
//
// On the phone the game calls into its Android host through JNI. On the desktop a host
// (src/host: NoneHost, DemoHost, or a test's double) fills this registry instead, one entry per
// method it offers, under the same class paths, names and JNI signatures:
//   HostMethods::getInstance()->addBool(GGBridge::kAdsControllerClass, "hasInterstitial",
//                                       [] { return true; });
// The game never calls the registry directly: GGBridge goes through the ten call functions of
// HostCalls.h. Overloads are separate entries ("(F)V" and "(FI)V" are two methods). Main
// thread only, like every host call.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <variant>

namespace HostSignature {
inline constexpr const char* kVoid = "()V";
inline constexpr const char* kInt = "()I";
inline constexpr const char* kString = "()Ljava/lang/String;";
inline constexpr const char* kBool = "()Z";
inline constexpr const char* kVoidString = "(Ljava/lang/String;)V";
inline constexpr const char* kVoidStringInt = "(Ljava/lang/String;I)V";
inline constexpr const char* kVoidInt = "(I)V";
inline constexpr const char* kVoidFloat = "(F)V";
inline constexpr const char* kVoidFloatInt = "(FI)V";
inline constexpr const char* kVoidIntInt = "(II)V";
}  // namespace HostSignature

class HostMethods {
public:
    using VoidMethod = std::function<void()>;
    using IntMethod = std::function<int()>;
    using StringMethod = std::function<std::string()>;
    using BoolMethod = std::function<bool()>;
    using VoidStringMethod = std::function<void(const std::string&)>;
    using VoidStringIntMethod = std::function<void(const std::string&, int)>;
    using VoidIntMethod = std::function<void(int)>;
    using VoidFloatMethod = std::function<void(float)>;
    using VoidFloatIntMethod = std::function<void(float, int)>;
    using VoidIntIntMethod = std::function<void(int, int)>;

    static HostMethods* getInstance();
    // Drops every method (tests, or switching hosts).
    static void destroyInstance();

    // Registration, one function per signature; a second registration of the same class,
    // name and signature replaces the first.
    void addVoid(const std::string& classPath, const std::string& name, VoidMethod fn);
    void addInt(const std::string& classPath, const std::string& name, IntMethod fn);
    void addString(const std::string& classPath, const std::string& name, StringMethod fn);
    void addBool(const std::string& classPath, const std::string& name, BoolMethod fn);
    void addVoidString(const std::string& classPath, const std::string& name, VoidStringMethod fn);
    void addVoidStringInt(const std::string& classPath, const std::string& name,
                          VoidStringIntMethod fn);
    void addVoidInt(const std::string& classPath, const std::string& name, VoidIntMethod fn);
    void addVoidFloat(const std::string& classPath, const std::string& name, VoidFloatMethod fn);
    void addVoidFloatInt(const std::string& classPath, const std::string& name,
                         VoidFloatIntMethod fn);
    void addVoidIntInt(const std::string& classPath, const std::string& name, VoidIntIntMethod fn);

    void remove(const std::string& classPath, const std::string& name,
                const std::string& signature);
    void clear() { _methods.clear(); }
    int size() const { return int(_methods.size()); }

    // A copy of the method of that class, name and signature, or an empty function. F is the
    // std::function type that goes with the signature (VoidMethod for "()V", ...).
    template <typename F>
    F find(const std::string& classPath, const std::string& name,
           const std::string& signature) const {
        auto it = _methods.find(Key{classPath, name, signature});
        if (it == _methods.end())
            return F();
        const F* fn = std::get_if<F>(&it->second);
        return fn ? *fn : F();
    }

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    using Method = std::variant<VoidMethod, IntMethod, StringMethod, BoolMethod, VoidStringMethod,
                                VoidStringIntMethod, VoidIntMethod, VoidFloatMethod,
                                VoidFloatIntMethod, VoidIntIntMethod>;
    void add(const std::string& classPath, const std::string& name, const char* signature,
             Method method);

    std::map<Key, Method> _methods;
    static HostMethods* _instance;
};
