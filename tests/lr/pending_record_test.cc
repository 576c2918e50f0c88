// The pending message record between two messages (LR_ERROR): blank and last of the list after
// a compile that ends at any of its gates, which lr_open.cc asserts at each gate.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lr/lr.h"

namespace tavo {
namespace {

struct LrFree {
  void operator()(LR* lr) const { lr_free(lr); }
};
using LrPtr = std::unique_ptr<LR, LrFree>;

LrPtr compile_in_memory(const std::string& text) {
  std::vector<char> g(text.begin(), text.end());
  g.push_back('\0');
  LR* lr = nullptr;
  lr_open_in_memory("G", g.data(), &lr);
  return LrPtr(lr);
}

TEST(PendingRecord, BlankAndLastAfterEveryGate) {
  struct Row {
    const char* what;
    const char* grammar;
    int32_t LR_ERRORS::*counter;  // the message that ends the compile there, or an info one
    bool severe;
  };
  const Row rows[] = {
      {"a syntax error of the reader", "LR (TITLE ('t') RULES (S ('s')", &LR_ERRORS::parse, true},
      {"no start symbol", "LR (TITLE ('t') RULES ())", &LR_ERRORS::start_symbol, true},
      {"an undefined name in 0204", "LR (TITLE ('t') RULES (S (A)))", &LR_ERRORS::lhss, true},
      {"a string in a string in 0205", "LR (TITLE ('t') RULES (S (A) A (B) B ('b')) STRING (A B))",
       &LR_ERRORS::str_strs, true},
      {"two reductions in one state in 0206", "LR (TITLE ('t') RULES (S (A) (B) A ('a') B ('a')))",
       &LR_ERRORS::reduces, true},
      {"info messages only", "LR (RULES (S (A) A ('a') B ('b')))", &LR_ERRORS::rhss, false},
      {"a clean grammar", "LR (TITLE ('t') RULES (S ('s')))", nullptr, false},
  };
  for (const Row& row : rows) {
    LrPtr lr = compile_in_memory(row.grammar);
    ASSERT_NE(lr, nullptr) << row.what;
    EXPECT_TRUE(lr_error_pending_blank(lr.get())) << row.what;
    EXPECT_EQ(lr->errors.severe != 0, row.severe) << row.what;
    if (row.counter != nullptr) {
      EXPECT_NE(lr->errors.*row.counter, 0) << row.what;
    }
  }
}

TEST(PendingRecord, AFieldSetOrARecordBehindItIsNoBlankPendingRecord) {
  LrPtr lr = compile_in_memory("LR (RULES (S (A) A ('a') B ('b')))");
  ASSERT_TRUE(lr_error_pending_blank(lr.get()));
  lr->PERROR->lhs = "x";
  EXPECT_FALSE(lr_error_pending_blank(lr.get()));
  lr->PERROR->lhs = nullptr;
  lr->PERROR->line_number = 3;
  EXPECT_FALSE(lr_error_pending_blank(lr.get()));
  lr->PERROR->line_number = 0;
  ASSERT_TRUE(lr_error_pending_blank(lr.get()));
  LR_ERROR* pending = lr->PERROR;
  lr_error_list(lr.get());  // a new record behind the pending one
  lr->PERROR = pending;
  EXPECT_FALSE(lr_error_pending_blank(lr.get()));
}

}  // namespace
}  // namespace tavo
