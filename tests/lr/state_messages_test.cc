// Messages of the state phases: one small grammar per message, its count, the line and the
// values printed, and the fields of the record.
#include <gtest/gtest.h>

#include <string>

#include "lr/lr_mess.h"
#include "lr/state_dump.h"

namespace tavo {
namespace {

// 0017: two rules of A with the same text end in one state; the state keeps the first rule.
constexpr const char* kReduceReduce =
    "LR (TITLE ('t') RULES (\n"
    "S (A)\n"
    "A ('x')\n"
    "  ('x')\n"
    "))\n";

// 0025 (and 0017): A and B end in one state; after the reduction the uncovered state 0 would
// go on over A or over B.
constexpr const char* kDoubleExit =
    "LR (TITLE ('t') RULES (\n"
    "S (A)\n"
    "  (B)\n"
    "A ('x')\n"
    "B ('x')\n"
    "))\n";

// 0022 and 0023: X reached from state 0 with and without IGNORE and SECONDARY.
constexpr const char* kOptionConflicts =
    "LR (TITLE ('t') RULES (\n"
    "S (X (IGNORE SECONDARY))\n"
    "  (X Y)\n"
    "X ('x')\n"
    "Y ('y')\n"
    "))\n";

// 0022 with the option on the component met second.
constexpr const char* kIgnoreSecond =
    "LR (TITLE ('t') RULES (\n"
    "S (X)\n"
    "  (X (IGNORE) Y)\n"
    "X ('x')\n"
    "Y ('y')\n"
    "))\n";

// 0024: state 7 (after the repeated X from state 2) gets the kernel item X . Z through its own
// closure, after its kernel was advanced, so it has no action over Z. State 14 (after the
// repeated X from state 3) has that item from its creator and is identified with 7: the kernel
// replay and then the closure replay look for Z in state 7.
constexpr const char* kNoNextState =
    "LR (TITLE ('t') RULES (\n"
    "S (P M)\n"
    "  (Q T)\n"
    "T (M)\n"
    "  (N)\n"
    "M (X (REPEAT) N)\n"
    "N (X Z)\n"
    "P ('p')\n"
    "Q ('q')\n"
    "X ('x')\n"
    "Z ('z')\n"
    "))\n";

// 0026: the set abc meets A's step over a with a, and misses it with b and c.
constexpr const char* kOverlap =
    "LR (TITLE ('t') RULES (\n"
    "S (A)\n"
    "  (B)\n"
    "A ('a')\n"
    "B ('abc' (CHOICE) 'z')\n"
    "))\n";

// 0115 beside 0026: the letters of a name meet the first letter of the keyword if.
constexpr const char* kKeywordOverlap =
    "LR (TITLE ('t') RULES (\n"
    "S (IF)\n"
    "  (NAME)\n"
    "IF ('if')\n"
    "NAME (LETTER (REPEAT))\n"
    "LETTER ('abcdefghijklmnopqrstuvwxyz' (CHOICE))\n"
    "))\n";

// 0027: after A, state 2 only goes on over X, whose one rule begins with X itself.
constexpr const char* kNoShiftReduce =
    "LR (TITLE ('t') RULES (\n"
    "S (A X)\n"
    "X (X A)\n"
    "A ('a')\n"
    "))\n";

// 0111: state 3 reduces N = P (after which state 2 reads R = a) and reads Q = a itself.
constexpr const char* kReduceShift =
    "LR (TITLE ('t') RULES (\n"
    "S (N R)\n"
    "N (P)\n"
    "  (P Q)\n"
    "P ('p')\n"
    "Q ('a')\n"
    "R ('a')\n"
    "))\n";

struct MessageRow {
  int line;
  const char* grammar;
  int32_t mess;
  int32_t (*count)(const LR*);
  int32_t n;
  const char* printed;
};

const MessageRow kMessages[] = {
    {__LINE__, kReduceReduce, LR_MESS_REDUCE, [](const LR* l) { return l->errors.reduces; }, 1,
     "Line 3   : 0017 Reduce 'A(2)' reduce 'A(3)' at state 3\n"},
    {__LINE__, kDoubleExit, LR_MESS_DOUBLED, [](const LR* l) { return l->errors.doubled.count; }, 1,
     "Line 3   : 0025 Double exit from state 0 on non terminal 'B'\n"},
    {__LINE__, kDoubleExit, LR_MESS_REDUCE, [](const LR* l) { return l->errors.reduces; }, 1,
     "Line 4   : 0017 Reduce 'A(3)' reduce 'B(4)' at state 4\n"},
    {__LINE__, kOptionConflicts, LR_MESS_IGNORE_CONFLICT,
     [](const LR* l) { return l->errors.ignore_conflict.count; }, 1,
     "Line 3   : 0022 'Ignore' in definition of non terminal 'X' in rule 'S(1)' conflicts with "
     "'No Ignore' in rule 'S(2)'\n"},
    {__LINE__, kOptionConflicts, LR_MESS_SECOND_CONFLICT,
     [](const LR* l) { return l->errors.second_conflict.count; }, 1,
     "Line 3   : 0023 'Secondary' in definition of non terminal 'X' in rule 'S(1)' conflicts "
     "with 'Not Secondary' in rule 'S(2)'\n"},
    {__LINE__, kIgnoreSecond, LR_MESS_IGNORE_CONFLICT,
     [](const LR* l) { return l->errors.ignore_conflict.count; }, 1,
     "Line 3   : 0022 'Ignore' in definition of non terminal 'X' in rule 'S(2)' conflicts with "
     "'No Ignore' in rule 'S(1)'\n"},
    {__LINE__, kNoNextState, LR_MESS_FINAL, [](const LR* l) { return l->errors.final.count; }, 2,
     "Line 7   : 0024 Unable to locate next state from state 14 on 'Z(10)' in rule 'N(6)'\n"},
    {__LINE__, kOverlap, LR_MESS_OVERLAP, [](const LR* l) { return l->errors.overlap.count; }, 1,
     "Line 5   : 0026 Terminal symbol overlap on 'abc(4)' in rule 'B(4)' which affects state "
     "0\n"},
    {__LINE__, kKeywordOverlap, LR_MESS_WORDS_HINT, [](const LR* l) { return l->errors.words_hints; },
     1,
     "Line 4   : 0115 Keyword 'if' of 'IF' meets the characters of 'LETTER': a WORDS section, such "
     "as WORDS ('abc...XYZ_0123456789' NAME), makes keywords whole words and keeps them out of "
     "names\n"},
    {__LINE__, kOverlap, LR_MESS_WORDS_HINT, [](const LR* l) { return l->errors.words_hints; }, 0,
     ""},
    {__LINE__, kNoShiftReduce, LR_MESS_NO_SHIFT_REDUCE,
     [](const LR* l) { return l->errors.no_shift_reduces; }, 1,
     "Line 2   : 0027 State 2 contains neither shift nor reduce (rule component 'X(2)')\n"},
    {__LINE__, kReduceShift, LR_MESS_REDUCE_SHIFT,
     [](const LR* l) { return l->errors.reduce_shift.count; }, 1,
     "Line 3   : 0111 Reduce-shift conflict from state 3, shift text 'a' or reduce by "
     "'N(2)'\n"},
};

TEST(StateMessages, EachGrammarRecordsItsMessage) {
  for (const MessageRow& r : kMessages) {
    SCOPED_TRACE(r.line);
    LR_TEST_MACHINE t = lr_test_machine(r.grammar);
    ASSERT_NE(t.lr, nullptr);
    EXPECT_EQ(r.count(t.lr), r.n);
    EXPECT_STREQ(lr_fixture_messages(t.lr, r.mess), r.printed);
  }
}

// Only the messages of the row's grammar are recorded: the grammars differ in nothing else.
TEST(StateMessages, CleanGrammarsRecordNothing) {
  const char* clean[] = {
      "LR (TITLE ('t') RULES (S (A) (B) A ('x') B ('y')))",
      "LR (TITLE ('t') RULES (S (X (IGNORE)) (X (IGNORE) Y) X ('x') Y ('y')))",
      "LR (TITLE ('t') RULES (S (A) (B) A ('a') B ('ab' (CHOICE) 'z')))",
  };
  for (const char* g : clean) {
    SCOPED_TRACE(g);
    LR_TEST_MACHINE t = lr_test_machine(g);
    EXPECT_EQ(lr_error_count(t.lr), 0);
    EXPECT_EQ(t.lr->errors.info, 0);
    EXPECT_EQ(lr_test_records(t.lr).size(), 0u);
  }
}

TEST(StateMessages, ReduceReduceKeepsTheFirstRule) {
  LR_TEST_MACHINE t = lr_test_machine(kReduceReduce, 206);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]->reduce1, t.s(3));
  EXPECT_EQ(rec[0]->reduce2, lr_fixture_rule(lr, 3));
  EXPECT_EQ(rec[0]->line_number, 3);
  EXPECT_EQ(t.s(3)->reduce, lr_fixture_rule(lr, 2));
  EXPECT_EQ(t.s(3)->error, 1u);
  EXPECT_EQ(lr->errors.doubled.count, 0);  // the same action follows both reductions
}

