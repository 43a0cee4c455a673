/*
 * Turns a particle plist into a live emitter node: create reads and parses the file, finds a
 * texture and builds the node, update emits and moves the particles, and draw turns them into one
 * batch of quads. Parsed configs are kept by full path and textures in the texture cache, so
 * starting an effect again costs a file read and a text comparison. Each particle gets its random
 * start values and its per-second rates in emitOne; update then only adds rate times dt. onEnter
 * must run before anything moves, because it is what schedules update.
 */
#include "engine/render/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Action.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Plist.h"
#include "engine/render/QuadUtil.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "Particles";
// Angles and spins stay in degrees in the config and are converted where emitOne and draw need
// them.
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// Upper bound for a file's "maxParticles"; createWithConfig reserves room for that many particles
// at once.
constexpr int kMaxParticles = 10000;
// An embedded picture unpacks to at most this much (a particle texture is small; this keeps a
// hostile file from unpacking without end).
constexpr size_t kMaxUnpackedTexture = size_t(16) << 20;

// Unpacks gzip (or zlib) data; false when it is broken or would exceed the limit.
bool gunzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    // Zero-initialised so that zlib finds null allocator hooks and uses its own defaults.
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK)  // 32: detect gzip or zlib headers
        return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    int rc = Z_OK;
    uint8_t chunk[16384];
    // Each pass offers an empty 16 KB chunk. Input that ends too early makes inflate report an
    // error instead of Z_OK, so truncated data leaves the loop and does not spin.
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // Tested after the append, so the output passes the limit by at most one chunk. The error
        // code only serves to end the loop and make the result false.
        if (out.size() > kMaxUnpackedTexture)
            rc = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Gathers six bits per character and emits a byte whenever eight are ready. "TWFu" has the values
// 19, 22, 5, 46: after two characters 12 bits are held, the top eight give 77, and the remaining
// four wait for the next character. Characters outside the alphabet, such as line breaks and the
// "=" padding, are skipped, and fewer than eight bits left at the end are dropped.
std::vector<uint8_t> decodeBase64(const std::string& text) {
    std::vector<uint8_t> out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        // Bits already emitted are not cleared; they shift out of the unsigned buffer, and the
        // 0xFF mask below hides those still there.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The picture of a "textureImageData" value: base64 of a PNG or TIFF, gzip-packed or plain. False
// (logged) when it cannot be read.
bool decodeEmbeddedPicture(const std::string& data, const std::string& plistFile, Image& image) {
    std::vector<uint8_t> bytes = decodeBase64(data);
    // 1F 8B is the gzip signature. Anything without it goes to the image decoder as it is.
    if (bytes.size() > 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) {
        std::vector<uint8_t> unpacked;
        if (!gunzip(bytes, unpacked)) {
            logf(LogLevel::Warn, kTag,
                 "%s: its gzip-packed texture data is broken (or unpacks to over 16 MB); "
                 "drawing plain squares",
                 plistFile.c_str());
            return false;
        }
        bytes.swap(unpacked);
    }
    return image.initWithEncodedData(bytes.data(), bytes.size(), plistFile, false,
                                     PictureFormats::PngOrTiff);
}

Color4F readColor(const PlistValue& d, const char* prefix) {
    std::string p(prefix);
    return Color4F(float(d.numberAt(p + "Red")), float(d.numberAt(p + "Green")),
                   float(d.numberAt(p + "Blue")), float(d.numberAt(p + "Alpha")));
}

Color4F clampColor(const Color4F& c) {
    return Color4F(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                   std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f));
}

// A whole number from a file's real; `fallback` for NaN and values no int can hold.
int toInt(double v, int fallback) {
    // Both comparisons are false for NaN, so it takes the fallback too. Other values are cut
    // toward zero: 2.9 gives 2.
    return v > -2147483648.0 && v < 2147483648.0 ? int(v) : fallback;
}

}  // namespace

