// LateAssets: asset files that arrive after start-up, and which of them are still missing.
//
// The web page fetches the pictures and sounds the title screen does not need in a second
// package after the first frame. That package's list is a manifest in the first one
// (kManifest, at the top of the asset folder): one asset name a line, a PNG followed by a
// tab, its width, a tab and its height, so that its textures and sprites can be made and
// measured before its pixels are there (names may hold spaces; '#' starts a comment line). Until
// arrived() those files are pending: the texture cache makes deferred textures of them from the
// manifest's sizes and decodes them only after they arrive, the GL renderer draws nothing of them
// meanwhile, and the audio engine skips their effects and starts a track asked for once it is
// there. Without a manifest (the desktop) nothing is ever pending. Main thread only.
//
//   LateAssets::getInstance()->load();      // before the first screen is built
//   LateAssets::getInstance()->setProgress(0.4f);   // the page fetches the second package
//   ...                                     // the page unpacks it
//   LateAssets::getInstance()->arrived();   // what is there now stops being pending
#pragma once

#include <map>
#include <string>

namespace engine {

class LateAssets {
public:
    static constexpr const char* kManifest = "late-assets.txt";

    static LateAssets* getInstance();
    static void destroyInstance();

    // Reads the manifest from the asset folder; false (nothing pending) when there is none.
    bool load(const std::string& manifest = kManifest);
    // Takes a manifest's text (`source` names it in log lines); a malformed line is logged
    // and left out. Replaces what was pending.
    void parse(const std::string& text, const std::string& source);
    // The second package is unpacked: every listed file that exists now stops being pending.
    // One that still does not is named in one log line and stays pending.
    void arrived();

    // How much of the second package has been fetched, 0 to 1 (the page tells it as the bytes
    // come); the title's loading bar follows it, so a slow link shows a bar that still moves.
    void setProgress(float fraction);
    float progress() const { return _progress; }

    bool hasPending() const { return !_pending.empty(); }
    size_t pendingCount() const { return _pending.size(); }
    // `name`: an asset name ("sounds/Drop.mp3") or a full path in a search path.
    bool isPending(const std::string& name) const;
    // The size the manifest gives a pending PNG; false for any other name.
    bool pendingPngSize(const std::string& name, int& width, int& height) const;

private:
    LateAssets() = default;
    struct Entry {
        int width = 0;  // 0 for a file that is not a picture
        int height = 0;
    };
    const Entry* find(const std::string& name) const;

    std::map<std::string, Entry> _pending;  // by asset name
    float _progress = 0.0f;
    static LateAssets* _instance;
};

}  // namespace engine
