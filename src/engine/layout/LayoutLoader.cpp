/*
 * Turns a JSON layout file into a tree of nodes and the timeline that animates it. Each file goes
 * through parsed(), which reads it once and keeps the result, good or bad, in a process-wide cache
 * until purgeCache(). A Builder then walks the parsed "root" recursively: makeTyped() creates the
 * node for a "type", applyCommon() sets the properties shared by all types, and the children
 * follow. Text keys and custom properties are hung on the nodes as user objects, where
 * retranslate() and the getters find them again. The text lookup is shared state too, so install
 * it before building trees that need translated text.
 */
#include "engine/layout/LayoutLoader.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

constexpr const char* kTag = "Layout";
// The outermost file is depth 0 and a nested one is refused when _depth + 1 reaches this, so the
// deepest file allowed is depth 15, which makes 16 files on one chain.
constexpr int kMaxNesting = 16;

using Value = rapidjson::Value;

// What a layout node keeps from its file besides its properties.
class LayoutNodeData : public Ref {
public:
    // Stays empty when the file gives no such text, which getCustomProperty() cannot tell from a
    // node without any data.
    std::string customProperty;
    // Set only by Builder::text() for a node with a non-empty text key; unset means retranslate()
    // leaves the node alone.
    std::optional<LayoutLoader::TextRef> text;
};

// Gives the node's data, creating it on first use, so a text key and a custom property on the same
// node share one object. A user object of another type is replaced. Use this only to write: the
// getters cast for themselves, so that reading never attaches anything.
LayoutNodeData* nodeData(Node* node) {
    auto* data = dynamic_cast<LayoutNodeData*>(node->getUserObject());
    if (!data) {
        data = new LayoutNodeData();
        node->setUserObject(data);
        // Drops the reference that came with new and leaves the node as the owner; the pointer
        // returned below is good only while the node keeps this user object.
        data->release();
    }
    return data;
}

// One cache entry. While ok is false the other fields must not be used; once it is true, doc has
// an object under "root" and timeline is not null, even for a file without one.
struct ParsedLayout {
    bool ok = false;
    rapidjson::Document doc;
    std::shared_ptr<TimelineData> timeline;
};

// A function-local static is created on first use, so the cache does not depend on the order in
// which globals of other source files are initialised.
std::map<std::string, std::shared_ptr<ParsedLayout>>& cache() {
    static std::map<std::string, std::shared_ptr<ParsedLayout>> s_cache;
    return s_cache;
}

// Holds an empty function until setTextLookup() is called, so callers test it before calling it.
LayoutLoader::TextLookup& textLookup() {
    static LayoutLoader::TextLookup s_lookup;
    return s_lookup;
}

// The length must match exactly: [1, 2, 3] fails for n = 2. Integers and fractions both count as
// numbers, so read the elements with GetFloat() unless they are known to be whole.
bool isNumberArray(const Value& v, unsigned n) {
    if (!v.IsArray() || v.Size() != n)
        return false;
    for (unsigned i = 0; i < n; ++i)
        if (!v[i].IsNumber())
            return false;
    return true;
}

