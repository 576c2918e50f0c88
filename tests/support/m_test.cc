#include "support/m.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "support_tmp.h"

namespace tavo {
namespace {

using test::read_file;
using test::TempDir;

TEST(Memory, OpenBlockSizes) {
  struct Row {
    int line;
    int64_t request;
    int64_t block;
  };
  const Row rows[] = {
      {__LINE__, 0, 4096},    {__LINE__, 4032, 4096}, {__LINE__, 4033, 8192},
      {__LINE__, 8128, 8192}, {__LINE__, -5, 4096},   {__LINE__, 100000, 102400},
  };
  for (const Row& row : rows) {
    M* p = m_open(row.request);
    EXPECT_EQ(p->alloc_bytes, row.block) << "line " << row.line;
    EXPECT_EQ(p->size, row.block - 64) << "line " << row.line;
    EXPECT_EQ(p->last, &p->first);
    EXPECT_EQ(p->first.size, row.block - 64);
    EXPECT_EQ(p->first.alloc, row.block - 36);
    EXPECT_EQ(p->first.at, m_base(p) + 64);
    EXPECT_EQ(p->alloc_used, 64);
    EXPECT_EQ(p->alloc_areas, 1);
    EXPECT_EQ(p->allocs, 0);
    EXPECT_EQ(p->x.d, p);
    EXPECT_EQ(p->x.f, nullptr);
    m_close(p);
  }
}

TEST(Memory, AllocExactArithmeticAndNewBlocks) {
  M* p = m_open(0);
  char* a = static_cast<char*>(m_alloc(p, 1));
  char* b = static_cast<char*>(m_alloc(p, 4));
  EXPECT_EQ(a, m_base(p) + 64);
  EXPECT_EQ(b, a + 1);  // no alignment for raw bytes
  EXPECT_EQ(p->alloc_used, 69);
  EXPECT_EQ(p->allocs, 2);
  // Exactly the free space left stays in the first block.
  char* c = static_cast<char*>(m_alloc(p, 4032 - 5));
  EXPECT_EQ(c, b + 4);
  EXPECT_EQ(p->first.size, 0);
  EXPECT_EQ(p->alloc_areas, 1);
  for (int64_t i = 0; i < 4032 - 5; ++i) ASSERT_EQ(c[i], 0) << "byte " << i;
  // One byte more starts a block of p->size + 28 bytes.
  char* d = static_cast<char*>(m_alloc(p, 1));
  EXPECT_EQ(p->alloc_areas, 2);
  EXPECT_EQ(p->alloc_bytes, 4096 + 4032 + 28);
  EXPECT_EQ(p->alloc_used, 64 + 4032 + 28 + 1);
  ASSERT_NE(p->last, &p->first);
  EXPECT_EQ(p->last->size, 4032 - 1);
  EXPECT_EQ(p->last->alloc, 0);
  EXPECT_EQ(p->last->x.u, &p->x);
  EXPECT_EQ(p->x.l, &p->last->x);
  EXPECT_EQ(d + 1, p->last->at);
  m_close(p);
}

TEST(Memory, LargeRequestsGetBlocksOfTheirOwn) {
  struct Row {
    int line;
    int64_t request;
    int64_t block;
  };
  const Row rows[] = {
      {__LINE__, 4032, 4032 + 28},  // fits p->size: an ordinary later block
      {__LINE__, 4033, 4096},      {__LINE__, 4068, 4096},
      {__LINE__, 4069, 8192},      {__LINE__, 20000, 20480},
  };
  for (const Row& row : rows) {
    M* p = m_open(0);
    (void)m_alloc(p, 1);  // the first block now lacks room
    char* q = static_cast<char*>(m_alloc(p, row.request));
    EXPECT_EQ(p->alloc_bytes - 4096, row.block) << "line " << row.line;
    EXPECT_EQ(p->last->size, row.block - 28 - row.request) << "line " << row.line;
    EXPECT_EQ(q + row.request, p->last->at);
    m_close(p);
  }
}

TEST(Memory, TypedAllocationIsAlignedAndZero) {
  struct Rec {
    int64_t a;
    void* b;
    int32_t c;
  };
  M* p = m_open(0);
  (void)m_alloc(p, 3);
  Rec* r = m_new<Rec>(p);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % alignof(Rec), 0u);
  EXPECT_EQ(r->a, 0);
  EXPECT_EQ(r->b, nullptr);
  EXPECT_EQ(p->alloc_used, 64 + 8 + static_cast<int64_t>(sizeof(Rec)));  // 5 bytes padding
  Rec* arr = m_new_array<Rec>(p, 1000);                                  // needs a block of its own
  EXPECT_EQ(reinterpret_cast<uintptr_t>(arr) % alignof(Rec), 0u);
  EXPECT_EQ(p->alloc_areas, 2);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(arr[i].c, 0);
  char* t = m_text(p, "abc", 2);
  EXPECT_STREQ(t, "ab");
  m_close(p);
  m_close(nullptr);
}

// Writes a single-block set holding a root record with an offset to a second record.
struct Root {
  uint32_t magic;
  uint32_t other;  // offset of `Leaf` from the set base
};

TEST(AreaFile, WrittenAndReadBackAtAnotherAddress) {
  TempDir dir;
  M* p = m_open(100);
  (void)m_alloc(p, 3);
  // Raw bytes keep their exact places, so the root is unaligned: fields go through memcpy.
  char* root = static_cast<char*>(m_alloc(p, sizeof(Root)));
  char* leaf = static_cast<char*>(m_alloc(p, 6));
  std::memcpy(leaf, "hello", 6);
  const Root r{0x01020304, static_cast<uint32_t>(m_offset(p, leaf))};
  std::memcpy(root, &r, sizeof r);
  std::string f = dir.file("T.LRS");
  ASSERT_EQ(m_put(p, root, f.c_str()), M_OK);
  EXPECT_EQ(dir.listing(), "T.LRS\n");  // no temporary left behind

  // The exact bytes: a, U, the seven header words, then the records from set offset 64.
  std::string bytes = read_file(f);
  auto word = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  const uint32_t used = 3 + 8 + 6;
  ASSERT_EQ(bytes.size(), 8 + 28 + used);
  EXPECT_EQ(word(0), 64u + 3);
  EXPECT_EQ(word(4), 28u + used);
  EXPECT_EQ(word(8), 0u);
  EXPECT_EQ(word(20), 36u);
  EXPECT_EQ(word(24), static_cast<uint32_t>(p->first.size));
  EXPECT_EQ(word(28), static_cast<uint32_t>(p->first.alloc));
  EXPECT_EQ(word(32), 36u + 28 + used);
  EXPECT_EQ(word(36 + 3), 0x01020304u);  // root at file offset a - 28
  EXPECT_EQ(bytes.substr(36 + 11, 6), std::string("hello\0", 6));

  M* q = nullptr;
  char* back = nullptr;
  ASSERT_EQ(m_get(&q, &back, f.c_str()), M_OK);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(m_base(q), m_base(p));
  EXPECT_EQ(m_offset(q, back), m_offset(p, root));
  Root got;
  std::memcpy(&got, back, sizeof got);
  EXPECT_EQ(got.magic, 0x01020304u);
  EXPECT_STREQ(m_base(q) + got.other, "hello");
  EXPECT_EQ(std::memcmp(m_base(q) + 64, m_base(p) + 64, used), 0);
  // The loaded set stays safe to allocate from: new bytes land after the image.
  char* extra = static_cast<char*>(m_alloc(q, 4));
  EXPECT_EQ(extra, m_base(q) + 64 + used);
  // And it can be written again, giving the same file.
  std::string g = dir.file("U.LRS");
  q->first.at -= 4;  // drop the extra bytes again
  q->first.size += 4;
  ASSERT_EQ(m_put(q, back, g.c_str()), M_OK);
  EXPECT_EQ(read_file(g), bytes);
  m_close(q);
  m_close(p);
}

TEST(AreaFile, PutRefusals) {
  TempDir dir;
  M* p = m_open(0);
  void* root = m_alloc(p, 8);
  (void)m_alloc(p, 5000);  // second block
  std::string f = dir.file("two.LRS");
  EXPECT_EQ(m_put(p, root, f.c_str()), M_MORE_AREAS);
  EXPECT_EQ(dir.listing(), "");
  m_close(p);

  p = m_open(0);
  root = m_alloc(p, 8);
  EXPECT_EQ(m_put(p, root, dir.file("missing/x.LRS").c_str()), M_CANNOT_CREATE);
  EXPECT_EQ(m_put(p, dir.path().c_str(), dir.path().c_str()), M_CANNOT_CREATE);  // not a record
  EXPECT_EQ(m_put(p, root, dir.path().c_str()), M_CANNOT_CREATE);  // target is a directory
  EXPECT_EQ(dir.listing(), "");
  // An unwritable directory: nothing is created (skipped when running with privileges that
  // ignore permissions).
  std::string ro = dir.file("ro");
  ASSERT_EQ(::mkdir(ro.c_str(), 0500), 0);
  if (::access(ro.c_str(), W_OK) != 0) {
    EXPECT_EQ(m_put(p, root, (ro + "/x.LRS").c_str()), M_CANNOT_CREATE);
  }
  EXPECT_EQ(dir.listing(), "ro\n");
  // A write error (here: the file size limit) is detected; no temporary file remains.
  std::string big = dir.file("big.LRS");
  M* full = m_open(20000);
  void* froot = m_alloc(full, 20000);
  auto put_with_size_limit = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::_Exit(m_put(full, froot, big.c_str()));
  };
  EXPECT_EXIT(put_with_size_limit(), testing::ExitedWithCode(M_CANNOT_CREATE), "");
  EXPECT_EQ(dir.listing(), "ro\n");
  m_close(full);
  m_close(p);
}

