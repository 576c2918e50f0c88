// Phases 0203 and 0204: non terminals, rules, components and terminals as the grammar writes
// them, and the cases where a message is raised again or not at all.
#include <gtest/gtest.h>

#include <string>

#include "lr/lr_fixture.h"
#include "lr/lr_mess.h"

namespace tavo {
namespace {

TEST(GrammarModel, NonTerminalsAreNumberedInByteOrderOfTheirNames) {
  LR_FIXTURE f = lr_fixture_model(
      "LR (TITLE ('t') RULES (b (a B) a ('x') B ('y') _ ('z')) DESCRIBE (B ('one') B ('two') a))",
      203);
  ASSERT_EQ(f.stopped, 0);
  EXPECT_EQ(lr_fixture_nt(f.lr, "B")->nts, 0);
  EXPECT_EQ(lr_fixture_nt(f.lr, "_")->nts, 1);
  EXPECT_EQ(lr_fixture_nt(f.lr, "a")->nts, 2);
  EXPECT_EQ(lr_fixture_nt(f.lr, "b")->nts, 3);
  EXPECT_EQ(f.lr->start_nt, lr_fixture_nt(f.lr, "b"));
  EXPECT_STREQ(lr_fixture_nt(f.lr, "B")->describe, "two");  // the last description wins
  EXPECT_EQ(lr_fixture_nt(f.lr, "a")->describe, nullptr);   // no sub-item
}

TEST(GrammarModel, PropertySectionsSetTheImpliedBits) {
  LR_FIXTURE f = lr_fixture_model(
      "LR (TITLE ('t') RULES (S (A B C) A ('a') B ('b') C ('c'))"
      " ZERO (A) CHOICE (B) STRING (C) IGNORE (C) SECONDARY (B))",
      203);
  LR_NT* a = lr_fixture_nt(f.lr, "A");
  LR_NT* b = lr_fixture_nt(f.lr, "B");
  LR_NT* c = lr_fixture_nt(f.lr, "C");
  EXPECT_TRUE(a->zero && a->repeat && a->optional && !a->choice);
  EXPECT_TRUE(b->choice && b->repeat && b->secondary && !b->optional);
  EXPECT_TRUE(c->string && c->ignore && c->reduce_action == LR_REDUCE_STRING);
}

TEST(GrammarModel, RulesAreNamedAndGroupedAsWritten) {
  LR_FIXTURE f = lr_fixture_model(
      "LR (TITLE ('t') RULES (S (N M) N (A) (B) M 'x' (A) 'y' (B) A ('a') B ('b')"
      " P 'p' (A) (B) ''(A)) OPTIONAL (P))",
      204);
  ASSERT_EQ(f.stopped, 0);
  LR* lr = f.lr;
  EXPECT_EQ(lr_fixture_rules_by_name(lr, "N"), "N:A | N:B");
  EXPECT_EQ(lr_fixture_rules_by_name(lr, "M"), "x:A | y:B");
  EXPECT_EQ(lr_fixture_rules_by_name(lr, "P"), "p:A | P:B | :A");
  EXPECT_EQ(x_tree_count(&lr_fixture_nt(lr, "M")->rule), 2);
  EXPECT_EQ(x_tree_count(&lr_fixture_nt(lr, "P")->rule), 2);
  EXPECT_EQ(lr->reuse, nullptr);  // returned to the system when the phase ends
}

TEST(GrammarModel, TerminalsBecomeComponentsWithInternedCharacterSets) {
  LR_FIXTURE f = lr_fixture_model(
      "LR (TITLE ('t') RULES (S (A B C D E) A ('ab') B ('b') C ('if' (MIXED sequence))"
      " D ('ab' (NOT CHOICE)) E ('x1' (mixed choice) '' (not))))",
      204);
  ASSERT_EQ(f.stopped, 0);
  LR* lr = f.lr;
  EXPECT_EQ(lr_fixture_rules_by_name(lr, "A"), "A:a b");
  EXPECT_EQ(lr_fixture_rules_by_name(lr, "C"), "C:iI fF");
  // The last component of 'ab' and the only one of 'b' share one text.
  EXPECT_EQ(lr_fixture_rc(lr, 7)->t->value, lr_fixture_rc(lr, 8)->t->value);
  EXPECT_EQ(lr_fixture_rc(lr, 7)->t->position, 1);
  EXPECT_NE(lr_fixture_rc(lr, 7)->t->ts, lr_fixture_rc(lr, 8)->t->ts);
  LR_RC* not_ab = lr_fixture_rc(lr, 11);
  std::string expected;
  for (int b = 1; b < 256; ++b) {
    if (b != 'a' && b != 'b') expected += static_cast<char>(b);
  }
  EXPECT_EQ(std::string(not_ab->t->value), expected);
  EXPECT_TRUE(not_ab->t->ts->not_ && not_ab->t->ts->choice);
  EXPECT_EQ(not_ab->t->position, 0);
  LR_RC* choice = lr_fixture_rc(lr, 12);
  EXPECT_STREQ(choice->t->value, "x1");  // MIXED changes nothing for CHOICE
  EXPECT_EQ(std::string(lr_fixture_rc(lr, 13)->t->value).size(), 255u);  // '' (NOT)
  EXPECT_EQ(lr->RCS, 13);
  EXPECT_TRUE(lr_fixture_rc(lr, 9)->t->ts->sequence);
  EXPECT_EQ(lr_fixture_nt(lr, "E")->rc_ts, 2);
  EXPECT_EQ(lr_fixture_rule(lr, 6)->t, 2);
}

TEST(GrammarModel, MessagesThatRepeatOrDoNotArise) {
  struct Row {
    int line;
    const char* grammar;
    int32_t LR_ERRORS::*counter;
    int32_t count;
  };
  const Row rows[] = {
      // Every component added to a mixed non terminal raises 0018 again.
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('a') (S) ('bc') (S)))", &LR_ERRORS::mixeds, 4},
      // 0020 once per extra use; IGNORE in the section prevents it, the option word does not.
      {__LINE__, "LR (TITLE ('t') RULES (S (A A A) A ('a')))", &LR_ERRORS::reuses, 2},
      {__LINE__, "LR (TITLE ('t') RULES (S (A A) A ('a')) IGNORE (A))", &LR_ERRORS::reuses, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A (IGNORE) A (IGNORE)) A ('a')))", &LR_ERRORS::reuses,
       1},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('a') B (A A)))", &LR_ERRORS::reuses, 1},
      // The per-rule use counts reach the last non terminal in byte order (z).
      {__LINE__, "LR (TITLE ('t') RULES (S (z z) z ('a')))", &LR_ERRORS::reuses, 1},
      // Zero productions: '' alone is one, '' (NOT) is not.
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('' (NOT))))", &LR_ERRORS::zero_productions, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('' (CHOICE))))", &LR_ERRORS::zero_productions, 1},
      {__LINE__, "LR (TITLE ('t') RULES (S (A (ZERO) B (OPTIONAL)) A ('a') B ('b')))",
       &LR_ERRORS::zero_productions, 0},  // S matches text too, so it may be empty
      // Option words fold case; a word that merely begins with one is not one.
      {__LINE__, "LR (TITLE ('t') RULES (S (A (repeat Optional)) A ('a' (Choice)) B ('b')))",
       &LR_ERRORS::non_terminals, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A (REPEATED)) A ('a')))", &LR_ERRORS::non_terminals, 1},
      // An anonymous list among components: a use of the empty name, its items option words.
      {__LINE__, "LR (TITLE ('t') RULES (S ((B REPEAT C) A) A ('a')))", &LR_ERRORS::lhss, 1},
      {__LINE__, "LR (TITLE ('t') RULES (S ((B REPEAT C) A) A ('a')))", &LR_ERRORS::non_terminals,
       2},
      // Undefined names of the property sections are all reported.
      {__LINE__, "LR (TITLE ('t') RULES (S ('s')) OPTIONAL (X Y S Z))", &LR_ERRORS::optionals, 3},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('a')) SECONDARY (S))", &LR_ERRORS::sec_nts, 1},
  };
  for (const Row& row : rows) {
    LR_FIXTURE f = lr_fixture_model(row.grammar, 204);
    EXPECT_EQ(f.lr->errors.*row.counter, row.count) << "row at line " << row.line;
  }
}

