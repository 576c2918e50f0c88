// Module X: intrusive doubly linked lists, intrusive red-black trees and sorted pointer vectors.
//
// Ownership: links, nodes, heads and vectors are embedded in (or allocated beside) the records
// they index, inside memory area sets (support/m.h); they are released with their set, never one
// by one. Nothing in this module allocates memory, except `x_vector_new`, which takes its vector
// from a set. Zero-filled memory is the empty list, the empty tree and the unlinked link/node, so
// an embedded head that was never touched is valid.
//
// Bottom-up walks: a hierarchy of lists (or trees) is described by two byte offsets into the
// listed records: at offset `O` every record holds a pointer to the head of its own sub-list
// (null or empty when it has no children); at offset `o` every record that owns a sub-list
// holds a pointer to its own link (node) in the list (tree) above. The outermost head's owner
// (`d`) holds null at `o`, which ends the walk. A walk visits every record after all records of
// its sub-list; the walks iterate (no recursion), whatever the depth of the hierarchy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/tavo_assert.h"

namespace tavo {

struct M;
struct XL;
struct XT;

// ---------------------------------------------------------------------------------------------
// Lists
//
// Invariants: `f` and `l` are both null or both set; following `n` from `f` reaches `l`, every
// link on the way has `u` pointing at the head, and `p` mirrors `n`. A record may sit on several
// lists through several embedded links. The list never owns the records.

// A link, embedded in the listed record.
struct Xl {
  Xl* n;    // next link; null at the end
  Xl* p;    // previous link; null at the start
  XL* u;    // the list this link was put on; null for a link never listed
  void* d;  // the record that contains this link (set by whoever makes the record)
};

// A list head, embedded in the record that owns the list or standing alone.
struct XL {
  Xl* f;    // first link; null when empty
  Xl* l;    // last link; null when empty
  void* d;  // the record that owns the list (set by the owner); null for a free-standing list
};

// Appends `link` to `head` (the link's `n`, `p` and `u` are overwritten).
inline void x_list_append(XL* head, Xl* link) {
  tavo_assert((head->f == nullptr) == (head->l == nullptr));
  tavo_assert(head->l == nullptr || (head->l->n == nullptr && head->l->u == head));
  link->n = nullptr;
  link->p = head->l;
  link->u = head;
  if (head->l) {
    head->l->n = link;
  } else {
    head->f = link;
  }
  head->l = link;
}

// Puts `link` in front of the first link of `head`.
inline void x_list_prepend(XL* head, Xl* link) {
  tavo_assert((head->f == nullptr) == (head->l == nullptr));
  tavo_assert(head->f == nullptr || (head->f->p == nullptr && head->f->u == head));
  link->p = nullptr;
  link->n = head->f;
  link->u = head;
  if (head->f) {
    head->f->p = link;
  } else {
    head->l = link;
  }
  head->f = link;
}

// Takes `link` off its list. The link's own fields stay as they were, so a walk that stands on
// it can still step on by its `n`. The link must be on the list `link->u`.
inline void x_list_unlink(Xl* link) {
  tavo_assert(link->u != nullptr);
  tavo_assert(link->p != nullptr ? link->p->n == link : link->u->f == link);
  tavo_assert(link->n != nullptr ? link->n->p == link : link->u->l == link);
  if (link->p) {
    link->p->n = link->n;
  } else {
    link->u->f = link->n;
  }
  if (link->n) {
    link->n->p = link->p;
  } else {
    link->u->l = link->p;
  }
}

// Number of links; 0 for null or an empty list.
[[nodiscard]] int32_t x_list_count(const XL* p);

// Copies each listed record (`size` bytes from the link's `d`) into consecutive slots of the
// array `A` (room for x_list_count(p) records) in list order and points each link's `d` at its
// copy. Returns `A`, or null when `p` is null.
void* x_list_copy(XL* p, void* A, size_t size);

// Forward bottom-up walk (see the top of this header): the first link, or null (then `*r` is
// null). `*r` receives the returned link's record.
Xl* x_list_do_all_first(XL* p, void** r, size_t O);
// Next link of the forward walk after `q`; null at the end (then `*r` is null).
Xl* x_list_do_all_next(Xl* q, void** r, size_t O, size_t o);
// Backward bottom-up walk: descends through last links; climbs to the owner from a first link.
Xl* x_list_do_all_last(XL* p, void** r, size_t O);
Xl* x_list_do_all_prev(Xl* q, void** r, size_t O, size_t o);

// ---------------------------------------------------------------------------------------------
// Red-black trees
//
// Invariants after every insertion and removal: the root is black, a red node has no red child,
// every path from a node down to a missing child passes the same number of black nodes; an
// in-order walk gives strictly ascending keys under the one comparison the tree is used with
// (text, unsigned 32-bit number, caller's function, or text prefix of a length). The tree keeps
// the key pointer it is handed and never copies the text, so the text must outlive the node.

// A node, embedded in or allocated beside the record it indexes.
// The key and the two children come first: a descent reads nothing else, and so reads one
// cache line per node as a rule.
struct Xt {
  const void* k;       // key: a zero-terminated text, or an unsigned 32-bit number (x_key_int), or
                       // whatever the caller's comparison takes (set before insertion)
  Xt* tl;              // left child (smaller keys); null if absent
  Xt* tr;              // right child (greater keys); null if absent
  Xt* tu;              // parent; null for the root
  XT* u;               // the tree the node was put into; null for a node never put
  void* d;             // the record the node indexes (set by the caller before insertion)
  unsigned color : 1;  // 1 = red, 0 = black
};

// A tree head.
struct XT {
  Xt* td;   // the root; null when the tree is empty
  void* d;  // the record that owns the tree (set by the owner; used by the bottom-up walk)
};

// A caller's key comparison: negative when `a` (the new or searched key) is smaller than `b`
// (a node's key), 0 when equal, positive when greater.
using x_cmp_fn = int32_t (*)(const void* a, const void* b);

// Integer keys are stored in the key field itself.
inline const void* x_key_int(uint32_t n) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(n));
}
inline uint32_t x_tree_key_int(const Xt* q) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q->k));
}
inline const char* x_tree_key_text(const Xt* q) { return static_cast<const char*>(q->k); }

