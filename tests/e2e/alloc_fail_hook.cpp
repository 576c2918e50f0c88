// Allocation failure on request, for the helper program of tests/e2e/memory_test.cc (compiled
// with the program's sources and without the sanitizers, whose allocator cannot be replaced).
// It replaces the C allocator (operator new of the standard library calls it) and counts the
// requests: with TAVO_FAIL_ALLOC=n the n-th request and, unless TAVO_FAIL_ONCE is set, every
// later one is refused as an exhausted system refuses it (null, errno ENOMEM). With
// TAVO_FAIL_ALLOC=0 nothing is refused and the number of requests is written to standard error
// at the end ("allocations: N"). The file's extension keeps it out of the test programs.
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long> requests{0};
long fail_at = -1;  // -1: not read yet
bool fail_once = false;

long number(const char* s) {
  long n = 0;
  for (; s != nullptr && *s >= '0' && *s <= '9'; ++s) n = n * 10 + (*s - '0');
  return n;
}

// True when this request is to be refused.
bool refuse() {
  if (fail_at < 0) {
    fail_once = getenv("TAVO_FAIL_ONCE") != nullptr;
    fail_at = number(getenv("TAVO_FAIL_ALLOC"));
  }
  long n = requests.fetch_add(1) + 1;
  if (fail_at == 0 || n < fail_at || (fail_once && n != fail_at)) return false;
  errno = ENOMEM;
  return true;
}

__attribute__((destructor)) void report() {
  if (fail_at != 0) return;
  char line[64] = "allocations: ";
  char digits[24];
  int k = 0;
  for (long n = requests.load(); k == 0 || n > 0; n /= 10) digits[k++] = static_cast<char>('0' + n % 10);
  size_t at = strlen(line);
  while (k > 0) line[at++] = digits[--k];
  line[at++] = '\n';
  ssize_t w = write(2, line, at);
  (void)w;
}

}  // namespace

extern "C" {

void* malloc(size_t n) { return refuse() ? nullptr : __libc_malloc(n); }
void* calloc(size_t n, size_t size) { return refuse() ? nullptr : __libc_calloc(n, size); }
void* realloc(void* p, size_t n) { return refuse() ? nullptr : __libc_realloc(p, n); }
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t n) { return refuse() ? nullptr : __libc_memalign(align, n); }
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** p, size_t align, size_t n) {
  void* q = memalign(align, n);
  if (q == nullptr) return ENOMEM;
  *p = q;
  return 0;
}

}  // extern "C"
