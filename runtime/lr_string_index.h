// The string index of the parse engine (note [string index]): the hash index through which
// the engine interns the text of every string node, and its key. Internal to the parse engine:
// the loop inlines the lookups; runtime/lr_string_index.cc grows the index and fills the tree
// `T`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/lr_parse.h"
#include "support/m.h"

namespace tavo {

// note [string index]: a string is interned through an open-addressing hash index, at most
// half full; one-byte strings also have a direct table. A slot keeps the first eight bytes of
// its string, so a string of up to eight bytes is found without reading its copy. The tree
// `T` is filled from the index when it is asked for (lr_parse_strings), so a parse that does
// not read it never builds it.
struct lr__slot {
  const char* s;    // the interned copy; null for a free slot
  uint64_t prefix;  // its first (up to) eight bytes, the rest zero
  uint32_t h;       // its hash
  uint32_t n;       // its length (UINT32_MAX for any longer one: then compared in full)
};

// A matched string about to be interned: its bytes, hash and prefix.
struct lr__key {
  const char* s;
  size_t n;
  uint64_t prefix;
  uint32_t h;
};

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

// The first `n` (< 8) bytes at `s` as a little-endian number; `safe` when eight bytes may be
// read from `s`.
inline uint64_t lr__bytes(const char* s, size_t n, bool safe) {
  uint64_t v = 0;
  if (safe) {
    std::memcpy(&v, s, 8);
    return n == 0 ? 0 : v & (~uint64_t{0} >> (64 - 8 * n));
  }
  for (size_t i = 0; i < n; ++i) v |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
  return v;
}

// The key of the `n` bytes at `s`; `end` is the last byte that may be read (the text's NUL).
inline lr__key lr__key_of(const char* s, size_t n, const char* end) {
  lr__key k{s, n, 0, 0};
  uint64_t h = n * kMul;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if (i == 0) k.prefix = w;
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (i < n) {
    uint64_t w = lr__bytes(s + i, n - i, s + i + 8 <= end + 1);
    if (i == 0) k.prefix = w;
    h = (h ^ w) * kMul;
  }
  h ^= h >> 32;
  k.h = static_cast<uint32_t>(h);
  return k;
}

// Doubles the index (or makes the first one) and moves every string over (lr_string_index.cc).
void lr__grow_strings(LR_P* p);

// Makes sure the index has room for one more string, and prefetches the key's first slot.
inline void lr__intern_ready(LR_P* p, const lr__key& k) {
  if (2 * (p->string_count + 1) > p->string_slots) lr__grow_strings(p);
  const lr__slot* slots = static_cast<const lr__slot*>(p->strings);
  __builtin_prefetch(slots + (k.h & (static_cast<uint64_t>(p->string_slots) - 1)));
}

// The interned copy of the `n` bytes at `s`: NUL-terminated, after its length `n32` (note
// [text length]).
inline char* lr__text_copy(M* m, const char* s, size_t n, uint32_t n32) {
  if (n > static_cast<size_t>(INT64_MAX / 2)) m_fatal_out_of_memory();
  char* t = static_cast<char*>(m_alloc(m, static_cast<int64_t>(n) + 1 + LR_TEXT_LENGTH_BYTES));
  std::memcpy(t, &n32, LR_TEXT_LENGTH_BYTES);
  if (n) std::memcpy(t + LR_TEXT_LENGTH_BYTES, s, n);
  return t + LR_TEXT_LENGTH_BYTES;
}

// The interned copy of the key's bytes (lr__intern_ready first).
inline const char* lr__intern(LR_P* p, const lr__key& k) {
  const uint32_t n32 = k.n >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(k.n);
  lr__slot* slots = static_cast<lr__slot*>(p->strings);
  uint64_t mask = static_cast<uint64_t>(p->string_slots) - 1;
  for (uint64_t i = k.h & mask;; i = (i + 1) & mask) {
    lr__slot* q = slots + i;
    if (q->s == nullptr) {
      char* copy = lr__text_copy(p->m, k.s, k.n, n32);
      *q = {copy, k.prefix, k.h, n32};
      ++p->string_count;
      return copy;
    }
    if (q->h == k.h && q->n == n32 && q->prefix == k.prefix &&
        (k.n <= 8 || (std::memcmp(q->s + 8, k.s + 8, k.n - 8) == 0 &&
                      (n32 < UINT32_MAX || q->s[k.n] == '\0')))) {
      return q->s;
    }
  }
}

}  // namespace tavo
