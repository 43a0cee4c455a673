#include "engine/layout/Timeline.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

// The newest timeline started on each node; older ones retire.
std::unordered_map<Node*, Timeline*>& latestTimeline() {
    static std::unordered_map<Node*, Timeline*> s_latest;
    return s_latest;
}

Node* findPathBelow(Node* root, const std::string& path) {
    Node* n = root;
    size_t i = 0;
    while (n && i < path.size()) {
        size_t slash = path.find('/', i);
        std::string name =
            path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        n = n->getChildByName(name);
        if (slash == std::string::npos)
            break;
        i = slash + 1;
    }
    return n;
}

// Track paths are written from the layout's root ("body/gem"), but the game often runs a
// layout's timeline on one of its nodes after detaching it (a piece plays "normal" on its
// "body"). So a path whose first name is the target's own name starts at the target itself;
// any other path starts at the target's children.
Node* findPath(Node* target, const std::string& path) {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    if (!first.empty() && first == target->getName()) {
        Node* n =
            slash == std::string::npos ? target : findPathBelow(target, path.substr(slash + 1));
        if (n)
            return n;
    }
    return findPathBelow(target, path);
}

}  // namespace

bool easeFromName(const std::string& name, Ease& out) {
    static const std::pair<const char*, Ease> kNames[] = {
        {"linear", Ease::Linear},         {"sineIn", Ease::SineIn},
        {"sineOut", Ease::SineOut},       {"sineInOut", Ease::SineInOut},
        {"quadIn", Ease::QuadIn},         {"quadOut", Ease::QuadOut},
        {"quadInOut", Ease::QuadInOut},   {"backIn", Ease::BackIn},
        {"backOut", Ease::BackOut},       {"bounceIn", Ease::BounceIn},
        {"bounceOut", Ease::BounceOut},   {"elasticIn", Ease::ElasticIn},
        {"elasticOut", Ease::ElasticOut}, {"step", Ease::Step},
    };
    for (const auto& [n, e] : kNames) {
        if (name == n) {
            out = e;
            return true;
        }
    }
    return false;
}

void TimelineData::prepare() {
    using P = TimelineTrack::Property;
    for (TimelineTrack& track : tracks) {
        bool stepped = track.property == P::Visible || track.property == P::Frame;
        auto& kf = track.frames;
        bool constant = !stepped && !kf.empty();
        for (size_t j = 0; j < kf.size(); ++j) {
            bool same = j + 1 < kf.size() && kf[j].v[0] == kf[j + 1].v[0] &&
                        kf[j].v[1] == kf[j + 1].v[1] && kf[j].v[2] == kf[j + 1].v[2];
            kf[j].flatToNext = !stepped && same;
            if (j + 1 < kf.size() && !same)
                constant = false;
        }
        track.constant = constant;
    }
}

Timeline* Timeline::create(std::shared_ptr<const TimelineData> data) {
    auto* t = new Timeline();
    t->_data = data ? std::move(data) : std::make_shared<TimelineData>();
    t->_end = t->_data->duration;
    t->autorelease();
    return t;
}

Timeline::~Timeline() {
    auto& latest = latestTimeline();
    for (auto it = latest.begin(); it != latest.end(); ++it) {
        if (it->second == this) {
            latest.erase(it);
            break;
        }
    }
}

Timeline* Timeline::clone() const {
    return create(_data);
}

const TimelineAnimation* Timeline::getAnimationInfo(const std::string& name) const {
    for (const TimelineAnimation& a : _data->animations)
        if (a.name == name)
            return &a;
    return nullptr;
}

bool Timeline::isAnimationInfoExists(const std::string& name) const {
    return getAnimationInfo(name) != nullptr;
}

void Timeline::setAnimationEndCallFunc(const std::string& name, std::function<void()> callback) {
    if (callback) {
        _animationEnds[name] = std::move(callback);
    } else {
        _animationEnds.erase(name);
    }
}

bool Timeline::play(const std::string& name, bool loop) {
    const TimelineAnimation* a = getAnimationInfo(name);
    if (!a)
        return false;
    gotoFrameAndPlay(a->start, a->end, loop);
    return true;
}

void Timeline::gotoFrameAndPlay(int start, bool loop) {
    gotoFrameAndPlay(start, _data->duration, loop);
}

