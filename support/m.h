// Module M: memory area sets and area files.
//
// Every record of the program lives in a memory area set: a chain of blocks obtained zero-filled
// from the system and carved front to back by a bump allocator; nothing is freed one by one and
// the whole set is released with m_close. No byte is handed out twice, so every record starts
// all zero: the empty list, the empty tree, the zero counter, the null pointer.
//
// Set geometry (the byte arithmetic of the area-file format, kept in memory as well): the set's
// base is the first byte of its first block's image; the set header takes M_SET_HEADER bytes,
// the first area header M_AREA_HEADER bytes, and records start at base + M_RECORDS. Every later
// block reserves M_AREA_HEADER bytes before its records. The native header records M and m (with
// 64-bit pointers) are kept in the same system allocation just before the image, so the
// arithmetic, the counters and the offsets from the base are exactly those of the file format.
// Offsets of records inside a set count from m_base(set), not from the M record's address.
//
// Raw requests (m_alloc) advance the free position by exactly the bytes asked for (no
// alignment); C++ records are allocated through m_new/m_new_array, which first round the free
// position up to the record's alignment.
//
// When the system refuses memory, every allocation path of this module ends in
// m_fatal_out_of_memory: it prints "Fatal error: out of memory\n" on standard output and ends
// the process with code 20, unless the calling thread runs inside an M_CALL (below), where it
// throws M_REFUSED instead; none of them ever returns null.
//
// note [one out-of-memory path]
// The program ends on refused memory wherever it is met: the areas call m_fatal_out_of_memory,
// a null from the C allocator is passed to it where it is met, and the program's main installs
// it as the new handler for good (m_handle_new), so that operator new (the standard containers,
// the texts of std::string, the buffers of the output files) reaches it too. The library never
// changes the new handler: the process belongs to its client, whose own operator new throws
// std::bad_alloc as usual. A library call that wants refused memory as a result (the calls of
// tavo/tavo.hpp) runs inside an M_CALL: on its thread, and on the helper threads that join it,
// a refused area throws M_REFUSED (a std::bad_alloc), as operator new does without a handler;
// the call catches either, releases what it had obtained (every set and block made while it ran
// and not yet returned) and reports "over the memory budget". The C-level entry points that
// use operator new (lr_open, lr2_open, lr_parse_open, ...) catch std::bad_alloc outside an
// M_CALL and end the process as the areas do, so they keep their documented exit 20. Output
// files being written when the process ends are abandoned (nothing half-written, no temporary
// file left).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "support/x.h"

namespace tavo {

inline constexpr int64_t M_PAGE = 4096;              // block lengths are multiples of this
inline constexpr int64_t M_SET_HEADER = 36;          // set header bytes at the set base
inline constexpr int64_t M_AREA_HEADER = 28;         // area header bytes at the start of each block
inline constexpr int64_t M_RECORDS = 64;             // set offset of the first record
inline constexpr int32_t M_EXIT_OUT_OF_MEMORY = 20;  // exit code after a refused allocation

// Results of m_put and m_get.
inline constexpr int32_t M_OK = 0;             // written / read
inline constexpr int32_t M_MORE_AREAS = 1;     // m_put: the set has more than one block
inline constexpr int32_t M_CANNOT_CREATE = 2;  // m_put: the file cannot be created or written,
                                               // or the image is too large for the format
inline constexpr int32_t M_CANNOT_OPEN = 3;    // m_get: the file cannot be opened
inline constexpr int32_t M_BAD_FILE = 4;       // m_get: the file is shorter than its header
                                               // says, its header is impossible, or it cannot
                                               // be read

// The area header of one block.
struct m {
  Xl x;           // link in the set's block list (all zero for the first block); x.d = this area
  int64_t size;   // bytes still free in this block
  int64_t alloc;  // first block only: its length from the area header (base + 36) to its end;
                  // 0 in later blocks
  char* at;       // the next free byte
};

// The first area header as an area file stores it: seven little-endian 32-bit words.
struct m_file_header {
  uint32_t x_n;  // link words: 0
  uint32_t x_p;
  uint32_t x_u;
  uint32_t x_d;   // written as the header's set offset (36)
  int32_t size;   // free bytes left in the block
  int32_t alloc;  // block length after the set header
  uint32_t at;    // written as the set offset of the next free byte
};
static_assert(sizeof(m_file_header) == M_AREA_HEADER, "the area header of a file is 28 bytes");

// The set header. Invariant: `last` is the block requests are served from; blocks are never
// revisited once a later one is started.
struct M {
  XL x;                 // the blocks added after the first one, in the order added; x.d = this set
  int64_t size;         // usable bytes of the first block; also of every later block unless one
                        // request needs more (at least M_AHEAD_BLOCK once blocks are made ahead)
  m* last;              // the block requests are served from (the most recent one)
  int64_t alloc_used;   // bytes handed out plus all headers: 64 at the start, + 28 per added
                        // block, + every request (alignment padding of m_new included)
  int64_t alloc_bytes;  // bytes of blocks obtained for the set (block lengths of the format)
  int32_t alloc_areas;  // number of blocks, from 1
  int64_t allocs;       // number of requests served
  char* base;           // the set base: first byte of the set header image; records from
                        // base + M_RECORDS
  m first;              // area header of the first block
  bool ahead_asked;     // m_ahead was called: blocks are made ahead once the set is large
  void* ahead;          // the helper of note [blocks ahead] (support/m.cc); null when none runs
};

// Inside an M_CALL: throws M_REFUSED. Otherwise removes the temporary files of the output files
// being written (u_out_remove_temporaries_now), prints "Fatal error: out of memory\n" on
// standard output, flushes it and ends the process with code 20. When two threads get here,
// the second waits for the first to end the process.
[[noreturn]] void m_fatal_out_of_memory();

// Installs m_fatal_out_of_memory as the new handler for the rest of the process: for programs
// (the tavo program's main does it), never done by the library.
void m_handle_new();

// Thrown by m_fatal_out_of_memory on a thread inside an M_CALL.
struct M_REFUSED : std::bad_alloc {
  const char* what() const noexcept override { return "over the memory budget"; }
};

// A library call whose refused memory is a result (note [one out-of-memory path]). While the
// object lives, refused memory on the thread that made it (and on threads that joined it with
// M_CALL_JOIN) throws M_REFUSED, and every set (m_open, m_get) and block (m_alloc_area) obtained
// on those threads is listed until it is returned. keep() ends the listing: what the call made
// now belongs to its results. Without keep(), the destructor returns every listed set and block
// that is still out (the call failed; the records in them must no longer be used). Calls nest:
// an inner call's kept sets and blocks stay listed for the outer one.
class M_CALL {
 public:
  M_CALL();
  ~M_CALL();
  M_CALL(const M_CALL&) = delete;
  M_CALL& operator=(const M_CALL&) = delete;
  void keep() noexcept;

