// Red-black trees: insertion with four key comparisons, lookup, removal, in-order stepping,
// counting, copying, comparison of integer-keyed trees, the debugging print and the bottom-up
// walks. Nothing here recurses or allocates.
#include <cstdio>
#include <cstring>

#include "support/x.h"

namespace tavo {

namespace {

// Black is the zero value, so a zero-filled node already reads as black.
constexpr unsigned RED = 1;
constexpr unsigned BLACK = 0;

// A missing child counts as black, which lets the balancing code test a nephew or uncle without a
// null check.
bool is_black(const Xt* x) { return !x || x->color == BLACK; }

// A null key compares like the empty text. Bytes are unsigned, so 0xE9 sorts after 'z' (0x7A). For
// "ab" against "abc" the loop stops at 0 against 'c' and the result is -1.
int32_t cmp_text(const void* a, const void* b) {
  const unsigned char* x = static_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = static_cast<const unsigned char*>(b ? b : "");
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return (*x > *y) - (*x < *y);
}

int32_t cmp_int(const void* a, const void* b) {
  uint32_t x = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a));
  uint32_t y = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
  // Two comparisons instead of a subtraction, which would wrap: 0 against 4294967295 gives -1
  // here, while 0 - 4294967295 is 1 in 32 bits.
  return (x > y) - (x < y);
}

// Texts over their first `n` bytes; never reads past the terminator of either text, because a
// difference or the common terminator ends the loop first.
int32_t cmp_text_n(const void* a, const void* b, size_t n) {
  const unsigned char* x = static_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = static_cast<const unsigned char*>(b ? b : "");
  for (size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    // Both bytes are equal here, so a zero ends both texts at once and nothing behind it may be
    // read.
    if (!x[i]) break;
  }
  return 0;
}

// L of the prefix comparison: the smaller of n and the key's length plus its terminator.
size_t prefix_length(const char* k, size_t n) {
  // Counting the terminator keeps a short key from matching longer ones: "abc" with n = 10 gives
  // 4, so "abcd" differs at the fourth byte. With n = 2 only "ab" is compared and "abx" is equal.
  size_t l = std::strlen(k ? k : "") + 1;
  return l < n ? l : n;
}

Xt* leftmost(Xt* x) {
  while (x->tl) x = x->tl;
  return x;
}

Xt* rightmost(Xt* x) {
  while (x->tr) x = x->tr;
  return x;
}

// Without a right subtree, the climb passes each ancestor entered from its right side, since those
// have smaller keys. The first one entered from the left is next; from the largest node the climb
// ends at the root and gives its null parent.
Xt* successor(const Xt* q) {
  if (q->tr) return leftmost(q->tr);
  while (q->tu && q == q->tu->tr) q = q->tu;
  return q->tu;
}

Xt* predecessor(const Xt* q) {
  if (q->tl) return rightmost(q->tl);
  while (q->tu && q == q->tu->tl) q = q->tu;
  return q->tu;
}

template <class Cmp>
int32_t put(XT* p, Xt* q, Cmp cmp) {
  q->color = BLACK;
  q->tl = q->tr = q->tu = nullptr;
  // Set before the search, so a node refused for an equal key also names this tree although
  // nothing in the tree points to it.
  q->u = p;
  if (!p->td) {
    p->td = q;
    return 1;
  }
  Xt* x = p->td;
  for (;;) {
    int32_t c = cmp(q->k, x->k);
    if (c == 0) return 0;
    // Holds the address of the child slot, so the slot tested for null is the one that gets
    // filled.
    Xt** child = c < 0 ? &x->tl : &x->tr;
    if (!*child) {
      *child = q;
      q->tu = x;
      // The node must be linked both ways first, because balancing climbs by `tu` and rotates
      // through the child slots.
      x_tree_put_balance(p, q);
      return 1;
    }
    x = *child;
  }
}

template <class Cmp>
void* get(const XT* p, const void* k, Cmp cmp) {
  const Xt* x = p ? p->td : nullptr;
  while (x) {
    int32_t c = cmp(k, x->k);
    if (c == 0) return x->d;
    x = c < 0 ? x->tl : x->tr;
  }
  return nullptr;
}

