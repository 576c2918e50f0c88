/*
 * Exercises the red-black tree of support/x.h, whose Xt nodes sit inside the caller's records,
 * with the key in k and the record's address in d. Random runs drive integer and text trees in
 * step with a std::set or std::map and compare the contents, while check_tree verifies colours,
 * links and black heights. Small fixtures then pin down prefix keys, printing, stepping past the
 * ends, copying, trees used as keys and walks through nested trees. The tree links nodes by
 * address, so records live in storage that does not move them. Death tests damage a hand-built
 * tree and expect the validator to say which rule broke.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/x.h"

namespace tavo {
namespace {

// A record must not be copied or moved while its node is in a tree: neighbours point at t, and a
// text key in t.k points into name.
struct Rec {
  Xt t;
  uint32_t key;
  std::string name;
};

// The key is the integer itself carried in the pointer, not an address to read. Comparing instead
// of subtracting keeps the sign right: 0xFFFFFFFF minus 1 would come out as -2 in an int32_t.
int32_t by_int_key(const void* a, const void* b) {
  uint32_t x = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a));
  uint32_t y = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
  return x < y ? -1 : x > y ? 1 : 0;
}

// Checks the red-black rules, the parent and tree links, and returns the in-order keys; the
// library's validator must pass the same tree.
std::vector<uint32_t> check_tree(const XT& tree) {
  x_tree_check(&tree, by_int_key);
  std::vector<uint32_t> keys;
  if (!tree.td) return keys;
  EXPECT_EQ(tree.td->color, 0u) << "root must be black";
  EXPECT_EQ(tree.td->tu, nullptr);
  // Iterative post-order over the nodes computing black heights.
  std::map<const Xt*, int> black_height;
  // An explicit stack lists each parent before its children, so walking the list backwards below
  // meets both children before their parent.
  std::vector<const Xt*> stack{tree.td};
  std::vector<const Xt*> order;
  while (!stack.empty()) {
    const Xt* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    EXPECT_EQ(n->u, &tree);
    for (const Xt* c : {n->tl, n->tr}) {
      if (!c) continue;
      EXPECT_EQ(c->tu, n) << "parent link";
      if (n->color == 1) {
        EXPECT_EQ(c->color, 0u) << "red node with red child";
      }
      stack.push_back(c);
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Xt* n = *it;
    // A missing child counts as height 1 and only black nodes add to it. For a black 2 with red
    // children 1 and 3, both reds get 1 and the root gets 2.
    int l = n->tl ? black_height[n->tl] : 1;
    int r = n->tr ? black_height[n->tr] : 1;
    EXPECT_EQ(l, r) << "black heights differ";
    black_height[n] = l + (n->color == 0 ? 1 : 0);
  }
  void* rec;
  // The keys come from the library's own stepping, so comparing the result with a sorted reference
  // tests the order of the walk as well as the contents.
  for (Xt* q = x_tree_do_first(&tree, &rec); q; q = x_tree_do_next(q, &rec)) {
    keys.push_back(x_tree_key_int(q));
  }
  return keys;
}

TEST(TreeRandom, InsertAndRemoveAgainstReference) {
  std::mt19937 rng(12345);
  constexpr uint32_t kRange = 3000;
  std::vector<Rec> recs(kRange);
  std::vector<bool> in(kRange, false);
  std::set<uint32_t> ref;
  XT tree{};
  for (int step = 0; step < 60000; ++step) {
    // With 3000 possible keys and 60000 steps, a key comes up about 20 times, so duplicates,
    // removals and fresh inserts of a removed key all occur.
    uint32_t k = rng() % kRange;
    // Spread keys over the whole unsigned range to exercise the unsigned comparison.
    uint32_t key = k * 1431655u + (k & 1u ? 0x80000000u : 0u);
    // The multiplier is odd, so no two k share a key even where the sum wraps: k = 1 gives
    // 2148915303 and k = 1501 wraps round to 1430507.
    Rec& r = recs[k];
    // Two steps in three try to insert and one tries to remove, so the tree levels off near two
    // thirds of the range instead of emptying.
    if (rng() % 3 != 0) {
      // The duplicate is offered through a separate record, because the node in recs[k] is linked
      // at that moment and must not be reset.
      Rec probe{};
      probe.t.d = &probe;
      probe.t.k = x_key_int(key);
      if (in[k]) {
        EXPECT_EQ(x_tree_put_int(&tree, &probe.t), 0);  // duplicate refused
      } else {
        // Clearing the node first keeps links from an earlier stay in the tree out of the new put.
        r.t = Xt{};
        r.key = key;
        r.t.d = &r;
        r.t.k = x_key_int(key);
        EXPECT_EQ(x_tree_put_int(&tree, &r.t), 1);
        in[k] = true;
        ref.insert(key);
      }
    } else if (in[k]) {
      EXPECT_EQ(x_tree_ext_balance(&r.t), &r.t);
      in[k] = false;
      ref.erase(key);
    }
    // A full check visits the whole tree, so it runs only at steps 0, 997, 1994 and so on, 61
    // times in all.
    if (step % 997 == 0) {
      std::vector<uint32_t> want(ref.begin(), ref.end());
      ASSERT_EQ(check_tree(tree), want) << "step " << step;
    }
  }
  std::vector<uint32_t> want(ref.begin(), ref.end());
  ASSERT_EQ(check_tree(tree), want);
  EXPECT_EQ(x_tree_count(&tree), static_cast<int32_t>(ref.size()));
  // Absent keys are looked up too. A hit returns the record stored in d, not the node.
  for (uint32_t k = 0; k < kRange; ++k) {
    uint32_t key = k * 1431655u + (k & 1u ? 0x80000000u : 0u);
    EXPECT_EQ(x_tree_get_int(&tree, key), in[k] ? &recs[k] : nullptr);
  }
  // Backward stepping gives the same keys in reverse.
  std::vector<uint32_t> back;
  Rec* rec = nullptr;
  for (Xt* q = x_tree_do_last(&tree, &rec); q; q = x_tree_do_prev(q, &rec))
    back.push_back(rec->key);
  EXPECT_EQ(back, std::vector<uint32_t>(ref.rbegin(), ref.rend()));
  // Remove everything, checking as we go.
  for (uint32_t k = 0; k < kRange; ++k) {
    if (!in[k]) continue;
    x_tree_ext_balance(&recs[k].t);
    ref.erase(recs[k].key);
    if (k % 101 == 0) {
      ASSERT_EQ(check_tree(tree), std::vector<uint32_t>(ref.begin(), ref.end()));
    }
  }
  EXPECT_EQ(tree.td, nullptr);
}

TEST(TreeRandom, TextKeysAgainstReference) {
  std::mt19937 rng(777);
  // A deque keeps the addresses of its elements when it grows at the end, which the linked nodes
  // and their key pointers rely on. Removed records stay here unused, and the same key later gets
  // a new record.
  std::deque<Rec> recs;
  std::map<std::string, Rec*> ref;
  XT tree{};
  for (int step = 0; step < 20000; ++step) {
    std::string k;
    // The hex escape ends at z, which is no hex digit, so there are four letters to draw from.
    // Lengths 1 to 4 give 4 + 16 + 64 + 256 = 340 possible keys, few enough to repeat often.
    for (int n = 1 + rng() % 4; n > 0; --n) k += static_cast<char>("aB\x80z"[rng() % 4]);
    auto it = ref.find(k);
    if (it == ref.end()) {
      recs.push_back(Rec{});
      Rec& r = recs.back();
      r.name = k;
      r.t.d = &r;
      // The key pointer is taken only once name is filled and the record is in its final place,
      // since a short string may keep its characters inside the record.
      r.t.k = r.name.c_str();
      EXPECT_EQ(x_tree_put(&tree, &r.t), 1);
      ref[k] = &r;
    } else if (rng() % 2) {
      x_tree_ext_balance(&it->second->t);
      ref.erase(it);
    } else {
      EXPECT_EQ(x_tree_get(&tree, k.c_str()), it->second);
    }
  }
  // std::string compares as unsigned bytes, like the tree.
  std::vector<std::string> got;
  Rec* r = nullptr;
  for (Xt* q = x_tree_do_first(&tree, &r); q; q = x_tree_do_next(q, &r)) got.push_back(r->name);
  std::vector<std::string> want;
  for (auto& [k, v] : ref) want.push_back(k);
  EXPECT_EQ(got, want);
}

// A small text-keyed tree whose records own their keys.
struct TextTree {
  XT tree{};
  std::deque<Rec> recs;
  // Returns the tree's answer, 1 for put and 0 for a duplicate. A refused record still stays in
  // recs, so indexes there follow the calls and not the tree.
  int32_t put(const char* k) {
    recs.push_back(Rec{});
    Rec& r = recs.back();
    r.name = k;
    r.t.d = &r;
    r.t.k = r.name.c_str();
    return x_tree_put(&tree, &r.t);
  }
  int32_t put_n(const char* k, size_t n) {
    recs.push_back(Rec{});
    Rec& r = recs.back();
    r.name = k;
    r.t.d = &r;
    r.t.k = r.name.c_str();
    return x_tree_put_n(&tree, &r.t, n);
  }
  std::string keys() const {
    std::string s;
    Rec* r = nullptr;
    for (Xt* q = x_tree_do_first(&tree, &r); q; q = x_tree_do_next(q, &r)) s += r->name + " ";
    return s;
  }
};

TEST(Tree, TextPutAndOrder) {
  TextTree t;
  EXPECT_EQ(t.put("b"), 1);
  EXPECT_EQ(t.put("a"), 1);
  EXPECT_EQ(t.put("c"), 1);
  EXPECT_EQ(t.put("a"), 0);
  EXPECT_EQ(x_tree_count(&t.tree), 3);
  EXPECT_EQ(t.put("B"), 1);
  EXPECT_EQ(t.put("ab"), 1);
  EXPECT_EQ(t.put("\xe9"), 1);  // unsigned bytes: above every ASCII letter
  EXPECT_EQ(t.keys(), "B a ab b c \xe9 ");
  EXPECT_EQ(x_tree_get<Rec>(&t.tree, "ab")->name, "ab");
  EXPECT_EQ(x_tree_get(&t.tree, "abc"), nullptr);
  EXPECT_EQ(x_tree_get(nullptr, "a"), nullptr);
}

TEST(Tree, PrefixKeys) {
  struct Row {
    int line;
    std::vector<const char*> keys;
    // Number of leading bytes compared: with 2, abc and abd are one key, with 3 they are two, and
    // with 0 every key equals the first.
    size_t n;
    std::vector<int32_t> results;
  };
  const Row rows[] = {
      {__LINE__, {"abc", "abd"}, 2, {1, 0}},
      {__LINE__, {"abc", "abd"}, 3, {1, 1}},
      {__LINE__, {"a", "b", "c"}, 0, {1, 0, 0}},
      {__LINE__, {"ab", "abc"}, 5, {1, 1}},  // L includes the terminator of "ab"
      {__LINE__, {"abc", "ab"}, 2, {1, 0}},
  };
  for (const Row& row : rows) {
    TextTree t;
    for (size_t i = 0; i < row.keys.size(); ++i) {
      EXPECT_EQ(t.put_n(row.keys[i], row.n), row.results[i]) << "line " << row.line << " key " << i;
    }
  }
  TextTree t;
  ASSERT_EQ(t.put_n("abc", 2), 1);
  // The lookup uses the same length as the put: abz agrees with abc in two bytes, while axz
  // already differs in the second.
  EXPECT_NE(x_tree_get_n(&t.tree, "abz", 2), nullptr);
  EXPECT_EQ(x_tree_get_n(&t.tree, "axz", 2), nullptr);
  EXPECT_EQ(x_tree_get_n(&t.tree, "a", 2), nullptr);  // L = 2 compares "a\0" with "ab"
}

TEST(Tree, IntegerKeysAreUnsigned) {
  Rec a{}, b{};
  XT tree{};
  a.t.d = &a;
  a.t.k = x_key_int(0xFFFFFFFFu);
  b.t.d = &b;
  b.t.k = x_key_int(1);
  ASSERT_EQ(x_tree_put_int(&tree, &a.t), 1);
  ASSERT_EQ(x_tree_put_int(&tree, &b.t), 1);
  void* r;
  // Under a signed comparison 0xFFFFFFFF would be -1 and come first.
  EXPECT_EQ(x_tree_do_first(&tree, &r), &b.t);
  EXPECT_EQ(x_tree_get_int(&tree, 0xFFFFFFFFu), &a);
}

TEST(Tree, ThreeNodesShapeRemovalAndPrint) {
  TextTree t;
  // Ascending keys force a rebalance: 3 arrives as a red child of the red 2, so 2 moves up to
  // become the black root and 1 turns red beneath it.
  for (const char* k : {"1", "2", "3"}) ASSERT_EQ(t.put(k), 1);
  const Xt* root = t.tree.td;
  EXPECT_STREQ(x_tree_key_text(root), "2");
  EXPECT_EQ(root->color, 0u);
  ASSERT_NE(root->tl, nullptr);
  ASSERT_NE(root->tr, nullptr);
  EXPECT_EQ(root->tl->color, 1u);
  EXPECT_EQ(root->tr->color, 1u);

  testing::internal::CaptureStdout();
  x_tree_print(t.tree.td, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  1  red\n2  black\n  3  red\n");
  testing::internal::CaptureStdout();
  // The second argument is the level the root is printed at, and each level indents by two spaces,
  // so every line shifts by two.
  x_tree_print(t.tree.td, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "    1  red\n  2  black\n    3  red\n");

  // The root has two children here, so one of them has to take its place and be black.
  x_tree_ext_balance(t.tree.td);
  EXPECT_EQ(t.keys(), "1 3 ");
  EXPECT_EQ(t.tree.td->color, 0u);
  EXPECT_EQ(x_tree_count(&t.tree), 2);
  x_tree_ext_balance(nullptr);
  Xt loose{};
  EXPECT_EQ(x_tree_ext_balance(&loose), &loose);  // never put: nothing happens
  EXPECT_EQ(x_tree_count(&t.tree), 2);
}

TEST(Tree, SteppingEdges) {
  XT empty{};
  int marker = 0;
  // A non-null start value shows whether a call wrote to r: starting on an empty or null tree
  // leaves it alone, while stepping off the end sets it to null.
  void* r = &marker;
  EXPECT_EQ(x_tree_do_first(&empty, &r), nullptr);
  EXPECT_EQ(r, &marker);  // untouched
  EXPECT_EQ(x_tree_do_last(nullptr, &r), nullptr);
  EXPECT_EQ(r, &marker);
  EXPECT_EQ(x_tree_count(nullptr), 0);
  EXPECT_EQ(x_tree_count(&empty), 0);

  TextTree t;
  ASSERT_EQ(t.put("only"), 1);
  Xt* q = x_tree_do_first(&t.tree, &r);
  EXPECT_EQ(r, &t.recs[0]);
  EXPECT_EQ(x_tree_do_next(q, &r), nullptr);
  EXPECT_EQ(r, nullptr);  // set to none
  r = &marker;
  EXPECT_EQ(x_tree_do_prev(nullptr, &r), nullptr);
  EXPECT_EQ(r, nullptr);
}

TEST(Tree, CopyInKeyOrder) {
  TextTree t;
  std::vector<Rec> A(3);
  EXPECT_EQ(x_tree_copy(nullptr, A.data(), sizeof(Rec)), nullptr);
  EXPECT_EQ(x_tree_copy(&t.tree, A.data(), sizeof(Rec)), A.data());
  // Plain records for the copy (a std::string member cannot be copied bytewise).
  struct Plain {
    Xt t;
    // The array is zero-initialised and only k[0] is set, so k[1] ends the text.
    char k[2];
  } p[3] = {}, out[3] = {};
  XT tree{};
  const char* keys[] = {"c", "a", "b"};
  for (int i = 0; i < 3; ++i) {
    p[i].k[0] = keys[i][0];
    p[i].t.d = &p[i];
    p[i].t.k = p[i].k;
    ASSERT_EQ(x_tree_put(&tree, &p[i].t), 1);
  }
  EXPECT_EQ(x_tree_copy(&tree, out, sizeof(Plain)), out);
  EXPECT_EQ(std::string() + out[0].k[0] + out[1].k[0] + out[2].k[0], "abc");
  // Copying also redirects d of the nodes still in the tree to the copies: p[1] holds a, the
  // smallest key, and leads to out[0], while p[0] holds c and leads to out[2].
  EXPECT_EQ(p[1].t.d, &out[0]);
  EXPECT_EQ(p[0].t.d, &out[2]);
}

// Integer-keyed trees built from lists of keys.
struct IntTree {
  XT tree{};
  std::deque<Xt> nodes;
  // The keys of one list must differ, as every put is expected to succeed. The nodes carry no
  // record, so d stays null.
  explicit IntTree(std::initializer_list<uint32_t> keys) {
    for (uint32_t k : keys) {
      nodes.push_back(Xt{});
      nodes.back().k = x_key_int(k);
      EXPECT_EQ(x_tree_put_int(&tree, &nodes.back()), 1);
    }
  }
};

TEST(Tree, CompareIntegerTrees) {
  struct Row {
    int line;
    std::initializer_list<uint32_t> a, b;
    int32_t want;
  };
  const Row rows[] = {
      {__LINE__, {1, 2}, {1, 2, 3}, -1},
      {__LINE__, {1, 3}, {1, 2, 9}, 1},
      {__LINE__, {}, {}, 0},
      {__LINE__, {2, 1}, {1, 2}, 0},
      {__LINE__, {5}, {}, 1},
      {__LINE__, {1}, {0xFFFFFFFFu}, -1},
  };
  for (const Row& row : rows) {
    IntTree a(row.a), b(row.b);
    // Keys are compared in ascending order and the first difference decides, so {1, 3} is above
    // the longer {1, 2, 9}. If one tree runs out first it is the smaller, and insertion order
    // plays no part.
    EXPECT_EQ(x_cmp_tree_int(&a.tree, &b.tree), row.want) << "line " << row.line;
    EXPECT_EQ(x_cmp_tree_int(&b.tree, &a.tree), -row.want) << "line " << row.line;
  }
}

TEST(Tree, TreesKeyedByTrees) {
  IntTree k1({1, 2}), k2({1, 2, 3}), k3({1, 2}), k4({0});
  XT outer{};
  Xt n1{}, n2{}, n3{};
  n1.k = &k1.tree;
  n1.d = &k1;
  n2.k = &k2.tree;
  n2.d = &k2;
  n3.k = &k3.tree;
  // The key is the address of another tree, so that tree must outlive the node and keep its
  // contents while it serves as a key.
  EXPECT_EQ(x_tree_put_cmp(&outer, &n1, x_cmp_tree_int), 1);
  EXPECT_EQ(x_tree_put_cmp(&outer, &n2, x_cmp_tree_int), 1);
  EXPECT_EQ(x_tree_put_cmp(&outer, &n3, x_cmp_tree_int), 0);  // same key sequence as k1
  EXPECT_EQ(x_tree_get_cmp(&outer, &k3.tree, x_cmp_tree_int), &k1);
  EXPECT_EQ(x_tree_get_cmp(&outer, &k4.tree, x_cmp_tree_int), nullptr);
}

// A hierarchy of trees: each record owns a sub-tree (offset O) and knows its node (offset o).
struct TNode {
  Xt t;
  XT* sub;
  // The record's own node in the tree that holds it, or null for a record that is in no tree.
  Xt* self;
  char name[4];
};

TEST(TreeWalk, HierarchyBothDirections) {
  constexpr size_t O = offsetof(TNode, sub);
  constexpr size_t o = offsetof(TNode, self);
  std::deque<TNode> nodes;
  std::deque<XT> heads;
  auto make = [&](const char* name) {
    nodes.push_back(TNode{});
    TNode* n = &nodes.back();
    std::snprintf(n->name, sizeof n->name, "%s", name);
    n->t.d = n;
    n->t.k = n->name;
    n->self = &n->t;
    return n;
  };
  auto sub_of = [&](TNode* owner) {
    heads.push_back(XT{});
    // The head's d names the owner, and the owner's self names its node one level up. Together
    // they lead from a finished sub-tree back to the level above.
    heads.back().d = owner;
    owner->sub = &heads.back();
    return &heads.back();
  };
  TNode* root = make("R");
  root->self = nullptr;
  XT* top = sub_of(root);
  // top {a, b, c}; b owns {b1, b2}; b1 owns {x}; c owns an empty tree.
  TNode* b = make("b");
  TNode* c = make("c");
  for (TNode* n : {c, b, make("a")}) ASSERT_EQ(x_tree_put(top, &n->t), 1);
  XT* tb = sub_of(b);
  TNode* b1 = make("b1");
  for (TNode* n : {make("b2"), b1}) ASSERT_EQ(x_tree_put(tb, &n->t), 1);
  ASSERT_EQ(x_tree_put(sub_of(b1), &make("x")->t), 1);
  sub_of(c);

  std::string fwd, bwd;
  TNode* r = nullptr;
  for (Xt* q = x_tree_do_all_first(top, &r, O); q; q = x_tree_do_all_next(q, &r, O, o)) {
    fwd += std::string(r->name) + " ";
  }
  EXPECT_EQ(r, nullptr);
  for (Xt* q = x_tree_do_all_last(top, &r, O); q; q = x_tree_do_all_prev(q, &r, O, o)) {
    bwd += std::string(r->name) + " ";
  }
  // Both directions visit a sub-tree before its owner, so b follows x, b1 and b2 going forward and
  // b2, x and b1 going backward. The backward walk is therefore not the forward one reversed.
  EXPECT_EQ(fwd, "a x b1 b2 b c ");
  EXPECT_EQ(bwd, "c b2 x b1 b a ");
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST(TreeWalk, DeepHierarchyDoesNotRecurse) {
  constexpr size_t O = offsetof(TNode, sub);
  constexpr size_t o = offsetof(TNode, self);
  constexpr int depth = 200000;
  // Both vectors get their full size at once, because the loop stores addresses of their elements.
  // Record 0 only owns the outermost tree and is in none, so the walk counts depth records, not
  // depth + 1.
  std::vector<TNode> nodes(depth + 1);
  std::vector<XT> heads(depth + 1);
  for (int i = 0; i < depth; ++i) {
    heads[i].d = &nodes[i];
    nodes[i].sub = &heads[i];
    nodes[i + 1].t.d = &nodes[i + 1];
    nodes[i + 1].t.k = "k";
    nodes[i + 1].self = &nodes[i + 1].t;
    ASSERT_EQ(x_tree_put(&heads[i], &nodes[i + 1].t), 1);
  }
  int count = 0;
  TNode* r = nullptr;
  TNode* first = nullptr;
  for (Xt* q = x_tree_do_all_first(&heads[0], &r, O); q; q = x_tree_do_all_next(q, &r, O, o)) {
    if (!count) first = r;
    ++count;
  }
  EXPECT_EQ(count, depth);
  // The innermost record comes first, which means descending 200000 levels before the first
  // result. A recursive walk would need a stack frame for each.
  EXPECT_EQ(first, &nodes[depth]);
  count = 0;
  for (Xt* q = x_tree_do_all_last(&heads[0], &r, O); q; q = x_tree_do_all_prev(q, &r, O, o)) {
    ++count;
  }
  EXPECT_EQ(count, depth);
}

#ifndef NDEBUG
void check_damaged(void (*damage)(XT* tree, Xt* n)) {
  XT tree{};
  Xt n[5] = {};
  // The values are, in order, key, left child, right child, parent, tree, record and colour, with
  // 0 for black and 1 for red. Key i sits in n[i], and n[0] stays out of the tree.
  n[2] = Xt{x_key_int(2), &n[1], &n[3], nullptr, &tree, &n[2], 0};
  n[1] = Xt{x_key_int(1), nullptr, nullptr, &n[2], &tree, &n[1], 1};
  n[3] = Xt{x_key_int(3), nullptr, nullptr, &n[2], &tree, &n[3], 1};
  tree.td = &n[2];
  x_tree_check(&tree, by_int_key);  // intact
  damage(&tree, n);
  x_tree_check(&tree, by_int_key);
}

// The validator on damaged trees: each row breaks one invariant of the tree 2 (black) with the
// children 1 and 3 (red), which the row may extend by 4 (red, right of 3); x_tree_check stops on
// it with the invariant's text.
TEST(TreeDeathTest, TheValidatorNamesTheBrokenInvariant) {
  struct Row {
    const char* says;
    void (*damage)(XT* tree, Xt* n);  // n[1] to n[4]
  };
  // A red root also leaves 2 with red children, so the first row needs the root rule reported
  // before the red-child rule. The added 4 is red and leaves black heights equal, while blackening
  // 1 alone makes the left side one higher.
  const Row rows[] = {
      {"the root is black", [](XT*, Xt* n) { n[2].color = 1; }},
      {"a red node has no red child",
       [](XT* t, Xt* n) {
         n[3].tr = &n[4];
         n[4] = Xt{x_key_int(4), nullptr, nullptr, &n[3], t, &n[4], 1};
       }},
      {"as many black nodes", [](XT*, Xt* n) { n[1].color = 0; }},
      {"links back to its parent", [](XT*, Xt* n) { n[3].tu = &n[1]; }},
      {"names the tree it is in", [](XT*, Xt* n) { n[1].u = nullptr; }},
      {"strictly ascending keys", [](XT*, Xt* n) { n[1].k = x_key_int(100); }},
  };
  for (const Row& row : rows) EXPECT_DEATH(check_damaged(row.damage), row.says);
}
#endif

}  // namespace
}  // namespace tavo
