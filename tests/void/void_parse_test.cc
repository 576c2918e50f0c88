// The reader: tokens and escapes, nesting, empty and anonymous lists, line numbers, positions and
// the three syntax error counts.
#include <gtest/gtest.h>

#include <string>

#include "void/void_test_util.h"

namespace tavo {
namespace {

using void_test::dump;
using void_test::Read;

// Feeds small texts to the reader and checks the item tree, the keys, the line numbers, the
// positions and the error counts that come back. A test builds a Read from a text, which parses
// it, then looks at the root through top(), at the errors through errors() and at the read's own
// data through V. The table tests compare dump(), a one-line picture of the tree in which a key
// stands in angle brackets and its list in parentheses after it. Rows carry __LINE__ so that a
// failure inside the shared loop names the row that caused it.
struct TokenRow {
  int line;
  const char* text;
  const char* tree;  // dump() of the root
  int32_t count;     // syntax errors
};

// Words, strings and every row of the escape table.
TEST(VoidParse, TokensAndEscapes) {
  // Numeric escapes take as many digits as fit their base, then keep the low byte: '\1018' is
  // octal 101 and a plain 8, '\x141' is 0x141 and so 0x41, "A". A value beyond 32 bits gives 0xff
  // instead of its low byte. With no hex digit after it, \x is just the letter x, while \8 yields
  // a zero byte and leaves the 8 in place. The expected "\x01" "8>" is split because a C++ hex
  // escape would otherwise swallow the 8.
  const TokenRow rows[] = {
      {__LINE__, "abc", "<abc>", 0},
      {__LINE__, "don't", "<don't>", 0},
      {__LINE__, "a'b'c d", "<a'b'c> <d>", 0},
      {__LINE__, "x\ty\nz\v\f\r w", "<x> <y> <z> <w>", 0},
      {__LINE__, "a(b)c", "<a>(<b>) <c>", 0},
      {__LINE__, "\xc4\xb3 (\x01\x7f)", "<\xc4\xb3>(<\x01\x7f>)", 0},
      {__LINE__, R"('it''s')", "<it's>", 0},
      {__LINE__, R"('''')", "<'>", 0},
      {__LINE__, R"('a\'b')", "<a'b>", 0},
      {__LINE__, R"('\'')", "<'>", 0},
      {__LINE__, R"('a\\')", R"(<a\>)", 0},
      {__LINE__, R"('a\\' 'b')", R"(<a\> <b>)", 0},
      // a quote after an even run of backslashes ends the string, also before another quote
      {__LINE__, R"('a\\''b')", R"(<a\> <b>)", 0},
      {__LINE__, R"('\\\'')", R"(<\'>)", 0},
      {__LINE__, "''", "<>", 0},
      {__LINE__, R"('\101')", "<A>", 0},
      {__LINE__, R"('\x41')", "<A>", 0},
      {__LINE__, R"('\x4a\x4B')", "<JK>", 0},
      {__LINE__, R"('\x0x41')", "<A>", 0},
      {__LINE__, R"('\1018')", "<A8>", 0},
      {__LINE__, R"('\18')", "<\x01" "8>", 0},
      {__LINE__, R"('\777')", "<\xff>", 0},
      {__LINE__, R"('\x141')", "<A>", 0},
      {__LINE__, R"('\x100000041')", "<\xff>", 0},  // beyond 32 bits: saturates
      {__LINE__, R"('\77777777777777777777777')", "<\xff>", 0},
      {__LINE__, R"('\xg')", "<xg>", 0},
      {__LINE__, R"('\x')", "<x>", 0},
      {__LINE__, R"('\x\'')", "<x'>", 0},
      {__LINE__, R"('\q')", "<q>", 0},
      {__LINE__, R"('\"\(\)')", "<\"()>", 0},
      {__LINE__, R"('\\')", R"(<\>)", 0},
      {__LINE__, R"('\a\b\f\n\r\t\v')", "<\a\b\f\n\r\t\v>", 0},
      {__LINE__, "'a\\\nb'", "<ab>", 0},
      {__LINE__, "'a\nb'", "<a\nb>", 0},
      {__LINE__, R"('ab\0cd')", "<ab>", 0},  // the zero byte ends the key
      {__LINE__, R"('a\8b')", "<a>", 0},
      {__LINE__, R"('a\9')", "<a>", 0},
      {__LINE__, "'a (b) c'", "<a (b) c>", 0},
      {__LINE__, "'T'(x)", "<T>(<x>)", 0},
      {__LINE__, "'a'b", "<a> <b>", 0},
      {__LINE__, "'abc", "<abc>", 1},
      {__LINE__, "'abc\\", "<abc>", 1},
      {__LINE__, "'abc\\'", "<abc'>", 1},
      {__LINE__, "'a (b) c", "<a (b) c>", 1},
  };
  for (const TokenRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.line << ": " << r.text);
    Read read(r.text);
    EXPECT_EQ(dump(read.top()), r.tree);
    EXPECT_EQ(read.errors().count, r.count);
  }
}

// The key keeps every byte its escapes produce: a zero byte cuts the text a reader of `k` sees,
// not the key (`bytes` counts it, and the bytes after it stand in the copy).
TEST(VoidParse, KeysKeepTheZeroBytesOfEscapes) {
  struct Row {
    int line;
    const char* text;
    // A std::string built with an explicit length, because a plain C string would stop at the
    // first zero byte and hide the bytes after it.
    std::string key;  // all `bytes` bytes of the first item's key
  };
  const Row rows[] = {
      {__LINE__, R"('abc')", "abc"},
      {__LINE__, "word", "word"},
      {__LINE__, "''", ""},
      {__LINE__, R"('ab\0cd')", std::string("ab\0cd", 5)},
      {__LINE__, R"('\x00\x01b')", std::string("\0\x1b", 2)},  // \x01b is the one byte 0x1B
      {__LINE__, R"('\000\012')", std::string("\0\n", 2)},
      {__LINE__, R"('a\8b')", std::string("a\0" "8b", 4)},
      {__LINE__, R"('\x100')", std::string("\0", 1)},  // 0x100: its low byte
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.line << ": " << r.text);
    Read read(r.text);
    // f is the first link of the root's list and x_data gives the item behind it, so a row checks
    // its first token alone.
    const VOID_ITEM* v = x_data<VOID_ITEM>(read.top()->ITEM.f);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v->k, static_cast<size_t>(v->bytes)), r.key);
    // The terminator lies just past the counted bytes, so k can still be read as a C string; for
    // the empty key that is k[0].
    EXPECT_EQ(v->k[v->bytes], '\0');
  }
}

