// FileUtils: where the game's files are and how they are read.
//
// Relative names ("levels.txt", "images/game/rock1.png") are looked up in the search
// paths in order; the asset folder is the first search path. Absolute names are used as
// they are. The writable folder holds the settings store, logs and downloads.
// One instance per process (getInstance); tests may reset it with destroyInstance().
//
// A name once found is remembered with its full path (a level asks for the same sounds,
// fonts and effects hundreds of times; each look-up was a stat per search path). Only names
// found are remembered, so a file that appears later is found then; changing the search
// paths, or writing, renaming or removing through FileUtils, forgets them all. A remembered
// file removed behind FileUtils' back reads as missing, as before (every read checks it).
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Search paths, made absolute, each ending with '/'. The first match wins.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The full path of an existing file or folder, or "" when it is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;
    // The files of `folder` ("texts") whose names end in `suffix` (".txt"), over every
    // search path (a name found twice counts once), as names the search finds
    // ("texts/English.txt"), sorted.
    std::vector<std::string> listFiles(const std::string& folder, const std::string& suffix) const;

    // Whole-file reads; a missing or unreadable file gives empty data.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& name) const;

    // Writes a whole file (creating its folder); false when the disk refuses.
    bool writeDataToFile(const std::vector<std::uint8_t>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;
    // Replaces the file at `path` with `text` as one step: written beside it, flushed to the
    // disk and renamed over it, so the old file stays whole until the new one is. False,
    // with the system's reason in `why`, when that fails (the old file is then untouched).
    bool replaceFile(const std::string& path, const std::string& text, std::string* why) const;

    // The writable folder, ending with '/'; created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    bool createDirectory(const std::string& path) const;  // with parents; true if it exists
    bool removeFile(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;  // with contents
    bool renameFile(const std::string& from, const std::string& to) const;

    // The asset folder: `override` when given, else "assets" next to the binary (or up to
    // three levels up: a build folder), else the installed folder below the binary's prefix,
    // else the configured prefix's, else the source tree's (all three from the AppDescriptor).
    // "" when none exists.
    static std::string findAssetFolder(const std::string& override, const std::string& argv0);
    // The default writable folder: $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>, with
    // the application's folder name (AppDescriptor).
    static std::string defaultWritablePath();

private:
    FileUtils();
    static std::string withSlash(const std::string& path);
    // `path` made absolute against the working folder, ending with '/' (search paths and the
    // writable folder are kept so: names found through them are full paths, never joined
    // with a search path a second time).
    static std::string absoluteFolder(const std::string& path);
    // Forgets every remembered name (the files or the search paths changed).
    void forgetResolved() const;

    std::vector<std::string> _searchPaths;
    // Names found, with their full paths; the decoding thread resolves names too.
    mutable std::mutex _resolvedMutex;
    mutable std::unordered_map<std::string, std::string> _resolved;
    std::string _writablePath;
    // Folders already reported as impossible: every getWritablePath() tries again, and the
    // writable folder is asked for by each part of the game that writes (the unpacking
    // threads too).
    mutable std::mutex _reportedMutex;
    mutable std::set<std::string> _reportedFolders;
    static FileUtils* _instance;
};

}  // namespace engine
