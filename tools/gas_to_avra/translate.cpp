// SPDX-License-Identifier: MIT
#include "translate.hpp"

#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace gas_to_avra {
namespace {

// The labels of the tables that logtable and logtable-c write: labels in
// program memory that the routines read with lpm.
const std::set<std::string> table_labels = {"TLog10p1", "TLog10p2", "TLog10p3"};

// Directives that only place and describe the code for the GNU linker;
// avra assembles one file into one code segment and has no use for them.
const std::set<std::string> linker_directives = {".section", ".pushsection", ".popsection", ".global", ".globl",
                                                 ".type",    ".size",        ".func",        ".endfunc"};

// Directives that mean the same in both assemblers.
const std::set<std::string> shared_directives = {".if", ".ifdef", ".ifndef", ".elif", ".else", ".endif", ".error"};

// The byte-selecting operators and their avra names.
const std::map<std::string, std::string> byte_operators = {
    {"lo8", "low"}, {"hi8", "high"}, {"hlo8", "byte3"}, {"hhi8", "byte4"}};

// One line of the source, split into its code and its comment.
struct Line {
    int number = 0;
    std::string code;     // without the comment, trailing blanks moved to gap
    std::string gap;      // the blanks between code and comment
    bool has_comment = false;
    std::string comment;  // the comment's text, without /*, * and */
    std::string indent;   // where a comment alone on its line starts
    bool avra = false;    // code already in avra's syntax
};

std::string trim_left(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    return first == std::string::npos ? "" : s.substr(first);
}

std::string trim_right(const std::string& s) {
    const std::size_t last = s.find_last_not_of(" \t");
    return last == std::string::npos ? "" : s.substr(0, last + 1);
}

std::string trim(const std::string& s) { return trim_right(trim_left(s)); }

std::string leading_blanks(const std::string& s) { return s.substr(0, s.size() - trim_left(s).size()); }

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Where "/*" starts outside a string, or npos.
std::size_t comment_start(const std::string& s) {
    bool in_string = false;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == '"') {
            in_string = !in_string;
        } else if (!in_string && s[i] == '/' && s[i + 1] == '*') {
            return i;
        }
    }
    return std::string::npos;
}

class Translator {
public:
    Translator(const std::string& source, Options options) : options_(std::move(options)) { split(source); }

    Translation run();

private:
    void error(int line, const std::string& message) { result_.errors.push_back({line, message}); }
    void split(const std::string& source);
    std::vector<Line> resolve_conditions();
    std::vector<Line> expand_repeats(const std::vector<Line>& lines);
    void name_labels(const std::vector<Line>& lines);
    std::string code_of(const Line& line, std::size_t index);
    std::string preprocessor_line(const Line& line, std::size_t index, const std::string& code);
    std::string directive_line(const Line& line, std::size_t index, const std::string& code);
    std::string expression(const std::string& text, int line, std::size_t index, bool branch,
                           bool gas_evaluates = true);
    std::string render(const Line& line, const std::string& code) const;

    Options options_;
    Translation result_;
    std::vector<Line> lines_;
    // Function-like #defines: their parameters and body.
    std::map<std::string, std::pair<std::vector<std::string>, std::string>> function_macros_;
    // Every label the file defines (avra names), and the tables'.
    std::set<std::string> labels_ = table_labels;
    // Numeric labels: for each number, the lines that define it and the
    // avra name given there.
    std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> numeric_labels_;
    std::vector<std::string> macro_parameters_;
    bool in_macro_ = false;
    std::string mul_choice_;  // the symbol that __AVR_HAVE_MUL__ sets
};

