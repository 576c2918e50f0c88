// The parse engine: white space, longest match, the order of moves, reductions with strings,
// substrings, nodes and repetitions, the end of input, the node vector, growth of the stack,
// deep texts, and tables that no compile produces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/runtime_fixture.h"
#include "runtime/table_builder.h"

using namespace tavo;
using rt_test::line;
using rt_test::ParsePtr;
using rt_test::ScratchDir;
using rt_test::TablePtr;

namespace {

// The names of the children of `pt`, with the text of string nodes after a "=".
std::string children(const LR_PT* pt) {
  std::string s;
  for (const LR_PT* c = lr_pt_first(pt); c; c = lr_pt_next(c)) {
    if (!s.empty()) s += ' ';
    s += lr_pt_name(c) ? lr_pt_name(c) : "?";
    if (lr_pt_text(c)) s += std::string("=") + lr_pt_text(c);
  }
  return s;
}

TEST(Separator, SkipsWhiteSpaceAndCommentsWithCounters) {
  struct Row {
    int line;
    const char* text;
    int skipped;
    int64_t chars;
    int64_t lines;
  };
  const Row rows[] = {
      {__LINE__, "", 0, 0, 0},
      {__LINE__, "  x", 2, 2, 0},
      {__LINE__, "\t\b\v\f\r\x1a x", 7, 7, 0},
      {__LINE__, "\x07x", 0, 0, 0},
      {__LINE__, "\x0e", 0, 0, 0},
      {__LINE__, "\n\n  x", 4, 2, 2},
      {__LINE__, "\r\n x", 3, 1, 1},
      {__LINE__, "ab\n", 0, 0, 0},
      {__LINE__, "/* a */x", 7, 7, 0},
      {__LINE__, "/x", 0, 0, 0},
      {__LINE__, "/", 0, 0, 0},
      {__LINE__, " /", 1, 1, 0},
      {__LINE__, "/* a * / b */x", 13, 13, 0},
      {__LINE__, "/**/x", 4, 4, 0},
      {__LINE__, "/*/x", 4, 4, 0},
      {__LINE__, "/* never closed\n", 16, 0, 1},
      {__LINE__, "/* a\n b */ x", 11, 6, 1},
      {__LINE__, " /**/ /x", 6, 6, 0},
      {__LINE__, "/* x */ \n/* y */\n\nz", 18, 0, 3},
  };
  for (const Row& r : rows) {
    LR_SPACE sp{99, 99};
    const char* e = lr_separator(&sp, r.text);
    EXPECT_EQ(e - r.text, r.skipped) << "row at line " << r.line;
    EXPECT_EQ(sp.chars, r.chars) << "row at line " << r.line;
    EXPECT_EQ(sp.lines, r.lines) << "row at line " << r.line;
  }
}

// A client's skipper: underscores are white space, nothing else is.
const char* underscores(LR_SPACE* space, const char* a) {
  space->chars = space->lines = 0;
  while (*a == '_') {
    ++a;
    ++space->chars;
  }
  return a;
}

// A skipper that claims to skip past the end of the text.
const char* runaway(LR_SPACE* space, const char* a) {
  space->chars = space->lines = 0;
  return a + 1000;
}

TEST(Parse, WhiteSpaceGoesThroughTheTablesSkipper) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->separator, &lr_separator);
  t->separator = underscores;
  ParsePtr p = rt_test::parse(t.get(), "__x___y_");
  ASSERT_EQ(p->errors, 0);
  EXPECT_EQ(rt_test::terminals(p->parse_tree), "  x   y");
  ParsePtr q = rt_test::parse(t.get(), "x y");
  EXPECT_EQ(q->errors, 1);
  t->separator = runaway;
  ParsePtr r = rt_test::parse(t.get(), "xy");
  EXPECT_EQ(r->errors, 1);  // the skip at the start ends the text: nothing was read
  EXPECT_EQ(r->error_text, r->end);
}

