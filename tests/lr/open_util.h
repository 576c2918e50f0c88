// Helpers of the compile pipeline tests: a scratch directory that is also the current directory
// while a grammar compiles (default output names land there), file reading and writing, and the
// golden files under tests/lr/golden/.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lr/lr.h"

namespace tavo_test {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing: " + path + ">";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string golden(const std::string& rel) {
  return std::string(TAVO_SOURCE_DIR) + "/tests/lr/golden/" + rel;
}

// The names in a directory, sorted.
inline std::set<std::string> dir_names(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

// A fresh directory, made current for the object's life; removed with its files afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/tavo_lr_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) {
      char* real = ::realpath(buf.data(), nullptr);  // the name the compile's getcwd gives
      path_ = real != nullptr ? real : buf.data();
      std::free(real);
    }
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) old_ = cwd;
    if (!path_.empty()) (void)::chdir(path_.c_str());
  }
  ~ScratchDir() {
    if (!old_.empty()) (void)::chdir(old_.c_str());
    if (!path_.empty()) remove_tree(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  static void remove_tree(const std::string& dir) {
    for (const std::string& n : dir_names(dir)) {
      std::string p = dir + "/" + n;
      struct stat st;
      if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        ::chmod(p.c_str(), 0700);
        remove_tree(p);
      } else {
        ::unlink(p.c_str());
      }
    }
    ::rmdir(dir.c_str());
  }
  std::string path_;
  std::string old_;
};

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
