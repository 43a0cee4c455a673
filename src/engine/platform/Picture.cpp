// PNG through libpng's own interface, and the choice of decoder by the first bytes.
//
// libpng reports errors by longjmp. Every libpng call that can fail runs inside one of the
// functions marked "longjmp frame", whose frames hold nothing with a destructor, so a jump
// out of them skips no C++ clean-up; the structures are freed by the PngReader or PngWriter
// that owns them.
#include "engine/platform/Picture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/platform/TiffPicture.h"

namespace engine {
namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The length is passed in because several prefixes hold NUL bytes, where strlen would stop early.
// The bounds test comes before memcmp, so short input simply does not match: "WEBP" at offset 8
// needs at least 12 bytes.
bool startsWith(const uint8_t* data, size_t size, const char* prefix, size_t n, size_t at = 0) {
    return size >= at + n && std::memcmp(data + at, prefix, n) == 0;
}

// The magic number 42 ('*') is stored in the file's own byte order, so it follows "II" as 2A 00
// (little-endian) and "MM" as 00 2A (big-endian).
bool isClassicTiff(const uint8_t* data, size_t size) {
    return startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4);
}

// A name for the formats a picture of another kind is most likely in, for the log line.
const char* otherFormatName(const uint8_t* d, size_t n) {
    // The first match wins, so the loose tests of one or two bytes and the text scan come after
    // nearly all of the longer signatures. The result only words the refusal in decodePicture; it
    // never selects a decoder.
    if (isClassicTiff(d, n))
        return "a TIFF file";
    if (startsWith(d, n, "II+\0", 4) || startsWith(d, n, "MM\0+", 4))
        return "a BigTIFF file";
    if (startsWith(d, n, "\xFF\xD8\xFF", 3))
        return "a JPEG file";
    if (startsWith(d, n, "GIF87a", 6) || startsWith(d, n, "GIF89a", 6))
        return "a GIF file";
    if (startsWith(d, n, "BM", 2))
        return "a BMP file";
    if (startsWith(d, n, "RIFF", 4) && startsWith(d, n, "WEBP", 4, 8))
        return "a WebP file";
    if (startsWith(d, n, "ftypavif", 8, 4) || startsWith(d, n, "ftypavis", 8, 4))
        return "an AVIF file";
    if (startsWith(d, n, "\xFF\x0A", 2) || startsWith(d, n, "\0\0\0\x0CJXL ", 8))
        return "a JPEG XL file";
    if (startsWith(d, n, "gimp xcf", 8))
        return "a GIMP XCF file";
    if (startsWith(d, n, "FORM", 4))
        return "an IFF (LBM) file";
    if (startsWith(d, n, "qoif", 4))
        return "a QOI file";
    if (startsWith(d, n, "/* XPM */", 9))
        return "an XPM file";
    if (startsWith(d, n, "\0\0\1\0", 4))
        return "an ICO file";
    if (startsWith(d, n, "\0\0\2\0", 4))
        return "a CUR or TGA file";
    if (n >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '7')
        return "a PNM file";
    if (n >= 1 && d[0] == 0x0A)
        return "a PCX file";
    // Leading blanks are skipped within the first 256 bytes, and the first other character
    // decides. "  <svg" is reported as SVG or XML, "<html>" as text, and anything that does not
    // start with '<' falls through to the unknown format.
    for (size_t i = 0; i < n && i < 256; ++i) {
        if (d[i] == '<')
            return startsWith(d, n, "<svg", 4, i) || startsWith(d, n, "<?xml", 5, i)
                       ? "an SVG or XML file"
                       : "a text file";
        if (d[i] != ' ' && d[i] != '\t' && d[i] != '\r' && d[i] != '\n')
            break;
    }
    return "an unknown format";
}

// Read cursor over the caller's bytes, which are not copied and must outlive the reader. `at`
// never passes `size`, so `size - at` cannot wrap around.
struct PngInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// The first error's text; libpng's message stays readable in the log line.
struct PngFailure {
    // An empty string means that no error has been recorded yet. The fixed buffer lets the error
    // handler store a message without allocating.
    char text[200] = "";
};

