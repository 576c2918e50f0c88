// Parse and error reports: the tree drawing, the parse report, the marked text, the expected
// symbols and the error report with its stack listing. Drawings of hand-made trees are written
// from the drawing rules; whole reports are the golden files of tests/runtime/golden/.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/runtime_fixture.h"

using namespace tavo;
using rt_test::line;
using rt_test::ParsePtr;
using rt_test::ScratchDir;
using rt_test::TablePtr;

namespace {

std::string error_text(const std::string& text, size_t at) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = ::open_memstream(&buf, &size);
  lr_print_error_text(f, text.c_str(), text.c_str() + at, text.c_str() + text.size());
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

TEST(Report, MarkedText) {
  struct Row {
    int line;
    const char* text;
    size_t at;
    const char* want;
  };
  const Row rows[] = {
      // At the very end after a line feed: an empty line and "!" in column 1.
      {__LINE__, "ab\n", 3, "ab\n\n!\n\n"},
      // Inside a last line without a line feed: a line feed, then the marker line.
      {__LINE__, "ab", 1, "ab\n !\n\n"},
      {__LINE__, "ab", 2, "ab\n  !\n\n"},
      {__LINE__, "abc", 0, "abc\n!\n\n"},
      // Under the line feed itself.
      {__LINE__, "a\nb", 1, "a\n !\nb\n"},
      {__LINE__, "ab\ncd\n", 4, "ab\ncd\n !\n\n"},
      {__LINE__, "ab\ncd\nef", 1, "ab\n !\ncd\nef\n"},
      {__LINE__, "", 0, "\n!\n\n"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(error_text(r.text, r.at), r.want) << "row at line " << r.line;
  }
}

// A node made by hand for the drawing tests; `rc` decides visibility.
struct Nodes {
  M* m = m_open(4096);
  LR2_RC shown{};
  LR2_RC hidden{};
  Nodes() { hidden.ignore = 1; }
  ~Nodes() { m_close(m); }
  LR_PT* node(const char* k, LR_PT* parent = nullptr, const char* t = nullptr,
              bool ignored = false) {
    LR_PT* pt = m_new<LR_PT>(m);
    pt->rc = lr2_named_rc(m, ignored ? &hidden : &shown, k, t != nullptr);
    pt->x = const_cast<char*>(t);
    if (parent) lr_pt_append(parent, pt);
    return pt;
  }
};

TEST(Report, TreeBranchesAndIgnoredNodes) {
  Nodes n;
  LR_PT* R = n.node("R");
  LR_PT* A = n.node("A", R);
  n.node("C", A);
  n.node("D", R, "t");
  n.node("B", R);
  LR_PT* X = n.node("X", R, nullptr, true);  // ignored with its subtree: B gets the corner
  n.node("Y", X);
  std::string want = line("", "R", 0) + line("T-", "A", 1) + line("B L-", "C", 2) +
                     line("T-", "D", 1, "t", true) + line("L-", "B", 1);
  EXPECT_EQ(rt_test::draw(nullptr, R), want);
  EXPECT_EQ(rt_test::draw(nullptr, X), "");
  EXPECT_EQ(rt_test::draw(nullptr, nullptr), "\n");
}

TEST(Report, TextColumnMovesEveryFiveLevelsAndCutsNames) {
  Nodes n;
  LR_PT* R = n.node("R");
  LR_PT* p = R;
  for (const char* k : {"n1", "n2", "n3"}) p = n.node(k, p);
  LR_PT* n4 = n.node("n4", p);
  n.node("abcdefghijklmnopqrstuvwxyz0123456789", n4, "v");  // depth 5, column 46
  n.node("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", p, "w");   // depth 4, column 36
  // Text columns 36 up to depth 4, then 46; a name that would run past its column is cut there.
  std::string want = line("", "R", 0) + line("L-", "n1", 1) + line("  L-", "n2", 2) +
                     line("    L-", "n3", 3) + line("      T-", "n4", 4) +
                     line("      B L-", "abcdefghijklmnopqrstuvwxyz0123456789", 5, "v", true) +
                     line("      L-", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 4, "w", true);
  EXPECT_EQ(rt_test::draw(nullptr, R), want);
}

TEST(Report, DeepTreeIsDrawnWithoutRecursionAndInProportion) {
  Nodes n;
  LR_PT* R = n.node("R");
  LR_PT* p = R;
  const int depth = 3000;
  for (int i = 0; i < depth; ++i) p = n.node("n", p);
  std::string s = rt_test::draw(nullptr, R);
  size_t last = s.rfind('\n', s.size() - 2);
  ASSERT_NE(last, std::string::npos);
  std::string tail = s.substr(last + 1);
  // Depth 3000 is drawn at depth 100: text column 10 * 20 + 36; the corner at 198, the stroke,
  // the name. Every line is at most that long, so the drawing grows with the node count only.
  EXPECT_EQ(tail, line(std::string(198, ' ') + "L-", "n", 100));
  EXPECT_LE(s.size(), static_cast<size_t>(depth + 1) * 237);
}

TEST(Report, ParseReportOfTheExample) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "x y\n");
  ASSERT_EQ(p->errors, 0);
  EXPECT_EQ(p->parse, dir.path() + "/EX.PRS");
  EXPECT_EQ(p->error, dir.path() + "/EX.ERR");
  EXPECT_EQ(lr_print_parse(p.get()), 0);
  EXPECT_TRUE(rt_test::matches_golden("EX.PRS", rt_test::read_file(dir.file("EX.PRS"))));
  EXPECT_FALSE(rt_test::file_exists(dir.file("EX.ERR")));
}

