// Helpers of the compile pipeline tests: a scratch directory that is also the current directory
// while a grammar compiles (default output names land there), file reading and writing, and the
// golden files under tests/lr/golden/.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "test_files.h"

namespace tavo_test {

using ScratchDir = test_files::WorkDir;
using test_files::dir_names;
using test_files::write_file;

// A missing file reads as a marker naming it, so that no output compares equal to a missing one.
inline std::string read_file(const std::string& path) {
  return test_files::read_file_or_marker(path);
}

inline bool file_exists(const std::string& path) { return test_files::exists(path); }

inline std::string golden(const std::string& rel) {
  return std::string(TAVO_SOURCE_DIR) + "/tests/lr/golden/" + rel;
}

struct LrFree {
  void operator()(tavo::LR* lr) const { tavo::lr_free(lr); }
};
using LrPtr = std::unique_ptr<tavo::LR, LrFree>;

// Compiles `text` under the caller's name `name` (the current directory receives the default
// output files).
inline LrPtr compile(const char* name, const std::string& text) {
  std::vector<char> g(text.begin(), text.end());
  g.push_back('\0');
  tavo::LR* lr = nullptr;
  tavo::lr_open(name, g.data(), &lr);
  return LrPtr(lr);
}

// Number of non-overlapping occurrences of `what` in `s`.
inline int count_of(const std::string& s, const std::string& what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

}  // namespace tavo_test
