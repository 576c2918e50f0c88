// COLLAPSE through the real binary: a saved table collapses the trees of --tree=json, sexp and
// dot, the .PRS report keeps the whole tree, and a faulty section is reported in the listing.
#include <gtest/gtest.h>

#include "test_grammars.h"

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

using test_grammars::levels;

// Compiles one grammar with all four levels listed in COLLAPSE, then reads the same text back from
// the saved table in each tree format. Names in the expected output come from the grammar's own
// NAME, so C.GR yields E.LRS.
TEST(Collapse, TreeOptionsOfASavedTable) {
  TempDir d;
  write_file(d / "C.GR", levels(" COLLAPSE (EXPR SUM TERM FACTOR)\n"));
  write_file(d / "T.TXT", "2*(3)");
  ASSERT_EQ(run_tavo(d.path(), {"C.GR"}).code, 0);
  RunResult r = run_tavo(d.path(), {"--tree=sexp", "E.LRS", "T.TXT"});
  EXPECT_EQ(r.code, 0) << r.err;
  // EXPR and SUM have a single child here and vanish, leaving TERM as the root. The parenthesised
  // FACTOR is listed too but stays as "group", since it has three children; the levels between it
  // and NUMBER "3" are gone.
  EXPECT_EQ(r.out,
            "; \"T.TXT\"\n"
            "(TERM (NUMBER \"2\") (TIMES_F (TIMES_F (TIMES \"*\") (group (OPEN \"(\") (NUMBER "
            "\"3\") (CLOSE \")\")))))\n");
  r = run_tavo(d.path(), {"--tree=json", "E.LRS", "T.TXT"});
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string head =
      "{\"file\":\"T.TXT\",\"tree\":{\"name\":\"TERM\",\"symbol\":\"TERM\",\"line\":1,\"column\":1,"
      "\"children\":[{\"name\":\"NUMBER\",\"symbol\":\"NUMBER\",\"line\":1,\"column\":1,";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  // Column 3 is the opening parenthesis in "2*(3)": a kept node retains its own position, and its
  // alternative's name beside the symbol FACTOR.
  EXPECT_NE(r.out.find("{\"name\":\"group\",\"symbol\":\"FACTOR\",\"line\":1,\"column\":3,"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("\"EXPR\""), std::string::npos) << r.out;
  r = run_tavo(d.path(), {"--tree=dot", "E.LRS", "T.TXT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("  n0 [label=\"TERM\", tooltip=\"1:1\"];\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("label=\"SUM\""), std::string::npos) << r.out;

  // The report shows the whole tree: the same bytes as without the section.
  write_file(d / "full/F.GR", levels(""));
  write_file(d / "full/T.TXT", "2*(3)");
  // Needs its own directory: both grammars write E.LRS, so compiling here in `d` would replace the
  // collapsing table.
  ASSERT_EQ(run_tavo(d / "full", {"F.GR"}).code, 0);
  ASSERT_EQ(run_tavo(d.path(), {"E.LRS", "T.TXT"}).code, 0);
  ASSERT_EQ(run_tavo(d / "full", {"E.LRS", "T.TXT"}).code, 0);
  EXPECT_EQ(read_file(d / "T.PRS"), read_file(d / "full/T.PRS"));
  // Equality alone would also hold if both reports lacked the collapsed levels.
  EXPECT_NE(read_file(d / "T.PRS").find("EXPR"), std::string::npos);
}

TEST(Collapse, FaultySectionInTheListing) {
  TempDir d;
  write_file(d / "B.GR", levels(" COLLAPSE (SUM 'TERM' NOPE)\n"));
  RunResult r = run_tavo(d.path(), {"B.GR"});
  // Grammar errors do not change the exit code; the message, the listing and the absent table show
  // them.
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("B errors in "), std::string::npos) << r.out;
  const std::string listing = read_file(d / "E.LR");
  EXPECT_NE(listing.find("Line 17  : 0045 Invalid COLLAPSE item 'TERM': a name of a non terminal "
                         "is expected\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("Line 17  : 0118 COLLAPSE of 'NOPE' has no effect: no such non "
                         "terminal\n"),
            std::string::npos)
      << listing;
  EXPECT_FALSE(exists(d / "E.LRS"));
}

}  // namespace
}  // namespace tavo_e2e
