/*
 * Turns text into a RapidJSON document without recursion. parseJson() hands a generator to the
 * document's Populate(), the generator runs the iterative reader, and each event goes through a
 * depth counter before it reaches the document, which builds the tree on its own stack. Populate()
 * adopts that tree only when the generator returns true. The generator outlives the parse, so its
 * fields carry the outcome back for the error report.
 */
#include "engine/platform/Json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace engine {
namespace {

// Forwards the reader's events to the document and stops the parse one level past the limit.
class DepthLimit {
public:
    explicit DepthLimit(rapidjson::Document& doc) : _doc(doc) {}

    bool tooDeep() const { return _tooDeep; }

    bool Null() { return _doc.Null(); }
    bool Bool(bool b) { return _doc.Bool(b); }
    bool Int(int i) { return _doc.Int(i); }
    bool Uint(unsigned i) { return _doc.Uint(i); }
    bool Int64(int64_t i) { return _doc.Int64(i); }
    bool Uint64(uint64_t i) { return _doc.Uint64(i); }
    bool Double(double d) { return _doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        return _doc.RawNumber(s, n, copy);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return _doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return _doc.Key(s, n, copy); }
    bool StartObject() { return enter() && _doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --_depth;
        return _doc.EndObject(members);
    }
    bool StartArray() { return enter() && _doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --_depth;
        return _doc.EndArray(elements);
    }

private:
    // Counts the container being opened: the 128th nested one passes, while the 129th returns
    // false, which makes the reader stop with its termination error before the document hears of
    // it.
    bool enter() {
        if (++_depth <= kMaxJsonDepth)
            return true;
        _tooDeep = true;
        return false;
    }

    rapidjson::Document& _doc;
    int _depth = 0;
    bool _tooDeep = false;
};

// Document::Populate's generator: one iterative parse of the text through the limit.
struct Generator {
    std::string_view text;
    rapidjson::ParseResult result;
    bool tooDeep = false;
    size_t nulAt = std::string_view::npos;

    bool operator()(rapidjson::Document& doc) {
        // MemoryStream takes a length, so the view needs no terminator; the wrapper around it
        // skips a UTF-8 byte order mark.
        rapidjson::MemoryStream memory(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(memory);
        rapidjson::Reader reader;
        DepthLimit handler(doc);
        result = reader.Parse<rapidjson::kParseIterativeFlag>(in, handler);
        tooDeep = handler.tooDeep();
        // The reader takes a NUL byte for the end of the text; whatever follows one would be
        // dropped without a word.
        if (!result.IsError() && in.Tell() < text.size())
            nulAt = in.Tell();
        // For `{}`, a NUL and `x`, the reader succeeds at offset 2 of 4, so nulAt is 2 and the
        // tree is refused.
        return !result.IsError() && nulAt == std::string_view::npos;
    }
};

}  // namespace

bool parseJson(rapidjson::Document& doc, std::string_view text, JsonError* error) {
    doc.SetNull();
    Generator generator{text, {}, false};
    doc.Populate(generator);
    // Must come before the IsError() test, since in this case the reader itself reported success.
    if (generator.nulAt != std::string_view::npos) {
        doc.SetNull();
        if (error)
            *error = {generator.nulAt, "a NUL byte inside the text"};
        return false;
    }
    if (!generator.result.IsError())
        return true;
    doc.SetNull();
    if (error) {
        error->offset = generator.result.Offset();
        // A depth stop carries only the generic termination code, so the flag picks the telling
        // message.
        error->reason = generator.tooDeep
                            ? "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep"
                            : rapidjson::GetParseError_En(generator.result.Code());
    }
    return false;
}

}  // namespace engine