struct StructureRow {
  int line;
  const char* text;
  const char* tree;
  // Line feeds plus one, so the empty text has 1 line and " \n\t " has 2.
  int32_t lines;
  // Lists still open at the end of the text: "((A" gives 2.
  int32_t required;
  // Closing parentheses that match no open list.
  int32_t ignored;
  // Zero when every string is closed, otherwise a line number and not a tally: in these rows it is
  // the line on which the text ends, not the one where the string opens.
  int32_t quote;
};

TEST(VoidParse, NestingListsAndErrorCounts) {
  // A word owns only the first list after it, even an empty one, so in "A () (C)" the second list
  // gets an item with an empty key. An empty list with no word before it leaves no item. A stray
  // ")" does not make up for a later missing one: "A (B)) (C" reports one of each.
  const StructureRow rows[] = {
      {__LINE__, "", "", 1, 0, 0, 0},
      {__LINE__, " \n\t ", "", 2, 0, 0, 0},
      {__LINE__, "A (B C) D", "<A>(<B> <C>) <D>", 1, 0, 0, 0},
      {__LINE__, "A\n(B)", "<A>(<B>)", 2, 0, 0, 0},
      {__LINE__, "A ()", "<A>", 1, 0, 0, 0},
      {__LINE__, "A ( )", "<A>", 1, 0, 0, 0},
      {__LINE__, "A (\n\n) B", "<A> <B>", 3, 0, 0, 0},
      {__LINE__, "()", "", 1, 0, 0, 0},
      {__LINE__, "(A B)", "<>(<A> <B>)", 1, 0, 0, 0},
      {__LINE__, "((A) B)", "<>(<>(<A>) <B>)", 1, 0, 0, 0},
      {__LINE__, "A (B) (C)", "<A>(<B>) <>(<C>)", 1, 0, 0, 0},
      {__LINE__, "A () (C)", "<A> <>(<C>)", 1, 0, 0, 0},
      {__LINE__, "A (B (C D) E)", "<A>(<B>(<C> <D>) <E>)", 1, 0, 0, 0},
      {__LINE__, "A (B", "<A>(<B>)", 1, 1, 0, 0},
      {__LINE__, "((A", "<>(<>(<A>))", 1, 2, 0, 0},
      {__LINE__, "a\nb\n) c ) d\n)", "<a> <b> <c> <d>", 4, 0, 3, 0},
      {__LINE__, "x\n'never closed\nthree\nfour\nfive", "<x> <never closed\nthree\nfour\nfive>",
       5, 0, 0, 5},
      {__LINE__, "'a' 'b\n", "<a> <b\n>", 2, 0, 0, 2},
      {__LINE__, "A (B)) (C", "<A>(<B>) <>(<C>)", 1, 1, 1, 0},
      {__LINE__, ")\n(A 'b", "<>(<A> <b>)", 2, 1, 1, 2},
      {__LINE__,
       "LR (NAME (TEST)\n TITLE('Sample grammar for parts of SQL')\n RULES (SQLS (SQLs(REPEAT))\n"
       "  SQLs (SQL ';')))",
       "<LR>(<NAME>(<TEST>) <TITLE>(<Sample grammar for parts of SQL>) "
       "<RULES>(<SQLS>(<SQLs>(<REPEAT>)) <SQLs>(<SQL> <;>)))",
       4, 0, 0, 0},
  };
  for (const StructureRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.line);
    Read read(r.text);
    const VOID_ERRORS& x = read.errors();
    EXPECT_EQ(dump(read.top()), r.tree);
    EXPECT_EQ(read.V->lines, r.lines);
    EXPECT_EQ(x.required, r.required);
    EXPECT_EQ(x.ignored, r.ignored);
    EXPECT_EQ(x.quote, r.quote);
    // The total adds the line number of an unclosed string as it is: ")\n(A 'b" has 1 required, 1
    // ignored and quote 2, which makes 4.
    EXPECT_EQ(x.count, r.required + r.ignored + r.quote);
  }
}

