// The string index of the parse engine (runtime/lr_string_index.h): its growth, and the tree
// `T` of the interned strings filled from it on request.
#include "runtime/lr_string_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavo {

namespace {

constexpr int64_t kFirstSlots = 1024;
constexpr int64_t kMaxFirstSlots = int64_t{1} << 22;
constexpr int64_t kTextPerString = 32;

}  // namespace

// Doubles the index (or makes the first one) and moves every string over.
void lr__grow_strings(LR_P* p) {
  int64_t size = p->string_slots * 2;
  if (size == 0) {
    // The first index is sized for one string in every kTextPerString bytes of the text, so a
    // large text does not pass through every smaller size on its way.
    size = kFirstSlots;
    while (size < kMaxFirstSlots && size * kTextPerString < p->end - p->text) size *= 2;
  }
  if (size > INT64_MAX / 2 / static_cast<int64_t>(sizeof(lr__slot))) m_fatal_out_of_memory();
  lr__slot* fresh =
      static_cast<lr__slot*>(m_alloc_area(static_cast<size_t>(size) * sizeof(lr__slot)));
  lr__slot* old = static_cast<lr__slot*>(p->strings);
  uint64_t mask = static_cast<uint64_t>(size) - 1;
  for (int64_t i = 0; i < p->string_slots; ++i) {
    if (old[i].s == nullptr) continue;
    uint64_t j = old[i].h & mask;
    while (fresh[j].s != nullptr) j = (j + 1) & mask;
    fresh[j] = old[i];
  }
  m_free_area(old);
  p->strings = fresh;
  p->string_slots = size;
}

namespace {

void lr__parse_strings(LR_P* p) {
  std::vector<const char*> all;
  all.reserve(static_cast<size_t>(p->string_count));
  const lr__slot* slots = static_cast<const lr__slot*>(p->strings);
  for (int64_t i = 0; i < p->string_slots; ++i) {
    if (slots[i].s != nullptr) all.push_back(slots[i].s);
  }
  std::sort(all.begin(), all.end(),
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  const bool fresh = p->strings_in_T == 0;
  for (const char* s : all) {
    if (!fresh && x_tree_get(&p->T, s) != nullptr) continue;
    Xt* q = m_new<Xt>(p->m);
    q->k = s;
    q->d = const_cast<char*>(s);
    (void)x_tree_put(&p->T, q);  // each string is interned once
  }
  p->strings_in_T = p->string_count;
}

}  // namespace

void lr_parse_strings(LR_P* p) {
  if (p->strings_in_T == p->string_count) return;
  m_refusals([p] { lr__parse_strings(p); });  // note [one out-of-memory path]
}

}  // namespace tavo
