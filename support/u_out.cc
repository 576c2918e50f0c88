// Output files that replace their target whole or not at all.
//
// note [atomic output files]
// An output file is written into a file without a name (O_TMPFILE) in the target's directory, so
// a process that ends in the middle of a write leaves nothing behind. Committing links it under
// a fresh hidden name beside the target and renames that over the target. Where the file system
// has no unnamed files, a hidden named file takes its place from the start. Every hidden name
// that exists is on a list kept under one lock, together with the steps that create and remove
// such names, so that u_out_remove_temporaries can take away all of them when the process ends
// without finishing its writes (the user's abort, refused memory). A name is listed in the same
// step that creates it, with nothing between that can allocate (the list has room reserved
// before), so a refusal of memory at any point finds every hidden name that exists on the list.
// Write errors show at the write or at the close (both checked); a write that stores fewer
// bytes than asked is continued, and one that stores none is an error.
//
// note [targets that are no regular file]
// Renaming over a target replaces whatever stands at its name. A symbolic link is therefore
// followed first, and the file it leads to is the one replaced (beside it, in its directory), so
// the link stays a link. A device, a FIFO or any other existing non-regular file is never
// replaced: it is opened and written in place as an ordinary open would (/dev/null stays
// /dev/null and gets the bytes); a FIFO is opened without waiting, so one without a reader is
// refused instead of blocking the program for good.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "support/m.h"
#include "support/u.h"

