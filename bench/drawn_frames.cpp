// bench_drawn_frames: in-level frames drawn by the real GLES2 renderer, against the cost of
// one full-screen opaque textured quad drawn by the same renderer in the same run.
//
//   bench_drawn_frames [--frames N] [--size WxH] [--detail] [--case NAME] [--check]
//
// The game runs as the bot plays it (ScenePlayoutDriver), but draws through an offscreen
// GLES2 target (SDL's offscreen driver) of the game's design size, 720 x 1280. Each frame is
// timed from the step to glFinish(), so the rasteriser's work is in it. Three cases, N frames
// each (600 by default), in blocks taken in turn so that the machine's load weighs on all:
//
//   clear only  a frame that draws nothing (the clear and the wait for the rasteriser)
//   quad        a frame of one full-screen opaque textured quad (the yardstick)
//   idle        the typical level waiting for the player
//   moves       the bot swaps the instant the board takes input (the player's moves)
//   bonus time  the frames of the level's bonus time, after the last move
//
// Medians are printed with their ratio to the quad. The pixels each frame fills are counted
// too (from the quads' screen bounds, in full screens), since fill is what decides the time
// on a software rasteriser. --detail lists an idle frame's fill by texture and by sprite
// frame. --check draws every frame of the cases a second time without the renderer's savings
// (GLES2Renderer::setSavesFill) and compares the two pictures byte for byte; it times
// nothing. --case runs only one case (clear, quad, idle, moves or bonus), for instruction counts:
// under callgrind, the difference between two runs of different --frames is what those frames
// cost the game and the rasteriser's threads, whatever the machine's load. Mesa's software
// rasteriser runs a thread per core the process may use
// (LP_NUM_THREADS follows them unless the environment sets it). The benchmark pins itself to
// GEMLORE_BENCH_CORES and gives no verdict when others used those cores (BenchMachine.h);
// the targets: idle, moves and bonus time each at most 2.5 x the quad.
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchBoard.h"
#include "BenchMachine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Cores.h"
#include "engine/render/ForwardingRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "game/board/Board.h"
#include "game/bot/Autoplay.h"

namespace {

// Bonus time runs on the board after a win, until the moves left are spent.
using namespace engine;
using Clock = std::chrono::steady_clock;

// Passes every call on to the GL renderer and adds up the screen area of what is submitted,
// by texture (--detail).
class FillCounter : public ForwardingRenderer {
public:
    explicit FillCounter(Renderer* inner) : ForwardingRenderer(inner) {}

    void beginFrame(int w, int h) override {
        _byTexture.clear();
        ForwardingRenderer::beginFrame(w, h);
    }
    void drawQuads(Texture2D* t, BlendMode b, const Quad* q, int n) override {
        for (int i = 0; q && i < n; ++i)
            count(t, bounds({&q[i].bl, &q[i].br, &q[i].tl, &q[i].tr}));
        ForwardingRenderer::drawQuads(t, b, q, n);
    }
    void drawTriangles(Texture2D* t, BlendMode b, const Vertex* v, int vn, const uint16_t* i,
                       int in) override {
        for (int k = 0; v && k + 2 < in; k += 3)
            count(t, bounds({&v[i[k]], &v[i[k + 1]], &v[i[k + 2]]}) * 0.5);
        ForwardingRenderer::drawTriangles(t, b, v, vn, i, in);
    }

    const std::map<std::string, double>& byTexture() const { return _byTexture; }

private:
    double bounds(std::initializer_list<const Vertex*> vs) const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const Vertex* v : vs) {
            x0 = std::min(x0, v->x);
            y0 = std::min(y0, v->y);
            x1 = std::max(x1, v->x);
            y1 = std::max(y1, v->y);
        }
        x0 = std::max(x0, 0.0f);
        y0 = std::max(y0, 0.0f);
        x1 = std::min(x1, float(_frameWidth));
        y1 = std::min(y1, float(_frameHeight));
        return x1 > x0 && y1 > y0 ? double(x1 - x0) * double(y1 - y0) : 0.0;
    }
    void count(Texture2D* t, double area) {
        _byTexture[t && !t->getPath().empty() ? t->getPath() : "(generated)"] += area;
    }

    std::map<std::string, double> _byTexture;
};

