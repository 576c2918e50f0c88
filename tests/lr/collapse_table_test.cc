// COLLAPSE in the table file: bit 6 of the component words of the named non terminals and no
// other change, which the loader before the bit reads as the same table.
#include <gtest/gtest.h>

#include <string>

#include "lr/legacy_loader.h"
#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/open_util.h"

namespace tavo {
namespace {

std::string grammar_with(const std::string& extra) {
  return "LR (NAME (AB) TITLE ('t') RULES (S (A B) A ('x') B (C) C ('y'))" + extra + ")";
}

uint32_t word_at(const std::string& b, size_t at) {
  const auto* q = reinterpret_cast<const unsigned char*>(b.data() + at);
  return q[0] | q[1] << 8 | q[2] << 16 | static_cast<uint32_t>(q[3]) << 24;
}

TEST(CollapseTable, OnlyBitSixOfTheNamedComponentsChanges) {
  tavo_test::ScratchDir dir;
  ASSERT_EQ(tavo_test::compile("AB", grammar_with(""))->errors.severe, 0);
  const std::string plain = tavo_test::read_file("AB.LRS");
  ASSERT_EQ(tavo_test::compile("AB", grammar_with(" COLLAPSE (B S)"))->errors.severe, 0);
  const std::string collapse = tavo_test::read_file("AB.LRS");
  ASSERT_EQ(collapse.size(), plain.size());

  // File offset = set offset - 28; the header record's RCs is word 13, RC word 19.
  const size_t header = 36;
  const size_t rcs = word_at(plain, header + 4 * 13);
  const size_t rc = word_at(plain, header + 4 * 19) - 28;
  ASSERT_LE(rc + 8 * rcs, plain.size());
  EXPECT_EQ(plain.substr(0, rc), collapse.substr(0, rc));
  EXPECT_EQ(plain.substr(rc + 8 * rcs), collapse.substr(rc + 8 * rcs));
  int changed = 0;
  for (size_t at = rc; at < rc + 8 * rcs; at += 4) {
    const uint32_t a = word_at(plain, at), b = word_at(collapse, at);
    if (a == b) continue;
    SCOPED_TRACE("file offset " + std::to_string(at));
    EXPECT_EQ(a ^ b, LR2_FILE_RC_COLLAPSE);
    EXPECT_EQ((at - rc) % 8, 0u);  // the bits word of an LR2_FILE_RC, not its nt
    ++changed;
  }
  EXPECT_EQ(changed, 2);  // B in the rule of S, and S in the start rule

  // The loader from before the bit reads it as it reads the plain table.
  LR2* t = nullptr;
  const char* why = nullptr;
  ASSERT_EQ(tavo_test::legacy_lr2_open(&t, "AB.LRS", &why), LR2_OK) << why;
  EXPECT_EQ(t->RCs, static_cast<int32_t>(rcs));
  tavo_test::legacy_lr2_free(t);
}

}  // namespace
}  // namespace tavo