TEST(AreaFile, GetRefusesBadFiles) {
  TempDir dir;
  auto le = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  const std::string header(28, '\0');
  struct Row {
    int line;
    std::string bytes;
    int32_t want;
  };
  const Row rows[] = {
      {__LINE__, "", M_BAD_FILE},
      {__LINE__, std::string("\x40\0\0\0\x20\0", 6), M_BAD_FILE},         // prefix cut short
      {__LINE__, le(64) + le(27) + header, M_BAD_FILE},                   // U below the header
      {__LINE__, le(64) + le(0xFFFFFFF0u) + header, M_BAD_FILE},          // negative U
      {__LINE__, le(63) + le(32) + header + "abcd", M_BAD_FILE},          // root in the headers
      {__LINE__, le(68) + le(32) + header + "abcd", M_BAD_FILE},          // root past the image
      {__LINE__, le(64) + le(100) + header + "abcd", M_BAD_FILE},         // shorter than U says
      {__LINE__, le(64) + le(0x7FFFFFFF) + header + "abcd", M_BAD_FILE},  // huge U, tiny file
      {__LINE__, le(64) + le(32) + header + "abc", M_BAD_FILE},           // one byte short
      {__LINE__, le(64) + le(32) + header + "abcd", M_OK},
      {__LINE__, le(67) + le(32) + header + "abcdEXTRA", M_OK},  // trailing bytes ignored
  };
  for (const Row& row : rows) {
    std::string f = dir.write("bad", row.bytes);
    M* p = reinterpret_cast<M*>(&dir);  // must be overwritten
    void* u = &dir;
    EXPECT_EQ(m_get(&p, &u, f.c_str()), row.want) << "line " << row.line;
    if (row.want == M_OK) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(static_cast<char*>(u), m_base(p) + static_cast<unsigned char>(row.bytes[0]));
      EXPECT_EQ(std::memcmp(m_base(p) + 64, "abcd", 4), 0);
      m_close(p);
    } else {
      EXPECT_EQ(p, nullptr) << "line " << row.line;
      EXPECT_EQ(u, nullptr) << "line " << row.line;
    }
  }
  M* p = nullptr;
  void* u = nullptr;
  EXPECT_EQ(m_get(&p, &u, dir.file("nothing").c_str()), M_CANNOT_OPEN);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(m_get(&p, &u, dir.path().c_str()), M_CANNOT_OPEN);
  // A FIFO without a writer neither hangs the open nor yields a set: it reads as empty.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  EXPECT_EQ(m_get(&p, &u, dir.file("fifo").c_str()), M_BAD_FILE);
  EXPECT_EQ(p, nullptr);
}

