// The grammars and texts shipped in examples/ compile without severe errors and parse as the
// README says: each text gives its parse tree, the error sample its error report.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

struct Example {
  int line;
  std::string grammar;  // file in examples/
  std::string name;     // the grammar's NAME
  std::string text;     // file in examples/
  std::string report;   // the report the parse writes
};

const Example kExamples[] = {
    {__LINE__, "SUMS.GR", "SUMS", "NUMS.TXT", "NUMS.PRS"},
    {__LINE__, "CALC.GR", "CALC", "CALC.TXT", "CALC.PRS"},
    {__LINE__, "CALC.GR", "CALC", "CALC_ERR.TXT", "CALC_ERR.ERR"},
    {__LINE__, "JSON.GR", "JSON", "JSON.TXT", "JSON.PRS"},
    {__LINE__, "INI.GR", "INI", "INI.TXT", "INI.PRS"},
    {__LINE__, "INI.GR", "INI", "INI_ERR.TXT", "INI_ERR.ERR"},
};

TEST(Examples, CompileAndParse) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE("example at line " + std::to_string(e.line));
    TempDir d;
    std::string src = std::string(TAVO_SOURCE_DIR) + "/examples/";
    write_file(d / e.grammar, read_file(src + e.grammar));
    write_file(d / e.text, read_file(src + e.text));
    std::string stem = e.grammar.substr(0, e.grammar.find('.'));
    bool fails = e.report.ends_with(".ERR");
    RunResult r = run_tavo(d.path(), {e.grammar, e.text});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\n" + stem + " loaded to $D/" + e.name +
                              ".LRS, printed to $D/" + e.name + ".LR\n" + e.text +
                              (fails ? " errors in $D/" : " printed to $D/") + e.report + "\n",
                          normalize(r.out, d.path())),
              "")
        << r.out;
    EXPECT_NE(read_file(d / (e.name + ".LR")).find("No errors detected"), std::string::npos);
    std::string report = read_file(d / e.report);
    EXPECT_FALSE(report.empty());

    // The saved table parses the same text alike.
    std::filesystem::remove(d / e.report);
    r = run_tavo(d.path(), {e.name + ".LRS", e.text});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(read_file(d / e.report), report);
  }
}

}  // namespace
}  // namespace tavo_e2e
