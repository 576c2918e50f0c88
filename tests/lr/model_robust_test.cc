// Hostile grammar texts: the front end records what it finds and never crashes, whatever the
// bytes, the nesting or the mix of sections and options.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lr/lr_fixture.h"

namespace tavo {
namespace {

// A small deterministic generator (xorshift), so a failure reproduces.
struct Random {
  uint64_t s;
  uint32_t next(uint32_t n) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s % n);
  }
};

// Grammar-shaped texts: every name defined by one or two rules made of terminals or of other
// names, with random options and sections, and now and then a stray or broken token.
std::string random_grammar(Random* r) {
  static const char* const names[] = {"S", "A", "B", "C", "D"};
  static const char* const nt_options[] = {"",         "",         "(OPTIONAL)", "(ZERO)",
                                           "(REPEAT)", "(STRING)", "(IGNORE)",   "(SECONDARY)",
                                           "(CHOICE)"};
  static const char* const terminals[] = {"'a'",          "'bc'", "'x' (NOT)", "'yz' (CHOICE)",
                                          "'if' (MIXED)", "''",   "'' (NOT)"};
  static const char* const stray[] = {"(", ")", "'", "\\", "\x01", "\xff", "(BAD)", "Q", "\n"};
  static const char* const sections[] = {"OPTIONAL",  "ZERO",   "STRING", "IGNORE",
                                         "SECONDARY", "REPEAT", "CHOICE", "DESCRIBE"};
  std::string g = "LR (TITLE ('t') RULES (";
  if (r->next(30) == 0) g += "'s' (A) ";
  for (const char* n : names) {
    bool terminal = n[0] != 'S' && r->next(2) == 0;
    for (uint32_t k = 1 + r->next(2); k > 0; --k) {
      g += std::string(n) + (r->next(3) == 0 ? " 'r' (" : " (");
      if (terminal) {
        g += terminals[r->next(7)];
      } else {
        uint32_t first = r->next(4);
        for (uint32_t c = 0, count = 1 + r->next(3); c < count; ++c) {
          g += std::string(names[1 + (first + c) % 4]) + " " + nt_options[r->next(9)] + " ";
        }
      }
      if (r->next(25) == 0) g += stray[r->next(9)];
      g += ")\n";
    }
  }
  g += ")";
  for (uint32_t i = r->next(4); i > 0; --i) {
    g += std::string(" ") + sections[r->next(8)] + " (" + names[r->next(5)] + " " +
         names[1 + r->next(4)] + ")";
  }
  return g + ")";
}

TEST(RobustFrontEnd, RandomGrammarsAreReadAndCounted) {
  Random r{0x9E3779B97F4A7C15ull};
  int reached_end = 0;
  int stops[10] = {};
  for (int i = 0; i < 1500; ++i) {
    std::string g = random_grammar(&r);
    LR_FIXTURE f = lr_fixture_model(g.c_str());
    ASSERT_NE(f.lr, nullptr) << g;
    EXPECT_EQ(f.severe, f.lr->errors.severe) << g;
    EXPECT_EQ(f.lr->PERROR, x_data<LR_ERROR>(f.lr->ERROR.l)) << g;
    if (f.stopped == 0) {
      ++reached_end;
      // Every rule belongs to one non terminal; components carry their non terminal's bits.
      LR* lr = f.lr;
      EXPECT_EQ(x_list_count(&lr->LR_R), lr->RS);
      EXPECT_EQ(x_list_count(&lr->LR_RC), lr->RCS);
      int32_t rules = 0;
      LR_NT* n = nullptr;
      for (Xt* q = x_tree_do_first(&lr->NT, &n); q != nullptr; q = x_tree_do_next(q, &n)) {
        rules += x_list_count(&n->R);
      }
      EXPECT_EQ(rules, lr->RS) << g;
      for (LR_RC* c : x_list_items<LR_RC>(&lr->LR_RC)) {
        EXPECT_TRUE(c->nt == nullptr || c->optional >= c->nt->optional) << g;
      }
    }
    stops[f.stopped % 10] += 1;
  }
  // The generator reaches every gate and the end of phase 0205 now and then.
  EXPECT_GT(reached_end, 10);
  for (int gate : {2, 3, 4, 5}) EXPECT_GT(stops[gate], 10) << gate;
}

TEST(RobustFrontEnd, BinaryBytesDeepNestingAndLongTexts) {
  std::string bytes;
  for (int k = 0; k < 4; ++k) {
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  }
  // (The listing indents the item dump by depth, so the nesting stays moderate here.)
  std::string deep = "LR (TITLE ('t') RULES (S (A (" + std::string(3000, '(') + "OPTIONAL" +
                     std::string(3000, ')') + ")) A ('a')))";
  std::string wide = "LR (TITLE ('t') RULES (S (";
  for (int i = 0; i < 50000; ++i) wide += "A (IGNORE) ";
  wide += ") A ('" + std::string(100000, 'z') + "' (MIXED))) IGNORE (A))";
  const std::string texts[] = {bytes, "LR (" + bytes + ")", "LR (RULES (S (" + bytes + ")))", deep,
                               wide};
  for (const std::string& t : texts) {
    LR_FIXTURE f = lr_fixture_model(t.c_str());
    ASSERT_NE(f.lr, nullptr);
  }
  LR_FIXTURE f = lr_fixture_model(wide.c_str());
  EXPECT_EQ(f.stopped, 0);
  EXPECT_EQ(f.lr->RCS, 50000 + 100000);
}

}  // namespace
}  // namespace tavo