TEST(Parse, ExampleGrammarAcceptsXyWithItsTree) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  for (const char* text : {"xy", " x y ", "/* c */x\n\ty"}) {
    ParsePtr p = rt_test::parse(t.get(), text);
    ASSERT_EQ(p->errors, 0) << text;
    EXPECT_EQ(p->fault, nullptr);
    EXPECT_EQ(rt_test::draw(p.get(), p->parse_tree),
              line("", "S", 0) + line("T-", "A", 1, "x", true) + line("L-", "B", 1, "y", true))
        << text;
    EXPECT_EQ(p->pts, 3);
    ASSERT_NE(p->V, nullptr);
    ASSERT_EQ(p->V->count, 2);
    EXPECT_STREQ(lr_pt_text(x_vector_at<LR_PT>(p->V, 0)), "x");
    EXPECT_STREQ(lr_pt_text(x_vector_at<LR_PT>(p->V, 1)), "y");
    EXPECT_EQ(p->current - p->base, 1);
    EXPECT_EQ(p->current->state, t->end_state);
  }
}

TEST(Parse, HandBuiltExampleTableReadsXyAsTheCompiledOne) {
  ScratchDir dir;
  rt_test::ExampleTable ex;
  ex.reactions();
  TablePtr t(ex.finish());
  ParsePtr p = rt_test::parse(t.get(), "xy");
  ASSERT_EQ(p->errors, 0);
  EXPECT_EQ(lr_pt_named(p->parse_tree)->of, ex.rc_start);
  EXPECT_EQ(p->parse_tree->rc->nt, ex.rc_start->nt);
  EXPECT_EQ(children(p->parse_tree), "A=x B=y");
  EXPECT_EQ(lr_pt_parent(lr_pt_first(p->parse_tree)), p->parse_tree);
  EXPECT_EQ(lr_pt_parent(lr_pt_next(lr_pt_first(p->parse_tree))), p->parse_tree);
  EXPECT_EQ(lr_pt_parent(p->parse_tree), nullptr);
}

TEST(Parse, StringsAreInternedOnce) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "12;12;3;");
  ASSERT_EQ(p->errors, 0);
  EXPECT_EQ(x_tree_count(&p->T), 3);             // "12", ";" and "3"
  const LR_PT* a = x_vector_at<LR_PT>(p->V, 2);  // SUM, plain, NUMBER 12
  const LR_PT* b = x_vector_at<LR_PT>(p->V, 5);  // plain, NUMBER 12
  ASSERT_STREQ(lr_pt_text(a), "12");
  EXPECT_EQ(lr_pt_text(a), lr_pt_text(b));
}

TEST(Parse, ManyStringsAreInternedAndTreedInByteOrder) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  // 3000 numbers that share their first eight digits, twice, and some short ones.
  std::string text;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) text += std::to_string(100000000000LL + i * 7 % 3000) + ";";
    for (int i = 0; i < 100; ++i) text += std::to_string(i) + "+" + std::to_string(99 - i) + ";";
  }
  ParsePtr p = rt_test::parse(t.get(), text);
  ASSERT_EQ(p->errors, 0);
  EXPECT_EQ(x_tree_count(&p->T), 3000 + 100 + 2);
  std::string last;
  int n = 0;
  char* s = nullptr;
  for (Xt* q = x_tree_do_first(&p->T, &s); q; q = x_tree_do_next(q, &s), ++n) {
    EXPECT_LT(last, std::string(s)) << n;
    last = s;
  }
  EXPECT_EQ(n, 3102);
  // Every string node has its text (interned some strings after the node was made), and
  // equal texts share one copy.
  int32_t strings = 0;
  for (int32_t i = 0; i < p->V->count; ++i) {
    const LR_PT* pt = x_vector_at<LR_PT>(p->V, i);
    if (lr_pt_named(pt)->string) {
      ++strings;
      EXPECT_NE(lr_pt_text(pt), nullptr) << i;
    }
    if (lr_pt_text(pt)) {
      EXPECT_EQ(x_tree_get(&p->T, lr_pt_text(pt)), lr_pt_text(pt));
    }
  }
  EXPECT_EQ(strings, 2 * (2 * 3000 + 4 * 100));  // numbers, '+' and ';' of both rounds
}

