// The client example: the SUMS grammar with STRUCT and CODE is compiled, the client is built
// with the generated files and the project's "lrx.inc", and run on a text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/runtime_fixture.h"
#include "support/u.h"

using rt_test::ScratchDir;

namespace {

// Compiles the SUMS grammar, builds a client from the generated files with g++, and runs it on a
// good and a bad text. Each step needs files that an earlier one left under relative names, so an
// ASSERT stops the test where the next would have nothing to work on.
TEST(ClientExample, BuildsWithTheGeneratedFilesAndAddsUpTheSums) {
  if (std::system("g++ --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no g++";
  ScratchDir dir;
  const std::string src = TAVO_SOURCE_DIR;
  std::string grammar = rt_test::read_file(src + "/examples/client/SUMS.GR");
  std::vector<char> g(grammar.begin(), grammar.end());
  // Only a char pointer is passed on below, so the text needs a closing NUL.
  g.push_back('\0');
  tavo::u_strip_comments(g.data());
  tavo::LR* lr = nullptr;
  tavo::lr_open("SUMS", g.data(), &lr);
  ASSERT_EQ(lr->errors.severe, 0);
  tavo::lr_free(lr);
  for (const char* f : {"SUMS.LRS", "SUMS.STR", "SUMS.N", "SUMS.CC"}) {
    ASSERT_TRUE(rt_test::file_exists(dir.file(f))) << f;
  }
#ifdef __SANITIZE_ADDRESS__
  // An instrumented libtavo.a links only with the sanitizer runtimes, which these flags bring in.
  const std::string flags = "-fsanitize=address,undefined ";
#else
  const std::string flags;
#endif
  // The single quotes carry the double quotes of LRX_STRUCT through the shell; -x none ends the
  // forced C++, so that libtavo.a is taken as a library again.
  std::string build = "g++ -std=c++20 -Wall -Wextra -Werror " + flags + "-I'" + src + "' -I'" +
                      src + "/runtime' -I. -DLRX_STRUCT='\"SUMS.STR\"' '" + src +
                      "/examples/client/sums_client.cc' -x c++ SUMS.CC -x none '" +
                      TAVO_BINARY_DIR + "/libtavo.a' -lpthread -o sums_client 2> build.txt";
  ASSERT_EQ(std::system(build.c_str()), 0) << rt_test::read_file("build.txt");
  std::string run = "./sums_client SUMS.LRS '" + src + "/examples/client/SUMS.TXT' > out.txt";
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_EQ(rt_test::read_file("out.txt"),
            "sum 1: 12 + 3 + 40 = 55\n"
            "sum 2: 7 = 7\n"
            "sum 3: 1 + 2 + 3 + 4 = 10\n"
            "3 sums, total 72\n");
  // A number must follow the plus at offset 1, so the parse fails at the semicolon, offset 2.
  rt_test::write_file("bad.txt", "1+;");
  EXPECT_NE(std::system("./sums_client SUMS.LRS bad.txt > bad_out.txt"), 0);
  EXPECT_EQ(rt_test::read_file("bad_out.txt"),
            "error at offset 2, see " + dir.path() + "/bad.ERR\n");
  EXPECT_TRUE(rt_test::file_exists("bad.ERR"));
}

}  // namespace