  // The call's own record (support/m.cc uses it).
  struct state {
    state* outer = nullptr;                       // the call this one runs in, or null
    std::vector<std::pair<void*, bool>> listed;  // what it obtained: (address, is a set)
    bool kept = false;
  };

 private:
  state s_;
};

// The call the calling thread runs in, or null: for code that starts helper threads, which
// hand it to M_CALL_JOIN.
M_CALL::state* m_call_current() noexcept;

// On a helper thread: makes the thread part of `call` (may be null: then nothing changes) while
// the object lives. The helper must not outlive the call, and should catch std::bad_alloc
// itself and hand it to the thread that made the call.
class M_CALL_JOIN {
 public:
  explicit M_CALL_JOIN(M_CALL::state* call) noexcept;
  ~M_CALL_JOIN();
  M_CALL_JOIN(const M_CALL_JOIN&) = delete;
  M_CALL_JOIN& operator=(const M_CALL_JOIN&) = delete;

 private:
  M_CALL::state* before_;
};

// Runs `f` and gives its result; a std::bad_alloc from operator new inside it ends as refused
// memory of the areas does (m_fatal_out_of_memory): the process ends, or inside an M_CALL
// M_REFUSED is thrown. For the C-level entry points (note [one out-of-memory path]).
template <class F>
decltype(auto) m_refusals(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    m_fatal_out_of_memory();
  }
}

// A new set whose first block has room for at least `size` bytes of records: its length is the
// smallest multiple of 4096 that holds size + 64 bytes. A negative size counts as 0.
M* m_open(int64_t size);

// `size` fresh zero bytes inside the set, at the exact free position (no alignment). When the
// current block lacks room, a new block is started (p->size + 28 bytes, or the smallest
// multiple of 4096 holding size + 28 when the request needs more) and the old block's rest is
// never used. A negative or impossibly large request counts as refused memory.
void* m_alloc(M* p, int64_t size);

// Asks the kernel to make the whole pages between `from` and `to` present, keeping their content
// (MADV_POPULATE_WRITE); a kernel without that call leaves them to be faulted in on first use.
void m_make_present(const void* from, const void* to);

// From now on, once the set holds M_AHEAD_FROM bytes, a helper thread obtains its next block and
// makes its pages present while the current one is filled (note [blocks ahead]); later blocks
// are then at least M_AHEAD_BLOCK bytes long. m_ahead_end stops the helper (m_close does too);
// the set stays usable either way. Without a thread to be had the set works as before.
inline constexpr int64_t M_AHEAD_FROM = int64_t{2} << 20;
inline constexpr int64_t M_AHEAD_BLOCK = int64_t{8} << 20;
void m_ahead(M* p);
void m_ahead_end(M* p);