// Fills the config from the plist text. On false, `error` holds the reason and the config may be
// partly written, so callers must discard it.
bool parseParticleConfig(const std::string& xml, ParticleConfig& c, std::string& error) {
    std::optional<PlistValue> doc = parsePlist(xml, error);
    if (!doc)
        return false;
    if (!doc->isDict()) {
        error = "the top value is not a dict";
        return false;
    }
    const PlistValue& d = *doc;
    if (!d.find("maxParticles") || !d.find("particleLifespan")) {
        error = "lacks \"maxParticles\" or \"particleLifespan\"";
        return false;
    }
    // A fallback of -1 sends NaN and values too large for an int into the range check below, which
    // rejects them.
    c.maxParticles = toInt(d.numberAt("maxParticles"), -1);
    if (c.maxParticles < 0 || c.maxParticles > kMaxParticles) {
        error = "\"maxParticles\" must be 0.." + std::to_string(kMaxParticles);
        return false;
    }
    // A negative duration means emission without end: update stops the system by time only when
    // the duration is 0 or more.
    c.duration = float(d.numberAt("duration", -1));
    c.emitterType = toInt(d.numberAt("emitterType", 0), 0);
    c.angle = float(d.numberAt("angle"));
    c.angleVar = float(d.numberAt("angleVariance"));
    // With a lifespan of 0 the system emits nothing, since update needs a positive one to work out
    // its rate.
    c.life = std::max(0.0f, float(d.numberAt("particleLifespan")));
    c.lifeVar = float(d.numberAt("particleLifespanVariance"));
    c.speed = float(d.numberAt("speed"));
    c.speedVar = float(d.numberAt("speedVariance"));
    c.gravity = Vec2(float(d.numberAt("gravityx")), float(d.numberAt("gravityy")));
    c.radialAccel = float(d.numberAt("radialAcceleration"));
    c.radialAccelVar = float(d.numberAt("radialAccelVariance"));
    c.tangentialAccel = float(d.numberAt("tangentialAcceleration"));
    c.tangentialAccelVar = float(d.numberAt("tangentialAccelVariance"));
    c.sourcePosVar = Vec2(float(d.numberAt("sourcePositionVariancex")),
                          float(d.numberAt("sourcePositionVariancey")));
    c.startSize = float(d.numberAt("startParticleSize"));
    c.startSizeVar = float(d.numberAt("startParticleSizeVariance"));
    // A negative finish size means the particle keeps its start size; emitOne tests for it.
    c.endSize = float(d.numberAt("finishParticleSize", -1));
    c.endSizeVar = float(d.numberAt("finishParticleSizeVariance"));
    c.startSpin = float(d.numberAt("rotationStart"));
    c.startSpinVar = float(d.numberAt("rotationStartVariance"));
    c.endSpin = float(d.numberAt("rotationEnd"));
    c.endSpinVar = float(d.numberAt("rotationEndVariance"));
    c.startColor = readColor(d, "startColor");
    c.startColorVar = readColor(d, "startColorVariance");
    c.endColor = readColor(d, "finishColor");
    c.endColorVar = readColor(d, "finishColorVariance");
    c.maxRadius = float(d.numberAt("maxRadius"));
    c.maxRadiusVar = float(d.numberAt("maxRadiusVariance"));
    c.minRadius = float(d.numberAt("minRadius"));
    c.minRadiusVar = float(d.numberAt("minRadiusVariance"));
    c.rotatePerSecond = float(d.numberAt("rotatePerSecond"));
    c.rotatePerSecondVar = float(d.numberAt("rotatePerSecondVariance"));
    c.blendSource = toInt(d.numberAt("blendFuncSource", 770), 770);
    c.blendDestination = toInt(d.numberAt("blendFuncDestination", 771), 771);
    c.blendKnown = BlendMode::forFile(c.blendSource, c.blendDestination, c.blend);
    c.textureFile = d.stringAt("textureFileName");
    return true;
}

