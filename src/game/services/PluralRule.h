// PluralRule: which plural form of a text a number takes, as a text table states it.
//
// A table's header gives the rule as an expression over the number n in the notation
// translators know from gettext's "plural=" (C operators: ?: || && == != < > <= >= + - * /
// % ! and parentheses), for example "n != 1" for English, "0" for Chinese (one form), or
// "n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2"
// for Polish (gettext's whole "nplurals=3; plural=...;" is read too). The value is the
// index of the form. A rule that does not parse is refused
// (parse returns false) and the rule stays English's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pro {

class PluralRule {
public:
    // English's rule: form 0 for one, form 1 for every other number.
    PluralRule();

    // Reads an expression; false (and the rule unchanged) when it is not one. `error` gets
    // the reason ("unexpected ')' at 7").
    bool parse(std::string_view text, std::string* error = nullptr);
    // The form index for n (never negative).
    int formFor(std::int64_t n) const;

private:
    enum class Op : std::uint8_t {
        Number,
        N,
        Not,
        Neg,
        Mul,
        Div,
        Mod,
        Add,
        Sub,
        Less,
        LessEq,
        Greater,
        GreaterEq,
        Eq,
        NotEq,
        And,
        Or,
        Choose
    };
    struct Node {
        Op op;
        std::uint64_t value;  // Number
        int a, b, c;          // operands: indexes into _nodes
    };
    std::uint64_t eval(int node, std::uint64_t n) const;

    std::vector<Node> _nodes;
    int _root = 0;
    friend class PluralParser;
};

}  // namespace pro
