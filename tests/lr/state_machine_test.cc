// State expansion: the machine built from small grammars, state by state.
#include <gtest/gtest.h>

#include <string>

#include "lr/state_dump.h"
#include "test_grammars.h"

namespace tavo {
namespace {

using test_grammars::kWorked;

TEST(StateMachine, WorkedExampleStateByState) {
  LR_TEST_MACHINE t = lr_test_machine(kWorked, 206);
  LR* lr = t.lr;
  ASSERT_NE(lr, nullptr);
  // Rules 1 S, 2 A, 3 B, 4 the start rule; components 1 A, 2 B, 3 x, 4 y, 5 the start one.
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 S:1} t0{x:3}\n"
            "1 C\n"
            "2 C nt{B:4} t0{y:5} k{1}\n"
            "3 R2 re{0:2}\n"
            "4 C R1 re{0:1} k{2}\n"
            "5 R3 re{2:4}\n");
  EXPECT_EQ(lr->start_state, t.s(0));
  EXPECT_EQ(lr->end_state, t.s(1));
  EXPECT_EQ(lr->STATES, 6);
  EXPECT_EQ(lr->ACTIONS, 3);  // S, A and B; both chain actions gave their numbers back
  EXPECT_EQ(lr->ACTIONS_NT, 3);
  EXPECT_EQ(lr->ACTIONS_T, 2);
  EXPECT_EQ(lr->nBUNDLES, 2);
  EXPECT_EQ(lr->ISTATES, 0);
  EXPECT_EQ(lr->mc, nullptr);
  EXPECT_EQ(lr->BUNDLES.td, nullptr);

  // The start rule: next rule number, named after the start symbol, one component, in no
  // non terminal's list.
  LR_R* start = lr_fixture_rule(lr, 4);
  ASSERT_NE(start, nullptr);
  EXPECT_STREQ(start->rule_name, "S");
  EXPECT_EQ(start->nt, 1);
  EXPECT_EQ(start->r.u, nullptr);
  LR_RC* src = x_data<LR_RC>(start->RC.f);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->rcs, 5);
  EXPECT_EQ(src->nt, lr_fixture_nt(lr, "S"));
  EXPECT_EQ(src->line_number, 2);

  // The listed actions, in creation order.
  struct Row {
    int line;
    int32_t actions, from, to;
    const char* name;
    int32_t rcs;
  } rows[] = {
      {__LINE__, 1, 0, 1, "S", 5},
      {__LINE__, 2, 0, 2, "A", 1},
      {__LINE__, 3, 2, 4, "B", 2},
  };
  LR_A* a = x_data<LR_A>(lr->LR_A.f);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->actions, r.actions);
    EXPECT_EQ(a->from->states, r.from);
    EXPECT_EQ(a->to->states, r.to);
    EXPECT_STREQ(a->rc->nt->name, r.name);
    EXPECT_EQ(a->rc->rcs, r.rcs);
    EXPECT_EQ(a->push, 1u);
    EXPECT_EQ(a->repeat, 0u);
    a = x_data<LR_A>(a->lr_a.n);
  }
  EXPECT_EQ(a, nullptr);

  // Reactions: keyed by the state the completing action leaves from; k holds the key.
  LR_A* r3 = x_tree_get_int<LR_A>(t.s(3)->REACTION, 0);
  ASSERT_NE(r3, nullptr);
  EXPECT_STREQ(r3->rc->nt->name, "A");
  EXPECT_EQ(r3->k, 0u);
  LR_A* r5 = x_tree_get_int<LR_A>(t.s(5)->REACTION, 2);
  ASSERT_NE(r5, nullptr);
  EXPECT_STREQ(r5->rc->nt->name, "B");
  EXPECT_EQ(r5->k, 2u);
  EXPECT_EQ(t.s(4)->reduce, lr_fixture_rule(lr, 1));

  // The chain steps: actions over the terminal components, keyed by the terminal's text, on no
  // list.
  LR_At* x = x_tree_get_int<LR_At>(t.s(0)->t[0], 'x');
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->k, static_cast<uintptr_t>('x'));
  EXPECT_EQ(x->action->rc->rcs, 3);
  EXPECT_STREQ(x_tree_key_text(&x->action->action), "x");
  EXPECT_EQ(x->action->from, t.s(0));
  EXPECT_EQ(x->action->actions, 3);
  EXPECT_EQ(x->action->lr_a.u, nullptr);
}

