// Memory area sets: the bump allocator over system blocks, and area files.
//
// note [native headers]: a system block holds the native header record (M and its first area
// header for the first block, m for later ones) in front of the block image whose byte
// arithmetic the area-file format fixes. The image of the first block starts at the set base:
// 36 bytes of set header, 28 bytes of area header, then the records from base + 64; a later
// block's image reserves its 28 header bytes before its records. The first block's image
// start and a later block's first record (after those 28 bytes) are 16-byte aligned, so the
// first record of every block is.
#include "support/m.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/u.h"

namespace tavo {

namespace {

constexpr int64_t ALIGN = 16;
// Larger requests cannot be met on any machine and would overflow the block arithmetic.
constexpr int64_t MAX_REQUEST = INT64_MAX / 4;
// No machine this runs on grants a single block beyond this (1 TiB); asking would only let a
// checking allocator abort the process instead of the clear message.
constexpr size_t MAX_SYSTEM_BLOCK = size_t{1} << 40;
constexpr size_t AREA_FILE_PREFIX = 8;  // the words a and U in front of the image

// note [memory budget]: on a system that overcommits, the allocator never refuses a block; a
// grammar whose optional expansion grows without end would run until the kernel kills the
// process. Blocks are therefore counted against a budget, and a block beyond it is a refusal.
std::atomic<size_t> budget_used{0};
std::atomic<size_t> budget_limit{0};  // 0: not yet set, take m_default_limit() on first use

size_t m__limit() {
  size_t l = budget_limit.load(std::memory_order_relaxed);
  if (l == 0) {
    l = m_default_limit();
    budget_limit.store(l, std::memory_order_relaxed);
  }
  return l;
}

constexpr int64_t round_up(int64_t n, int64_t a) { return (n + a - 1) / a * a; }

constexpr int64_t FIRST_NATIVE = round_up(static_cast<int64_t>(sizeof(M)), ALIGN);
// Chosen so that image + M_AREA_HEADER, the first record of a later block, is aligned.
constexpr int64_t LATER_NATIVE =
    round_up(static_cast<int64_t>(sizeof(m)) + M_AREA_HEADER, ALIGN) - M_AREA_HEADER;

// The smallest multiple of M_PAGE that holds `n` bytes plus `extra`.
int64_t page_block(int64_t n, int64_t extra) { return ((n + extra - 1) / M_PAGE + 1) * M_PAGE; }

// note [blocks ahead]: a large compile fills its set with a gigabyte of records, and the
// kernel's work of handing out their pages (a fault per page, zeroing) is about a fifth of the
// compile. For a set that asked for it (m_ahead) a helper thread obtains the next block and
// makes its pages present (MADV_POPULATE_WRITE; the zero content stays as it is) while the
// current block is filled, so that work runs beside the compile instead of inside it. A block
// made ahead has the length every later block of the set has then; add_block takes it when it
// is ready and otherwise obtains one itself, as does any request longer than a block. The
// helper obtains blocks within the memory budget; a refusal only means that none is ready.
void* area(size_t size, bool fatal);
void release(void* at);

// note [call lists]: the sets and blocks obtained inside an M_CALL, so that a failed call can
// return them. A set or block is listed under the call of the thread that obtained it (its
// owner) until it is returned; `listed` of a call may hold addresses returned since (the owner
// map decides). Everything is under one lock, taken only while some call is alive.
struct m__lists {
  std::mutex lock;
  std::unordered_map<void*, M_CALL::state*> owner;
};
std::atomic<int> m__calls{0};
thread_local M_CALL::state* m__call = nullptr;

m__lists& m__live() {
  // Never destroyed (threads may return blocks at the very end), and made without the heap (a
  // call's destructor may be the first to ask, with no memory to be had).
  alignas(m__lists) static unsigned char room[sizeof(m__lists)];
  static m__lists* l = new (room) m__lists;
  return *l;
}

// Lists `at` (a set when `set`) under the thread's call; returns it (released, and the refusal
// thrown, when there is no room for the entry).
template <class T>
T* m__list(T* at, bool set);

// Takes `at` off the lists: it has been returned, or handed to another owner.
void m__unlist(const void* at) {
  if (m__calls.load(std::memory_order_acquire) == 0) return;
  m__lists& l = m__live();
  std::lock_guard<std::mutex> hold(l.lock);
  l.owner.erase(const_cast<void*>(at));
}

struct m_ahead_helper {
  std::mutex mu;
  std::condition_variable cv;
  size_t length = 0;      // bytes of a block made ahead (native header included)
  void* ready = nullptr;  // a block made ahead and not yet taken
  bool want = true;       // the next block is to be made
  bool stop = false;
  std::thread th;

