// Skipping by a SKIP definition: the skipper on hand-made definitions (white space, comments to
// a closing text and to the end of the line, the longest opening, no nesting, unterminated
// comments, the end of the text), the built-in skipping written out against lr_separator, and
// parses of compiled grammars with their white-space counters.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "table/lr2_skip.h"
#include "runtime_fixture.h"

namespace tavo {
namespace {

using rt_test::ParsePtr;
using rt_test::ScratchDir;
using rt_test::TablePtr;

// A table that holds nothing but a SKIP definition.
struct SkipTable {
  LR2_SKIP k{};
  std::vector<std::pair<std::string, std::string>> forms;
  std::vector<LR2_COMMENT> comments;
  LR2 t{};

  SkipTable(const std::string& white, std::vector<std::pair<std::string, std::string>> f)
      : forms(std::move(f)) {
    for (unsigned char c : white) k.white[c] = 1;
    for (const auto& [open, close] : forms) {
      comments.push_back({open.c_str(), close.c_str(), static_cast<int32_t>(open.size()),
                          static_cast<int32_t>(close.size())});
      k.opens[static_cast<unsigned char>(open[0])] = 1;
    }
    k.comments = static_cast<int32_t>(comments.size());
    k.comment = comments.empty() ? nullptr : comments.data();
    t.skip_def = &k;
    t.skip = lr2_skip;
  }
};

struct Row {
  int line;
  const SkipTable* table;
  std::string text;
  size_t end;  // bytes of the text handed over (the text's size when npos)
  size_t stop;
  int64_t chars, lines;
};

TEST(SkipDefinition, SkipsWhatTheDefinitionSays) {
  const SkipTable ini(" \t\r", {{";", "\n"}, {"#", "\n"}});
  const SkipTable code(" \t\n", {{"/*", "*/"}, {"//", "\n"}, {"(", ")"}, {"(*", "*)"}});
  const SkipTable none("", {});
  const SkipTable lines("\n", {{"--", "\n\n"}});
  const size_t all = std::string::npos;
  const Row rows[] = {
      {__LINE__, &ini, "  \t x", all, 4, 4, 0},
      // A comment to the end of the line leaves the line feed to the grammar when it is not
      // white space, and ends at the end of the text.
      {__LINE__, &ini, "; c\nx", all, 3, 3, 0},
      {__LINE__, &ini, "# a ; b", all, 7, 7, 0},
      {__LINE__, &ini, "\r\n", all, 1, 1, 0},
      {__LINE__, &code, "// c\n  x", all, 7, 2, 1},
      {__LINE__, &code, "// at the end", all, 13, 13, 0},
      // Comments to a closing text, line feeds inside counted.
      {__LINE__, &code, "/* a\nb */x", all, 9, 4, 1},
      {__LINE__, &code, "/* **/x", all, 6, 6, 0},
      // No nesting: the first closing text ends the comment.
      {__LINE__, &code, "/* a /* b */ c */", all, 13, 13, 0},
      // A comment never closed runs to the end of the text.
      {__LINE__, &code, "/* never closed\n", all, 16, 0, 1},
      {__LINE__, &code, "x/*", all, 0, 0, 0},
      // The longest opening wins.
      {__LINE__, &code, "(* a ) b *)x", all, 11, 11, 0},
      {__LINE__, &code, "( a *)x )y", all, 6, 6, 0},
      // A NUL ends the skip, also inside a comment.
      {__LINE__, &code, std::string("  \0 ", 4), all, 2, 2, 0},
      {__LINE__, &code, std::string("/* a\0b */x", 10), all, 4, 4, 0},
      // Nothing at or beyond the end is read.
      {__LINE__, &code, "  x", 1, 1, 1, 0},
      {__LINE__, &code, "/* ab */", 4, 4, 4, 0},
      {__LINE__, &code, "/* a */", 6, 6, 6, 0},
      {__LINE__, &code, "/*", 1, 0, 0, 0},
      {__LINE__, &none, "  x", all, 0, 0, 0},
      {__LINE__, &none, "", all, 0, 0, 0},
      // A closing text of two line feeds is an ordinary one.
      {__LINE__, &lines, "-- a\n\nx", all, 6, 0, 2},
      {__LINE__, &lines, "\n\n-- a\nb", all, 8, 1, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    const char* a = r.text.data();
    const char* end = a + (r.end == all ? r.text.size() : r.end);
    int64_t chars = 99, lines_ = 99;
    const char* e = r.table->t.skip(&r.table->t, a, end, &chars, &lines_);
    EXPECT_EQ(static_cast<size_t>(e - a), r.stop);
    EXPECT_EQ(chars, r.chars);
    EXPECT_EQ(lines_, r.lines);
  }
}

// The built-in skipping written as a definition skips exactly what lr_separator skips.
TEST(SkipDefinition, TheBuiltInSkippingWrittenOutIsTheSame) {
  const SkipTable builtin("\b\t\n\v\f\r\x1a ", {{"/*", "*/"}});
  const char alphabet[] = {'/', '*', ' ', '\n', '\t', '\x1a', '\v', '\x0c', '\b', '\r', 'a', '\0'};
  std::mt19937 rng(15);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (size_t len = rng() % 14; len > 0; --len) text += alphabet[rng() % sizeof alphabet];
    int64_t chars = -1, lines = -1;
    const char* e = lr2_skip(&builtin.t, text.c_str(), text.c_str() + text.size(), &chars, &lines);
    LR_SPACE sp{-1, -1};
    const char* d = lr_separator(&sp, text.c_str());
    ASSERT_EQ(e, d) << n;
    ASSERT_EQ(chars, sp.chars) << n;
    ASSERT_EQ(lines, sp.lines) << n;
  }
}

// Words of letters; white space, # comments and block comments between them.
const char* kWords =
    "LR (NAME (W) TITLE ('words') RULES (S (WORD (REPEAT)) WORD (LETTER (REPEAT))"
    " LETTER ('abcdefghijklmnopqrstuvwxyz' (CHOICE))) STRING (WORD)"
    " SKIP (' \\n' '#' ('\\n') '/*' ('*/')))";

TEST(SkipParse, NodesCountTheLinesAndCharactersSkippedBeforeThem) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kWords);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "  a # one\n/* two\nthree */ b\n\n  c # the end");
  ASSERT_EQ(p->errors, 0);
  ASSERT_NE(p->V, nullptr);
  std::vector<std::string> got;
  for (int32_t i = 0; i < p->V->count; ++i) {
    const LR_PT* n = x_vector_at<LR_PT>(p->V, i);
    if (lr_pt_text(n) != nullptr) {
      got.push_back(std::string(lr_pt_text(n)) + " " + std::to_string(n->lines) + " " +
                    std::to_string(n->chars));
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a 0 2", "b 2 9", "c 2 2"}));
}

struct TextRow {
  int line;
  const char* text;
  long stop;  // -1: accepted; else the offset at which the parse stops (after the last word
              // before what cannot be skipped)
};

TEST(SkipParse, CommentsAtTheEndNestedAndUnterminated) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kWords);
  ASSERT_TRUE(t);
  const TextRow rows[] = {
      {__LINE__, "a b # to the end of the text", -1},
      {__LINE__, "# only a comment\na", -1},
      {__LINE__, "a /* never closed", -1},
      {__LINE__, "a /* x /* y */ z */", 16},
      {__LINE__, "a\tb", 1},
      {__LINE__, "a // b", 1},
  };
  for (const TextRow& r : rows) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    ParsePtr p = rt_test::parse(t.get(), r.text);
    if (r.stop < 0) {
      EXPECT_EQ(p->errors, 0);
    } else {
      EXPECT_EQ(p->errors, 1);
      EXPECT_EQ(p->error_text - p->text, r.stop);
    }
  }
}

// note [which skipper]: a client's separator wins over the table's definition.
TEST(SkipParse, AClientSeparatorWins) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kWords);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->separator, nullptr);
  EXPECT_EQ(rt_test::parse(t.get(), "a # c\nb")->errors, 0);
  t->separator = lr_separator;
  EXPECT_EQ(rt_test::parse(t.get(), "a # c\nb")->errors, 1);
  EXPECT_EQ(rt_test::parse(t.get(), "a /* c */ b")->errors, 0);
}

}  // namespace
}  // namespace tavo
