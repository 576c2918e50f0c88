// Hostile names through the real binary: grammar names, rule names, titles and descriptions
// made of format directives, and names as long as a file name may be. Whatever the outcome line
// names must exist, and what can be created must be written.
#include <gtest/gtest.h>

#include <string>

#include "e2e/robust_util.h"

namespace robust {
namespace {

TEST(RobustNames, FormatDirectivesAreText) {
  Dir d;
  write_file(d / "G.GR", R"(LR
(NAME ('%s%n%s%n')
 TITLE ('%s%n%x%x%x')
 SAVE ('G.LRS') PRINT ('G.LR') STRUCT ('G.STR') CODE ('G.CC')
 RULES
 (SUMS      (SUM (REPEAT))
  SUM       '%s%n' (NUMBER PLUS_TERM (ZERO) END)
            '%n%n%n' (END)
  PLUS_TERM (PLUS NUMBER)
  PLUS      ('+')
  END       (';')
  NUMBER    (DIGIT (REPEAT))
  DIGIT     ('0123456789' (CHOICE))
 )
 STRING   (NUMBER)
 DESCRIBE (NUMBER ('%s%s%n%n') END ('%d%n'))
)
)");
  Outcome c = run_tavo(d.path(), {"G.GR"});
  ASSERT_EQ(c.trouble(), "");
  ASSERT_TRUE(exists(d / "G.LRS")) << c.out;
  EXPECT_NE(read_file(d / "G.LR").find("%s%n%x%x%x"), std::string::npos);
  for (const char* text : {"12+3;1", "12+3;", "%n"}) {
    write_file(d / "%s%n.TXT", text);
    Outcome p = run_tavo(d.path(), {"G.LRS", "%s%n.TXT"});
    ASSERT_EQ(p.trouble(), "") << text;
    EXPECT_EQ(p.code, 0) << text << "\n" << p.out;
    EXPECT_TRUE(exists(d / "%s%n.PRS") || exists(d / "%s%n.ERR")) << text << "\n" << p.out;
  }
}

// A base name of 245 characters: every output name (245 + at most 4) is a valid file name, so
// every file the outcome line names must be there. The hidden names used to write them
// atomically must not be longer than the directory allows.
TEST(RobustNames, LongBaseNamesAreWritten) {
  Dir d;
  const std::string base(245, 'n');
  write_file(d / "G.GR", "LR (NAME (" + base + ") PRINT STRUCT CODE RULES (A (B) B ('b')))");
  Outcome c = run_tavo(d.path(), {"G.GR"});
  ASSERT_EQ(c.trouble(), "");
  EXPECT_EQ(c.code, 0);
  for (const char* ext : {".LRS", ".LR", ".STR", ".N", ".CC"}) {
    EXPECT_TRUE(exists(d / (base + ext))) << ext << "\n" << c.out;
  }
  const std::string text(250, 't');
  write_file(d / (text + ".TXT"), "b");
  Outcome p = run_tavo(d.path(), {base + ".LRS", text + ".TXT"});
  ASSERT_EQ(p.trouble(), "");
  EXPECT_EQ(p.code, 0) << p.out;
  EXPECT_TRUE(exists(d / (text + ".PRS"))) << p.out;
  write_file(d / (text + ".TXT"), "c");
  p = run_tavo(d.path(), {base + ".LRS", text + ".TXT"});
  EXPECT_EQ(p.code, 0) << p.out;
  EXPECT_TRUE(exists(d / (text + ".ERR"))) << p.out;
}

// Names longer than the system allows are refused with a message, never cut or overflowed.
TEST(RobustNames, TooLongNamesAreRefused) {
  Dir d;
  const std::string base(300, 'n');
  write_file(d / "G.GR", "LR (NAME (" + base + ") RULES (A (B) B ('b')))");
  Outcome c = run_tavo(d.path(), {"G.GR"});
  ASSERT_EQ(c.trouble(), "");
  EXPECT_EQ(c.code, 12);
  EXPECT_NE(c.out.find(".LRS cannot be written\n"), std::string::npos) << c.out;
  std::string deep(5000, 'p');
  Outcome p = run_tavo(d.path(), {deep + ".LRS", "T.TXT"});
  ASSERT_EQ(p.trouble(), "");
  EXPECT_EQ(p.code, 12) << p.out;
  Outcome g = run_tavo(d.path(), {deep + ".GR", "T.TXT"});
  ASSERT_EQ(g.trouble(), "");
  EXPECT_EQ(g.code, 12) << g.out;
}

}  // namespace
}  // namespace robust
