// Hostile texts and damaged tables through the real binary: texts of every awkward kind for a
// sums and an expression grammar, deep nesting whose reports must stay in proportion to the
// text, and table files cut at every length or changed, which must be refused with exit code 12
// and a message naming the file, or parse cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "e2e/robust_util.h"
#include "test_grammars.h"

namespace robust {
namespace {

using test_grammars::kExpressions;

// Compiles `grammar` as G.GR in `d`; the table is G.LRS (the grammars here name themselves).
void compile(const Dir& d, const std::string& grammar, const std::string& table) {
  write_file(d / "G.GR", grammar);
  Outcome r = run_tavo(d.path(), {"G.GR"});
  ASSERT_EQ(r.trouble(), "");
  ASSERT_TRUE(exists(d / table)) << r.out;
}

std::string nest(size_t depth, bool closed) {
  return std::string(depth, '(') + "1" + std::string(closed ? depth : depth - 1, ')');
}

TEST(RobustText, TextsOfEveryKind) {
  struct Case {
    int line;
    const char* table;
    std::string what;
    std::string text;
    bool parses;  // a tree (.PRS) rather than an error report (.ERR)
  };
  Rng rng(5);
  std::string random_bytes;
  for (int i = 0; i < 100000; ++i) random_bytes += static_cast<char>(rng.below(256));
  std::string sums;
  for (int i = 0; i < 200000; ++i) sums += std::to_string(i % 1000) + (i % 3 ? "+" : "; ");
  sums += "0;";
  const Case cases[] = {
      {__LINE__, "SUMS.LRS", "empty text", "", false},
      {__LINE__, "SUMS.LRS", "white space only", " \t\n\r\n", false},
      {__LINE__, "SUMS.LRS", "NUL inside", std::string("12\0+3;", 6), false},
      {__LINE__, "SUMS.LRS", "NUL at the end", std::string("12+3;\0", 6), false},
      {__LINE__, "SUMS.LRS", "NUL only", std::string(1000, '\0'), false},
      {__LINE__, "SUMS.LRS", "unterminated comment after a sum", "12+3; /* open", true},
      {__LINE__, "SUMS.LRS", "unterminated comment alone", "/*", false},
      {__LINE__, "SUMS.LRS", "slash at the end", "12+3; /", false},
      {__LINE__, "SUMS.LRS", "comment openers",
       [] {
         std::string s;
         for (int i = 0; i < 500000; ++i) s += "/*";
         return s;
       }(),
       false},
      {__LINE__, "SUMS.LRS", "random bytes", random_bytes, false},
      {__LINE__, "SUMS.LRS", "2 MB of sums", sums, true},
      {__LINE__, "SUMS.LRS", "a number of 3,000,000 digits", std::string(3000000, '7') + ";", true},
      {__LINE__, "SUMS.LRS", "3,000,000 blanks", std::string(3000000, ' '), false},
      {__LINE__, "SUMS.LRS", "end-of-file marks and form feeds", "\x1a\f12;\x1a", true},
      {__LINE__, "E.LRS", "nesting 1,000 deep", nest(1000, true), true},
      {__LINE__, "E.LRS", "300,000 opening parentheses", std::string(300000, '('), false},
      {__LINE__, "E.LRS", "300,000 closing parentheses", std::string(300000, ')'), false},
      {__LINE__, "E.LRS", "a long flat sum",
       [] {
         std::string s;
         for (int i = 0; i < 300000; ++i) s += "1+";
         return s + "1";
       }(),
       true},
      {__LINE__, "E.LRS", "high bytes", "(1+\x80\xff)", false},
  };
  Dir d;
  write_file(d / "SUMS.GR", sums_grammar());
  Outcome s = run_tavo(d.path(), {"SUMS.GR"});
  ASSERT_EQ(s.trouble(), "");
  compile(d, kExpressions, "E.LRS");
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.what);
    std::remove((d / "T.PRS").c_str());
    std::remove((d / "T.ERR").c_str());
    write_file(d / "T.TXT", c.text);
    Outcome r = run_tavo(d.path(), {c.table, "T.TXT"});
    ASSERT_EQ(r.trouble(), "");
    EXPECT_EQ(r.code, 0) << r.out;
    if (c.parses) {
      EXPECT_NE(r.out.find("T.TXT printed to "), std::string::npos) << r.out;
      EXPECT_TRUE(exists(d / "T.PRS"));
    } else {
      EXPECT_NE(r.out.find("T.TXT errors in "), std::string::npos) << r.out;
      EXPECT_TRUE(exists(d / "T.ERR"));
    }
  }
}

