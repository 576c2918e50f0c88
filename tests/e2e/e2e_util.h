// Running the real tavo binary in a private temporary directory: with standard input from a
// file (no terminal) and optional limits on time, memory and file size, or on a pseudo-terminal
// for the keyboard monitor.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"
#include "test_grammars.h"

namespace tavo_e2e {

// Deadline for any one run: a safety net against a hang, not a measurement.
constexpr int kRunLimitSeconds = 300;

using test_files::exists;
using test_files::read_file;
using test_files::TempDir;
using test_files::write_file;

// Every file name in `dir` and below, hidden ones included, relative to `dir`.
inline std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), dir).string());
  }
  return names;
}

// What a run may use before it is ended; 0 for no limit.
struct Limits {
  int seconds = kRunLimitSeconds;  // wall clock
  int64_t rss_bytes = 0;           // resident memory
  int64_t file_bytes = 0;          // largest file the run may write
};

struct RunResult {
  int code = -1;           // exit code, or 128 + signal
  bool timed_out = false;  // killed at the time limit
  bool too_big = false;    // killed at the memory limit
  std::string out;         // standard output (on a terminal: everything the terminal showed)
  std::string err;         // standard error
};

inline int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

inline std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> v;
  v.push_back(const_cast<char*>(TAVO_BIN));
  for (auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

inline int64_t rss_of(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/statm");
  int64_t size = 0, resident = 0;
  if (!(f >> size >> resident)) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Runs tavo with `args` in `dir`, standard input from `input` (not a terminal), within `limits`.
inline RunResult run_tavo(const std::string& dir, const std::vector<std::string>& args,
                          const std::string& input = "/dev/null", const Limits& limits = {}) {
  RunResult r;
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return r;
  std::vector<char*> argv = argv_of(args);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(input.c_str(), O_RDONLY);
    if (in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    if (limits.file_bytes > 0) {
      rlimit fs{static_cast<rlim_t>(limits.file_bytes), static_cast<rlim_t>(limits.file_bytes)};
      ::setrlimit(RLIMIT_FSIZE, &fs);
      ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of killing
    }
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
    if (limits.rss_bytes > 0 && rss_of(pid) > limits.rss_bytes) {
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
  r.code = exit_code(status);
  return r;
}

// A terminal's output with "\r\n" as "\n".
inline std::string crlf(const std::string& s) {
  std::string t;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    t += s[i];
  }
  return t;
}

// The output as the tests compare it: "\r\n" as "\n", the directory as "$D", and the time of
// every stamp line "hh:mm.ss " as "@ ".
inline std::string normalize(const std::string& s, const std::string& dir) {
  std::string t = crlf(s);
  for (size_t at; !dir.empty() && (at = t.find(dir)) != std::string::npos;) {
    t.replace(at, dir.size(), "$D");
  }
  static const std::regex stamp("(^|\n)[0-2][0-9]:[0-5][0-9]\\.[0-6][0-9] (02[0-9][0-9] )");
  return std::regex_replace(t, stamp, "$1@ $2");
}

// Matches `actual` line by line against `expected`: a line ending in "*" matches any line that
// begins with the text before it. Returns an empty string on a match, else a description.
inline std::string match_lines(const std::string& expected, const std::string& actual) {
  auto split = [](const std::string& s) {
    std::vector<std::string> v;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line)) v.push_back(line);
    return v;
  };
  std::vector<std::string> e = split(expected), a = split(actual);
  bool ends_alike = expected.empty() == actual.empty() &&
                    (expected.empty() || (expected.back() == '\n') == (actual.back() == '\n'));
  for (size_t i = 0; i < e.size() || i < a.size(); ++i) {
    if (i >= e.size() || i >= a.size())
      return "line count differs at line " + std::to_string(i + 1);
    const std::string& x = e[i];
    bool ok = !x.empty() && x.back() == '*' ? a[i].compare(0, x.size() - 1, x, 0, x.size() - 1) == 0
                                            : a[i] == x;
    if (!ok) return "line " + std::to_string(i + 1) + ": expected [" + x + "] got [" + a[i] + "]";
  }
  return ends_alike ? "" : "final line feed differs";
}

// How tavo sits on its pseudo-terminal.
enum class Seat {
  foreground,  // the session leader itself, in the foreground
  background,  // a process group of its own behind its session leader ("tavo ... &")
  job,         // the foreground job of a session leader that acts as a job-control shell: when
               // tavo stops, it prints "[stopped]" and continues tavo in the foreground on
               // SIGUSR1
};

// tavo on a pseudo-terminal: standard input, output and error are the terminal, which is the
// controlling terminal of the child's own session.
class PtyRun {
 public:
  PtyRun(const std::string& dir, const std::vector<std::string>& args,
         Seat seat = Seat::foreground) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave_, &t);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_lflag &= ~static_cast<tcflag_t>(TOSTOP);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::tcgetattr(slave_, &before_);
    std::vector<char*> argv = argv_of(args);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(slave_, 2);
      ::close(master_);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      if (seat != Seat::foreground) session_leader(seat == Seat::job);
      ::execv(TAVO_BIN, argv.data());
      ::_exit(127);
    }
    start_ = std::chrono::steady_clock::now();
  }
  ~PtyRun() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      int status;
      ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Reads until the output from `from` on matches `re`; false when the child ended or the run
  // limit passed first.
  bool wait_for(const std::string& re, size_t from = 0) {
    std::regex r(re);
    for (;;) {
      std::string seen = text().substr(std::min(from, text().size()));
      if (std::regex_search(seen, r)) return true;
      if (done_ || !pump(1000))
        return std::regex_search(text().substr(std::min(from, text().size())), r);
    }
  }

  void send(const std::string& bytes) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    (void)n;
  }

  // The session leader of Seat::background and Seat::job: returns in the process that is to
  // become tavo, ends with tavo's exit code in the other.
  static void session_leader(bool job_control) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &usr1, nullptr);
    ::signal(SIGTTOU, SIG_IGN);
    pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      if (job_control) ::tcsetpgrp(0, ::getpgrp());
      ::signal(SIGTTOU, SIG_DFL);
      ::sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
      return;
    }
    ::setpgid(job, job);
    if (job_control) ::tcsetpgrp(0, job);
    for (;;) {
      int status = 0;
      if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(126);
      if (!WIFSTOPPED(status)) ::_exit(exit_code(status));
      const char stopped[] = "[stopped]\n";
      if (::write(1, stopped, sizeof stopped - 1) < 0) ::_exit(126);
      int sig = 0;
      ::sigwait(&usr1, &sig);
      ::tcsetpgrp(0, job);
      ::kill(job, SIGCONT);
    }
  }

  // Waits for the child to end, reading everything it printed; its exit code.
  int finish() {
    while (!done_ && pump(200)) {
    }
    while (pump(0)) {
    }
    return code_;
  }

  // The output so far with "\r\n" as "\n".
  std::string text() const { return crlf(raw_); }
  const std::string& raw() const { return raw_; }

  // The terminal's settings before the run, and now.
  const termios& before() const { return before_; }
  termios now() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }

 private:
  // Reads what is there within `ms`; false once nothing more can come.
  bool pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) > 0 && (p.revents & POLLIN) != 0) {
      char buf[4096];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) raw_.append(buf, static_cast<size_t>(n));
      return true;
    }
    if (!done_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        code_ = exit_code(status);
        return true;  // one more round drains what it printed last
      }
      if (std::chrono::steady_clock::now() - start_ > std::chrono::seconds(kRunLimitSeconds)) {
        ::kill(pid_, SIGKILL);
      }
      return true;
    }
    return false;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool done_ = false;
  int code_ = -1;
  std::string raw_;
  termios before_{};
  std::chrono::steady_clock::time_point start_;
};

