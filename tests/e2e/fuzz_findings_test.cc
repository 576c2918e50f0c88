// Inputs the fuzz targets of fuzz/ found faults with, replayed through the real binary.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// A NAME section without a name made the table and the listing hidden files ".LRS" and ".LR";
// the outputs are named after the grammar file, as without NAME.
TEST(FuzzFindingsE2e, NameSectionWithoutANameNamesTheOutputsAfterTheFile) {
  for (const char* name : {"''", "('a')"}) {
    TempDir d;
    write_file(d / "G.GR", std::string("LR\n(NAME (") + name + ")\n RULES (S (A) A ('a'))\n PRINT)\n");
    RunResult r = run_tavo(d.path(), {"G.GR"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(files_in(d.path()), (std::set<std::string>{"G.GR", "G.LR", "G.LRS"})) << name;
  }
}

}  // namespace
}  // namespace tavo_e2e
