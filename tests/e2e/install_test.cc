// The installed library as a client meets it: `cmake --install` of this build into a temporary
// prefix, then the example client of examples/library built against that prefix twice, once as
// a CMake project with find_package(tavo) and once by hand with the flags of
// `pkg-config --cflags --libs tavo`, and the generated code of a grammar compiled with the one
// include folder that pkg-config names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "e2e/e2e_util.h"

#ifndef TAVO_CMAKE
#define TAVO_CMAKE "cmake"
#endif

namespace tavo_e2e {
namespace {

using test_files::run_program;

// The walk of NUMS.TXT and the error in CALC_ERR.TXT, as the example prints them.
const char kNumsWalk[] =
    "NUMS.TXT: 24 nodes\n"
    "SUMS 1:1\n"
    "  SUM 1:1\n"
    "    plain 1:1\n"
    "      NUMBER \"12\" 1:1\n"
    "      PLUS_TERM 1:3\n"
    "        PLUS_TERM 1:3\n"
    "          PLUS \"+\" 1:3\n"
    "          NUMBER \"3\" 1:4\n"
    "        PLUS_TERM 1:5\n"
    "          PLUS \"+\" 1:5\n"
    "          NUMBER \"40\" 1:6\n"
    "      END \";\" 1:8\n"
    "    plain 3:1\n"
    "      NUMBER \"7\" 3:1\n"
    "      PLUS_TERM 3:3\n"
    "        PLUS_TERM 3:3\n"
    "          PLUS \"+\" 3:3\n"
    "          NUMBER \"8\" 3:5\n"
    "        PLUS_TERM 4:3\n"
    "          PLUS \"+\" 4:3\n"
    "          NUMBER \"9\" 4:5\n"
    "      END \";\" 4:6\n"
    "    empty 5:1\n"
    "      END \";\" 5:1\n"
    "CALC_ERR.TXT:1:6: error: expected DIGIT, END, PLUS or PLUS_TERM, one of \"+0123456789;\"\n";

const char kGuide[] =
    "SUMS 1:1\n"
    "  SUM 1:1\n"
    "    plain 1:1\n"
    "      NUMBER '12' 1:1\n"
    "      PLUS_TERM 1:3\n"
    "        PLUS_TERM 1:3\n"
    "          PLUS '+' 1:3\n"
    "          NUMBER '3' 1:4\n"
    "      END ';' 1:5\n"
    "    plain 2:3\n"
    "      NUMBER '4' 2:3\n"
    "      END ';' 2:4\n"
    "NUMBER '12' at 1:1\n"
    "PLUS '+' at 1:3\n"
    "NUMBER '3' at 1:4\n"
    "END ';' at 1:5\n"
    "NUMBER '4' at 2:3\n"
    "END ';' at 2:4\n"
    "error at 2:3 (byte 7), expected: DIGIT NUMBER, characters '0123456789'\n"
    "thread 0: 9 nodes\n"
    "thread 1: 16 nodes\n"
    "thread 2: 23 nodes\n"
    "thread 3: 30 nodes\n"
    "stepping: 3 numbers, 3 stops, end of text\n";

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> v;
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// One installation for the suite; each test builds the example against it.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    install_ =
        run_program(dir_->path(), {TAVO_CMAKE, "--install", TAVO_BINARY_DIR, "--prefix", prefix()},
                    "install.out");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(dir_->path().empty()) << "no temporary directory";
    ASSERT_EQ(install_, 0) << read_file(*dir_ / "install.out");
  }

  static std::string prefix() { return *dir_ / "prefix"; }

  // The installed file whose name is `name`, anywhere below the prefix; empty when none.
  static std::string installed(const std::string& name) {
    for (auto& e : std::filesystem::recursive_directory_iterator(prefix())) {
      if (e.path().filename() == name) return e.path().string();
    }
    return "";
  }

  // A fresh folder with the example texts, in which `program` walks NUMS.TXT and CALC_ERR.TXT.
  static void expect_walk(const std::string& program, const std::string& folder) {
    std::string run = *dir_ / folder;
    std::string examples = std::string(TAVO_SOURCE_DIR) + "/examples/";
    for (const char* f : {"SUMS.GR", "NUMS.TXT", "CALC_ERR.TXT"}) {
      write_file(run + "/" + f, read_file(examples + f));
    }
    int code = run_program(run, {program, "SUMS.GR", "NUMS.TXT", "CALC_ERR.TXT"}, "walk.out");
    EXPECT_EQ(code, 1);  // CALC_ERR.TXT is no text of sums
    EXPECT_EQ(read_file(run + "/walk.out"), std::string(kNumsWalk));
    EXPECT_EQ(test_files::dir_names(run),
              (std::set<std::string>{"SUMS.GR", "NUMS.TXT", "CALC_ERR.TXT", "walk.out"}))
        << "the parse writes no file";
  }

  static TempDir* dir_;
  static int install_;
};

TempDir* Installed::dir_ = nullptr;
int Installed::install_ = -1;

