// SPDX-License-Identifier: MIT
#include "translate.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <utility>

#include "lines.hpp"
#include "tokens.hpp"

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

// Data in program memory, a table that a routine reads with lpm: avra
// pads a .db line of an odd count of bytes to a whole word, so a .byte
// line holds an even count (the test SameProgram shows any other).
const std::map<std::string, std::string> data_directives = {{".byte", ".db"}, {".word", ".dw"}};

// The byte-selecting operators and their avra names.
const std::map<std::string, std::string> byte_operators = {
    {"lo8", "low"}, {"hi8", "high"}, {"hlo8", "byte3"}, {"hhi8", "byte4"}};

// Operators with no avra counterpart, and the test a preprocessor does.
const std::set<std::string> refused_words = {"pm", "gs", "pm_lo8", "pm_hi8", "defined", "."};

std::string leading_blanks(const std::string& s) { return s.substr(0, s.size() - trim_left(s).size()); }

// The mnemonic or directive that starts code, and the rest after it.
std::pair<std::string, std::string> head_and_rest(const std::string& code) {
    const std::string body = trim_left(code);
    const std::size_t end = std::min(body.find_first_of(" \t"), body.size());
    return {body.substr(0, end), body.substr(end)};
}

// The label that code defines ("name:" at its start), or empty.
std::string defined_label(const std::string& code) {
    const std::string body = trim_left(code);
    std::size_t end = 0;
    while (end < body.size() && identifier_char(body[end])) {
        ++end;
    }
    return end > 0 && end < body.size() && body[end] == ':' ? body.substr(0, end) : std::string();
}