TEST(StateMessages, DoubleExitKeepsTheFirstTarget) {
  LR_TEST_MACHINE t = lr_test_machine(kDoubleExit, 206);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 2u);
  LR_A* overA = lr_fixture_action(lr, t.s(0), "A");
  LR_A* overB = lr_fixture_action(lr, t.s(0), "B");
  EXPECT_EQ(rec[0]->doubled.action1, overB);  // the new one
  EXPECT_EQ(rec[0]->doubled.action2, overA);  // the one in the tree
  EXPECT_EQ(rec[1]->reduce1, t.s(4));
  EXPECT_EQ(x_tree_get_int<LR_A>(t.s(4)->REACTION, 0), overA);
  EXPECT_EQ(overB->k, 0u);  // never entered
}

TEST(StateMessages, OptionConflictsRecordIgnoreFirst) {
  LR_TEST_MACHINE t = lr_test_machine(kOptionConflicts, 206);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 2u);
  LR_RC* on = lr_fixture_rc(lr, 1);
  LR_RC* off = lr_fixture_rc(lr, 2);
  EXPECT_EQ(rec[0]->ignore_conflict.on, on);
  EXPECT_EQ(rec[0]->ignore_conflict.off, off);
  EXPECT_EQ(rec[0]->second_conflict.on, nullptr);
  EXPECT_EQ(rec[1]->second_conflict.on, on);
  EXPECT_EQ(rec[1]->second_conflict.off, off);
  EXPECT_EQ(rec[1]->line_number, 3);
  // The first component fixed the action: its chain is in the secondary table.
  EXPECT_EQ(t.s(0)->t[0], nullptr);
  EXPECT_NE(t.s(0)->t[1], nullptr);
}