// Replaces `y` by `x` under y's parent (or as the root).
void replace_child(XT* p, Xt* parent, Xt* y, Xt* x) {
  // Only the downward pointer changes here; the callers set the parent link of `x` themselves.
  if (!parent) {
    p->td = x;
  } else if (parent->tl == y) {
    parent->tl = x;
  } else {
    parent->tr = x;
  }
}

// The deletion fix-up: `x` (possibly null) carries an extra black below `xp`.
void remove_fixup(XT* p, Xt* x, Xt* xp) {
  // `xp` is carried separately because a null `x` has no parent link to read. The loop ends at the
  // root or at a red `x`, which absorbs the extra black by turning black below.
  while (xp && is_black(x)) {
    if (xp->tl == x) {
      // The sibling `w` cannot be null: the side of `x` is one black short, so the other side
      // holds at least one black node. For the same reason a null `x` matches only one child of
      // `xp`.
      Xt* w = xp->tr;
      // A red sibling has black children; the rotation makes one of them the new sibling and
      // leaves `xp` red, so the cases below can assume a black `w`.
      if (w->color == RED) {
        w->color = BLACK;
        xp->color = RED;
        x_rotate_left(p, xp);
        w = xp->tr;
      }
      // Reddening `w` takes one black from its side too. Both sides then agree, and the shortage
      // moves up to the whole subtree at `xp`.
      if (is_black(w->tl) && is_black(w->tr)) {
        w->color = RED;
        x = xp;
      } else {
        // Only the inner nephew is red; this rotation brings a red node to the outer side, where
        // the final rotation needs it.
        if (is_black(w->tr)) {
          w->tl->color = BLACK;
          w->color = RED;
          x_rotate_right(p, w);
          w = xp->tr;
        }
        // `w` rises with the old colour of `xp`, and `xp` sinks as an additional black on the
        // short side. The blackened outer nephew makes up for `w` on the other side.
        w->color = xp->color;
        xp->color = BLACK;
        w->tr->color = BLACK;
        x_rotate_left(p, xp);
        // The shortage is gone; moving to the root makes `xp` null below, which ends the loop.
        x = p->td;
      }
    } else {
      // Mirror image of the branch above, with left and right exchanged.
      Xt* w = xp->tl;
      if (w->color == RED) {
        w->color = BLACK;
        xp->color = RED;
        x_rotate_right(p, xp);
        w = xp->tl;
      }
      if (is_black(w->tl) && is_black(w->tr)) {
        w->color = RED;
        x = xp;
      } else {
        if (is_black(w->tl)) {
          w->tr->color = BLACK;
          w->color = RED;
          x_rotate_left(p, w);
          w = xp->tl;
        }
        w->color = xp->color;
        xp->color = BLACK;
        w->tl->color = BLACK;
        x_rotate_right(p, xp);
        x = p->td;
      }
    }
    xp = x->tu;
  }
  if (x) x->color = BLACK;
}

template <class P>
P* field_at(void* rec, size_t off) {
  if (!rec) return nullptr;
  P* v;
  // Copying the bytes reads the pointer without assuming the record's type or alignment.
  std::memcpy(&v, static_cast<char*>(rec) + off, sizeof v);
  return v;
}

// Bottom-up descent: the smallest (largest) node of `p`, then of that node's sub-tree, and so
// on; the last node found. Null for a null or empty tree.
Xt* descend(const XT* p, size_t O, bool forward) {
  Xt* c = nullptr;
  while (p && p->td) {
    c = forward ? leftmost(p->td) : rightmost(p->td);
    // The sub-tree of `c` comes before `c` itself; if it is empty, the loop ends and `c` is the
    // result.
    p = field_at<XT>(c->d, O);
  }
  return c;
}

// If A owns a1 and a2, and B owns nothing, the forward order is a1, a2, A, B: a2 has no successor,
// so the step climbs to A's node; B follows A and has no sub-tree to enter first.
Xt* walk_step(const Xt* q, size_t O, size_t o, bool forward) {
  if (!q) return nullptr;
  Xt* m = forward ? successor(q) : predecessor(q);
  // The end of one tree leads to its owner's node. No owner, or a null at `o`, gives null and ends
  // the walk.
  if (!m) return field_at<Xt>(q->u ? q->u->d : nullptr, o);
  Xt* below = descend(field_at<XT>(m->d, O), O, forward);
  return below ? below : m;
}