// Insertion: 1 = inserted; 0 = a node with an equal key is already there (the tree is then
// unchanged and `q` is not in it). `q->d` and `q->k` are set by the caller; `q`'s other fields
// are overwritten (black, no children, no parent, `u` = `p`) before the search.
// Texts: byte by byte as unsigned bytes, case-sensitive; a text that ends first is smaller.
[[nodiscard]] int32_t x_tree_put(XT* p, Xt* q);
// Keys compared as unsigned 32-bit numbers.
[[nodiscard]] int32_t x_tree_put_int(XT* p, Xt* q);
// Keys compared by `cmp(new key, node key)`.
[[nodiscard]] int32_t x_tree_put_cmp(XT* p, Xt* q, x_cmp_fn cmp);
// Texts compared over their first L bytes, L = min(n, strlen(new key) + 1); equal over those
// bytes counts as equal (n = 0: every key equals every other).
[[nodiscard]] int32_t x_tree_put_n(XT* p, Xt* q, size_t n);

// Lookup: the `d` of the node whose key equals `k`, or null (`p` may be null). A found node
// whose `d` is null is indistinguishable from a miss.
void* x_tree_get(const XT* p, const char* k);
void* x_tree_get_int(const XT* p, uint32_t k);
void* x_tree_get_cmp(const XT* p, const void* k, x_cmp_fn cmp);
void* x_tree_get_n(const XT* p, const char* k, size_t n);  // L taken from the searched key

// Lookup and insertion in one descent, for number keys: x_tree_find_int returns the node whose
// key equals `k`, or null; then `*parent` is the node a new node with key `k` hangs under (null
// when the tree is empty). x_tree_hang_int puts `q` (its `d` and `k` set, `k` the key looked up)
// there, as x_tree_put_int would, provided the tree was not changed in between.
Xt* x_tree_find_int(const XT* p, uint32_t k, Xt** parent);
void x_tree_hang_int(XT* p, Xt* q, Xt* parent);

// Removes `q` from its tree `q->u` and rebalances; returns `q`. Nothing happens when `q` is null
// or was never put into a tree (`u` null). The removed node's own fields stay as they were.
// A node that was refused by a put (result 0) must not be removed.
Xt* x_tree_ext_balance(Xt* q);
// Restores the red-black rules after `x` was hung into `p` as a leaf.
void x_tree_put_balance(XT* p, Xt* x);
// Rotations at `x` (nothing when the child that would rise is missing).
void x_rotate_left(XT* p, Xt* x);
void x_rotate_right(XT* p, Xt* x);

// In-order stepping without recursion. first/last: the node with the smallest (largest) key and
// its `d` in `*r`; null when `p` is null or empty, and `*r` is then left untouched.
// next/prev: the in-order successor (predecessor) and its `d` in `*r`; null at the end or when
// `q` is null, and `*r` is then set to null.
// Usual walk: for (Xt* q = x_tree_do_first(t, &rec); q; q = x_tree_do_next(q, &rec)) use(rec);
Xt* x_tree_do_first(const XT* p, void** r);
Xt* x_tree_do_last(const XT* p, void** r);
Xt* x_tree_do_next(const Xt* q, void** r);
Xt* x_tree_do_prev(const Xt* q, void** r);

// Number of nodes; 0 for null or an empty tree.
[[nodiscard]] int32_t x_tree_count(const XT* p);