void Translator::split(const std::string& source) {
    std::size_t begin = 0;
    int number = 0;
    bool in_comment = false;
    std::string block_indent;
    while (begin < source.size()) {
        std::size_t end = source.find('\n', begin);
        if (end == std::string::npos) {
            end = source.size();
        }
        const std::string text = source.substr(begin, end - begin);
        begin = end + 1;
        Line line;
        line.number = ++number;
        if (in_comment) {
            std::string body = trim_left(text);
            const std::size_t close = body.find("*/");
            if (close != std::string::npos) {
                in_comment = false;
                if (!trim(body.substr(close + 2)).empty()) {
                    error(line.number, "code after the end of a comment");
                }
                body = body.substr(0, close);
            }
            if (starts_with(body, "*")) {
                body = body.substr(starts_with(body, "* ") ? 2 : 1);
            }
            body = trim_right(body);
            if (close != std::string::npos && body.empty()) {
                continue;  // the line that only closes the comment
            }
            line.has_comment = true;
            line.comment = body;
            line.indent = block_indent;
            lines_.push_back(line);
            continue;
        }
        const std::size_t open = comment_start(text);
        if (open == std::string::npos) {
            line.code = trim_right(text);
            lines_.push_back(line);
            continue;
        }
        std::string body = text.substr(open + 2);
        const std::size_t close = body.find("*/");
        const std::string before = text.substr(0, open);
        if (close == std::string::npos) {
            if (!trim(before).empty()) {
                error(line.number, "a comment after code must end on its line");
            }
            in_comment = true;
            block_indent = before;
        } else {
            if (!trim(body.substr(close + 2)).empty()) {
                error(line.number, "code after the end of a comment");
            }
            body = body.substr(0, close);
        }
        line.has_comment = true;
        line.comment = trim(body);
        if (trim(before).empty()) {
            line.indent = before;
        } else {
            line.code = trim_right(before);
            line.gap = before.substr(line.code.size());
        }
        lines_.push_back(line);
    }
    if (in_comment) {
        error(number, "the comment does not end");
    }
}

// The mnemonic or directive that starts code, and the rest after it.
std::pair<std::string, std::string> head_and_rest(const std::string& code) {
    const std::string body = trim_left(code);
    std::size_t end = 0;
    while (end < body.size() && body[end] != ' ' && body[end] != '\t') {
        ++end;
    }
    return {body.substr(0, end), body.substr(end)};
}

// Drops what only avr-gcc reads (#ifdef __GNUC__ ... #else, or the part
// after #ifndef __GNUC__ ... #else), and turns the choice of form by
// __AVR_HAVE_MUL__ into a symbol that the ATtiny form sets first.
std::vector<Line> Translator::resolve_conditions() {
    struct Frame {
        bool gnu;   // a condition on __GNUC__, resolved here
        bool keep;  // for such a frame: whether its current part is avra's
    };
    std::vector<Frame> frames;
    std::vector<Line> kept;
    const auto keeping = [&frames] {
        for (const Frame& f : frames) {
            if (f.gnu && !f.keep) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const auto [head, rest] = head_and_rest(line.code);
        const std::string argument = trim(rest);
        if ((head == "#ifdef" || head == "#ifndef") && argument == "__GNUC__") {
            frames.push_back({true, head == "#ifndef"});
            continue;
        }
        if (head == "#if" || head == "#ifdef" || head == "#ifndef") {
            frames.push_back({false, true});
        } else if (head == "#else" && !frames.empty() && frames.back().gnu) {
            frames.back().keep = !frames.back().keep;
            continue;
        } else if (head == "#elif" && !frames.empty() && frames.back().gnu) {
            error(line.number, "#elif in a condition on __GNUC__");
            continue;
        } else if (head == "#endif") {
            if (frames.empty()) {
                error(line.number, "#endif without #if");
                continue;
            }
            const bool gnu = frames.back().gnu;
            frames.pop_back();
            if (gnu) {
                continue;
            }
        }
        if (!keeping()) {
            continue;
        }
        if (head == "#ifdef" && argument == "__AVR_HAVE_MUL__") {
            // #ifdef __AVR_HAVE_MUL__ / #define S 0 / #else / #define S 1 / #endif
            const auto part = [this, i](std::size_t k) {
                return i + k < lines_.size() ? head_and_rest(lines_[i + k].code) : std::pair<std::string, std::string>{};
            };
            const auto define = [](const std::pair<std::string, std::string>& p, const std::string& value) {
                const std::string words = trim(p.second);
                const std::size_t blank = words.find_first_of(" \t");
                return p.first == "#define" && blank != std::string::npos && trim(words.substr(blank)) == value
                           ? words.substr(0, blank)
                           : std::string();
            };
            const std::string symbol = define(part(1), "0");
            if (symbol.empty() || part(2).first != "#else" || define(part(3), "1") != symbol ||
                part(4).first != "#endif") {
                error(line.number,
                      "__AVR_HAVE_MUL__ only as #ifdef __AVR_HAVE_MUL__, #define S 0, #else, #define S 1, #endif");
                continue;
            }
            if (!mul_choice_.empty()) {
                error(line.number, "a second choice by __AVR_HAVE_MUL__");
            }
            mul_choice_ = symbol;
            frames.pop_back();  // the #endif is taken here
            Line open = line;
            open.code = ".ifndef " + symbol;
            open.has_comment = false;
            Line value = lines_[i + 1];
            value.code = ".equ\t" + symbol + " = 0";
            Line close = lines_[i + 4];
            close.code = ".endif";
            close.has_comment = false;
            open.avra = value.avra = close.avra = true;
            kept.insert(kept.end(), {open, value, close});
            i += 4;
            continue;
        }
        if (line.code.find("__AVR_HAVE_MUL__") != std::string::npos ||
            line.code.find("__GNUC__") != std::string::npos) {
            error(line.number, "__AVR_HAVE_MUL__ and __GNUC__ only in the forms that the translation knows");
        }
        kept.push_back(line);
    }
    if (!frames.empty()) {
        error(static_cast<int>(lines_.size()), "#if without #endif");
    }
    return kept;
}

std::vector<Line> Translator::expand_repeats(const std::vector<Line>& lines) {
    std::vector<Line> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto [head, rest] = head_and_rest(lines[i].code);
        if (head != ".rept") {
            if (head == ".endr") {
                error(lines[i].number, ".endr without .rept");
            }
            out.push_back(lines[i]);
            continue;
        }
        const std::string count = trim(rest);
        const bool literal = !count.empty() && count.size() <= 3 &&
                             count.find_first_not_of("0123456789") == std::string::npos;
        std::size_t end = i + 1;
        while (end < lines.size() && head_and_rest(lines[end].code).first != ".endr") {
            if (head_and_rest(lines[end].code).first == ".rept") {
                error(lines[end].number, ".rept inside .rept");
            }
            ++end;
        }
        if (end == lines.size()) {
            error(lines[i].number, ".rept without .endr");
            return out;
        }
        if (!literal) {
            error(lines[i].number, ".rept needs a count written as a number");
        } else {
            for (int n = std::stoi(count); n > 0; --n) {
                out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           lines.begin() + static_cast<std::ptrdiff_t>(end));
            }
        }
        i = end;
    }
    return out;
}

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