TEST(StateMachine, WorkedExampleSurvivesReductionAndPruningWhole) {
  LR_TEST_MACHINE t = lr_test_machine(kWorked);
  LR* lr = t.lr;
  EXPECT_EQ(lr->eS, 0);
  EXPECT_EQ(lr->eA, 0);
  EXPECT_EQ(lr->eAt, 0);
  EXPECT_EQ(lr_error_count(lr), 0);
  EXPECT_EQ(lr->errors.reduce_shift.count, 0);
  for (LR_S* s : t.all) EXPECT_EQ(s->required, 1u) << s->states;
}

// Two states with the kernel {P of N = P Q}: one after A, one after B. The second is identified
// with the first, and the reduction of N is replayed onto the first one's path with the goto of
// the second context.
constexpr const char* kTwoPaths =
    "LR (RULES (\n"
    "S (A N)\n"
    "  (B N)\n"
    "N (P Q)\n"
    "A ('a')\n"
    "B ('b')\n"
    "P ('p')\n"
    "Q ('q')\n"
    "))\n";

TEST(StateMachine, EqualKernelsOverDifferentPathsBecomeOneState) {
  LR_TEST_MACHINE t = lr_test_machine(kTwoPaths, 206);
  LR* lr = t.lr;
  // Rules 1 S=A N, 2 S=B N, 3 N=P Q, 4 A, 5 B, 6 P, 7 Q; components 1 A, 2 N, 3 B, 4 N, 5 P,
  // 6 Q, 7 a, 8 b, 9 p, 10 q.
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 B:3 S:1} t0{a:4 b:5}\n"
            "1 C\n"
            "2 C nt{N:6 P:7} t0{p:8} k{1}\n"
            "3 C nt{N:11 P:12} t0{p:13} k{3}\n"
            "4 R4 re{0:2}\n"
            "5 R5 re{0:3}\n"
            "6 C R1 re{0:1} k{2}\n"
            "7 C nt{Q:9} t0{q:10} k{5}\n"
            "8 R6 re{2:7}\n"
            "9 C R3 re{2:6 3:11} k{6}\n"
            "10 R7 re{7:9}\n"
            "11 C R2 re{0:1} k{4}\n"
            "12 =7\n"
            "13 R6 re{3:12}\n");
  EXPECT_EQ(lr->ISTATES, 1);
  LR_A* replayed = x_tree_get_int<LR_A>(t.s(9)->REACTION, 3);
  ASSERT_NE(replayed, nullptr);
  EXPECT_EQ(replayed->from, t.s(3));
  EXPECT_EQ(replayed->k, 3u);

  lr_reduce_states(lr);
  lr_remove_states(lr);
  // State 12 is gone; the action into it and the reaction of 13 now lead to its identity.
  EXPECT_EQ(lr->eS, 1);
  EXPECT_EQ(lr->eA, 0);
  EXPECT_EQ(lr->eAt, 0);
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 B:3 S:1} t0{a:4 b:5}\n"
            "1 C\n"
            "2 C nt{N:6 P:7} t0{p:8} k{1}\n"
            "3 C nt{N:11 P:7} t0{p:13} k{3}\n"
            "4 R4 re{0:2}\n"
            "5 R5 re{0:3}\n"
            "6 C R1 re{0:1} k{2}\n"
            "7 C nt{Q:9} t0{q:10} k{5}\n"
            "8 R6 re{2:7}\n"
            "9 C R3 re{2:6 3:11} k{6}\n"
            "10 R7 re{7:9}\n"
            "11 C R2 re{0:1} k{4}\n"
            "13 R6 re{3:7}\n");
  EXPECT_EQ(lr->STATES - lr->eS, 13);
  EXPECT_EQ(lr_error_count(lr), 0);
}

