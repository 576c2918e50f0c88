// Hostile-input runs of the real tavo binary: each run happens in a private directory with a
// wall-clock limit, a resident-memory limit and a file-size limit, so that a hang, a runaway
// allocation or a runaway report ends the run (and fails the test) instead of the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"

namespace robust {

using tavo_e2e::exists;
using tavo_e2e::read_file;
using tavo_e2e::write_file;
using Dir = tavo_e2e::TempDir;

// The limits of a hostile-input run.
inline tavo_e2e::Limits limits() {
  tavo_e2e::Limits l;
  l.seconds = 20;
  l.rss_bytes = 1LL << 30;
  l.file_bytes = 256LL << 20;
  return l;
}

struct Outcome : tavo_e2e::RunResult {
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

inline int64_t file_size(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

// Runs tavo with `args` in `dir`, standard input from /dev/null, within limits().
inline Outcome run_tavo(const std::string& dir, const std::vector<std::string>& args) {
  return Outcome{tavo_e2e::run_tavo(dir, args, "/dev/null", limits())};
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
