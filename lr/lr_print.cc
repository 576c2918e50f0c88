// The listing of a compile and the atomic output files of the compile side.
#include "lr/lr_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tavo {

// note [atomic output files]
// An output file is written into a file without a name (O_TMPFILE) in the target's directory, so
// a process that ends in the middle of a write (the user's abort ends the compile thread with
// the process) leaves nothing behind. Committing links it under a fresh hidden name beside the
// target and renames that over the target. Where the file system has no unnamed files, a hidden
// named file takes its place from the start.

namespace {

char* lr__dup(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) {
    std::fputs("Fatal error: out of memory\n", stdout);
    std::fflush(stdout);
    std::_Exit(20);
  }
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

std::string lr__dir_of(const char* target) {
  const char* slash = std::strrchr(target, '/');
  if (slash == nullptr) return ".";
  if (slash == target) return "/";
  return std::string(target, static_cast<size_t>(slash - target));
}

// Creates a new hidden file beside `target`; returns its descriptor and name, or -1.
int lr__create_named(const char* target, std::string* name) {
  static std::atomic<unsigned> serial{0};
  std::string dir = lr__dir_of(target);
  const char* slash = std::strrchr(target, '/');
  std::string base = slash == nullptr ? target : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned tag = static_cast<unsigned>(getpid()) * 7919u + (++serial) * 104729u +
                   static_cast<unsigned>(attempt);
    *name = dir + "/." + base + ".tmp" + std::to_string(tag);
    int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool lr__write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies the whole content of `from` (read from offset 0) to `to`.
bool lr__copy_fd(int from, int to) {
  char buf[65536];
  off_t at = 0;
  for (;;) {
    ssize_t r = pread(from, buf, sizeof buf, at);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!lr__write_all(to, buf, static_cast<size_t>(r))) return false;
    at += r;
  }
}

// Copies the current content of `target` into `fd`; a missing target counts as empty.
bool lr__copy_existing(const char* target, int fd) {
  int in = open(target, O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT;
  bool ok = lr__copy_fd(in, fd);
  close(in);
  return ok;
}

// Gives the unnamed file behind `fd` the name `name` (a fresh hidden name beside the target).
bool lr__link_unnamed(int fd, const char* target, std::string* name) {
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  static std::atomic<unsigned> serial{0};
  std::string dir = lr__dir_of(target);
  const char* slash = std::strrchr(target, '/');
  std::string base = slash == nullptr ? target : slash + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned tag = static_cast<unsigned>(getpid()) * 6151u + (++serial) * 1543u +
                   static_cast<unsigned>(attempt);
    *name = dir + "/." + base + ".new" + std::to_string(tag);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    if (errno != EEXIST) break;
  }
  // No /proc: copy the unnamed file into a named one.
  int out = lr__create_named(target, name);
  if (out < 0) return false;
  bool ok = lr__copy_fd(fd, out) && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  if (!ok) unlink(name->c_str());
  return ok;
}

void lr__clear(LR_OUT* o) {
  std::free(o->target);
  std::free(o->temp);
  o->f = nullptr;
  o->target = nullptr;
  o->temp = nullptr;
}

}  // namespace

int32_t lr_out_open(LR_OUT* o, const char* target, bool append) {
  o->f = nullptr;
  o->target = nullptr;
  o->temp = nullptr;
  if (target == nullptr || target[0] == '\0') return 2;
  std::string name;
  int fd = open(lr__dir_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  bool named = false;
  if (fd < 0) {
    fd = lr__create_named(target, &name);
    if (fd < 0) return 2;
    named = true;
  }
  if ((append && !lr__copy_existing(target, fd)) || (o->f = fdopen(fd, "w")) == nullptr) {
    close(fd);
    if (named) unlink(name.c_str());
    return 2;
  }
  o->target = lr__dup(target);
  if (named) o->temp = lr__dup(name);
  return 0;
}

int32_t lr_out_close(LR_OUT* o) {
  if (o->f == nullptr) return 2;
  bool ok = std::fflush(o->f) == 0 && !std::ferror(o->f);
  int fd = fileno(o->f);
  ok = ok && fsync(fd) == 0;
  std::string name;
  if (ok && o->temp == nullptr) {
    ok = lr__link_unnamed(fd, o->target, &name);
  } else if (o->temp != nullptr) {
    name = o->temp;
  }
  ok = std::fclose(o->f) == 0 && ok;
  o->f = nullptr;
  if (ok) ok = rename(name.c_str(), o->target) == 0;
  if (!ok && !name.empty()) unlink(name.c_str());
  lr__clear(o);
  return ok ? 0 : 2;
}

void lr_out_discard(LR_OUT* o) {
  if (o->f != nullptr) std::fclose(o->f);
  if (o->temp != nullptr) unlink(o->temp);
  lr__clear(o);
}

void lr_print(LR* lr) {
  (void)lr;
}

void lr_print_state(LR* lr, LR_S* S, FILE* f) {
  (void)lr;
  (void)S;
  (void)f;
}

}  // namespace tavo