TEST(Parse, SumsWithCommentsAndLineBreaks) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "12+3;\n/* two */ 7 ;");
  ASSERT_EQ(p->errors, 0);
  std::string want = line("", "SUMS", 0) + line("L-", "SUM", 1) + line("  T-", "plain", 2) +
                     line("  B T-", "NUMBER", 3, "12", true) + line("  B T-", "PLUS_TERM", 3) +
                     line("  B B L-", "PLUS_TERM", 4) + line("  B B   T-", "PLUS", 5, "+", true) +
                     line("  B B   L-", "NUMBER", 5, "3", true) +
                     line("  B L-", "END", 3, ";", true) + line("  L-", "plain", 2) +
                     line("    T-", "NUMBER", 3, "7", true) + line("    L-", "END", 3, ";", true);
  EXPECT_EQ(rt_test::draw(p.get(), p->parse_tree), want);
  EXPECT_EQ(rt_test::terminals(p->parse_tree), "12+3;\n          7 ;");
  ParsePtr q = rt_test::parse(t.get(), "\n\n  1 /* a\n b */+ 2;");
  ASSERT_EQ(q->errors, 0);
  EXPECT_EQ(rt_test::terminals(q->parse_tree), "\n\n  1\n     + 2;");
}

TEST(Parse, RepetitionOfThreeItemsIsOneListNode) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "1;2;3;");
  ASSERT_EQ(p->errors, 0);
  EXPECT_STREQ(lr_pt_name(p->parse_tree), "SUMS");
  EXPECT_EQ(children(p->parse_tree), "SUM");
  const LR_PT* list = lr_pt_first(p->parse_tree);
  EXPECT_EQ(children(list), "plain plain plain");
  EXPECT_STREQ(list->rc->nt->name, "SUM");
  EXPECT_EQ(children(lr_pt_first(list)), "NUMBER=1 END=;");
  // Nodes: SUMS, SUM (list), 3 x (plain, NUMBER, END).
  EXPECT_EQ(p->pts, 11);
  ASSERT_EQ(p->V->count, 10);
  std::string order;
  for (int32_t i = 0; i < p->V->count; ++i) {
    const LR_PT* n = x_vector_at<LR_PT>(p->V, i);
    order += std::string(lr_pt_text(n) ? lr_pt_text(n) : lr_pt_name(n)) + " ";
  }
  EXPECT_EQ(order, "SUM plain 1 ; plain 2 ; plain 3 ; ");
}

const char* kLongestGrammar =
    "LR (NAME (LM) RULES (S (T (REPEAT)) T 'long' (AB) 'short' (A) AB ('ab') A ('a')))";

TEST(Parse, LongestMatchBetweenAStringAndItsPrefix) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kLongestGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "ab a aab");
  ASSERT_EQ(p->errors, 0);
  const LR_PT* list = lr_pt_first(p->parse_tree);
  EXPECT_EQ(children(list), "long short short long");
}

// WORD is a primary string of letters, ANY a secondary string of one letter or x, y, z.
TEST(Parse, PrimaryBeforeReductionsBeforeSecondary) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSecondaryGrammar);
  ASSERT_TRUE(t);
  struct Row {
    int line;
    const char* text;
    const char* items;
  };
  const Row rows[] = {
      // "abc" is one word: in the state after a letter, matching wins over reducing.
      {__LINE__, "abc", "word"},
      // After "ab", the reductions that lead to a primary letter win over the secondary a.
      {__LINE__, "ab a", "word word"},
      // x is only secondary: taken after the reductions that make room for it.
      {__LINE__, "ab x a", "word other word"},
      {__LINE__, "xa", "other word"},
      {__LINE__, "x y z", "other other other"},
  };
  for (const Row& r : rows) {
    ParsePtr p = rt_test::parse(t.get(), r.text);
    ASSERT_EQ(p->errors, 0) << "row at line " << r.line;
    EXPECT_EQ(children(lr_pt_first(p->parse_tree)), r.items) << "row at line " << r.line;
  }
}

