// Node spans in the C++ interface: every node's byte offset and end, with the line and column of
// both, checked against the text itself; nodes without strings stand where the next string
// begins (at the end of the text when none follows), as the program's --tree places them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tavo/tavo.hpp"
#include "test_files.h"
#include "test_grammars.h"

namespace {

using test_files::read_file;

std::string example(const std::string& name) {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/" + name);
}

tavo::Table compiled(const std::string& grammar) {
  auto r = tavo::Table::compile(grammar);
  EXPECT_TRUE(r) << r.error;
  return r ? *r.table : tavo::Table::compile(test_grammars::sums("")).table.value();
}

// "line:column" of a byte offset of `text`: lines counted by line feeds, columns in bytes.
std::string where(const std::string& text, size_t offset) {
  int64_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

std::string begin_of(const tavo::Node& n) {
  return std::to_string(n.line()) + ":" + std::to_string(n.column());
}

std::string end_of(const tavo::Node& n) {
  return std::to_string(n.end_line()) + ":" + std::to_string(n.end_column());
}

// True when `gap` is white space and /* */ comments only.
bool blank(std::string gap) {
  for (size_t c = gap.find("/*"); c != std::string::npos; c = gap.find("/*")) {
    size_t e = gap.find("*/", c + 2);
    gap.erase(c, e == std::string::npos ? std::string::npos : e + 2 - c);
  }
  for (char ch : gap) {
    if (!std::isspace(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

// Every node of the views against the text: a string node's bytes are its text, the strings
// follow each other in pre-order (with only white space and comments between them when
// `gaps_blank`); any other node spans from its first string to the end of its last, and one
// without strings stands, empty, where the next string begins or at the end of the text. The
// lines and columns are those of the offsets.
void expect_spans(const tavo::Tree& tree, const std::string& text, bool gaps_blank) {
  std::vector<tavo::Node> all(tree.nodes().begin(), tree.nodes().end());
  ASSERT_FALSE(all.empty());
  size_t after = 0;  // the end of the string before
  for (const tavo::Node& n : all) {
    if (!n.is_string()) continue;
    ASSERT_LE(n.offset(), text.size()) << n.name();
    EXPECT_GE(n.offset(), after) << n.name() << " '" << n.text() << "'";
    EXPECT_EQ(text.substr(n.offset(), n.text().size()), n.text()) << n.name();
    EXPECT_EQ(n.end_offset(), n.offset() + n.text().size()) << n.name();
    if (gaps_blank) {
      EXPECT_TRUE(blank(text.substr(after, n.offset() - after))) << "before '" << n.text() << "'";
    }
    after = n.end_offset();
  }
  if (gaps_blank) {
    EXPECT_TRUE(blank(text.substr(after))) << "after the last string";
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const tavo::Node& n = all[i];
    SCOPED_TRACE(std::string(n.name()) + " (node " + std::to_string(i) + ")");
    tavo::Node first, last;
    for (tavo::Node d : n.preorder()) {
      if (!d.is_string()) continue;
      if (!first) first = d;
      last = d;
    }
    if (first) {
      EXPECT_EQ(n.offset(), first.offset());
      EXPECT_EQ(n.end_offset(), last.end_offset());
    } else {
      size_t next = text.size();
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (all[j].is_string()) {
          next = all[j].offset();
          break;
        }
      }
      EXPECT_EQ(n.offset(), next);
      EXPECT_EQ(n.end_offset(), n.offset());
    }
    EXPECT_EQ(begin_of(n), where(text, n.offset()));
    EXPECT_EQ(end_of(n), where(text, n.end_offset()));
    tavo::Position q = n.position();
    EXPECT_EQ(q.line, n.line());
    EXPECT_EQ(q.column, n.column());
  }
}

// Sums of products with COLLAPSE: the views pass over single-child nodes.
const std::string kLevels = test_grammars::levels(" COLLAPSE (EXPR SUM TERM FACTOR)\n");

// A list that may be empty, as the start symbol: the root of an empty text is a node without
// strings (an empty list inside brackets makes no node).
const char kList[] =
    "LR (NAME (L) TITLE ('t') RULES (LIST (ITEM (REPEAT)) ITEM ('x')) EMPTY (LIST))";
const char kBracketed[] =
    "LR (NAME (B) TITLE ('t') RULES (B (OPEN LIST CLOSE) LIST (ITEM (REPEAT)) ITEM ('x')"
    " OPEN ('[') CLOSE (']')) EMPTY (LIST))";

TEST(Spans, AgreeWithTheText) {
  const std::string json = example("JSON.GR");
  const std::string sums = test_grammars::sums("");
  struct Row {
    int line;
    std::string grammar, text;
    bool recover = false;  // parse with max_errors 0: error nodes are in the tree
  };
  const Row rows[] = {
      {__LINE__, json, example("JSON.TXT")},
      {__LINE__, json, "  /* lead\n comment */ {\"a\":\n\n   [true, /* x */ false,null]}"},
      {__LINE__, json, "{\"multi\nline\r\nstring\": \"x\"  ,  \"b\": -1.5e+3}\n\n"},
      {__LINE__, json, "\r\n[\r\n\t\"tab\"\r\n]\r\n"},  // CRLF: a carriage return is a column
      {__LINE__, json, "[ ]  "},
      {__LINE__, sums, "1 /* c */\n ;"},
      {__LINE__, sums, "\r\n12 +\r\n 3 ;\r\n;\r\n"},
      {__LINE__, kList, ""},
      {__LINE__, kList, "  /* none */\n\n"},
      {__LINE__, kList, "x \r\n x"},
      {__LINE__, kBracketed, "[ \r\n ]"},
      {__LINE__, kBracketed, "[x x]"},
      {__LINE__, kLevels, "1+2*(3 +\r\n 4)"},
      {__LINE__, kLevels, "7"},
      {__LINE__, json, "{\n  \"a\": [1 2, 3],\n  \"b\" true,\n  \"d\": [1,, 2]\n}\n", true},
      {__LINE__, json, "[1, tru\r\n, 3]", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Table table = compiled(row.grammar);
    tavo::ParseOptions options;
    if (row.recover) options.max_errors = 0;
    tavo::Tree tree = table.parse(row.text, options);
    if (row.recover) {
      ASSERT_FALSE(tree.ok());
      bool errors = false;
      for (tavo::Node n : tree.nodes()) errors = errors || n.is_error();
      ASSERT_TRUE(errors);
    } else {
      ASSERT_TRUE(tree.ok()) << tree.error().message();
    }
    expect_spans(tree, row.text, !row.recover);
  }
}

// The exact places of a node without strings: at the end of the text when no string follows, as
// --tree places it (not where the text before it ends).
TEST(Spans, NodesWithoutStrings) {
  struct Row {
    int line;
    std::string grammar, text, symbol;
    std::string at;  // line:column
    size_t offset;
  };
  const Row rows[] = {
      {__LINE__, kList, "", "LIST", "1:1", 0},
      {__LINE__, kList, "  /* none */\n\n", "LIST", "3:1", 14},
      {__LINE__, kList, "\r\n\t", "LIST", "2:2", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Table table = compiled(row.grammar);
    tavo::Tree tree = table.parse(row.text);
    ASSERT_TRUE(tree.ok()) << tree.error().message();
    tavo::Node found;
    for (tavo::Node n : tree.nodes()) {
      if (n.symbol() == row.symbol && !n.is_string()) found = n;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(begin_of(found), row.at);
    EXPECT_EQ(end_of(found), row.at);
    EXPECT_EQ(found.offset(), row.offset);
    EXPECT_EQ(found.end_offset(), row.offset);
  }
}

// A null node has an empty span at zero, as its other accessors give.
TEST(Spans, NullNode) {
  tavo::Node none;
  EXPECT_EQ(none.offset(), 0u);
  EXPECT_EQ(none.end_offset(), 0u);
  EXPECT_EQ(none.end_line(), 0);
  EXPECT_EQ(none.end_column(), 0);
}

}  // namespace