Xt* settle_end(Xt* q, void** r) {
  *r = q ? q->d : nullptr;
  return q;
}

Xt* settle_start(Xt* q, void** r) {
  if (q) *r = q->d;
  return q;
}

void copy_record(Xt* q, char* slot, size_t size) {
  // With size 0 the record pointer is not used and may be null; `d` is still moved to the slot.
  if (size) std::memcpy(slot, q->d, size);
  q->d = slot;
}

}  // namespace

// The comparisons are handed over as lambdas, so that each walk gets its own copy with the
// comparison inlined (a function pointer would be called at every node).
constexpr auto by_text = [](const void* a, const void* b) { return cmp_text(a, b); };
constexpr auto by_int = [](const void* a, const void* b) { return cmp_int(a, b); };

int32_t x_tree_put(XT* p, Xt* q) { return put(p, q, by_text); }

int32_t x_tree_put_int(XT* p, Xt* q) { return put(p, q, by_int); }

int32_t x_tree_put_cmp(XT* p, Xt* q, x_cmp_fn cmp) { return put(p, q, cmp); }

int32_t x_tree_put_n(XT* p, Xt* q, size_t n) {
  // The length is measured once, on the new key, and holds for the whole descent whatever the
  // lengths of the node keys.
  size_t l = prefix_length(static_cast<const char*>(q->k), n);
  return put(p, q, [l](const void* a, const void* b) { return cmp_text_n(a, b, l); });
}

void* x_tree_get(const XT* p, const char* k) { return get(p, k, by_text); }

void* x_tree_get_int(const XT* p, uint32_t k) { return get(p, x_key_int(k), by_int); }

void* x_tree_get_cmp(const XT* p, const void* k, x_cmp_fn cmp) { return get(p, k, cmp); }

// Unlike the plain lookups, this needs a non-null `p`. On a hit `*parent` is the found node's
// parent, as it is only advanced after a mismatch.
Xt* x_tree_find_int(const XT* p, uint32_t k, Xt** parent) {
  Xt* x = p->td;
  *parent = nullptr;
  while (x) {
    const uint32_t y = x_tree_key_int(x);
    if (k == y) return x;
    *parent = x;
    x = k < y ? x->tl : x->tr;
  }
  return nullptr;
}

void x_tree_hang_int(XT* p, Xt* q, Xt* parent) {
  q->color = BLACK;
  q->tl = q->tr = nullptr;
  q->tu = parent;
  q->u = p;
  if (!parent) {
    p->td = q;
    return;
  }
  (x_tree_key_int(q) < x_tree_key_int(parent) ? parent->tl : parent->tr) = q;
  x_tree_put_balance(p, q);
}

void* x_tree_get_n(const XT* p, const char* k, size_t n) {
  size_t l = prefix_length(k, n);
  return get(p, k, [l](const void* a, const void* b) { return cmp_text_n(a, b, l); });
}

// The middle subtree, with keys between `x` and `y`, changes from the left of `y` to the right of
// `x`, so key order holds. Colours stay as they are; the callers adjust them.
void x_rotate_left(XT* p, Xt* x) {
  Xt* y = x->tr;
  if (!y) return;
  x->tr = y->tl;
  if (y->tl) y->tl->tu = x;
  y->tu = x->tu;
  // Must run while `x->tu` is still the old parent; below it becomes `y`.
  replace_child(p, x->tu, x, y);
  y->tl = x;
  x->tu = y;
}

void x_rotate_right(XT* p, Xt* x) {
  Xt* y = x->tl;
  if (!y) return;
  x->tl = y->tr;
  if (y->tr) y->tr->tu = x;
  y->tu = x->tu;
  replace_child(p, x->tu, x, y);
  y->tr = x;
  x->tu = y;
}

