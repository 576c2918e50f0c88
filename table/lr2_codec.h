// The table file's image (".LRS"): its records, their sizes and field offsets, the bit words of
// actions, components and white space, and the reading and writing of its 32-bit little-endian
// words. The condenser (lr/lr_condense.cc, and lr/lr_skip.cc for the SKIP part) writes an image
// only through these, and the loader (table/lr2.cc) reads one only through these, so the layout is
// stated here once.
//
// Every place in an image is named by its set offset: the offset from the base of the set that
// the image was condensed in (so the image's first byte, the header record, is at LR2_FILE_ROOT).
// The functions below take `p`, the image's byte at set offset LR2_FILE_ROOT, and a set offset;
// the caller has made sure that the bytes named lie inside the image.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "support/m.h"

namespace tavo {

// --- File form: 32-bit little-endian records of the image ---
//
// Layout of the image, in this order with nothing in between, from set offset M_RECORDS (64):
//  1. LR2_FILE_LR2;  2. the name text, then the title text (if any);
//  3. the arrays S, A, At, R, RC, NT;
//  4. for each state in S order: its NT vector, its primary then secondary terminal vector,
//     then its REACTION vector (each only when present);
//  5. for each rule in R order: its name;
//  6. for each non terminal in NT order: its name, then its description (if any);
//  7. only when the grammar's SKIP section differs from the engine's built-in skipping:
//     LR2_FILE_SKIP, its LR2_FILE_COMMENT array, then for each comment form its opening and
//     its closing text (note [skip part]);
//  8. only when the grammar has a WORDS section: LR2_FILE_WORD, its LR2_FILE_KEYWORD array,
//     then each keyword's text (note [word part]).
// A vector is LR2_FILE_XV (`count`, `k` 0), then `count` 32-bit offsets. Texts are
// NUL-terminated. Every pointer is stored as its set offset, 0 for null.
// The area file around it: int32 64, int32 U = 28 + image bytes, 28 meaningless header bytes,
// the image; so set offset v lies at file offset v - 28. The words `mc` and `separator` and the
// 28 header bytes carry no meaning and are ignored when reading.

struct LR2_FILE_LR2 {
  uint32_t name, title, mc, STATES, NTS, ACTIONS, separator, start_state, end_state;
  uint32_t Ss, As, Ats, Rs, RCs, NTs;
  uint32_t S, A, At, R, RC, NT;
};
struct LR2_FILE_S {
  uint32_t states, reduce, NT, t[2], REACTION;
};
struct LR2_FILE_A {
  uint32_t k;
  uint32_t bits;  // bit 0 push, bits 1-2 repeat, bit 3 required, bits 4-31 zero
                  // (lr2_pack_action)
  uint32_t rc, to;
};
struct LR2_FILE_At {
  uint32_t k, to;
};
struct LR2_FILE_R {
  uint32_t rule_name, nt;
};
struct LR2_FILE_RC {
  uint32_t bits;  // bit 0 choice, 1 ignore, 2 zero, 3 repeat, 4 optional, 5 secondary,
                  // 6 collapse (note [collapse]) (lr2_pack_component)
  uint32_t nt;
};
struct LR2_FILE_NT {
  uint32_t name, describe, nts, reduce_action;
};
// The header of a vector; its slots follow (lr2_file_slot). The key of a slot is the first word
// of the record it points at.
struct LR2_FILE_XV {
  uint32_t count;  // slots
  uint32_t k;      // key offset, always 0
};

// note [skip part]: the SKIP definition follows the last text of the layout, where a table
// without one ends. A loader that does not know it (every loader before it existed walks the
// layout to its end and requires the image to end there) refuses such a file with "bytes are
// left over after the table" instead of parsing with the wrong skipping; a table without a
// SKIP definition is the same bytes as before it existed. The part begins with a tag, so other
// bytes after the table are still refused as left over.
struct LR2_FILE_SKIP {
  uint32_t tag;       // LR2_FILE_SKIP_TAG, the bytes "SKIP"
  uint32_t white[8];  // bit c % 32 of word c / 32 set: byte c is white space (never byte 0)
                      // (lr2_pack_white)
  uint32_t comments;  // number of comment forms
  uint32_t comment;   // the LR2_FILE_COMMENT array right after this record; 0 when none
};
struct LR2_FILE_COMMENT {
  uint32_t open, close;  // opening and closing text, neither empty; a closing text of one line
                         // feed ends the comment at the end of its line
};
inline constexpr uint32_t LR2_FILE_SKIP_TAG = 0x50494B53u;  // "SKIP" read as a little-endian word

// note [word part]: what a WORDS section says, after the SKIP part or, without one, where the
// SKIP part would stand. A loader from before it refuses such a table ("bytes are left over")
// instead of parsing with keywords that match inside names; a table without a WORDS section is
// the same bytes as before it existed.
struct LR2_FILE_WORD {
  uint32_t tag;       // LR2_FILE_WORD_TAG, the bytes "WORD"
  uint32_t chars[8];  // bit c % 32 of word c / 32 set: byte c is a word character (never 0)
                      // (lr2_pack_white)
  uint32_t name;      // set offset of the LR2_FILE_NT record of the names
  uint32_t keywords;  // number of keywords
  uint32_t keyword;   // the LR2_FILE_KEYWORD array right after this record; 0 when none
};
struct LR2_FILE_KEYWORD {
  uint32_t nt;    // set offset of the LR2_FILE_NT record of the keyword's non terminal
  uint32_t text;  // the keyword as written; word characters only, not empty
  uint32_t bits;  // bit 0: MIXED, the letters match either case; bits 1-31 zero
};
inline constexpr uint32_t LR2_FILE_WORD_TAG = 0x44524F57u;  // "WORD" read as a little-endian word
inline constexpr uint32_t LR2_FILE_KEYWORD_MIXED = 1u;

inline constexpr int64_t LR2_FILE_ROOT = 64;        // set offset of LR2_FILE_LR2
inline constexpr int64_t LR2_FILE_VECTOR = 8;       // vector header: count and k
inline constexpr int64_t LR2_FILE_SLOT = 4;         // one vector slot
inline constexpr int64_t LR2_FILE_AREA_PREFIX = 8;  // the two words of an area file before its
                                                    // header
static_assert(sizeof(LR2_FILE_LR2) == 84);
static_assert(sizeof(LR2_FILE_S) == 24);
static_assert(sizeof(LR2_FILE_A) == 16);
static_assert(sizeof(LR2_FILE_At) == 8);
static_assert(sizeof(LR2_FILE_R) == 8);
static_assert(sizeof(LR2_FILE_RC) == 8);
static_assert(sizeof(LR2_FILE_NT) == 16);
static_assert(sizeof(LR2_FILE_XV) == LR2_FILE_VECTOR);
static_assert(sizeof(LR2_FILE_SKIP) == 44);
static_assert(sizeof(LR2_FILE_COMMENT) == 8);
static_assert(sizeof(LR2_FILE_WORD) == 48);
static_assert(sizeof(LR2_FILE_KEYWORD) == 12);
static_assert(LR2_FILE_ROOT == M_RECORDS);

// Bytes of one record of kind T in the image.
template <class T>
inline constexpr int64_t lr2_file_size = static_cast<int64_t>(sizeof(T));

// Bytes of a table file whose image has `n` bytes.
inline constexpr int64_t lr2_file_bytes(int64_t n) {
  return LR2_FILE_AREA_PREFIX + M_AREA_HEADER + n;
}

// --- Words ---

inline uint32_t lr2_get32(const unsigned char* q) {
  return static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
         static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24;
}
inline void lr2_put32(unsigned char* q, uint32_t v) {
  for (int i = 0; i < 4; ++i) q[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The word at set offset `off`.
inline uint32_t lr2_file_word(const unsigned char* p, int64_t off) {
  return lr2_get32(p + (off - LR2_FILE_ROOT));
}
inline void lr2_file_set_word(unsigned char* p, int64_t off, uint32_t v) {
  lr2_put32(p + (off - LR2_FILE_ROOT), v);
}

// --- Records: each is a run of 32-bit words, read and written whole ---

// Whether T can be a record of the image: plain 32-bit words and nothing else.
template <class T>
constexpr bool lr2__file_record() {
  return std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> && sizeof(T) % 4 == 0;
}

// The record of kind T at set offset `off`.
template <class T>
inline T lr2_file_get(const unsigned char* p, int64_t off) {
  static_assert(lr2__file_record<T>());
  uint32_t w[sizeof(T) / 4];
  for (size_t i = 0; i < sizeof w / 4; ++i)
    w[i] = lr2_file_word(p, off + 4 * static_cast<int64_t>(i));
  T r;
  std::memcpy(&r, w, sizeof r);
  return r;
}

template <class T>
inline void lr2_file_put(unsigned char* p, int64_t off, const T& r) {
  static_assert(lr2__file_record<T>());
  uint32_t w[sizeof(T) / 4];
  std::memcpy(w, &r, sizeof w);
  for (size_t i = 0; i < sizeof w / 4; ++i)
    lr2_file_set_word(p, off + 4 * static_cast<int64_t>(i), w[i]);
}

// --- Vectors and texts ---

// Bytes of a vector of `count` slots.
inline constexpr int64_t lr2_file_vector_size(int64_t count) {
  return LR2_FILE_VECTOR + LR2_FILE_SLOT * count;
}
// Set offset of slot `i` of the vector at set offset `v`.
inline constexpr int64_t lr2_file_slot(int64_t v, int64_t i) {
  return v + LR2_FILE_VECTOR + LR2_FILE_SLOT * i;
}

// Bytes of the text `s` with its terminator (null: the empty text).
inline int64_t lr2_file_text_size(const char* s) {
  return static_cast<int64_t>(std::strlen(s ? s : "")) + 1;
}
// Writes `s` (null: the empty text) with its terminator at set offset `off`; returns the set
// offset after it.
inline int64_t lr2_file_put_text(unsigned char* p, int64_t off, const char* s) {
  int64_t n = lr2_file_text_size(s);
  std::memcpy(p + (off - LR2_FILE_ROOT), s ? s : "", static_cast<size_t>(n));
  return off + n;
}

// --- Bit words ---
//
// Packing takes and unpacking fills any record with the named bit fields: the compile records
// (LR_A, LR_RC, LR_SKIP) on the writing side, the native ones (LR2_A, LR2_RC, LR2_SKIP) on the
// reading side.

inline constexpr uint32_t LR2_FILE_A_PUSH = 1u << 0;
inline constexpr int LR2_FILE_A_REPEAT_SHIFT = 1;
inline constexpr uint32_t LR2_FILE_A_REPEAT_MASK = 3u;  // after the shift
inline constexpr uint32_t LR2_FILE_A_REQUIRED = 1u << 3;

template <class A>
inline uint32_t lr2_pack_action(const A& a) {
  return (a.push ? LR2_FILE_A_PUSH : 0) |
         (static_cast<uint32_t>(a.repeat) & LR2_FILE_A_REPEAT_MASK) << LR2_FILE_A_REPEAT_SHIFT |
         (a.required ? LR2_FILE_A_REQUIRED : 0);
}
// Bits 4 to 31 are ignored.
template <class A>
inline void lr2_unpack_action(uint32_t bits, A* a) {
  a->push = (bits & LR2_FILE_A_PUSH) != 0;
  a->repeat = (bits >> LR2_FILE_A_REPEAT_SHIFT) & LR2_FILE_A_REPEAT_MASK;
  a->required = (bits & LR2_FILE_A_REQUIRED) != 0;
}

// The component options, one bit each.
inline constexpr uint32_t LR2_FILE_RC_CHOICE = 1u << 0;
inline constexpr uint32_t LR2_FILE_RC_IGNORE = 1u << 1;
inline constexpr uint32_t LR2_FILE_RC_ZERO = 1u << 2;
inline constexpr uint32_t LR2_FILE_RC_REPEAT = 1u << 3;
inline constexpr uint32_t LR2_FILE_RC_OPTIONAL = 1u << 4;
inline constexpr uint32_t LR2_FILE_RC_SECONDARY = 1u << 5;
// note [collapse]: set on every component of a non terminal that the grammar's COLLAPSE section
// names. A node made through such a component that has exactly one child, neither of them
// IGNOREd, is not shown by the tree views (--tree, the C++ interface): its child stands in its
// place. The tree itself, the reports and the generated C access keep every node. A string
// node never collapses (it has no children), nor does the list node of a repetition (its
// children are the occurrences). Loaders from before the bit ignore it (bits 6 to 31 were
// ignored), so they read such a table and show the whole tree; a table without COLLAPSE is the
// same bytes as before.
inline constexpr uint32_t LR2_FILE_RC_COLLAPSE = 1u << 6;

// The collapse bit is taken from a record that has the field (the native LR2_RC); the compile's
// components carry it in their non terminal, and the condenser adds it (note [collapse]).
template <class RC>
inline uint32_t lr2_pack_component(const RC& rc) {
  uint32_t bits = (rc.choice ? LR2_FILE_RC_CHOICE : 0) | (rc.ignore ? LR2_FILE_RC_IGNORE : 0) |
                  (rc.zero ? LR2_FILE_RC_ZERO : 0) | (rc.repeat ? LR2_FILE_RC_REPEAT : 0) |
                  (rc.optional ? LR2_FILE_RC_OPTIONAL : 0) |
                  (rc.secondary ? LR2_FILE_RC_SECONDARY : 0);
  if constexpr (requires { rc.collapse; }) {
    if (rc.collapse) bits |= LR2_FILE_RC_COLLAPSE;
  }
  return bits;
}
// Bits 7 to 31 are ignored; bit 6 fills `collapse` where the record has it.
template <class RC>
inline void lr2_unpack_component(uint32_t bits, RC* rc) {
  if constexpr (requires { rc->collapse; }) rc->collapse = (bits & LR2_FILE_RC_COLLAPSE) != 0;
  rc->choice = (bits & LR2_FILE_RC_CHOICE) != 0;
  rc->ignore = (bits & LR2_FILE_RC_IGNORE) != 0;
  rc->zero = (bits & LR2_FILE_RC_ZERO) != 0;
  rc->repeat = (bits & LR2_FILE_RC_REPEAT) != 0;
  rc->optional = (bits & LR2_FILE_RC_OPTIONAL) != 0;
  rc->secondary = (bits & LR2_FILE_RC_SECONDARY) != 0;
}

// The white-space bytes (white[c] != 0: byte c is white space) as the words of LR2_FILE_SKIP.
inline void lr2_pack_white(const unsigned char (&white)[256], uint32_t (&w)[8]) {
  for (int i = 0; i < 8; ++i) {
    w[i] = 0;
    for (int b = 0; b < 32; ++b) w[i] |= static_cast<uint32_t>(white[32 * i + b] != 0) << b;
  }
}
// Fills white[1] to white[255] with 0 or 1; white[0] is left as it is (the byte 0 is never
// white space: the loader refuses a part that says so).
inline void lr2_unpack_white(const uint32_t (&w)[8], unsigned char (&white)[256]) {
  for (int c = 1; c < 256; ++c) white[c] = (w[c / 32] >> (c % 32)) & 1;
}
inline bool lr2_white_has_nul(const uint32_t (&w)[8]) { return (w[0] & 1) != 0; }

}  // namespace tavo
