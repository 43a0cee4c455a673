#include "engine/render/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Image";

// Copies any SDL surface into tight RGBA8 rows (byte order R, G, B, A in memory).
bool surfaceToRGBA(SDL_Surface* surface, int& w, int& h, std::vector<uint8_t>& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba)
        return false;
    w = rgba->w;
    h = rgba->h;
    out.resize(size_t(w) * size_t(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        std::memcpy(out.data() + size_t(y) * size_t(w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// SDL_image reads TIFF through libtiff's RGBA interface, which hands back colours already
// multiplied by alpha (straight-alpha files included).
bool isTiff(const uint8_t* data, size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

}  // namespace

bool Image::initWithFile(const std::string& name, bool premultiplied) {
    std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(name);
    if (data.empty()) {
        logf(LogLevel::Warn, kTag, "%s: file missing or empty", name.c_str());
        return false;
    }
    return initWithEncodedData(data.data(), data.size(), name, premultiplied);
}

bool Image::initWithEncodedData(const uint8_t* data, size_t size, const std::string& nameForLog,
                                bool premultiplied) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        logf(LogLevel::Warn, kTag, "%s: cannot decode image (%s)", nameForLog.c_str(),
             IMG_GetError());
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    bool ok = surfaceToRGBA(surface, w, h, pixels);
    SDL_FreeSurface(surface);
    if (!ok || w <= 0 || h <= 0) {
        logf(LogLevel::Warn, kTag, "%s: cannot convert image to RGBA", nameForLog.c_str());
        return false;
    }
    initWithRGBA(w, h, std::move(pixels), premultiplied || isTiff(data, size));
    return true;
}

void Image::initWithRGBA(int width, int height, std::vector<uint8_t> pixels, bool premultiplied) {
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    if (!premultiplied)
        premultiply(_pixels);
}

void Image::premultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        if (a == 255)
            continue;
        rgba[i] = uint8_t((rgba[i] * a + 127) / 255);
        rgba[i + 1] = uint8_t((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = uint8_t((rgba[i + 2] * a + 127) / 255);
    }
}

bool Image::savePNG(const std::string& path, int width, int height, const uint8_t* rgba) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        logf(LogLevel::Error, kTag, "%s: cannot wrap pixels (%s)", path.c_str(), SDL_GetError());
        return false;
    }
    int rc = IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        logf(LogLevel::Error, kTag, "%s: cannot write PNG (%s)", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
