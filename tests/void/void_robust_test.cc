// Hostile texts: deep nesting on a small stack, binary garbage, and a text large enough that the
// reader's set must grow beyond its first block.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "void/void_test_util.h"

namespace tavo {
namespace {

using void_test::Read;

// Runs `body` on a thread with a 256 KiB stack, far too small for recursion over the depths
// used here.
void on_small_stack(std::function<void()> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t t;
  auto run = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, &body), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

// Checks the links and fields of every item without recursion; returns the number of items.
int64_t check_tree(const VOID_PARSE* V, size_t length) {
  int64_t items = 0;
  const VOID_ITEM* top = V->top;
  const Xl* l = top->ITEM.f;
  while (l) {
    const VOID_ITEM* v = x_data<VOID_ITEM>(l);
    ++items;
    EXPECT_EQ(v->item.d, v);
    EXPECT_EQ(v->ITEM.d, v);
    EXPECT_EQ(v->V, V);
    EXPECT_NE(v->k, nullptr);
    EXPECT_GE(v->line_number, 1);
    EXPECT_LE(v->line_number, V->lines);
    EXPECT_TRUE(v->s >= V->s && v->s < V->s + length);
    EXPECT_TRUE(!v->e || (v->e >= v->s && v->e <= V->s + length));
    EXPECT_TRUE(!v->f || (v->f >= v->s && v->f <= V->s + length));
    if (::testing::Test::HasFailure()) return items;
    if (v->ITEM.f) {
      EXPECT_EQ(v->ITEM.f->u, &v->ITEM);
      l = v->ITEM.f;
      continue;
    }
    while (!l->n && l->u != &top->ITEM) l = &x_owner<VOID_ITEM>(l->u)->item;
    l = l->n;
  }
  return items;
}

constexpr int DEEP = 200000;

TEST(VoidRobust, DeepNesting) {
  on_small_stack([] {
    std::string text;
    for (int i = 0; i < DEEP; ++i) text += "a(";
    text += "z";
    text += std::string(DEEP, ')');
    Read read(text);
    EXPECT_EQ(read.errors().count, 0);
    const VOID_ITEM* v = read.top();
    int depth = 0;
    while (v->ITEM.f) {
      EXPECT_EQ(v->ITEM.f, v->ITEM.l);
      v = x_data<VOID_ITEM>(v->ITEM.f);
      ++depth;
    }
    EXPECT_EQ(depth, DEEP + 1);
    EXPECT_STREQ(v->k, "z");
    EXPECT_EQ(check_tree(read.V, text.size()), DEEP + 1);
    EXPECT_STREQ(void_find(read.top(), "a a a a (1) (-1)")->k, "a");

    // never closed: every list still open is counted
    Read open(std::string(DEEP, '(') + "z");
    EXPECT_EQ(open.errors().required, DEEP);
    EXPECT_EQ(open.errors().count, DEEP);
    EXPECT_EQ(check_tree(open.V, DEEP + 1), DEEP + 1);

    // the print's indentation stops growing at depth 100, so its output stays linear
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    void_print(open.V, f);
    fclose(f);
    std::string out(buf, len);
    free(buf);
    EXPECT_LE(out.size(), static_cast<size_t>(DEEP + 1) * (200 + 80 + 1) + 20);
    size_t last = out.rfind('\n', out.size() - 2);
    EXPECT_EQ(out.substr(last + 1), std::string(200, ' ') + "z\n");
  });
}

// A fixed-seed generator of bytes 1 to 255, biased towards the characters the reader reacts to.
std::string garbage(uint32_t seed, size_t n, bool biased) {
  static const char special[] = "(()) '''\\\\\n\n\t";
  std::string s(n, ' ');
  uint32_t x = seed;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    uint32_t r = x >> 8;
    if (biased && r % 2 == 0) {
      c = special[(r >> 1) % (sizeof special - 1)];
    } else {
      c = static_cast<char>(1 + r % 255);
    }
  }
  return s;
}

TEST(VoidRobust, BinaryGarbage) {
  const struct {
    uint32_t seed;
    size_t size;
    bool biased;
  } inputs[] = {{1, 1 << 20, false}, {2, 1 << 18, true}, {3, 1 << 18, true}, {4, 4096, true}};
  for (const auto& in : inputs) {
    SCOPED_TRACE(testing::Message() << "seed " << in.seed);
    std::string text = garbage(in.seed, in.size, in.biased);
    Read read(text);
    const VOID_ERRORS& x = read.errors();
    int64_t feeds = 0;
    for (char c : text) feeds += c == '\n';
    EXPECT_EQ(read.V->lines, 1 + feeds);
    EXPECT_EQ(x.count, x.required + x.ignored + x.quote);
    EXPECT_GE(x.required, 0);
    EXPECT_LE(x.ignored, read.V->lines);
    EXPECT_LE(x.quote, read.V->lines);
    EXPECT_GT(check_tree(read.V, text.size()), 0);
    FILE* f = fopen("/dev/null", "w");
    ASSERT_NE(f, nullptr);
    void_print(read.V, f);
    fclose(f);
  }
  // a zero byte ends the text: nothing after it is read
  std::string with_zero("a (b", 4);
  with_zero += std::string(1, '\0') + ") c";
  Read read(with_zero.c_str());
  EXPECT_EQ(void_test::dump(read.top()), "<a>(<b>)");
  EXPECT_EQ(read.errors().required, 1);
}

// The first block holds 16 bytes per source character; a text dense with short items needs more,
// and the set grows block by block.
TEST(VoidRobust, LargeTextGrowsTheSet) {
  const std::string unit = "a (b 'c') ";
  constexpr int64_t units = 400000;
  std::string text;
  text.reserve(unit.size() * units);
  for (int64_t i = 0; i < units; ++i) text += unit;
  Read read(text);
  EXPECT_EQ(read.errors().count, 0);
  EXPECT_EQ(check_tree(read.V, text.size()), 3 * units);
  EXPECT_GT(read.V->m->alloc_areas, 1);
  EXPECT_STREQ(void_find(read.top(), "(-1) (-1)")->k, "c");
}

}  // namespace
}  // namespace tavo
