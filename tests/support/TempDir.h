// TempDir: a fresh folder under the system's temporary folder, removed with its contents
// when the object goes out of scope. path() ends with '/'.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};
