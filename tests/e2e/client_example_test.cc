// The client example of examples/client built as a user builds it: tavo compiles CONF.GR into
// the table and the generated C files, the compiler of this build compiles the code file and
// client.cc against the parse-only library (tavo::runtime), and the client is run on texts with
// and without errors and on files it must refuse.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "e2e/e2e_util.h"

#ifndef TAVO_RUNTIME_LIB
#define TAVO_RUNTIME_LIB TAVO_BINARY_DIR "/libtavo_runtime.a"
#endif

namespace tavo_e2e {
namespace {

// One build of the example for the whole suite: compiling under the sanitizers takes a while.
class ClientExample : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    const TempDir& d = *dir_;
    std::string src = std::string(TAVO_SOURCE_DIR) + "/examples/client/";
    for (const char* f : {"CONF.GR", "CONF.TXT", "client.cc"})
      write_file(d / f, read_file(src + f));
    tavo_ = run_tavo(d.path(), {"CONF.GR"});
    if (tavo_.code != 0) return;
    cc_ = test_files::run_cxx(
        d.path(), {"-DLRX_STRUCT=\"CONF.STR\"", "-x", "c++", "-c", "CONF.CC", "-o", "CONF.o"},
        "cc.out");
    if (cc_ != 0) return;
    link_ = test_files::run_cxx(
        d.path(), {"client.cc", "CONF.o", TAVO_RUNTIME_LIB, "-lpthread", "-o", "client"}, "link.out");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(dir_->path().empty()) << "no temporary directory";
    ASSERT_EQ(tavo_.code, 0) << tavo_.out << tavo_.err;
    ASSERT_EQ(cc_, 0) << read_file(*dir_ / "cc.out");
    ASSERT_EQ(link_, 0) << read_file(*dir_ / "link.out");
  }

  static TempDir* dir_;
  static RunResult tavo_;
  static int cc_, link_;
};

TempDir* ClientExample::dir_ = nullptr;
RunResult ClientExample::tavo_;
int ClientExample::cc_ = -1;
int ClientExample::link_ = -1;

TEST_F(ClientExample, TavoWritesTheTableAndTheGeneratedFiles) {
  for (const char* f : {"CONF.LRS", "CONF.LR", "CONF.STR", "CONF.N", "CONF.CC"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(*dir_ / f)) << f;
  }
  EXPECT_NE(read_file(*dir_ / "CONF.LR").find("No errors detected"), std::string::npos);
  EXPECT_NE(read_file(*dir_ / "CONF.STR").find("CONF_LOAD_NT_SETTING"), std::string::npos);
}

// The client loads saved tables and parses: it links the parse-only library, which holds no
// object of the compile, the grammar reader or the C++ interface (their folders' sources).
TEST_F(ClientExample, LinksWithoutTheCompile) {
  ASSERT_EQ(test_files::run_program(dir_->path(), {"ar", "t", TAVO_RUNTIME_LIB}, "members.out"), 0);
  std::set<std::string> members;
  std::istringstream in(read_file(*dir_ / "members.out"));
  for (std::string m; std::getline(in, m);) members.insert(m);
  EXPECT_TRUE(members.count("lr_parse.cc.o") && members.count("lr2.cc.o")) << "the parse, the loader";
  for (const char* folder : {"lr", "void", "tavo"}) {
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(TAVO_SOURCE_DIR) + "/" + folder)) {
      if (e.path().extension() != ".cc") continue;
      std::string object = e.path().filename().string() + ".o";
      EXPECT_EQ(members.count(object), 0u) << folder << "/" << object;
    }
  }
}

// The shipped sample: sections and settings printed while the parse runs, the stop after each
// section (the last one stops in the final reductions), and the totals from the finished tree.
TEST_F(ClientExample, ReadsTheSample) {
  int code =
      test_files::run_program(dir_->path(), {"./client", "CONF.LRS", "CONF.TXT"}, "sample.out");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_file(*dir_ / "sample.out"),
            "section server\n"
            "  host         = text 'example.org'\n"
            "  port         = number 8080\n"
            "  secure       = switch on\n"
            "end of section server, settings: 3\n"
            "section limits\n"
            "  connections  = number 250\n"
            "  timeout-s    = number 30\n"
            "  log          = switch off\n"
            "end of section limits, settings: 3\n"
            "CONF.TXT: sections 2, settings 6\n");
}

struct Case {
  int line;
  std::string text;      // written to IN.TXT; empty: no such file
  std::string table;     // first argument
  int code;              // exit code of the client
  std::string expected;  // its output, with the temporary directory as "$D"
};

TEST_F(ClientExample, TextsAndFilesItMeets) {
  // A table of another grammar, for the client to refuse.
  write_file(*dir_ / "SUMS.GR", sums_grammar());
  ASSERT_EQ(run_tavo(dir_->path(), {"SUMS.GR"}).code, 0);
  const Case kCases[] = {
      {__LINE__, "[empty]\n[next] /* c */ a = \"\" b=-1", "CONF.LRS", 1,
       "section empty\n"
       "end of section empty, settings: 0\n"
       "section next\n"
       "  a            = text ''\n"
       "IN.TXT: error at line 2, column 25; report in $D/IN.ERR\n"},
      {__LINE__, "[only]", "CONF.LRS", 0,
       "section only\n"
       "end of section only, settings: 0\n"
       "IN.TXT: sections 1, settings 0\n"},
      {__LINE__, "\n\n", "CONF.LRS", 1, "IN.TXT: error at line 3, column 1; report in $D/IN.ERR\n"},
      {__LINE__, "", "CONF.LRS", 2, "client: cannot read IN.TXT\n"},
      {__LINE__, "[a]", "SUMS.LRS", 3, "client: SUMS.LRS is not a table of the CONF grammar\n"},
      {__LINE__, "[a]", "CONF.TXT", 2, "client: cannot load the table CONF.TXT (*\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE("case at line " + std::to_string(c.line));
    std::filesystem::remove(*dir_ / "IN.TXT");
    std::filesystem::remove(*dir_ / "IN.ERR");
    if (!c.text.empty()) write_file(*dir_ / "IN.TXT", c.text);
    int code = test_files::run_program(dir_->path(), {"./client", c.table, "IN.TXT"}, "case.out");
    EXPECT_EQ(code, c.code);
    std::string out = normalize(read_file(*dir_ / "case.out"), dir_->path());
    EXPECT_EQ(match_lines(c.expected, out), "") << out;
    bool report = c.expected.find("IN.ERR") != std::string::npos;
    EXPECT_EQ(std::filesystem::exists(*dir_ / "IN.ERR"), report);
    if (report) {
      EXPECT_NE(read_file(*dir_ / "IN.ERR").find("Non terminals expected"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tavo_e2e