// The label that code defines ("name:" at its start), or empty.
std::string defined_label(const std::string& code) {
    const std::string body = trim_left(code);
    std::size_t end = 0;
    while (end < body.size() && identifier_char(body[end])) {
        ++end;
    }
    return end > 0 && end < body.size() && body[end] == ':' ? body.substr(0, end) : std::string();
}

bool is_number(const std::string& s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) != 0; }

void Translator::name_labels(const std::vector<Line>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string label = defined_label(lines[i].code);
        if (label.empty()) {
            continue;
        }
        if (is_number(label)) {
            auto& defs = numeric_labels_[label];
            const std::string name = options_.local_prefix + label + "_" + std::to_string(defs.size());
            defs.emplace_back(i, name);
            labels_.insert(name);
        } else if (starts_with(label, ".L")) {
            labels_.insert(options_.local_prefix + label.substr(2));
        } else {
            labels_.insert(label);
        }
    }
}

// Tokens of an operand or an expression.
enum class Kind { blank, word, number, parameter, string, op, open, close, comma, other };

struct Token {
    Kind kind;
    std::string text;
};

std::vector<Token> tokens_of(const std::string& s) {
    static const std::vector<std::string> two_char_ops = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "<>"};
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        std::size_t end = i + 1;
        Kind kind = Kind::other;
        if (c == ' ' || c == '\t') {
            kind = Kind::blank;
            while (end < s.size() && (s[end] == ' ' || s[end] == '\t')) {
                ++end;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            kind = Kind::number;
            while (end < s.size() && std::isalnum(static_cast<unsigned char>(s[end])) != 0) {
                ++end;
            }
        } else if (identifier_char(c)) {
            kind = Kind::word;
            while (end < s.size() && identifier_char(s[end])) {
                ++end;
            }
        } else if (c == '\\') {
            kind = Kind::parameter;
            while (end < s.size() && identifier_char(s[end])) {
                ++end;
            }
        } else if (c == '"') {
            kind = Kind::string;
            while (end < s.size() && s[end] != '"') {
                ++end;
            }
            end = end < s.size() ? end + 1 : end;
        } else if (c == '(') {
            kind = Kind::open;
        } else if (c == ')') {
            kind = Kind::close;
        } else if (c == ',') {
            kind = Kind::comma;
        } else if (std::string("+-*/%&|^!~<>=").find(c) != std::string::npos) {
            kind = Kind::op;
            for (const std::string& op : two_char_ops) {
                if (s.compare(i, 2, op) == 0) {
                    end = i + 2;
                }
            }
        }
        tokens.push_back({kind, s.substr(i, end - i)});
        i = end;
    }
    return tokens;
}