TEST(Report, ParseReportOfSums) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "12+3;\n;\n4;");
  ASSERT_EQ(p->errors, 0);
  EXPECT_EQ(lr_print_parse(p.get()), 0);
  EXPECT_TRUE(rt_test::matches_golden("SUMS.PRS", rt_test::read_file(dir.file("SUMS.PRS"))));
  EXPECT_FALSE(rt_test::file_exists(dir.file("SUMS.ERR")));
}

TEST(Report, ReportsGoToThePathAndAnUnwritableOneIsSkipped) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  ASSERT_EQ(::mkdir("out", 0755), 0);
  LR_P* raw = nullptr;
  lr_parse_open(&raw, t.get(), "xz", "out", LR_STACK_SIZE);
  ParsePtr p(raw);
  EXPECT_EQ(p->errors, 1);
  EXPECT_EQ(std::string(p->error), "out/EX.ERR");
  EXPECT_EQ(p->report, 0);
  EXPECT_TRUE(rt_test::file_exists(dir.file("out/EX.ERR")));
  lr_parse_open(&raw, t.get(), "xz", "missing/dir", LR_STACK_SIZE);
  ParsePtr q(raw);
  EXPECT_EQ(q->errors, 1);
  EXPECT_EQ(q->report, 2);
  EXPECT_EQ(lr_print_parse(q.get()), 2);
  EXPECT_FALSE(rt_test::file_exists(dir.file("missing")));
}

TEST(Report, ErrorReportOfTheExample) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kExampleGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "xz");
  ASSERT_EQ(p->errors, 1);
  EXPECT_EQ(p->error_state->states, 2);
  EXPECT_STREQ(p->next, "y");
  EXPECT_TRUE(rt_test::matches_golden("EX.ERR", rt_test::read_file(dir.file("EX.ERR"))));
}

TEST(Report, ErrorReportWithDescriptionsAndTheStack) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "1+;");
  ASSERT_EQ(p->errors, 1);
  ASSERT_EQ(p->current - p->base, 2);
  const std::string report = rt_test::read_file(dir.file("SUMS.ERR"));
  EXPECT_TRUE(rt_test::matches_golden("SUMS.ERR", report));
  // The stack part lists the states of the parse stack from the bottom, each on its own line.
  size_t at = report.find("Stack at time error was detected\n");
  ASSERT_NE(at, std::string::npos);
  for (int i = 0; i < 3; ++i) {
    char state[16];
    std::snprintf(state, sizeof state, "\n%8d\n", p->base[i].state->states);
    at = report.find(state, at);
    ASSERT_NE(at, std::string::npos) << "stack entry " << i;
  }
}

TEST(Report, ExpectedSymbolsFollowTheReductionsOfBothTables) {
  ScratchDir dir;
  TablePtr t = rt_test::compile(rt_test::kSecondaryGrammar);
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "ab q");
  ASSERT_EQ(p->errors, 1);
  EXPECT_EQ(p->error_text - p->text, 2);
  EXPECT_STREQ(p->next, "abcxyz");
  std::string names;
  LR2_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&p->EXPECTED, &nt); q; q = x_tree_do_next(q, &nt)) {
    names += std::string(nt->name) + " ";
  }
  EXPECT_EQ(names, "ANY ITEM LETTER WORD ");
}

TEST(Report, NothingExpectedMeansEndOfFile) {
  ScratchDir dir;
  TablePtr t = rt_test::compile("LR (NAME (T) RULES (S ('ab')))");
  ASSERT_TRUE(t);
  ParsePtr p = rt_test::parse(t.get(), "ab c");
  ASSERT_EQ(p->errors, 1);
  std::string report = rt_test::read_file(dir.file("T.ERR"));
  EXPECT_EQ(report.substr(0, 68),
            "Text____\nab c\n  !\n\nEnd of file expected, not more input text\n\n\nStack");
  EXPECT_EQ(report.find("Terminals expected"), std::string::npos);
}

}  // namespace
