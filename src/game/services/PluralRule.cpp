/*
 * Turns a plural expression into a small tree once, then evaluates that tree for each number asked
 * about. PluralRule::parse trims the text and hands it to a PluralParser, which appends nodes to a
 * vector while each grammar level calls the next tighter one. Nodes refer to their operands by
 * index, so the vector can grow or be moved without breaking the tree. Only a fully read
 * expression replaces the stored nodes and root, which formFor then walks through eval.
 */
#include "game/services/PluralRule.h"

#include <cctype>

namespace pro {

// Recursive descent with C's precedence; the nesting is bounded so that a hostile table
// cannot run the stack out. Arithmetic is unsigned and wraps, as gettext's does, so no
// expression has undefined behaviour; a division by zero gives 0.
class PluralParser {
public:
    // Depths 0 to 32 are accepted. Parentheses, the branches of ?: and the prefix operators each
    // add one; chains of binary operators add none.
    static constexpr int kMaxDepth = 32;
    // Also bounds the recursion in eval: a long chain such as n+n+n stays at one parsing depth but
    // builds a tree one level deeper per operator.
    static constexpr size_t kMaxNodes = 256;

    PluralParser(std::string_view text, std::vector<PluralRule::Node>& nodes)
        : _text(text), _nodes(nodes) {}

    // On success root is the index of the top node. Text left over after a complete expression is
    // an error, so "n 1" fails with "unexpected '1' at 3".
    bool parse(int& root, std::string& error) {
        root = conditional(0);
        skipBlanks();
        if (_failed.empty() && _at < _text.size())
            fail("unexpected '" + std::string(1, _text[_at]) + "'");
        error = _failed;
        return _failed.empty();
    }

private:
    using Op = PluralRule::Op;

    // Keeps the first reason only, since the callers unwinding after a failure may report
    // follow-up errors. Positions count from 1 in the trimmed text.
    void fail(const std::string& what) {
        if (_failed.empty())
            _failed = what + " at " + std::to_string(_at + 1);
    }
    void skipBlanks() {
        // isspace needs a value in the unsigned char range; a plain char from a non-ASCII byte may
        // be negative.
        while (_at < _text.size() && std::isspace(static_cast<unsigned char>(_text[_at])))
            ++_at;
    }
    // Consumes the token only on a match, but blanks before it are skipped either way. _at never
    // passes the end of the text, so substr cannot throw and yields an empty view there, which
    // matches no token.
    bool take(std::string_view token) {
        skipBlanks();
        if (_text.substr(_at, token.size()) != token)
            return false;
        // "<" must not swallow the start of "<=", nor "=" of "==", nor "|" of "||".
        if (token.size() == 1 && _at + 1 < _text.size() && _text[_at + 1] == '=' &&
            (token == "<" || token == ">" || token == "!"))
            return false;
        _at += token.size();
        return true;
    }
    // Operands are parsed before their operator is added, so children precede parents: "n != 1"
    // gives N at 0, Number at 1 and NotEq(0, 1) at 2. The 0 returned on failure is a mere filler,
    // because a failed parse discards the nodes.
    int add(Op op, int a = -1, int b = -1, int c = -1, std::uint64_t value = 0) {
        if (_nodes.size() >= kMaxNodes) {
            fail("expression too long");
            return 0;
        }
        _nodes.push_back({op, value, a, b, c});
        return int(_nodes.size() - 1);
    }
    bool deeper(int depth) {
        if (depth > kMaxDepth)
            fail("nested too deeply");
        return _failed.empty();
    }