// Reads a file's timeline; a bad track or frame is logged and skipped.
std::shared_ptr<TimelineData> parseTimeline(const std::string& file, const Value& t) {
    // Every path returns this object, never null, so a broken timeline still leaves the layout
    // itself usable.
    auto data = std::make_shared<TimelineData>();
    auto warn = [&](const std::string& what) {
        logf(LogLevel::Warn, kTag, "%s: timeline: %s", file.c_str(), what.c_str());
    };
    if (!t.IsObject()) {
        warn("\"timeline\" must be an object");
        return data;
    }
    // A negative duration becomes 0. One that is not an integer, such as 12.5, is passed over
    // without a log line and the default stays.
    if (t.HasMember("duration") && t["duration"].IsInt())
        data->duration = std::max(0, t["duration"].GetInt());
    if (t.HasMember("animations") && t["animations"].IsArray()) {
        for (const Value& a : t["animations"].GetArray()) {
            // The type checks come before the getters because rapidjson's GetInt() and GetString()
            // require the matching type. An animation of a single frame, with start equal to end,
            // is accepted.
            if (!a.IsObject() || !a.HasMember("name") || !a["name"].IsString() ||
                !a.HasMember("start") || !a["start"].IsInt() || !a.HasMember("end") ||
                !a["end"].IsInt() || a["end"].GetInt() < a["start"].GetInt()) {
                warn("an animation needs \"name\", \"start\" and \"end\" (start <= end)");
                continue;
            }
            data->animations.push_back(
                {a["name"].GetString(), a["start"].GetInt(), a["end"].GetInt()});
        }
    }
    if (!t.HasMember("tracks") || !t["tracks"].IsArray())
        return data;
    // The property names a layout file may use; the match is exact, including case. A new property
    // needs an entry here and a case in the switch below that reads its value.
    static const std::pair<const char*, TimelineTrack::Property> kProps[] = {
        {"position", TimelineTrack::Property::Position},
        {"scale", TimelineTrack::Property::Scale},
        {"rotation", TimelineTrack::Property::Rotation},
        {"opacity", TimelineTrack::Property::Opacity},
        {"visible", TimelineTrack::Property::Visible},
        {"color", TimelineTrack::Property::Color},
        {"frame", TimelineTrack::Property::Frame},
    };
    for (const Value& tr : t["tracks"].GetArray()) {
        if (!tr.IsObject() || !tr.HasMember("node") || !tr["node"].IsString() ||
            !tr.HasMember("property") || !tr["property"].IsString() || !tr.HasMember("frames") ||
            !tr["frames"].IsArray()) {
            warn("a track needs \"node\", \"property\" and \"frames\"");
            continue;
        }
        TimelineTrack track;
        track.nodePath = tr["node"].GetString();
        std::string prop = tr["property"].GetString();
        bool known = false;
        for (const auto& [name, p] : kProps) {
            if (prop == name) {
                track.property = p;
                known = true;
            }
        }
        if (!known) {
            warn("track of \"" + track.nodePath + "\": unknown property \"" + prop + "\"");
            continue;
        }
        using P = TimelineTrack::Property;
        for (const Value& f : tr["frames"].GetArray()) {
            if (!f.IsObject() || !f.HasMember("frame") || !f["frame"].IsInt() ||
                !f.HasMember("value")) {
                warn("track \"" + track.nodePath + "\"/" + prop +
                     ": a key frame needs \"frame\" and \"value\"");
                continue;
            }
            TimelineKeyFrame k;
            k.frame = f["frame"].GetInt();
            const Value& v = f["value"];
            bool ok = true;
            // The property decides the shape of "value" and where it is stored: pairs in v[0] and
            // v[1], colors in v[0] to v[2], single numbers in v[0], visibility as 1 or 0 in v[0],
            // and a frame name in text.
            switch (track.property) {
                case P::Position:
                case P::Scale:
                    ok = isNumberArray(v, 2);
                    if (ok)
                        k.v[0] = v[0].GetFloat(), k.v[1] = v[1].GetFloat();
                    break;
                case P::Color:
                    ok = isNumberArray(v, 3);
                    if (ok)
                        k.v[0] = v[0].GetFloat(), k.v[1] = v[1].GetFloat(),
                        k.v[2] = v[2].GetFloat();
                    break;
                case P::Rotation:
                case P::Opacity:
                    ok = v.IsNumber();
                    if (ok)
                        k.v[0] = v.GetFloat();
                    break;
                case P::Visible:
                    ok = v.IsBool();
                    if (ok)
                        k.v[0] = v.GetBool() ? 1.0f : 0.0f;
                    break;
                case P::Frame:
                    ok = v.IsString();
                    if (ok)
                        k.text = v.GetString();
                    break;
            }
            // A key frame without "ease" keeps the default of TimelineKeyFrame; an unknown ease
            // name rejects the whole key frame, not just its easing.
            if (ok && f.HasMember("ease")) {
                ok = f["ease"].IsString() && easeFromName(f["ease"].GetString(), k.ease);
            }
            // Keeps the frames of a track in ascending order, equal numbers allowed. With frames
            // 0, 10, 5, 20 the 5 is dropped because it is below 10, and 20 is then compared with
            // 10 and kept.
            if (!ok || (!track.frames.empty() && k.frame < track.frames.back().frame)) {
                warn("track \"" + track.nodePath + "\"/" + prop + ": bad key frame " +
                     std::to_string(k.frame) + " (value shape, ease or order)");
                continue;
            }
            track.frames.push_back(std::move(k));
        }
        // A track left with no usable key frame is dropped, so the tracks stored here have at
        // least one.
        if (!track.frames.empty())
            data->tracks.push_back(std::move(track));
    }
    // Must come after the last track has been added, since it works on the finished data.
    data->prepare();
    return data;
}