// A token that spans lines is numbered by the line it starts on, yet its line feeds count for what
// follows: 'x\ny' is at 1 and z at 2.
TEST(VoidParse, LineNumbers) {
  const struct {
    int line;
    const char* text;
    const char* tree;  // dump() with line numbers
  } rows[] = {
      {__LINE__, "A\n(B)", "<A>@1(<B>@2)"},
      {__LINE__, "A (\n B)", "<A>@1(<B>@2)"},
      {__LINE__, "A ( \n ) B", "<A>@1 <B>@2"},  // line feeds inside an empty list count
      {__LINE__, "( \n )\nB", "<B>@3"},
      {__LINE__, "(\n\nA)", "<>@3(<A>@3)"},  // an anonymous list: the line of its first content
      {__LINE__, "'x\ny' z", "<x\ny>@1 <z>@2"},
      {__LINE__, "A\n\n(\nB\n)\nC", "<A>@1(<B>@4) <C>@6"},
      {__LINE__, "A\n)\nB", "<A>@1 <B>@3"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.line);
    Read read(r.text);
    EXPECT_EQ(dump(read.top(), true), r.tree);
  }
}

// The first "(" at the very end of a text opens nothing visible but is still counted open.
TEST(VoidParse, ListOpenAtTheEnd) {
  Read word("A (");
  EXPECT_EQ(dump(word.top()), "<A>");
  EXPECT_EQ(word.errors().required, 1);
  // Here the nameless item stays in the tree because its list was never closed, whereas the closed
  // "()" in the table above leaves nothing.
  Read anonymous("(");
  EXPECT_EQ(dump(anonymous.top()), "<>");
  EXPECT_EQ(anonymous.errors().required, 1);
}