// Closes the sets `a` and `b` (either may be null): sets of M_AHEAD_FROM bytes or more on a
// helper thread, so that the kernel's work of taking their pages back runs beside the caller.
// Returns the handle m_close_wait waits for, or null when everything is closed already (small
// sets, or no thread to be had).
void* m_close_aside(M* a, M* b);
void m_close_wait(void* handle);

// Like m_alloc, but the result is a multiple of `align` (a power of two, at most 16); the
// padding skipped is counted in alloc_used.
void* m_alloc_aligned(M* p, int64_t size, int64_t align);

// Releases every block of the set, the first one (holding the header) last. Null is ignored.
void m_close(M* p);

// The set base (offsets of records count from it).
inline char* m_base(const M* p) { return p->base; }
// Offset of `q` from the set base.
inline int64_t m_offset(const M* p, const void* q) { return static_cast<const char*>(q) - p->base; }

// Writes the set as an area file (little-endian):
//   0: int32 a = offset of the root `u` from the set base
//   4: int32 U = 28 + the bytes handed out from the single block
//   8: the first area header as seven 32-bit words x.n, x.p, x.u, x.d, size, alloc, at
//      (written here as 0, 0, 0, 36, free bytes, block length - 36, offset of the free byte:
//      their values carry no meaning in the file)
//  36: the records, byte for byte, from set offset 64 on
// Result: M_OK; M_MORE_AREAS (nothing written) when the set has more than one block;
// M_CANNOT_CREATE when the file cannot be created or written, or when the image or the root's
// offset does not fit the 32-bit numbers of the format, or `u` is not a record of the set.
// The bytes go to a file without a name (or a hidden temporary name) in the target's directory,
// which replaces the target only when every write succeeded; nothing is left behind on failure.
[[nodiscard]] int32_t m_put(M* p, const void* u, const char* ds);

// Reads an area file into a new set (*p) and stores the root record's address (base + a) in
// *u. Result: M_OK; M_CANNOT_OPEN when the file cannot be opened (or is a directory);
// M_BAD_FILE when the file is shorter than 8 + U bytes, U < 28, the root offset a lies outside
// the records (a < 64 or a >= 36 + U), or reading fails. On failure no set is made and *p and *u
// are null. Bytes beyond 8 + U are ignored. The new set's free position stands after the loaded
// records, so a later request never overwrites them.
[[nodiscard]] int32_t m_get(M** p, void** u, const char* ds);
template <class T>
[[nodiscard]] inline int32_t m_get(M** p, T** u, const char* ds) {
  void* v = nullptr;
  int32_t rc = m_get(p, &v, ds);
  *u = static_cast<T*>(v);
  return rc;
}

// A zero-filled block of at least `size` bytes straight from the system (16-byte aligned),
// released with m_free_area. Never null: a refusal ends in m_fatal_out_of_memory.
void* m_alloc_area(size_t size);
// The same, but null where m_alloc_area would end the process (the budget or the system refuses):
// for a caller that must not end the process at that point (a stream's write function, which
// the process's own end may call while flushing).
void* m_try_alloc_area(size_t size);
// Returns a block from m_alloc_area to the system; null is ignored.
void m_free_area(void* at);

// Blocks from m_alloc_area (and so every set) count against a budget of the process: a block
// that would pass it is refused like one the system refuses, so a grammar or a text too large
// for the machine ends with the out-of-memory message instead of being killed by the kernel.
// The default is half the physical memory (the rest is left to the process's other memory and
// to the machine), or the address-space or data limit of
// the process when one is set and lower.
size_t m_default_limit();
// Sets the budget in bytes; 0 restores the default.
void m_set_limit(size_t bytes);
// Bytes of the blocks handed out by m_alloc_area and not yet returned.
size_t m_memory_used();

// Typed allocation: one zero-filled T (or `n` of them) from the set, aligned for T.
template <class T>
inline T* m_new(M* p) {
  static_assert(alignof(T) <= 16, "records are at most 16-byte aligned");
  return static_cast<T*>(m_alloc_aligned(p, static_cast<int64_t>(sizeof(T)), alignof(T)));
}
template <class T>
inline T* m_new_array(M* p, size_t n) {
  static_assert(alignof(T) <= 16, "records are at most 16-byte aligned");
  if (n > static_cast<size_t>(INT64_MAX / 2) / sizeof(T)) m_fatal_out_of_memory();
  return static_cast<T*>(m_alloc_aligned(p, static_cast<int64_t>(n * sizeof(T)), alignof(T)));
}

// A zero-terminated copy of the `n` bytes at `s` inside the set.
inline char* m_text(M* p, const char* s, size_t n) {
  if (n > static_cast<size_t>(INT64_MAX / 2)) m_fatal_out_of_memory();
  char* t = static_cast<char*>(m_alloc(p, static_cast<int64_t>(n) + 1));
  if (n) std::memcpy(t, s, n);
  return t;
}
inline char* m_text(M* p, const char* s) { return m_text(p, s, std::strlen(s)); }

}  // namespace tavo