  explicit m_ahead_helper(size_t n) : length(n), th([this] { run(); }) {}
  ~m_ahead_helper() {
    {
      std::lock_guard<std::mutex> hold(mu);
      stop = true;
    }
    cv.notify_one();
    th.join();
    release(ready);
  }
  // The block made ahead, or null when it is not ready; asks for the next one either way.
  void* take() {
    void* b = nullptr;
    {
      std::lock_guard<std::mutex> hold(mu);
      b = ready;
      ready = nullptr;
      want = true;
    }
    cv.notify_one();
    return b;
  }
  void run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(mu);
        cv.wait(hold, [this] { return stop || (want && !ready); });
        if (stop) return;
        want = false;
      }
      void* b = area(length, false);
      if (b) m_make_present(b, static_cast<char*>(b) + length);
      std::lock_guard<std::mutex> hold(mu);
      if (stop) {
        release(b);
        return;
      }
      ready = b;
    }
  }
};

// Starts the helper when the set asked for one and has grown large enough; a system without
// a thread to be had leaves the set as it was.
void start_ahead(M* p) {
  if (p->ahead || !p->ahead_asked || p->alloc_bytes < M_AHEAD_FROM) return;
  if (p->size < M_AHEAD_BLOCK) p->size = M_AHEAD_BLOCK;  // later blocks only; the first is full
  try {
    p->ahead = new m_ahead_helper(static_cast<size_t>(LATER_NATIVE + p->size + M_AREA_HEADER));
  } catch (const std::exception&) {  // no thread, or no memory for one: no blocks ahead
    p->ahead = nullptr;
  }
}

// Starts a new block for a request of `size` bytes and makes it the set's current block.
m* add_block(M* p, int64_t size) {
  start_ahead(p);
  int64_t b = size <= p->size ? p->size + M_AREA_HEADER : page_block(size, M_AREA_HEADER);
  char* blk = nullptr;
  if (p->ahead && size <= p->size) blk = static_cast<char*>(static_cast<m_ahead_helper*>(p->ahead)->take());
  if (!blk) blk = static_cast<char*>(area(static_cast<size_t>(LATER_NATIVE + b), true));
  m* a = reinterpret_cast<m*>(blk);
  a->x.d = a;
  a->at = blk + LATER_NATIVE + M_AREA_HEADER;
  a->size = b - M_AREA_HEADER;
  x_list_append(&p->x, &a->x);
  p->last = a;
  p->alloc_bytes += b;
  p->alloc_areas += 1;
  p->alloc_used += M_AREA_HEADER;
  return a;
}

void* serve(M* p, m* a, int64_t size) {
  tavo_assert_msg(a == p->last, "requests are served from the set's last block");
  tavo_assert_msg(size >= 0 && size <= a->size, "a request fits the rest of its block");
  char* r = a->at;
  a->at += size;
  a->size -= size;
  p->alloc_used += size;
  p->allocs += 1;
  return r;
}

void check_request(int64_t size) {
  if (size < 0 || size > MAX_REQUEST) m_fatal_out_of_memory();
}