// Ranks of the binary operators, highest first, in GNU as and in C (and
// so avra). Where two operators of one expression are ordered differently
// by the two, the expression means different things to the assemblers.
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

// The binary operators of each level of brackets must be ordered alike by
// GNU as and C; the first pair that is not, or empty.
std::string precedence_clash(const std::vector<Token>& tokens) {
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
        } else if (t.kind == Kind::op) {
            const bool unary = previous == nullptr || previous->kind == Kind::op || previous->kind == Kind::open ||
                               previous->kind == Kind::comma;
            if (!unary) {
                for (const std::string& other : levels.back()) {
                    if (order(gas_rank(other), gas_rank(t.text)) != order(c_rank(other), c_rank(t.text))) {
                        return other + " and " + t.text;
                    }
                }
                levels.back().push_back(t.text);
            }
        }
        previous = &t;
    }
    return "";
}

std::string text_of(const std::vector<Token>& tokens) {
    std::string s;
    for (const Token& t : tokens) {
        s += t.text;
    }
    return s;
}

// The arguments of a call whose "(" is tokens[open]; end is set to the
// index of its ")".
std::vector<std::string> call_arguments(const std::vector<Token>& tokens, std::size_t open, std::size_t& end) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (end = open; end < tokens.size(); ++end) {
        const Token& t = tokens[end];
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

std::string Translator::expression(const std::string& text, int line, std::size_t index, bool branch,
                                   bool gas_evaluates) {
    std::vector<Token> tokens = tokens_of(text);
    // Function-like #defines, expanded with their arguments bracketed.
    for (int round = 0; round < 16; ++round) {
        bool expanded = false;
        for (std::size_t i = 0; i < tokens.size() && !expanded; ++i) {
            const auto macro = function_macros_.find(tokens[i].text);
            if (tokens[i].kind != Kind::word || macro == function_macros_.end()) {
                continue;
            }
            std::size_t open = i + 1;
            while (open < tokens.size() && tokens[open].kind == Kind::blank) {
                ++open;
            }
            if (open == tokens.size() || tokens[open].kind != Kind::open) {
                error(line, macro->first + " without its arguments");
                return text;
            }
            std::size_t end = 0;
            const std::vector<std::string> arguments = call_arguments(tokens, open, end);
            const auto& [parameters, body] = macro->second;
            if (end == tokens.size() || arguments.size() != parameters.size()) {
                error(line, macro->first + " takes " + std::to_string(parameters.size()) + " arguments");
                return text;
            }
            std::vector<Token> expansion = tokens_of(body);
            for (Token& t : expansion) {
                for (std::size_t p = 0; p < parameters.size(); ++p) {
                    if (t.kind == Kind::word && t.text == parameters[p]) {
                        t.text = arguments[p];
                    }
                }
            }
            const std::vector<Token> substituted = tokens_of(text_of(expansion));
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                         tokens.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i), substituted.begin(), substituted.end());
            expanded = true;
        }
        if (!expanded) {
            break;
        }
    }
    const std::string clash = gas_evaluates ? precedence_clash(tokens) : "";
    if (!clash.empty()) {
        error(line, "GNU as and avra order " + clash + " differently: add brackets");
    }
    std::string out;
    const Token* previous = nullptr;
    for (const Token& t : tokens) {
        std::string piece = t.text;
        if (t.kind == Kind::word) {
            const auto byte_op = byte_operators.find(t.text);
            if (byte_op != byte_operators.end()) {
                piece = byte_op->second;
            } else if (t.text == "pm" || t.text == "gs" || t.text == "pm_lo8" || t.text == "pm_hi8" ||
                       t.text == "defined" || t.text == ".") {
                error(line, t.text + " has no avra counterpart here");
            } else {
                if (starts_with(t.text, ".L")) {
                    piece = options_.local_prefix + t.text.substr(2);
                }
                // avra counts program memory in words, GNU as in bytes:
                // a label outside a jump is a byte address for lpm.
                if (!branch && labels_.count(piece) != 0) {
                    const bool bracket = previous != nullptr &&
                                         (previous->text == "/" || previous->text == "%" || previous->text == "~" ||
                                          previous->text == "!");
                    piece = bracket ? "(" + piece + " * 2)" : piece + " * 2";
                }
            }
        } else if (t.kind == Kind::number && t.text.size() > 1 && (t.text.back() == 'f' || t.text.back() == 'b') &&
                   t.text.find_first_not_of("0123456789") == t.text.size() - 1) {
            const std::string number = t.text.substr(0, t.text.size() - 1);
            const auto& defs = numeric_labels_[number];
            std::string name;
            for (const auto& [at, label] : defs) {
                if (t.text.back() == 'f' ? at > index && name.empty() : at <= index) {
                    name = label;
                }
            }
            if (name.empty()) {
                error(line, "no label " + number + " " + (t.text.back() == 'f' ? "after" : "before") + " this line");
            }
            piece = name;
        } else if (t.kind == Kind::parameter) {
            std::size_t p = 0;
            while (p < macro_parameters_.size() && "\\" + macro_parameters_[p] != t.text) {
                ++p;
            }
            if (!in_macro_ || p == macro_parameters_.size()) {
                error(line, t.text + " is no parameter of the macro it stands in");
            } else {
                piece = "@" + std::to_string(p);
            }
        }
        out += piece;
        if (t.kind != Kind::blank) {
            previous = &t;
        }
    }
    return out;
}