// The fatal path prints its line on standard output and ends with code 20.
void fatal_with_stdout_in(const std::string& f, void (*what)()) {
  if (!std::freopen(f.c_str(), "w", stdout)) std::_Exit(99);
  what();
  std::_Exit(98);
}

TEST(MemoryDeathTest, RefusedRequestsEndTheProcess) {
  TempDir dir;
  std::string out = dir.file("out");
  struct Row {
    int line;
    void (*what)();
  };
  const Row rows[] = {
      {__LINE__, [] { (void)m_alloc(m_open(0), -1); }},
      {__LINE__, [] { (void)m_alloc(m_open(0), INT64_MAX); }},
      {__LINE__, [] { (void)m_open(INT64_MAX - 10); }},
      {__LINE__, [] { (void)m_alloc(m_open(0), int64_t{1} << 41); }},
      {__LINE__, [] { (void)m_alloc_area(SIZE_MAX); }},
      {__LINE__, [] { (void)m_new_array<int64_t>(m_open(0), SIZE_MAX / 4); }},
      {__LINE__, [] { m_fatal_out_of_memory(); }},
      // what operator new calls when the system refuses memory in the program (m_handle_new)
      {__LINE__,
       [] {
         m_handle_new();
         std::get_new_handler()();
       }},
      // a C-level entry point that meets std::bad_alloc outside a library call
      {__LINE__, [] { m_refusals([] { throw std::bad_alloc(); }); }},
      // a helper thread that joined no call ends the process although its creator is in one
      {__LINE__,
       [] {
         M_CALL call;
         std::thread([] { m_fatal_out_of_memory(); }).join();
       }},
      // a set that grows past the budget, although the system would still give blocks
      {__LINE__,
       [] {
         m_set_limit(m_memory_used() + (size_t{1} << 20));
         M* p = m_open(0);
         for (;;) (void)m_alloc(p, 4000);
       }},
  };
  for (const Row& row : rows) {
    EXPECT_EXIT(fatal_with_stdout_in(out, row.what), testing::ExitedWithCode(20), "")
        << "line " << row.line;
    EXPECT_EQ(read_file(out), "Fatal error: out of memory\n") << "line " << row.line;
  }
}