TEST_F(Installed, PackageFilesAndOneIncludeRoot) {
  for (const char* f : {"tavoConfig.cmake", "tavoConfigVersion.cmake", "tavoTargets.cmake",
                        "tavo.pc", "libtavo.a", "libtavo_runtime.a", "tavo.hpp", "lrx.inc",
                        "lr_parse.h", "lr2.h"}) {
    EXPECT_NE(installed(f), "") << f;
  }
  std::string root = prefix() + "/include/tavo";
  for (const char* f : {"tavo/tavo.hpp", "lrx.inc", "runtime/lrx.inc", "runtime/lr_bp.h",
                        "table/lr2.h", "support/x.h"}) {
    EXPECT_TRUE(exists(root + "/" + f)) << f;
  }
  EXPECT_TRUE(exists(prefix() + "/bin/tavo"));
  EXPECT_NE(read_file(installed("tavoConfigVersion.cmake")).find("\"0.9.0\""), std::string::npos);
}

// Only the public headers are installed, and they are whole: every header that one of them
// includes by its folder is installed too; the compile's and the reader's are not.
TEST_F(Installed, PublicHeadersOnly) {
  std::string root = prefix() + "/include/tavo";
  for (const char* f : {"lr/lr.h", "lr/lr_mess.h", "void/void.h", "table/lr_files.h",
                        "table/lr2_skip.h", "support/u.h", "driver/tavo.h"}) {
    EXPECT_FALSE(exists(root + "/" + f)) << f;
  }
  int headers = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    ++headers;
    std::istringstream in(read_file(e.path().string()));
    for (std::string line; std::getline(in, line);) {
      size_t q = line.find("#include \"");
      if (q != 0 || line.find('/') == std::string::npos) continue;
      std::string name = line.substr(10, line.find('"', 10) - 10);
      EXPECT_TRUE(exists(root + "/" + name)) << e.path() << " includes " << name;
    }
  }
  EXPECT_EQ(headers, 10);
}

TEST_F(Installed, FindPackageBuildsTheExample) {
  std::string build = *dir_ / "cmake-build";
  int configure =
      run_program(dir_->path(),
                  {TAVO_CMAKE, "-S", std::string(TAVO_SOURCE_DIR) + "/examples/library", "-B",
                   build, "-DCMAKE_PREFIX_PATH=" + prefix(),
                   std::string("-DCMAKE_CXX_COMPILER=") + TAVO_CXX, "-DCMAKE_CXX_FLAGS=-Werror"},
                  "configure.out");
  ASSERT_EQ(configure, 0) << read_file(*dir_ / "configure.out");
  int made = run_program(dir_->path(), {TAVO_CMAKE, "--build", build}, "build.out");
  ASSERT_EQ(made, 0) << read_file(*dir_ / "build.out");
  expect_walk(build + "/walk", "cmake-run");
  // The guide's example, as docs/library.md shows its output.
  std::string run = *dir_ / "guide-run";
  write_file(run + "/SUMS.GR", read_file(std::string(TAVO_SOURCE_DIR) + "/examples/SUMS.GR"));
  EXPECT_EQ(run_program(run, {build + "/guide", "SUMS.GR"}, "guide.out"), 0);
  EXPECT_EQ(read_file(run + "/guide.out"), kGuide);
}

TEST_F(Installed, PkgConfigBuildsTheExampleAndGeneratedCode) {
  std::string pc = installed("tavo.pc");
  ASSERT_NE(pc, "");
  ::setenv("PKG_CONFIG_PATH", std::filesystem::path(pc).parent_path().c_str(), 1);
  int flags = run_program(dir_->path(), {"pkg-config", "--cflags", "--libs", "tavo"}, "flags.out");
  ASSERT_EQ(flags, 0) << "pkg-config: " << read_file(*dir_ / "flags.out");
  std::vector<std::string> cflags_libs = words(read_file(*dir_ / "flags.out"));
  int includes = 0;
  for (const std::string& f : cflags_libs) includes += f.rfind("-I", 0) == 0 ? 1 : 0;
  EXPECT_EQ(includes, 1) << read_file(*dir_ / "flags.out");

  std::string out = *dir_ / "walk-pc";
  std::vector<std::string> cc = {
      TAVO_CXX,  "-std=c++20", "-Wall",
      "-Wextra", "-Werror",    std::string(TAVO_SOURCE_DIR) + "/examples/library/walk.cc",
      "-o",      out};
  cc.insert(cc.end(), cflags_libs.begin(), cflags_libs.end());
  ASSERT_EQ(run_program(dir_->path(), cc, "cc.out"), 0) << read_file(*dir_ / "cc.out");
  expect_walk(out, "pc-run");

  // The installed program writes the C files of a grammar; they compile with that one folder.
  std::string gen = *dir_ / "generated";
  write_file(gen + "/CONF.GR",
             read_file(std::string(TAVO_SOURCE_DIR) + "/examples/client/CONF.GR"));
  ASSERT_EQ(run_program(gen, {prefix() + "/bin/tavo", "CONF.GR"}, "tavo.out"), 0)
      << read_file(gen + "/tavo.out");
  std::vector<std::string> code = {
      TAVO_CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I.",   "-DLRX_STRUCT=\"CONF.STR\"",
      "-x",     "c++",        "-c",    "CONF.CC", "-o",      "CONF.o"};
  for (const std::string& f : words(read_file(*dir_ / "flags.out"))) {
    if (f.rfind("-I", 0) == 0) code.insert(code.begin() + 1, f);
  }
  EXPECT_EQ(run_program(gen, code, "code.out"), 0) << read_file(gen + "/code.out");
}

}  // namespace
}  // namespace tavo_e2e