TEST(Parse, EndOfInput) {
  ScratchDir dir;
  TablePtr ex = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(ex);
  // A start symbol of terminals only is no string: white space after it is not skipped.
  TablePtr bare = rt_test::compile("LR (NAME (T) RULES (S ('ab')))");
  ASSERT_TRUE(bare);
  struct Row {
    int line;
    LR2* t;
    const char* text;
    int errors;
    int error_at;  // offset of the scan position at the failure
  };
  const Row rows[] = {
      {__LINE__, ex.get(), "", 1, 0},
      {__LINE__, ex.get(), "  /* only a comment */\n", 1, 23},
      {__LINE__, ex.get(), "x", 1, 1},
      {__LINE__, ex.get(), "xz", 1, 1},
      {__LINE__, ex.get(), "xyy", 1, 2},
      {__LINE__, ex.get(), "xy/", 1, 2},
      {__LINE__, ex.get(), "xy /* open", 0, 0},
      {__LINE__, bare.get(), "ab", 0, 0},
      {__LINE__, bare.get(), " ab", 0, 0},
      {__LINE__, bare.get(), "ab ", 1, 2},
      {__LINE__, bare.get(), "a", 1, 0},
  };
  for (const Row& r : rows) {
    ParsePtr p = rt_test::parse(r.t, r.text);
    EXPECT_EQ(p->errors, r.errors) << "row at line " << r.line;
    EXPECT_EQ(p->fault, nullptr) << "row at line " << r.line;
    if (r.errors == 0) {
      EXPECT_NE(p->parse_tree, nullptr) << "row at line " << r.line;
    } else {
      EXPECT_EQ(p->parse_tree, nullptr) << "row at line " << r.line;
      EXPECT_EQ(p->V, nullptr) << "row at line " << r.line;
      EXPECT_EQ(p->error_text - p->text, r.error_at) << "row at line " << r.line;
      EXPECT_TRUE(rt_test::file_exists(dir.file(std::string(r.t->name) + ".ERR")));
    }
  }
}

TEST(Parse, ANulByteIsAnOrdinaryCharacterThatFails) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), std::string("x\0y", 3));
  EXPECT_EQ(p->errors, 1);
  EXPECT_EQ(p->error_text - p->text, 1);
  // The report shows the NUL like any byte, in the text and in the stack entries' texts.
  std::string report = rt_test::read_file(dir.file("EX.ERR"));
  EXPECT_EQ(report.rfind(std::string("Text____\nx\0y\n", 13), 0), 0u) << report;
  EXPECT_NE(report.find(std::string("   Text: x\0y\n", 13)), std::string::npos) << report;
  ParsePtr q = rt_test::parse(t.get(), std::string("xy\0", 3));
  EXPECT_EQ(q->errors, 1);
  EXPECT_EQ(q->error_text - q->text, 2);
}

// E nests in parentheses: (((x))).
const char* kNestGrammar =
    "LR (NAME (N) RULES (E 'nest' (LP E RP) 'leaf' (X) LP ('(') RP (')') X ('x')))";

TEST(Parse, StackGrowsPastItsFirstEntries) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kNestGrammar);
  ASSERT_TRUE(t);
  std::string text = std::string(3000, '(') + "x" + std::string(3000, ')');
  for (int64_t size : {1, 2, 1000}) {
    LR_P* raw = nullptr;
    lr_parse_open(&raw, t.get(), text.c_str(), nullptr, size);
    ParsePtr p(raw);
    ASSERT_EQ(p->errors, 0) << size;
    EXPECT_GT(p->stack_size, 3000);
    EXPECT_EQ(p->top, p->base + p->stack_size);
    EXPECT_EQ(rt_test::terminals(p->parse_tree), text);
  }
}

TEST(Parse, DeeplyNestedTextParsesWithoutRecursion) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kNestGrammar);
  ASSERT_TRUE(t);
  const int depth = 1000000;
  std::string text = std::string(depth, '(') + "x" + std::string(depth, ')');
  ParsePtr p = rt_test::parse(t.get(), text);
  ASSERT_EQ(p->errors, 0);
  // Every level is a nest node with its two parentheses, the innermost a leaf with x.
  EXPECT_EQ(p->pts, 3 * static_cast<int64_t>(depth) + 2);
  EXPECT_EQ(p->V->count, p->pts - 1);
  EXPECT_EQ(rt_test::terminals(p->parse_tree), text);
  const LR_PT* last = x_vector_at<LR_PT>(p->V, p->V->count - 1);
  EXPECT_STREQ(lr_pt_text(last), ")");
}

TEST(Parse, DeeplyNestedTextFailsCleanly) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(kNestGrammar);
  ASSERT_TRUE(t);
  const int depth = 20000;
  std::string text = std::string(depth, '(') + "x";
  ParsePtr p = rt_test::parse(t.get(), text);
  ASSERT_EQ(p->errors, 1);
  EXPECT_EQ(p->error_text, p->end);
  std::string report = rt_test::read_file(dir.file("N.ERR"));
  EXPECT_NE(report.find("\nNon terminals expected:\nRP "), std::string::npos);
  EXPECT_NE(report.find("\n\nStack at time error was detected\n       0\n\n   Text: ((("),
            std::string::npos);
}

