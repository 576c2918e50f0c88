// Refused memory in a library client with threads: a helper client (tests/e2e/
// library_oom_client.cpp, built with the library's sources and tests/e2e/alloc_fail_hook.cpp,
// without the sanitizers) compiles, loads and parses on two threads while a third uses operator
// new for itself, and the n-th allocation request (and every later one, or that one only) is
// refused. Every run must end normally: no exception out of a library call, the client's own
// refused new thrown to the client (never the process ended with exit 20), refusals reported as
// "over the memory budget" results, every area of the calls returned and no report file left
// open.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

struct Counts {
  int code = -1;
  std::string out, err;
  int escaped = -1, client_refused = -1, out_of_memory = -1;
  long areas_left = -1;
  int files_left = -1;
};

class LibraryMemory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::vector<std::string> argv = {TAVO_CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-O1",
                                     std::string("-I") + TAVO_SOURCE_DIR, "-o", "client",
                                     std::string(TAVO_SOURCE_DIR) + "/tests/e2e/library_oom_client.cpp",
                                     std::string(TAVO_SOURCE_DIR) + "/tests/e2e/alloc_fail_hook.cpp"};
    for (const char* sub : {"support", "void", "table", "lr", "runtime", "tavo"}) {
      for (auto& e : std::filesystem::directory_iterator(std::string(TAVO_SOURCE_DIR) + "/" + sub)) {
        if (e.path().extension() == ".cc") argv.push_back(e.path().string());
      }
    }
    argv.push_back("-pthread");
    built_ = test_files::run_program(dir_->path(), argv, "build.out");
    write_file(*dir_ / "SUMS.GR", sums_grammar());
    RunResult c = run_tavo(dir_->path(), {"SUMS.GR"});
    table_ok_ = c.code == 0;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(built_, 0) << read_file(*dir_ / "build.out");
    ASSERT_TRUE(table_ok_);
  }

  static Counts run(long fail_at, bool once) {
    std::string out = *dir_ / "run.out", err = *dir_ / "run.err";
    std::string bin = *dir_ / "client", grammar = *dir_ / "SUMS.GR", table = *dir_ / "SUMS.LRS";
    pid_t pid = ::fork();
    if (pid == 0) {
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0) ::_exit(127);
      if (::chdir(dir_->path().c_str()) != 0) ::_exit(127);  // the reports go there
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::close(o);
      ::close(e);
      ::setenv("TAVO_FAIL_ALLOC", std::to_string(fail_at).c_str(), 1);
      if (once) ::setenv("TAVO_FAIL_ONCE", "1", 1);
      ::alarm(60);  // a safety net against a hang
      ::execl(bin.c_str(), bin.c_str(), grammar.c_str(), table.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    Counts c;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) c.code = exit_code(status);
    c.out = read_file(out);
    c.err = read_file(err);
    (void)std::sscanf(c.out.c_str(),
                      "escaped %d client-refused %d out-of-memory %d areas-left %ld files-left %d",
                      &c.escaped, &c.client_refused, &c.out_of_memory, &c.areas_left,
                      &c.files_left);
    return c;
  }

  static TempDir* dir_;
  static int built_;
  static bool table_ok_;
};

TempDir* LibraryMemory::dir_ = nullptr;
int LibraryMemory::built_ = -1;
bool LibraryMemory::table_ok_ = false;

TEST_F(LibraryMemory, RefusalsAreResultsAndTheClientsNewThrows) {
  Counts clean = run(0, false);
  ASSERT_EQ(clean.code, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.escaped, 0) << clean.out;
  EXPECT_EQ(clean.out_of_memory, 0) << clean.out;
  long requests = 0;
  ASSERT_EQ(std::sscanf(clean.err.c_str(), "allocations: %ld", &requests), 1) << clean.err;
  ASSERT_GT(requests, 100);
  const long step = requests / 200 + 1;
  int results = 0, thrown = 0, runs = 0, unstarted = 0;
  for (bool once : {false, true}) {
    for (long n = 1; n <= requests + 2; n += step) {
      Counts r = run(n, once);
      std::string where = "request " + std::to_string(n) + (once ? " only" : " on");
      ++runs;
      if (r.code == 2 && r.out.empty()) {  // the client could not even read its arguments
        ++unstarted;
        continue;
      }
      ASSERT_EQ(r.code, 0) << where << "\n" << r.out << r.err;
      EXPECT_EQ(r.escaped, 0) << where << "\n" << r.out;
      EXPECT_EQ(r.areas_left, 0) << where << "\n" << r.out;
      EXPECT_EQ(r.files_left, 0) << where << "\n" << r.out;
      results += r.out_of_memory;
      thrown += r.client_refused;
    }
  }
  EXPECT_LT(unstarted, runs / 10);
  EXPECT_GT(results, 0);
  EXPECT_GT(thrown, 0);
}

}  // namespace
}  // namespace tavo_e2e