namespace {

// The last parse of each particle file, by full path: effects start the same few files
// over and over during play. The file is read every time and parsed again only when its
// text changed; files that cannot be parsed are not kept (and are logged each time).
struct ParticleFile {
    // Kept whole, both to notice a changed file and because create parses it again for an embedded
    // picture, which the config does not hold.
    std::string xml;
    ParticleConfig config;
};

std::unordered_map<std::string, ParticleFile>& particleFiles() {
    static std::unordered_map<std::string, ParticleFile> s_files;
    return s_files;
}

}  // namespace

// Null only when the file is missing, empty or cannot be parsed; a texture problem still gives a
// system. The texture is sought first as the named file beside the plist, then as the embedded
// picture, and last replaced by the white texture in createWithConfig.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleFile fresh;
    fresh.xml = FileUtils::getInstance()->getStringFromFile(plistFile);
    if (fresh.xml.empty()) {
        logf(LogLevel::Warn, kTag, "%s: particle file missing or empty", plistFile.c_str());
        return nullptr;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    auto cached = particleFiles().find(fullPath);
    if (cached == particleFiles().end() || cached->second.xml != fresh.xml) {
        std::string error;
        if (!parseParticleConfig(fresh.xml, fresh.config, error)) {
            logf(LogLevel::Warn, kTag, "%s: %s", plistFile.c_str(), error.c_str());
            return nullptr;
        }
        // Sits inside the parse branch, so an unchanged file gives this warning once and not at
        // every start of the effect.
        if (!fresh.config.blendKnown)
            logf(LogLevel::Warn, kTag,
                 "%s: blend factors %d / %d are not GL blend factors; drawn with the normal blend",
                 plistFile.c_str(), fresh.config.blendSource, fresh.config.blendDestination);
        // Replaces a stale entry of the same path. `fresh` is moved from here, so the code below
        // reads the kept copy only.
        cached = particleFiles().insert_or_assign(fullPath, std::move(fresh)).first;
    }
    const ParticleFile& file = cached->second;
    const std::string& xml = file.xml;
    const ParticleConfig& cfg = file.config;
    std::string error;
    Texture2D* texture = nullptr;
    size_t slash = plistFile.find_last_of('/');
    // Keeps the trailing slash: "fx/star.plist" gives "fx/", and a name without a slash gives an
    // empty folder.
    std::string folder = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    if (!cfg.textureFile.empty()) {
        std::string path = folder + cfg.textureFile;
        texture = TextureCache::getInstance()->getTextureForKey(path);
        // addImage is tried only for a file that exists or is still pending; otherwise the
        // embedded picture gets its turn.
        if (!texture && (FileUtils::getInstance()->isFileExist(path) ||
                         LateAssets::getInstance()->isPending(path)))
            texture = TextureCache::getInstance()->addImage(path);
    }
    if (!texture) {
        // Embedded picture: a base64 PNG, gzip-packed or plain.
        std::string key = plistFile + "#textureImageData";
        texture = TextureCache::getInstance()->getTextureForKey(key);
        std::string data;
        if (!texture) {
            std::optional<PlistValue> doc = parsePlist(xml, error);
            data = doc ? doc->stringAt("textureImageData") : "";
        }
        if (!texture && !data.empty()) {
            Image image;
            if (decodeEmbeddedPicture(data, plistFile, image)) {
                texture = Texture2D::createWithImage(std::move(image));
                TextureCache::getInstance()->addTexture(key, texture);
            }
        } else if (!texture) {
            logf(LogLevel::Warn, kTag, "%s: texture \"%s\" not found; drawing plain squares",
                 plistFile.c_str(), cfg.textureFile.c_str());
        }
    }
    return createWithConfig(cfg, texture);
}

// The node is autoreleased, so the caller must retain it or add it to a parent to keep it. A null
// texture becomes the shared white one, which draws plain squares.
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* p = new ParticleSystem();
    p->_cfg = config;
    p->_texture = texture ? texture : TextureCache::getInstance()->getWhiteTexture();
    // Balanced by the release in the destructor.
    p->_texture->retain();
    p->setAnchorPoint(Vec2(0.5f, 0.5f));
    p->_particles.reserve(size_t(std::max(0, config.maxParticles)));
    p->autorelease();
    return p;
}

