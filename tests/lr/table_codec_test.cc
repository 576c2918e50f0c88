// The table file's codec: the bit words as the file states them, written out here from the
// layout rather than taken from the codec, and the records' words in little-endian order at
// their field offsets.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lr/lr.h"
#include "table/lr2_codec.h"
#include "table/lr2_skip.h"

namespace tavo {
namespace {

// Bit 0 push, bits 1-2 repeat, bit 3 required; the other bits are ignored when read.
TEST(TableCodec, ActionBitsFollowTheFileLayout) {
  for (uint32_t push = 0; push < 2; ++push) {
    for (uint32_t repeat = 0; repeat < 4; ++repeat) {
      for (uint32_t required = 0; required < 2; ++required) {
        LR2_A a{};
        a.push = push;
        a.repeat = repeat;
        a.required = required;
        const uint32_t want = push | repeat << 1 | required << 3;
        EXPECT_EQ(lr2_pack_action(a), want) << push << repeat << required;
        LR2_A back{};
        lr2_unpack_action(want | 0xFFFFFFF0u, &back);
        EXPECT_EQ(back.push, push);
        EXPECT_EQ(back.repeat, repeat);
        EXPECT_EQ(back.required, required);
      }
    }
  }
}

// Bit 0 choice, 1 ignore, 2 zero, 3 repeat, 4 optional, 5 secondary, 6 collapse; bits 7-31 are
// ignored. The compile's component has no collapse field: its word never has bit 6 from it.
TEST(TableCodec, ComponentBitsFollowTheFileLayout) {
  for (uint32_t bits = 0; bits < 128; ++bits) {
    LR2_RC rc{};
    rc.choice = bits & 1;
    rc.ignore = (bits >> 1) & 1;
    rc.zero = (bits >> 2) & 1;
    rc.repeat = (bits >> 3) & 1;
    rc.optional = (bits >> 4) & 1;
    rc.secondary = (bits >> 5) & 1;
    rc.collapse = (bits >> 6) & 1;
    EXPECT_EQ(lr2_pack_component(rc), bits);
    LR2_RC back{};
    lr2_unpack_component(bits | 0xFFFFFF80u, &back);
    EXPECT_EQ(lr2_pack_component(back), bits);
    LR_RC compiled{};
    compiled.choice = rc.choice;
    compiled.secondary = rc.secondary;
    EXPECT_EQ(lr2_pack_component(compiled), bits & 0x21u);
  }
}

// Byte c is bit c % 32 of word c / 32; reading never makes the byte 0 white space.
TEST(TableCodec, WhiteSpaceBitsFollowTheFileLayout) {
  const std::vector<int> rows[] = {{}, {1}, {31}, {32}, {9, 10, 13, 32}, {255}, {1, 128, 254}};
  for (const std::vector<int>& bytes : rows) {
    unsigned char white[256] = {};
    uint32_t want[8] = {};
    for (int c : bytes) {
      white[c] = 1;
      want[c / 32] |= 1u << (c % 32);
    }
    uint32_t w[8];
    lr2_pack_white(white, w);
    EXPECT_EQ(std::memcmp(w, want, sizeof w), 0) << "first byte " << (bytes.empty() ? 0 : bytes[0]);
    EXPECT_FALSE(lr2_white_has_nul(w));
    LR2_SKIP k{};
    lr2_unpack_white(w, k.white);
    EXPECT_EQ(std::memcmp(k.white, white, sizeof white), 0);
  }
  uint32_t nul[8] = {1};
  EXPECT_TRUE(lr2_white_has_nul(nul));
  LR2_SKIP k{};
  lr2_unpack_white(nul, k.white);
  EXPECT_EQ(k.white[0], 0);
}

// A record is its words in field order, each least significant byte first, at its set offset.
TEST(TableCodec, RecordsAreLittleEndianWordsInFieldOrder) {
  std::vector<unsigned char> image(64, 0xEE);
  unsigned char* p = image.data();
  const int64_t at = LR2_FILE_ROOT + 8;
  lr2_file_put(p, at, LR2_FILE_S{0x01020304u, 5, 6, {0xA0B0C0D0u, 8}, 0xFFFFFFFFu});
  const unsigned char want[] = {4,    3,    2,    1,    5, 0, 0, 0, 6,    0,    0,    0,
                                0xD0, 0xC0, 0xB0, 0xA0, 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  static_assert(sizeof want == lr2_file_size<LR2_FILE_S>);
  EXPECT_EQ(std::memcmp(p + 8, want, sizeof want), 0);
  EXPECT_EQ(image[7], 0xEE);
  EXPECT_EQ(image[8 + sizeof want], 0xEE);
  const LR2_FILE_S s = lr2_file_get<LR2_FILE_S>(p, at);
  EXPECT_EQ(s.states, 0x01020304u);
  EXPECT_EQ(s.t[0], 0xA0B0C0D0u);
  EXPECT_EQ(s.REACTION, 0xFFFFFFFFu);
  EXPECT_EQ(lr2_file_word(p, at + 12), 0xA0B0C0D0u);
  EXPECT_EQ(lr2_file_slot(at, 2), at + 8 + 2 * 4);
}

}  // namespace
}  // namespace tavo
