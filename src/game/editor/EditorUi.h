// EditorUi: the level editor's controls, made of the game's own art.
//
// Panels are the dialogs' cream board (scale-9), captions and texts the dialogs' font and
// brown ink, buttons the game's glossy buttons with a title or a picture on them (a piece
// as the board draws it, an icon). Every button acts on a tap and so also on the keyboard
// focus and a controller's A (the desktop controls press the focused button). A
// NumberField shows a value between a minus and a plus button; tapping the value (or Enter
// on it) lets the keyboard type a new one. Texts that would overflow their place are drawn
// smaller. Nodes come back autoreleased; the scene graph owns them.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/CandyKind.h"

namespace editor {

constexpr const char* kFont = "fonts/DejaVuSans-Bold.ttf";
constexpr const char* kFontPlain = "fonts/DejaVuSans.ttf";
inline const engine::Color3B kInk{112, 62, 24};       // text on the cream boards
inline const engine::Color3B kSoftInk{150, 100, 60};  // secondary text there
inline const engine::Color3B kAlarm{190, 40, 30};     // a problem the game refuses

// A panel of the dialogs' board, `size` big, anchored at its lower left corner.
engine::ImageView* panel(const engine::Size& size);
// A text label of `size` points; with width > 0 it wraps at that width. Anchor: the left
// middle for Left, the middle otherwise.
engine::Label* label(const std::string& text, float size, const engine::Color3B& colour,
                     engine::TextHAlignment align = engine::TextHAlignment::Left, float width = 0,
                     bool bold = true);
// Sets a label's text and shrinks it to `maxWidth` points when it is wider (0: never).
void setFitted(engine::Label* label, const std::string& text, float maxWidth);

enum class ButtonLook { Blue, Green, Orange, Purple, Red, Grey };
// A button with a title, `size` big, centred on its position.
engine::Button* textButton(const std::string& title, const engine::Size& size, ButtonLook look,
                           std::function<void()> action, float fontSize = 26);
// A square button showing `picture` (a node, fitted inside it) on the grey button.
engine::Button* pictureButton(engine::Node* picture, float side, std::function<void()> action);
// Puts `picture` on a picture button in place of the one it shows.
void setPicture(engine::Button* button, engine::Node* picture);
// Marks a button chosen (a golden ring round it) or not.
void setChosen(engine::Node* button, bool chosen);
bool isChosen(engine::Node* button);

// A piece as the board draws it (its own art and animation), for pictures on buttons.
engine::Node* pieceNode(CandyKind kind);
// A sprite of a frame name or image file.
engine::Node* spriteNode(const std::string& frame);
// Scales `node` so that its content fits a square of `side` points.
void fitInto(engine::Node* node, float side);

// A value between a minus and a plus button; the value shows on a plate in the middle.
class NumberField : public engine::Node {
public:
    // `width` is the whole field's width; the value lies in [low, high], moved by `step`
    // (0: no minus and plus, the value is only typed).
    static NumberField* create(float width, int low, int high, int step);

    void setValue(int value);  // shows it (no callback)
    int value() const { return _value; }
    // Called with a new value (typed, stepped); `typing` tells a value still being typed.
    std::function<void(int value)> onChange;

    // Typing: begins on a tap of the value; digits and Backspace edit, Enter or another
    // tap of the value ends it (clamped into range), Escape puts the value back.
    bool isTyping() const { return _typing; }
    void beginTyping();
    void typeDigit(int digit);
    void typeBackspace();
    void endTyping(bool keep);
    engine::Button* valueButton() const { return _plate; }
    engine::Button* minusButton() const { return _minus; }
    engine::Button* plusButton() const { return _plus; }

    // The field being typed into, if any (one at a time in the program).
    static NumberField* typingField() { return _typingField; }

protected:
    NumberField() = default;
    ~NumberField() override;
    bool init(float width, int low, int high, int step);
    void stepBy(int by);
    void show();
    void emit(int value);

    int _value = 0;
    int _low = 0;
    int _high = 0;
    int _step = 1;
    bool _typing = false;
    std::string _typed;
    engine::Button* _plate = nullptr;
    engine::Button* _minus = nullptr;
    engine::Button* _plus = nullptr;
    engine::Label* _text = nullptr;

    static NumberField* _typingField;
};

}  // namespace editor
