// pyeval's reader: the tokens of a line and its syntax tree (see pyeval.h for the grammar).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pycore/value.h"

namespace pyeval {

// [SECTION] Tokens

enum class Tok { End, Int, Float, Imag, Str, Name, Op };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // the literal's digits, the decoded string, the name or the operator
  std::size_t col = 0;
};

// [SECTION] Syntax tree and parser

struct Node;
using NodePtr = std::unique_ptr<Node>;

enum class NodeKind {
  Const,
  Name,
  Unary,
  Binary,
  Compare,
  And,
  Or,
  Not,
  List,
  Tuple,
  Set,
  Dict,
  Call,
  Attr,
  Subscript
};

struct Node {
  NodeKind kind;
  Value value;                   // Const
  std::string text;              // Name, Attr: the name; Unary, Binary: the operator
  std::vector<std::string> ops;  // Compare: the operators
  std::vector<NodePtr> kids;     // operands, items, (key, value) pairs, callee then arguments

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtrees one after another: a chain of operators nests as deep as it is long.
  ~Node() {
    std::vector<NodePtr> pending = std::move(kids);
    while (!pending.empty()) {
      NodePtr n = std::move(pending.back());
      pending.pop_back();
      for (NodePtr& k : n->kids) pending.push_back(std::move(k));
      n->kids.clear();
    }
  }
};

// Every token of the line (the last one End), or the first problem.
std::optional<std::string> lex(std::string_view line, std::vector<Token>& out);

// The syntax tree of a whole expression line (a bare tuple allowed), or nothing with the first
// problem: a syntax error, brackets nested deeper than 100 levels, or a tree deeper than 1,000.
NodePtr parse(std::vector<Token> toks, std::string& problem);

}  // namespace pyeval