// Gives the cache entry of a file, loading it on the first call. The result is never null; callers
// check ok. The shared pointer keeps the document alive for a caller that is still building when
// the cache is purged.
std::shared_ptr<ParsedLayout> parsed(const std::string& file) {
    auto& c = cache();
    auto it = c.find(file);
    if (it != c.end())
        return it->second;
    auto p = std::make_shared<ParsedLayout>();
    // Stored before the file is read, so each early return below leaves an entry with ok false. A
    // bad file is therefore read and logged once, and stays bad until purgeCache() even if it
    // appears later.
    c[file] = p;
    std::string text = FileUtils::getInstance()->getStringFromFile(file);
    // A missing file and an empty one both arrive here as empty text and are treated alike.
    if (text.empty()) {
        logf(LogLevel::Warn, kTag, "%s: layout file missing or empty", file.c_str());
        return p;
    }
    JsonError error;
    if (!parseJson(p->doc, text, &error)) {
        logf(LogLevel::Warn, kTag, "%s: not valid JSON at byte %zu: %s", file.c_str(), error.offset,
             error.reason.c_str());
        return p;
    }
    if (!p->doc.IsObject() || !p->doc.HasMember("root") || !p->doc["root"].IsObject()) {
        logf(LogLevel::Warn, kTag, "%s: no \"root\" node", file.c_str());
        return p;
    }
    p->ok = true;
    p->timeline = p->doc.HasMember("timeline") ? parseTimeline(file, p->doc["timeline"])
                                               : std::make_shared<TimelineData>();
    return p;
}

// Builds the tree of one file; a nested layout gets a Builder of its own. Call build() on the root
// first and attachNestedTimelines() after it, while the new nodes are still alive.
class Builder {
public:
    // `outer`: the files of the layouts this one is nested in, outermost first.
    Builder(const std::string& file, int depth, std::vector<std::string> outer = {})
        : _file(file), _depth(depth), _chain(std::move(outer)) {
        // Adding the file itself lets the ring check in makeTyped() catch a direct self-include as
        // well as a longer loop.
        _chain.push_back(file);
    }

    // Builds the node for `v` and, by recursion, everything below it. `v` must be an object.
    // `path` serves only the log lines: it is empty for the root, then for example "menu" and
    // "menu/play".
    Node* build(const Value& v, const std::string& path) {
        const Value* typeValue = member(v, "type");
        std::string type = typeValue && typeValue->IsString() ? typeValue->GetString() : "";
        // Most types turn about their centre; makeTyped() changes this to the zero corner for
        // containers and plain nodes, and applyCommon() uses the result unless the file has its
        // own "anchor".
        Vec2 anchor(0.5f, 0.5f);
        Node* node = makeTyped(type, v, path, anchor);
        applyCommon(node, v, path, anchor);
        if (const Value* children = member(v, "children")) {
            const Value& kids = *children;
            if (!kids.IsArray()) {
                warn(path, "\"children\" must be an array");
            } else {
                for (const Value& k : kids.GetArray()) {
                    if (!k.IsObject()) {
                        warn(path, "a child is not an object");
                        continue;
                    }
                    const Value* nameValue = member(k, "name");
                    // The "?" appears in log paths only; the node itself is left without a name
                    // from the file.
                    std::string kname =
                        nameValue && nameValue->IsString() ? nameValue->GetString() : "?";
                    Node* child = build(k, path.empty() ? kname : path + "/" + kname);
                    // The child's "z" was already applied while it was built, so it is read back
                    // and passed on here, which keeps addChild() from being given a different
                    // order.
                    node->addChild(child, child->getLocalZOrder());
                }
            }
        }
        return node;
    }

private:
    void warn(const std::string& path, const std::string& what) const {
        logf(LogLevel::Warn, kTag, "%s: node \"%s\": %s", _file.c_str(), path.c_str(),
             what.c_str());
    }

