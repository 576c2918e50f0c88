// Hostile-input runs of the real tavo binary: each run happens in a private directory with a
// wall-clock limit, a resident-memory limit and a file-size limit, so that a hang, a runaway
// allocation or a runaway report ends the run (and fails the test) instead of the machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace robust {

struct Limits {
  int seconds = 20;                  // wall clock for one run
  int64_t rss_bytes = 1LL << 30;     // resident memory of the run
  int64_t file_bytes = 256LL << 20;  // largest file the run may write
};

struct Outcome {
  int code = -1;           // exit code, or 128 + signal
  bool timed_out = false;  // killed at the time limit
  bool too_big = false;    // killed at the memory limit
  std::string out, err;

  // Empty when the run ended by itself with no sanitizer report; else what went wrong.
  std::string trouble() const {
    if (timed_out) return "no end within the time limit (hang)";
    if (too_big) return "resident memory beyond the limit";
    if (code >= 128) return "killed by signal " + std::to_string(code - 128);
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "AddressSanitizer:DEADLYSIGNAL", "SUMMARY: UndefinedBehavior"}) {
      size_t at = err.find(mark);
      if (at != std::string::npos) return "sanitizer: " + err.substr(at, 600);
    }
    return "";
  }
};

class Dir {
 public:
  Dir() {
    std::string t = (std::filesystem::temp_directory_path() / "tavo-robust-XXXXXX").string();
    if (::mkdtemp(t.data()) != nullptr) path_ = std::filesystem::canonical(t).string();
  }
  ~Dir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Removes every file of the directory, so that one directory serves many runs.
  void clear() const {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(path_, ec)) {
      std::filesystem::remove_all(e.path(), ec);
    }
  }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

inline int64_t file_size(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

inline int64_t rss_of(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/statm");
  int64_t size = 0, resident = 0;
  if (!(f >> size >> resident)) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Runs tavo with `args` in `dir`, standard input from /dev/null.
inline Outcome run_tavo(const std::string& dir, const std::vector<std::string>& args,
                        const Limits& limits = Limits{}) {
  Outcome r;
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return r;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(TAVO_BIN));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    rlimit fs{static_cast<rlim_t>(limits.file_bytes), static_cast<rlim_t>(limits.file_bytes)};
    ::setrlimit(RLIMIT_FSIZE, &fs);
    ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of killing
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execv(TAVO_BIN, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_ends = 2;
  char buf[65536];
  int status = 0;
  bool reaped = false;
  while (!reaped) {
    if (std::chrono::steady_clock::now() >= deadline) {
      r.timed_out = true;
      break;
    }
    if (rss_of(pid) > limits.rss_bytes) {
      r.too_big = true;
      break;
    }
    if (open_ends > 0) {
      if (::poll(p, 2, 20) > 0) {
        for (auto& q : p) {
          if (q.fd < 0 || q.revents == 0) continue;
          ssize_t n = ::read(q.fd, buf, sizeof buf);
          if (n > 0) {
            (&q == &p[0] ? r.out : r.err).append(buf, static_cast<size_t>(n));
          } else {
            ::close(q.fd);
            q.fd = -1;
            --open_ends;
          }
        }
      }
    } else {
      ::usleep(5000);
    }
    if (open_ends == 0) reaped = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!reaped) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  for (auto& q : p) {
    if (q.fd >= 0) ::close(q.fd);
  }
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.code = 128 + WTERMSIG(status);
  return r;
}

// A small deterministic generator (SplitMix64), the same on every platform and library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n); n > 0.
  uint64_t below(uint64_t n) { return next() % n; }
  bool chance(int percent) { return below(100) < static_cast<uint64_t>(percent); }
  template <class T>
  const T& pick(const std::vector<T>& v) {
    return v[below(v.size())];
  }

 private:
  uint64_t s_;
};

// The grammar of sums shipped as the sample, and a few texts for it.
inline std::string sums_grammar() {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/SUMS.GR");
}

}  // namespace robust