TEST(StateMessages, NoNextStateFillsItsFieldsOnceAndCountsEveryTime) {
  LR_TEST_MACHINE t = lr_test_machine(kNoNextState, 206);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0]->final.rc, lr_fixture_rc(lr, 10));
  EXPECT_EQ(rec[0]->final.from, t.s(14));
  EXPECT_EQ(rec[0]->line_number, 7);
  // The closure replay misses Z again, from state 7: counted, with the line only.
  EXPECT_EQ(rec[1]->final.rc, nullptr);
  EXPECT_EQ(rec[1]->final.from, nullptr);
  EXPECT_EQ(rec[1]->line_number, 7);
  EXPECT_EQ(t.s(14)->identify, t.s(7));
  EXPECT_EQ(lr->ISTATES, 1);
}

TEST(StateMessages, OverlapFollowsTheSharedStep) {
  LR_TEST_MACHINE t = lr_test_machine(kOverlap, 206);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]->overlap.rc, lr_fixture_rc(lr, 4));
  EXPECT_EQ(rec[0]->overlap.s, t.s(0));
  EXPECT_EQ(t.s(0)->error, 1u);
  EXPECT_EQ(lr_test_dump_state(t.s(0)), "0 C nt{A:2 B:3 S:1} t0{a:4}");
  EXPECT_EQ(lr_test_dump_state(t.s(4)), "4 R3 t0{z:5} re{0:2}");
}

