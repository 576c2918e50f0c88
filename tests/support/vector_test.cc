/*
 * Tests the vectors of support/x.h, arrays of record pointers searched by a number or a text in
 * the records. They are filled by hand in key order or collected from a tree or a list, then read
 * by lookup or position. One test shifts a vector's pointers by an offset and back again. Each
 * vector is made from the M that a local Set opens and closes, so it must not be used after that
 * Set ends.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "support/m.h"
#include "support/x.h"

namespace tavo {
namespace {

// A record keyed by a number at offset 0 and by a text pointer at offset 8.
struct Rec {
  uint32_t num;
  uint32_t pad;
  const char* name;
  Xt t;
  Xl l;
  Rec* self;  // what the collecting operations pick up
};

struct Set {
  M* m = m_open(0);
  ~Set() { m_close(m); }
};

// A vector over records with the keys 10, 20, ... in ascending order.
XV* make_vector(M* m, std::deque<Rec>& recs, std::deque<std::string>& names, int32_t count) {
  XV* V = x_vector_new(m, count);
  for (int32_t i = 0; i < count; ++i) {
    names.push_back(std::string(1, static_cast<char>('b' + 2 * i)));
    recs.push_back(Rec{static_cast<uint32_t>(10 * (i + 1)), 0, names.back().c_str(), {}, {}, {}});
    V->d[V->count++] = &recs.back();
  }
  return V;
}

TEST(Vector, HalvingLookupsEveryKeyAndGap) {
  Set s;
  // Sizes 0 to 9 give the halving even and odd ranges, the empty one included. With count 3, keys
  // 0 to 45 are tried and only 10, 20 and 30 are found.
  for (int32_t count = 0; count <= 9; ++count) {
    std::deque<Rec> recs;
    std::deque<std::string> names;
    XV* V = make_vector(s.m, recs, names, count);
    for (uint32_t key = 0; key <= 10u * (count + 1) + 5; ++key) {
      void* want = nullptr;
      if (key % 10 == 0 && key >= 10 && key <= 10u * count) want = &recs[key / 10 - 1];
      EXPECT_EQ(x_vector_get_int(V, key), want) << "count " << count << " key " << key;
    }
    // Texts "b", "d", "f", ...: every present text, every gap, prefixes and extensions.
    V->k = offsetof(Rec, name);
    for (int32_t i = 0; i < count; ++i) {
      // A copy has another address than the stored name, so a match must come from comparing the
      // text.
      std::string present = names[i];
      EXPECT_EQ(x_vector_get(V, present.c_str()), &recs[i]) << "count " << count;
      EXPECT_EQ(x_vector_get(V, (present + "x").c_str()), nullptr);
      std::string gap(1, static_cast<char>(present[0] - 1));
      EXPECT_EQ(x_vector_get(V, gap.c_str()), nullptr);
    }
    EXPECT_EQ(x_vector_get(V, ""), nullptr);
    EXPECT_EQ(x_vector_get(V, "\xff"), nullptr);
  }
  EXPECT_EQ(x_vector_get_int(nullptr, 1), nullptr);
  EXPECT_EQ(x_vector_get(nullptr, "a"), nullptr);
}

TEST(Vector, CollectFromTreeAndList) {
  Set s;
  std::deque<Rec> recs;
  XT tree{};
  XL list{};
  // The order is neither rising nor falling, so tree order 10, 20, 30 differs from list order 30,
  // 10, 20.
  for (uint32_t k : {30u, 10u, 20u}) {
    recs.push_back(Rec{k, 0, nullptr, {}, {}, {}});
    Rec& r = recs.back();
    r.self = &r;
    r.t.d = &r;
    r.t.k = x_key_int(k);
    r.l.d = &r;
    ASSERT_EQ(x_tree_put_int(&tree, &r.t), 1);
    x_list_append(&list, &r.l);
  }
  XV* V = x_vector_new(s.m, x_tree_count(&tree));
  EXPECT_EQ(x_tree_vector(&tree, V, offsetof(Rec, self), 0), V);
  ASSERT_EQ(V->count, 3);
  EXPECT_EQ(x_vector_at<Rec>(V, 0)->num, 10u);
  EXPECT_EQ(x_vector_at<Rec>(V, 2)->num, 30u);
  EXPECT_EQ(x_vector_get_int<Rec>(V, 20)->num, 20u);

  XV* L = x_vector_new(s.m, x_list_count(&list));
  L->k = 77;
  EXPECT_EQ(x_list_vector(&list, L, offsetof(Rec, self)), L);
  ASSERT_EQ(L->count, 3);
  EXPECT_EQ(L->k, 77);                          // not set by the list form
  EXPECT_EQ(x_vector_at<Rec>(L, 0)->num, 30u);  // list order

  XT empty{};
  XL none{};
  XV* E = x_vector_new(s.m, 1);
  // These values only mark the fields: an empty or null source must return null and leave both as
  // they are.
  E->count = 5;
  E->k = 9;
  EXPECT_EQ(x_tree_vector(&empty, E, 0, 3), nullptr);
  EXPECT_EQ(x_tree_vector(nullptr, E, 0, 3), nullptr);
  EXPECT_EQ(x_list_vector(&none, E, 0), nullptr);
  EXPECT_EQ(E->count, 5);
  EXPECT_EQ(E->k, 9);
}

TEST(Vector, RelocateThereAndBack) {
  Set s;
  std::deque<Rec> recs;
  std::deque<std::string> names;
  XV* V = make_vector(s.m, recs, names, 4);
  V->d[2] = nullptr;
  std::vector<void*> before(V->d, V->d + V->count);
  // The call changes the pointer it is given as well as the slots, so a copy is passed and V stays
  // usable for looking at the slots.
  XV* stored = V;
  const intptr_t base = reinterpret_cast<intptr_t>(m_base(s.m));
  x_vector_relocate(&stored, -base);
  EXPECT_EQ(reinterpret_cast<intptr_t>(stored), reinterpret_cast<intptr_t>(V) - base);
  EXPECT_EQ(reinterpret_cast<intptr_t>(V->d[2]), -base);  // a null slot moves too
  // stored is no usable address now, so the call must shift it back before it can reach the slots.
  x_vector_relocate(&stored, base);
  EXPECT_EQ(stored, V);
  EXPECT_EQ(std::vector<void*>(V->d, V->d + V->count), before);
  EXPECT_EQ(V->count, 4);
  XV* none = nullptr;
  // A null vector pointer stays null and does not become 100, unlike a null slot.
  x_vector_relocate(&none, 100);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace tavo
