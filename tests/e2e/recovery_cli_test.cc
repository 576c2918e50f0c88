// --max-errors: every error of a text in the --check and --tree output, error nodes in
// --tree=json, the option's values, and nothing changed without it or in the plain command.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_util.h"

namespace {

using namespace tavo_e2e;

const char kText[] =
    "{\n"
    "  \"a\": [1 2, 3],\n"
    "  \"b\" true,\n"
    "  \"c\": tru\n"
    "}\n";

const char kLines[] =
    "T.TXT:2:11: error: expected ',' or ']', found '2'\n"
    "T.TXT:3:7: error: expected ':', found 't'\n"
    "T.TXT:4:11: error: expected 'e', found '\\n'\n";

class Json {
 public:
  Json() {
    write_file(d / "JSON.GR", read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
    EXPECT_EQ(run_tavo(d.path(), {"JSON.GR"}).code, 0);
    write_file(d / "T.TXT", kText);
  }
  TempDir d;
};

TEST(RecoveryCli, CheckReportsEveryError) {
  Json j;
  RunResult r = run_tavo(j.d.path(), {"--check", "--max-errors=0", "JSON.LRS", "T.TXT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kLines);
  // A limit, in both spellings; without the option the first error only, as ever.
  r = run_tavo(j.d.path(), {"--check", "--max-errors", "2", "JSON.LRS", "T.TXT"});
  EXPECT_EQ(r.err, std::string(kLines).substr(0, std::string(kLines).rfind("T.TXT:4")));
  r = run_tavo(j.d.path(), {"--check", "JSON.LRS", "T.TXT"});
  EXPECT_EQ(r.err, "T.TXT:2:11: error: expected ',' or ']', found '2'\n");
}

TEST(RecoveryCli, TreeHoldsErrorNodes) {
  Json j;
  write_file(j.d / "T.TXT", "[1,, 2, 3, 4 x]");
  RunResult r = run_tavo(j.d.path(), {"--tree=json", "--max-errors=0", "JSON.LRS", "T.TXT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "T.TXT:1:4: error: expected an object, an array, a string, a number, true, false or "
            "null, found ','\n"
            "T.TXT:1:14: error: expected ',' or ']', found 'x'\n");
  EXPECT_NE(r.out.find("{\"name\":\"error\",\"symbol\":null,\"line\":1,\"column\":4,\"error\":true,"
                       "\"text\":\",\",\"children\":[]}"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("{\"name\":\"error\",\"symbol\":null,\"line\":1,\"column\":14,\"error\":true,"
                       "\"text\":\"x\",\"children\":[]}"),
            std::string::npos)
      << r.out;
  // An accepted text prints the tree it printed before.
  write_file(j.d / "T.TXT", "[1, 2]");
  EXPECT_EQ(run_tavo(j.d.path(), {"--tree=sexp", "--max-errors=0", "JSON.LRS", "T.TXT"}).out,
            run_tavo(j.d.path(), {"--tree=sexp", "JSON.LRS", "T.TXT"}).out);
}

// The plain command writes the error report of the first error, whatever the option says.
TEST(RecoveryCli, PlainCommandUnchanged) {
  Json j;
  RunResult plain = run_tavo(j.d.path(), {"JSON.LRS", "T.TXT"});
  std::string report = read_file(j.d / "T.ERR");
  RunResult r = run_tavo(j.d.path(), {"--max-errors=5", "JSON.LRS", "T.TXT"});
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.code, plain.code);
  EXPECT_EQ(read_file(j.d / "T.ERR"), report);
}

TEST(RecoveryCli, BadValues) {
  Json j;
  for (const char* v : {"--max-errors=", "--max-errors=x", "--max-errors=-1",
                        "--max-errors=1000000001", "--max-errors=2e"}) {
    SCOPED_TRACE(v);
    RunResult r = run_tavo(j.d.path(), {v, "JSON.LRS", "T.TXT"});
    EXPECT_EQ(r.code, 16);
    EXPECT_NE(r.err.find("tavo: bad number of errors"), std::string::npos) << r.err;
  }
  RunResult r = run_tavo(j.d.path(), {"--max-errors"});
  EXPECT_EQ(r.code, 16);
  EXPECT_NE(r.err.find("needs a number of errors"), std::string::npos) << r.err;
}

}  // namespace
