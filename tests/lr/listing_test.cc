// The listing (".LR"): golden listings of a small grammar with its whole state machine and of
// failing grammars, and the rules for which states are shown.
#include <gtest/gtest.h>

#include <string>

#include "lr/lr.h"
#include "lr/lr_print.h"
#include "lr/lr_state.h"
#include "lr/open_util.h"
#include "support/u.h"

namespace {

using tavo_test::compile;
using tavo_test::count_of;
using tavo_test::golden;
using tavo_test::read_file;
using tavo_test::ScratchDir;

// Each case: a grammar file, the caller's name, the expected listing; all under golden/.
struct GoldenCase {
  int line;
  const char* grammar;
  const char* name;
  const char* listing;
  int severe;  // expected errors.severe
};

TEST(Listing, GoldenListings) {
  const GoldenCase cases[] = {
      // S = A B, A = x, B = y: every section, the six states with their actions, chains,
      // reductions and kernels, then the source dump.
      {__LINE__, "ab/AB.GR", "AB", "ab/AB.LR", 0},
      // The sums grammar (a comment line, rule names, an optional copy, repeats, strings and
      // substrings): identified states gone from the list, loop reactions with push 0.
      {__LINE__, "sums/SUMS.GR", "X", "sums/SUMS.LR", 0},
      // An empty text: RULES and TITLE missing, "Untitled", no model sections.
      {__LINE__, "empty/EMPTY.GR", "EMPTY", "empty/EMPTY.LR", 1},
      // The three reader errors: a list left open, a stray ")", a string never closed.
      {__LINE__, "syntax/BAD.GR", "BAD", "syntax/BAD.LR", 1},
      // A SKIP section: its block between the messages and the non terminals, texts quoted as
      // the grammar writes them (a hexadecimal digit after a \x escape escaped too).
      {__LINE__, "skip/SKIPAB.GR", "SKIPAB", "skip/SKIPAB.LR", 0},
      // A faulty SKIP section: its messages, and the block with what is still understood.
      {__LINE__, "skip/BADSKIP.GR", "BADSKIP", "skip/BADSKIP.LR", 2},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.line);
    ScratchDir dir;
    std::string text = read_file(golden(c.grammar));
    tavo::u_strip_comments(text.data());  // as the driver hands the text over
    auto lr = compile(c.name, text);
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->errors.severe, c.severe);
    std::string listing = std::string(lr->name) + ".LR";
    EXPECT_EQ(read_file(dir.file(listing)), read_file(golden(c.listing)));
  }
}

TEST(Listing, StoppedInRuleComponentsShowsModelButNoStates) {
  ScratchDir dir;
  auto lr = compile("U", "LR (NAME (U) TITLE ('t') RULES (S (A) A (B) ))");
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.severe, 1);
  EXPECT_EQ(lr->start_state, nullptr);
  std::string l = read_file(dir.file("U.LR"));
  EXPECT_NE(l.find("Severe errors\nLine 1   : 0013 Undefined non terminal 'B'\n"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("\nNon Terminals: Total of 2"), std::string::npos);
  EXPECT_NE(l.find("\nRules: Total of 2\n"), std::string::npos);
  EXPECT_EQ(l.find("States:"), std::string::npos);
  EXPECT_EQ(l.find("Informational messages"), std::string::npos);
}

// Messages are listed by kind in the fixed walk order, not in the order they were recorded.
TEST(Listing, MessagesInWalkOrder) {
  struct Case {
    int line;
    const char* text;
    const char* block;  // expected run of message lines
  };
  const Case cases[] = {
      // 0020 is recorded before 0013 (A repeated, then B undefined)
      {__LINE__, "LR (TITLE ('t') RULES (S (A A B) A ('a')))",
       "\nSevere errors\nLine 1   : 0013 Undefined non terminal 'B'\n"
       "Line 1   : 0020 Re-use of non terminal 'A' in rule 'S(1)'\n\nNon Terminals:"},
      // 0110 is recorded (phase 0204) before 0102 (phase 0205)
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A 'x' ('a') 'x' ('b') U ('u')) PRINT)",
       "\nInformational messages\nLine 1   : 0102 Unused non terminal 'U'\n"
       "Line 1   : 0110 Duplicate rule name 'x' within non terminal 'A'\n\nNon Terminals:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScratchDir dir;
    auto lr = compile("M", c.text);
    ASSERT_NE(lr, nullptr);
    std::string l = read_file(dir.file("M.LR"));
    EXPECT_NE(l.find(c.block), std::string::npos) << l;
  }
}

