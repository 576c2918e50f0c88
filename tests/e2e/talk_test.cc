// What the program tells a grammar's author and where it puts files: --check with a grammar (a
// compile in memory, its messages in the grammar's words on standard error), -o DIR for every
// file of a run (reports that would share a name kept apart), and --binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

std::string example(const std::string& name) {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/" + name);
}

// The messages of --check GRAMMAR.GR: each a line "G.GR:LINE: error|warning: NNNN ..." on
// standard error, one line for like messages, quoted bytes as the grammar writes them, and no
// file written.
TEST(Talk, GrammarCheckSpeaksTheGrammarsWords) {
  struct Case {
    int line;
    std::string grammar;
    int code;
    std::string err;
  };
  const Case cases[] = {
      // A and B end on the same text: 0017 and 0025 with the text that leads there.
      {__LINE__, "LR (TITLE ('t') RULES (\nS (A)\n  (B)\nA ('x')\nB ('x')\n))\n", 1,
       "G.GR:4: error: 0017 Reduce-reduce conflict after the text 'x': the text read may end "
       "rule A (line 4) or rule B (line 5); make the two rules differ in what they take, or keep "
       "only one of them\n"
       "G.GR:3: error: 0025 Two ways to go on after the text 'x': the text read may be a whole "
       "'B' or a whole 'A', which lead on differently; make the non terminals differ in what "
       "they take, or use one for both\n"},
      // The copy of 'full' without X meets 'short': named as written, once (the listing has it
      // twice, at two states), with the shorter of the two texts.
      {__LINE__,
       "LR (TITLE ('t') RULES (\nS (BODY (REPEAT))\nBODY 'full' (X (OPTIONAL) Y)\n"
       "     'short' (Y)\nX ('x')\nY ('y')\n))\n",
       1,
       "G.GR:4: error: 0017 Reduce-reduce conflict after the text 'y': the text read may end "
       "rule BODY 'short' (line 4) or rule BODY 'full' (line 3) without X; make the two rules "
       "differ in what they take, or keep only one of them\n"},
      // A stray option list after a name's own list.
      {__LINE__, "LR (TITLE ('t') RULES (\nS (BODY (ZERO) (OPTIONAL))\nBODY ('b')\n))\n", 1,
       "G.GR:2: error: 0013 Option list without a non terminal before it: an option list such as "
       "(OPTIONAL) follows the name it applies to; join the option words in one list after that "
       "name, as in BODY (ZERO OPTIONAL)\n"},
      // A non terminal that can match nothing but the empty text.
      {__LINE__, "LR (TITLE ('t') RULES (\nS (A B)\nA ('a')\nB (C (ZERO))\nC (B)\n))\n", 1,
       "G.GR:4: error: 0019 Zero production in rule B (line 4): its non terminal matches nothing "
       "but the empty text; give it a rule that matches text, or leave it out where it would be "
       "empty\n"},
      // Informational only: a warning, exit 0; a line feed and a 0x01 byte stay on the line.
      {__LINE__,
       "LR (TITLE ('t') RULES (\nS (N R)\nN (P)\n  (P Q)\nP ('p')\nQ ('\\x01\\n')\n"
       "R ('\\x01\\n')\n))\n",
       0,
       "G.GR:3: warning: 0111 Reduce-shift conflict after the text 'p': the text '\\x01\\n' may go "
       "on, or rule N (line 3) may end there\n"},
      // 0024 twice in the listing (states 7 and 14), once here; 0027 names what the parser
      // waits for.
      {__LINE__,
       "LR (TITLE ('t') RULES (\nS (P M)\n  (Q T)\nT (M)\n  (N)\nM (X (REPEAT) N)\nN (X Z)\n"
       "P ('p')\nQ ('q')\nX ('x')\nZ ('z')\n))\n",
       1,
       "G.GR:7: error: 0024 Unable to locate the next state after the text 'px' on 'Z' in rule N "
       "(line 7)\n"},
      {__LINE__, "LR (TITLE ('t') RULES (\nS (A X)\nX (X A)\nA ('a')\n))\n", 1,
       "G.GR:2: error: 0027 Dead end after the text 'a': the parser can go on only over 'X', and "
       "no rule there begins with a character (a non terminal that begins with itself needs a "
       "rule that does not)\n"},
      // Messages without a line.
      {__LINE__, "LR (NAME (G))\n", 1,
       "G.GR: error: 0005 RULES missing\nG.GR: warning: 0101 TITLE missing\n"},
      {__LINE__, "LR (TITLE ('t') RULES (\nS (A)\nA ('a')\nB ('b')\n))\n", 0,
       "G.GR:4: warning: 0102 Unused non terminal 'B'\n"},
      {__LINE__, "LR (TITLE ('t') RULES (\nS (A)\nA ('a')\n)\n", 1,
       "G.GR:5: error: 0001 1 closing parentheses required in grammar source\n"},
      {__LINE__, example("SUMS.GR"), 0, ""},
  };
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE("case at line " + std::to_string(c.line));
    d.clear();
    write_file(d / "G.GR", c.grammar);
    RunResult r = run_tavo(d.path(), {"--check", "G.GR"});
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(files_in(d.path()), std::set<std::string>{"G.GR"});
  }
}

