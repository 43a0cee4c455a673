// ParticleSystem: a Particle Designer effect (.plist): gravity mode and radius mode.
//
// The file's keys set the emitter: maximum particles, emission duration (-1: for ever),
// life, speed, angle, gravity, radial and tangential acceleration, start and end size,
// colour and spin, each with its variance; the emission rate is maxParticles / life. The
// texture is the file's "textureFileName" next to the plist, or its embedded PNG data.
// Particles are emitted in world space, so a moving emitter leaves a trail. Emission starts
// when the node enters the scene; with auto-remove, the node removes itself once the
// emission has ended and the last particle died. The system draws from its own random
// sequence, so effects never disturb the game's shared one. A malformed file gives one log
// line and create() returns null.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

struct ParticleConfig {
    int maxParticles = 0;
    float duration = -1;
    int emitterType = 0;  // 0 gravity, 1 radius
    float angle = 0, angleVar = 0;
    float life = 1, lifeVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    Vec2 sourcePosVar;
    float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;
    float maxRadius = 0, maxRadiusVar = 0, minRadius = 0, minRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
    // The file's blend factors (GL numbers, for straight colours), the blend they give, and
    // whether GL knows them (otherwise the normal blend is drawn, with a log line).
    int blendSource = 770, blendDestination = 771;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    BlendMode blend = BlendMode::Normal;
    bool blendKnown = true;
    std::string textureFile;
};

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config, Texture2D* texture);

    // Tuning after loading (the game varies fireworks this way).
    float getLife() const { return _cfg.life; }
    void setLife(float v) { _cfg.life = v; }
    float getLifeVar() const { return _cfg.lifeVar; }
    void setLifeVar(float v) { _cfg.lifeVar = v; }
    float getSpeed() const { return _cfg.speed; }
    void setSpeed(float v) { _cfg.speed = v; }
    float getSpeedVar() const { return _cfg.speedVar; }
    void setSpeedVar(float v) { _cfg.speedVar = v; }
    float getDuration() const { return _cfg.duration; }
    void setDuration(float v) { _cfg.duration = v; }
    const ParticleConfig& getConfig() const { return _cfg; }

    void setAutoRemoveOnFinish(bool remove) { _autoRemove = remove; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }
    // Starts emitting again from the beginning (live particles are dropped).
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return _active; }
    int getParticleCount() const { return int(_particles.size()); }
    // Reseeds the system's own random sequence (tests).
    void setRandomSeed(unsigned seed) { _random.seed(seed); }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    ParticleSystem() = default;
    ~ParticleSystem() override;
    void emitOne();
    float rnd() { return _dist(_random); }  // -1..1

    struct Particle {
        Vec2 pos;         // node-space offset from where it was emitted
        Vec2 startWorld;  // the emitter's world position at emission
        Vec2 dir;
        float radialAccel, tangentialAccel;
        float size, deltaSize;
        float rotation, deltaRotation;
        Color4F color, deltaColor;
        float timeToLive;
        float angle, degreesPerSecond, radius, deltaRadius;  // radius mode
    };

    ParticleConfig _cfg;
    Texture2D* _texture = nullptr;  // retained
    std::vector<Particle> _particles;
    bool _active = true;
    bool _autoRemove = false;
    bool _removing = false;
    float _elapsed = 0;
    float _emitCounter = 0;
    std::minstd_rand _random{12345u};
    std::uniform_real_distribution<float> _dist{-1.0f, 1.0f};
};

// Reads a Particle Designer plist into a config; false with `error` set when unusable.
bool parseParticleConfig(const std::string& xml, ParticleConfig& out, std::string& error);

}  // namespace engine
