// The forest of parse-tree nodes (runtime/lr_parse.h): lr_pt_append hangs only a node without
// parent, and never a node below itself.
#include <gtest/gtest.h>

#include "runtime/lr_parse.h"

namespace tavo {
namespace {

TEST(TreeInvariants, AppendBuildsTheSiblingChain) {
  LR_PT r{}, a{}, b{};
  lr_pt_append(&r, &a);
  lr_pt_append(&r, &b);
  EXPECT_EQ(lr_pt_first(&r), &a);
  EXPECT_EQ(lr_pt_next(&a), &b);
  EXPECT_EQ(lr_pt_parent(&a), &r);
  EXPECT_EQ(lr_pt_up(&b), &r);
}

void append_a_node_that_hangs() {
  LR_PT r{};
  LR_PT s{};
  LR_PT a{};
  lr_pt_append(&r, &a);
  lr_pt_append(&s, &a);  // a already hangs below r
}

void append_a_node_to_itself() {
  LR_PT r{};
  lr_pt_append(&r, &r);
}

TEST(TreeInvariantsDeathTest, AppendOfANodeThatHangsOrOfItself) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are off in this build (NDEBUG)";
#endif
  EXPECT_DEATH(append_a_node_that_hangs(), "assertion failed: !lr_pt_has_parent\\(child\\)");
  EXPECT_DEATH(append_a_node_to_itself(), "assertion failed");
}

}  // namespace
}  // namespace tavo