// The debug validator: asserts every invariant above (the colours and black heights, the
// parent links, every node's `u` being `p`) and, when `cmp` is given, that the keys ascend
// strictly under it. It walks without recursion and, through the parent links it checks before
// it follows them, never loops on a damaged tree. Under NDEBUG it does nothing.
void x_tree_check(const XT* p, x_cmp_fn cmp);

// Copies each indexed record (`size` bytes from the node's `d`) into consecutive slots of `A`
// in key order and points each node's `d` at its copy. Returns `A` (also for an empty tree), or
// null when `p` is null.
void* x_tree_copy(XT* p, void* A, size_t size);

// Compares the key sequences of two integer-keyed trees (`a`, `b` are `const XT*`): 0 when
// equal, -1 when `a` runs out first or has the smaller key at the first difference, 1 otherwise.
// Usable as the `cmp` of x_tree_put_cmp/x_tree_get_cmp for trees keyed by such trees.
int32_t x_cmp_tree_int(const void* a, const void* b);

// Prints the subtree under `p` (text-keyed) to standard output in key order: each node as
// "%s  %s\n" (key, "red" or "black"), indented by two spaces per level below depth `d`.
void x_tree_print(const Xt* p, int32_t d);

// Bottom-up walks over a hierarchy of trees (see the top of this header); the records of one
// tree are visited in key order (forward) or reverse key order (backward). first/last: null
// when `p` is null or empty, `*r` then untouched; next/prev: null at the end, `*r` then null.
Xt* x_tree_do_all_first(const XT* p, void** r, size_t O);
Xt* x_tree_do_all_next(const Xt* q, void** r, size_t O, size_t o);
Xt* x_tree_do_all_last(const XT* p, void** r, size_t O);
Xt* x_tree_do_all_prev(const Xt* q, void** r, size_t O, size_t o);

// ---------------------------------------------------------------------------------------------
// Pointer vectors
//
// A counted array of record pointers sorted by a key inside the records, searched by halving.
// A vector is allocated with room for exactly its entries (x_vector_new); nothing checks a bound
// beyond that allocation. Lookups need the slots in ascending key order; a vector collected from
// a tree is in the tree's key order. (The 32-bit stored form of a vector inside a table file is
// written by the table module.)
struct XV {
  int32_t count;  // slots in use
  int32_t k;      // byte offset of the key inside the records the slots point to
  void* d[];      // the slots, directly after the header (count of them)
};

// A zero-filled vector (count 0) with room for `slots` slots, from the set `p`.
XV* x_vector_new(M* p, int32_t slots);

// For each node in key order, the pointer stored at byte offset `d` of the node's record goes
// into the next slot and `count` grows by one; then `V->k` = `k`. Returns `V`; null (and `V`
// untouched) when the tree is null or empty.
XV* x_tree_vector(const XT* p, XV* V, size_t d, int32_t k);
// The same over the links of a list in list order; `V->k` is not set.
XV* x_list_vector(const XL* p, XV* V, size_t d);

// The slot whose record holds at offset `V->k` the unsigned 32-bit number `k`; null when none
// or when `V` is null or empty.
void* x_vector_get_int(const XV* V, uint32_t k);
// The slot whose record holds at offset `V->k` a pointer to a zero-terminated text equal to
// `k` (unsigned bytes); null when none.
void* x_vector_get(const XV* V, const char* k);

// Shifts the vector pointer stored at `*V` and every slot (null slots included) by `r` bytes,
// keeping the vector readable: with r > 0 the stored pointer (an offset) is shifted first, with
// r < 0 last. Nothing when `*V` is null. `count` and `k` never change.
void x_vector_relocate(XV** V, intptr_t r);

// ---------------------------------------------------------------------------------------------
// Typed accessors (casts in one place)

template <class T>
inline T* x_data(const Xl* l) {
  return l ? static_cast<T*>(l->d) : nullptr;
}
template <class T>
inline T* x_data(const Xt* q) {
  return q ? static_cast<T*>(q->d) : nullptr;
}
template <class T>
inline T* x_owner(const XL* h) {
  return static_cast<T*>(h->d);
}
template <class T>
inline T* x_owner(const XT* h) {
  return static_cast<T*>(h->d);
}
template <class T>
inline T* x_vector_at(const XV* V, int32_t i) {
  return static_cast<T*>(V->d[i]);
}