// Deep nesting: the parse is linear, and the reports must be too. 12,000 levels in a 24 KB text
// would give a tree drawing of about 300 MB if lines grew with the depth (twice the depth for
// every node); drawn at most 100 levels deep, each of the few nodes per character takes a line
// of at most about 250 bytes.
TEST(RobustText, DeepNestingReportsStayInProportion) {
  Dir d;
  compile(d, kExpressions, "E.LRS");
  const size_t depth = 12000;
  struct Case {
    std::string text;
    const char* report;
  };
  for (const Case& c : {Case{nest(depth, true), "T.PRS"}, Case{nest(depth, false), "T.ERR"}}) {
    SCOPED_TRACE(c.report);
    d.clear();
    compile(d, kExpressions, "E.LRS");
    write_file(d / "T.TXT", c.text);
    Outcome r = run_tavo(d.path(), {"E.LRS", "T.TXT"});
    ASSERT_EQ(r.trouble(), "");
    EXPECT_EQ(r.code, 0);
    int64_t n = file_size(d / c.report);
    EXPECT_GT(n, 0) << r.out;
    EXPECT_LE(n, static_cast<int64_t>(c.text.size()) * 1000 + (1 << 20));
  }
}

// A small table, cut at every length: each cut file is refused with exit code 12 and a
// message naming it.
TEST(RobustText, TableCutAtEveryLength) {
  Dir d;
  compile(d, "LR (NAME (G) RULES (A (B) B ('a')))", "G.LRS");
  std::string table = read_file(d / "G.LRS");
  ASSERT_GT(table.size(), 64u);
  write_file(d / "T.TXT", "a");
  for (size_t n = 0; n < table.size(); ++n) {
    write_file(d / "C.LRS", table.substr(0, n));
    Outcome r = run_tavo(d.path(), {"C.LRS", "T.TXT"});
    ASSERT_EQ(r.trouble(), "") << "length " << n;
    EXPECT_EQ(r.code, 12) << "length " << n << "\n" << r.out;
    EXPECT_NE(r.out.find("C.LRS"), std::string::npos) << "length " << n << "\n" << r.out;
  }
  Outcome whole = run_tavo(d.path(), {"G.LRS", "T.TXT"});
  EXPECT_EQ(whole.code, 0);
  EXPECT_NE(whole.out.find("T.TXT printed to "), std::string::npos) << whole.out;
}

// A table with changed bytes at random places (fixed seed) and random files: refused with
// exit code 12 and a message naming the file, or a clean parse.
TEST(RobustText, ChangedAndRandomTables) {
  Dir d;
  write_file(d / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).trouble(), "");
  std::string table = read_file(d / "SUMS.LRS");
  ASSERT_GT(table.size(), 64u);
  write_file(d / "T.TXT", "12+3;\n1;;");
  Rng rng(17);
  for (int k = 0; k < 300; ++k) {
    std::string damaged = table;
    if (k < 200) {
      for (uint64_t j = 0, n = 1 + rng.below(4); j < n; ++j) {
        damaged[rng.below(damaged.size())] = static_cast<char>(rng.below(256));
      }
    } else {
      damaged.assign(rng.below(4000), '\0');
      for (auto& c : damaged) c = static_cast<char>(rng.below(256));
    }
    write_file(d / "C.LRS", damaged);
    Outcome r = run_tavo(d.path(), {"C.LRS", "T.TXT"});
    ASSERT_EQ(r.trouble(), "") << "case " << k;
    if (r.code == 12) {
      EXPECT_NE(r.out.find("C.LRS"), std::string::npos) << "case " << k << "\n" << r.out;
    } else {
      EXPECT_EQ(r.code, 0) << "case " << k << "\n" << r.out;
      EXPECT_NE(r.out.find("T.TXT "), std::string::npos) << "case " << k << "\n" << r.out;
    }
  }
}

}  // namespace
}  // namespace robust
