// Phases 0207 and 0208: merging onto identities, reachability with redirection, pruning counts
// and the gaps in the surviving state numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lr/state_dump.h"

namespace tavo {
namespace {

// S = A S: the state after A (2) repeats itself after A A, so state 5 is identified with 2,
// and the closure replay of 5 makes a copy of the action over S from 2 whose key state 4
// already has with the same target: the copy takes number 5 and is counted as removed at once
// (note [unkept replay copies]).
constexpr const char* kRightRecursion =
    "LR (TITLE ('t') RULES (\n"
    "S (A S)\n"
    "A ('b')\n"
    "))\n";

TEST(StatePrune, IdentifiedStateAndUnusedReplayCopyAreRemoved) {
  LR_TEST_MACHINE t = lr_test_machine(kRightRecursion, 206);
  LR* lr = t.lr;
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 S:1} t0{b:3}\n"
            "1 C\n"
            "2 C nt{A:5 S:4} t0{b:6} k{1}\n"
            "3 R2 re{0:2}\n"
            "4 C R1 re{0:1 2:4} k{2}\n"
            "5 =2\n"
            "6 R2 re{2:5}\n");
  // State 4 is found as its own kernel when its creator reaches it: counted all the same.
  EXPECT_EQ(lr->ISTATES, 2);
  EXPECT_EQ(lr->ACTIONS, 5);
  EXPECT_EQ(lr->eA, 1);
  EXPECT_EQ(x_data<LR_A>(lr->LR_A.l)->actions, 4);

  lr_reduce_states(lr);
  lr_remove_states(lr);
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{A:2 S:1} t0{b:3}\n"
            "1 C\n"
            "2 C nt{A:2 S:4} t0{b:6} k{1}\n"
            "3 R2 re{0:2}\n"
            "4 C R1 re{0:1 2:4} k{2}\n"
            "6 R2 re{2:2}\n");
  EXPECT_EQ(lr->eS, 1);
  EXPECT_EQ(lr->eA, 1);
  EXPECT_EQ(lr->eAt, 0);
  EXPECT_EQ(lr->STATES - lr->eS, 6);
  EXPECT_EQ(t.s(5)->required, 0u);
  int32_t listed = 0;
  for (LR_A* a : x_list_items<LR_A>(&lr->LR_A)) {
    EXPECT_EQ(a->required, 1u);
    EXPECT_EQ(a->to->identify, a->to);
    listed++;
  }
  EXPECT_EQ(listed, lr->ACTIONS - lr->eA);
  EXPECT_EQ(lr_error_count(lr), 0);
}

// A replay copy that meets another target under its key is kept: 0025 names it, and pruning
// removes it. (A = A is a left recursion without a base; B is unused.)
constexpr const char* kKeptCopy =
    "LR (TITLE ('t') RULES (\n"
    "S (A S (ZERO))\n"
    "A (A)\n"
    "B ('a')\n"
    "))\n";

TEST(StatePrune, ReplayCopyNamedByAMessageIsKeptAndPruned) {
  LR_TEST_MACHINE t = lr_test_machine(kKeptCopy, 206);
  LR* lr = t.lr;
  const LR_A* named = nullptr;
  for (LR_ERROR* e : lr_test_records(lr)) {
    if (e->doubled.action1 &&
        x_tree_get_int<LR_A>(e->doubled.action1->from->NT,
                             x_tree_key_int(&e->doubled.action1->action)) != e->doubled.action1) {
      named = e->doubled.action1;
    }
  }
  ASSERT_NE(named, nullptr);
  bool listed = false;
  for (LR_A* a : x_list_items<LR_A>(&lr->LR_A)) listed = listed || a == named;
  EXPECT_TRUE(listed);
  lr_reduce_states(lr);
  lr_remove_states(lr);
  EXPECT_EQ(named->required, 0u);
  for (LR_A* a : x_list_items<LR_A>(&lr->LR_A)) EXPECT_NE(a, named);
}