namespace tavo {

namespace {

constexpr int kNameAttempts = 100;  // fresh names tried before giving up
constexpr int kLinkHops = 40;       // symbolic links followed before a target counts as a loop
// How long the out-of-memory path waits for another thread's step on the list; a thread that
// is itself ending the process on refused memory never gives the lock back.
constexpr std::chrono::milliseconds kEndingWait{200};

// The hidden names that exist now, and whether the process has given up its writes. The lock
// is recursive: the out-of-memory path may take it again in the middle of a step of its own
// thread.
struct u__temporaries {
  std::recursive_timed_mutex lock;
  std::vector<std::string> names;
  bool ended = false;
};
using u__hold = std::lock_guard<std::recursive_timed_mutex>;

u__temporaries& u__live() {
  // Never destroyed, so usable until the very end; made without the heap, so the out-of-memory
  // path can make it too.
  alignas(u__temporaries) static unsigned char room[sizeof(u__temporaries)];
  static u__temporaries* t = new (room) u__temporaries;
  return *t;
}

void u__forget(const std::string& name) {
  std::vector<std::string>& v = u__live().names;
  auto at = std::find(v.begin(), v.end(), name);
  if (at != v.end()) v.erase(at);
}

char* u__dup(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) m_fatal_out_of_memory();
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

std::string u__dir_of(const char* target) {
  const char* slash = std::strrchr(target, '/');
  if (slash == nullptr) return ".";
  if (slash == target) return "/";
  return std::string(target, static_cast<size_t>(slash - target));
}

// A fresh hidden name beside `target`: its directory, ".tavo-", the process, a number and
// `kind`. The target's base name is left out so that the hidden name stays short whatever the
// length of the target's.
std::string u__hidden_name(const char* target, const char* kind) {
  static std::atomic<unsigned> serial{0};
  return u__dir_of(target) + "/.tavo-" + std::to_string(static_cast<long>(getpid())) + "-" +
         std::to_string(++serial) + kind;
}

// Room for one more name on the list, so that listing a created file cannot allocate.
void u__reserve() {
  std::vector<std::string>& v = u__live().names;
  v.reserve(v.size() + 1);
}

// Creates a new hidden file beside `target` and lists it; returns its descriptor and name, or
// -1. The caller holds the lock.
int u__create_named(const char* target, std::string* name) {
  if (u__live().ended) return -1;
  u__reserve();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string fresh = u__hidden_name(target, ".tmp");
    *name = fresh;
    int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) u__live().names.push_back(std::move(fresh));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool u__write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies the whole content of `from` (read from offset 0) to `to`.
bool u__copy_fd(int from, int to) {
  char buf[65536];
  off_t at = 0;
  for (;;) {
    ssize_t r = pread(from, buf, sizeof buf, at);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    if (!u__write_all(to, buf, static_cast<size_t>(r))) return false;
    at += r;
  }
}

// Copies the current content of `target` into `fd`; a missing target counts as empty.
bool u__copy_existing(const char* target, int fd) {
  int in = open(target, O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT;
  bool ok = u__copy_fd(in, fd);
  close(in);
  return ok;
}

// Gives the unnamed file behind `fd` a fresh hidden name beside the target, stored in `name`
// and listed. The caller holds the lock.
bool u__link_unnamed(int fd, const char* target, std::string* name) {
  if (u__live().ended) return false;
  std::string proc = "/proc/self/fd/" + std::to_string(fd);
  u__reserve();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string fresh = u__hidden_name(target, ".new");
    *name = fresh;
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, fresh.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      u__live().names.push_back(std::move(fresh));
      return true;
    }
    if (errno != EEXIST) break;
  }
  // No /proc: copy the unnamed file into a named one.
  int out = u__create_named(target, name);
  if (out < 0) return false;
  bool ok = u__copy_fd(fd, out);
  ok = close(out) == 0 && ok;
  if (!ok) {
    unlink(name->c_str());
    u__forget(*name);
  }
  return ok;
}

void u__clear(U_OUT* o) {
  std::free(o->target);
  std::free(o->real);
  std::free(o->temp);
  o->f = nullptr;
  o->target = nullptr;
  o->real = nullptr;
  o->temp = nullptr;
  o->in_place = false;
}

// The list of u_out_watch for this thread; null when nobody collects.
thread_local std::vector<std::string>* u__failed = nullptr;

void u__note(const char* target, bool failed) {
  std::vector<std::string>* v = u__failed;
  if (v == nullptr || target == nullptr || target[0] == '\0') return;
  auto at = std::find(v->begin(), v->end(), target);
  if (failed && at == v->end()) v->emplace_back(target);
  if (!failed && at != v->end()) v->erase(at);
}

// The file that writing `target` reaches: `target` itself, or the end of its chain of symbolic
// links (which need not exist yet). False for a chain too long or a link that cannot be read.
bool u__follow(const char* target, std::string* path) {
  *path = target;
  for (int hop = 0; hop < kLinkHops; ++hop) {
    struct stat st;
    if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string to(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 1, '\0');
    ssize_t n;
    for (;;) {
      n = readlink(path->c_str(), to.data(), to.size());
      if (n < 0) return false;
      if (static_cast<size_t>(n) < to.size()) break;
      to.resize(to.size() * 2);  // the link changed since lstat
    }
    to.resize(static_cast<size_t>(n));
    if (to.empty()) return false;
    if (to[0] != '/' && path->find('/') != std::string::npos) to = u__dir_of(path->c_str()) + "/" + to;
    *path = std::move(to);
  }
  errno = ELOOP;
  return false;
}

// Opens the existing non-regular file `path` in place (note [targets that are no regular file]);
// -1 when it cannot be opened for writing now.
int u__open_in_place(const char* path, const struct stat& st, bool append) {
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  if (S_ISFIFO(st.st_mode)) flags |= O_NONBLOCK;
  int fd = open(path, flags);
  if (fd < 0) return -1;
  if (S_ISFIFO(st.st_mode)) {
    int now = fcntl(fd, F_GETFL);
    if (now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// The in-place form of u_out_open for `path`, which exists and is no regular file.
int32_t u__open_special(U_OUT* o, const char* target, const char* path, const struct stat& st,
                        bool append) {
  int fd = u__open_in_place(path, st, append);
  if (fd < 0) return 2;
  o->f = fdopen(fd, append ? "a" : "w");
  if (o->f == nullptr) {
    if (errno == ENOMEM) m_fatal_out_of_memory();  // the stream's record
    close(fd);
    return 2;
  }
  o->target = u__dup(target);
  o->in_place = true;
  return 0;
}

// u_out_open without the note of u_out_watch.
int32_t u__open(U_OUT* o, const char* target, bool append) {
  if (target == nullptr || target[0] == '\0') return 2;
  std::string real;
  if (!u__follow(target, &real)) return 2;
  const char* path = real.c_str();
  // A target that exists must be one the user may write: the rename would replace even a
  // write-protected file. The replacement keeps the target's permissions.
  struct stat old;
  bool exists = stat(path, &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return u__open_special(o, target, path, old, append);
  if (exists && access(path, W_OK) != 0) return 2;
  u__hold hold(u__live().lock);
  if (u__live().ended) return 2;
  std::string name;
  int fd = open(u__dir_of(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  bool named = false;
  if (fd < 0) {
    fd = u__create_named(path, &name);
    if (fd < 0) return 2;
    named = true;
  }
  if (exists) (void)fchmod(fd, old.st_mode & 07777);
  bool refused = false;  // no memory for the stream's record
  if (!append || u__copy_existing(path, fd)) {
    o->f = fdopen(fd, "w");
    refused = o->f == nullptr && errno == ENOMEM;
  }
  if (o->f == nullptr) {
    close(fd);
    if (named) {
      unlink(name.c_str());
      u__forget(name);
    }
    if (refused) m_fatal_out_of_memory();  // after the file is gone: a library call goes on
    return 2;
  }
  o->target = u__dup(target);
  if (real != target) o->real = u__dup(real);
  if (named) o->temp = u__dup(name);
  return 0;
}

// u_out_close of a file written in place: everything flushed and checked; nothing to rename.
int32_t u__close_in_place(U_OUT* o) {
  bool ok = std::fflush(o->f) == 0 && !std::ferror(o->f);
  ok = std::fclose(o->f) == 0 && ok;
  o->f = nullptr;
  return ok ? 0 : 2;
}

// u_out_close without the note of u_out_watch.
int32_t u__close(U_OUT* o, bool sync) {
  if (o->in_place) return u__close_in_place(o);
  const char* path = o->real != nullptr ? o->real : o->target;
  bool ok = std::fflush(o->f) == 0 && !std::ferror(o->f);
  int fd = fileno(o->f);
  if (ok && sync) ok = fsync(fd) == 0;
  u__hold hold(u__live().lock);
  std::string name;
  if (ok && o->temp == nullptr) {
    ok = u__link_unnamed(fd, path, &name);
  } else if (o->temp != nullptr) {
    name = o->temp;
  }
  ok = std::fclose(o->f) == 0 && ok;
  o->f = nullptr;
  if (ok) ok = rename(name.c_str(), path) == 0;
  if (!ok && !name.empty()) unlink(name.c_str());
  if (!name.empty()) u__forget(name);
  return ok ? 0 : 2;
}

}  // namespace

int32_t u_out_open(U_OUT* o, const char* target, bool append) {
  o->f = nullptr;
  o->target = nullptr;
  o->real = nullptr;
  o->temp = nullptr;
  o->in_place = false;
  int32_t rc = u__open(o, target, append);
  if (rc != 0) u__note(target, true);
  return rc;
}

int32_t u_out_close(U_OUT* o, bool sync) {
  if (o->f == nullptr) return 2;
  int32_t rc = u__close(o, sync);
  u__note(o->target, rc != 0);
  u__clear(o);
  return rc;
}

void u_out_discard(U_OUT* o) {
  if (o->f != nullptr) std::fclose(o->f);
  if (o->temp != nullptr) {
    u__hold hold(u__live().lock);
    unlink(o->temp);
    u__forget(o->temp);
  }
  u__note(o->target, true);
  u__clear(o);
}

void u_out_watch(std::vector<std::string>* failed) { u__failed = failed; }

void u_out_remove_temporaries() {
  u__temporaries& t = u__live();
  u__hold hold(t.lock);
  for (const std::string& name : t.names) unlink(name.c_str());
  t.names.clear();
  t.ended = true;
}

void u_out_remove_temporaries_now() {
  u__temporaries& t = u__live();
  if (!t.lock.try_lock_for(kEndingWait)) return;
  for (const std::string& name : t.names) unlink(name.c_str());
  t.names.clear();
  t.ended = true;
  t.lock.unlock();
}

}  // namespace tavo