// Tables that no compile produces: each parse ends as a failure with the error report.
TEST(Parse, TableFaultsEndTheParseAsAFailure) {
  struct Row {
    int line;
    const char* text;
    void (*spoil)(rt_test::ExampleTable&);
  };
  const Row rows[] = {
      // The reaction of state 5 is keyed by a state that is never uncovered.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.b.reaction(e.s3, e.rule_A, 0, e.over_A);
         e.b.reaction(e.s5, e.rule_B, 7, e.over_B);
         e.b.reaction(e.s4, e.rule_S, 0, e.over_S);
       }},
      // S = A B claims three entries.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.reactions();
         e.rule_S->nt = 3;
       }},
      // State 3 has a reaction but no rule.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.reactions();
         e.s3->reduce = nullptr;
       }},
      // State 4 reduces a unit rule back into itself: a cycle that consumes no text.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.b.reaction(e.s3, e.rule_A, 0, e.over_A);
         e.b.reaction(e.s5, e.rule_B, 2, e.over_B);
         tavo::LR2_A* loop = e.b.action(e.s2, e.rc_B, e.s4);
         e.b.reaction(e.s4, e.b.rule("U", 1), 2, loop);
       }},
      // The reduction of B continues a repetition on A's node and pushes: A would be hung
      // twice by S.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.reactions();
         e.over_B->repeat = 2;
       }},
      // B continues a repetition on A's node and pushes, so that node stands on two entries;
      // a one-entry reduction over B's entry then takes it as the element of a repetition
      // that continues the list of the entry below, the same node: the list would become its
      // own descendant.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.b.reaction(e.s3, e.rule_A, 0, e.over_A);
         e.over_B->repeat = 2;
         e.b.reaction(e.s5, e.rule_B, 2, e.over_B);
         tavo::LR2_A* loop = e.b.action(e.s2, e.rc_start, e.s1, 1, 2);
         e.b.reaction(e.s4, e.b.rule("U", 1), 2, loop);
       }},
      // A non terminal of an unknown kind.
      {__LINE__, "xy",
       [](rt_test::ExampleTable& e) {
         e.reactions();
         e.B->reduce_action = 3;
       }},
  };
  for (const Row& r : rows) {
    ScratchDir dir;
    rt_test::ExampleTable e;
    r.spoil(e);
    TablePtr t(e.finish());
    ParsePtr p = rt_test::parse(t.get(), r.text);
    EXPECT_EQ(p->errors, 1) << "row at line " << r.line;
    EXPECT_NE(p->fault, nullptr) << "row at line " << r.line;
    EXPECT_EQ(p->parse_tree, nullptr) << "row at line " << r.line;
    std::string report = rt_test::read_file(dir.file("EX.ERR"));
    EXPECT_EQ(report.rfind("Text____\nxy\n", 0), 0u) << "row at line " << r.line;
  }
}

// Random texts over each grammar's characters, white space, comment marks and any byte: each
// parses or fails with its report, and a failure stops inside the text.
TEST(Parse, RandomTextsParseOrFailCleanly) {
  ScratchDir dir;
  const char* grammars[] = {rt_test::kSumsGrammar.c_str(), kNestGrammar, rt_test::kSecondaryGrammar,
                            kLongestGrammar};
  const char* alphabets[] = {"0123456789+; \n/*", "()x \n/*", "abcxyz \n/*", "ab \n/*"};
  uint64_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed >> 33);
  };
  for (int g = 0; g < 4; ++g) {
    TablePtr t = rt_test::compile(grammars[g]);
    ASSERT_TRUE(t) << g;
    std::string alphabet = alphabets[g];
    int accepted = 0;
    for (int i = 0; i < 300; ++i) {
      std::string text;
      for (uint32_t n = next() % 40; n > 0; --n) {
        uint32_t k = next() % 20;
        text += k == 0 ? static_cast<char>(next() % 256) : alphabet[next() % alphabet.size()];
      }
      ParsePtr p = rt_test::parse(t.get(), text);
      ASSERT_TRUE(p->errors == 0 || p->errors == 1) << g << " " << i;
      EXPECT_EQ(p->fault, nullptr) << g << " " << i;
      if (p->errors == 0) {
        ++accepted;
        EXPECT_EQ(p->V->count, p->pts - 1);
      } else {
        EXPECT_TRUE(p->error_text >= p->text && p->error_text <= p->end);
        EXPECT_EQ(p->report, 0);
      }
    }
    EXPECT_GT(accepted, 0) << g;
  }
}

}  // namespace
