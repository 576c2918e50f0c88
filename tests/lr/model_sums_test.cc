// The SUMS sample grammar through phases 0203 to 0205.
#include <gtest/gtest.h>

#include <string>

#include "lr/lr_fixture.h"
#include "lr/lr_mess.h"
#include "support/u.h"

namespace tavo {
namespace {

// Builds the model of examples/SUMS.GR up to phase 205 afresh for each test and compares it with
// tables worked out from that grammar. The tests look at messages, non terminals, rules with their
// components, and the extra rule made for an optional component. The expected numbers and lines
// depend on the sample's text, so an edit there, even a moved line, means changing the tables
// here.
class SumsModel : public ::testing::Test {
 protected:
  void SetUp() override {
    char* text = u_load_ds(TAVO_SOURCE_DIR "/examples/SUMS.GR");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // lr.
    ASSERT_NE(text, nullptr);
    u_strip_comments(text);
    // OTHER is the caller's name; the tests expect SUMS, so the grammar's own name must win over
    // it.
    model = lr_fixture_model(text, 205, "OTHER");
    // The tests read names and titles after this, so nothing in the model may point into text.
    u_free_ds(text);
    lr = model.lr;
  }
  LR_FIXTURE model;
  LR* lr = nullptr;
};

TEST_F(SumsModel, BuildsWithoutAnyMessage) {
  EXPECT_EQ(model.stopped, 0);
  EXPECT_EQ(lr->errors.severe, 0);
  EXPECT_EQ(lr->errors.info, 0);
  EXPECT_EQ(lr->ERROR.f, lr->ERROR.l);  // only the pending record
  EXPECT_STREQ(lr->name, "SUMS");
  EXPECT_STREQ(lr->title, "Sums of decimal numbers");
  EXPECT_EQ(lr_status.load(), lr_status_inactive_text);
}

TEST_F(SumsModel, NumbersNonTerminalsInNameOrderWithTheirReduceKinds) {
  struct Row {
    const char* name;
    int32_t nts;
    int32_t reduce;
    int32_t line;
  };
  // Numbers start at 0 and follow the names in order, a prefix before the longer name: PLUS is 3
  // and PLUS_TERM 4.
  const Row rows[] = {
      {"DIGIT", 0, LR_REDUCE_SUBSTR, 13},    {"END", 1, LR_REDUCE_STRING, 11},
      {"NUMBER", 2, LR_REDUCE_STRING, 12},   {"PLUS", 3, LR_REDUCE_STRING, 10},
      {"PLUS_TERM", 4, LR_REDUCE_NORMAL, 9}, {"SUM", 5, LR_REDUCE_NORMAL, 7},
      {"SUMS", 6, LR_REDUCE_NORMAL, 6},
  };
  ASSERT_EQ(lr->NTS, 7);
  for (const Row& row : rows) {
    LR_NT* n = lr_fixture_nt(lr, row.name);
    ASSERT_NE(n, nullptr) << row.name;
    EXPECT_EQ(n->nts, row.nts) << row.name;
    EXPECT_EQ(n->reduce_action, row.reduce) << row.name;
    EXPECT_EQ(n->line_number, row.line) << row.name;
  }
  EXPECT_EQ(lr->start_nt, lr_fixture_nt(lr, "SUMS"));
  // DIGIT is used inside the string NUMBER, so it reduces as a substring and refers to the string
  // it belongs to.
  EXPECT_EQ(lr_fixture_nt(lr, "DIGIT")->set_substr, lr_fixture_nt(lr, "NUMBER"));
  EXPECT_TRUE(lr_fixture_nt(lr, "NUMBER")->string);
  EXPECT_FALSE(lr_fixture_nt(lr, "PLUS")->string);  // a string by use, not by declaration
  EXPECT_STREQ(lr_fixture_nt(lr, "NUMBER")->describe, "a decimal number");
  EXPECT_EQ(lr_fixture_nt(lr, "SUM")->describe, nullptr);
}

TEST_F(SumsModel, RulesAndComponentsAreNumberedInSourceOrder) {
  struct Row {
    int32_t rs;
    const char* nt;
    const char* name;
    const char* components;
  };
  // Rules 1 to 8 stand in source order. Rule 9 is rule 2 without its optional PLUS_TERM, numbered
  // after all the written ones.
  const Row rows[] = {
      {1, "SUMS", "SUMS", "SUM"},        {2, "SUM", "plain", "NUMBER PLUS_TERM END"},
      {3, "SUM", "empty", "END"},        {4, "PLUS_TERM", "PLUS_TERM", "PLUS NUMBER"},
      {5, "PLUS", "PLUS", "+"},          {6, "END", "END", ";"},
      {7, "NUMBER", "NUMBER", "DIGIT"},  {8, "DIGIT", "DIGIT", "0123456789"},
      {9, "SUM", "plain", "NUMBER END"},
  };
  ASSERT_EQ(lr->RS, 9);
  for (const Row& row : rows) {
    LR_R* r = lr_fixture_rule(lr, row.rs);
    ASSERT_NE(r, nullptr) << row.rs;
    EXPECT_STREQ(lr_rule_nt(r)->name, row.nt) << row.rs;
    EXPECT_STREQ(r->rule_name, row.name) << row.rs;
    EXPECT_STREQ(lr_fixture_rule_text(lr, r), row.components) << row.rs;
  }
  // The components of rules 1 to 9 in one run: 1 + 3 + 1 + 2 + 1 + 1 + 1 + 1 + 2 = 13, the last
  // two being those of the copy.
  const char* names[] = {"SUM", "NUMBER", "PLUS_TERM", "END",        "END",    "PLUS", "NUMBER",
                         "+",   ";",      "DIGIT",     "0123456789", "NUMBER", "END"};
  ASSERT_EQ(lr->RCS, 13);
  for (int32_t i = 1; i <= 13; ++i) {
    EXPECT_STREQ(lr_rc_name(lr_fixture_rc(lr, i)), names[i - 1]) << i;
  }
  LR_RC* plus_term = lr_fixture_rc(lr, 3);
  EXPECT_TRUE(plus_term->zero && plus_term->repeat && plus_term->optional);
  EXPECT_TRUE(lr_fixture_rc(lr, 1)->repeat);
  EXPECT_EQ(lr_fixture_rc(lr, 11)->t->ts->choice, 1u);
}

TEST_F(SumsModel, CopyWithoutTheOptionalComponentLeadsTheRulesOfSum) {
  LR_NT* sum = lr_fixture_nt(lr, "SUM");
  std::string order;
  for (LR_R* r : x_list_items<LR_R>(&sum->R)) order += std::to_string(r->rs) + " ";
  // The copy has the highest number but stands first in the list of SUM, ahead of the rule it came
  // from.
  EXPECT_EQ(order, "9 2 3 ");
  LR_R* copy = lr_fixture_rule(lr, 9);
  EXPECT_EQ(copy->line_number, lr_fixture_rule(lr, 2)->line_number);
  EXPECT_EQ(copy->nt, 2);
  // Rules 9, 2 and 3 have 2 + 3 + 1 = 6 components, so here the copy does count.
  EXPECT_EQ(sum->rc_nts, 6);
  // NUMBER stands in rules 2, 4 and 9, and only the first two are counted as references.
  EXPECT_EQ(lr_fixture_nt(lr, "NUMBER")->refs, 2);  // the copy is not counted
  // The tree holds the names plain and empty; the copy shares the name plain and adds no entry.
  EXPECT_EQ(x_tree_count(&sum->rule), 2);
}

}  // namespace
}  // namespace tavo