ParticleSystem::~ParticleSystem() {
    if (_texture)
        _texture->release();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Starts the effect from the beginning; particles still alive vanish at once.
void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

// Ends emission only. Living particles play out their time in update, which is also where removal
// of a finished system happens.
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _cfg.duration;
    _emitCounter = 0;
}

// Adds one particle. Each varied value is its base plus its variance times a fresh rnd(), and each
// rate is (end - start) / lifetime, so the end value is reached as the particle dies: size 20 to
// 10 over 2 seconds gives -5 per second.
void ParticleSystem::emitOne() {
    const ParticleConfig& c = _cfg;
    Particle p{};
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * rnd());
    p.pos = Vec2(c.sourcePosVar.x * rnd(), c.sourcePosVar.y * rnd());
    // Where the emitter stood at birth, in world space. draw maps it back through the node's
    // current transform, so particles already out stay behind when the emitter moves.
    p.startWorld = convertToWorldSpace(Vec2::ZERO);
    Color4F s = clampColor(Color4F(
        c.startColor.r + c.startColorVar.r * rnd(), c.startColor.g + c.startColorVar.g * rnd(),
        c.startColor.b + c.startColorVar.b * rnd(), c.startColor.a + c.startColorVar.a * rnd()));
    Color4F e = clampColor(
        Color4F(c.endColor.r + c.endColorVar.r * rnd(), c.endColor.g + c.endColorVar.g * rnd(),
                c.endColor.b + c.endColorVar.b * rnd(), c.endColor.a + c.endColorVar.a * rnd()));
    p.color = s;
    // Avoids dividing by a zero lifetime; such a particle is dropped in the same update that
    // emitted it.
    float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.deltaColor =
        Color4F((e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv);
    float startSize = std::max(0.0f, c.startSize + c.startSizeVar * rnd());
    p.size = startSize;
    if (c.endSize < 0) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * rnd());
        p.deltaSize = (endSize - startSize) * inv;
    }
    float startSpin = c.startSpin + c.startSpinVar * rnd();
    float endSpin = c.endSpin + c.endSpinVar * rnd();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) * inv;
    float a = (c.angle + c.angleVar * rnd()) * kDegToRad;
    // Type 0 moves by velocity and accelerations; any other type circles the emission point at a
    // changing radius. update branches on the same test and reads only the fields set here.
    if (c.emitterType == 0) {
        float speed = c.speed + c.speedVar * rnd();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * rnd();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd();
    } else {
        float startR = c.maxRadius + c.maxRadiusVar * rnd();
        float endR = c.minRadius + c.minRadiusVar * rnd();
        p.radius = startR;
        p.deltaRadius = (endR - startR) * inv;
        p.angle = a;
        // Stored in radians per second, because update adds it straight to the angle, which is in
        // radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rnd()) * kDegToRad;
    }
    _particles.push_back(p);
}