// MIXED on a character without case: the second terminal action for it is in no tree, so
// nothing reaches it and pruning removes it.
TEST(StatePrune, DuplicateTerminalActionOfMixedIsRemoved) {
  LR_TEST_MACHINE t = lr_test_machine("LR (TITLE ('t') RULES (S ('1a' (MIXED))))", 206);
  LR* lr = t.lr;
  EXPECT_EQ(lr_test_dump(lr),
            "0 C nt{S:1} t0{1:2}\n"
            "1 C\n"
            "2 t0{Aa:3}\n"
            "3 R1 re{0:1}\n");
  EXPECT_EQ(lr->ACTIONS_T, 4);
  lr_reduce_states(lr);
  lr_remove_states(lr);
  EXPECT_EQ(lr->eAt, 1);
  EXPECT_EQ(lr->eS, 0);
  int32_t n = 0;
  for (LR_At* at : x_list_items<LR_At>(&lr->LR_At)) {
    EXPECT_EQ(at->required, 1u);
    EXPECT_EQ(x_tree_get_int<LR_At>(at->action->from->t[0], static_cast<uint32_t>(at->k)), at);
    n++;
  }
  EXPECT_EQ(n, 3);
}

// NOT over every byte: the step has no character, so state 0 keeps an empty primary tree (a
// tree all the same: no 0027) and the chain's end is never reached.
TEST(StatePrune, EmptyCharacterSetLeavesAnEmptyTree) {
  std::string all;
  for (int c = 1; c < 256; c++) {
    char b[8];
    std::snprintf(b, sizeof b, "\\x%02x", c);
    all += b;
  }
  std::string g = "LR (TITLE ('t') RULES (S ('" + all + "' (NOT))))";
  LR_TEST_MACHINE t = lr_test_machine(g.c_str());
  LR* lr = t.lr;
  ASSERT_NE(lr, nullptr);
  ASSERT_NE(t.s(0)->t[0], nullptr);
  EXPECT_EQ(t.s(0)->t[0]->td, nullptr);
  EXPECT_EQ(lr->ACTIONS_T, 0);
  EXPECT_EQ(lr->eS, 1);
  EXPECT_EQ(t.s(2)->required, 0u);
  EXPECT_EQ(lr->errors.no_shift_reduces, 0);
  EXPECT_EQ(lr_test_dump(lr), "0 C nt{S:1} t0{}\n1 C\n");
}

// A grammar whose states are identified after their own expansion (17 after 3, and several
// others): their reactions move onto the identities keyed by the identity of their origin, and
// an entry the identity already has stays.
constexpr const char* kLateIdentity =
    "LR (TITLE('t') RULES (\n"
    "S (A )\n"
    "A (C )\n"
    "(C A (IGNORE) B )\n"
    "B (A B )\n"
    "C ('ab' )\n"
    "))\n";

TEST(StatePrune, ReactionsMoveOntoTheIdentity) {
  LR_TEST_MACHINE t = lr_test_machine(kLateIdentity, 206);
  LR* lr = t.lr;
  LR_S* late = t.s(17);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->complete, 1u);
  EXPECT_EQ(late->identify, t.s(3));
  ASSERT_NE(late->REACTION, nullptr);
  LR_A* kept = x_tree_get_int<LR_A>(t.s(3)->REACTION, 11);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(x_tree_get_int<LR_A>(late->REACTION, 11), nullptr);
  lr_reduce_states(lr);
  EXPECT_EQ(x_tree_get_int<LR_A>(t.s(3)->REACTION, 11), kept);
  for (LR_S* s : t.all) {
    if (s->identify == s || !s->REACTION) continue;
    LR_A* a = nullptr;
    for (Xt* q = x_tree_do_first(s->REACTION, &a); q; q = x_tree_do_next(q, &a)) {
      const uint32_t key = static_cast<uint32_t>(a->from->identify->states);
      EXPECT_NE(x_tree_get_int<LR_A>(s->identify->REACTION, key), nullptr) << s->states;
    }
  }
  lr_remove_states(lr);
  // Gaps: the identified states and what only they reached are gone.
  std::string numbers;
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) numbers += std::to_string(s->states) + " ";
  EXPECT_EQ(numbers, "0 1 2 3 4 5 6 8 9 10 11 13 14 15 18 19 ");
  EXPECT_EQ(lr->eS, 8);
  EXPECT_EQ(lr->STATES, 24);
  // Every surviving record is required and leads to required identities only.
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) {
    EXPECT_EQ(s->required, 1u);
    EXPECT_EQ(s->identify, s);
    LR_A* a = nullptr;
    for (Xt* q = x_tree_do_first(s->NT, &a); q; q = x_tree_do_next(q, &a)) {
      EXPECT_EQ(a->to->required, 1u);
      EXPECT_EQ(a->to->identify, a->to);
    }
    for (Xt* q = x_tree_do_first(s->REACTION, &a); q; q = x_tree_do_next(q, &a)) {
      EXPECT_EQ(a->to->required, 1u);
      EXPECT_EQ(a->to->identify, a->to);
    }
  }
}

}  // namespace
}  // namespace tavo
