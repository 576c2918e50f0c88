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
// When the system refuses memory, every allocation path of this module prints
// "Fatal error: out of memory\n" on standard output and ends the process with code 20
// (m_fatal_out_of_memory); none of them ever returns null.
//
// note [one out-of-memory path]
// Memory outside the areas (the standard containers, texts of std::string, the buffers of the
// output files) fails the same way: operator new reaches m_fatal_out_of_memory through the new
// handler that the program's main installs for good (m_handle_new) and that the library entry
// points which use such memory install for their own duration when the caller has none
// (M_NEW_SCOPE); a null from the C allocator is passed to m_fatal_out_of_memory where it is
// met. So a refusal anywhere ends the process with the message and code 20, never with an
// uncaught exception; the output files being written at that moment are abandoned (nothing
// half-written, no temporary file left).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Removes the temporary files of the output files being written (u_out_remove_temporaries_now),
// prints "Fatal error: out of memory\n" on standard output, flushes it and ends the process
// with code 20. When two threads get here, the second waits for the first to end the process.
[[noreturn]] void m_fatal_out_of_memory();

// Installs the new handler of note [one out-of-memory path] for the rest of the process.
void m_handle_new();

// Installs that new handler while the scope lasts, unless a new handler is installed already
// (the program's, or the caller's own, which is then left alone).
class M_NEW_SCOPE {
 public:
  M_NEW_SCOPE();
  ~M_NEW_SCOPE();
  M_NEW_SCOPE(const M_NEW_SCOPE&) = delete;
  M_NEW_SCOPE& operator=(const M_NEW_SCOPE&) = delete;

 private:
  bool installed_;  // true when this scope installed the handler and removes it again
};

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
// released with m_free_area. Never null: a refusal ends the process (m_fatal_out_of_memory).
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