// --- Grammars ---

// The sums grammar with PRINT: a compile writes NAME.LRS and NAME.LR.
inline std::string sums_grammar(const std::string& extra_sections = " PRINT\n",
                                const std::string& name_section = " (NAME (SUMS)\n") {
  return test_grammars::sums(extra_sections, "Sums",
                             "* Sums of decimal numbers\nLR\n" + name_section);
}

// A grammar without the RULES section: severe message 0005.
inline std::string broken_grammar() { return "LR\n(TITLE ('No rules'))\n"; }

// A grammar big enough that its compile takes a while (seconds under the sanitizers): `n`
// alternatives of one non terminal, each a distinct keyword followed by one of fifty words.
inline std::string big_grammar(int n) {
  std::string g = "LR\n(NAME (BIG)\n PRINT\n RULES\n (S (ITEM (REPEAT))\n  ITEM\n";
  for (int i = 0; i < n; ++i) {
    g += "   'r" + std::to_string(i) + "' (K" + std::to_string(i) + " W" + std::to_string(i % 50) +
         ")\n";
  }
  char key[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(key, sizeof key, "k%06d", i);
    g += "  K" + std::to_string(i) + " ('" + key + "')\n";
  }
  for (int j = 0; j < 50; ++j) {
    g += "  W" + std::to_string(j) + " ('" + std::string(1 + j % 7, "abcdefghij"[j % 10]) +
         "xyz"[j % 3] + "')\n";
  }
  return g + " )\n)\n";
}

}  // namespace tavo_e2e
