// The bot's progress bar and its plain-line fallback.
#include "game/bot/AutoplayProgressBar.h"

#include <unistd.h>

#include <algorithm>

namespace {

// Turns a done/total count into terminal or log output, held back by a steady clock so that
// update() can be called after every playout. update() decides from the time since _last and from
// _drawn whether to write at all; finish() skips that check and writes the closing line. Both
// flush at once, so a buffered log shows the count without delay.
constexpr auto kTerminalInterval = std::chrono::milliseconds(100);
constexpr auto kLineInterval = std::chrono::seconds(5);
constexpr int kBarWidth = 40;

}  // namespace

AutoplayProgressBar::AutoplayProgressBar(std::FILE* out, bool terminal)
    : _out(out), _terminal(terminal), _last(std::chrono::steady_clock::now()) {}

AutoplayProgressBar AutoplayProgressBar::forStandardError() {
    return AutoplayProgressBar(stderr, isatty(STDERR_FILENO) == 1);
}

std::string AutoplayProgressBar::formatBar(int done, int total, int width) {
    // The product is taken as long before dividing: 12 of 40 at width 40 gives 480 / 40 = 12
    // cells. A total of zero or less leaves the bar empty, and the clamp keeps both append counts
    // from going negative.
    int filled = total > 0 ? static_cast<int>(static_cast<long>(done) * width / total) : 0;
    filled = std::clamp(filled, 0, width);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on chained operator+.
    std::string bar;
    bar.reserve(static_cast<size_t>(width) + 32);
    bar.push_back('[');
    bar.append(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), ' ');
    bar.append("] ");
    bar.append(std::to_string(done));
    bar.push_back('/');
    bar.append(std::to_string(total));
    bar.append(" playouts");
    return bar;
}

void AutoplayProgressBar::update(int done, int total) {
    auto now = std::chrono::steady_clock::now();
    if (now - _last < (_terminal ? kTerminalInterval : kLineInterval) && _drawn)
        return;
    // _last starts at construction, so a log stays silent for its first 5 seconds, while a
    // terminal gets its bar on the first call.
    if (!_terminal && !_drawn && now - _last < kLineInterval)
        return;
    _last = now;
    _drawn = true;
    if (_terminal)
        std::fprintf(_out, "\r%s", formatBar(done, total, kBarWidth).c_str());
    else
        std::fprintf(_out, "autoplay: %d/%d playouts\n", done, total);
    std::fflush(_out);
}

void AutoplayProgressBar::finish(int done, int total) {
    if (_terminal)
        std::fprintf(_out, "\r%s\n", formatBar(done, total, kBarWidth).c_str());
    else
        std::fprintf(_out, "autoplay: %d/%d playouts, done\n", done, total);
    std::fflush(_out);
}