// The texts after the grammar are checked as with a table; the exit code takes the worst.
TEST(Talk, GrammarCheckChecksTheTexts) {
  TempDir d;
  write_file(d / "SUMS.GR", example("SUMS.GR"));
  write_file(d / "good.txt", "12+3;\n");
  write_file(d / "bad.txt", "12+;\n");
  RunResult r = run_tavo(d.path(), {"--check", "SUMS.GR", "good.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out + r.err, "");
  r = run_tavo(d.path(), {"--check", "SUMS.GR", "good.txt", "bad.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.rfind("bad.txt:1:4: error: expected ", 0), 0u) << r.err;
  r = run_tavo(d.path(), {"--check", "SUMS.GR", "missing.txt", "bad.txt"});
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.out, "Fatal error: file not found\n");
  // A grammar with severe errors: exit 1, the texts are not parsed.
  write_file(d / "BAD.GR", "LR (TITLE ('t') RULES (\nS (A)\n  (B)\nA ('x')\nB ('x')\n))\n");
  r = run_tavo(d.path(), {"--check", "BAD.GR", "good.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("good.txt: not checked"), std::string::npos) << r.err;
  r = run_tavo(d.path(), {"--check", "NONE.GR"});
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.err, "NONE.GR: error: cannot be read\n");
  EXPECT_EQ(files_in(d.path()),
            (std::set<std::string>{"SUMS.GR", "BAD.GR", "good.txt", "bad.txt"}));
}

// -o DIR: the compile's files are those it writes in place, byte for byte, and nothing lands in
// the current directory; the reports of the texts go there too.
TEST(Talk, OutputDirectoryTakesEveryFile) {
  TempDir here, there;
  for (const char* g : {"CALC.GR", "INI.GR", "JSON.GR", "SUMS.GR"}) {
    SCOPED_TRACE(g);
    here.clear();
    there.clear();
    write_file(here / g, example(g));
    RunResult r = run_tavo(here.path(), {g});
    ASSERT_EQ(r.code, 0) << r.out;
    std::set<std::string> made = files_in(here.path());
    write_file(there / g, example(g));
    r = run_tavo(there.path(), {"-o", here / "out/sub", "--dot", g});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(files_in(there.path()), std::set<std::string>{g});
    std::string name = std::string(g).substr(0, std::string(g).find('.'));
    EXPECT_NE(r.out.find(name + " loaded to " + here / "out/sub/" + name + ".LRS"),
              std::string::npos)
        << r.out;
    for (const std::string& f : made) {
      if (f == g) continue;
      EXPECT_EQ(read_file(here / ("out/sub/" + f)), read_file(here / f)) << f;
    }
    EXPECT_TRUE(exists(here / ("out/sub/" + name + ".DOT")));
  }
  // A grammar with severe errors: its listing goes there.
  there.clear();
  write_file(there / "BAD.GR", "LR (TITLE ('t') RULES (\nS (A)\n  (B)\nA ('x')\nB ('x')\n))\n");
  RunResult r = run_tavo(there.path(), {"--output-dir=out", "BAD.GR"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(files_in(there.path()), (std::set<std::string>{"BAD.GR", "out/BAD.LR"}));
  r = run_tavo(there.path(), {"-o", "BAD.GR/x", "BAD.GR"});
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.out, "Fatal error: BAD.GR/x is no directory that can be written\n");
  r = run_tavo(there.path(), {"-o"});
  EXPECT_EQ(r.code, 16);
}

// Two texts whose reports would share a name: the later one's reports get a name of their own,
// and a line says so; with a saved table as with a compile.
TEST(Talk, ReportsThatWouldShareANameAreKeptApart) {
  TempDir d;
  write_file(d / "SUMS.GR", example("SUMS.GR"));
  ASSERT_EQ(run_tavo(d.path(), {"SUMS.GR"}).code, 0);
  write_file(d / "a/x.txt", "1+2;\n");
  write_file(d / "b/x.txt", "1+;\n");
  write_file(d / "x.local.txt", "3;\n");
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    RunResult r = run_tavo(
        d.path(), {"-j", jobs, "-o", "out", "SUMS.LRS", "a/x.txt", "b/x.txt", "x.local.txt"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "a/x.txt printed to " + d / "out/x.PRS\n" + "b/x.txt errors in " +
                         d / "out/x-2.ERR\n" + "x.local.txt printed to " + d / "out/x-3.PRS\n");
    EXPECT_EQ(r.err,
              "tavo: b/x.txt: its reports are named x-2, as x is taken by an earlier text\n"
              "tavo: x.local.txt: its reports are named x-3, as x is taken by an earlier text\n");
    EXPECT_NE(read_file(d / "out/x.PRS").find("1+2;"), std::string::npos);
    EXPECT_NE(read_file(d / "out/x-3.PRS").find("3;"), std::string::npos);
    EXPECT_FALSE(exists(d / "a/x.PRS"));
  }
  // No report, no name to take.
  RunResult r = run_tavo(d.path(), {"-o", "out2", "--check", "SUMS.LRS", "a/x.txt", "x.local.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out + r.err, "");
}

// By default a carriage return before a line feed is dropped; --binary keeps it, as
// Table::parse does, with a saved table and with --check of a grammar.
TEST(Talk, BinaryKeepsCarriageReturns) {
  TempDir d;
  write_file(d / "L.GR",
             "LR (NAME (L) TITLE ('lines') RULES (\n"
             "FILE (LINE (REPEAT))\nLINE (TEXT NL)\nTEXT (CH (REPEAT))\nCH ('\\n' (NOT))\n"
             "NL ('\\n')\n) STRING (TEXT) SKIP (NONE))\n");
  ASSERT_EQ(run_tavo(d.path(), {"L.GR"}).code, 0);
  write_file(d / "t.txt", "ab\r\ncd\n");
  RunResult plain = run_tavo(d.path(), {"--tree=sexp", "L.LRS", "t.txt"});
  EXPECT_NE(plain.out.find("(TEXT \"ab\")"), std::string::npos) << plain.out;
  RunResult bytes = run_tavo(d.path(), {"--binary", "--tree=sexp", "L.LRS", "t.txt"});
  EXPECT_NE(bytes.out.find("(TEXT \"ab\\r\")"), std::string::npos) << bytes.out;
  RunResult checked = run_tavo(d.path(), {"--binary", "--tree=sexp", "--check", "L.GR", "t.txt"});
  EXPECT_EQ(checked.out, bytes.out);
  // A CR that the grammar does not take: rejected only when it is kept.
  write_file(d / "SUMS.GR",
             "LR (NAME (S) TITLE ('n') RULES (S (D (REPEAT)) D ('0123456789\\n' (CHOICE)))"
             " SKIP (NONE))\n");
  write_file(d / "n.txt", "12\r\n");
  EXPECT_EQ(run_tavo(d.path(), {"--check", "SUMS.GR", "n.txt"}).code, 0);
  RunResult r = run_tavo(d.path(), {"--binary", "--check", "SUMS.GR", "n.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find("n.txt:1:3: error:"), 0u) << r.err;
}

}  // namespace
}  // namespace tavo_e2e
