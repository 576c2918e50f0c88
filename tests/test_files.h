// Files and directories for the tests of every folder: a private temporary directory removed
// with everything in it, one that is also the current directory for its life, whole-file reading
// and writing, and the compiler of this build run on generated code.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#ifndef TAVO_CXX
#define TAVO_CXX "c++"
#endif

namespace test_files {

// The names of the entries of `dir`, sorted; empty when it cannot be read.
inline std::set<std::string> dir_names(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

// Removes `path` and everything below it, making directories writable first (tests make some
// read-only); links are removed, never followed. Errors are ignored.
inline void remove_tree(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() == fs::file_type::directory) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const std::string& name : dir_names(path.string())) remove_tree(path / name);
  }
  fs::remove(path, ec);
}

// A fresh directory under the system's temporary directory, named by its real path (the name
// getcwd gives inside it); removed with everything in it at the end. The path is empty when the
// directory could not be made.
class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "tavo-test-XXXXXX").string();
    std::error_code ec;
    if (::mkdtemp(t.data()) != nullptr) path_ = std::filesystem::canonical(t, ec).string();
    if (ec) path_ = t;
  }
  ~TempDir() {
    if (!path_.empty()) remove_tree(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return file(name); }

  // Removes every entry of the directory, so that one directory serves many runs.
  void clear() const {
    for (const std::string& name : dir_names(path_)) remove_tree(file(name));
  }

 private:
  std::string path_;
};

// A TempDir that is the current directory for the object's life (default output names land in
// it); the previous current directory is restored before the removal.
class WorkDir : public TempDir {
 public:
  WorkDir() {
    std::error_code ec;
    old_ = std::filesystem::current_path(ec);
    if (!path().empty()) std::filesystem::current_path(path(), ec);
  }
  ~WorkDir() {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a file, or a marker naming it when it cannot be opened: two missing files never
// compare equal, nor does a missing one with an empty one.
inline std::string read_file_or_marker(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing: " + path + ">";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole file, making missing parent directories.
inline void write_file(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Whether anything is at `path` (links followed); false on any error, a name too long included.
inline bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Runs `argv` (argv[0] found through PATH) in `dir` with standard input from /dev/null and
// standard output and error into the file `out` of `dir`; the exit code, or 128 + the signal
// that ended it (an alarm of `seconds` is the safety net against a hang).
inline int run_program(const std::string& dir, const std::vector<std::string>& argv,
                       const std::string& out, unsigned seconds = 300) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open((dir + "/" + out).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::alarm(seconds);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The compiler of this build with the flags generated code is held to: C++20, every warning an
// error, the source tree, its runtime folder and `dir` on the include path, and the sanitizers
// when this build has them (a program linking the library needs them).
inline std::vector<std::string> cxx_command(const std::string& dir) {
  std::string src = TAVO_SOURCE_DIR;
  std::vector<std::string> v = {
      TAVO_CXX,  "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I" + src, "-I" + src + "/runtime",
      "-I" + dir};
#if defined(__SANITIZE_ADDRESS__)
  for (const char* f : {"-fsanitize=address,undefined", "-fno-sanitize-recover=undefined"}) {
    v.push_back(f);
  }
#endif
  return v;
}

// Runs the compiler of cxx_command(dir) with `args` in `dir`, its messages into the file `out`.
inline int run_cxx(const std::string& dir, const std::vector<std::string>& args,
                   const std::string& out) {
  std::vector<std::string> argv = cxx_command(dir);
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(dir, argv, out);
}

}  // namespace test_files
