// The optional expansion: which copies are made, in which order, and what they carry.
#include <gtest/gtest.h>

#include <string>

#include "lr/lr_fixture.h"

namespace tavo {
namespace {

// These four rules follow the start rules and so fix the numbers in the expectations: with one
// rule for S they are 2 to 5 and the first copy is 6; with two they are 3 to 6 and the first copy
// is 7.
const char* const kTerminals = " A ('a') B ('b') C ('c') D ('d')";

std::string grammar(const std::string& start_rule, const std::string& extra = "") {
  return "LR (TITLE ('t') RULES (" + start_rule + kTerminals + ")" + extra + ")";
}

TEST(OptionalExpansion, CopiesComeDepthFirstWithTheLastComponentKeptFirst) {
  struct Row {
    int line;
    std::string grammar;
    const char* rules;  // S's rule list after the phase
  };
  // The numbers count in binary over the optional components, the leftmost being the lowest bit.
  // With A, B and D optional, a copy's number is 5, plus 1 if A is dropped, 2 if B is and 4 if D
  // is, so 11 drops B and D and leaves A C. New copies go to the front of S's list, so it starts
  // with the highest number.
  const Row rows[] = {
      {__LINE__, grammar("S (A (OPTIONAL) B C (OPTIONAL))"), "8:B | 7:A B | 6:B C | 1:A B C"},
      {__LINE__, grammar("S (A (OPTIONAL) B (OPTIONAL) C D (OPTIONAL))"),
       "12:C | 11:A C | 10:B C | 9:A B C | 8:C D | 7:A C D | 6:B C D | 1:A B C D"},
      {__LINE__, grammar("S (A B (OPTIONAL))"), "6:A | 1:A B"},
      {__LINE__, grammar("S (A (OPTIONAL) B)"), "6:B | 1:A B"},
      {__LINE__, grammar("S (A B (ZERO))"), "6:A | 1:A B"},
      {__LINE__, grammar("S (A B)"), "1:A B"},
      // Properties of the sections are copied onto the components before the expansion.
      {__LINE__, grammar("S (A B) (C A)", " OPTIONAL (A)"), "8:C | 7:B | 1:A B | 2:C A"},
  };
  for (const Row& row : rows) {
    LR_FIXTURE f = lr_fixture_model(row.grammar.c_str());
    EXPECT_EQ(f.stopped, 0) << "row at line " << row.line;
    EXPECT_EQ(lr_fixture_rules_by_number(f.lr, "S"), row.rules) << "row at line " << row.line;
  }
}

TEST(OptionalExpansion, ThreeOptionalComponentsGiveSevenCopies) {
  LR_FIXTURE f = lr_fixture_model(grammar("S (A (OPTIONAL) B (OPTIONAL) C D (OPTIONAL))").c_str());
  ASSERT_EQ(f.stopped, 0);
  EXPECT_EQ(x_list_count(&lr_fixture_nt(f.lr, "S")->R), 8);
  EXPECT_EQ(f.lr->RS, 5 + 7);  // S and A to D, then the copies
}

TEST(OptionalExpansion, CopiesKeepNamesLinesAndPropertiesButNotUses) {
  LR_FIXTURE f = lr_fixture_model(
      "LR (TITLE ('t') RULES (S 'first'\n (A (OPTIONAL IGNORE) B (REPEAT) C (ZERO))"
      " A ('a') B ('b') C ('c')) SECONDARY (B))");
  ASSERT_EQ(f.stopped, 0);
  LR* lr = f.lr;
  LR_R* original = lr_fixture_rule(lr, 1);
  int copies = 0;
  for (LR_R* r : x_list_items<LR_R>(&lr_fixture_nt(lr, "S")->R)) {
    EXPECT_STREQ(r->rule_name, "first");
    EXPECT_EQ(r->line_number, original->line_number);
    for (LR_RC* c : x_list_items<LR_RC>(&r->RC)) {
      const std::string name = lr_rc_name(c);
      EXPECT_EQ(c->line_number, 2) << name;
      if (name == "A") {
        EXPECT_TRUE(c->optional && c->ignore);
      } else if (name == "B") {
        EXPECT_TRUE(c->repeat && c->secondary && !c->optional);
      } else {
        EXPECT_TRUE(c->zero && c->repeat && c->optional);
      }
    }
    if (r != original) ++copies;
  }
  EXPECT_EQ(copies, 3);
  // Only the use in the written rule counts as a reference, although B stands in all four rules.
  EXPECT_EQ(lr_fixture_nt(lr, "B")->refs, 1);
  // Components of the copies do count here: three in the original, two without A, two without C,
  // and B alone.
  EXPECT_EQ(lr_fixture_nt(lr, "S")->rc_nts, 3 + 2 + 2 + 1);
  // The copies share the name 'first', so they add no entry to the name tree.
  EXPECT_EQ(x_tree_count(&lr_fixture_nt(lr, "S")->rule), 1);
}

TEST(OptionalExpansion, UnusedNonTerminalIsStillExpanded) {
  LR_FIXTURE f =
      lr_fixture_model("LR (TITLE ('t') RULES (S (A) U (B (OPTIONAL) C) A ('a') B ('b') C ('c')))");
  EXPECT_EQ(f.stopped, 0);
  EXPECT_EQ(f.lr->errors.rhss, 1);
  EXPECT_EQ(lr_fixture_rules_by_number(f.lr, "U"), "6:C | 2:B C");
}

TEST(OptionalExpansion, LongRuleRunsWithoutRecursion) {
  std::string rule = "S (";
  std::string defs;
  for (int i = 0; i < 20000; ++i) {
    std::string n = "N" + std::to_string(i);
    rule += n + (i == 19999 ? " (OPTIONAL)" : "") + " ";
    defs += " " + n + " ('x')";
  }
  std::string text = "LR (TITLE ('t') RULES (" + rule + ")" + defs + "))";
  LR_FIXTURE f = lr_fixture_model(text.c_str());
  ASSERT_EQ(f.stopped, 0);
  EXPECT_EQ(x_list_count(&lr_fixture_nt(f.lr, "S")->R), 2);
  // The copy is the last rule made, so its number equals RS; it lacks only the one optional
  // component, which leaves 20000 - 1.
  EXPECT_EQ(lr_fixture_rule(f.lr, f.lr->RS)->nt, 19999);
}

// Thirty optional components ask for 2^30 - 1 copies: the expansion runs into the memory budget
// and ends with the out-of-memory message, where the kernel would otherwise kill the process.
void expand_thirty_optionals() {
  std::string rule = "A (";
  std::string defs;
  for (int i = 0; i < 30; ++i) {
    rule += "B" + std::to_string(i) + " (OPTIONAL) ";
    defs += " B" + std::to_string(i) + " ('b')";
  }
  // Z stays mandatory, because a rule with nothing but optional components is a zero production
  // and would stop the model before the expansion.
  std::string text = "LR (TITLE ('t') RULES (" + rule + "Z)" + defs + " Z ('z')))";
  // The budget is 64 MiB above what is in use at this point, so earlier allocations do not change
  // the room left for the expansion.
  m_set_limit(m_memory_used() + (size_t{64} << 20));
  if (!std::freopen("/dev/null", "w", stderr)) std::_Exit(99);
  (void)lr_fixture_model(text.c_str());
  std::_Exit(98);
}

TEST(OptionalExpansionDeathTest, ExponentialGrowthEndsWithTheMemoryMessage) {
  // The death test runs the function in a child process, so the lowered limit and the redirected
  // stderr do not reach other tests.
  EXPECT_EXIT(expand_thirty_optionals(), testing::ExitedWithCode(M_EXIT_OUT_OF_MEMORY), "");
}

}  // namespace
}  // namespace tavo