TEST(Listing, InformationalOnlyListsAllSections) {
  ScratchDir dir;
  auto lr = compile("I", "LR (TITLE ('t') RULES (S ('a')) ZERO (Q) PRINT)");
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.severe, 0);
  EXPECT_EQ(lr->errors.info, 1);
  std::string l = read_file(dir.file("I.LR"));
  EXPECT_EQ(l.find("Severe errors"), std::string::npos);
  EXPECT_NE(l.find("\nLR Parser: I - t\nInformational messages\n"
                   "Line 1   : 0106 Undefined zero 'Q'\n\nNon Terminals: Total of 1"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("\n\nStates: Total of "), std::string::npos);
  EXPECT_NE(l.find("\n\nParse structure\n"), std::string::npos);
}

TEST(Listing, NonTerminalAttributesAndComponentOptions) {
  ScratchDir dir;
  // Upper case sorts before lower case; NOT prints the whole character set.
  auto lr = compile("P",
                    "LR (TITLE ('t') RULES (s (B (REPEAT OPTIONAL) a) B (c) c ('x' (NOT)) a ('a'))"
                    " CHOICE (B) SECONDARY (c) STRING (a) IGNORE (B) PRINT)");
  ASSERT_NE(lr, nullptr);
  std::string l = read_file(dir.file("P.LR"));
  std::string nots;
  for (int ch = 1; ch < 256; ++ch) {
    if (ch != 'x') nots += static_cast<char>(ch);
  }
  EXPECT_NE(l.find("\nB                Normal  Repeat  Choice\n"), std::string::npos) << l;
  EXPECT_NE(l.find("\na                String  String\n"), std::string::npos) << l;
  EXPECT_NE(l.find("\nc                String  Secondary\n"), std::string::npos) << l;
  EXPECT_NE(l.find("  B(1 ROI)  a(2)"), std::string::npos) << l;
  EXPECT_NE(l.find("  c(3 S)"), std::string::npos) << l;
  EXPECT_NE(l.find("  " + nots + "(4)"), std::string::npos);
}

// Terminal tables: the characters of one target on one line, the secondary table numbered 1.
TEST(Listing, TerminalTablesGroupedByTarget) {
  ScratchDir dir;
  auto lr = compile(
      "T", "LR (TITLE ('t') RULES (S (A W) A ('cab' (CHOICE)) W ('b')) SECONDARY (W) PRINT)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string l = read_file(dir.file("T.LR"));
  EXPECT_NE(l.find("\n\nState        0 EXPANDED\n  Non terminals\n    A(2)    S(1)\n"
                   "  Terminals 0\n         3 abc\n\nState "),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("\n\nState        2 EXPANDED\n  Non terminals\n    W(4)\n"
                   "  Terminals 1\n         5 b\n\nExpand rule components:  A(1)\n"),
            std::string::npos)
      << l;
}

// A grammar with a long chain first (well over 999 states without conflicts), then a
// reduce-shift conflict on "a" in states created after the chain.
std::string long_chain_grammar() {
  return "LR (TITLE ('t') RULES (S (X L Q) X ('" + std::string(1200, 'b') +
         "') L (A) (A P) A ('a') P ('a') Q ('a')) PRINT)";
}

TEST(Listing, AtMost999StatesWithoutConflictsButEveryConflictState) {
  ScratchDir dir;
  auto lr = compile("C", long_chain_grammar());
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.severe, 0);
  ASSERT_GE(lr->errors.reduce_shift.count, 1);
  std::string l = read_file(dir.file("C.LR"));
  int survivors = lr->STATES - lr->eS;
  ASSERT_GT(survivors, 1200);
  EXPECT_NE(l.find("\n\nStates: Total of " + std::to_string(survivors) + "\nStart state: 0"),
            std::string::npos);
  int errors = 0;
  for (tavo::LR_S* s : tavo::x_list_items<tavo::LR_S>(&lr->STATE)) {
    if (s->error) {
      ++errors;
      EXPECT_NE(l.find("\n\nState " + std::string(8 - std::to_string(s->states).size(), ' ') +
                       std::to_string(s->states)),
                std::string::npos)
          << s->states;
    }
  }
  ASSERT_GE(errors, 2);
  EXPECT_EQ(count_of(l, "\n\nState "), 999 + errors);
  EXPECT_NE(l.find("Reduce-shift conflict"), std::string::npos);
}

TEST(Listing, UnwritableListingLeavesNoTraceAndCompileGoesOn) {
  ScratchDir dir;
  tavo_test::write_file(dir.file("plain"), "x");
  auto lr = compile("W", "LR (TITLE ('t') RULES (S ('a')) PRINT ('" + dir.file("plain/W.LR") +
                             "') SAVE ('" + dir.file("W.LRS") + "'))");
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->errors.severe, 0);
  EXPECT_TRUE(tavo_test::file_exists(dir.file("W.LRS")));
  EXPECT_EQ(tavo_test::dir_names(dir.path()), (std::set<std::string>{"W.LRS", "plain"}));
}

}  // namespace
