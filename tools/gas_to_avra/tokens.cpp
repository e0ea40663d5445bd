// SPDX-License-Identifier: MIT
#include "tokens.hpp"

#include <cctype>
#include <map>

#include "lines.hpp"

namespace gas_to_avra {

// Splits an expression into tokens and examines the sequence. tokens_of calls token_at again and
// again, each time from where the last token ended; precedence_clash and call_arguments then walk
// such a sequence, following brackets by a stack and by a depth count. precedence_clash ranks
// operators by gas_rank and c_rank and compares only the order each gives, so the two scales need
// not match.
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool alphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

template <typename Pred>
std::size_t scan(const std::string& s, std::size_t from, Pred pred) {
    while (from < s.size() && pred(s[from])) {
        ++from;
    }
    return from;
}

// The kind of the token that starts at s[i], and where it ends.
Kind token_at(const std::string& s, std::size_t i, std::size_t& end) {
    static const char* const two_char_ops[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "<>"};
    const char c = s[i];
    end = i + 1;
    if (blank(c)) {
        end = scan(s, end, blank);
        return Kind::blank;
    }
    // Digits are tested before identifier_char, which accepts them too. The number runs on through
    // letters, so "0x1F" is one token, while "r16" starts with a letter and becomes a word.
    if (digit(c)) {
        end = scan(s, end, alphanumeric);
        return Kind::number;
    }
    if (identifier_char(c) || c == '\\') {
        end = scan(s, end, identifier_char);
        return c == '\\' ? Kind::parameter : Kind::word;
    }
    if (c == '"') {
        end = scan(s, end, [](char ch) { return ch != '"'; });
        // An unclosed string runs to the end of the text and no further.
        end = end < s.size() ? end + 1 : end;
        return Kind::string;
    }
    if (c == '(' || c == ')' || c == ',') {
        return c == '(' ? Kind::open : (c == ')' ? Kind::close : Kind::comma);
    }
    if (std::string("+-*/%&|^!~<>=").find(c) == std::string::npos) {
        return Kind::other;
    }
    // A two-character operator goes before its first character alone: "<<" is one token, not two.
    for (const char* op : two_char_ops) {
        if (s.compare(i, 2, op) == 0) {
            end = i + 2;
        }
    }
    return Kind::op;
}

int gas_rank(const std::string& op) {
    if (op == "*" || op == "/" || op == "%" || op == "<<" || op == ">>") {
        return 1;
    }
    if (op == "|" || op == "&" || op == "^" || op == "!") {
        return 2;
    }
    if (op == "&&" || op == "||") {
        return 4;
    }
    return 3;  // + - == != <> < > <= >=
}

int c_rank(const std::string& op) {
    static const std::map<std::string, int> ranks = {
        {"*", 1},  {"/", 1},  {"%", 1},  {"+", 2},  {"-", 2},  {"<<", 3}, {">>", 3}, {"<", 4},  {">", 4},
        {"<=", 4}, {">=", 4}, {"==", 5}, {"!=", 5}, {"<>", 5}, {"&", 6},  {"^", 7},  {"|", 8},  {"&&", 9},
        {"||", 10}};
    const auto found = ranks.find(op);
    return found == ranks.end() ? 0 : found->second;
}

int order(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Tells a binary operator from a sign: a minus at the start, or after an operator, "(" or ",", has
// no left operand. A closing bracket counts as the end of one.
bool follows_operand(const Token* previous) {
    return previous != nullptr && previous->kind != Kind::op && previous->kind != Kind::open &&
           previous->kind != Kind::comma;
}

}  // namespace

std::vector<Token> tokens_of(const std::string& s) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t end = i;
        const Kind kind = token_at(s, i, end);
        tokens.push_back({kind, s.substr(i, end - i)});
        i = end;
    }
    return tokens;
}

std::string text_of(const std::vector<Token>& tokens) {
    std::string s;
    for (const Token& t : tokens) {
        s += t.text;
    }
    return s;
}

std::string precedence_clash(const std::vector<Token>& tokens) {
    // One list of binary operators for each open bracket level. The first is for text outside
    // brackets and is never popped, so back() stays valid even after a stray ")".
    std::vector<std::vector<std::string>> levels(1);
    const Token* previous = nullptr;
    for (const Token& t : tokens) {
        if (t.kind == Kind::blank) {
            continue;
        }
        if (t.kind == Kind::open) {
            levels.emplace_back();
        } else if (t.kind == Kind::close && levels.size() > 1) {
            levels.pop_back();
        } else if (t.kind == Kind::comma) {
            levels.back().clear();
        } else if (t.kind == Kind::op && follows_operand(previous)) {
            for (const std::string& other : levels.back()) {
                // In "a + b << 2" the gas ranks 3 and 1 give 1 but the C ranks 2 and 3 give -1: a
                // clash. In "(a + b) << 2" the + went with its bracket's list, so nothing is
                // compared.
                if (order(gas_rank(other), gas_rank(t.text)) != order(c_rank(other), c_rank(t.text))) {
                    return other + " and " + t.text;
                }
            }
            levels.back().push_back(t.text);
        }
        previous = &t;
    }
    return "";
}

std::vector<std::string> call_arguments(const std::vector<Token>& tokens, std::size_t open, std::size_t& end) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (end = open; end < tokens.size(); ++end) {
        const Token& t = tokens[end];
        // Nested brackets raise depth too, but only the outermost is skipped, so inner brackets
        // and their commas stay in the argument. "f(a, g(b, c))" yields "a" and "g(b, c)", and
        // "f()" yields one empty string.
        if (t.kind == Kind::open && depth++ == 0) {
            continue;
        }
        if (t.kind == Kind::close && --depth == 0) {
            break;
        }
        if (t.kind == Kind::comma && depth == 1) {
            arguments.emplace_back();
        } else {
            arguments.back() += t.text;
        }
    }
    for (std::string& a : arguments) {
        a = trim(a);
    }
    return arguments;
}

}  // namespace gas_to_avra
