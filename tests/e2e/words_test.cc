// WORDS sections through the real binary, on the MINI example: keywords match only as whole
// words and are never names, the rest of the matching is as it was, and the grammar without
// the section fails with the hint that names the keyword.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

std::string example(const std::string& leaf) {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/" + leaf);
}

struct WordRow {
  int line;
  const char* text;
  const char* sexp;   // a part of the --tree=sexp line; null when the text is refused
  const char* error;  // the --check line after "T.TXT:"; null when the text is accepted
};

const WordRow kWords[] = {
    // Names that begin with keywords are names.
    {__LINE__, "x = notable", "(ASSIGN \"=\") (NAME \"notable\"))", nullptr},
    {__LINE__, "x = iffy + order + end_x", "(NAME \"iffy\")", nullptr},
    {__LINE__, "x = Truely - returned * forward", "(NAME \"Truely\")", nullptr},
    {__LINE__, "x = orb", "(NAME \"orb\")", nullptr},
    // A keyword and a name apart are both.
    {__LINE__, "x = not able", "(not (NOT \"not\") (NAME \"able\"))", nullptr},
    {__LINE__, "x = a or b", "(DISJUNCT (OR \"or\")", nullptr},
    // Reserved keywords are never names.
    {__LINE__, "if = 1", nullptr, "1:1: error: expected a name, found keyword 'if'"},
    {__LINE__, "x = or", nullptr, "1:5: error: expected a name, found keyword 'or'"},
    {__LINE__, "while do end", nullptr, "1:7: error: expected a name, found keyword 'do'"},
    {__LINE__, "function end() end", nullptr, "1:10: error: expected a name, found keyword 'end'"},
    {__LINE__, "x = 1\nend = 2", nullptr, "2:1: error: expected a name, found keyword 'end'"},
    // Keywords with a common beginning are named whole in what was expected.
    {__LINE__, "if x then", nullptr, "2:1: error: expected 'else', 'elseif' or 'end', found end of text"},
    {__LINE__, "f(a,)", nullptr, "1:5: error: expected an expression, found ')'"},
    // A keyword runs into the word after it: no `a or b` out of `a orb`.
    {__LINE__, "x = a orb", nullptr, "2:1: error: expected"},
    // Between symbols that are not words the longest match holds.
    {__LINE__, "x = a <= b", "(less_equal \"<=\")", nullptr},
    {__LINE__, "x = a<b", "(less \"<\")", nullptr},
    {__LINE__, "x = 2 ^ -3 -- a comment\ny = \"if\"", "(TEXT \"\\\"if\\\"\")", nullptr},
    // A program and its blocks may be empty.
    {__LINE__, "", "(PROGRAM)", nullptr},
    {__LINE__, "-- a comment only", "(PROGRAM)", nullptr},
    {__LINE__, "while x do end", "(while (WHILE \"while\") (NAME \"x\") (DO \"do\") (END", nullptr},
    // Keywords that are whole words after other symbols.
    {__LINE__, "if(a)then x=1 end", "(IF \"if\")", nullptr},
};

TEST(WordsE2e, KeywordsAreWholeWordsAndNeverNames) {
  TempDir d;
  write_file(d / "MINI.GR", example("MINI.GR"));
  RunResult c = run_tavo(d.path(), {"MINI.GR"});
  ASSERT_EQ(c.code, 0) << c.out;
  ASSERT_TRUE(exists(d / "MINI.LRS")) << c.out;
  for (const WordRow& row : kWords) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    write_file(d / "T.TXT", std::string(row.text) + "\n");
    RunResult t = run_tavo(d.path(), {"--tree=sexp", "MINI.LRS", "T.TXT"});
    if (row.sexp != nullptr) {
      EXPECT_EQ(t.code, 0) << t.err;
      EXPECT_NE(t.out.find(row.sexp), std::string::npos) << t.out;
    } else {
      EXPECT_EQ(t.code, 1) << t.out;
      EXPECT_EQ(t.err.rfind(std::string("T.TXT:") + row.error, 0), 0u) << t.err;
    }
  }
}

