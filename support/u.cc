// Whole-file texts: loading, comment lines, quoted words, the editor.
#include "support/u.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/m.h"

extern char** environ;

namespace tavo {

namespace {

constexpr size_t FIRST_CHUNK = 64 * 1024;  // initial room for a stream of unknown length

// Reads the regular file `fd` of `size` bytes into a data string; the bytes read, or -1.
int64_t read_known(int fd, char* b, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t r = ::read(fd, b + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

// Reads a stream (pipe, terminal, device) to its end into a growing data string.
char* read_stream(int fd, size_t* n) {
  size_t room = FIRST_CHUNK;
  char* b = static_cast<char*>(m_alloc_area(room + 1));
  size_t got = 0;
  for (;;) {
    if (got == room) {
      if (room > SIZE_MAX / 4) m_fatal_out_of_memory();
      char* bigger = static_cast<char*>(m_alloc_area(2 * room + 1));
      std::memcpy(bigger, b, got);
      m_free_area(b);
      b = bigger;
      room *= 2;
    }
    ssize_t r = ::read(fd, b + got, room - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      m_free_area(b);
      return nullptr;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  *n = got;
  return b;
}

// Drops every carriage return that stands directly before a line feed; the new length.
size_t fold_line_ends(char* b, size_t n) {
  // Nothing moves before the first carriage return.
  const char* cr = static_cast<const char*>(std::memchr(b, '\r', n));
  if (cr == nullptr) return n;
  size_t w = static_cast<size_t>(cr - b);
  for (size_t i = w; i < n; ++i) {
    if (b[i] == '\r' && i + 1 < n && b[i + 1] == '\n') continue;
    b[w++] = b[i];
  }
  return w;
}

}  // namespace

namespace {

// The whole file `ds` and a NUL; with `fold`, a carriage return before a line feed dropped.
char* load(const char* ds, size_t* length, bool fold) {
  // Non-blocking open, so that a FIFO without a writer cannot hang the open.
  int fd = ::open(ds, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  char* b = nullptr;
  size_t n = 0;
  if (S_ISREG(st.st_mode)) {
    size_t size = static_cast<size_t>(st.st_size);
    if (size == SIZE_MAX) m_fatal_out_of_memory();
    b = static_cast<char*>(m_alloc_area(size + 1));
    int64_t got = read_known(fd, b, size);
    if (got < 0) {
      m_free_area(b);
      b = nullptr;
    } else {
      n = static_cast<size_t>(got);
    }
  } else {
    b = read_stream(fd, &n);
  }
  ::close(fd);
  if (!b) return nullptr;
  if (fold) n = fold_line_ends(b, n);
  b[n] = 0;
  if (length) *length = n;
  return b;
}

}  // namespace

char* u_load_ds(const char* ds, size_t* length) { return load(ds, length, true); }

char* u_load_bytes(const char* ds, size_t* length) { return load(ds, length, false); }

void u_free_ds(char* ds) { m_free_area(ds); }

char* u_strip_comments(char* T) {
  enum { LINE_START, COMMENT, COPY } state = LINE_START;
  char* w = T;
  for (const char* r = T; *r; ++r) {
    if (state == LINE_START) state = *r == '*' ? COMMENT : COPY;
    if (state == COMMENT && *r != '\n') continue;
    *w++ = *r;
    if (*r == '\n') state = LINE_START;
  }
  *w = 0;
  return T;
}

char* u_strip_quote1(char* T) {
  if (T[0] != '\'') return T;
  char* w = T;
  for (const char* r = T; *r; ++r) {
    if (*r == '\'') {
      ++r;
      if (!*r) break;
    }
    *w++ = *r;
  }
  *w = 0;
  return T;
}

void u_edit_ds(const char* ds) {
  if (!ds || !*ds) return;
  std::string name = ds[0] == '-' ? std::string("./") + ds : std::string(ds);
  char editor[] = "vi";
  char* argv[] = {editor, name.data(), nullptr};
  pid_t pid;
  if (::posix_spawnp(&pid, editor, nullptr, nullptr, argv, environ) != 0) return;
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tavo