// The sections EMPTY and REUSE and zero bytes in terminals, through phase 0205.
TEST(GrammarModel, EmptyReuseAndZeroBytes) {
  struct Row {
    int line;
    const char* grammar;
    int32_t LR_ERRORS::*counter;
    int32_t count;
  };
  const Row rows[] = {
      // REUSE lets a non terminal stand more than once in a rule; EMPTY lets a rule of its own be
      // empty or all optional (the start symbol's too); a zero byte counts in NOT only.
      {__LINE__, "LR (TITLE ('t') RULES (S (A A A) A ('a')) REUSE (A))", &LR_ERRORS::reuses, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A (ZERO)) A ('a')) EMPTY (S))",
       &LR_ERRORS::zero_productions, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) (B) A ('a') B ('') 'none' ()) EMPTY (B))",
       &LR_ERRORS::zero_productions, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) (B) A ('a') B ('') 'none' ()) EMPTY (B))",
       &LR_ERRORS::only_empties, 1},
      // A rule that can only be empty is 0019 where no rule of its non terminal matches text.
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('')))", &LR_ERRORS::zero_productions, 1},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('') ('a')))", &LR_ERRORS::zero_productions, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A B) A (B (OPTIONAL)) B ('')))",
       &LR_ERRORS::zero_productions, 2},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A (B C) B ('b') C ('c')) ZERO (B) OPTIONAL (C))",
       &LR_ERRORS::zero_productions, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A (B (ZERO)) (C) B ('b') C (A)) OPTIONAL (B))",
       &LR_ERRORS::zero_productions, 0},  // C may be empty through A
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('\\0' (CHOICE))))", &LR_ERRORS::nul_terminals,
       1},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('\\0' (CHOICE))))",
       &LR_ERRORS::zero_productions, 0},
      {__LINE__, "LR (TITLE ('t') RULES (S (A) A ('\\x00\\x01' (NOT))))",
       &LR_ERRORS::nul_terminals, 0},
  };
  for (const Row& row : rows) {
    LR_FIXTURE f = lr_fixture_model(row.grammar);
    EXPECT_EQ(f.lr->errors.*row.counter, row.count) << "row at line " << row.line;
  }
}