TEST(WordsE2e, TheExampleParsesAndItsErrorReportStandsAtTheKeyword) {
  TempDir d;
  for (const char* f : {"MINI.GR", "MINI.TXT", "MINI_ERR.TXT"}) write_file(d / f, example(f));
  RunResult r = run_tavo(d.path(), {"MINI.GR", "MINI.TXT"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(exists(d / "MINI.PRS")) << r.out;
  r = run_tavo(d.path(), {"MINI.LRS", "MINI_ERR.TXT"});
  EXPECT_EQ(r.code, 0) << r.out;
  ASSERT_TRUE(exists(d / "MINI_ERR.ERR")) << r.out;
  // The report marks the place of the keyword (the first byte of the text).
  const std::string report = read_file(d / "MINI_ERR.ERR");
  EXPECT_NE(report.find("a name"), std::string::npos) << report;
}

TEST(WordsE2e, WithoutTheSectionTheOverlapNamesTheKeywordAndTheFix) {
  TempDir d;
  std::string g = example("MINI.GR");
  const std::string words = " WORDS    ('";
  size_t at = g.find(words);
  ASSERT_NE(at, std::string::npos);
  g.erase(at, g.find('\n', at) + 1 - at);
  write_file(d / "MINI.GR", g);
  RunResult r = run_tavo(d.path(), {"MINI.GR"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_FALSE(exists(d / "MINI.LRS"));
  const std::string listing = read_file(d / "MINI.LR");
  EXPECT_NE(listing.find("0026 Terminal symbol overlap"), std::string::npos);
  EXPECT_NE(listing.find("0115 Keyword 'if' of 'IF' meets the characters of 'NAME_START': a "
                         "WORDS section"),
            std::string::npos)
      << listing;
}

TEST(WordsE2e, ABadSectionStopsTheCompileWithItsLine) {
  struct Row {
    int line;
    const char* section;
    const char* message;
  };
  const Row rows[] = {
      {__LINE__, "WORDS ('ab')", "Line 2   : 0040 WORDS needs one quoted text"},
      {__LINE__, "WORDS (NAME)", "Line 2   : 0040 WORDS needs one quoted text"},
      {__LINE__, "WORDS ('ab' NAME 'cd')", "Line 2   : 0040 WORDS needs one quoted text"},
      {__LINE__, "WORDS ('ab' NOPE)", "Line 2   : 0041 Undefined name non terminal 'NOPE' in WORDS"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    TempDir d;
    write_file(d / "W.GR", std::string("LR (NAME (W) TITLE ('t') RULES (S (NAME) NAME ('ab' "
                                       "(CHOICE) (REPEAT)))\n ") +
                               row.section + ")\n");
    RunResult r = run_tavo(d.path(), {"W.GR"});
    EXPECT_FALSE(exists(d / "W.LRS"));
    EXPECT_NE(read_file(d / "W.LR").find(row.message), std::string::npos) << read_file(d / "W.LR");
  }
}

}  // namespace
}  // namespace tavo_e2e

namespace tavo_e2e {
namespace {

// The word part of a table file is checked as the rest of it: a keyword that holds a byte which
// is no word character is refused by the loader.
TEST(WordsE2e, TheLoaderChecksTheWordPart) {
  TempDir d;
  write_file(d / "W.GR",
             "LR (NAME (W) TITLE ('t') RULES (S (IF) (NAME) IF ('if') NAME (CH (REPEAT)) "
             "CH ('ab' (CHOICE)))\n WORDS ('abfi' NAME))\n");
  ASSERT_EQ(run_tavo(d.path(), {"W.GR"}).code, 0);
  const std::string table = read_file(d / "W.LRS");
  write_file(d / "T.TXT", "ab\n");
  ASSERT_EQ(run_tavo(d.path(), {"W.LRS", "T.TXT"}).code, 0);
  ASSERT_TRUE(exists(d / "T.PRS"));
  const std::string keyword = std::string("if") + '\0';
  const size_t at = table.rfind(keyword);
  ASSERT_NE(at, std::string::npos);
  struct Row {
    int line;
    std::string bytes;
    const char* reason;
  };
  std::string changed = table;
  changed[at + 1] = '+';
  const Row rows[] = {
      {__LINE__, changed, "a keyword holds a byte that is no word character"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    const std::string name = "X" + std::to_string(row.line) + ".LRS";
    write_file(d / name, row.bytes);
    RunResult r = run_tavo(d.path(), {name, "T.TXT"});
    EXPECT_EQ(r.code, 12);
    EXPECT_NE(r.out.find(row.reason), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace tavo_e2e

namespace tavo_e2e {
namespace {

// Every error of a text: a keyword where a name was expected is reported at the keyword, and
// the parse goes on after it (a recovery that comes back to the same keyword ends the run).
TEST(WordsE2e, EveryErrorWithKeywordsAsNames) {
  TempDir d;
  write_file(d / "MINI.GR", example("MINI.GR"));
  ASSERT_EQ(run_tavo(d.path(), {"MINI.GR"}).code, 0);
  write_file(d / "T.TXT", "y = or\nw = 4\nif = 2\nv = 5\n");
  Limits quick;
  quick.seconds = 20;
  RunResult r = run_tavo(d.path(), {"--check", "--max-errors", "0", "MINI.LRS", "T.TXT"},
                         "/dev/null", quick);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("T.TXT:1:5: error: expected a name, found keyword 'or'\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("T.TXT:3:1: error: expected a name, found keyword 'if'\n"), std::string::npos)
      << r.err;
  EXPECT_LT(r.err.size(), 1000u) << r.err;
}

}  // namespace
}  // namespace tavo_e2e
