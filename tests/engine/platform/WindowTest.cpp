/*
 * Pushes made-up SDL events into SDL's queue and checks what a game sees of them after one
 * pollEvents call and one step. Mouse and keyboard events come out at listeners on the director's
 * dispatcher, focus changes at the callbacks of a WindowInput, and the close request as a flag on
 * the director. Listeners and frame size are in place before the poll, and the expectations are
 * read only after the step.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/EngineTestFixture.h"
#include "engine/core/WindowInput.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/platform/SdlWindow.h"

using namespace engine;

class WindowTest : public engine::test::EngineTest {};

TEST_F(WindowTest, MouseKeysFocusAndCloseReachTheGame) {
    SdlWindow::useOffscreenDriver();
    WindowConfig config;
    config.width = 360;
    config.height = 640;
    config.hidden = true;
    auto window = SdlWindow::create(config);
    if (!window)
        GTEST_SKIP() << "no GL ES 2 context under SDL's offscreen driver";
    int w = 0, h = 0;
    window->getDrawableSize(w, h);
    // Touch locations are checked in design points further down, so the director gets the size the
    // window really has, which need not be the 360 x 640 asked for.
    director->setFrameSize(float(w), float(h));

    std::vector<Vec2> touches;
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](Touch* t, Event*) {
        touches.push_back(t->getLocation());
        return true;
    };
    touch->onTouchEnded = [&](Touch* t, Event*) { touches.push_back(t->getLocation()); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(touch, -1);
    std::vector<KeyCode> keys;
    auto* keyboard = EventListenerKeyboard::create();
    keyboard->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
    std::string typed;
    keyboard->onTextInput = [&](const std::string& text, Event*) { typed += text; };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(keyboard, -1);

    // SDL_PushEvent copies the event into the queue, so one variable can be refilled and pushed
    // again.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 90;  // a quarter across, a quarter down
    e.button.y = 160;
    push(e);
    // Only the type changes, so the release keeps the button and position of the press.
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;  // not the finger
    push(e);
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_7, SDLK_a, SDLK_F5}) {
        e = {};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = k;
        push(e);
    }
    for (const char* text : {"lev", "el\xe5\x85\xb3"}) {
        e = {};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        push(e);
    }
    e = {};
    e.type = SDL_WINDOWEVENT;
    for (Uint8 we :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        e.window.event = we;
        push(e);
    }
    e = {};
    e.type = SDL_QUIT;
    push(e);

    WindowInput input;
    int background = 0, foreground = 0;
    input.onBackground = [&] { ++background; };
    input.onForeground = [&] { ++foreground; };
    window->pollEvents(input);
    step();

    // The left press and release give one entry each; a right press that got through would add a
    // third.
    ASSERT_EQ(touches.size(), 2u);
    // 90 of 360 pixels across is 180 of 720 points; 160 of 640 down leaves three quarters below
    // it, 960 of 1280.
    EXPECT_TRUE(touches[0].fuzzyEquals(Vec2(180, 960), 4.0f))
        << "window pixels map to design points, y up: " << touches[0].x << ", " << touches[0].y;
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Backspace, KeyCode::Digit7,
                                          KeyCode::A}))
        << "letters arrive (the level editor's keys); keys the game has no use for do not";
    EXPECT_EQ(typed, "level\xe5\x85\xb3") << "typed text arrives whole, in order";
    EXPECT_EQ(background, 1) << "losing focus and then minimising is one trip to the background";
    EXPECT_EQ(foreground, 1);
    EXPECT_TRUE(director->isEndRequested()) << "closing the window ends the main loop";
}
