// Pointer vectors: collecting from trees and lists, halving lookups, relocation.
#include <cstring>

#include "support/m.h"
#include "support/x.h"

namespace tavo {

namespace {

// Fills vectors with the pointers found at one fixed offset in each tree or list record, then
// looks a record up by a key it holds. The fills append at `count`, so the caller must provide
// enough slots beforehand. Both lookups read the key at offset `k`, which only the tree fill sets,
// and rely on slots in ascending key order.
void* pointer_at(const void* rec, size_t off) {
  void* v;
  std::memcpy(&v, static_cast<const char*>(rec) + off, sizeof v);
  return v;
}

// The halving search shared by both lookups; `cmp(slot)` compares the searched key with the
// key of the slot's record. A null slot (a vector still in offset form) is never a match.
template <class Cmp>
void* search(const XV* V, Cmp cmp) {
  if (!V || V->count <= 0) return nullptr;
  int32_t lo = 0;
  int32_t hi = V->count - 1;
  // `mid` stays in the range, so the loop must stop once `lo` and `hi` are neighbours; both are
  // tested afterwards. With 4 slots and a key in the last, `lo` goes 0, 1, 2 and slot 3 matches
  // below.
  while (lo + 1 < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    void* s = V->d[mid];
    if (!s) return nullptr;
    int32_t c = cmp(s);
    if (c == 0) return s;
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  if (V->d[lo] && cmp(V->d[lo]) == 0) return V->d[lo];
  if (V->d[hi] && cmp(V->d[hi]) == 0) return V->d[hi];
  return nullptr;
}

int32_t cmp_text(const unsigned char* x, const unsigned char* y) {
  while (*y && *x == *y) {
    ++x;
    ++y;
  }
  return (*x > *y) - (*x < *y);
}

void* shifted(void* q, intptr_t r) {
  // Unsigned addition wraps, so a negative `r` moves the address down.
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(q) + static_cast<uintptr_t>(r));
}

}  // namespace

XV* x_vector_new(M* p, int32_t slots) {
  int64_t n = slots > 0 ? slots : 0;
  int64_t bytes = static_cast<int64_t>(sizeof(XV)) + n * static_cast<int64_t>(sizeof(void*));
  return static_cast<XV*>(m_alloc_aligned(p, bytes, alignof(XV)));
}

XV* x_tree_vector(const XT* p, XV* V, size_t d, int32_t k) {
  if (!p || !p->td) return nullptr;
  void* rec;
  for (Xt* q = x_tree_do_first(p, &rec); q; q = x_tree_do_next(q, &rec)) {
    V->d[V->count++] = pointer_at(rec, d);
  }
  V->k = k;
  return V;
}

XV* x_list_vector(const XL* p, XV* V, size_t d) {
  if (!p || !p->f) return nullptr;
  for (const Xl* l = p->f; l; l = l->n) V->d[V->count++] = pointer_at(l->d, d);
  return V;
}

void* x_vector_get_int(const XV* V, uint32_t k) {
  return search(V, [V, k](const void* rec) {
    uint32_t key;
    std::memcpy(&key, static_cast<const char*>(rec) + V->k, sizeof key);
    // Comparing avoids the wrap of a subtraction: 1 against 0xFFFFFFFF gives -1, not 2.
    return static_cast<int32_t>((k > key) - (k < key));
  });
}

void* x_vector_get(const XV* V, const char* k) {
  const unsigned char* key = reinterpret_cast<const unsigned char*>(k ? k : "");
  return search(V, [V, key](const void* rec) {
    const unsigned char* t = static_cast<const unsigned char*>(pointer_at(rec, V->k));
    // Null text counts as empty, on either side.
    return cmp_text(key, t ? t : reinterpret_cast<const unsigned char*>(""));
  });
}

void x_vector_relocate(XV** V, intptr_t r) {
  if (!*V) return;
  // The slots are reached through `*V`, so it must be a real address while they are shifted: a
  // positive `r` moves it first, a negative one last.
  if (r > 0) *V = static_cast<XV*>(shifted(*V, r));
  XV* v = *V;
  for (int32_t i = 0; i < v->count; ++i) v->d[i] = shifted(v->d[i], r);
  if (r < 0) *V = static_cast<XV*>(shifted(*V, r));
}

}  // namespace tavo
