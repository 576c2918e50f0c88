/*
 * Tests of the intrusive lists in support/x.h: links embedded in records, with heads that can
 * belong to records and so form a tree. The helpers build such a tree by hand, wiring owner to
 * head, head to owner and record to link, because the walk needs these pointers to go down and
 * climb back. Each walk is turned into a string of names, which the tests compare with the
 * expected visiting order. The remaining tests check head and neighbour pointers after linking,
 * unlinking and copying.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "support/x.h"

namespace tavo {
namespace {

// A record of a hierarchy of lists: its link, its own sub-list and the link to itself.
struct Node {
  Xl link;
  XL* sub;   // offset O
  Xl* self;  // offset o
  char name[4];
};

// Byte offsets handed to the walk functions, through which they reach a record's sub-list and its
// own link.
constexpr size_t O = offsetof(Node, sub);
constexpr size_t o = offsetof(Node, self);

// Both vectors are sized once and never grow, so the pointers between nodes and heads stay valid.
// Nothing checks the counters: a test can make at most 16 nodes and 16 sub-lists.
struct Forest {
  std::vector<Node> nodes = std::vector<Node>(16);
  std::vector<XL> heads = std::vector<XL>(16);
  size_t used = 0;
  size_t used_heads = 0;

  Node* make(const char* name) {
    Node* n = &nodes[used++];
    *n = Node{};
    n->link.d = n;
    n->self = &n->link;
    // Keeps at most three characters, as the fourth byte holds the terminator.
    std::snprintf(n->name, sizeof n->name, "%s", name);
    return n;
  }
  // Gives `owner` a sub-list and returns it.
  XL* sub_of(Node* owner) {
    XL* h = &heads[used_heads++];
    *h = XL{};
    // The head's d leads up to the owner and the owner's sub leads down; a walk through several
    // levels needs both.
    h->d = owner;
    owner->sub = h;
    return h;
  }
};

// A space follows every name, the last included, so expected strings end in one and an empty walk
// gives "".
std::string names(const std::vector<Node*>& v) {
  std::string s;
  for (Node* n : v) s += std::string(n->name) + " ";
  return s;
}

std::string walk_forward(XL* top) {
  std::vector<Node*> seen;
  Node* r = nullptr;
  for (Xl* q = x_list_do_all_first(top, &r, O); q; q = x_list_do_all_next(q, &r, O, o)) {
    EXPECT_EQ(r, q->d);
    seen.push_back(r);
  }
  EXPECT_EQ(r, nullptr);
  return names(seen);
}

std::string walk_backward(XL* top) {
  std::vector<Node*> seen;
  Node* r = nullptr;
  for (Xl* q = x_list_do_all_last(top, &r, O); q; q = x_list_do_all_prev(q, &r, O, o)) {
    EXPECT_EQ(r, q->d);
    seen.push_back(r);
  }
  EXPECT_EQ(r, nullptr);
  return names(seen);
}

TEST(ListWalk, HierarchyBothDirections) {
  // [A, B] under a root that holds none at o; A owns [A1, A2]; A1 owns [X].
  Forest f;
  Node* root = f.make("R");
  // make set self to the root's own link, which is on no list. Null ends the climb here, so R
  // never appears in the results.
  root->self = nullptr;
  XL* top = f.sub_of(root);
  Node* A = f.make("A");
  Node* B = f.make("B");
  x_list_append(top, &A->link);
  x_list_append(top, &B->link);
  XL* la = f.sub_of(A);
  Node* A1 = f.make("A1");
  Node* A2 = f.make("A2");
  x_list_append(la, &A1->link);
  x_list_append(la, &A2->link);
  Node* X = f.make("X");
  x_list_append(f.sub_of(A1), &X->link);
  f.sub_of(B);  // an empty sub-list counts as no children

  // Children come before their owner in both directions; only the order among siblings turns
  // round. Backward is therefore not the forward string reversed: B, then A's list from its end
  // (A2, then X before A1), then A.
  EXPECT_EQ(walk_forward(top), "X A1 A2 A B ");
  EXPECT_EQ(walk_backward(top), "B A2 X A1 A ");
}

TEST(ListWalk, FlatListAndEmptyLists) {
  Forest f;
  Node* root = f.make("R");
  root->self = nullptr;
  XL* top = f.sub_of(root);
  EXPECT_EQ(walk_forward(top), "");
  EXPECT_EQ(walk_forward(nullptr), "");
  for (const char* n : {"a", "b", "c"}) x_list_append(top, &f.make(n)->link);
  EXPECT_EQ(walk_forward(top), "a b c ");
  EXPECT_EQ(walk_backward(top), "c b a ");
}

TEST(ListWalk, FreeStandingListEndsAfterItsLastLink) {
  Forest f;
  // This head has no owner in d, so there is nothing to climb to after the last link.
  XL top{};
  x_list_append(&top, &f.make("a")->link);
  x_list_append(&top, &f.make("b")->link);
  EXPECT_EQ(walk_forward(&top), "a b ");
  EXPECT_EQ(walk_backward(&top), "b a ");
}

TEST(ListWalk, DeepHierarchyDoesNotRecurse) {
  // A chain of 200000 nested one-element lists.
  constexpr int depth = 200000;
  // Forest holds only 16 nodes, so the chain is wired by hand. Head i belongs to node i and lists
  // node i + 1. Node 0 is the unvisited root, which leaves 200000 visits starting at the innermost
  // node.
  std::vector<Node> nodes(depth + 1);
  std::vector<XL> heads(depth + 1);
  nodes[0].self = nullptr;
  for (int i = 0; i < depth; ++i) {
    heads[i].d = &nodes[i];
    nodes[i].sub = &heads[i];
    nodes[i + 1].link.d = &nodes[i + 1];
    nodes[i + 1].self = &nodes[i + 1].link;
    x_list_append(&heads[i], &nodes[i + 1].link);
  }
  Node* r = nullptr;
  int count = 0;
  Node* first = nullptr;
  for (Xl* q = x_list_do_all_first(&heads[0], &r, O); q; q = x_list_do_all_next(q, &r, O, o)) {
    if (!count) first = r;
    ++count;
  }
  EXPECT_EQ(count, depth);
  EXPECT_EQ(first, &nodes[depth]);
}

TEST(List, LinkUnlinkCount) {
  Forest f;
  XL h{};
  EXPECT_EQ(x_list_count(nullptr), 0);
  EXPECT_EQ(x_list_count(&h), 0);
  Node* a = f.make("a");
  Node* b = f.make("b");
  Node* c = f.make("c");
  x_list_append(&h, &b->link);
  x_list_prepend(&h, &a->link);
  x_list_append(&h, &c->link);
  EXPECT_EQ(x_list_count(&h), 3);
  EXPECT_EQ(h.f, &a->link);
  EXPECT_EQ(h.l, &c->link);
  EXPECT_EQ(b->link.p, &a->link);
  EXPECT_EQ(b->link.n, &c->link);

  x_list_unlink(&a->link);  // first: f moves on
  EXPECT_EQ(h.f, &b->link);
  EXPECT_EQ(b->link.p, nullptr);
  EXPECT_EQ(a->link.n, &b->link);  // the unlinked link keeps its fields
  x_list_unlink(&c->link);         // last: l moves back
  EXPECT_EQ(h.l, &b->link);
  EXPECT_EQ(b->link.n, nullptr);
  x_list_unlink(&b->link);  // only link
  EXPECT_EQ(h.f, nullptr);
  EXPECT_EQ(h.l, nullptr);
  EXPECT_EQ(x_list_count(&h), 0);

  x_list_prepend(&h, &c->link);  // prepend into an empty list
  EXPECT_EQ(h.f, &c->link);
  EXPECT_EQ(h.l, &c->link);
  EXPECT_EQ(c->link.u, &h);
}

TEST(List, UnlinkWhileWalking) {
  Forest f;
  XL h{};
  for (const char* n : {"a", "b", "c", "d"}) x_list_append(&h, &f.make(n)->link);
  std::string kept;
  // b and c are neighbours, so the walk must get from the unlinked b to c, which is then removed
  // too.
  for (Node* n : x_list_items<Node>(&h)) {
    if (n->name[0] == 'b' || n->name[0] == 'c') x_list_unlink(&n->link);
  }
  for (Node* n : x_list_items<Node>(&h)) kept += n->name;
  EXPECT_EQ(kept, "ad");
}

TEST(List, CopyPointsLinksAtTheCopies) {
  Forest f;
  XL h{};
  EXPECT_EQ(x_list_copy(nullptr, nullptr, sizeof(Node)), nullptr);
  std::vector<Node> A(3);
  EXPECT_EQ(x_list_copy(&h, A.data(), sizeof(Node)), A.data());  // empty: nothing copied
  for (const char* n : {"x", "y", "z"}) x_list_append(&h, &f.make(n)->link);
  // The links stay on h, but their d now points into A in list order: y, the second, leads to
  // A[1]. A needs room for every listed record.
  EXPECT_EQ(x_list_copy(&h, A.data(), sizeof(Node)), A.data());
  int i = 0;
  for (Xl* l = h.f; l; l = l->n, ++i) {
    EXPECT_EQ(l->d, &A[i]);
    EXPECT_EQ(A[i].name[0], "xyz"[i]);
  }
}

}  // namespace
}  // namespace tavo
