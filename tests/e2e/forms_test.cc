// Empty rules, the sections EMPTY and REUSE and zero bytes in terminals, through the real
// binary: empty texts and empty blocks, a non terminal twice in one rule, and NOT sets that list
// \x00.
#include <gtest/gtest.h>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// Statements with blocks that may be empty (a ZERO repetition as the whole rule); `sections`
// closes the grammar.
std::string blocks_grammar(const std::string& sections) {
  return "* Statements; a program and a block may be empty.\n"
         "LR\n"
         "(NAME (B)\n"
         " TITLE ('Blocks')\n"
         " RULES\n"
         " (PROG  (STMT (REPEAT))\n"
         "  STMT  'assign' (NAME EQ VALUE)\n"
         "        'while' (WHILE VALUE DO BLOCK END)\n"
         "  BLOCK (STMT (ZERO))\n"
         "  VALUE (NAME)\n"
         "  NAME  ('ABCDEFGHIJKLMNOPQRSTUVWXYZ' (CHOICE))\n"
         "  EQ    ('=')\n"
         "  WHILE ('while')\n"
         "  DO    ('do')\n"
         "  END   ('end')\n"
         " )\n"
         " SKIP (' \\t\\n' '--' ('\\n'))\n" +
         sections + ")\n";
}

struct TreeRow {
  int line;
  std::string text;
  std::string tree;  // the --tree=sexp line; "" when the text is refused
};

// `--tree=sexp` of each row's text with `table`, in the temporary directory `d`.
void expect_trees(const TempDir& d, const std::string& table, const TreeRow* rows, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const TreeRow& row = rows[i];
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    write_file(d / "T.TXT", row.text);
    RunResult r = run_tavo(d.path(), {"--tree=sexp", table, "T.TXT"});
    if (row.tree.empty()) {
      EXPECT_EQ(r.code, 1) << r.out << r.err;
    } else {
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out, "; \"T.TXT\"\n" + row.tree + "\n");
    }
  }
}

TEST(FormsE2e, EmptyProgramsAndEmptyBlocks) {
  TempDir d;
  write_file(d / "B.GR", blocks_grammar(" EMPTY (PROG BLOCK)\n PRINT\n"));
  RunResult c = run_tavo(d.path(), {"B.GR"});
  ASSERT_EQ(c.code, 0) << c.out;
  ASSERT_TRUE(exists(d / "B.LRS")) << read_file(d / "B.LR");
  const std::string listing = read_file(d / "B.LR");
  EXPECT_NE(listing.find("No errors detected"), std::string::npos);
  EXPECT_NE(listing.find("\nBLOCK            Normal  Empty\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\nPROG             Normal  Empty\n"), std::string::npos);
  EXPECT_NE(listing.find("\nSTMT             Normal\n"), std::string::npos);
  const TreeRow rows[] = {
      {__LINE__, "", "(PROG)"},
      {__LINE__, " \n\t-- only a comment\n\n", "(PROG)"},
      {__LINE__, "-- no line end", "(PROG)"},
      {__LINE__, "X = Y",
       "(PROG (STMT (assign (NAME \"X\") (EQ \"=\") (VALUE (NAME \"Y\")))))"},
      // The empty block leaves no node; a block with a statement has one.
      {__LINE__, "while X do end",
       "(PROG (STMT (while (WHILE \"while\") (VALUE (NAME \"X\")) (DO \"do\") (END \"end\"))))"},
      {__LINE__, "while X do\n  -- nothing\nend X = Y",
       "(PROG (STMT (while (WHILE \"while\") (VALUE (NAME \"X\")) (DO \"do\") (END \"end\")) "
       "(assign (NAME \"X\") (EQ \"=\") (VALUE (NAME \"Y\")))))"},
      {__LINE__, "while X do while Y do end end",
       "(PROG (STMT (while (WHILE \"while\") (VALUE (NAME \"X\")) (DO \"do\") (BLOCK (STMT "
       "(while (WHILE \"while\") (VALUE (NAME \"Y\")) (DO \"do\") (END \"end\")))) "
       "(END \"end\"))))"},
      {__LINE__, "while X end", ""},
      {__LINE__, "X =", ""},
      {__LINE__, "=", ""},
  };
  expect_trees(d, "B.LRS", rows, std::size(rows));
  // The report of an empty text, and the error report of a text that is not one.
  write_file(d / "E.TXT", "");
  ASSERT_EQ(run_tavo(d.path(), {"B.LRS", "E.TXT"}).code, 0);
  EXPECT_EQ(read_file(d / "E.PRS").find("Grammar B on input:\n\n\nPROG"), 0u);
  write_file(d / "F.TXT", "=");
  RunResult f = run_tavo(d.path(), {"--check", "B.LRS", "F.TXT"});
  EXPECT_EQ(f.code, 1);
  EXPECT_NE(f.err.find("F.TXT:1:1: error: expected "), std::string::npos) << f.err;
}

