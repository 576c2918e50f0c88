// Exhausted memory: a helper build of the program (its sources and tests/e2e/alloc_fail_hook.cpp,
// without the sanitizers) refuses the n-th allocation request, and every later one or that one
// only, for every n across a compile with all its output files and a parse, and across a parse
// with a saved table that writes an error report. Each run must end either as the run without
// refusals does (the same lines, the same files) or with "Fatal error: out of memory" and exit
// code 20, leaving only complete files behind (as an undisturbed run leaves them, or as it has
// them at an earlier step), never a half-written or a temporary one. Stamp lines are left out of
// the comparison: the first one shows whatever phase the compile thread has reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

struct Outcome {
  int code = -1;
  std::string out;                           // standard output
  std::string err;                           // standard error
  std::map<std::string, std::string> files;  // every file left in the directory, with its bytes
};

// The helper, built once for the suite.
class Memory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::vector<std::string> args = {"-O1", "-o", "tavo-oom",
                                     std::string(TAVO_SOURCE_DIR) + "/tests/e2e/alloc_fail_hook.cpp"};
    for (const char* sub : {"support", "void", "table", "lr", "runtime", "driver"}) {
      for (auto& e : std::filesystem::directory_iterator(std::string(TAVO_SOURCE_DIR) + "/" + sub)) {
        if (e.path().extension() == ".cc") args.push_back(e.path().string());
      }
    }
    args.push_back("-pthread");
    std::vector<std::string> argv = {TAVO_CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror",
                                     std::string("-I") + TAVO_SOURCE_DIR,
                                     std::string("-DTAVO_VERSION=\"") + TAVO_VERSION + "\""};
    argv.insert(argv.end(), args.begin(), args.end());
    built_ = test_files::run_program(dir_->path(), argv, "build.out");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(dir_->path().empty());
    ASSERT_EQ(built_, 0) << read_file(*dir_ / "build.out");
  }

  // Runs the helper in a fresh directory holding `inputs`, refusing from request `fail_at` on
  // (0: never; `once`: that request only).
  static Outcome run(const std::map<std::string, std::string>& inputs,
                     const std::vector<std::string>& args, long fail_at, bool once) {
    TempDir d;
    for (auto& [name, bytes] : inputs) write_file(d / name, bytes);
    std::string out = *dir_ / "run.out", err = *dir_ / "run.err";
    std::vector<std::string> a = {*dir_ / "tavo-oom"};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      if (o < 0 || e < 0 || in < 0 || ::chdir(d.path().c_str()) != 0) ::_exit(127);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::setenv("TAVO_FAIL_ALLOC", std::to_string(fail_at).c_str(), 1);
      if (once) ::setenv("TAVO_FAIL_ONCE", "1", 1);
      ::alarm(60);  // a safety net against a hang
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    Outcome r;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) r.code = exit_code(status);
    std::istringstream lines(normalize(read_file(out), d.path()));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("@ 02", 0) != 0) r.out += line + "\n";
    }
    r.err = read_file(err);
    for (const std::string& name : files_in(d.path())) r.files[name] = read_file(d / name);
    return r;
  }

  // Every refusal point of the command, in both kinds. A file left by a refused run must have
  // the bytes of the undisturbed run or of `earlier` (files as they stand after an earlier step).
  static void sweep(const std::map<std::string, std::string>& inputs,
                    const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& earlier = {}) {
    Outcome clean = run(inputs, args, 0, false);
    ASSERT_EQ(clean.code, 0) << clean.out << clean.err;
    long requests = 0;
    ASSERT_EQ(std::sscanf(clean.err.c_str(), "allocations: %ld", &requests), 1) << clean.err;
    ASSERT_GT(requests, 10);
    int refused = 0;
    for (bool once : {false, true}) {
      for (long n = 1; n <= requests + 2; ++n) {
        Outcome r = run(inputs, args, n, once);
        std::string where = "request " + std::to_string(n) + (once ? " only" : " on");
        if (r.code == 0) {
          EXPECT_EQ(r.out, clean.out) << where;
          EXPECT_EQ(r.files, clean.files) << where;
          continue;
        }
        ++refused;
        ASSERT_EQ(r.code, 20) << where << "\n" << r.out << r.err;
        const std::string fatal = "Fatal error: out of memory\n";
        EXPECT_TRUE(r.out.size() >= fatal.size() &&
                    r.out.compare(r.out.size() - fatal.size(), fatal.size(), fatal) == 0)
            << where << "\n" << r.out;
        for (auto& [name, bytes] : r.files) {
          auto same = clean.files.find(name);
          auto before = earlier.find(name);
          EXPECT_TRUE((same != clean.files.end() && same->second == bytes) ||
                      (before != earlier.end() && before->second == bytes))
              << where << ": " << name << " is not a complete file of the undisturbed run";
        }
      }
    }
    EXPECT_GT(refused, 0);
  }

  static TempDir* dir_;
  static int built_;
};

TempDir* Memory::dir_ = nullptr;
int Memory::built_ = -1;

// The code file's declarations are appended to the structure file after it was written whole,
// so a refusal between the two steps leaves the structure file of a compile without CODE.
TEST_F(Memory, EveryRefusalInACompileWithAllFilesAndAParse) {
  Outcome structs = run({{"SUMS.GR", sums_grammar(" PRINT\n STRUCT\n")}}, {"SUMS.GR"}, 0, false);
  ASSERT_EQ(structs.code, 0) << structs.out;
  ASSERT_EQ(structs.files.count("SUMS.STR"), 1u);
  sweep({{"SUMS.GR", sums_grammar(" PRINT\n STRUCT\n CODE\n")}, {"NUMS.TXT", "12+3;4;\n"}},
        {"SUMS.GR", "NUMS.TXT"}, {{"SUMS.STR", structs.files["SUMS.STR"]}});
}

TEST_F(Memory, EveryRefusalInAParseThatWritesTheErrorReport) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  RunResult c = run_tavo(d.path(), {"SUMS.GR"});
  ASSERT_EQ(c.code, 0) << c.out;
  sweep({{"SUMS.LRS", read_file(d / "SUMS.LRS")}, {"BAD.TXT", "12+;\n"}}, {"SUMS.LRS", "BAD.TXT"});
}

// Parses on threads hold each text's lines until the texts before it are printed: a refusal of
// that memory ends the run with the out-of-memory message as any other does, never with lines
// left out and exit code 0.
TEST_F(Memory, EveryRefusalInParsesOnThreads) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  RunResult c = run_tavo(d.path(), {"SUMS.GR"});
  ASSERT_EQ(c.code, 0) << c.out;
  sweep({{"SUMS.LRS", read_file(d / "SUMS.LRS")}, {"A.TXT", "1+2;\n"}, {"B.TXT", "3;4+5;\n"},
         {"C.TXT", "6+7+8;\n"}},
        {"-j", "3", "SUMS.LRS", "A.TXT", "B.TXT", "C.TXT"});
}

}  // namespace
}  // namespace tavo_e2e