bool is_branch(const std::string& mnemonic) {
    return mnemonic == "rjmp" || mnemonic == "rcall" || mnemonic == "jmp" || mnemonic == "call" ||
           (starts_with(mnemonic, "br") && mnemonic != "break");
}

std::string Translator::preprocessor_line(const Line& line, std::size_t index, const std::string& code) {
    const auto [head, rest] = head_and_rest(code);
    const std::string argument = trim(rest);
    if (head == "#if" || head == "#elif") {
        // The C preprocessor evaluates these, as avra does, in C's order.
        return "." + head.substr(1) + " " + expression(argument, line.number, index, false, false);
    }
    if (head == "#ifdef" || head == "#ifndef") {
        return "." + head.substr(1) + " " + argument;
    }
    if (head == "#else" || head == "#endif") {
        return "." + head.substr(1);
    }
    if (head == "#error") {
        return ".error " + argument;
    }
    if (head == "#define") {
        std::size_t name_end = 0;
        while (name_end < argument.size() && identifier_char(argument[name_end])) {
            ++name_end;
        }
        const std::string name = argument.substr(0, name_end);
        if (name_end < argument.size() && argument[name_end] == '(') {
            const std::size_t close = argument.find(')', name_end);
            if (close == std::string::npos) {
                error(line.number, "#define " + name + "( without its )");
                return "";
            }
            std::vector<std::string> parameters(1);
            for (char c : argument.substr(name_end + 1, close - name_end - 1)) {
                if (c == ',') {
                    parameters.emplace_back();
                } else if (c != ' ') {
                    parameters.back() += c;
                }
            }
            function_macros_[name] = {parameters, trim(argument.substr(close + 1))};
            return "";
        }
        const std::string value = trim(argument.substr(name_end));
        if (name.empty() || value.empty()) {
            error(line.number, "#define needs a name and a value");
            return "";
        }
        return ".equ\t" + name + " = " + expression(value, line.number, index, false);
    }
    error(line.number, head + " has no avra counterpart (put it under #ifdef __GNUC__)");
    return "";
}

