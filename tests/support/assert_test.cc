// tavo_assert in the test build, and the list invariants it guards in support/x.h.
#include <gtest/gtest.h>

#include "support/tavo_assert.h"
#include "support/x.h"

namespace tavo {
namespace {

// A test build with NDEBUG (a Release build of the tests) has the asserts off.
#ifdef NDEBUG
constexpr bool kAssertsOn = false;
#else
constexpr bool kAssertsOn = true;
#endif
#define TAVO_NEEDS_ASSERTS() \
  if (!kAssertsOn) GTEST_SKIP() << "asserts are off in this build (NDEBUG)"

TEST(Assert, OnInTheTestBuildAndEvaluatedOnce) {
  int evaluated = 0;
  tavo_assert(++evaluated == 1);
  EXPECT_EQ(evaluated, kAssertsOn ? 1 : 0);  // off: the condition is not even evaluated
}

TEST(AssertDeathTest, NamesFileLineAndCondition) {
  TAVO_NEEDS_ASSERTS();
  const int line = __LINE__ + 1;
  auto fail = [] { tavo_assert(1 + 1 == 3); };
  EXPECT_DEATH(fail(), "assert_test\\.cc:" + std::to_string(line) +
                           ": assertion failed: 1 \\+ 1 == 3");
}

TEST(AssertDeathTest, TheMessageFormSaysWhatBroke) {
  TAVO_NEEDS_ASSERTS();
  const int line = __LINE__ + 1;
  auto fail = [] { tavo_assert_msg(2 < 1, "two stays above one"); };
  EXPECT_DEATH(fail(), "assert_test\\.cc:" + std::to_string(line) +
                           ": assertion failed: 2 < 1: two stays above one");
  int evaluated = 0;
  tavo_assert_msg(++evaluated == 1, "evaluated once");
  EXPECT_EQ(evaluated, kAssertsOn ? 1 : 0);
}

// Damaged lists: each row breaks one invariant of the list head or a link, and the operation
// that relies on it stops there.
TEST(AssertDeathTest, ListOperationsOnADamagedList) {
  TAVO_NEEDS_ASSERTS();
  struct Row {
    const char* what;
    void (*run)();
  };
  const Row rows[] = {
      {"append to a head with a first but no last link",
       [] {
         XL head{};
         Xl a{}, b{};
         x_list_append(&head, &a);
         head.l = nullptr;
         x_list_append(&head, &b);
       }},
      {"prepend to a head with a last but no first link",
       [] {
         XL head{};
         Xl a{}, b{};
         x_list_append(&head, &a);
         head.f = nullptr;
         x_list_prepend(&head, &b);
       }},
      {"append after a last link that is on another list",
       [] {
         XL head{}, other{};
         Xl a{}, b{};
         x_list_append(&head, &a);
         a.u = &other;
         x_list_append(&head, &b);
       }},
      {"unlink a link never listed",
       [] {
         Xl a{};
         x_list_unlink(&a);
       }},
      {"unlink the same link twice",
       [] {
         XL head{};
         Xl a{}, b{}, c{};
         x_list_append(&head, &a);
         x_list_append(&head, &b);
         x_list_append(&head, &c);
         x_list_unlink(&b);
         x_list_unlink(&b);
       }},
  };
  for (const Row& row : rows) {
    EXPECT_DEATH(row.run(), "assertion failed") << row.what;
  }
}

TEST(Assert, IntactListsPass) {
  XL head{};
  Xl a{}, b{}, c{};
  x_list_append(&head, &b);
  x_list_prepend(&head, &a);
  x_list_append(&head, &c);
  x_list_unlink(&b);
  x_list_unlink(&a);
  x_list_unlink(&c);
  EXPECT_EQ(head.f, nullptr);
  EXPECT_EQ(head.l, nullptr);
}

}  // namespace
}  // namespace tavo