TEST(VoidParse, PositionsAndLinks) {
  Read read("A (B 'c'\n) (D");
  const char* s = read.V->s;
  VOID_ITEM* root = read.top();
  EXPECT_EQ(root->s, nullptr);
  EXPECT_EQ(root->e, nullptr);
  EXPECT_EQ(root->f, nullptr);
  EXPECT_STREQ(root->k, "");
  EXPECT_EQ(root->line_number, 0);
  EXPECT_EQ(root->item.u, nullptr);

  auto top = void_test::children(root);
  ASSERT_EQ(top.size(), 2u);
  VOID_ITEM* a = top[0];
  VOID_ITEM* anon = top[1];
  auto inner = void_test::children(a);
  ASSERT_EQ(inner.size(), 2u);
  VOID_ITEM* b = inner[0];
  VOID_ITEM* c = inner[1];
  VOID_ITEM* d = void_test::children(anon).at(0);

  // s and e are the first and last characters of the token, both inclusive and with the quotes:
  // 'c' runs from 5 to 7. f is the last character of the whole item, so for A it is the ")" at 9,
  // and for an item without a list it equals e. The nameless item starts at its "(" at 11 and,
  // being left open, has neither e nor f.
  const struct {
    int line;
    VOID_ITEM* v;
    VOID_ITEM* parent;
    long s, e, f;  // offsets into the copy; -1 = none
  } rows[] = {
      {__LINE__, a, root, 0, 0, 9},  {__LINE__, b, a, 3, 3, 3},         {__LINE__, c, a, 5, 7, 7},
      {__LINE__, anon, root, 11, -1, -1}, {__LINE__, d, anon, 12, 12, 12},
  };
  auto at = [s](long n) { return n < 0 ? nullptr : s + n; };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << r.line);
    EXPECT_EQ(r.v->s, at(r.s));
    EXPECT_EQ(r.v->e, at(r.e));
    EXPECT_EQ(r.v->f, at(r.f));
    // Both links lead back to their item through d, and item.u points to the ITEM list of the
    // parent; walking the tree in either direction relies on this.
    EXPECT_EQ(r.v->ITEM.d, r.v);
    EXPECT_EQ(r.v->item.d, r.v);
    EXPECT_EQ(r.v->item.u, &r.parent->ITEM);
    EXPECT_EQ(r.v->V, read.V);
  }
  EXPECT_EQ(read.errors().required, 1);
  EXPECT_EQ(read.V->ITEM.f, nullptr);
  EXPECT_EQ(read.V->INDEX.td, nullptr);

  // the read keeps its own copy of the text
  std::string text = "a ) ) 'bc";
  Read bad(text);
  EXPECT_NE(bad.V->s, text.c_str());
  // Of the two stray parentheses, at 2 and 4, the first is the one remembered.
  EXPECT_EQ(bad.errors().ignored_text, bad.V->s + 2);
  // An unclosed string is reported at the end of the text, offset 9, and not at its opening quote
  // at 6.
  EXPECT_EQ(bad.errors().quote_text, bad.V->s + text.size());
  Read good("a");
  EXPECT_EQ(good.errors().ignored_text, nullptr);
  EXPECT_EQ(good.errors().quote_text, nullptr);
}

TEST(VoidParse, CreateKeyAndStringTest) {
  Read read("w\n'q''s' (x)");
  VOID_ITEM* v = void_create(read.V);
  // A new item takes the line the read has reached, here 2 after the whole text, and belongs to no
  // list until it is linked.
  EXPECT_EQ(v->line_number, 2);
  EXPECT_EQ(v->V, read.V);
  EXPECT_EQ(v->ITEM.d, v);
  EXPECT_EQ(v->item.d, v);
  EXPECT_EQ(v->item.u, nullptr);
  EXPECT_STREQ(v->k, "");
  v->s = read.V->s + 2;  // the string 'q''s'
  v->e = read.V->s + 7;
  // The key is made from the characters s to e by the copy function passed in: the word copy keeps
  // them as they stand, the string copy drops the outer quotes and turns '' into one quote. The
  // second call replaces the key of the first.
  void_key(read.V, v, void_copy_word);
  EXPECT_STREQ(v->k, "'q''s'");
  void_key(read.V, v, void_copy_string);
  EXPECT_STREQ(v->k, "q's");

  auto items = void_test::children(read.top());
  // The item created above was never linked, so the root still has just its two children.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(void_is_string(items[0]));
  EXPECT_TRUE(void_is_string(items[1]));
  // The root has a null s, so the test for a string must cope with an item that has no text.
  EXPECT_FALSE(void_is_string(read.top()));
  EXPECT_FALSE(void_is_string(void_test::children(items[1]).at(0)));
}

// Keys longer than any fixed buffer.
TEST(VoidParse, LongTokens) {
  std::string word(100000, 'w');
  // The doubled quote sits in the middle, so unescaping has to work deep inside a long key: 70000
  // + 1 + 70000 bytes are expected.
  std::string text = word + " '" + std::string(70000, 'x') + "''" + std::string(70000, 'y') + "'";
  Read read(text);
  auto items = void_test::children(read.top());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::string(items[0]->k), word);
  EXPECT_EQ(std::string(items[1]->k), std::string(70000, 'x') + "'" + std::string(70000, 'y'));
  EXPECT_EQ(read.errors().count, 0);
}

}  // namespace
}  // namespace tavo