std::string Translator::directive_line(const Line& line, std::size_t index, const std::string& code) {
    const auto [head, rest] = head_and_rest(code);
    const std::string indent = leading_blanks(code);
    if (head == ".set" || head == ".equ") {
        const std::string argument = trim(rest);
        const std::size_t comma = argument.find(',');
        if (comma == std::string::npos) {
            error(line.number, head + " needs a name and a value");
            return "";
        }
        return ".equ\t" + trim(argument.substr(0, comma)) + " = " +
               expression(trim(argument.substr(comma + 1)), line.number, index, false);
    }
    if (head == ".macro") {
        const std::vector<Token> tokens = tokens_of(rest);
        std::vector<std::string> words;
        for (const Token& t : tokens) {
            if (t.kind == Kind::word) {
                words.push_back(t.text);
            } else if (t.kind != Kind::blank && t.kind != Kind::comma) {
                error(line.number, "macro parameters are names, without defaults");
            }
        }
        if (words.empty() || in_macro_) {
            error(line.number, in_macro_ ? ".macro inside .macro" : ".macro without a name");
            return "";
        }
        in_macro_ = true;
        macro_parameters_.assign(words.begin() + 1, words.end());
        return indent + ".macro\t" + words.front();
    }
    if (head == ".endm") {
        in_macro_ = false;
        macro_parameters_.clear();
        return indent + ".endmacro";
    }
    if (shared_directives.count(head) != 0) {
        return indent + head + (rest.empty() ? "" : expression(rest, line.number, index, false));
    }
    error(line.number, head + " has no avra counterpart that the translation knows");
    return "";
}

std::string Translator::code_of(const Line& line, std::size_t index) {
    if (line.avra) {
        return line.code;
    }
    std::string code = line.code;
    std::string label_part;
    const std::string label = defined_label(code);
    if (!label.empty()) {
        std::string name = label;
        if (is_number(label)) {
            for (const auto& [at, defined] : numeric_labels_[label]) {
                if (at == index) {
                    name = defined;
                }
            }
        } else if (starts_with(label, ".L")) {
            name = options_.local_prefix + label.substr(2);
        }
        const std::size_t colon = code.find(':');
        label_part = code.substr(0, colon - label.size()) + name + ":";
        code = code.substr(colon + 1);
        if (trim(code).empty()) {
            return label_part;
        }
    }
    const std::string body = trim_left(code);
    if (starts_with(body, "#")) {
        if (!label_part.empty()) {
            error(line.number, "a label before a preprocessor line");
        }
        return preprocessor_line(line, index, body);
    }
    if (starts_with(body, ".")) {
        const std::string head = head_and_rest(body).first;
        if (linker_directives.count(head) != 0) {
            return label_part;
        }
        return label_part + directive_line(line, index, code);
    }
    const auto [mnemonic, operands] = head_and_rest(body);
    return label_part + leading_blanks(code) + mnemonic +
           expression(operands, line.number, index, is_branch(mnemonic));
}

std::string Translator::render(const Line& line, const std::string& code) const {
    if (!line.has_comment) {
        return code;
    }
    const std::string comment = line.comment.empty() ? ";" : "; " + line.comment;
    if (line.code.empty()) {
        return line.indent + comment;
    }
    return code + line.gap + comment;
}

Translation Translator::run() {
    const std::vector<Line> conditioned = resolve_conditions();
    lines_ = expand_repeats(conditioned);
    name_labels(lines_);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const std::string code = line.code.empty() ? "" : code_of(line, i);
        const bool dropped = !line.code.empty() && code.empty();
        if (dropped) {
            continue;  // a linker directive, or a function-like #define
        }
        out.push_back(render(line, code));
        if (i == 0 && line.has_comment && starts_with(line.comment, "SPDX-License-Identifier:")) {
            out.push_back("; Generated from " + options_.source_name + " by tools/gas_to_avra: do not edit.");
        }
    }
    if (in_macro_) {
        error(static_cast<int>(lines_.empty() ? 0 : lines_.back().number), ".macro without .endm");
    }
    for (const std::string& s : out) {
        result_.avra += s + "\n";
    }
    if (!mul_choice_.empty()) {
        const std::string spdx = out.empty() ? "" : out.front();
        result_.without_mul = (starts_with(spdx, "; SPDX-License-Identifier:") ? spdx + "\n" : std::string()) +
                              "; Generated from " + options_.source_name + " by tools/gas_to_avra: do not edit.\n" +
                              "; The form of " + options_.output_name +
                              " for AVR cores without a multiplier\n"
                              "; (ATtiny): it sets " +
                              mul_choice_ + " and includes " + options_.output_name +
                              ",\n"
                              "; which then multiplies by shifts and adds. Keep both files side by side.\n"
                              "\n"
                              ".equ\t" +
                              mul_choice_ + " = 1\n.include \"" + options_.output_name + "\"\n";
    }
    return result_;
}

}  // namespace

Translation translate(const std::string& source, const Options& options) {
    return Translator(source, options).run();
}

}  // namespace gas_to_avra
