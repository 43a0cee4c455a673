// TIFF through libtiff, from memory. The size checked is the one libtiff itself reads (its
// first width and length tags, whatever their type), so no second reading of the tags can
// disagree with the decoder. Only the compressions picture editors write for such textures
// are taken; libtiff's allocations are capped, and its messages become the refusal's reason
// instead of lines on standard error.
//
// libtiff is opened when the first TIFF is decoded, not linked: it and the six libraries it
// brings (JPEG, WebP, JBIG, Lerc, libdeflate...) are then no part of the game's start, and
// only a particle file with an embedded TIFF texture ever needs it.
#include "engine/platform/TiffPicture.h"

#include <dlfcn.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace engine {
namespace {

// The largest single allocation libtiff may make: a whole 4096 × 4096 RGBA strip and more.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(96) << 20;

struct TiffInput {
    const uint8_t* data;
    size_t size;
    toff_t at = 0;
    char failure[200] = "";
};

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t n) {
    auto* in = static_cast<TiffInput*>(handle);
    if (n < 0 || in->at >= in->size)
        return 0;
    const size_t take = std::min(size_t(n), size_t(in->size - in->at));
    std::memcpy(buffer, in->data + in->at, take);
    in->at += take;
    return tmsize_t(take);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* in = static_cast<TiffInput*>(handle);
    const toff_t base = whence == SEEK_CUR ? in->at : whence == SEEK_END ? toff_t(in->size) : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return toff_t(-1);
    in->at = base + offset;  // reads past the end return nothing
    return in->at;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return toff_t(static_cast<TiffInput*>(handle)->size);
}

int mapProc(thandle_t, void**, toff_t*) {
    return 0;  // no mapping: libtiff reads through readProc
}

void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* in = static_cast<TiffInput*>(user);
    if (in->failure[0] == '\0')
        std::vsnprintf(in->failure, sizeof in->failure, format, args);
    return 1;  // handled: nothing goes to standard error
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

constexpr const char* kTiffLibrary = "libtiff.so.6";

#define GEMLORE_TIFF_FUNCTIONS(X)           \
    X(TIFFClientOpenExt)                    \
    X(TIFFClose)                            \
    X(TIFFGetField)                         \
    X(TIFFGetFieldDefaulted)                \
    X(TIFFOpenOptionsAlloc)                 \
    X(TIFFOpenOptionsFree)                  \
    X(TIFFOpenOptionsSetErrorHandlerExtR)   \
    X(TIFFOpenOptionsSetMaxSingleMemAlloc)  \
    X(TIFFOpenOptionsSetWarningHandlerExtR) \
    X(TIFFReadRGBAImageOriented)

// The functions of libtiff this decoder calls, looked up once.
struct Tiff {
#define GEMLORE_TIFF_FIELD(name) decltype(&::name) name = nullptr;
    GEMLORE_TIFF_FUNCTIONS(GEMLORE_TIFF_FIELD)
#undef GEMLORE_TIFF_FIELD
    bool loaded = false;
    std::string error;  // why not, when not loaded
};

Tiff openTiff() {
    Tiff t;
    // Local: its symbols stay out of the global scope that every later library searches.
    void* handle = dlopen(kTiffLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        t.error = std::string("cannot load ") + kTiffLibrary + ": " + (e ? e : "unknown error");
        return t;
    }
    t.loaded = true;
#define GEMLORE_TIFF_LOOKUP(name)                                       \
    t.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!t.name) {                                                      \
        t.loaded = false;                                               \
        t.error = std::string(kTiffLibrary) + " has no " #name;         \
    }
    GEMLORE_TIFF_FUNCTIONS(GEMLORE_TIFF_LOOKUP)
#undef GEMLORE_TIFF_LOOKUP
    return t;
}

// libtiff, opened on first use (thread-safe); check loaded before calling through it.
const Tiff& lib() {
    static const Tiff s_tiff = openTiff();
    return s_tiff;
}

bool isTakenCompression(uint16_t c) {
    return c == COMPRESSION_NONE || c == COMPRESSION_LZW || c == COMPRESSION_ADOBE_DEFLATE ||
           c == COMPRESSION_DEFLATE || c == COMPRESSION_PACKBITS;
}

}  // namespace

bool decodeTiff(const uint8_t* data, size_t size, int maxSide, Picture& out, PictureError& error) {
    const Tiff& tiff = lib();
    if (!tiff.loaded) {
        error.reason = "TIFF pictures cannot be read (" + tiff.error + ")";
        return false;
    }
    TiffInput in{data, size};
    TIFFOpenOptions* options = tiff.TIFFOpenOptionsAlloc();
    if (!options) {
        error.reason = "not enough memory to read it";
        return false;
    }
    tiff.TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    tiff.TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &in);
    tiff.TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &in);
    // "m": the bytes are read through readProc, never mapped.
    TIFF* tif = tiff.TIFFClientOpenExt("picture", "rm", &in, readProc, writeProc, seekProc,
                                       closeProc, sizeProc, mapProc, unmapProc, options);
    tiff.TIFFOpenOptionsFree(options);
    auto unreadable = [&](const char* what) {
        error.reason = std::string("unreadable TIFF (") + (in.failure[0] ? in.failure : what) + ")";
        return false;
    };
    if (!tif)
        return unreadable("no image directory");
    uint32_t width = 0, height = 0;
    uint16_t compression = COMPRESSION_NONE;
    const bool sized = tiff.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
                       tiff.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1;
    tiff.TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    bool ok = false;
    if (!sized || width == 0 || height == 0) {
        unreadable("no width or length");
    } else if (width > uint32_t(maxSide) || height > uint32_t(maxSide)) {
        error = {"", true, width, height};
    } else if (!isTakenCompression(compression)) {
        error.reason = "TIFF compression " + std::to_string(compression) + " is not read";
    } else {
        try {
            std::vector<uint32_t> raster(size_t(width) * height);
            if (tiff.TIFFReadRGBAImageOriented(tif, width, height, raster.data(),
                                               ORIENTATION_TOPLEFT, 1) != 1) {
                unreadable("its pixels cannot be read");
            } else {
                out.rgba.resize(raster.size() * 4);
                for (size_t i = 0; i < raster.size(); ++i) {
                    out.rgba[i * 4] = uint8_t(TIFFGetR(raster[i]));
                    out.rgba[i * 4 + 1] = uint8_t(TIFFGetG(raster[i]));
                    out.rgba[i * 4 + 2] = uint8_t(TIFFGetB(raster[i]));
                    out.rgba[i * 4 + 3] = uint8_t(TIFFGetA(raster[i]));
                }
                out.width = int(width);
                out.height = int(height);
                out.premultiplied = true;  // libtiff's RGBA interface multiplies by alpha
                ok = true;
            }
        } catch (const std::bad_alloc&) {
            error.reason = "not enough memory for " + std::to_string(width) + "x" +
                           std::to_string(height) + " pixels";
            out.rgba.clear();
        }
    }
    tiff.TIFFClose(tif);
    return ok;
}

}  // namespace engine