void Timeline::gotoFrameAndPlay(int start, int end, bool loop) {
    _start = std::clamp(start, 0, std::max(0, _data->duration));
    _end = std::clamp(end, _start, std::max(_start, _data->duration));
    _loop = loop;
    _frame = float(_start);
    _playing = true;
    if (_target)
        applyFrame(_frame, true);
}

void Timeline::gotoFrameAndPause(int frame) {
    _frame = float(std::clamp(frame, 0, std::max(0, _data->duration)));
    _playing = false;
    if (_target)
        applyFrame(_frame, true);
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _retired = false;
    _superseded = false;
    Timeline*& latest = latestTimeline()[target];
    if (latest && latest != this)
        latest->_superseded = true;  // retires at its next step
    latest = this;
    resolveTracks();
    applyFrame(_frame, true);
}

void Timeline::stop() {
    auto& latest = latestTimeline();
    auto it = latest.find(_target);
    if (it != latest.end() && it->second == this)
        latest.erase(it);
    _trackNodes.clear();
    Action::stop();
}

void Timeline::resolveTracks() {
    _trackNodes.clear();
    _lastKey.assign(_data->tracks.size(), -2);
    _lastValue.assign(_data->tracks.size(), {NAN, NAN, NAN});
    _hold.assign(_data->tracks.size(), {0.0f, -INFINITY});  // nothing known yet
    _stillFrom = 0;
    _stillUntil = -1;  // nothing known yet
    _moving.clear();
    _fewerUntil = -INFINITY;
    for (const TimelineTrack& track : _data->tracks) {
        _trackNodes.emplace_back(findPath(_target, track.nodePath));
    }
}