// Inside a library call refused memory is an exception, the new handler stays as the client
// set it, and what the call obtained and still holds is returned when it fails; kept results
// stay. Calls nest, and helper threads take part when they join.
TEST(Memory, CallsTurnRefusalsIntoExceptionsAndReturnWhatTheyHold) {
  std::new_handler before = std::set_new_handler(nullptr);
  const size_t used = m_memory_used();
  {
    M_CALL call;
    EXPECT_EQ(std::get_new_handler(), nullptr);
    EXPECT_THROW(m_fatal_out_of_memory(), M_REFUSED);
    EXPECT_THROW((void)m_alloc_area(SIZE_MAX), std::bad_alloc);
    EXPECT_THROW(m_refusals([] { throw std::bad_alloc(); }), M_REFUSED);
    M* a = m_open(100000);
    (void)m_alloc(a, 50000);
    (void)m_alloc(a, 200000);  // a second block
    (void)m_alloc_area(300000);
    M* b = m_open(0);
    m_close(b);  // returned by the call itself: not returned twice
    void* c = m_alloc_area(1000);
    m_free_area(c);
    EXPECT_GT(m_memory_used(), used + 500000);
  }  // not kept: a and the 300000 bytes are returned
  EXPECT_EQ(m_memory_used(), used);
  EXPECT_EQ(m_call_current(), nullptr);

  M* kept = nullptr;
  {
    M_CALL outer;
    {
      M_CALL inner;
      EXPECT_EQ(m_call_current() != nullptr, true);
      (void)m_alloc_area(4096);
      inner.keep();
    }
    M_CALL::state* call = m_call_current();
    std::thread([call, &kept] {
      M_CALL_JOIN join(call);
      kept = m_open(0);
      EXPECT_THROW(m_fatal_out_of_memory(), M_REFUSED);
    }).join();
  }  // the outer call fails: what the inner one kept and what the helper made are returned
  EXPECT_EQ(m_memory_used(), used);

  {
    M_CALL call;
    kept = m_open(0);
    call.keep();
  }
  EXPECT_GT(m_memory_used(), used);
  m_close(kept);
  EXPECT_EQ(m_memory_used(), used);
  EXPECT_EQ(std::get_new_handler(), nullptr);
  std::set_new_handler(before);
}

TEST(Memory, BudgetCountsBlocksUntilTheyAreReturned) {
  size_t before = m_memory_used();
  void* b = m_alloc_area(100000);
  EXPECT_GE(m_memory_used(), before + 100000);
  m_free_area(b);
  EXPECT_EQ(m_memory_used(), before);
  M* p = m_open(50000);
  EXPECT_GE(m_memory_used(), before + 50000);
  m_close(p);
  EXPECT_EQ(m_memory_used(), before);
  EXPECT_GT(m_default_limit(), size_t{0});
}

}  // namespace
}  // namespace tavo