// A repeated non terminal: the action into it enters a state that loops over the same name
// without pushing, and whose closure holds the repeated non terminal's rules again.
TEST(StateMachine, RepeatedNonTerminalEntersAndLoops) {
  LR_TEST_MACHINE t = lr_test_machine(
      "LR (RULES (\n"
      "S (X (REPEAT))\n"
      "X ('x')\n"
      "))\n",
      206);
  LR* lr = t.lr;
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{S:1 X:2} t0{x:3}\n"
            "1 C\n"
            "2 C R1 nt{X:2*} t0{x:4} re{0:1} k{1}\n"
            "3 R2 re{0:2}\n"
            "4 R2 re{2:2}\n");
  LR_A* entry = lr_fixture_action(lr, t.s(0), "X");
  LR_A* loop = lr_fixture_action(lr, t.s(2), "X");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(entry->repeat, 1u);
  EXPECT_EQ(entry->push, 1u);
  EXPECT_EQ(loop->repeat, 2u);
  EXPECT_EQ(loop->push, 0u);
  EXPECT_EQ(loop->from, t.s(2));
  EXPECT_EQ(loop->to, t.s(2));
  EXPECT_EQ(loop->rc, entry->rc);
  EXPECT_EQ(loop->actions, entry->actions + 1);
  EXPECT_EQ(lr->ACTIONS_NT, 3);
}

// Chains from one state share their common prefix; the first differing character branches.
TEST(StateMachine, ChainsShareTheirCommonPrefix) {
  LR_TEST_MACHINE t = lr_test_machine(
      "LR (RULES (\n"
      "S (A) (B)\n"
      "A ('ab')\n"
      "B ('ac')\n"
      "))\n",
      206);
  LR* lr = t.lr;
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 B:3 S:1} t0{a:4}\n"
            "1 C\n"
            "2 C R1 re{0:1} k{1}\n"
            "3 C R2 re{0:1} k{2}\n"
            "4 t0{b:5 c:6}\n"
            "5 R3 re{0:2}\n"
            "6 R4 re{0:3}\n");
  EXPECT_EQ(lr->ACTIONS_T, 3);
  EXPECT_EQ(lr->ACTIONS, 3);
}

// Character sets: one step for all characters of a set; a set that meets an existing step with
// one character more follows that step (the extra character gets no transition); SECONDARY puts
// the chain into the second table.
TEST(StateMachine, SetsShareOneStepAndSecondaryUsesTheSecondTable) {
  LR_TEST_MACHINE t = lr_test_machine(
      "LR (RULES (\n"
      "S (A) (B) (C (SECONDARY))\n"
      "A ('ab' (CHOICE) 'z')\n"
      "B ('abc' (CHOICE) 'y')\n"
      "C ('c')\n"
      "))\n",
      206);
  LR* lr = t.lr;
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 B:3 C:4 S:1} t0{ab:5} t1{c:8}\n"
            "1 C\n"
            "2 C R1 re{0:1} k{1}\n"
            "3 C R2 re{0:1} k{2}\n"
            "4 C R3 re{0:1} k{3}\n"
            "5 t0{y:7 z:6}\n"
            "6 R4 re{0:2}\n"
            "7 R5 re{0:3}\n"
            "8 R6 re{0:4}\n");
  EXPECT_EQ(lr->errors.overlap.count, 0);
  EXPECT_EQ(x_tree_get_int<LR_At>(t.s(0)->t[0], 'c'), nullptr);
}

}  // namespace
}  // namespace tavo
