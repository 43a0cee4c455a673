/*
 * Turns encoded files, encoded bytes or raw pixels into RGBA8 with colours multiplied by alpha. A
 * named file is read whole and passed to the in-memory decoder, whose result goes on to
 * initWithRGBA, where size and pixels are set together. A failed load returns before that step, so
 * the object keeps whatever it held.
 */
#include "engine/render/Image.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Image";

std::string tooLargeReason(uint32_t width, uint32_t height) {
    return "too large: declares " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels, more than " + std::to_string(Image::kMaxSide) + " on a side";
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
                                bool premultiplied, PictureFormats formats) {
    Picture picture;
    PictureError error;
    if (!decodePicture(data, size, formats, kMaxSide, picture, error)) {
        const std::string reason =
            error.tooLarge ? tooLargeReason(error.width, error.height) : error.reason;
        logf(LogLevel::Warn, kTag, "%s: %s", nameForLog.c_str(), reason.c_str());
        return false;
    }
    // Either flag alone prevents a second multiplication, which would darken partly transparent
    // pixels: the caller may know it of the file, or the decoder may report it of its output.
    initWithRGBA(picture.width, picture.height, std::move(picture.rgba),
                 premultiplied || picture.premultiplied);
    return true;
}

void Image::initWithRGBA(int width, int height, std::vector<uint8_t> pixels, bool premultiplied) {
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    if (!premultiplied)
        premultiply(_pixels);
}

// Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128 gives (25600
// + 127) / 255 = 100. Opaque pixels are skipped because the formula would return them unchanged.
// The loop bound leaves a trailing group of fewer than four bytes alone and accepts an empty
// vector.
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

bool Image::declaredSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    return pngDeclaredSize(data, size, width, height);
}

bool Image::savePNG(const std::string& path, int width, int height, const uint8_t* rgba) {
    std::string reason;
    if (!writePng(path, width, height, rgba, reason)) {
        logf(LogLevel::Error, kTag, "%s: cannot write PNG (%s)", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