    // Both branches recurse into this level, which makes ?: group to the right: "a ? 0 : b ? 1 :
    // 2" reads as a ? 0 : (b ? 1 : 2). Each further else-branch therefore uses up one depth.
    int conditional(int depth) {
        if (!deeper(depth))
            return 0;
        int test = logicalOr(depth);
        if (!take("?"))
            return test;
        int yes = conditional(depth + 1);
        if (!take(":")) {
            fail("expected ':'");
            return 0;
        }
        int no = conditional(depth + 1);
        return add(Op::Choose, test, yes, no);
    }
    // This and the binary levels below loop instead of recursing, folding the result so far into
    // the left operand. Operators of one level thus group to the left: 9-3-2 is (9-3)-2 = 4.
    int logicalOr(int depth) {
        int left = logicalAnd(depth);
        while (_failed.empty() && take("||"))
            left = add(Op::Or, left, logicalAnd(depth));
        return left;
    }
    int logicalAnd(int depth) {
        int left = equality(depth);
        while (_failed.empty() && take("&&"))
            left = add(Op::And, left, equality(depth));
        return left;
    }
    int equality(int depth) {
        int left = relation(depth);
        while (_failed.empty()) {
            if (take("=="))
                left = add(Op::Eq, left, relation(depth));
            else if (take("!="))
                left = add(Op::NotEq, left, relation(depth));
            else
                break;
        }
        return left;
    }
    int relation(int depth) {
        int left = sum(depth);
        while (_failed.empty()) {
            if (take("<="))
                left = add(Op::LessEq, left, sum(depth));
            else if (take(">="))
                left = add(Op::GreaterEq, left, sum(depth));
            else if (take("<"))
                left = add(Op::Less, left, sum(depth));
            else if (take(">"))
                left = add(Op::Greater, left, sum(depth));
            else
                break;
        }
        return left;
    }
    int sum(int depth) {
        int left = product(depth);
        while (_failed.empty()) {
            if (take("+"))
                left = add(Op::Add, left, product(depth));
            else if (take("-"))
                left = add(Op::Sub, left, product(depth));
            else
                break;
        }
        return left;
    }
    int product(int depth) {
        int left = unary(depth);
        while (_failed.empty()) {
            if (take("*"))
                left = add(Op::Mul, left, unary(depth));
            else if (take("/"))
                left = add(Op::Div, left, unary(depth));
            else if (take("%"))
                left = add(Op::Mod, left, unary(depth));
            else
                break;
        }
        return left;
    }
    int unary(int depth) {
        // Checked here as well as in conditional, because a run of prefix operators recurses
        // through this method alone.
        if (!deeper(depth))
            return 0;
        // A prefix operator takes just the next unary operand, so "-n % 10" is (-n) % 10, as in C.
        if (take("!"))
            return add(Op::Not, unary(depth + 1));
        if (take("-"))
            return add(Op::Neg, unary(depth + 1));
        return primary(depth);
    }
    int primary(int depth) {
        skipBlanks();
        if (_at >= _text.size()) {
            fail("unexpected end");
            return 0;
        }
        const char c = _text[_at];
        if (c == 'n') {
            ++_at;
            return add(Op::N);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            std::uint64_t value = 0;
            while (_at < _text.size() && std::isdigit(static_cast<unsigned char>(_text[_at]))) {
                // Tested before each further digit, so the largest number accepted is 1000000009
                // and the 64-bit value cannot overflow.
                if (value > 100000000) {
                    fail("number too large");
                    return 0;
                }
                value = value * 10 + std::uint64_t(_text[_at++] - '0');
            }
            return add(Op::Number, -1, -1, -1, value);
        }
        // Parentheses restart at the loosest level, so a whole ?: may stand inside them.
        if (take("(")) {
            int inner = conditional(depth + 1);
            if (!take(")"))
                fail("expected ')'");
            return inner;
        }
        fail("unexpected '" + std::string(1, c) + "'");
        return 0;
    }

    std::string_view _text;
    std::vector<PluralRule::Node>& _nodes;
    size_t _at = 0;
    // Empty while parsing succeeds; the operator loops stop as soon as it is set.
    std::string _failed;
};

PluralRule::PluralRule() {
    parse("n != 1");
}

// Text without an operand, such as an empty string, is refused with "unexpected end at 1". On
// success error is left untouched.
bool PluralRule::parse(std::string_view text, std::string* error) {
    // gettext's whole header line ("nplurals=2; plural=(n != 1);") reads as its expression.
    if (size_t at = text.find("plural="); at != std::string_view::npos)
        text.remove_prefix(at + 7);
    while (!text.empty() && (text.back() == ';' || text.back() == ' '))
        text.remove_suffix(1);
    // Parsed into locals so that a refused expression leaves the current rule intact.
    std::vector<Node> nodes;
    int root = 0;
    std::string why;
    if (!PluralParser(text, nodes).parse(root, why)) {
        if (error)
            *error = why;
        return false;
    }
    _nodes = std::move(nodes);
    _root = root;
    return true;
}

int PluralRule::formFor(std::int64_t n) const {
    if (_nodes.empty())
        return 0;
    // A negative count takes the form of its magnitude: -1 under "n != 1" gives form 0.
    const std::uint64_t form = eval(_root, static_cast<std::uint64_t>(n < 0 ? -n : n));
    // Also catches wrapped results: "n - 2" for n = 1 is 2^64 - 1, which becomes form 0 instead of
    // a meaningless index.
    return form > 100 ? 0 : int(form);  // no language has a hundred forms
}

std::uint64_t PluralRule::eval(int index, std::uint64_t n) const {
    const Node& node = _nodes[size_t(index)];
    // The operands are lambdas so that each case evaluates what it needs: && and || can stop after
    // the left side, and ?: runs just the chosen branch.
    auto a = [&] { return eval(node.a, n); };
    auto b = [&] { return eval(node.b, n); };
    switch (node.op) {
        case Op::Number:
            return node.value;
        case Op::N:
            return n;
        case Op::Not:
            return a() == 0;
        case Op::Neg:
            return 0 - a();
        case Op::Mul:
            return a() * b();
        case Op::Div: {
            // The divisor is evaluated first so that zero is caught before dividing.
            const std::uint64_t d = b();
            return d == 0 ? 0 : a() / d;
        }
        case Op::Mod: {
            const std::uint64_t d = b();
            return d == 0 ? 0 : a() % d;
        }
        case Op::Add:
            return a() + b();
        case Op::Sub:
            return a() - b();
        // Comparisons are unsigned and yield 1 or 0. A difference below zero has wrapped to a huge
        // value, so "n - 5 < 0" is 0 even for n = 3.
        case Op::Less:
            return a() < b();
        case Op::LessEq:
            return a() <= b();
        case Op::Greater:
            return a() > b();
        case Op::GreaterEq:
            return a() >= b();
        case Op::Eq:
            return a() == b();
        case Op::NotEq:
            return a() != b();
        case Op::And:
            return a() != 0 && b() != 0;
        case Op::Or:
            return a() != 0 || b() != 0;
        case Op::Choose:
            return a() != 0 ? b() : eval(node.c, n);
    }
    return 0;
}

}  // namespace pro
