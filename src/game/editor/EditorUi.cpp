/*
 * Builds the editor's controls as nodes: small functions make and decorate panels, labels and
 * buttons, and NumberField is put together from them. Decorations are found again by child name,
 * so a button's picture and ring need no fields of their own. In NumberField, _value is the
 * settled number and _typed the digits not yet accepted; steps and finished typing both go through
 * emit, which stores, redraws and then calls onChange. A static pointer names the one field being
 * typed into, and beginning and ending typing switch the desktop controls' typing hold on and off
 * with it.
 */
#include "game/editor/EditorUi.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "engine/ui/DesktopControls.h"
#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/SpawnManager.h"

using namespace engine;

namespace editor {
namespace {

constexpr const char* kPanel = "images/ui/dlg/dlg_bg.png";
constexpr const char* kRing = "images/ui/ingame/item_selected.png";
constexpr const char* kPlate = "images/ui/ingame/score_plate.png";
// setChosen and isChosen both find the ring by this name, so another child of the button must not
// use it.
constexpr const char* kRingName = "editor.chosen";

const char* lookImage(ButtonLook look) {
    switch (look) {
        case ButtonLook::Blue:
            return "images/ui/common/btn_blue.png";
        case ButtonLook::Green:
            return "images/ui/common/btn_green.png";
        case ButtonLook::Orange:
            return "images/ui/common/btn_orange.png";
        case ButtonLook::Purple:
            return "images/ui/common/btn_purple.png";
        case ButtonLook::Red:
            return "images/ui/common/btn_red.png";
        case ButtonLook::Grey:
            return "images/ui/common/btn_grey.png";
    }
    return "images/ui/common/btn_grey.png";
}

// The glossy buttons are 240 x 100 with round ends; their ends keep their shape.
Button* glossy(const char* image, const Size& size) {
    Button* b = Button::create(image);
    b->setScale9Enabled(true);
    b->setCapInsets(Rect(40, 40, 40, 40));
    b->setContentSize(size);
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->setPressedActionEnabled(true);
    return b;
}

}  // namespace

ImageView* panel(const Size& size) {
    ImageView* p = ImageView::create(kPanel);
    p->setScale9Enabled(true);
    p->setCapInsets(Rect(60, 60, 60, 60));
    p->setContentSize(size);
    p->setAnchorPoint(Vec2::ZERO);
    return p;
}

Label* label(const std::string& text, float size, const Color3B& colour, TextHAlignment align,
             float width, bool bold) {
    Label* l = Label::createWithTTF(text, bold ? kFont : kFontPlain, size, Size(width, 0), align,
                                    TextVAlignment::Center);
    l->setColor(colour);
    l->setAnchorPoint(align == TextHAlignment::Left ? Vec2(0.0f, 0.5f) : Vec2(0.5f, 0.5f));
    return l;
}

// Measures after the new text is set, then scales the node: 300 wide with 240 allowed gives 0.8. A
// text that fits sets the scale back to 1, which undoes the shrinking left by a longer one before
// it.
void setFitted(Label* l, const std::string& text, float maxWidth) {
    if (!l)
        return;
    l->setString(text);
    const float w = l->getContentSize().width;
    l->setScale(maxWidth > 0 && w > maxWidth ? maxWidth / w : 1.0f);
}

Button* textButton(const std::string& title, const Size& size, ButtonLook look,
                   std::function<void()> action, float fontSize) {
    Button* b = glossy(lookImage(look), size);
    b->setTitleFontName(kFont);
    b->setTitleFontSize(fontSize);
    b->setTitleText(title);
    // The title is measured at the wanted size and its font reduced in proportion, leaving 12
    // points free at each side. On a button 200 wide the room is 176, so a title 220 wide at size
    // 26 is set to 20.8.
    if (Label* t = b->getTitleRenderer()) {
        const float w = t->getContentSize().width, room = size.width - 24;
        if (w > room)
            b->setTitleFontSize(fontSize * room / w);
    }
    b->addClickEventListener([action](Ref*) {
        if (action)
            action();
    });
    return b;
}

// The old picture goes first, so a null picture simply clears the button. The new one is fitted to
// 78 % of the shorter side: 78 points on a button of 100. It must keep the name given here, or the
// next call would not find it and would stack another on top.
void setPicture(Button* button, Node* picture) {
    if (!button)
        return;
    if (Node* old = button->getChildByName("picture"))
        old->removeFromParentAndCleanup(true);
    if (!picture)
        return;
    const Size s = button->getContentSize();
    fitInto(picture, std::min(s.width, s.height) * 0.78f);
    picture->setPosition(s.width * 0.5f, s.height * 0.5f);
    picture->setName("picture");
    button->addChild(picture, 1);
}

Button* pictureButton(Node* picture, float side, std::function<void()> action) {
    // The booster bar's round slot: a square picture sits well in it.
    Button* b = Button::create("images/ui/ingame/item_bg.png");
    b->setScale9Enabled(true);
    b->setCapInsets(Rect(40, 40, 40, 40));
    b->setContentSize(Size(side, side));
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->setPressedActionEnabled(true);
    setPicture(b, picture);
    b->addClickEventListener([action](Ref*) {
        if (action)
            action();
    });
    return b;
}

// The ring is made on the first choice and afterwards only shown or hidden; a button never chosen
// has none. Its size is taken from the button at that moment, 118 points round a button of 100,
// and does not follow a later resize. It is drawn above the picture, which has the lower order 1.
void setChosen(Node* button, bool chosen) {
    if (!button)
        return;
    Node* ring = button->getChildByName(kRingName);
    if (!ring && chosen) {
        ring = spriteNode(kRing);
        ring->setName(kRingName);
        const Size s = button->getContentSize();
        const Size r = ring->getContentSize();
        if (r.width > 0 && r.height > 0)
            ring->setScale(s.width * 1.18f / r.width, s.height * 1.18f / r.height);
        ring->setPosition(s.width * 0.5f, s.height * 0.5f);
        button->addChild(ring, 2);
    }
    if (ring)
        ring->setVisible(chosen);
}

// The ring's visibility is the only record of the choice. A null button, or one without a ring,
// counts as not chosen.
bool isChosen(Node* button) {
    Node* ring = button ? button->getChildByName(kRingName) : nullptr;
    return ring && ring->isVisible();
}

// When no sprite can be made for the type, an empty node is returned, so callers can place the
// result without a null check. The content size set below is what fitInto measures when the piece
// goes on a button.
Node* pieceNode(CandyKind kind) {
    CandySprite* piece = SpawnManager::createCandySprite(kind.type);
    if (!piece)
        return Node::create();
    piece->initWithKind(kind, 0, nullptr);
    // The piece's body is drawn round its centre, one cell of art big.
    piece->setContentSize(Size(Board::kCellPoints, Board::kCellPoints));
    return piece;
}

Node* spriteNode(const std::string& frame) {
    return ArtLoader::createSprite(frame);
}

// Sets the scale from the longer side and replaces any scale set before: a node of 120 x 60 fitted
// into 78 gets 0.65. A node without a size gets 1, which avoids dividing by zero.
void fitInto(Node* node, float side) {
    if (!node)
        return;
    const Size s = node->getContentSize();
    const float big = std::max(s.width, s.height);
    node->setScale(big > 0 ? side / big : 1.0f);
}

// ---- NumberField ---------------------------------------------------------------------------

NumberField* NumberField::_typingField = nullptr;

NumberField* NumberField::create(float width, int low, int high, int step) {
    auto* f = new NumberField();
    if (!f->init(width, low, high, step)) {
        f->release();
        return nullptr;
    }
    f->autorelease();
    return f;
}

// A field may go away while it is being typed into. The shared pointer must then be cleared, or
// typingField() would return a dead field, and the typing hold must be released.
NumberField::~NumberField() {
    if (_typingField == this) {
        _typingField = nullptr;
        if (DesktopControls* controls = DesktopControls::active())
            controls->holdTyping(false);
    }
}

// Starts at the low end of the range without calling onChange. With step 0 the minus and plus
// buttons are not made and their pointers stay null.
bool NumberField::init(float width, int low, int high, int step) {
    _low = low;
    _high = high;
    _step = step;
    _value = low;
    const float h = 56;
    const bool steppers = step > 0;
    setContentSize(Size(width, h));
    if (steppers) {
        _minus = textButton("-", Size(h, h), ButtonLook::Orange, [this] { stepBy(-1); });
        _minus->setPosition(h * 0.5f, h * 0.5f);
        addChild(_minus);
        _plus = textButton("+", Size(h, h), ButtonLook::Green, [this] { stepBy(1); });
        _plus->setPosition(width - h * 0.5f, h * 0.5f);
        addChild(_plus);
    }
    // Two buttons of 56 and a gap of 6 beside each come off the width: a field 200 wide leaves 200
    // - 112 - 12 = 76 for the plate. Below 40 the plate is not made any narrower.
    const float plateWidth = steppers ? width - 2 * h - 12 : width;
    Button* plate = Button::create(kPlate);
    plate->setScale9Enabled(true);
    plate->setCapInsets(Rect(24, 24, 24, 24));
    plate->setContentSize(Size(std::max(40.0f, plateWidth), h - 4));
    plate->setAnchorPoint(Vec2(0.5f, 0.5f));
    plate->setPosition(width * 0.5f, h * 0.5f);
    plate->setPressedActionEnabled(false);
    plate->addClickEventListener([this](Ref*) {
        if (_typing)
            endTyping(true);
        else
            beginTyping();
    });
    addChild(plate);
    _plate = plate;
    _text = label("", 28, Color3B::WHITE, TextHAlignment::Center);
    _text->setPosition(plate->getContentSize().width * 0.5f, plate->getContentSize().height * 0.5f);
    plate->addChild(_text, 1);
    // Must come after the plate and the text exist, since show() uses both.
    show();
    return true;
}

// Accepts pending digits first, so the step starts from what the player sees: with step 5, typing
// 12 and tapping plus gives 17 if the range allows it. onChange may then run twice, once for 12
// and once for 17.
void NumberField::stepBy(int by) {
    endTyping(true);
    emit(std::clamp(_value + by * _step, _low, _high));
}

// Does not clamp; the caller passes a value in range. During typing the digits stay on the plate,
// and the new value appears once typing ends without another being accepted.
void NumberField::setValue(int value) {
    _value = value;
    if (!_typing)
        show();
}

void NumberField::show() {
    const std::string text = _typing ? _typed + "_" : std::to_string(_value);
    setFitted(_text, text, _plate->getContentSize().width - 16);
    _text->setColor(_typing ? Color3B(255, 230, 120) : Color3B::WHITE);
}

// An unchanged value causes no callback. The value is stored and drawn before onChange runs, so
// value() already gives the new number inside the callback.
void NumberField::emit(int value) {
    if (value == _value)
        return;
    _value = value;
    show();
    if (onChange)
        onChange(value);
}

// The other field is ended before this one takes the hold; the other way round, its endTyping
// would release the hold just taken. Typing starts empty, not with the old value.
void NumberField::beginTyping() {
    if (_typingField && _typingField != this)
        _typingField->endTyping(true);
    _typingField = this;
    _typing = true;
    if (DesktopControls* controls = DesktopControls::active())
        controls->holdTyping(true);
    _typed.clear();
    show();
}

// Nine digits at most, so the largest entry, 999999999, still fits an int when endTyping converts
// it. A lone zero is replaced by the next digit: 0 then 7 reads 7.
void NumberField::typeDigit(int digit) {
    if (!_typing || _typed.size() >= 9)
        return;
    if (_typed == "0")
        _typed.clear();
    _typed += char('0' + digit);
    show();
}

void NumberField::typeBackspace() {
    if (!_typing || _typed.empty())
        return;
    _typed.pop_back();
    show();
}

// Does nothing unless typing is on, so callers need not check first. With keep, the digits are
// clamped into the range: 250 in a field of 1 to 99 becomes 99. With no digits, or without keep,
// the old value stands.
void NumberField::endTyping(bool keep) {
    if (!_typing)
        return;
    _typing = false;
    if (_typingField == this)
        _typingField = nullptr;
    if (DesktopControls* controls = DesktopControls::active())
        controls->holdTyping(false);
    // The digits are copied and cleared, and typing is already off, before emit runs, so the
    // callback finds the field in its settled state.
    const std::string typed = _typed;
    _typed.clear();
    if (keep && !typed.empty())
        emit(std::clamp(std::stoi(typed), _low, _high));
    // Needed even after emit, which returns without drawing when the value is unchanged; the typed
    // digits and their cursor would stay on the plate.
    show();
}

}  // namespace editor
