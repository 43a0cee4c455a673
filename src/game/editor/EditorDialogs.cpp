/*
 * Builds two pop-up dialogs for the editor: a question with a row of buttons, and a prompt for a
 * file path with an optional number. The question stores the pressed button's action and runs it
 * once the popup has closed. The path dialog runs its action while still open and closes when the
 * action returns true, so a failed attempt can be corrected. Its own keyboard listener sends keys
 * either to the number field or to the path, and afterClose runs at the end.
 */
#include "game/editor/EditorDialogs.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopControls.h"
#include "game/editor/EditorTexts.h"

using namespace engine;

namespace editor {
namespace {

constexpr int kButtonsGap = 24;

// The dialog's board, centred on the screen; returns it for the children.
Node* board(Node* dialog, const Size& size) {
    // The panel is placed by its lower left corner, so half its size is taken off the screen's
    // middle: a panel of 820 x 400 on a 1280 x 720 screen goes to (230, 160).
    const Size win = Director::getInstance()->getWinSize();
    ImageView* p = panel(size);
    p->setPosition(win.width / 2 - size.width / 2, win.height / 2 - size.height / 2);
    dialog->addChild(p);
    return p;
}

// Buttons side by side across the bottom of a board `width` wide.
template <typename Make>
std::vector<Node*> buttonRow(Node* parent, float width, size_t count, Make make) {
    std::vector<Node*> out;
    // Buttons share the width left after 60 points of margin and the gaps, but grow no wider than
    // 260. On a board 820 wide, two could take 368 and get 260, with centres at 268 and 552; three
    // get about 237 each.
    const float w = std::min(260.0f, (width - 60 - kButtonsGap * float(count - 1)) / float(count));
    const float total = w * float(count) + kButtonsGap * float(count - 1);
    for (size_t i = 0; i < count; ++i) {
        Node* b = make(i, Size(w, 72));
        b->setPosition(width / 2 - total / 2 + w / 2 + float(i) * (w + kButtonsGap), 70);
        parent->addChild(b);
        out.push_back(b);
    }
    return out;
}

}  // namespace

// ---- questions -----------------------------------------------------------------------------

EditorQuestionDialog* EditorQuestionDialog::create(const std::string& title,
                                                   const std::string& text,
                                                   std::vector<DialogButton> buttons) {
    auto* d = new EditorQuestionDialog();
    if (!d->init(title, text, std::move(buttons))) {
        d->release();
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool EditorQuestionDialog::init(const std::string& title, const std::string& text,
                                std::vector<DialogButton> buttons) {
    if (!initWithMask(true, Color4B(0, 0, 0, 150)))
        return false;
    closeOnBackKey = true;
    const float width = 820;
    Label* body = label(text, 24, kInk, TextHAlignment::Left, width - 80, false);
    // The body is made before the panel because its wrapped height sets the panel's: text 120 high
    // gives 370, and from 650 on the panel stays at 900.
    const float height = std::min(900.0f, body->getContentSize().height + 250);
    Node* p = board(this, Size(width, height));
    Label* head = label(title, 34, kInk, TextHAlignment::Center);
    setFitted(head, title, width - 60);
    head->setPosition(width / 2, height - 50);
    p->addChild(head);
    body->setAnchorPoint(Vec2(0, 1));
    body->setPosition(40, height - 96);
    p->addChild(body);
    _buttons = buttonRow(p, width, buttons.size(), [&](size_t i, const Size& size) {
        // The button is copied into the handler, since `buttons` is gone when init returns and the
        // press comes later.
        const DialogButton b = buttons[i];
        return textButton(b.title, size, b.look, [this, b] {
            // While the dialog is closing, a further press must not replace the action already
            // chosen.
            if (isClosing())
                return;
            _chosen = b.action;
            close(nullptr);
        });
    });
    return true;
}

// The action is moved into a local and the member emptied before the call, so it runs once and
// does not lean on the dialog's state. Closed by the back key, the dialog has no action and
// nothing runs.
void EditorQuestionDialog::onClose() {
    Popup::onClose();
    std::function<void()> chosen = std::move(_chosen);
    _chosen = nullptr;
    if (chosen)
        chosen();
}

// ---- paths ---------------------------------------------------------------------------------

EditorPathDialog* EditorPathDialog::create(const std::string& title, const std::string& path,
                                           const std::string& numberLabel, int number,
                                           int maxNumber, std::vector<Choice> choices) {
    auto* d = new EditorPathDialog();
    if (!d->init(title, path, numberLabel, number, maxNumber, std::move(choices))) {
        d->release();
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool EditorPathDialog::init(const std::string& title, const std::string& path,
                            const std::string& numberLabel, int number, int maxNumber,
                            std::vector<Choice> choices) {
    if (!initWithMask(true, Color4B(0, 0, 0, 150)))
        return false;
    _path = path;
    _choices = std::move(choices);
    const float width = 1000;
    const float height = numberLabel.empty() ? 380 : 460;
    Node* p = board(this, Size(width, height));
    Label* head = label(title, 34, kInk, TextHAlignment::Center);
    setFitted(head, title, width - 60);
    head->setPosition(width / 2, height - 50);
    p->addChild(head);
    Label* fileLabel = label(tr("editor_file"), 24, kInk, TextHAlignment::Left);
    fileLabel->setPosition(40, height - 120);
    p->addChild(fileLabel);
    ImageView* plate = ImageView::create("images/ui/ingame/score_plate.png");
    plate->setScale9Enabled(true);
    plate->setCapInsets(Rect(24, 24, 24, 24));
    plate->setContentSize(Size(width - 220, 56));
    plate->setAnchorPoint(Vec2(0, 0.5f));
    plate->setPosition(170, height - 120);
    p->addChild(plate);
    _pathLabel = label("", 24, Color3B::WHITE, TextHAlignment::Left, 0, false);
    _pathLabel->setPosition(14, 28);
    plate->addChild(_pathLabel, 1);
    float y = height - 196;
    // Without a label _number stays null, and the other methods test for that. The range is at
    // least 1 to 1 even if maxNumber is 0, and the starting value is clamped: 250 with a maximum
    // of 200 starts at 200.
    if (!numberLabel.empty()) {
        Label* n = label(numberLabel, 24, kInk, TextHAlignment::Left);
        setFitted(n, numberLabel, 220);
        n->setPosition(40, y);
        p->addChild(n);
        _number = NumberField::create(240, 1, std::max(1, maxNumber), 1);
        _number->setValue(std::clamp(number, 1, std::max(1, maxNumber)));
        _number->setPosition(280, y - 28);
        p->addChild(_number);
        y -= 70;
    }
    _problem = label("", 20, kAlarm, TextHAlignment::Left, width - 80, false);
    _problem->setAnchorPoint(Vec2(0, 1));
    _problem->setPosition(40, y + 10);
    p->addChild(_problem);
    // One button more than there are choices: the index just past the last choice is Cancel.
    _buttons = buttonRow(p, width, _choices.size() + 1, [&](size_t i, const Size& size) -> Node* {
        if (i == _choices.size())
            return textButton(tr("editor_cancel"), size, ButtonLook::Grey,
                              [this] { close(nullptr); });
        return textButton(_choices[i].title, size, _choices[i].look, [this, i] { choose(i); });
    });
    showPath();
    return true;
}

void EditorPathDialog::choose(size_t i) {
    if (isClosing() || i >= _choices.size())
        return;
    // Typing is ended before the value is read, so a press on a button in the middle of typing a
    // number goes through the same step as Enter.
    if (_number)
        _number->endTyping(true);
    const int n = _number ? _number->value() : 0;
    // An action that returns false leaves the dialog open with its path and number as they were.
    // An empty action does nothing.
    if (_choices[i].action && _choices[i].action(_path, n))
        close(nullptr);
}

// The two flags differ on purpose: onExit clears _holdingTyping but not _keysAdded, so a dialog
// that enters again takes the typing hold again without adding a second key listener.
void EditorPathDialog::onEnterTransitionDidFinish() {
    Popup::onEnterTransitionDidFinish();
    if (!_holdingTyping) {
        _holdingTyping = true;
        if (DesktopControls* controls = DesktopControls::active())
            controls->holdTyping(true);
    }
    if (_keysAdded)
        return;
    _keysAdded = true;
    auto* keys = EventListenerKeyboard::create();
    // Text is dropped while the number field is being typed in, as its digits arrive through
    // onKeyPressed; otherwise they would land in the path as well. Propagation stops in both
    // handlers, so listeners further on do not act on the same key.
    keys->onTextInput = [this](const std::string& text, Event* e) {
        e->stopPropagation();
        if (!_number || !_number->isTyping())
            type(text);
    };
    keys->onKeyPressed = [this](KeyCode k, Event* e) {
        e->stopPropagation();
        // The number field has first claim on the keys. Back leaves the field first, and a second
        // Back closes the dialog.
        if (_number && _number->isTyping()) {
            if (k >= KeyCode::Digit0 && k <= KeyCode::Digit9)
                _number->typeDigit(int(k) - int(KeyCode::Digit0));
            else if (k == KeyCode::Backspace)
                _number->typeBackspace();
            else if (k == KeyCode::Back)
                _number->endTyping(false);
            else if (k == KeyCode::Enter)
                _number->endTyping(true);
            return;
        }
        if (k == KeyCode::Backspace)
            backspace();
        else if (k == KeyCode::Back)
            close(nullptr);
        else if (k == KeyCode::Enter)
            choose(0);  // Enter after the path: the first choice (Open, Save, Insert)
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void EditorPathDialog::onExit() {
    // However the dialog goes, Space and Enter press buttons again.
    if (_holdingTyping) {
        // The flag pairs each hold with one release, even if the dialog leaves before its entry
        // finished and no hold was taken.
        _holdingTyping = false;
        if (DesktopControls* controls = DesktopControls::active())
            controls->holdTyping(false);
    }
    Popup::onExit();
}

// afterClose is emptied before it is called, so it runs once, whichever way the dialog was closed.
void EditorPathDialog::onClose() {
    Popup::onClose();
    std::function<void()> next = std::move(afterClose);
    afterClose = nullptr;
    if (next)
        next();
}

// Text with a line break or tab is refused whole, not trimmed: "a\nb" adds nothing. Accepted text
// also clears the last problem, which spoke of the old path.
void EditorPathDialog::type(const std::string& text) {
    for (char c : text)
        if (c == '\n' || c == '\r' || c == '\t')
            return;  // one line
    _path += text;
    setProblem("");
    showPath();
}

void EditorPathDialog::backspace() {
    if (_path.empty())
        return;
    // One character, however many bytes it takes in UTF-8.
    size_t end = _path.size() - 1;
    // Bytes of the form 10xxxxxx continue a character, so the search steps back to its first byte.
    // For a two-byte letter such as C3 A9 it moves from A9 to C3 and both are erased.
    while (end > 0 && (static_cast<unsigned char>(_path[end]) & 0xC0) == 0x80)
        --end;
    _path.erase(end);
    showPath();
}

void EditorPathDialog::setProblem(const std::string& text) {
    _problemText = text;
    if (_problem)
        _problem->setString(text);
}

void EditorPathDialog::showPath() {
    // The end of a long path is what tells files apart: it stays in view.
    const float room = 1000 - 220 - 28;
    // The room is the plate's width of 1000 - 220 less 14 points on each side, 752 in all, and
    // must follow the sizes in init. The underscore stands for the cursor and is measured with the
    // text.
    _pathLabel->setString(_path + "_");
    std::string shown = _path;
    while (!shown.empty() && _pathLabel->getContentSize().width > room) {
        // Whole characters are cut from the front, with the label set and measured again after
        // each. The path in _path stays complete; just the shown copy is shortened.
        shown.erase(0, 1);
        while (!shown.empty() && (static_cast<unsigned char>(shown[0]) & 0xC0) == 0x80)
            shown.erase(0, 1);
        _pathLabel->setString("..." + shown + "_");
    }
}

}  // namespace editor
