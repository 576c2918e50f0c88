// Machines far deeper than any thread stack would allow a recursive walk: a terminal string of
// 100,000 characters, a chain of 100,000 nested non terminals in one closure, and a path of
// 100,000 states each expanded from the one before.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <string>

#include "lr/state_dump.h"

namespace tavo {
namespace {

constexpr int32_t kDeep = 100000;
constexpr size_t kCompileStack = 1 << 20;  // the compile thread's stack

// Builds the machine on a thread with the compile thread's stack, as the program does.
LR_TEST_MACHINE lr_test_machine_on_stack(const std::string& g) {
  struct Job {
    const std::string* g;
    LR_TEST_MACHINE t;
  } job{&g, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kCompileStack);
  pthread_t th;
  auto run = [](void* p) -> void* {
    Job* j = static_cast<Job*>(p);
    j->t = lr_test_machine(j->g->c_str());
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&th, &attr, run, &job), 0);
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
  return std::move(job.t);
}

std::string lr_test_name(int32_t i) {
  char b[16];
  std::snprintf(b, sizeof b, "N%06d", i);
  return b;
}

TEST(StateDeep, LongTerminalString) {
  std::string g = "LR (TITLE ('t') RULES (S ('" + std::string(kDeep, 'x') + "')))";
  LR_TEST_MACHINE t = lr_test_machine_on_stack(g);
  LR* lr = t.lr;
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(lr->STATES, kDeep + 2);
  EXPECT_EQ(lr->ACTIONS_T, kDeep);
  EXPECT_EQ(lr->ACTIONS, 1);
  LR_S* last = t.s(kDeep + 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->reduce, lr_fixture_rule(lr, 1));
  EXPECT_EQ(lr->eS, 0);
  EXPECT_EQ(last->required, 1u);
  EXPECT_EQ(lr_error_count(lr), 0);
}

// N000000 = N000001, N000001 = N000002, ..., the last = x: one closure of 100,000 actions.
TEST(StateDeep, NestedNonTerminalsInOneClosure) {
  std::string g = "LR (TITLE ('t') RULES (\n";
  for (int32_t i = 0; i < kDeep; i++) g += lr_test_name(i) + " (" + lr_test_name(i + 1) + ")\n";
  g += lr_test_name(kDeep) + " ('x')))\n";
  LR_TEST_MACHINE t = lr_test_machine_on_stack(g);
  LR* lr = t.lr;
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(x_tree_count(t.s(0)->NT), kDeep + 1);
  EXPECT_EQ(lr->eS, 0);
  EXPECT_EQ(lr_error_count(lr), 0);
}

// The same chain named downwards: every action the closure makes sorts before the one that made
// it, so each one waits for the next pass over the closure.
TEST(StateDeep, NestedNonTerminalsNamedDownwards) {
  std::string g = "LR (TITLE ('t') RULES (\n";
  for (int32_t i = kDeep; i > 0; i--) g += lr_test_name(i) + " (" + lr_test_name(i - 1) + ")\n";
  g += lr_test_name(0) + " ('x')))\n";
  LR_TEST_MACHINE t = lr_test_machine_on_stack(g);
  LR* lr = t.lr;
  ASSERT_NE(lr, nullptr);
  EXPECT_EQ(x_tree_count(t.s(0)->NT), kDeep + 1);
  // The closure made the actions from the start symbol down: the second listed action (after
  // the one over the start symbol) is over the start symbol's one component.
  const LR_A* second = x_data<LR_A>(lr->LR_A.f->n);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->rc->nt->name, lr_test_name(kDeep - 1).c_str());
  EXPECT_EQ(second->to, t.s(2));
  EXPECT_EQ(lr->eS, 0);
  EXPECT_EQ(lr_error_count(lr), 0);
}

// S = X N000001, N000001 = X N000002, ..., the last = X, X = x: the state after each X expands
// the next one, so the expansion and the reachability walk are 100,000 states deep.
TEST(StateDeep, PathOfExpandedStates) {
  std::string g = "LR (TITLE ('t') RULES (\nS (X " + lr_test_name(1) + ")\n";
  for (int32_t i = 1; i < kDeep; i++) g += lr_test_name(i) + " (X " + lr_test_name(i + 1) + ")\n";
  g += lr_test_name(kDeep) + " (X)\nX ('x')))\n";
  LR_TEST_MACHINE t = lr_test_machine_on_stack(g);
  LR* lr = t.lr;
  ASSERT_NE(lr, nullptr);
  // Per level: the state after X, its chain end, and the state after the next non terminal.
  EXPECT_GE(lr->STATES, 3 * kDeep);
  EXPECT_EQ(lr->eS, 0);
  EXPECT_EQ(lr_error_count(lr), 0);
  for (LR_S* s : t.all) {
    if (!s->required) {
      ADD_FAILURE() << "state " << s->states << " not reached";
      break;
    }
  }
}

}  // namespace
}  // namespace tavo