// The screen area of the running scene's sprites, by frame: where fill goes.
void listLargeSprites(Node* node, float sx, float sy, double screen,
                      std::map<std::string, double>& rows) {
    if (!node->isVisible())
        return;
    if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getSpriteFrame()) {
        AffineTransform t = node->getNodeToWorldTransform().concat(AffineTransform::scale(sx, sy));
        Quad q;
        sprite->buildQuad(t, q);
        float x0 = std::min({q.bl.x, q.br.x, q.tl.x, q.tr.x});
        float x1 = std::max({q.bl.x, q.br.x, q.tl.x, q.tr.x});
        float y0 = std::min({q.bl.y, q.br.y, q.tl.y, q.tr.y});
        float y1 = std::max({q.bl.y, q.br.y, q.tl.y, q.tr.y});
        double area = double(x1 - x0) * double(y1 - y0) / screen;
        const Rect& r = sprite->getSpriteFrame()->getRect();
        char line[256];
        std::snprintf(line, sizeof line, "%s frame %.0f,%.0f %.0fx%.0f  %s",
                      node->getDisplayedOpacity() ? "shown    " : "opacity 0", r.origin.x,
                      r.origin.y, r.size.width, r.size.height, node->getName().c_str());
        rows[line] += area;
    }
    for (Node* child : node->getChildren())
        listLargeSprites(child, sx, sy, screen, rows);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Case {
    explicit Case(const char* n) : name(n) {}
    const char* name;
    std::vector<double> ms;
    double screens = 0;  // summed over the frames
    long frames = 0;
    long drawCalls = 0;
    long fromPicture = 0;  // frames that drew their unchanged first layers from a picture
    long made = 0;         // frames that made that picture
    long stenciled = 0;    // frames that drew a clip with the stencil
    void add(double t, const FillCounter& fill, const GLES2Renderer& gl) {
        fromPicture += gl.quadsFromPictureLastFrame() > 0 && !gl.madePictureLastFrame();
        made += gl.madePictureLastFrame();
        stenciled += gl.stencilClipsLastFrame() > 0;
        ms.push_back(t);
        screens += gl.pixelsLastFrame() / (double(gl.getFrameWidth()) * gl.getFrameHeight());
        drawCalls += fill.drawCallsLastFrame();
        ++frames;
    }
};