void x_tree_put_balance(XT* p, Xt* x) {
  // A red leaf changes no black height, so the only rule it can break is that a red node has no
  // red child.
  x->color = RED;
  while (x->tu && x->tu->color == RED) {
    Xt* parent = x->tu;
    // Never null: the parent is red and the root is black, so the parent is not the root.
    Xt* grand = parent->tu;
    if (parent == grand->tl) {
      Xt* uncle = grand->tr;
      // Recolouring keeps the black count of each path through `grand`, but `grand` is now red and
      // may clash with its own parent, so the check resumes there.
      if (!is_black(uncle)) {
        parent->color = BLACK;
        uncle->color = BLACK;
        grand->color = RED;
        x = grand;
        continue;
      }
      // An inner child is first turned to the outside. With grand 30, parent 10 and new node 20,
      // the left rotation puts 20 above 10 and `x` becomes 10; the right rotation at 30 then lifts
      // 20 over 10 and 30.
      if (x == parent->tr) {
        x = parent;
        x_rotate_left(p, x);
      }
      x->tu->color = BLACK;
      x->tu->tu->color = RED;
      x_rotate_right(p, x->tu->tu);
    } else {
      Xt* uncle = grand->tl;
      if (!is_black(uncle)) {
        parent->color = BLACK;
        uncle->color = BLACK;
        grand->color = RED;
        x = grand;
        continue;
      }
      if (x == parent->tl) {
        x = parent;
        x_rotate_right(p, x);
      }
      x->tu->color = BLACK;
      x->tu->tu->color = RED;
      x_rotate_left(p, x->tu->tu);
    }
  }
  // Recolouring may have reddened the root; blackening it adds one black to every path alike.
  p->td->color = BLACK;
}

Xt* x_tree_ext_balance(Xt* q) {
  if (!q || !q->u) return q;
  XT* p = q->u;
  // `y` is the node that leaves its place: `q` itself if a child is missing, otherwise its
  // successor, which has no left child. Either way at most one child `x` has to move up.
  Xt* y = (!q->tl || !q->tr) ? q : leftmost(q->tr);
  Xt* x = y->tl ? y->tl : y->tr;
  Xt* xp = y->tu;
  if (x) x->tu = xp;
  replace_child(p, xp, y, x);
  // Saved now, because `y` may take over the colour of `q` below.
  unsigned removed = y->color;
  // `y` itself is moved into the place of `q` rather than its key and record being copied, so
  // every other node keeps its record and pointers to it stay valid.
  if (y != q) {
    y->tl = q->tl;
    if (y->tl) y->tl->tu = y;
    // If `y` was the right child of `q`, this slot already holds `x`, so `y` does not become its
    // own child.
    y->tr = q->tr;
    if (y->tr) y->tr->tu = y;
    y->tu = q->tu;
    replace_child(p, q->tu, q, y);
    y->color = q->color;
    // `x` then hangs directly below `y`, which has replaced `q`; the fix-up must not start from
    // the removed node.
    if (xp == q) xp = y;
  }
  // Taking out a red node changes no black height, so only a black one needs the fix-up.
  if (removed == BLACK) remove_fixup(p, x, xp);
  return q;
}

Xt* x_tree_do_first(const XT* p, void** r) {
  return settle_start(p && p->td ? leftmost(p->td) : nullptr, r);
}

Xt* x_tree_do_last(const XT* p, void** r) {
  return settle_start(p && p->td ? rightmost(p->td) : nullptr, r);
}

Xt* x_tree_do_next(const Xt* q, void** r) { return settle_end(q ? successor(q) : nullptr, r); }

Xt* x_tree_do_prev(const Xt* q, void** r) { return settle_end(q ? predecessor(q) : nullptr, r); }

