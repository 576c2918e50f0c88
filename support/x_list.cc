// Lists: counting, copying and the bottom-up walks over a hierarchy of lists.
#include <cstring>

#include "support/x.h"

namespace tavo {

namespace {

// The pointer stored at byte offset `off` of `rec`; null when `rec` is null.
template <class P>
P* field_at(void* rec, size_t off) {
  if (!rec) return nullptr;
  P* v;
  std::memcpy(&v, static_cast<char*>(rec) + off, sizeof v);
  return v;
}

Xl* settle(Xl* q, void** r) {
  *r = q ? q->d : nullptr;
  return q;
}

// The owner's own link in the list above, the step after the last (first) link of a list.
Xl* owner_link(const Xl* q, size_t o) {
  void* owner = q->u ? q->u->d : nullptr;
  return field_at<Xl>(owner, o);
}

// Deepest first (last) link reached from `p` through first (last) links and sub-lists; null
// for a null or empty list.
Xl* descend(XL* p, size_t O, bool forward) {
  Xl* c = nullptr;
  while (p && p->f) {
    c = forward ? p->f : p->l;
    p = field_at<XL>(c->d, O);
  }
  return c;
}

Xl* step(Xl* q, size_t O, size_t o, bool forward) {
  if (!q) return nullptr;
  Xl* m = forward ? q->n : q->p;
  if (!m) return owner_link(q, o);
  Xl* below = descend(field_at<XL>(m->d, O), O, forward);
  return below ? below : m;
}

}  // namespace

int32_t x_list_count(const XL* p) {
  int32_t n = 0;
  for (const Xl* l = p ? p->f : nullptr; l; l = l->n) ++n;
  return n;
}

void* x_list_copy(XL* p, void* A, size_t size) {
  if (!p) return nullptr;
  char* slot = static_cast<char*>(A);
  for (Xl* l = p->f; l; l = l->n, slot += size) {
    if (size) std::memcpy(slot, l->d, size);
    l->d = slot;
  }
  return A;
}

Xl* x_list_do_all_first(XL* p, void** r, size_t O) { return settle(descend(p, O, true), r); }

Xl* x_list_do_all_next(Xl* q, void** r, size_t O, size_t o) {
  return settle(step(q, O, o, true), r);
}

Xl* x_list_do_all_last(XL* p, void** r, size_t O) { return settle(descend(p, O, false), r); }

Xl* x_list_do_all_prev(Xl* q, void** r, size_t O, size_t o) {
  return settle(step(q, O, o, false), r);
}

}  // namespace tavo
