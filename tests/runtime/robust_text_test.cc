// Hostile texts through the parse library: nesting a million levels deep, a stack that starts
// with one entry, texts with NUL bytes given by length, and random bytes. The parse must end
// with a tree or a failure, the node vector must hold every node, and nothing may read outside
// the text (the sanitizers watch).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"
#include "test_files.h"
#include "test_grammars.h"

namespace tavo {
namespace {

using test_grammars::kExpressions;

// The expression grammar compiled and loaded, in a private current directory.
class RobustParse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(here_.path().empty());
    std::vector<char> g(kExpressions, kExpressions + std::strlen(kExpressions) + 1);
    LR* lr = nullptr;
    lr_open("E", g.data(), &lr);
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->errors.severe, 0);
    lr_free(lr);
    ASSERT_EQ(lr2_open(&table_, "E.LRS"), LR2_OK);
  }
  void TearDown() override { lr2_free(table_); }
  LR2* table_ = nullptr;

 private:
  test_files::WorkDir here_;
};

std::string nest(size_t depth) { return std::string(depth, '(') + "1" + std::string(depth, ')'); }

TEST_F(RobustParse, MillionLevelsDeep) {
  const size_t depth = 1000000;
  std::string text = nest(depth);
  for (int64_t stack_size : {int64_t{1}, LR_STACK_SIZE}) {
    LR_P* p = nullptr;
    lr_parse_open(&p, table_, text.c_str(), nullptr, stack_size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->errors, 0) << "stack " << stack_size;
    ASSERT_NE(p->parse_tree, nullptr);
    ASSERT_NE(lr_linearize_tree(p), nullptr);
    EXPECT_EQ(p->V->count, p->pts - 1);  // every node but the root
    // Every parenthesis is a string node below the root.
    int64_t strings = 0;
    for (int32_t i = 0; i < p->V->count; ++i) {
      strings += lr_pt_text(static_cast<LR_PT*>(p->V->d[i])) != nullptr;
    }
    EXPECT_EQ(strings, static_cast<int64_t>(2 * depth + 1));
    lr_parse_free(p);
  }
}

TEST_F(RobustParse, TextsGivenByLength) {
  struct Case {
    int line;
    std::string text;
    int parses;  // 1 a tree, 0 a failure, -1 either (only the clean end is checked)
  };
  const Case cases[] = {
      {__LINE__,
       std::string("1+\0"
                   "2",
                   4),
       0},
      {__LINE__, std::string("\0", 1), 0},
      {__LINE__, std::string("(1)\0", 4), 0},
      {__LINE__, std::string("(1) /* comment", 14), 1},
      {__LINE__, std::string("(1) /* \0 */", 11), -1},
      {__LINE__, std::string("/", 1), 0},
      {__LINE__, std::string("", 0), 0},
      {__LINE__, std::string("1+2+(3)", 7), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    // The text lies in a block of its own exactly as long as it is: nothing past it may be read.
    std::vector<char> exact(c.text.begin(), c.text.end());
    LR_P* p = nullptr;
    lr_parse_open_n(&p, table_, exact.data(), exact.size(), nullptr, LR_STACK_SIZE);
    ASSERT_NE(p, nullptr);
    if (c.parses >= 0) {
      EXPECT_EQ(p->errors == 0, c.parses == 1);
    }
    lr_parse_free(p);
  }
}

TEST_F(RobustParse, RandomTexts) {
  uint64_t seed = 3;
  auto rnd = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  const std::string alphabet = "()+0123456789 /*\n\t";
  int parsed = 0;
  for (int k = 0; k < 400; ++k) {
    std::string text;
    for (uint64_t i = 0, n = rnd(60); i < n; ++i) {
      text += k % 4 == 0 ? static_cast<char>(rnd(256)) : alphabet[rnd(alphabet.size())];
    }
    std::vector<char> exact(text.begin(), text.end());
    LR_P* p = nullptr;
    lr_parse_open_n(&p, table_, exact.data(), exact.size(), nullptr, 1 + rnd(3));
    ASSERT_NE(p, nullptr) << "case " << k;
    if (p->errors == 0) {
      ++parsed;
      EXPECT_EQ(lr_linearize_tree(p)->count, p->pts - 1) << "case " << k;
    } else {
      EXPECT_NE(p->error_text, nullptr) << "case " << k;
    }
    lr_parse_free(p);
  }
  EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace tavo