void x_tree_check([[maybe_unused]] const XT* p, [[maybe_unused]] x_cmp_fn cmp) {
#ifndef NDEBUG
  if (p == nullptr || p->td == nullptr) return;
  const Xt* root = p->td;
  tavo_assert_msg(root->tu == nullptr, "the root has no parent");
  tavo_assert_msg(root->color == BLACK, "the root is black");
  // The checks of one node; its children are entered only after their parent link is checked,
  // so the walk follows a tree and ends.
  int32_t black_height = -1;
  auto check = [&](const Xt* x) {
    tavo_assert_msg(x->u == p, "a node names the tree it is in");
    tavo_assert_msg(x->tl == nullptr || x->tl->tu == x, "a left child links back to its parent");
    tavo_assert_msg(x->tr == nullptr || x->tr->tu == x, "a right child links back to its parent");
    tavo_assert_msg(x->color == BLACK || (is_black(x->tl) && is_black(x->tr)),
                    "a red node has no red child");
    // A path ends here, so its blacks are counted up to the root; the first count becomes the
    // reference for the others.
    if (x->tl == nullptr || x->tr == nullptr) {
      int32_t blacks = 0;
      for (const Xt* up = x; up != nullptr; up = up->tu) blacks += up->color == BLACK ? 1 : 0;
      if (black_height < 0) black_height = blacks;
      tavo_assert_msg(blacks == black_height,
                      "every path down to a missing child passes as many black nodes");
    }
  };
  auto leftmost_checked = [&](const Xt* x) {
    check(x);
    while (x->tl != nullptr) {
      x = x->tl;
      check(x);
    }
    return x;
  };
  const Xt* before = nullptr;
  for (const Xt* q = leftmost_checked(root); q != nullptr;) {
    // Demanding more than 0 also rejects equal neighbours.
    tavo_assert_msg(before == nullptr || cmp == nullptr || cmp(q->k, before->k) > 0,
                    "an in-order walk gives strictly ascending keys");
    before = q;
    if (q->tr != nullptr) {
      q = leftmost_checked(q->tr);
    } else {
      while (q->tu != nullptr && q == q->tu->tr) q = q->tu;
      q = q->tu;
    }
  }
#endif
}

int32_t x_tree_count(const XT* p) {
  int32_t n = 0;
  void* r;
  for (Xt* q = x_tree_do_first(p, &r); q; q = x_tree_do_next(q, &r)) ++n;
  return n;
}

void* x_tree_copy(XT* p, void* A, size_t size) {
  if (!p) return nullptr;
  char* slot = static_cast<char*>(A);
  // Copying changes only `d` in the original node, so `successor` still follows the original tree.
  for (Xt* q = p->td ? leftmost(p->td) : nullptr; q; q = successor(q), slot += size) {
    copy_record(q, slot, size);
  }
  return A;
}

// Walks both trees in step; a null tree counts as empty. Keys {1, 4} against {1, 4, 9} give -1,
// and {2} against {1, 5} gives 1.
int32_t x_cmp_tree_int(const void* a, const void* b) {
  const XT* ta = static_cast<const XT*>(a);
  const XT* tb = static_cast<const XT*>(b);
  const Xt* x = ta && ta->td ? leftmost(ta->td) : nullptr;
  const Xt* y = tb && tb->td ? leftmost(tb->td) : nullptr;
  for (; x && y; x = successor(x), y = successor(y)) {
    uint32_t kx = x_tree_key_int(x);
    uint32_t ky = x_tree_key_int(y);
    if (kx != ky) return kx < ky ? -1 : 1;
  }
  if (!x && !y) return 0;
  return x ? 1 : -1;
}

void x_tree_print(const Xt* p, int32_t d) {
  if (!p) return;
  const Xt* n = p;
  int32_t depth = d;
  for (; n->tl; n = n->tl) ++depth;
  for (;;) {
    for (int32_t i = 0; i < depth; ++i) std::fputs("  ", stdout);
    const char* key = x_tree_key_text(n);
    std::printf("%s  %s\n", key ? key : "", n->color == RED ? "red" : "black");
    if (n->tr) {
      n = n->tr;
      ++depth;
      for (; n->tl; n = n->tl) ++depth;
      continue;
    }
    // Climbs out of finished right subtrees. Testing against `p` first keeps the walk inside the
    // subtree and avoids following the null parent of a root.
    while (n != p && n == n->tu->tr) {
      n = n->tu;
      --depth;
    }
    // Back at `p` from the right, or `p` has no right child: it is already printed and nothing
    // remains.
    if (n == p) return;
    n = n->tu;
    --depth;
  }
}

Xt* x_tree_do_all_first(const XT* p, void** r, size_t O) {
  return settle_start(descend(p, O, true), r);
}

Xt* x_tree_do_all_next(const Xt* q, void** r, size_t O, size_t o) {
  return settle_end(walk_step(q, O, o, true), r);
}

Xt* x_tree_do_all_last(const XT* p, void** r, size_t O) {
  return settle_start(descend(p, O, false), r);
}

Xt* x_tree_do_all_prev(const Xt* q, void** r, size_t O, size_t o) {
  return settle_end(walk_step(q, O, o, false), r);
}

}  // namespace tavo