bool is_number(const std::string& s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// "1f" or "1b": a numeric label after or before.
bool is_numeric_reference(const Token& t) {
    return t.kind == Kind::number && t.text.size() > 1 && (t.text.back() == 'f' || t.text.back() == 'b') &&
           t.text.find_first_not_of("0123456789") == t.text.size() - 1;
}

bool is_branch(const std::string& mnemonic) {
    return mnemonic == "rjmp" || mnemonic == "rcall" || mnemonic == "jmp" || mnemonic == "call" ||
           (starts_with(mnemonic, "br") && mnemonic != "break");
}

// The name of "#define NAME ..." and the symbol defined as value by it, or
// empty.
std::string defined_as(const std::string& code, const std::string& value) {
    const auto [head, rest] = head_and_rest(code);
    const std::string words = trim(rest);
    const std::size_t blank = words.find_first_of(" \t");
    return head == "#define" && blank != std::string::npos && trim(words.substr(blank)) == value
               ? words.substr(0, blank)
               : std::string();
}

std::string rendered(const Line& line, const std::string& code) {
    if (!line.has_comment) {
        return code;
    }
    const std::string comment = line.comment.empty() ? ";" : "; " + line.comment;
    return line.code.empty() ? line.indent + comment : code + line.gap + comment;
}

// A condition on the C preprocessor's lines: those on __GNUC__ are
// resolved here (keep: whether its current part is avra's).
struct Frame {
    bool gnu;   // cppcheck-suppress unusedStructMember
    bool keep;  // cppcheck-suppress unusedStructMember
};

class Translator {
public:
    Translator(const std::string& source, Options options) : options_(std::move(options)) {
        lines_ = split_lines(source, result_.errors);
    }

    Translation run();

private:
    void error(int line, const std::string& message) { result_.errors.push_back({line, message}); }
    bool gnu_condition(const Line& line, std::vector<Frame>& frames);
    bool take_mul_choice(std::size_t i, std::vector<Line>& kept);
    std::vector<Line> resolve_conditions();
    std::vector<Line> expand_repeats(const std::vector<Line>& lines);
    void name_labels();
    bool expand_macros(std::vector<Token>& tokens, int line);
    std::string word(const Token& t, const Token* previous, bool branch, int line);
    std::string numeric_reference(const Token& t, std::size_t index, int line);
    std::string parameter(const Token& t, int line);
    std::string expression(const std::string& text, int line, std::size_t index, bool branch,
                           bool gas_evaluates = true);
    std::string label_name(const std::string& label, std::size_t index);
    std::string code_of(const Line& line, std::size_t index);
    std::string define_line(const Line& line, std::size_t index, const std::string& argument);
    std::string preprocessor_line(const Line& line, std::size_t index, const std::string& code);
    std::string macro_line(const Line& line, const std::string& indent, const std::string& rest);
    std::string directive_line(const Line& line, std::size_t index, const std::string& code);
    std::string without_mul_text(const std::string& spdx) const;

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

// Takes the line if it opens, turns or closes a condition on __GNUC__, and
// keeps count of the other conditions, which stay.
bool Translator::gnu_condition(const Line& line, std::vector<Frame>& frames) {
    const auto [head, rest] = head_and_rest(line.code);
    const bool on_gnu = trim(rest) == "__GNUC__";
    if ((head == "#ifdef" || head == "#ifndef") && on_gnu) {
        frames.push_back({true, head == "#ifndef"});
        return true;
    }
    if (head == "#if" || head == "#ifdef" || head == "#ifndef") {
        frames.push_back({false, true});
        return false;
    }
    const bool in_gnu = !frames.empty() && frames.back().gnu;
    if (head == "#else" && in_gnu) {
        frames.back().keep = !frames.back().keep;
        return true;
    }
    if (head == "#elif" && in_gnu) {
        error(line.number, "#elif in a condition on __GNUC__");
        return true;
    }
    if (head == "#endif") {
        if (frames.empty()) {
            error(line.number, "#endif without #if");
            return true;
        }
        frames.pop_back();
        return in_gnu;
    }
    return false;
}

// #ifdef __AVR_HAVE_MUL__ / #define S 0 / #else / #define S 1 / #endif at
// line i: .ifndef S / .equ S = 0 / .endif, and S = 1 for the ATtiny form.
bool Translator::take_mul_choice(std::size_t i, std::vector<Line>& kept) {
    const auto code = [this, i](std::size_t k) { return i + k < lines_.size() ? lines_[i + k].code : ""; };
    const std::string symbol = defined_as(code(1), "0");
    if (symbol.empty() || head_and_rest(code(2)).first != "#else" || defined_as(code(3), "1") != symbol ||
        head_and_rest(code(4)).first != "#endif") {
        error(lines_[i].number,
              "__AVR_HAVE_MUL__ only as #ifdef __AVR_HAVE_MUL__, #define S 0, #else, #define S 1, #endif");
        return false;
    }
    if (!mul_choice_.empty()) {
        error(lines_[i].number, "a second choice by __AVR_HAVE_MUL__");
    }
    mul_choice_ = symbol;
    Line open = lines_[i];
    open.code = ".ifndef " + symbol;
    open.has_comment = false;
    Line value = lines_[i + 1];
    value.code = ".equ\t" + symbol + " = 0";
    Line close = lines_[i + 4];
    close.code = ".endif";
    close.has_comment = false;
    open.avra = value.avra = close.avra = true;
    kept.insert(kept.end(), {open, value, close});
    return true;
}

// Drops what only avr-gcc reads (#ifdef __GNUC__ ... #else, or the part
// after #ifndef __GNUC__ ... #else), and turns the choice of form by
// __AVR_HAVE_MUL__ into a symbol that the ATtiny form sets first.
std::vector<Line> Translator::resolve_conditions() {
    std::vector<Frame> frames;
    std::vector<Line> kept;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const std::size_t depth = frames.size();
        if (gnu_condition(line, frames) ||
            !std::all_of(frames.begin(), frames.end(), [](const Frame& f) { return !f.gnu || f.keep; })) {
            continue;
        }
        const auto [head, rest] = head_and_rest(line.code);
        if (head == "#ifdef" && trim(rest) == "__AVR_HAVE_MUL__") {
            if (take_mul_choice(i, kept)) {
                frames.resize(depth);  // its #endif is taken with it
                i += 4;
            }
            continue;
        }
        if (line.code.find("__AVR_HAVE_MUL__") != std::string::npos ||
            line.code.find("__GNUC__") != std::string::npos) {
            error(line.number, "__AVR_HAVE_MUL__ and __GNUC__ only in the forms that the translation knows");
        }
        kept.push_back(line);
    }
    if (!frames.empty()) {
        error(lines_.empty() ? 0 : lines_.back().number, "#if without #endif");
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
        const std::string count = trim(rest);
        if (count.empty() || count.size() > 3 || count.find_first_not_of("0123456789") != std::string::npos) {
            error(lines[i].number, ".rept needs a count written as a number");
        }
        for (int n = count.size() <= 3 && is_number(count) ? std::stoi(count) : 0; n > 0; --n) {
            out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                       lines.begin() + static_cast<std::ptrdiff_t>(end));
        }
        i = end;
    }
    return out;
}