    // Typed readers: absent keys give false quietly, wrong shapes give false and a log line.
    // The member of `key`, or null; one search of the object (pieces are built from layout
    // files all through play).
    static const Value* member(const Value& v, const char* key) {
        // FindMember() needs an object, so callers check IsObject() before handing over a value.
        // The pointer leads into the parsed document and lives as long as that does.
        auto it = v.FindMember(key);
        return it == v.MemberEnd() ? nullptr : &it->value;
    }
    bool str(const Value& v, const char* key, std::string& out, const std::string& path) const {
        const Value* m = member(v, key);
        if (!m)
            return false;
        if (!m->IsString()) {
            warn(path, std::string("\"") + key + "\" must be text");
            return false;
        }
        // Like the other readers, writes `out` only on success, so a default set by the caller
        // survives an absent or badly shaped key.
        out = m->GetString();
        return true;
    }
    bool num(const Value& v, const char* key, float& out, const std::string& path) const {
        const Value* m = member(v, key);
        if (!m)
            return false;
        if (!m->IsNumber()) {
            warn(path, std::string("\"") + key + "\" must be a number");
            return false;
        }
        out = m->GetFloat();
        return true;
    }
    bool boolean(const Value& v, const char* key, bool& out, const std::string& path) const {
        const Value* m = member(v, key);
        if (!m)
            return false;
        if (!m->IsBool()) {
            warn(path, std::string("\"") + key + "\" must be true or false");
            return false;
        }
        out = m->GetBool();
        return true;
    }
    bool vec2(const Value& v, const char* key, Vec2& out, const std::string& path) const {
        const Value* m = member(v, key);
        if (!m)
            return false;
        if (!isNumberArray(*m, 2)) {
            warn(path, std::string("\"") + key + "\" must be [x, y]");
            return false;
        }
        out = Vec2((*m)[0].GetFloat(), (*m)[1].GetFloat());
        return true;
    }
    bool color(const Value& v, const char* key, Color3B& out, const std::string& path) const {
        const Value* m = member(v, key);
        if (!m)
            return false;
        if (!isNumberArray(*m, 3)) {
            warn(path, std::string("\"") + key + "\" must be [r, g, b]");
            return false;
        }
        auto c = [&](unsigned i) { return uint8_t(std::clamp((*m)[i].GetInt(), 0, 255)); };
        out = Color3B(c(0), c(1), c(2));
        return true;
    }
    bool insets(const Value& v, Rect& out, const std::string& path) const {
        if (!v.HasMember("scale9"))
            return false;
        const Value& s = v["scale9"];
        if (!isNumberArray(s, 4)) {
            warn(path, "\"scale9\" must be [left, top, right, bottom]");
            return false;
        }
        // The Rect only carries four numbers here, in the file's order of left, top, right,
        // bottom.
        out = Rect(s[0].GetFloat(), s[1].GetFloat(), s[2].GetFloat(), s[3].GetFloat());
        return true;
    }
    // An image key that names an existing frame or file; logs otherwise.
    bool image(const Value& v, const char* key, std::string& out, const std::string& path) const {
        // An empty name counts as no image and gives no log line.
        if (!str(v, key, out, path) || out.empty())
            return false;
        // Three sources count as existing: a sprite frame in the cache, a file on disk, or an
        // asset still on its way. Without the last check, an image that is merely late would be
        // logged as missing.
        if (SpriteFrameCache::getInstance()->getSpriteFrameByName(out) ||
            FileUtils::getInstance()->isFileExist(out) || LateAssets::getInstance()->isPending(out))
            return true;
        warn(path, std::string("\"") + key + "\": no sprite frame or image \"" + out + "\"");
        return false;
    }
    // The node's text: the key's text in the current language, else the file's own text.
    // The key is remembered with the node, so that retranslate() can redraw it.
    std::string text(Node* node, const Value& v, const char* textKey, const char* plainKey,
                     const std::string& path) const {
        std::string result;
        // The plain text is read first, so it is the fallback when there is no key, no lookup
        // installed, or nothing found for the key.
        str(v, plainKey, result, path);
        LayoutLoader::TextRef ref;
        // Without a key nothing is attached to the node, so plain text is never touched by
        // retranslate().
        if (!str(v, textKey, ref.key, path) || ref.key.empty())
            return result;
        if (const Value* n = member(v, "textNumber")) {
            if (n->IsInt())
                ref.number = n->GetInt();
            else
                warn(path, "\"textNumber\" must be an integer");
        }
        boolean(v, "textSample", ref.sample, path);
        // A number always marks a sample. With "textNumber": 1 the caption is shown as for level 1
        // until the game puts in the real one, and retranslate() must not bring the 1 back.
        ref.sample = ref.sample || ref.number.has_value();
        if (textLookup()) {
            if (std::optional<std::string> t = textLookup()(ref.key, ref.number))
                result = *t;
        }
        // The key is kept even when the lookup gave nothing, so a later language that has it can
        // still supply the text.
        nodeData(node)->text = std::move(ref);
        return result;
    }