template <class F>
double timed(F&& f) {
    auto start = Clock::now();
    f();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, width = 720, height = 1280;
    bool detail = false, check = false;
    std::string only;  // one case alone, or all
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--detail"))
            detail = true;
        else if (!std::strcmp(argv[i], "--case") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--check"))
            check = true;
    }
    const std::vector<int> cores = bench::pinToBenchCores("bench_drawn_frames");
    followUsableCoresInSoftwareGL();
    bench::printHeader("bench_drawn_frames", cores);
    ScenePlayoutDriver& d = bench::driver();
    std::unique_ptr<OffscreenTarget> target = OffscreenTarget::create(width, height);
    if (!target) {
        std::fprintf(stderr, "bench_drawn_frames: no GL ES 2 context\n");
        return 1;
    }
    FillCounter fill(target->renderer());
    Director::getInstance()->setRenderer(&fill);

    // The yardstick: an opaque picture the size of the screen.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(i / 4 % 251);
        rgba[i + 1] = uint8_t(i / 4 / size_t(width) % 241);
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    Image image;
    image.initWithRGBA(width, height, std::move(rgba), true);
    Texture2D* picture = Texture2D::createWithImage(std::move(image));
    picture->retain();
    Quad quad;
    quad.bl = {0, 0, 255, 255, 255, 255, 0, 1};
    quad.br = {float(width), 0, 255, 255, 255, 255, 1, 1};
    quad.tl = {0, float(height), 255, 255, 255, 255, 0, 0};
    quad.tr = {float(width), float(height), 255, 255, 255, 255, 1, 0};
    auto drawQuad = [&] {
        fill.beginFrame(width, height);
        fill.drawQuads(picture, BlendMode::Normal, &quad, 1);
        fill.endFrame();
    };

    auto drawNothing = [&] {
        fill.beginFrame(width, height);
        fill.endFrame();
    };

    Case clearCase{"clear only"}, quadCase{"quad"}, idle{"idle"}, moves{"moves"},
        bonus{"bonus time"};
    if (!only.empty()) {
        const std::pair<const char*, Case*> names[] = {{"clear", &clearCase},
                                                       {"quad", &quadCase},
                                                       {"idle", &idle},
                                                       {"moves", &moves},
                                                       {"bonus", &bonus}};
        bool known = false;
        for (const auto& [name, c] : names) {
            if (only == name)
                known = true;
            else
                c->frames = frames;  // counts as done
        }
        if (!known) {
            std::fprintf(stderr,
                         "bench_drawn_frames: --case wants clear, quad, idle, moves or bonus\n");
            return 2;
        }
    }
    std::string error;
    std::uint32_t seed = 1;
    std::vector<SwapCandidate> swaps;
    auto startLevel = [&] {
        if (!d.startLevel(bench::kTypicalLevel, seed++, &error)) {
            std::fprintf(stderr, "bench_drawn_frames: %s\n", error.c_str());
            std::exit(1);
        }
    };
    // Warm-up: every picture of the level uploaded, the driver's first frames behind.
    startLevel();
    bench::waitForInput(d);
    for (int i = 0; i < 30; ++i)
        timed([&] { drawQuad(); });

    // --check: the frame just drawn again with every quad as recorded, compared byte for byte.
    long checked = 0, differing = 0;
    auto verify = [&](const char* name) {
        if (!check)
            return;
        GLES2Renderer* gl = target->renderer();
        const std::vector<uint8_t> saved = target->capture();
        Director* director = Director::getInstance();
        gl->setSavesFill(false);
        fill.beginFrame(width, height);
        if (Scene* scene = director->getRunningScene())
            scene->visit(&fill,
                         AffineTransform::scale(director->getScaleX(), director->getScaleY()));
        fill.endFrame();
        gl->setSavesFill(true);
        ++checked;
        if (target->capture() != saved && differing++ < 5)
            std::printf("  check: a %s frame differs without the savings\n", name);
    };

    const int block = only.empty() ? 50 : frames;  // one case alone: one level, one block
    bench::Watch watch(cores);
    while (clearCase.frames < frames || quadCase.frames < frames || idle.frames < frames ||
           moves.frames < frames || bonus.frames < frames) {
        for (int i = 0; i < block && clearCase.frames < frames; ++i)
            clearCase.add(timed(drawNothing), fill, *target->renderer());
        for (int i = 0; i < block && quadCase.frames < frames; ++i)
            quadCase.add(timed(drawQuad), fill, *target->renderer());
        // Idle: a fresh level, waiting for input (hints pulse after 3 s).
        if (idle.frames < frames) {
            startLevel();
            bench::waitForInput(d);
            for (int i = 0; i < block && idle.frames < frames && d.isReadyForInput(); ++i) {
                idle.add(timed([&] { d.stepFrame(); }), fill, *target->renderer());
                verify("idle");
            }
        }
        // Resolving moves and bonus time: a level played through by the best swap.
        if (moves.frames < frames || bonus.frames < frames) {
            startLevel();
            while (!d.isLevelOver() && !(d.movesLeft() == 0 && d.isSettled())) {
                if (d.isReadyForInput()) {
                    d.candidateSwaps(swaps);
                    if (!swaps.empty() && swaps.front().judgement > 0)
                        d.performSwap(swaps.front());
                }
                Case& c = d.play().bonusTime ? bonus : moves;
                double t = timed([&] { d.stepFrame(); });
                if (c.frames < frames) {
                    c.add(t, fill, *target->renderer());
                    verify(c.name);
                }
                if (moves.frames >= frames && bonus.frames >= frames)
                    break;
            }
            for (int k = 0; k < 5000 && !d.isSettled() && !d.isLevelOver(); ++k)
                d.stepFrame();
        }
    }

    watch.finish();
    if (check) {
        std::printf("check: %ld frames drawn with and without the savings, %ld differing\n",
                    checked, differing);
        return differing == 0 ? 0 : 1;
    }

    const double yardstick = median(quadCase.ms);
    std::printf("drawn frames, %dx%d, GLES2 renderer (LP_NUM_THREADS=%s), %d frames each\n", width,
                height, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset",
                frames);
    std::printf("  %s\n", watch.summary().c_str());
    for (Case* c : {&clearCase, &quadCase, &idle, &moves, &bonus}) {
        double m = median(c->ms);
        std::printf(
            "  %-10s median %6.2f ms  %5.2f x the quad  (%.1f frames/s drawn, %.2f screens "
            "filled, %.1f draw calls a frame)\n",
            c->name, m, yardstick > 0 ? m / yardstick : 0.0, m > 0 ? 1000.0 / m : 0.0,
            c->frames ? c->screens / double(c->frames) : 0.0,
            c->frames ? double(c->drawCalls) / double(c->frames) : 0.0);
    }
    std::printf(
        "  frames drawing their unchanged first layers from a picture, making one, with "
        "a stencil clip:\n");
    for (Case* c : {&idle, &moves, &bonus}) {
        const double n = double(std::max(1L, c->frames));
        std::printf("  %-10s %5.1f %%  %5.1f %%  %5.1f %%\n", c->name,
                    100.0 * double(c->fromPicture) / n, 100.0 * double(c->made) / n,
                    100.0 * double(c->stenciled) / n);
    }
    const std::string where = bench::coreListText(cores);
    char text[160];
    std::snprintf(text, sizeof text, "%.2f ms", yardstick);
    bench::printFigure("one full-screen opaque quad, drawn, median (cores " + where + ")", text, "",
                       "");
    for (Case* c : {&idle, &moves, &bonus}) {
        const double m = median(c->ms), ratio = yardstick > 0 ? m / yardstick : 0.0;
        std::snprintf(text, sizeof text, "%.2f x (%.2f ms, %.2f screens filled)", ratio, m,
                      c->frames ? c->screens / double(c->frames) : 0.0);
        bench::printFigure(std::string("level 84 drawn, ") + c->name + ", against the quad", text,
                           "<= 2.5 x", watch.verdict(ratio <= 2.5));
    }
    std::snprintf(text, sizeof text, "%.1f",
                  double(idle.drawCalls) / double(std::max(1L, idle.frames)));
    bench::printFigure("draw calls, idle level frame", text, "<= 40",
                       double(idle.drawCalls) <= 40.0 * double(idle.frames) ? "met" : "not met");
    if (detail) {
        startLevel();
        bench::waitForInput(d);
        d.stepFrame();
        std::vector<std::pair<double, std::string>> rows;
        for (const auto& [name, px] : fill.byTexture())
            rows.push_back({px / (double(width) * height), name});
        std::sort(rows.rbegin(), rows.rend());
        std::printf("  fill of an idle frame by texture (screens):\n");
        for (const auto& [screens, name] : rows)
            std::printf("    %6.3f  %s\n", screens, name.c_str());
        rows.clear();
        Director* director = Director::getInstance();
        std::map<std::string, double> frames;
        listLargeSprites(director->getRunningScene(), director->getScaleX(), director->getScaleY(),
                         double(width) * height, frames);
        for (const auto& [name, area] : frames)
            if (area > 0.01)
                rows.push_back({area, name});
        std::sort(rows.rbegin(), rows.rend());
        std::printf("  sprites by frame, more than 1%% of the screen (screens):\n");
        for (const auto& [screens, name] : rows)
            std::printf("    %6.3f %s\n", screens, name.c_str());
    }
    std::fflush(stdout);
    std::exit(0);  // the engine's statics are not torn down (see BenchBoard.h)
}