// Emits first, then checks the duration, then ages and moves every particle, so new ones already
// move in the step that made them.
void ParticleSystem::update(float dt) {
    if (_active && _cfg.life > 0 && _cfg.maxParticles > 0) {
        // Fills the pool over one base lifespan: 100 particles and 2 seconds give 50 per second,
        // one each 0.02 s. A step of 0.05 s then emits two and carries about 0.01 s over to the
        // next step.
        float rate = float(_cfg.maxParticles) / _cfg.life;
        _emitCounter += dt;
        while (int(_particles.size()) < _cfg.maxParticles && _emitCounter > 1.0f / rate) {
            emitOne();
            _emitCounter -= 1.0f / rate;
        }
        // Time gathered while the pool is full is thrown away; otherwise it would pile up and
        // burst out as soon as particles died.
        if (int(_particles.size()) >= _cfg.maxParticles)
            _emitCounter = 0;
    }
    if (_active) {
        _elapsed += dt;
        if (_cfg.duration >= 0 && _elapsed > _cfg.duration)
            stopSystem();
    }
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which makes removal cheap but does not keep the
            // order. The index stays put so that the moved particle is still processed in this
            // step.
            _particles[i] = _particles.back();
            _particles.pop_back();
            continue;
        }
        if (_cfg.emitterType == 0) {
            Vec2 radial = p.pos.getNormalized();
            // The radial direction turned 90 degrees counterclockwise.
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + _cfg.gravity;
            // Velocity changes before position, so this step's acceleration already counts in this
            // step's movement.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The angle points from the particle back to the centre: at angle 0 and radius 50 it
            // sits at (-50, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Applies only to auto-removing systems that have stopped and have no particle left. _removing
    // keeps later updates from starting a second removal.
    if (!_active && _particles.empty() && _autoRemove && !_removing && getParent()) {
        // Removed by an action, so the scheduler is not changed under its own feet.
        _removing = true;
        runAction(RemoveSelf::create());
    }
}

// Builds one rotated square per particle and submits them all in a single call, in node space
// carried through `transform`.
void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
    if (_particles.empty())
        return;
    const BlendMode blend = _cfg.blend;
    // Such a renderer wants only the count, so null vertex data is passed and no quads are built.
    if (!renderer->needsGeometry()) {
        renderer->drawQuads(_texture, blend, nullptr, int(_particles.size()));
        return;
    }
    AffineTransform worldToNode = getWorldToNodeTransform();
    Color3B tint = getDisplayedColor();
    float opacity = getDisplayedOpacity() / 255.0f;
    std::vector<Quad> quads;
    quads.reserve(_particles.size());
    FrameUVs uv;
    // v runs downward, so the bottom corners take 1 and the top corners 0; each particle shows the
    // whole texture.
    uv.bl = {0, 1};
    uv.br = {1, 1};
    uv.tl = {0, 0};
    uv.tr = {1, 0};
    for (const Particle& p : _particles) {
        // While the emitter has not moved since the birth, the second term is zero. If it has
        // since moved 10 to the right, the term is (-10, 0) and cancels the move.
        Vec2 c = p.pos + worldToNode.apply(p.startWorld);
        float h = p.size * 0.5f;
        float r = -p.rotation * kDegToRad;  // clockwise degrees
        // Half the size, already multiplied by cosine and sine, so each corner below is only sums.
        // Size 10 without rotation gives cr 5 and sr 0, and the bottom left corner lies at (-5,
        // -5) from the centre.
        float cr = std::cos(r) * h, sr = std::sin(r) * h;
        Vertex col;
        float a = std::clamp(p.color.a * opacity, 0.0f, 1.0f);
        col.a = uint8_t(a * 255.0f + 0.5f);
        // Colour is premultiplied by alpha, and 0.5 is added to round: full red at alpha 0.5 with
        // a white tint gives 128. The clamps matter because update adds to the colour without
        // limiting it.
        col.r = uint8_t(std::clamp(p.color.r, 0.0f, 1.0f) * a * float(tint.r) + 0.5f);
        col.g = uint8_t(std::clamp(p.color.g, 0.0f, 1.0f) * a * float(tint.g) + 0.5f);
        col.b = uint8_t(std::clamp(p.color.b, 0.0f, 1.0f) * a * float(tint.b) + 0.5f);
        Quad q;
        q.bl = makeVertex(transform, c.x - cr + sr, c.y - sr - cr, uv.bl, col);
        q.br = makeVertex(transform, c.x + cr + sr, c.y + sr - cr, uv.br, col);
        q.tl = makeVertex(transform, c.x - cr - sr, c.y - sr + cr, uv.tl, col);
        q.tr = makeVertex(transform, c.x + cr - sr, c.y + sr + cr, uv.tr, col);
        quads.push_back(q);
    }
    renderer->drawQuads(_texture, blend, quads.data(), int(quads.size()));
}

}  // namespace engine