// Without EMPTY the block may still be empty (its rule says so), the program not: its rule
// needs a statement. A rule that can only be empty is 0019, as ever.
TEST(FormsE2e, EmptyRulesWithoutTheSection) {
  TempDir d;
  write_file(d / "B.GR", blocks_grammar(""));
  ASSERT_EQ(run_tavo(d.path(), {"B.GR"}).code, 0);
  ASSERT_TRUE(exists(d / "B.LRS"));
  const TreeRow rows[] = {
      {__LINE__, "", ""},
      {__LINE__, "-- a comment", ""},
      {__LINE__, "while X do end",
       "(PROG (STMT (while (WHILE \"while\") (VALUE (NAME \"X\")) (DO \"do\") (END \"end\"))))"},
  };
  expect_trees(d, "B.LRS", rows, std::size(rows));
  std::string g = blocks_grammar("");
  const std::string value = "  VALUE (NAME)\n";
  g.replace(g.find(value), value.size(), "  VALUE (NAME) (NOTHING)\n  NOTHING ('')\n");
  write_file(d / "N.GR", g);
  RunResult c = run_tavo(d.path(), {"N.GR"});
  EXPECT_NE(c.out.find("N errors in "), std::string::npos) << c.out;
  EXPECT_NE(read_file(d / "B.LR").find("Line 11  : 0019 Zero production in rule 'NOTHING(7)'\n"),
            std::string::npos)
      << read_file(d / "B.LR");
}

// A range uses NUMBER twice: REUSE lets it, and the tree keeps both in order.
TEST(FormsE2e, ANonTerminalTwiceInOneRule) {
  const std::string grammar =
      "LR\n"
      "(NAME (R)\n"
      " TITLE ('Ranges')\n"
      " RULES\n"
      " (RANGES (RANGE (REPEAT))\n"
      "  RANGE  (NUMBER DOTS NUMBER)\n"
      "  NUMBER (DIGIT (REPEAT))\n"
      "  DIGIT  ('0123456789' (CHOICE))\n"
      "  DOTS   ('..')\n"
      " )\n"
      " STRING (NUMBER)\n";
  TempDir d;
  write_file(d / "R.GR", grammar + ")\n");
  ASSERT_EQ(run_tavo(d.path(), {"R.GR"}).code, 0);
  EXPECT_FALSE(exists(d / "R.LRS"));
  EXPECT_NE(read_file(d / "R.LR").find("Line 6   : 0020 Re-use of non terminal 'NUMBER' in rule "
                                       "'RANGE(2)'\n"),
            std::string::npos);
  write_file(d / "R.GR", grammar + " REUSE (NUMBER)\n)\n");
  ASSERT_EQ(run_tavo(d.path(), {"R.GR"}).code, 0);
  ASSERT_TRUE(exists(d / "R.LRS"));
  const TreeRow rows[] = {
      {__LINE__, "1..5",
       "(RANGES (RANGE (RANGE (NUMBER \"1\") (DOTS \"..\") (NUMBER \"5\"))))"},
      {__LINE__, "10 .. 2 3..3",
       "(RANGES (RANGE (RANGE (NUMBER \"10\") (DOTS \"..\") (NUMBER \"2\")) (RANGE (NUMBER \"3\") "
       "(DOTS \"..\") (NUMBER \"3\"))))"},
      {__LINE__, "1..", ""},
  };
  expect_trees(d, "R.LRS", rows, std::size(rows));
}

// A NOT set that lists \x00 keeps every byte after it; a zero byte in any other terminal is
// 0037 with its line, never a terminal cut short.
TEST(FormsE2e, ZeroBytesInTerminals) {
  TempDir d;
  write_file(d / "Z.GR",
             "LR\n"
             "(NAME (Z)\n"
             " TITLE ('Printable')\n"
             " RULES (TEXT (CHAR (REPEAT))\n"
             "        CHAR ('\\x00\\x01\\x02\\x1f\\x7f' (NOT)))\n"
             " SKIP (NONE)\n"
             ")\n");
  ASSERT_EQ(run_tavo(d.path(), {"Z.GR"}).code, 0);
  ASSERT_TRUE(exists(d / "Z.LRS"));
  struct Row {
    int line;
    std::string text;
    bool accepted;
  };
  const Row rows[] = {
      {__LINE__, "ab c", true},
      {__LINE__, "a\x01" "b", false},
      {__LINE__, "a\x1f" "b", false},  // listed after the zero byte
      {__LINE__, "a\x7f", false},
      {__LINE__, "a\x1e", true},
      {__LINE__, std::string("a\0b", 3), false},  // no terminal matches a zero byte
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    write_file(d / "T.TXT", row.text);
    EXPECT_EQ(run_tavo(d.path(), {"--check", "Z.LRS", "T.TXT"}).code, row.accepted ? 0 : 1);
  }
  write_file(d / "N.GR",
             "LR\n"
             "(NAME (N)\n"
             " TITLE ('Zero byte')\n"
             " RULES (TEXT (PART (REPEAT))\n"
             "        PART ('ab\\0cd')\n"
             "             ('\\x00' (CHOICE)))\n"
             ")\n");
  RunResult r = run_tavo(d.path(), {"N.GR"});
  EXPECT_NE(r.out.find("N errors in "), std::string::npos) << r.out;
  EXPECT_FALSE(exists(d / "N.LRS"));
  const std::string listing = read_file(d / "N.LR");
  EXPECT_NE(listing.find("Line 5   : 0037 Terminal 'ab\\0cd' holds a zero byte, which no text "
                         "can match (only NOT may list it)\n"
                         "Line 6   : 0037 Terminal '\\x00' holds a zero byte"),
            std::string::npos)
      << listing;
}

}  // namespace
}  // namespace tavo_e2e
