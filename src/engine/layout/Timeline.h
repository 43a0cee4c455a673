// Timeline: the key-frame animation of a layout file, run as an action on the loaded tree.
//
// Frames run at 60 a second from 0 to getDuration(). Tracks address nodes by their path of
// names from the tree's root ("" is the root itself) and are looked up when the timeline
// starts on a node. play(name, loop) runs a named animation's frame range; the gotoFrame
// calls pick any range. The last-frame callback runs each time the played range reaches its
// end, an animation's end callback each time playback passes that animation's end frame.
// A timeline stays on its node when it stops (like the editor's), but running a newer
// timeline on the same node retires the older one, so replaying animations never piles
// actions up. Built by LayoutLoader::createTimeline; the key frames are shared by clones.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Easing.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine {

// The ease of a layout file's name, or false for an unknown name.
bool easeFromName(const std::string& name, Ease& out);

struct TimelineKeyFrame {
    int frame = 0;
    float v[3] = {0, 0, 0};  // position/scale x y; rotation, opacity, visible in v[0]; colour
    std::string text;        // sprite frame name
    Ease ease = Ease::Linear;
    // Set by TimelineData::prepare(): the value holds still from this key to the next one.
    bool flatToNext = false;
};

struct TimelineTrack {
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Color, Frame };
    std::string nodePath;
    Property property = Property::Position;
    std::vector<TimelineKeyFrame> frames;  // ascending
    // Set by TimelineData::prepare(): a continuous property that never changes.
    bool constant = false;
};

struct TimelineAnimation {
    std::string name;
    int start = 0;
    int end = 0;
};

struct TimelineData {
    int duration = 0;
    std::vector<TimelineAnimation> animations;
    std::vector<TimelineTrack> tracks;

    // Marks the stretches where a value holds still, so playing skips them (the loader calls
    // it once per file; data that was never prepared plays the same, only slower).
    void prepare();
};

class Timeline : public Action {
public:
    static constexpr float kFps = 60.0f;

    static Timeline* create(std::shared_ptr<const TimelineData> data);

    // Plays the named animation's range; false (nothing changes) for an unknown name.
    bool play(const std::string& name, bool loop);
    void gotoFrameAndPlay(int start, bool loop);
    void gotoFrameAndPlay(int start, int end, bool loop);
    void gotoFrameAndPause(int frame);
    void pause() { _playing = false; }
    void resume() { _playing = true; }
    bool isPlaying() const { return _playing; }
    int getCurrentFrame() const { return int(_frame); }
    int getStartFrame() const { return _start; }
    int getEndFrame() const { return _end; }
    int getDuration() const { return _data->duration; }
    bool isAnimationInfoExists(const std::string& name) const;
    const TimelineAnimation* getAnimationInfo(const std::string& name) const;
    void setTimeSpeed(float speed) { _speed = speed; }

    void setLastFrameCallFunc(std::function<void()> callback) { _lastFrame = std::move(callback); }
    void clearLastFrameCallFunc() { _lastFrame = nullptr; }
    void setAnimationEndCallFunc(const std::string& name, std::function<void()> callback);

    Timeline* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return _retired; }

protected:
    Timeline() = default;
    ~Timeline() override;
    void applyFrame(float frame, bool force);
    void resolveTracks();

    std::shared_ptr<const TimelineData> _data;
    float _frame = 0;
    int _start = 0;
    int _end = 0;
    bool _loop = false;
    bool _playing = false;
    bool _retired = false;
    bool _superseded = false;  // a newer timeline started on the same node
    float _speed = 1.0f;
    std::function<void()> _lastFrame;
    std::map<std::string, std::function<void()>> _animationEnds;
    std::vector<RefPtr<Node>> _trackNodes;  // per track, null when the path is absent
    std::vector<int> _lastKey;              // last key frame index reached per track
    std::vector<std::array<float, 3>> _lastValue;
    // Per track, frames [from, until) over which its key frame and value hold still (as last
    // seen), so stepping through them skips the track.
    std::vector<std::array<float, 2>> _hold;
    // Frames [_stillFrom, _stillUntil) over which no track's value moves.
    float _stillFrom = 0;
    float _stillUntil = -1;
    // The tracks the last full pass (at frame _fewerFrom) found moving; the others hold
    // still until _fewerUntil at least, starting no later than _fewerStillFrom.
    std::vector<uint32_t> _moving;
    float _fewerFrom = 0;
    float _fewerUntil = -INFINITY;
    float _fewerStillFrom = -INFINITY;
};

}  // namespace engine