void Translator::name_labels() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string label = defined_label(lines_[i].code);
        if (label.empty()) {
            continue;
        }
        if (is_number(label)) {
            auto& defs = numeric_labels_[label];
            const std::string name = options_.local_prefix + label + "_" + std::to_string(defs.size());
            defs.emplace_back(i, name);
            labels_.insert(name);
        } else {
            labels_.insert(label_name(label, i));
        }
    }
}

// Function-like #defines, expanded with their arguments in place of their
// parameters.
bool Translator::expand_macros(std::vector<Token>& tokens, int line) {
    int expansions = 0;
    std::size_t i = 0;
    while (i < tokens.size()) {
        const auto macro = function_macros_.find(tokens[i].text);
        if (tokens[i].kind != Kind::word || macro == function_macros_.end()) {
            ++i;
            continue;
        }
        if (++expansions > 64) {
            error(line, macro->first + " expands without end");
            return false;
        }
        std::size_t open = i + 1;
        while (open < tokens.size() && tokens[open].kind == Kind::blank) {
            ++open;
        }
        std::size_t end = tokens.size();
        const std::vector<std::string> arguments =
            open < tokens.size() && tokens[open].kind == Kind::open ? call_arguments(tokens, open, end)
                                                                    : std::vector<std::string>{};
        const auto& [parameters, body] = macro->second;
        if (end == tokens.size() || arguments.size() != parameters.size()) {
            error(line, macro->first + " takes " + std::to_string(parameters.size()) + " arguments");
            return false;
        }
        std::vector<Token> expansion = tokens_of(body);
        for (Token& t : expansion) {
            const auto p = std::find(parameters.begin(), parameters.end(), t.text);
            if (t.kind == Kind::word && p != parameters.end()) {
                t.text = arguments[static_cast<std::size_t>(p - parameters.begin())];
            }
        }
        const std::vector<Token> substituted = tokens_of(text_of(expansion));
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i),
                     tokens.begin() + static_cast<std::ptrdiff_t>(end) + 1);
        // The expansion, from i on, may hold another macro.
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i), substituted.begin(), substituted.end());
    }
    return true;
}

std::string Translator::word(const Token& t, const Token* previous, bool branch, int line) {
    const auto byte_op = byte_operators.find(t.text);
    if (byte_op != byte_operators.end()) {
        return byte_op->second;
    }
    if (refused_words.count(t.text) != 0) {
        error(line, t.text + " has no avra counterpart here");
        return t.text;
    }
    std::string name = starts_with(t.text, ".L") ? options_.local_prefix + t.text.substr(2) : t.text;
    // avra counts program memory in words, GNU as in bytes: a label outside
    // a jump is a byte address for lpm.
    if (branch || labels_.count(name) == 0) {
        return name;
    }
    const bool bracket = previous != nullptr && (previous->text == "/" || previous->text == "%" ||
                                                 previous->text == "~" || previous->text == "!");
    return bracket ? "(" + name + " * 2)" : name + " * 2";
}

std::string Translator::numeric_reference(const Token& t, std::size_t index, int line) {
    const std::string number = t.text.substr(0, t.text.size() - 1);
    const bool forward = t.text.back() == 'f';
    std::string name;
    for (const auto& [at, label] : numeric_labels_[number]) {
        if (forward ? at > index && name.empty() : at <= index) {
            name = label;
        }
    }
    if (name.empty()) {
        error(line, "no label " + number + " " + (forward ? "after" : "before") + " this line");
    }
    return name;
}

std::string Translator::parameter(const Token& t, int line) {
    const auto p = std::find(macro_parameters_.begin(), macro_parameters_.end(), t.text.substr(1));
    if (!in_macro_ || p == macro_parameters_.end()) {
        error(line, t.text + " is no parameter of the macro it stands in");
        return t.text;
    }
    return "@" + std::to_string(p - macro_parameters_.begin());
}

std::string Translator::expression(const std::string& text, int line, std::size_t index, bool branch,
                                   bool gas_evaluates) {
    std::vector<Token> tokens = tokens_of(text);
    if (!expand_macros(tokens, line)) {
        return text;
    }
    const std::string clash = gas_evaluates ? precedence_clash(tokens) : "";
    if (!clash.empty()) {
        error(line, "GNU as and avra order " + clash + " differently: add brackets");
    }
    std::string out;
    const Token* previous = nullptr;
    for (const Token& t : tokens) {
        if (t.kind == Kind::word) {
            out += word(t, previous, branch, line);
        } else if (is_numeric_reference(t)) {
            out += numeric_reference(t, index, line);
        } else if (t.kind == Kind::parameter) {
            out += parameter(t, line);
        } else {
            out += t.text;
        }
        if (t.kind != Kind::blank) {
            previous = &t;
        }
    }
    return out;
}

