// GameApplication: the game's application object: start-up, the singletons, and the
// reaction to the app leaving and returning to the screen.
//
// The run loop (src/app) builds one, calls applicationDidFinishLaunching() once the window
// (or the headless backend) exists, and forwards the window's background and foreground
// events. Launching configures the Director, starts the online services, creates the
// singletons in their fixed order (random seed, sound, GameData, the level manager, the
// object pool with its sprite sheets, the text tables) and runs the title screen. The
// singletons live until the application object is destroyed; the destructor deletes them.
//
// Start-up does only what the title screen's first frame needs: the object pool registers
// its sprite sheets (frames and texture sizes) but their pixels are decoded afterwards, a
// slice each frame through loadDeferred() (the run loop's job), or at a texture's first draw
// if that comes first, so no picture is ever drawn missing. With deferLevelPack, the level
// pack is read the same way, first of all, in the frames after the first (or whenever a
// screen asks the level manager first). A windowed run calls
// prefetchFirstScreen() before opening its window, so that the title screen's pictures
// decode on the texture cache's thread meanwhile. Files that arrive after start-up (the web
// page's second package, engine::LateAssets) are loaded the same way once they are there;
// until then loadDeferred() is not done. loadEverything() finishes all of it at
// once, for a process that forks workers which draw.
//
//   GameApplication app(options);
//   app.applicationDidFinishLaunching();   // the title screen is running
#pragma once

#include <optional>
#include <string>

struct GameOptions {
    std::optional<long> seed;    // fixed random seed; otherwise seeded from the time
    int startLevel = 0;          // > 0: that level starts at once over the map
    bool openMap = false;        // open on the map (as after the title) instead of the title
    bool developerKeys = false;  // keys 0, 1, 2 win, fail or empty the moves of a level
    // startLevel only when the player has reached it (a published web page's address);
    // otherwise the title screen opens, with a warning.
    bool onlyReachedLevel = false;
    // Whether the game offers to quit ("Exit game", the back key on the title and the map):
    // not in a web page, whose tab the browser closes.
    bool quitOffered = true;
    // The level pack is read after the first frame (loadDeferred), unless a level starts at
    // once: the windowed game's title screen does not need it. Otherwise it is read at start.
    bool deferLevelPack = false;
    // The level editor instead of the game: on `editorFile` (its level `editorLevel`), or
    // on the draft it kept, or a new level.
    bool editor = false;
    std::string editorFile;
    int editorLevel = 1;
    // Score labels float over the board; the bot's undrawn games go without (a label decides
    // nothing the rules decide).
    bool scoreLabels = true;
};

class GameApplication {
public:
    explicit GameApplication(const GameOptions& options = GameOptions());
    virtual ~GameApplication();

    // The drawing surface the game wants: RGBA 8 bits each, 24-bit depth, 8-bit stencil.
    // The desktop window asks SDL for exactly this (SdlWindow), so there is nothing to do.
    virtual void initGLContextAttrs() {}
    // Configures the Director, starts the online services, creates the singletons and runs
    // the title screen (or, with a start level, the map with that level over it). True.
    virtual bool applicationDidFinishLaunching();
    // The app left the screen: the Director (scenes, timers, actions) and the music pause.
    virtual void applicationDidEnterBackground();
    // The app is back: both resume.
    virtual void applicationWillEnterForeground();

    // Creates the singletons (see the file comment).
    static void initialize();
    // Does what start-up left for later (the level pack, sheet pixels, uploaded to GL when
    // `upload` is set; deferred sound effects; a track whose file has just arrived) for about
    // `budgetSeconds`. True once nothing is left and no file is still to arrive.
    static bool loadDeferred(double budgetSeconds, bool upload);
    // Decodes everything start-up deferred, now (no GL upload).
    static void loadEverything();
    // Before the window opens: registers the sprite sheets (frames and sizes; the object
    // pool finds them loaded) and has the texture cache's decoding thread decode the title
    // screen's pictures meanwhile.
    static void prefetchFirstScreen(const GameOptions& options);

    static const GameOptions& options() { return _options; }

private:
    static GameOptions _options;
};