// libpng requires that an error handler does not return, so this one jumps to the setjmp of the
// reader or writer method now running. Only the first message is kept, as a later one may be a
// mere consequence of it.
void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    if (failure && failure->text[0] == '\0')
        std::snprintf(failure->text, sizeof failure->text, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {
    // Warnings (an unknown chunk, a bad gamma value) leave a usable picture.
}

// libpng expects exactly n bytes or an error. With 100 bytes of which 90 are read, a request for
// 12 exceeds the remaining 10 and ends in png_error, which does not return, so the memcpy below is
// never reached with too large an n.
void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > in->size - in->at)
        png_error(png, "the file is cut short");
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
}

class PngReader {
public:
    PngReader(const uint8_t* data, size_t size) : _input{data, size} {
        // libpng keeps the address of _failure, and later that of _input, which is why the reader
        // can be neither copied nor assigned.
        _png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &_failure, onPngError, onPngWarning);
        if (_png)
            _info = png_create_info_struct(_png);
    }
    ~PngReader() {
        if (_png)
            png_destroy_read_struct(&_png, _info ? &_info : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool ready() const { return _png && _info; }
    const char* failure() const { return _failure.text[0] ? _failure.text : "unreadable"; }

    // longjmp frame: reads the header and sets the conversions to 8-bit RGBA.
    bool readHeader(int maxSide, uint32_t& width, uint32_t& height) {
        // A jump is valid only while the function that called setjmp is still running, so readRows
        // sets its own target instead of relying on this one.
        if (setjmp(png_jmpbuf(_png)))
            return false;
        png_set_read_fn(_png, &_input, readFromMemory);
        // libpng's own limits as a second guard; the caller checked the header already.
        png_set_user_limits(_png, png_uint_32(maxSide), png_uint_32(maxSide));
        png_read_info(_png, _info);
        width = png_get_image_width(_png, _info);
        height = png_get_image_height(_png, _info);
        // The colour type is read before any conversion is requested, so the choices below depend
        // on what the file stores.
        const int type = png_get_color_type(_png, _info);
        png_set_strip_16(_png);
        // Packing gives each 1, 2 or 4-bit sample a byte of its own but does not scale it.
        // Low-depth grey also needs the expansion below, which turns a 2-bit 3 into 255.
        png_set_packing(_png);
        if (type == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(_png);
        if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(_png, _info) < 8)
            png_set_expand_gray_1_2_4_to_8(_png);
        if (png_get_valid(_png, _info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(_png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(_png);
        png_set_filler(_png, 0xFF, PNG_FILLER_AFTER);  // no effect when alpha is there
        png_set_interlace_handling(_png);
        // This applies the requested conversions to the info structure. Without it,
        // png_get_rowbytes would still describe the rows as stored in the file.
        png_read_update_info(_png, _info);
        // readRows writes this many bytes through each row pointer, and decodePng reserves width *
        // 4, so 100 pixels must give exactly 400 bytes. The png_error here lands in the setjmp
        // above and makes the method return false.
        if (png_get_rowbytes(_png, _info) != size_t(width) * 4)
            png_error(_png, "its rows do not convert to 8-bit RGBA");
        return true;
    }

    // longjmp frame: decodes every row into `rows` (one pointer a row).
    bool readRows(png_bytepp rows) {
        if (setjmp(png_jmpbuf(_png)))
            return false;
        png_read_image(_png, rows);
        return true;
    }

private:
    PngInput _input;
    PngFailure _failure;
    png_structp _png = nullptr;
    png_infop _info = nullptr;
};

bool decodePng(const uint8_t* data, size_t size, int maxSide, Picture& out, PictureError& error) {
    uint32_t width = 0, height = 0;
    // A side equal to maxSide is accepted; with a limit of 4096, 4097 is refused. When no size can
    // be read here, the code goes on and libpng reports what is wrong with the header.
    if (pngDeclaredSize(data, size, width, height) &&
        (width > uint32_t(maxSide) || height > uint32_t(maxSide))) {
        // The reason stays empty here: the caller has to look at tooLarge and build its message
        // from the declared size.
        error = {"", true, width, height};
        return false;
    }
    try {
        PngReader reader(data, size);
        if (!reader.ready()) {
            error.reason = "not enough memory to read it";
            return false;
        }
        if (!reader.readHeader(maxSide, width, height)) {
            error.reason = std::string("unreadable PNG (") + reader.failure() + ")";
            return false;
        }
        // The cast makes the whole product a size_t: 40000 x 40000 x 4 is 6.4 billion, more than
        // 32 bits hold. Both vectors live in this function and not in readRows, since a longjmp
        // out of readRows would skip their destructors.
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        std::vector<png_bytep> rows(height);
        for (uint32_t y = 0; y < height; ++y)
            rows[y] = pixels.data() + size_t(y) * width * 4;
        if (!reader.readRows(rows.data())) {
            error.reason = std::string("unreadable PNG (") + reader.failure() + ")";
            return false;
        }
        // `out` is touched only after every row has decoded, so a failed decode leaves the
        // caller's picture as it was. Moving the vector hands over the pixel buffer without a
        // copy.
        out.width = int(width);
        out.height = int(height);
        out.rgba = std::move(pixels);
        out.premultiplied = false;
        return true;
    } catch (const std::bad_alloc&) {
        error.reason = "not enough memory for " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels";
        return false;
    }
}

// Mirror of PngReader for output. It borrows the FILE and never closes it; writePng does that
// after the writer is destroyed.
class PngWriter {
public:
    explicit PngWriter(std::FILE* file) : _file(file) {
        _png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &_failure, onPngError, onPngWarning);
        if (_png)
            _info = png_create_info_struct(_png);
    }
    ~PngWriter() {
        if (_png)
            png_destroy_write_struct(&_png, _info ? &_info : nullptr);
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    bool ready() const { return _png && _info; }
    const char* failure() const { return _failure.text[0] ? _failure.text : "write error"; }

    // longjmp frame: writes the whole file.
    bool write(int width, int height, png_bytepp rows) {
        if (setjmp(png_jmpbuf(_png)))
            return false;
        png_init_io(_png, _file);
        png_set_IHDR(_png, _info, png_uint_32(width), png_uint_32(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(_png, _info);
        png_write_image(_png, rows);
        png_write_end(_png, nullptr);
        return true;
    }

private:
    std::FILE* _file;
    PngFailure _failure;
    png_structp _png = nullptr;
    png_infop _info = nullptr;
};

}  // namespace

// The 24 bytes are the signature (0-7), the chunk length (8-11), "IHDR" (12-15), width (16-19) and
// height (20-23). Nothing else is checked: a zero size or a bad checksum still returns true.
bool pngDeclaredSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
    if (size < 24 || std::memcmp(data, kPngSignature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    // PNG numbers are big-endian: 00 00 02 80 gives 640. The casts come before the shifts because
    // a byte of 0x80 or more shifted by 24 would overflow a signed int.
    auto be32 = [](const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    width = be32(data + 16);
    height = be32(data + 20);
    return true;
}

bool decodePicture(const uint8_t* data, size_t size, PictureFormats formats, int maxSide,
                   Picture& out, PictureError& error) {
    // Clears what an earlier call may have left in a reused error object, such as tooLarge.
    error = {};
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
        return decodePng(data, size, maxSide, out, error);
    const bool tiffAllowed = formats == PictureFormats::PngOrTiff;
    if (tiffAllowed && isClassicTiff(data, size))
        return decodeTiff(data, size, maxSide, out, error);
    // A TIFF given to a caller that takes PNG alone also ends here, as "not a PNG picture (a TIFF
    // file)".
    error.reason =
        std::string(tiffAllowed ? "not a PNG or TIFF picture (" : "not a PNG picture (") +
        otherFormatName(data, size) + ")";
    return false;
}

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba,
              std::string& reason) {
    // Checked before fopen, because opening with "wb" would already have emptied an existing file.
    if (width <= 0 || height <= 0 || !rgba) {
        reason = "no pixels to write";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = false;
    try {
        // The row pointers aim straight into the caller's pixels, which are not copied. The
        // const_cast is there because libpng's row type points to non-const bytes.
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4);
        PngWriter writer(file);
        ok = writer.ready() && writer.write(width, height, rows.data());
        if (!ok)
            reason = writer.ready() ? writer.failure() : "not enough memory";
    } catch (const std::bad_alloc&) {
        reason = "not enough memory";
    }
    // Buffered bytes may reach the disk only here or in fclose, so a full disk can show up this
    // late. fclose runs whatever happened before, and the `&& ok` keeps the first reason from
    // being overwritten.
    if (std::fflush(file) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    // Removal waits until the file is closed. An older file at the same path is lost too, since
    // fopen truncated it.
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

}  // namespace engine