std::string Translator::define_line(const Line& line, std::size_t index, const std::string& argument) {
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
        for (const char c : argument.substr(name_end + 1, close - name_end - 1)) {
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
        return define_line(line, index, argument);
    }
    error(line.number, head + " has no avra counterpart (put it under #ifdef __GNUC__)");
    return "";
}

std::string Translator::macro_line(const Line& line, const std::string& indent, const std::string& rest) {
    std::vector<std::string> words;
    for (const Token& t : tokens_of(rest)) {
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
        return macro_line(line, indent, rest);
    }
    if (head == ".endm") {
        in_macro_ = false;
        macro_parameters_.clear();
        return indent + ".endmacro";
    }
    const auto data = data_directives.find(head);
    if (data != data_directives.end()) {
        return indent + data->second + expression(rest, line.number, index, false);
    }
    if (shared_directives.count(head) != 0) {
        return indent + head + (rest.empty() ? "" : expression(rest, line.number, index, false));
    }
    error(line.number, head + " has no avra counterpart that the translation knows");
    return "";
}

std::string Translator::label_name(const std::string& label, std::size_t index) {
    if (is_number(label)) {
        for (const auto& [at, name] : numeric_labels_[label]) {
            if (at == index) {
                return name;
            }
        }
    }
    return starts_with(label, ".L") ? options_.local_prefix + label.substr(2) : label;
}

std::string Translator::code_of(const Line& line, std::size_t index) {
    if (line.avra) {
        return line.code;
    }
    std::string code = line.code;
    std::string label_part;
    const std::string label = defined_label(code);
    if (!label.empty()) {
        const std::size_t colon = code.find(':');
        label_part = code.substr(0, colon - label.size()) + label_name(label, index) + ":";
        code = code.substr(colon + 1);
        if (trim(code).empty()) {
            return label_part;
        }
    }
    const std::string body = trim_left(code);
    const auto [head, rest] = head_and_rest(body);
    if (starts_with(body, "#")) {
        if (!label_part.empty()) {
            error(line.number, "a label before a preprocessor line");
        }
        return preprocessor_line(line, index, body);
    }
    if (linker_directives.count(head) != 0) {
        return label_part;
    }
    if (starts_with(body, ".")) {
        return label_part + directive_line(line, index, code);
    }
    return label_part + leading_blanks(code) + head + expression(rest, line.number, index, is_branch(head));
}

std::string Translator::without_mul_text(const std::string& spdx) const {
    const std::string& name = options_.output_name;
    std::string text = starts_with(spdx, "; SPDX-License-Identifier:") ? spdx + "\n" : "";
    text += "; Generated from " + options_.source_name + " by tools/gas_to_avra: do not edit.\n";
    text += "; The form of " + name + " for AVR cores without a multiplier\n";
    text += "; (ATtiny): it sets " + mul_choice_ + " and includes " + name + ",\n";
    text += "; which then multiplies by shifts and adds. Keep both files side by side.\n\n";
    text += ".equ\t" + mul_choice_ + " = 1\n";
    text += ".include \"" + name + "\"\n";
    return text;
}

Translation Translator::run() {
    const std::vector<Line> conditioned = resolve_conditions();
    lines_ = expand_repeats(conditioned);
    name_labels();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const std::string code = line.code.empty() ? "" : code_of(line, i);
        if (!line.code.empty() && code.empty()) {
            continue;  // a linker directive, or a function-like #define
        }
        out.push_back(rendered(line, code));
        if (i == 0 && line.has_comment && starts_with(line.comment, "SPDX-License-Identifier:")) {
            out.push_back("; Generated from " + options_.source_name + " by tools/gas_to_avra: do not edit.");
        }
    }
    if (in_macro_) {
        error(lines_.empty() ? 0 : lines_.back().number, ".macro without .endm");
    }
    for (const std::string& s : out) {
        result_.avra += s + "\n";
    }
    if (!mul_choice_.empty()) {
        result_.without_mul = without_mul_text(out.empty() ? "" : out.front());
    }
    return result_;
}

}  // namespace

Translation translate(const std::string& source, const Options& options) {
    return Translator(source, options).run();
}

}  // namespace gas_to_avra