void put_le32(unsigned char* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t get_le32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

uint32_t clamp32(int64_t v) {
  return static_cast<uint32_t>(v < 0 ? 0 : v > INT32_MAX ? INT32_MAX : v);
}

// Reads up to `n` bytes; the count actually read, or -1 on a read error.
int64_t read_all(int fd, void* data, size_t n) {
  char* b = static_cast<char*>(data);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, b + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

// Writes `head` and `body` to `target` through a U_OUT, synced, so that the target is replaced
// only when every byte is on the disk.
bool write_file_atomically(const char* target, const void* head, size_t head_n, const void* body,
                           size_t body_n) {
  U_OUT o;
  if (u_out_open(&o, target, false) != 0) return false;
  if (std::fwrite(head, 1, head_n, o.f) != head_n || std::fwrite(body, 1, body_n, o.f) != body_n) {
    u_out_discard(&o);
    return false;
  }
  return u_out_close(&o, true) == 0;
}

}  // namespace

void m_fatal_out_of_memory() {
  if (m__call != nullptr) throw M_REFUSED();
  static std::atomic_flag ending = ATOMIC_FLAG_INIT;
  if (ending.test_and_set()) {
    for (;;) ::pause();  // another thread is already ending the process
  }
  u_out_remove_temporaries_now();
  // Held to the end: no other thread prints a line after this one.
  flockfile(stdout);
  std::fputs("Fatal error: out of memory\n", stdout);
  std::fflush(stdout);
  std::exit(M_EXIT_OUT_OF_MEMORY);
}

void m_handle_new() { std::set_new_handler(m_fatal_out_of_memory); }

namespace {

template <class T>
T* m__list(T* at, bool set) {
  M_CALL::state* c = m__call;
  if (c == nullptr) return at;
  try {
    m__lists& l = m__live();
    std::lock_guard<std::mutex> hold(l.lock);
    c->listed.emplace_back(at, set);
    l.owner[at] = c;
  } catch (const std::bad_alloc&) {
    if (set) {
      m_close(reinterpret_cast<M*>(at));
    } else {
      release(at);
    }
    throw M_REFUSED();
  }
  return at;
}

}  // namespace

M_CALL::M_CALL() {
  s_.outer = m__call;
  m__calls.fetch_add(1, std::memory_order_acq_rel);
  m__call = &s_;
}

void M_CALL::keep() noexcept {
  if (s_.kept) return;
  s_.kept = true;
  m__lists& l = m__live();
  std::lock_guard<std::mutex> hold(l.lock);
  for (const auto& [at, set] : s_.listed) {
    auto it = l.owner.find(at);
    if (it == l.owner.end() || it->second != &s_) continue;
    if (s_.outer == nullptr) {
      l.owner.erase(it);
      continue;
    }
    try {
      s_.outer->listed.emplace_back(at, set);
      it->second = s_.outer;
    } catch (const std::bad_alloc&) {
      l.owner.erase(it);  // no room to hand it on: the outer call cannot return it
    }
  }
  s_.listed.clear();
}

M_CALL::~M_CALL() {
  // What is still out moves to the front of the list (nothing to allocate), then is returned.
  size_t out = 0;
  if (!s_.kept) {
    m__lists& l = m__live();
    std::lock_guard<std::mutex> hold(l.lock);
    for (size_t i = 0; i < s_.listed.size(); ++i) {
      auto it = l.owner.find(s_.listed[i].first);
      if (it == l.owner.end() || it->second != &s_) continue;
      l.owner.erase(it);
      s_.listed[out++] = s_.listed[i];
    }
  }
  m__call = s_.outer;
  for (size_t i = 0; i < out; ++i) {
    if (s_.listed[i].second) {
      m_close(static_cast<M*>(s_.listed[i].first));
    } else {
      release(s_.listed[i].first);
    }
  }
  m__calls.fetch_sub(1, std::memory_order_acq_rel);
}

M_CALL::state* m_call_current() noexcept { return m__call; }

M_CALL_JOIN::M_CALL_JOIN(M_CALL::state* call) noexcept : before_(m__call) {
  if (call != nullptr) m__call = call;
}

M_CALL_JOIN::~M_CALL_JOIN() { m__call = before_; }

size_t m_default_limit() {
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long page = ::sysconf(_SC_PAGESIZE);
  size_t l = pages > 0 && page > 0 ? static_cast<size_t>(pages) / 2 * static_cast<size_t>(page)
                                   : MAX_SYSTEM_BLOCK;
  for (int r : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit rl;
    if (::getrlimit(r, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < l) {
      l = static_cast<size_t>(rl.rlim_cur);
    }
  }
  return l;
}

void m_set_limit(size_t bytes) {
  budget_limit.store(bytes ? bytes : m_default_limit(), std::memory_order_relaxed);
}

size_t m_memory_used() { return budget_used.load(std::memory_order_relaxed); }

namespace {

// A zero-filled block, or (unless `fatal`) null where m_alloc_area would end the process.
void* area(size_t size, bool fatal) {
  const auto refuse = [fatal]() -> void* {
    if (fatal) m_fatal_out_of_memory();
    return nullptr;
  };
  if (size > MAX_SYSTEM_BLOCK) return refuse();
  if (budget_used.load(std::memory_order_relaxed) + size > m__limit()) return refuse();
  if (size == 0) size = 1;
  void* b = std::calloc(1, size);
  if (b && reinterpret_cast<uintptr_t>(b) % ALIGN != 0) {
    std::free(b);
    b = nullptr;
    if (::posix_memalign(&b, ALIGN, size) != 0) b = nullptr;
    if (b) std::memset(b, 0, size);
  }
  if (!b) return refuse();
  budget_used.fetch_add(::malloc_usable_size(b), std::memory_order_relaxed);
  return b;
}

void release(void* at) {
  if (!at) return;
  budget_used.fetch_sub(::malloc_usable_size(at), std::memory_order_relaxed);
  std::free(at);
}

}  // namespace

void* m_alloc_area(size_t size) { return m__list(area(size, true), false); }

void* m_try_alloc_area(size_t size) {
  void* b = area(size, false);
  return b != nullptr ? m__list(b, false) : nullptr;
}

void m_free_area(void* at) {
  if (!at) return;
  m__unlist(at);
  release(at);
}

M* m_open(int64_t size) {
  if (size < 0) size = 0;
  check_request(size);
  int64_t SIZE = page_block(size, M_RECORDS);
  char* blk = static_cast<char*>(area(static_cast<size_t>(FIRST_NATIVE + SIZE), true));
  M* p = reinterpret_cast<M*>(blk);
  p->base = blk + FIRST_NATIVE;
  p->x.d = p;
  p->size = SIZE - M_RECORDS;
  p->last = &p->first;
  p->alloc_used = M_RECORDS;
  p->alloc_bytes = SIZE;
  p->alloc_areas = 1;
  p->first.x.d = &p->first;
  p->first.size = SIZE - M_RECORDS;
  p->first.alloc = SIZE - M_SET_HEADER;
  p->first.at = p->base + M_RECORDS;
  return m__list(p, true);
}

void* m_alloc(M* p, int64_t size) {
  check_request(size);
  m* a = p->last;
  if (a->size < size) a = add_block(p, size);
  return serve(p, a, size);
}

void* m_alloc_aligned(M* p, int64_t size, int64_t align) {
  check_request(size);
  if (align < 1 || align > ALIGN || (align & (align - 1))) align = ALIGN;
  m* a = p->last;
  int64_t pad =
      static_cast<int64_t>(-reinterpret_cast<uintptr_t>(a->at) & static_cast<uintptr_t>(align - 1));
  if (a->size < size + pad) {
    a = add_block(p, size);
    pad = 0;  // the first record of a block is aligned (note [native headers])
  }
  tavo_assert_msg(((reinterpret_cast<uintptr_t>(a->at) + static_cast<uintptr_t>(pad)) &
                   static_cast<uintptr_t>(align - 1)) == 0,
                  "an aligned request starts at a multiple of its alignment");
  a->at += pad;
  a->size -= pad;
  p->alloc_used += pad;
  return serve(p, a, size);
}

void m_make_present(const void* from, const void* to) {
  constexpr int populate_write = 23;  // MADV_POPULATE_WRITE (Linux 5.14); refused by older kernels
  const uintptr_t page = static_cast<uintptr_t>(M_PAGE);
  const uintptr_t a = (reinterpret_cast<uintptr_t>(from) + page - 1) & ~(page - 1);
  const uintptr_t b = reinterpret_cast<uintptr_t>(to) & ~(page - 1);
  if (b > a) (void)::madvise(reinterpret_cast<void*>(a), b - a, populate_write);
}

void m_ahead(M* p) {
  p->ahead_asked = true;
  start_ahead(p);
}

void m_ahead_end(M* p) {
  delete static_cast<m_ahead_helper*>(p->ahead);
  p->ahead = nullptr;
  p->ahead_asked = false;
}

void* m_close_aside(M* a, M* b) {
  const auto large = [](const M* p) { return p && p->alloc_bytes >= M_AHEAD_FROM; };
  if (!large(a) && !large(b)) {
    m_close(a);
    m_close(b);
    return nullptr;
  }
  // The helper returns them: a call that fails later must not (note [call lists]).
  if (a) m__unlist(a);
  if (b) m__unlist(b);
  try {
    return new std::thread([a, b] {
      m_close(a);
      m_close(b);
    });
  } catch (const std::exception&) {  // no thread, or no memory for one
    m_close(a);
    m_close(b);
    return nullptr;
  }
}

void m_close_wait(void* handle) {
  std::thread* t = static_cast<std::thread*>(handle);
  if (!t) return;
  t->join();
  delete t;
}

void m_close(M* p) {
  if (!p) return;
  m__unlist(p);
  m_ahead_end(p);
  for (Xl* l = p->x.l; l;) {
    Xl* prev = l->p;
    release(l->d);
    l = prev;
  }
  release(p);
}

int32_t m_put(M* p, const void* u, const char* ds) {
  if (!p || !ds || !*ds) return M_CANNOT_CREATE;
  if (p->alloc_areas != 1) return M_MORE_AREAS;
  uintptr_t base = reinterpret_cast<uintptr_t>(p->base);
  uintptr_t root = reinterpret_cast<uintptr_t>(u);
  uintptr_t end = reinterpret_cast<uintptr_t>(p->first.at);
  if (root < base + M_RECORDS || root >= end) return M_CANNOT_CREATE;
  int64_t a = static_cast<int64_t>(root - base);
  int64_t U = p->first.alloc - p->first.size;
  if (a > INT32_MAX || U > INT32_MAX) return M_CANNOT_CREATE;
  // Header words in the file carry no meaning; they are written as set offsets, so that the
  // file depends on the set's content only.
  m_file_header h = {};
  h.x_d = static_cast<uint32_t>(M_SET_HEADER);
  h.size = static_cast<int32_t>(clamp32(p->first.size));
  h.alloc = static_cast<int32_t>(clamp32(p->first.alloc));
  h.at = static_cast<uint32_t>(M_SET_HEADER + U);
  const uint32_t words[7] = {
      h.x_n, h.x_p, h.x_u, h.x_d, static_cast<uint32_t>(h.size), static_cast<uint32_t>(h.alloc),
      h.at};
  unsigned char head[AREA_FILE_PREFIX + sizeof(m_file_header)];
  put_le32(head, static_cast<uint32_t>(a));
  put_le32(head + 4, static_cast<uint32_t>(U));
  for (int i = 0; i < 7; ++i) put_le32(head + AREA_FILE_PREFIX + 4 * i, words[i]);
  bool ok = write_file_atomically(ds, head, sizeof head, p->base + M_RECORDS,
                                  static_cast<size_t>(U - M_AREA_HEADER));
  return ok ? M_OK : M_CANNOT_CREATE;
}

int32_t m_get(M** p, void** u, const char* ds) {
  *p = nullptr;
  *u = nullptr;
  // Non-blocking open, so that a FIFO without a writer cannot hang the open; reads block again.
  int fd = ::open(ds, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return M_CANNOT_OPEN;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return M_CANNOT_OPEN;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  unsigned char prefix[AREA_FILE_PREFIX];
  int64_t a = 0;
  int64_t U = 0;
  bool ok = read_all(fd, prefix, sizeof prefix) == static_cast<int64_t>(sizeof prefix);
  if (ok) {
    a = static_cast<int32_t>(get_le32(prefix));
    U = static_cast<int32_t>(get_le32(prefix + 4));
    ok = U >= M_AREA_HEADER && a >= M_RECORDS && a < M_SET_HEADER + U;
  }
  // A regular file must hold the whole image before a set is sized after its header.
  if (ok && S_ISREG(st.st_mode)) ok = st.st_size >= static_cast<off_t>(AREA_FILE_PREFIX + U);
  M* s = nullptr;
  if (ok) {
    try {
      s = m_open(U);
    } catch (...) {  // refused inside a library call: the file is not left open
      ::close(fd);
      throw;
    }
    ok = read_all(fd, s->base + M_SET_HEADER, static_cast<size_t>(U)) == U;
  }
  ::close(fd);
  if (!ok) {
    m_close(s);
    return M_BAD_FILE;
  }
  // The loaded records stand where requests would be served from: move the free position past
  // them, so that the set stays safe to allocate from.
  int64_t records = U - M_AREA_HEADER;
  s->first.at += records;
  s->first.size -= records;
  s->alloc_used += records;
  *p = s;
  *u = s->base + a;
  return M_OK;
}

}  // namespace tavo