void Timeline::applyFrame(float frame, bool force) {
    using P = TimelineTrack::Property;
    // Between two key frames of every track that hold still, nothing can change.
    if (!force && frame >= _stillFrom && frame < _stillUntil)
        return;
    // While the frame stays short of the first end of the holds seen by the last full pass,
    // the tracks that held still then still do: only the others are looked at.
    const bool fewer = !force && frame >= _fewerFrom && frame < _fewerUntil;
    const bool classify = !force && !fewer;
    if (classify) {
        _moving.clear();
        _fewerStillFrom = -INFINITY;
        _fewerUntil = INFINITY;
    }
    float stillFrom = fewer ? _fewerStillFrom : -INFINITY;
    float stillUntil = fewer ? _fewerUntil : INFINITY;
    const size_t count = std::min(_data->tracks.size(), _trackNodes.size());
    const size_t visits = fewer ? _moving.size() : count;
    for (size_t n = 0; n < visits; ++n) {
        const size_t i = fewer ? _moving[n] : n;
        Node* node = _trackNodes[i].get();
        const TimelineTrack& track = _data->tracks[i];
        // A track still between the two key frames it held still between last time changes
        // nothing: only its share of the timeline's still stretch counts.
        if (!force) {
            const std::array<float, 2>& h = _hold[i];
            if (frame >= h[0] && frame < h[1]) {
                stillFrom = std::max(stillFrom, h[0]);
                stillUntil = std::min(stillUntil, h[1]);
                if (classify) {
                    _fewerStillFrom = std::max(_fewerStillFrom, h[0]);
                    _fewerUntil = std::min(_fewerUntil, h[1]);
                }
                continue;
            }
        }
        if (!node || track.frames.empty()) {
            _hold[i] = {-INFINITY, INFINITY};
            continue;
        }
        // A value that did not change is not applied again, so the game may set it freely;
        // values known to hold still are not even computed.
        if (!force && track.constant)
            continue;
        if (classify)
            _moving.push_back(static_cast<uint32_t>(i));
        const auto& kf = track.frames;
        // The last key at or before `frame`; playing moves forwards, so the search starts
        // from the key reached last time when it still qualifies.
        int k = -1;
        int last = _lastKey[i];
        if (last >= 0 && float(kf[size_t(last)].frame) <= frame)
            k = last;
        for (size_t j = size_t(k + 1); j < kf.size() && float(kf[j].frame) <= frame; ++j)
            k = int(j);
        bool stepped = track.property == P::Visible || track.property == P::Frame;
        const TimelineKeyFrame& a = kf[size_t(std::max(k, 0))];
        // Before the first key, after the last one or between equal keys, the value is the
        // one reached when this key was last seen; a stepped value holds until the next key.
        bool holds = stepped || k < 0 || size_t(k) + 1 >= kf.size() || a.flatToNext;
        if (!holds || track.constant) {
            if (!holds)
                stillUntil = -INFINITY;
            _hold[i] = {0.0f, -INFINITY};
        } else {
            if (k >= 0)
                stillFrom = std::max(stillFrom, float(a.frame));
            if (size_t(k + 1) < kf.size())
                stillUntil = std::min(stillUntil, float(kf[size_t(k + 1)].frame));
            _hold[i] = {k >= 0 ? float(a.frame) : -INFINITY,
                        size_t(k + 1) < kf.size() ? float(kf[size_t(k + 1)].frame) : INFINITY};
        }
        if (stepped) {
            if (!force && k == last)
                continue;
            _lastKey[i] = k;
            if (track.property == P::Visible) {
                node->setVisible(a.v[0] != 0);
            } else if (auto* s = dynamic_cast<Sprite*>(node)) {
                s->setSpriteFrame(a.text);
            } else if (auto* iv = dynamic_cast<ImageView*>(node)) {
                iv->loadTexture(a.text);
            }
            continue;
        }
        if (!force && k == last && holds)
            continue;
        _lastKey[i] = k;
        std::array<float, 3> v{a.v[0], a.v[1], a.v[2]};
        if (k >= 0 && size_t(k) + 1 < kf.size()) {
            const TimelineKeyFrame& b = kf[size_t(k) + 1];
            float span = float(b.frame - a.frame);
            float t = span > 0 ? (frame - float(a.frame)) / span : 1.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            float e = a.ease == Ease::Linear ? t : applyEase(a.ease, t);
            for (int c = 0; c < 3; ++c)
                v[size_t(c)] = a.v[c] + (b.v[c] - a.v[c]) * e;
        }
        if (!force && v == _lastValue[i])
            continue;
        _lastValue[i] = v;
        switch (track.property) {
            case P::Position:
                node->setPosition(Vec2(v[0], v[1]));
                break;
            case P::Scale:
                node->setScale(v[0], v[1]);
                break;
            case P::Rotation:
                node->setRotation(v[0]);
                break;
            case P::Opacity:
                node->setOpacity(uint8_t(std::clamp(std::lround(v[0]), 0L, 255L)));
                break;
            case P::Color:
                node->setColor(Color3B(uint8_t(std::clamp(std::lround(v[0]), 0L, 255L)),
                                       uint8_t(std::clamp(std::lround(v[1]), 0L, 255L)),
                                       uint8_t(std::clamp(std::lround(v[2]), 0L, 255L))));
                break;
            default:
                break;
        }
    }
    _stillFrom = stillFrom;
    _stillUntil = stillUntil;
    if (force)
        _fewerUntil = -INFINITY;  // the next step makes a full pass
    else if (classify)
        _fewerFrom = frame;
}

void Timeline::step(float dt) {
    if (!_target)
        return;
    if (_superseded) {
        _retired = true;
        return;
    }
    if (!_playing)
        return;
    RefPtr<Timeline> keep(this);
    float prev = _frame;
    float next = _frame + dt * kFps * _speed;
    bool reachedEnd = next >= float(_end);
    float upTo = reachedEnd ? float(_end) : next;
    _frame = upTo;
    applyFrame(upTo, false);
    // Callbacks may replay, stop or remove the node; note the range to detect a replay.
    int start = _start, end = _end;
    for (const TimelineAnimation& a : _data->animations) {
        if (_animationEnds.empty())
            break;
        if (float(a.end) > prev && float(a.end) <= upTo) {
            auto cb = _animationEnds.find(a.name);
            if (cb != _animationEnds.end()) {
                std::function<void()> f = cb->second;
                f();
                if (!_target || _start != start || _end != end || !_playing)
                    return;
            }
        }
    }
    if (!reachedEnd)
        return;
    if (_lastFrame) {
        std::function<void()> f = _lastFrame;
        f();
        if (!_target || _start != start || _end != end || !_playing)
            return;
    }
    if (_loop && _end > _start) {
        float over = std::fmod(next - float(_end), float(_end - _start));
        _frame = float(_start) + over;
        applyFrame(_frame, true);
    } else {
        _frame = float(_end);
        _playing = false;
    }
}

}  // namespace engine
