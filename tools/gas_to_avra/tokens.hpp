// SPDX-License-Identifier: MIT
// The tokens of an operand or an expression, and the one way in which the
// same expression means different things to GNU as and to avra: the order
// of its operators.
#ifndef LOGTABLE_TOOLS_GAS_TO_AVRA_TOKENS_HPP
#define LOGTABLE_TOOLS_GAS_TO_AVRA_TOKENS_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace gas_to_avra {

enum class Kind { blank, word, number, parameter, string, op, open, close, comma, other };

struct Token {
    Kind kind;
    std::string text;
};

// Every character of s in one token, blanks included, so that the texts
// of the tokens put together are s again.
std::vector<Token> tokens_of(const std::string& s);

std::string text_of(const std::vector<Token>& tokens);

bool identifier_char(char c);

// GNU as ranks * / % << >> first, then | & ^ !, then + - and the
// comparisons, then && ||; C (and avra) ranks them otherwise. The first
// two binary operators within one level of brackets that the two order
// differently, as "A and B", or empty.
std::string precedence_clash(const std::vector<Token>& tokens);

// The arguments of the call whose "(" is tokens[open], trimmed; end is
// set to the index of its ")", or to tokens.size() if it has none.
std::vector<std::string> call_arguments(const std::vector<Token>& tokens, std::size_t open, std::size_t& end);

}  // namespace gas_to_avra

#endif
