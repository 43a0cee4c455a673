/*
 * Shows the results of checks on a level in two separate panels: a list of notes and issues, and
 * the win rates from playouts. Each show takes a complete result and replaces what was there, so
 * nothing carries over from the call before. The problems view throws its nodes away and builds
 * new ones, while the difficulty view makes a fixed set of labels in init and only refills them.
 * Input goes the other way in one place, where the find button passes the wanted number to onFind.
 */
#include "game/editor/EditorSidePanels.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/Button.h"
#include "game/editor/EditorTexts.h"
#include "game/editor/EditorUi.h"

using namespace engine;

namespace editor {
namespace {

constexpr float kLeft = 22;

// Takes a share from 0 to 1 and rounds to the nearest whole percent: 0.456 becomes 46%.
std::string percent(double share) {
    return std::to_string(int(std::lround(share * 100))) + "%";
}

std::string decimal(double v) {
    char s[32];
    // One digit after the point, so 2.34 gives 2.3. snprintf is told the buffer's size, so a huge
    // value is cut short and does not run past the end.
    std::snprintf(s, sizeof s, "%.1f", v);
    return s;
}

}  // namespace

// ---- problems ------------------------------------------------------------------------------

EditorProblemsView* EditorProblemsView::create() {
    return createAutoreleased<EditorProblemsView>();
}

bool EditorProblemsView::init() {
    if (!Node::init())
        return false;
    setContentSize(Size(kWidth, kHeight));
    addChild(panel(Size(kWidth, kHeight)));
    Label* title = label(tr("editor_problems"), 26, kInk, TextHAlignment::Left);
    setFitted(title, tr("editor_problems"), kWidth - 2 * kLeft);
    title->setPosition(kLeft, kHeight - 32);
    addChild(title);
    return true;
}

void EditorProblemsView::show(const EditorValidation& v) {
    // All that depends on the result hangs under _content, so one removal clears the old list and
    // leaves the title and background from init.
    if (_content)
        _content->removeFromParentAndCleanup(true);
    _content = Node::create();
    addChild(_content);
    struct Line {
        std::string text;
        Color3B colour;
    };
    std::vector<Line> all;
    // Notes come before issues, so they are the last to be pushed off a full panel. A note that
    // refuses gets the alarm colour; the others share the orange of ignored issues.
    for (const LevelNote& n : v.notes)
        all.push_back({describe(n), n.refuses() ? kAlarm : Color3B(200, 110, 20)});
    for (const LevelIssue& i : v.issues) {
        Color3B c = kInk;
        if (i.severity() == LevelIssue::Severity::Ignored)
            c = Color3B(200, 110, 20);
        else if (i.severity() == LevelIssue::Severity::Note)
            c = kSoftInk;
        all.push_back({describe(i), c});
    }
    // Keeps the text of every entry, including those that will not fit below, and without the
    // leading dash.
    _lines.clear();
    for (const Line& l : all)
        _lines.push_back(l.text);
    if (all.empty()) {
        Label* ok = label(tr("editor_no_problems"), 22, Color3B(40, 120, 40), TextHAlignment::Left,
                          kWidth - 2 * kLeft);
        ok->setAnchorPoint(Vec2(0, 1));
        ok->setPosition(kLeft, kHeight - 60);
        _content->addChild(ok);
        return;
    }
    float top = kHeight - 56;
    for (size_t k = 0; k < all.size(); ++k) {
        // The label wraps at the panel's width, so its height is known only once it has been made;
        // it is added to the panel only if it fits.
        Label* l = label("- " + all[k].text, 20, all[k].colour, TextHAlignment::Left,
                         kWidth - 2 * kLeft, false);
        l->setAnchorPoint(Vec2(0, 1));
        const float h = l->getContentSize().height;
        // The last entry may reach down to 12, but an earlier one must end at 40 or above, because
        // the count stands at 24. With top at 70, an entry 35 high would end at 35: it is shown if
        // it is the last, otherwise the count takes its place.
        const bool last = k + 1 == all.size();
        // Keep a line free for the count of those that do not fit.
        if (top - h < (last ? 12 : 40)) {
            // The entry that did not fit is counted too: with 10 entries and k at 7, the label
            // says 3.
            Label* more = label(fill("editor_more_problems", {num(int(all.size() - k))}), 20,
                                kSoftInk, TextHAlignment::Left);
            more->setPosition(kLeft, 24);
            _content->addChild(more);
            break;
        }
        l->setPosition(kLeft, top);
        _content->addChild(l);
        top -= h + 4;
    }
}

// ---- difficulty ----------------------------------------------------------------------------

EditorDifficultyView* EditorDifficultyView::create() {
    return createAutoreleased<EditorDifficultyView>();
}

bool EditorDifficultyView::init() {
    if (!Node::init())
        return false;
    setContentSize(Size(kWidth, kHeight));
    addChild(panel(Size(kWidth, kHeight)));
    Label* title = label(tr("editor_difficulty"), 26, kInk, TextHAlignment::Left);
    title->setPosition(kLeft, kHeight - 32);
    addChild(title);
    _state = label("", 18, kSoftInk, TextHAlignment::Left, 0, false);
    _state->setPosition(200, kHeight - 32);
    addChild(_state);
    for (int p = 0; p < 2; ++p) {
        const float y = kHeight - 76 - float(p) * 62;
        // The four labels of a row are the policy's name, its win rate, the moves left and the
        // target it fails on, in the order show fills them.
        const float xs[4] = {kLeft, 190, 190, 400};
        const float ys[4] = {y, y + 12, y - 14, y};
        for (int k = 0; k < 4; ++k) {
            _policy[p][k] = label("", k == 0 ? 22 : 18, k == 0 ? kInk : kSoftInk,
                                  TextHAlignment::Left, 0, k == 0);
            _policy[p][k]->setPosition(xs[k], ys[k]);
            addChild(_policy[p][k]);
        }
    }
    // Lies over the same area as the policy rows. show keeps them from colliding by emptying the
    // rows whenever it sets this message.
    _message = label("", 20, kSoftInk, TextHAlignment::Left, kWidth - 2 * kLeft, false);
    _message->setAnchorPoint(Vec2(0, 1));
    _message->setPosition(kLeft, kHeight - 60);
    addChild(_message);
    Label* want = label(tr("editor_want"), 20, kInk, TextHAlignment::Left);
    setFitted(want, tr("editor_want"), 220);
    want->setPosition(kLeft, 62);
    addChild(want);
    _wanted = NumberField::create(180, 1, 99, 5);
    _wanted->setValue(60);
    _wanted->setPosition(250, 34);
    addChild(_wanted);
    _find = textButton(tr("editor_find"), Size(150, 56), ButtonLook::Green, [this] {
        // Typing is ended before the value is read, so the search starts from the number the field
        // has settled on.
        _wanted->endTyping(true);
        if (onFind)
            onFind(_wanted->value());
    });
    _find->setPosition(kWidth - 100, 62);
    addChild(_find);
    _search = label("", 18, kSoftInk, TextHAlignment::Left);
    _search->setPosition(kLeft, 18);
    addChild(_search);
    return true;
}

void EditorDifficultyView::show(const DifficultyEstimate& e, const std::string& searchNote) {
    using S = DifficultyEstimate::State;
    std::string state;
    switch (e.state) {
        case S::Idle:
            break;
        case S::Running:
            // Until the first playout is in there is no count worth showing, so a plain text
            // stands in its place.
            state = e.mixed.runs == 0
                        ? tr("editor_estimating")
                        : fill("editor_playouts", {num(e.mixed.runs), num(e.runsWanted)});
            break;
        case S::Done:
            state = fill("editor_playouts", {num(e.mixed.runs), num(e.runsWanted)});
            break;
        case S::Unavailable:
        case S::Failed:
            break;
    }
    setFitted(_state, state, kWidth - 220);
    // Idle is neither none nor figures: the policy names are shown with nothing beside them and no
    // message.
    const bool none = e.state == S::Unavailable || e.state == S::Failed;
    const std::string reason = e.reason.empty() ? tr("editor_estimate_failed") : e.reason;
    _message->setString(none ? fill("editor_estimate_none", {reason}) : "");
    const bool figures = e.state == S::Running || e.state == S::Done;
    // Index 0 is mixed and 1 is novice in both arrays and in _policy, so the three must keep the
    // same order.
    const PolicyEstimate* estimates[2] = {&e.mixed, &e.novice};
    const char* names[2] = {"editor_policy_mixed", "editor_policy_novice"};
    for (int p = 0; p < 2; ++p) {
        const PolicyEstimate& s = *estimates[p];
        setFitted(_policy[p][0], none ? "" : tr(names[p]), 160);
        // With no runs there is no rate to show, and the novice row also needs hasNovice.
        const bool shown = figures && s.runs > 0 && (p == 0 || e.hasNovice);
        std::string rate, moves, fails;
        if (shown) {
            rate = fill("editor_win_rate", {percent(s.winRate), percent(s.interval.first),
                                            percent(s.interval.second)});
            // The moves left are a figure for won games, so without a win the label stays empty.
            if (s.wins > 0)
                moves = fill("editor_moves_left", {decimal(s.movesLeftWhenWon)});
            // The slot counts from 0 and a negative one means there is none to name; slot 0 is
            // shown as 1, as the level panel numbers its targets.
            if (s.failingSlot >= 0)
                fails = fill("editor_fails_on", {num(s.failingSlot + 1), percent(s.failingShare)});
        } else if (p == 1 && figures && !e.hasNovice) {
            rate = tr("editor_estimate_no_novice");
        } else if (figures) {
            // An estimate that has been started but has no runs yet for this policy.
            rate = "...";
        }
        setFitted(_policy[p][1], rate, 400);
        setFitted(_policy[p][2], moves, 200);
        setFitted(_policy[p][3], fails, 220);
        // init places this label 14 higher than the moves label; from the first show on, both
        // stand on the same line.
        _policy[p][3]->setPositionY(_policy[p][2]->getPositionY());
    }
    setFitted(_search, searchNote, kWidth - 2 * kLeft);
}

std::string EditorDifficultyView::text() const {
    // The two can be joined without a separator because show fills at most one of them: the state
    // is empty whenever the message is set. Empty policy labels are skipped below, but the search
    // note gets its own last line even when it is empty.
    std::string out = _state->getString() + _message->getString();
    for (const auto& row : _policy)
        for (const Label* l : row)
            if (!l->getString().empty())
                out += "\n" + l->getString();
    return out + "\n" + _search->getString();
}

}  // namespace editor
