// The ends of a state machine too large to build: expansion that outgrows the memory budget, and
// action numbers beyond what the count holds, both end with the out-of-memory message.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lr/lr_fixture.h"
#include "lr/lr_state.h"
#include "lr/open_util.h"
#include "support/m.h"
#include "support/u.h"

namespace {

using namespace tavo;

// The expression grammar of 40 levels expands to two million states; 64 MB beyond what is in
// use when it starts cannot hold them.
void expand_beyond_the_budget() {
  std::string text = tavo_test::read_file(tavo_test::golden("large/expr_40x45x96/G.GR"));
  u_strip_comments(text.data());
  LR_FIXTURE f = lr_fixture_model(text.c_str());
  if (f.stopped) std::_Exit(97);
  m_set_limit(m_memory_used() + (size_t{64} << 20));
  if (!std::freopen("/dev/null", "w", stderr)) std::_Exit(99);
  lr_expand_states(f.lr);
  std::_Exit(98);
}

TEST(StateLimitsDeathTest, ExpansionBeyondTheBudgetEndsWithTheMemoryMessage) {
  EXPECT_EXIT(expand_beyond_the_budget(), testing::ExitedWithCode(M_EXIT_OUT_OF_MEMORY), "");
}

// Numbers are taken one at a time by new actions and many at once by replays that only count
// their copies; either way the last number is INT32_MAX.
void take_numbers(int32_t before, int32_t n) {
  LR_FIXTURE f = lr_fixture_model("LR (TITLE ('t') RULES (S ('a')))");
  if (f.stopped) std::_Exit(97);
  f.lr->ACTIONS = before;
  if (n == 1) {
    (void)lr_next_action_number(f.lr);
  } else {
    lr_take_action_numbers(f.lr, n);
  }
  std::_Exit(f.lr->ACTIONS == INT32_MAX ? 0 : 96);
}

TEST(StateLimitsDeathTest, ActionNumbersEndAtTheLargestCount) {
  struct Case {
    int line;
    int32_t before;
    int32_t n;
    int code;  // exit code
  };
  const Case cases[] = {
      {__LINE__, INT32_MAX - 1, 1, 0},
      {__LINE__, INT32_MAX - 5, 5, 0},
      {__LINE__, INT32_MAX, 1, M_EXIT_OUT_OF_MEMORY},
      {__LINE__, INT32_MAX - 4, 5, M_EXIT_OUT_OF_MEMORY},
      {__LINE__, 100, INT32_MAX, M_EXIT_OUT_OF_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EXIT(take_numbers(c.before, c.n), testing::ExitedWithCode(c.code), "");
  }
}

}  // namespace