TEST(GrammarModel, UndefinedNameInAnonymousListPrintsItsOptionWords) {
  LR_FIXTURE f = lr_fixture_model("LR (TITLE ('t') RULES (S (\n(B) A) A ('a')))", 204);
  EXPECT_STREQ(lr_fixture_messages(f.lr, LR_MESS_LHS),
               "Line 2   : 0013 Undefined non terminal ''\n");
  EXPECT_STREQ(lr_fixture_messages(f.lr, LR_MESS_NON_TERMINAL),
               "Line 2   : 0010 Invalid non terminal option 'B' for non terminal ''\n");
}

TEST(GrammarModel, StringOptionWordMarksTheUsedNonTerminal) {
  LR_FIXTURE f = lr_fixture_model("LR (TITLE ('t') RULES (S (A (STRING)) A (B) B ('b')))");
  ASSERT_EQ(f.stopped, 0);
  EXPECT_TRUE(lr_fixture_nt(f.lr, "A")->string);
  EXPECT_EQ(lr_fixture_nt(f.lr, "A")->reduce_action, LR_REDUCE_STRING);
  EXPECT_EQ(lr_fixture_nt(f.lr, "B")->reduce_action, LR_REDUCE_SUBSTR);
  EXPECT_EQ(lr_fixture_nt(f.lr, "B")->set_substr, lr_fixture_nt(f.lr, "A"));
}

TEST(StringReductions, SubstringsSpreadInPassesAndStopAfterAPassWithAnError) {
  LR_FIXTURE f =
      lr_fixture_model("LR (TITLE ('t') RULES (S (Z) Z (Y) Y (X) X (W) W ('w')) STRING (Z))");
  ASSERT_EQ(f.stopped, 0);
  for (const char* pair : {"YZ", "XY", "WX"}) {
    const char n[2] = {pair[0], 0}, by[2] = {pair[1], 0};
    EXPECT_EQ(lr_fixture_nt(f.lr, n)->reduce_action, LR_REDUCE_SUBSTR) << n;
    EXPECT_EQ(lr_fixture_nt(f.lr, n)->set_substr, lr_fixture_nt(f.lr, by)) << n;
  }

  // Y's pass finds A, a string: X, made a substring in that pass, is not searched any more.
  f = lr_fixture_model("LR (TITLE ('t') RULES (S (Z A) Z (Y) Y (X A) X (A) A ('a')) STRING (Z A))");
  EXPECT_EQ(f.stopped, 205);
  EXPECT_EQ(f.lr->errors.substr_strs, 1);
  EXPECT_STREQ(lr_fixture_messages(f.lr, LR_MESS_SUBSTR_STR),
               "Line 1   : 0015 Substring 'Y' over string 'A' in rule 'Y(3)'\n");
  EXPECT_EQ(lr_fixture_nt(f.lr, "X")->reduce_action, LR_REDUCE_SUBSTR);
}

TEST(StringReductions, NormalUseMakesImplicitStringsAndSeesSubstrings) {
  LR_FIXTURE f =
      lr_fixture_model("LR (TITLE ('t') RULES (S (A B) A ('a') B (C) C (D) D ('d')) STRING (B))");
  ASSERT_EQ(f.stopped, 0);
  EXPECT_EQ(lr_fixture_nt(f.lr, "A")->reduce_action, LR_REDUCE_STRING);  // by use
  EXPECT_EQ(lr_fixture_nt(f.lr, "C")->reduce_action, LR_REDUCE_SUBSTR);
  EXPECT_EQ(lr_fixture_nt(f.lr, "D")->reduce_action, LR_REDUCE_SUBSTR);

  // A normal non terminal that uses what a string also uses.
  f = lr_fixture_model("LR (TITLE ('t') RULES (S (A B) A (C) B ('b') C ('c')\n N (C)) STRING (A))");
  EXPECT_EQ(f.stopped, 205);
  EXPECT_EQ(f.lr->errors.normal_substrs, 1);
  EXPECT_EQ(f.lr->errors.rhss, 1);  // N
}

}  // namespace
}  // namespace tavo