    // Creates the node and reads the keys that belong to its type. It never returns null: an
    // unknown type, or a part that cannot be loaded, falls back to a plain Node, so build() needs
    // no check.
    Node* makeTyped(const std::string& type, const Value& v, const std::string& path,
                    Vec2& anchor) {
        // Scratch values shared by the branches below. They may hold something from an earlier
        // key, so use them only after a reader has returned true.
        std::string s;
        float f = 0;
        bool b = false;
        Rect r;
        Color3B c;
        if (type == "Node") {
            anchor = Vec2::ZERO;
            return Node::create();
        }
        if (type == "Sprite") {
            Sprite* sp = Sprite::create();
            if (image(v, "image", s, path))
                sp->setSpriteFrame(s);
            if (boolean(v, "flipX", b, path))
                sp->setFlippedX(b);
            if (boolean(v, "flipY", b, path))
                sp->setFlippedY(b);
            if (str(v, "blend", s, path)) {
                if (s == "additive") {
                    sp->setBlendMode(BlendMode::Additive);
                } else if (s != "normal") {
                    warn(path, "\"blend\" must be \"normal\" or \"additive\"");
                }
            }
            return sp;
        }
        if (type == "ImageView") {
            ImageView* iv = ImageView::create();
            if (image(v, "image", s, path))
                iv->loadTexture(s);
            if (insets(v, r, path)) {
                iv->setScale9Enabled(true);
                iv->setCapInsets(r);
            }
            return iv;
        }
        if (type == "Text") {
            Text* t = Text::create();
            if (str(v, "font", s, path))
                t->setFontName(s);
            if (num(v, "fontSize", f, path))
                t->setFontSize(f);
            Vec2 area;
            if (vec2(v, "areaSize", area, path))
                t->setTextAreaSize(Size(area.x, area.y));
            if (str(v, "align", s, path)) {
                // Any word other than "center" and "right" means left, without a log line; the
                // vertical case below falls back to top in the same way.
                t->setTextHorizontalAlignment(s == "center"  ? TextHAlignment::Center
                                              : s == "right" ? TextHAlignment::Right
                                                             : TextHAlignment::Left);
            }
            if (str(v, "valign", s, path)) {
                t->setTextVerticalAlignment(s == "center"   ? TextVAlignment::Center
                                            : s == "bottom" ? TextVAlignment::Bottom
                                                            : TextVAlignment::Top);
            }
            if (v.HasMember("outline")) {
                const Value& o = v["outline"];
                Color3B oc(0, 0, 0);
                float size = 0;
                // "color" may be left out and is then black, but "size" is required. The order of
                // the tests matters: the readers run only once `o` is known to be an object.
                if (!o.IsObject() || (o.HasMember("color") && !color(o, "color", oc, path)) ||
                    !num(o, "size", size, path)) {
                    warn(path, "\"outline\" must be {\"color\": [r, g, b], \"size\": px}");
                } else {
                    // The fraction is cut off, so a size of 2.7 gives an outline of 2.
                    t->enableOutline(Color4B(oc, 255), int(size));
                }
            }
            if (num(v, "maxWidth", f, path))
                t->setMaxWidth(f);
            t->setString(text(t, v, "textKey", "text", path));
            return t;
        }
        if (type == "TextBMFont") {
            std::string font;
            str(v, "font", font, path);
            TextBMFont* t = TextBMFont::create("", font);
            t->setString(text(t, v, "textKey", "text", path));
            return t;
        }
        if (type == "Button") {
            Button* bt = Button::create();
            // Fresh strings instead of `s`, because the three names go into one call and an absent
            // key must leave its name empty rather than repeat an earlier one.
            std::string n, p, d;
            image(v, "normal", n, path);
            image(v, "pressed", p, path);
            image(v, "disabled", d, path);
            bt->loadTextures(n, p, d);
            if (insets(v, r, path)) {
                bt->setScale9Enabled(true);
                bt->setCapInsets(r);
            }
            if (str(v, "titleFont", s, path))
                bt->setTitleFontName(s);
            if (num(v, "titleSize", f, path))
                bt->setTitleFontSize(f);
            if (color(v, "titleColor", c, path))
                bt->setTitleColor(c);
            std::string title = text(bt, v, "titleKey", "title", path);
            // Without a title text, setTitleText() is not called at all.
            if (!title.empty())
                bt->setTitleText(title);
            if (boolean(v, "enabled", b, path)) {
                bt->setEnabled(b);
                bt->setBright(b);
            }
            return bt;
        }
        if (type == "Slider") {
            Slider* sl = Slider::create();
            std::string ball, ballP, ballD;
            if (image(v, "bar", s, path))
                sl->loadBarTexture(s);
            if (image(v, "progressBar", s, path))
                sl->loadProgressBarTexture(s);
            image(v, "ball", ball, path);
            image(v, "ballPressed", ballP, path);
            image(v, "ballDisabled", ballD, path);
            sl->loadSlidBallTextures(ball, ballP, ballD);
            // A number no int can hold (1e999 reads as infinity) counts as out of range.
            if (num(v, "percent", f, path))
                sl->setPercent(std::isfinite(f) ? int(std::clamp(f, 0.0f, 100.0f)) : 0);
            return sl;
        }
        if (type == "CheckBox") {
            CheckBox* cb = CheckBox::create();
            std::string names[5];
            // The order must match the parameters of loadTextures() below, since names[i] is
            // filled from keys[i].
            const char* keys[5] = {"background", "backgroundSelected", "cross",
                                   "backgroundDisabled", "crossDisabled"};
            for (int i = 0; i < 5; ++i)
                image(v, keys[i], names[i], path);
            cb->loadTextures(names[0], names[1], names[2], names[3], names[4]);
            if (boolean(v, "selected", b, path))
                cb->setSelected(b);
            return cb;
        }
        if (type == "LoadingBar") {
            LoadingBar* lb = LoadingBar::create();
            if (image(v, "image", s, path))
                lb->loadTexture(s);
            if (num(v, "percent", f, path))
                lb->setPercent(f);
            if (str(v, "direction", s, path)) {
                if (s == "right") {
                    lb->setDirection(LoadingBar::Direction::Right);
                } else if (s != "left") {
                    warn(path, "\"direction\" must be \"left\" or \"right\"");
                }
            }
            return lb;
        }
        if (type == "ScrollView") {
            anchor = Vec2::ZERO;
            ScrollView* sv = ScrollView::create();
            if (str(v, "direction", s, path)) {
                if (s == "vertical") {
                    sv->setDirection(ScrollView::Direction::Vertical);
                } else if (s == "horizontal") {
                    sv->setDirection(ScrollView::Direction::Horizontal);
                } else if (s == "both") {
                    sv->setDirection(ScrollView::Direction::Both);
                } else {
                    warn(path, "\"direction\" must be \"vertical\", \"horizontal\" or \"both\"");
                }
            }
            if (boolean(v, "bounce", b, path))
                sv->setBounceEnabled(b);
            if (boolean(v, "clip", b, path))
                sv->setClippingEnabled(b);
            return sv;
        }
        if (type == "Panel") {
            anchor = Vec2::ZERO;
            Panel* p = Panel::create();
            // Fully opaque unless the file says otherwise. The value has an effect only together
            // with "background", and is clamped first because converting an out-of-range float to
            // uint8_t is undefined.
            float op = 255;
            num(v, "backgroundOpacity", op, path);
            if (color(v, "background", c, path))
                p->setBackGroundColor(c, uint8_t(std::clamp(op, 0.0f, 255.0f)));
            if (image(v, "image", s, path))
                p->setBackGroundImage(s);
            if (insets(v, r, path))
                p->setBackGroundImageScale9Enabled(true, r);
            if (boolean(v, "clip", b, path))
                p->setClippingEnabled(b);
            return p;
        }
        if (type == "Particle") {
            if (str(v, "file", s, path)) {
                // When the particle file cannot be loaded, control falls through to the plain Node
                // below, so the name, position and children still have a node to go on.
                if (ParticleSystem* ps = ParticleSystem::create(s))
                    return ps;
            } else {
                warn(path, "a Particle needs \"file\"");
            }
            return Node::create();
        }
        if (type == "Layout") {
            anchor = Vec2::ZERO;
            // The holder takes the name, position and other properties written on the "Layout"
            // node, while the nested file's root below it keeps its own. Returned early, it is
            // simply empty.
            Node* holder = Node::create();
            if (!str(v, "file", s, path)) {
                warn(path, "a Layout needs \"file\"");
                return holder;
            }
            // A file that includes itself, directly or through others, stops at once: two
            // such includes a level would otherwise build 2^16 copies before the depth limit.
            const bool ring = std::find(_chain.begin(), _chain.end(), s) != _chain.end();
            if (ring || _depth + 1 >= kMaxNesting) {
                warn(path, "layouts nested too deeply (a file including itself?)");
                return holder;
            }
            // Holding the entry here keeps the document alive while the inner builder reads it.
            std::shared_ptr<ParsedLayout> nested = parsed(s);
            if (!nested->ok)
                return holder;
            // The inner builder refers to `s` rather than copying it, so `s` must not be reused
            // before the builder is done.
            Builder inner(s, _depth + 1, _chain);
            // The path starts again at "" because log lines of the inner builder name the nested
            // file.
            holder->addChild(inner.build(nested->doc["root"], ""));
            // Only noted for now: the holder's "tag" is read by applyCommon(), which runs after
            // this method returns.
            _nested.push_back({holder, nested->timeline});
            return holder;
        }
        warn(path, type.empty() ? "no \"type\"; built as a plain Node"
                                : "unknown type \"" + type + "\"; built as a plain Node");
        anchor = Vec2::ZERO;
        return Node::create();
    }

