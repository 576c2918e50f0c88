// SKIP sections through the real binary: an exact JSON grammar (space, tab, line feed and
// carriage return only) against the example grammar with the built-in skipping, and the INI
// example whose line feeds are symbols of the grammar.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

std::string example(const std::string& leaf) {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/" + leaf);
}

// True when `tavo TABLE TEXT` parses the text (prints its parse report T.PRS; else T.ERR).
bool parses(const TempDir& d, const std::string& table, const std::string& text) {
  write_file(d / "T.TXT", text);
  RunResult r = run_tavo(d.path(), {table, "T.TXT"});
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out.find("T.TXT printed to ") != std::string::npos;
}

struct JsonRow {
  int line;
  std::string text;
  bool builtin;  // accepted with the built-in skipping
  bool exact;    // accepted with SKIP (' \t\n\r')
};

TEST(SkipE2e, ExactJsonRefusesCommentsAndVerticalTabsAndAcceptsTheRest) {
  TempDir d;
  std::string json = example("JSON.GR");
  std::string exact = json;
  const std::string print = "\n PRINT\n)";
  size_t at = exact.rfind(print);
  ASSERT_NE(at, std::string::npos);
  exact.insert(at, "\n SKIP (' \\t\\n\\r')");
  const std::string name = "NAME (JSON)";
  exact.replace(exact.find(name), name.size(), "NAME (EXACT)");
  write_file(d / "JSON.GR", json);
  write_file(d / "EXACT.GR", exact);
  ASSERT_EQ(run_tavo(d.path(), {"JSON.GR"}).code, 0);
  ASSERT_EQ(run_tavo(d.path(), {"EXACT.GR"}).code, 0);
  ASSERT_TRUE(exists(d / "EXACT.LRS"));
  EXPECT_NE(read_file(d / "EXACT.LR").find("\nSkip\n  White space  '\\t\\n\\r '\n\nNon Terminals"),
            std::string::npos);
  EXPECT_EQ(read_file(d / "JSON.LR").find("\nSkip\n"), std::string::npos);

  const JsonRow rows[] = {
      {__LINE__, example("JSON.TXT"), true, true},
      {__LINE__, "[1, 2]", true, true},
      {__LINE__, " {\"a\":\r\n\t[true, null]}\n", true, true},
      {__LINE__, "\r\n[ ]\r\n", true, true},
      {__LINE__, "[1,/*x*/2]", true, false},
      {__LINE__, "/*x*/[1]", true, false},
      {__LINE__, "[1] /*x*/", true, false},
      {__LINE__, "[1,\v2]", true, false},
      {__LINE__, "[1]\v", true, false},
      {__LINE__, "\f[1]", true, false},
      {__LINE__, "[1,\b2]", true, false},
      {__LINE__, "[1,\x1a 2]", true, false},
      {__LINE__, "[1 2]", false, false},
      {__LINE__, "[1, 2] x", false, false},
  };
  for (const JsonRow& r : rows) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    EXPECT_EQ(parses(d, "JSON.LRS", r.text), r.builtin);
    EXPECT_EQ(parses(d, "EXACT.LRS", r.text), r.exact);
  }
}

TEST(SkipE2e, IniLinesSettingsAndComments) {
  TempDir d;
  write_file(d / "INI.GR", example("INI.GR"));
  ASSERT_EQ(run_tavo(d.path(), {"INI.GR"}).code, 0);
  ASSERT_TRUE(exists(d / "INI.LRS"));
  EXPECT_TRUE(parses(d, "INI.LRS", example("INI.TXT")));
  std::string tree = read_file(d / "T.PRS");
  for (const char* value : {"server\n", "example.org   \n", "/srv/www data\n", "2.5s  \n"}) {
    EXPECT_NE(tree.find(value), std::string::npos) << value;
  }

  // A line without "=" is refused where the "=" should be.
  EXPECT_FALSE(parses(d, "INI.LRS", example("INI_ERR.TXT")));
  EXPECT_NE(read_file(d / "T.ERR").find("port 8080\n    !\n"), std::string::npos);

  // Line feeds are symbols: two settings on one line are one value, a line with two names
  // fails; a comment at the end of the text needs no line feed after it, the setting does.
  EXPECT_TRUE(parses(d, "INI.LRS", "a = 1 b = 2\n"));
  EXPECT_FALSE(parses(d, "INI.LRS", "a b = 2\n"));
  EXPECT_TRUE(parses(d, "INI.LRS", "a = 1\n; the end"));
  EXPECT_FALSE(parses(d, "INI.LRS", "a = 1"));
}

}  // namespace
}  // namespace tavo_e2e