TEST(StateMessages, NoShiftReduceNamesTheRootAction) {
  LR_TEST_MACHINE t = lr_test_machine(kNoShiftReduce);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]->no_shift_reduce, t.s(2));
  EXPECT_EQ(lr_error_count(lr), 1);  // severe
}

TEST(StateMessages, ReduceShiftMarksTheThreeStates) {
  LR_TEST_MACHINE t = lr_test_machine(kReduceShift);
  LR* lr = t.lr;
  std::vector<LR_ERROR*> rec = lr_test_records(lr);
  ASSERT_EQ(rec.size(), 1u);
  LR_A* overN = lr_fixture_action(lr, t.s(0), "N");
  EXPECT_EQ(rec[0]->reduce_shift.state, t.s(3));
  EXPECT_EQ(rec[0]->reduce_shift.action, overN);
  EXPECT_STREQ(rec[0]->reduce_shift.text, "a");
  EXPECT_EQ(t.s(3)->error, 1u);
  EXPECT_EQ(t.s(2)->error, 1u);
  EXPECT_EQ(t.s(0)->error, 1u);
  EXPECT_EQ(lr_error_count(lr), 0);  // informational
  EXPECT_EQ(lr->errors.info, 1);
}

// The reduce-shift search walks both tries in step: the text grows while neither side
// reduces; a record or a side that reduces alone ends the level, and the level above goes on
// with its next character.
TEST(StateMessages, ReduceShiftSearchFollowsBothTries) {
  struct Row {
    int line;
    const char* q;
    const char* r;
    const char* texts;
  } rows[] = {
      {__LINE__, "'a'", "'a'", "a"},
      {__LINE__, "'ab'", "'ab'", "ab"},
      {__LINE__, "'a'", "'ab'", ""},
      {__LINE__, "'ab' (CHOICE)", "'abc' (CHOICE)", "a"},
      {__LINE__, "'aa') ('ba'", "'aa') ('ba'", "aa ba"},
      {__LINE__, "'ab' (CHOICE) 'c'", "'ab' (CHOICE) 'cd'", ""},
      {__LINE__, "'x'", "'y'", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::string g = std::string("LR (TITLE ('t') RULES (S (N R) N (P) (P Q) P ('p') Q (") + row.q +
                    ") R (" + row.r + ")))";
    LR_TEST_MACHINE t = lr_test_machine(g.c_str());
    std::string texts;
    for (LR_ERROR* e : lr_test_records(t.lr)) {
      if (!e->reduce_shift.text) continue;
      if (!texts.empty()) texts += " ";
      texts += e->reduce_shift.text;
    }
    EXPECT_EQ(texts, row.texts);
  }
}

// A reduction over a string is never searched: with N a string, the conflict of N = P in state
// 3 goes unreported.
TEST(StateMessages, ReductionsOverStringsAreNotSearched) {
  LR_TEST_MACHINE t = lr_test_machine(
      "LR (TITLE ('t') RULES (\n"
      "S (N R)\n"
      "N (P)\n"
      "  (P Q)\n"
      "P ('p')\n"
      "Q ('a')\n"
      "R ('a')\n"
      ")\n"
      "STRING (N))\n");
  EXPECT_EQ(t.lr->errors.reduce_shift.count, 0);
}

}  // namespace
}  // namespace tavo