// Typed lookups: x_tree_get<LR_NT>(&lr->NT, name).
template <class T>
inline T* x_tree_get(const XT* p, const char* k) {
  return static_cast<T*>(x_tree_get(p, k));
}
template <class T>
inline T* x_tree_get_int(const XT* p, uint32_t k) {
  return static_cast<T*>(x_tree_get_int(p, k));
}
template <class T>
inline T* x_tree_get_cmp(const XT* p, const void* k, x_cmp_fn cmp) {
  return static_cast<T*>(x_tree_get_cmp(p, k, cmp));
}
template <class T>
inline T* x_tree_get_n(const XT* p, const char* k, size_t n) {
  return static_cast<T*>(x_tree_get_n(p, k, n));
}
template <class T>
inline T* x_vector_get_int(const XV* V, uint32_t k) {
  return static_cast<T*>(x_vector_get_int(V, k));
}
template <class T>
inline T* x_vector_get(const XV* V, const char* k) {
  return static_cast<T*>(x_vector_get(V, k));
}

// Typed result slots: x_tree_do_first(&tree, &rec) with `LR_NT* rec`. The slot keeps the rules
// of the untyped form (untouched or null as described above).
namespace x__detail {
// Steps that always set the slot (next, prev, and the list walks).
template <class T, class N, class F>
inline N* typed_step(T** r, F step) {
  void* v = nullptr;
  N* q = step(&v);
  *r = static_cast<T*>(v);
  return q;
}
// Tree first/last steps, which leave the slot untouched when they find nothing (the slot is
// never read, so it may be uninitialised).
template <class T, class N, class F>
inline N* typed_start(T** r, F step) {
  void* v = nullptr;
  N* q = step(&v);
  if (q) *r = static_cast<T*>(v);
  return q;
}
}  // namespace x__detail

template <class T>
inline Xt* x_tree_do_first(const XT* p, T** r) {
  return x__detail::typed_start<T, Xt>(r, [p](void** v) { return x_tree_do_first(p, v); });
}
template <class T>
inline Xt* x_tree_do_last(const XT* p, T** r) {
  return x__detail::typed_start<T, Xt>(r, [p](void** v) { return x_tree_do_last(p, v); });
}
template <class T>
inline Xt* x_tree_do_next(const Xt* q, T** r) {
  return x__detail::typed_step<T, Xt>(r, [q](void** v) { return x_tree_do_next(q, v); });
}
template <class T>
inline Xt* x_tree_do_prev(const Xt* q, T** r) {
  return x__detail::typed_step<T, Xt>(r, [q](void** v) { return x_tree_do_prev(q, v); });
}
template <class T>
inline Xt* x_tree_do_all_first(const XT* p, T** r, size_t O) {
  return x__detail::typed_start<T, Xt>(r, [=](void** v) { return x_tree_do_all_first(p, v, O); });
}
template <class T>
inline Xt* x_tree_do_all_next(const Xt* q, T** r, size_t O, size_t o) {
  return x__detail::typed_step<T, Xt>(r, [=](void** v) { return x_tree_do_all_next(q, v, O, o); });
}
template <class T>
inline Xt* x_tree_do_all_last(const XT* p, T** r, size_t O) {
  return x__detail::typed_start<T, Xt>(r, [=](void** v) { return x_tree_do_all_last(p, v, O); });
}
template <class T>
inline Xt* x_tree_do_all_prev(const Xt* q, T** r, size_t O, size_t o) {
  return x__detail::typed_step<T, Xt>(r, [=](void** v) { return x_tree_do_all_prev(q, v, O, o); });
}
template <class T>
inline Xl* x_list_do_all_first(XL* p, T** r, size_t O) {
  return x__detail::typed_step<T, Xl>(r, [=](void** v) { return x_list_do_all_first(p, v, O); });
}
template <class T>
inline Xl* x_list_do_all_next(Xl* q, T** r, size_t O, size_t o) {
  return x__detail::typed_step<T, Xl>(r, [=](void** v) { return x_list_do_all_next(q, v, O, o); });
}
template <class T>
inline Xl* x_list_do_all_last(XL* p, T** r, size_t O) {
  return x__detail::typed_step<T, Xl>(r, [=](void** v) { return x_list_do_all_last(p, v, O); });
}
template <class T>
inline Xl* x_list_do_all_prev(Xl* q, T** r, size_t O, size_t o) {
  return x__detail::typed_step<T, Xl>(r, [=](void** v) { return x_list_do_all_prev(q, v, O, o); });
}

// Range over the records of a list in list order: for (LR_R* r : x_list_items<LR_R>(&lr->LR_R)).
// The next link is read after the body ran, so the body may unlink the current link.
template <class T>
struct x_list_range {
  const XL* h;
  struct iterator {
    const Xl* l;
    T* operator*() const { return static_cast<T*>(l->d); }
    iterator& operator++() {
      l = l->n;
      return *this;
    }
    bool operator!=(const iterator& o) const { return l != o.l; }
  };
  iterator begin() const { return {h ? h->f : nullptr}; }
  iterator end() const { return {nullptr}; }
};
template <class T>
inline x_list_range<T> x_list_items(const XL* h) {
  return {h};
}

}  // namespace tavo