    // Applies the keys that every type understands. It runs after makeTyped(), so a "size",
    // "color" or other value from the file is set last and wins over what the type's own setup
    // left.
    void applyCommon(Node* node, const Value& v, const std::string& path, const Vec2& defAnchor) {
        std::string s;
        float f = 0;
        bool b = false;
        Vec2 p;
        Color3B c;
        if (str(v, "name", s, path))
            node->setName(s);
        if (const Value* tag = member(v, "tag")) {
            if (tag->IsInt()) {
                node->setTag(tag->GetInt());
            } else {
                warn(path, "\"tag\" must be an integer");
            }
        }
        // The type's default goes in first and the file's "anchor", if valid, replaces it; a badly
        // shaped one leaves the default in place.
        node->setAnchorPoint(defAnchor);
        if (vec2(v, "anchor", p, path))
            node->setAnchorPoint(p);
        if (vec2(v, "size", p, path))
            node->setContentSize(Size(p.x, p.y));
        if (vec2(v, "position", p, path))
            node->setPosition(p);
        if (vec2(v, "scale", p, path))
            node->setScale(p.x, p.y);
        if (num(v, "rotation", f, path))
            node->setRotation(f);
        // Opacity runs from 0 to 255, not 0 to 1: a value of 1 is almost invisible, and 300 is
        // clamped to 255.
        if (num(v, "opacity", f, path))
            node->setOpacity(uint8_t(std::clamp(f, 0.0f, 255.0f)));
        if (color(v, "color", c, path))
            node->setColor(c);
        if (boolean(v, "visible", b, path))
            node->setVisible(b);
        if (const Value* z = member(v, "z")) {
            if (z->IsInt()) {
                node->setLocalZOrder(z->GetInt());
            } else {
                warn(path, "\"z\" must be an integer");
            }
        }
        if (str(v, "customProperty", s, path) && !s.empty())
            nodeData(node)->customProperty = s;
    }

public:
    // Nested layouts get their own timeline once the holder's tag is known.
    void attachNestedTimelines() {
        for (auto& [holder, data] : _nested) {
            Timeline* t = Timeline::create(data);
            // The timeline carries the same tag as its holder, so code that knows the node's tag
            // can find the action on it.
            t->setTag(holder->getTag());
            holder->runAction(t);
            // Comes after runAction(), so the timeline is already on its holder when it is told to
            // stop at frame 0 and wait for the game to play it.
            t->gotoFrameAndPause(0);
        }
    }

private:
    // A reference to the caller's string, which must outlive the builder.
    const std::string& _file;
    int _depth;
    std::vector<std::string> _chain;  // this file and those it is nested in
    // The holders are plain pointers without ownership; they stay valid because the new tree holds
    // them, so use this list right after build().
    std::vector<std::pair<Node*, std::shared_ptr<const TimelineData>>> _nested;
};

}  // namespace

