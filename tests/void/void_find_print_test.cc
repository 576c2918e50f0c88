// Lookups by path and the print of the item tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "void/void_test_util.h"

namespace tavo {
namespace {

using void_test::Read;

// The sample grammar for parts of SQL, as a grammar source would hold it.
const char* const SQL_SAMPLE =
    "LR (NAME (TEST)\n"
    "    TITLE('Sample grammar for parts of SQL')\n"
    "    RULES (SQLS (SQLs(REPEAT))\n"
    "           SQLs (SQL ';')))\n";

// void_find reads the path with void_parse and takes one step for each top-level item: by its key
// if that is not empty, then by the number that its list starts with. In LR RULES (-1) (-1) the
// second list becomes an item with an empty key, so it steps by position alone: from SQLs to its
// last child, the semicolon.
TEST(VoidFind, Paths) {
  Read read(SQL_SAMPLE);
  const struct {
    int line;
    const char* path;
    const char* key;  // key of the item found; null = none found
  } rows[] = {
      {__LINE__, "LR NAME (1)", "TEST"},
      {__LINE__, "LR TITLE(1)", "Sample grammar for parts of SQL"},
      {__LINE__, "LR RULES", "RULES"},
      {__LINE__, "lr rules", "RULES"},
      {__LINE__, "'LR' 'Rules'", "RULES"},
      {__LINE__, "LR\n  RULES", "RULES"},
      {__LINE__, "LR RULES (2)", "SQLs"},
      {__LINE__, "LR RULES (-1)", "SQLs"},
      {__LINE__, "LR RULES (-2)", "SQLS"},
      {__LINE__, "LR RULES ( +2 )", "SQLs"},
      {__LINE__, "LR RULES (' 1')", "SQLS"},
      {__LINE__, "LR RULES (1 7)", "SQLS"},  // only the first key of the list counts
      {__LINE__, "LR RULES (-1) (-1)", ";"},
      {__LINE__, "LR RULES SQLS (1) (1)", "REPEAT"},
      {__LINE__, "LR RULES sqls (1)", "SQLs"},  // the first key that matches, without case
      {__LINE__, "LR RULES (3)", nullptr},
      {__LINE__, "LR RULES (-3)", nullptr},
      {__LINE__, "LR RULES (0)", nullptr},
      {__LINE__, "LR RULES (x)", nullptr},
      {__LINE__, "LR RULES (99999999999999999999999)", nullptr},
      {__LINE__, "LR RULES (-99999999999999999999999)", nullptr},
      {__LINE__, "LR PRINT", nullptr},
      {__LINE__, "LR PRINT(1)", nullptr},
      {__LINE__, "NAME", nullptr},
      {__LINE__, "LR NAME TEST (1)", nullptr},  // TEST has no children
  };
  // Positions too long for 64 bits saturate, and the walk over the siblings ends when they run
  // out, so those rows give null.
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.line << ": " << r.path);
    VOID_ITEM* v = void_find(read.top(), r.path);
    if (r.key) {
      ASSERT_NE(v, nullptr);
      EXPECT_STREQ(v->k, r.key);
    } else {
      EXPECT_EQ(v, nullptr);
    }
  }
}

TEST(VoidFind, PositionsEmptyPathsAndNone) {
  Read read("a b c");
  VOID_ITEM* top = read.top();
  EXPECT_STREQ(void_find(top, "(2)")->k, "b");
  EXPECT_STREQ(void_find(top, "(-1)")->k, "c");
  EXPECT_EQ(void_find(top, "(0)"), nullptr);
  EXPECT_EQ(void_find(top, "(x)"), nullptr);
  // An empty path holds no items and an empty list makes none, so no step is taken and the start
  // item comes back.
  EXPECT_EQ(void_find(top, ""), top);
  EXPECT_EQ(void_find(top, " ()"), top);
  EXPECT_EQ(void_find(nullptr, "a"), nullptr);
  EXPECT_EQ(void_find(nullptr, ""), nullptr);
  EXPECT_STREQ(void_find_1(top, "B")->k, "b");
  EXPECT_EQ(void_find_1(top, "d"), nullptr);
  EXPECT_EQ(void_find_1(nullptr, "a"), nullptr);
  void_free(nullptr);
}

// Case folding touches the ASCII letters only.
TEST(VoidFind, FoldsAsciiLettersOnly) {
  // The bytes 0xC4 and 0xE4, like [ and {, differ by 0x20 just as A and a do. Folding by that bit
  // alone would find the earlier item of each pair.
  Read read("\xc4x \xe4X [ {");
  EXPECT_STREQ(void_find_1(read.top(), "\xc4X")->k, "\xc4x");
  EXPECT_EQ(void_find_1(read.top(), "\xc4x\xe4"), nullptr);
  EXPECT_EQ(void_find_1(read.top(), "{")->k[0], '{');
  EXPECT_EQ(void_find_1(read.top(), "\xe4x")->k[0], '\xe4');
}

std::string print(VOID_PARSE* V) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  EXPECT_EQ(void_print(V, f), V);
  // buf and len are final only after fclose, so they are read below it; the buffer is then the
  // caller's to free.
  fclose(f);
  std::string r(buf, len);
  free(buf);
  return r;
}

TEST(VoidPrint, SmallTree) {
  std::string w = "W" + std::string(90, 'x');
  // The last list follows the long word across a line feed and still belongs to it, so Z is
  // printed one level deeper.
  Read read("A (B (C) 'd e')\nF (\nG)\n(H) 'two\nlines'\n" + w + "\n  (Z");
  // A line ends at the item's last character, at a line feed or after 80 characters, whichever
  // comes first: the long word loses 11 of its 91.
  const std::string expected =
      "\nParse structure\n"
      "A (B (C) 'd e')\n"
      "  B (C)\n"
      "    C\n"
      "  'd e'\n"
      "F (\n"
      "  G\n"
      "(H)\n"
      "  H\n"
      "'two\n" +
      w.substr(0, 80) + "\n" +
      "  Z\n";
  EXPECT_EQ(print(read.V), expected);
}

TEST(VoidPrint, EmptyTextAndSubtree) {
  Read empty("");
  EXPECT_EQ(print(empty.V), "\nParse structure\n");
  EXPECT_EQ(print(nullptr), "\nParse structure\n");

  Read read("A (B (C D) E) F");
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  // Depth 2 indents the first level by 4 blanks. The climb back stops at the list of A, so its
  // sibling F is not printed.
  void_print_list(&void_find(read.top(), "A")->ITEM, f, 2);
  fclose(f);
  EXPECT_EQ(std::string(buf, len),
            "    B (C D)\n"
            "      C\n"
            "      D\n"
            "    E\n");
  free(buf);
}

TEST(VoidPrint, IndentationStopsGrowingAtDepth100) {
  std::string text;
  for (int i = 0; i < 103; ++i) text += "(";
  text += "x";
  for (int i = 0; i < 103; ++i) text += ")";
  Read read(text);
  std::string out = print(read.V);
  // The 103 lists and the word: one line each, the deepest three at the indentation of depth 100.
  std::string deepest = std::string(200, ' ') + "x\n";
  // A shorter output would make the unsigned subtraction below wrap.
  ASSERT_GE(out.size(), deepest.size());
  EXPECT_EQ(out.substr(out.size() - deepest.size()), deepest);
  // The list at depth 99 still gets its full 198 blanks, so the limit does not set in too early.
  EXPECT_NE(out.find("\n" + std::string(198, ' ') + "(("), std::string::npos);
  EXPECT_EQ(out.find(std::string(201, ' ')), std::string::npos);
}

}  // namespace
}  // namespace tavo