Node* LayoutLoader::createNode(const std::string& file) {
    std::shared_ptr<ParsedLayout> p = parsed(file);
    if (!p->ok)
        return nullptr;
    Builder builder(file, 0);
    // `p` stays in scope for the whole build, because the builder reads straight from its
    // document.
    Node* root = builder.build(p->doc["root"], "");
    builder.attachNestedTimelines();
    return root;
}

Timeline* LayoutLoader::createTimeline(const std::string& file) {
    std::shared_ptr<ParsedLayout> p = parsed(file);
    if (!p->ok)
        return nullptr;
    return Timeline::create(p->timeline);
}

// A failure is cached as well, so later calls for the same file return null or false without
// trying the disk again.
bool LayoutLoader::preload(const std::string& file) {
    return parsed(file)->ok;
}

// The pointer leads into the node's own data and must not be kept longer than the node.
const LayoutLoader::TextRef* LayoutLoader::getTextRef(const Node* node) {
    auto* data = node ? dynamic_cast<LayoutNodeData*>(node->getUserObject()) : nullptr;
    return data && data->text ? &*data->text : nullptr;
}

// Walks the whole tree, `root` included, and adds up the texts set at each level. Without a lookup
// it changes nothing and returns 0.
int LayoutLoader::retranslate(Node* root) {
    if (!root || !textLookup())
        return 0;
    int count = 0;
    const TextRef* ref = getTextRef(root);
    if (ref && !ref->sample) {
        // No number is passed because a reference with one is always a sample and was left out
        // above. When the key is not found, the old text stays and is not counted.
        if (std::optional<std::string> t = textLookup()(ref->key, std::nullopt)) {
            if (auto* button = dynamic_cast<Button*>(root))
                button->setTitleText(*t);
            else if (auto* label = dynamic_cast<Text*>(root))
                label->setString(*t);
            else if (auto* bmLabel = dynamic_cast<TextBMFont*>(root))
                bmLabel->setString(*t);
            ++count;
        }
    }
    // Children are visited even when this node is a sample or has no key.
    for (Node* child : root->getChildren())
        count += retranslate(child);
    return count;
}

std::string LayoutLoader::getCustomProperty(const Node* node) {
    if (!node)
        return "";
    // Casts directly instead of using nodeData(), which would attach an empty object to a node
    // that has none.
    auto* data = dynamic_cast<LayoutNodeData*>(node->getUserObject());
    return data ? data->customProperty : "";
}

// `root` itself is not compared. Names need not be unique, so the order decides: with children A
// and X, where A also holds an X, the direct X wins. With children A and C, an X deep inside A is
// found before one directly under C.
Node* LayoutLoader::findChildRecursive(Node* root, const std::string& name) {
    if (!root)
        return nullptr;
    for (Node* child : root->getChildren()) {
        if (child->getName() == name)
            return child;
    }
    for (Node* child : root->getChildren()) {
        if (Node* n = findChildRecursive(child, name))
            return n;
    }
    return nullptr;
}

// Trees already built keep their texts until retranslate() is called on them. An empty function
// turns the lookup off.
void LayoutLoader::setTextLookup(TextLookup lookup) {
    textLookup() = std::move(lookup);
}

// Forgets failed files too, so they are read again on next use. Trees already built are not
// affected, and an entry still held by a running build lives until that ends.
void LayoutLoader::purgeCache() {
    cache().clear();
}

}  // namespace engine
