// The C++ interface (tavo/tavo.hpp): tables loaded and compiled with their failures and
// messages, trees and their node views, positions checked against the text itself, error
// positions and expected symbols, and that nothing is written unless asked.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "runtime/lr_parse.h"
#include "tavo/tavo.hpp"
#include "test_files.h"
#include "test_grammars.h"

namespace {

using test_files::read_file;
using test_files::WorkDir;
using test_files::write_file;

const std::string kSums = test_grammars::sums(test_grammars::kSumsDescribe);

// The ranges work with the standard algorithms and range adaptors.
static_assert(std::forward_iterator<tavo::Children::iterator>);
static_assert(std::forward_iterator<tavo::Preorder::iterator>);
static_assert(std::ranges::forward_range<tavo::Children>);
static_assert(std::ranges::forward_range<tavo::Preorder>);

std::string example(const std::string& name) {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/" + name);
}

tavo::Table compiled(const std::string& grammar) {
  auto r = tavo::Table::compile(grammar);
  EXPECT_TRUE(r) << r.error;
  return r ? *r.table : tavo::Table::compile(kSums).table.value();
}

// "name" for a node, "name'text'" for a string node, each with "@line:column", in pre-order,
// one a line, indented by depth.
std::string dump(const tavo::Tree& tree) {
  std::string out;
  auto nodes = tree.nodes();
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    tavo::Node n = *it;
    out += std::string(static_cast<size_t>(2 * it.depth()), ' ') + std::string(n.name());
    if (n.is_string()) out += "'" + std::string(n.text()) + "'";
    out += "@" + std::to_string(n.line()) + ":" + std::to_string(n.column()) + "\n";
  }
  return out;
}

TEST(Table, LoadRefusesWhatIsNoTable) {
  WorkDir dir;
  write_file(dir / "NOT.LRS", "not a table at all");
  struct Row {
    int line;
    std::string path;
    tavo::Failure failure;
    std::string error_start;
  };
  const Row rows[] = {
      {__LINE__, dir / "MISSING.LRS", tavo::Failure::cannot_open, dir / "MISSING.LRS: cannot"},
      {__LINE__, dir.path(), tavo::Failure::cannot_open, dir.path() + ": cannot be read"},
      {__LINE__, dir / "NOT.LRS", tavo::Failure::invalid_table,
       dir / "NOT.LRS: not a valid compiled grammar: "},
      {__LINE__, std::string("A\0B", 3), tavo::Failure::invalid_input, "the table file name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    auto r = tavo::Table::load(row.path);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.table.has_value());
    EXPECT_EQ(r.failure, row.failure);
    EXPECT_EQ(r.error.substr(0, row.error_start.size()), row.error_start) << r.error;
  }
}

// Compiled in memory: no file at all, not even the listing that severe errors would write.
TEST(Table, CompileInMemoryWritesNothing) {
  WorkDir dir;
  auto good = tavo::Table::compile(kSums + "\n");
  ASSERT_TRUE(good) << good.error;
  EXPECT_EQ(good.failure, tavo::Failure::none);
  EXPECT_EQ(good.table->name(), "SUMS");
  EXPECT_EQ(good.table->title(), "Sums of decimal numbers");
  auto bad = tavo::Table::compile("LR (NAME (BAD) TITLE ('t') RULES (S (A)) PRINT STRUCT CODE)");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.failure, tavo::Failure::grammar_errors);
  EXPECT_NE(bad.error.find("BAD has 1 severe error; the first: Undefined non terminal 'A'"),
            std::string::npos)
      << bad.error;
  (void)good.table->parse("1+x;");  // a failed parse writes no report either
  EXPECT_TRUE(test_files::dir_names(dir.path()).empty());
}

// The messages as the listing shows them: number, line (0 for a global one), text.
TEST(Table, CompileMessages) {
  struct Row {
    int line;
    std::string grammar;
    bool ok;
    std::vector<std::string> messages;  // "number line text"
  };
  const Row rows[] = {
      {__LINE__, kSums, true, {}},
      {__LINE__,
       "LR (RULES (S (A)\nA ('a')\nB ('b')))",
       true,
       {"101 0 TITLE missing", "102 3 Unused non terminal 'B'"}},
      {__LINE__,
       "LR (TITLE ('t') RULES (S (A)\n\nC ('c')))",
       false,
       {"13 1 Undefined non terminal 'A'"}},
      {__LINE__,
       "* comment line (\nLR (TITLE ('t') RULES (S ('s'))",
       false,
       {"1 2 1 closing parentheses required in grammar source"}},
      {__LINE__, "LR (TITLE ('t'))", false, {"5 0 RULES missing"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    auto r = tavo::Table::compile(row.grammar);
    EXPECT_EQ(static_cast<bool>(r), row.ok) << r.error;
    std::vector<std::string> got;
    for (const tavo::Message& m : r.messages) {
      got.push_back(std::to_string(m.number) + " " + std::to_string(m.line) + " " + m.text);
      EXPECT_EQ(m.severe(), m.number < 100);
    }
    EXPECT_EQ(got, row.messages);
  }
  auto nul = tavo::Table::compile(std::string("LR (\0)", 6));
  EXPECT_EQ(nul.failure, tavo::Failure::invalid_input);
  EXPECT_EQ(nul.error, "the grammar text holds a NUL byte at offset 4");
}

// 0112: a character that SKIP skips can never begin a string. Only the first character of a
// string is met after a skip (through substrings too); an opening of several characters hides
// only a terminal that begins with all of them; NOT terminals and the built-in skipping are not
// checked.
TEST(Table, SkipThatHidesTheFirstCharacterOfATerminal) {
  struct Row {
    int line;
    std::string skip;
    std::string rules;  // the rules after S (T (REPEAT))
    std::vector<std::string> messages;  // the 0112 messages, "line text"
  };
  const Row rows[] = {
      {__LINE__, "SKIP (' +')", "T (PLUS)\nPLUS ('+')",
       {"3 SKIP white space '+' hides the first character of terminal '+'"}},
      {__LINE__, "SKIP (' ' ';' ('\\n'))", "T 'a' (END)\n'b' (WORD)\nEND (';')\nWORD ('w')",
       {"4 SKIP comment opening ';' hides the first character of terminal ';'"}},
      {__LINE__, "SKIP (' ' '//' ('\\n'))", "T (A)\nA ('/')", {}},
      {__LINE__, "SKIP (' ' '//' ('\\n'))", "T (A)\nA ('//x')",
       {"3 SKIP comment opening '//' hides the first character of terminal '//x'"}},
      {__LINE__, "SKIP (' ')", "T (A)\nA (' ;' (NOT))", {}},
      {__LINE__, "SKIP ('\\t0')", "T (N)\nN (D (REPEAT))\nD ('01' (CHOICE))",
       {"4 SKIP white space '0' hides the first character of terminal '01'"}},
      {__LINE__, "SKIP (' +')", "T (A)\nA ('a+b')", {}},
      {__LINE__, "SKIP ('\\tA')", "T (A)\nA ('a' (MIXED))",
       {"3 SKIP white space 'A' hides the first character of terminal 'a'"}},
      {__LINE__, "SKIP ('\\n ')", "T (EOL)\nEOL ('\\n')",
       {"3 SKIP white space '\\n' hides the first character of terminal '\\n'"}},
      {__LINE__, "", "T (A)\nA (' x')", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    auto r = tavo::Table::compile("LR (NAME (H) TITLE ('t') RULES (S (T (REPEAT))\n" + row.rules +
                                  ")\n " + row.skip + ")");
    EXPECT_TRUE(r) << r.error;
    std::vector<std::string> got;
    for (const tavo::Message& m : r.messages) {
      EXPECT_FALSE(m.severe()) << m.text;
      if (m.number == 112) got.push_back(std::to_string(m.line) + " " + m.text);
    }
    EXPECT_EQ(got, row.messages);
  }
}

// Asked to, the compile writes what the grammar names, and the saved table loads and parses
// as the one in memory.
TEST(Table, CompileWithFilesAndLoad) {
  WorkDir dir;
  tavo::CompileOptions files;
  files.write_files = true;
  auto r = tavo::Table::compile(test_grammars::sums(" PRINT\n"), files);
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(test_files::dir_names(dir.path()), (std::set<std::string>{"SUMS.LR", "SUMS.LRS"}));
  auto loaded = tavo::Table::load("SUMS.LRS");
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.table->name(), "SUMS");
  EXPECT_TRUE(loaded.messages.empty());
  const std::string text = "1+22;\n;/* c */333;";
  EXPECT_EQ(dump(loaded.table->parse(text)), dump(r.table->parse(text)));
  ASSERT_EQ(loaded.table->symbols(), 7);
  EXPECT_EQ(loaded.table->symbol(0), "DIGIT");
  EXPECT_EQ(loaded.table->symbol(6), "SUMS");
  EXPECT_EQ(loaded.table->symbol(7), "");
  EXPECT_EQ(loaded.table->symbol(-1), "");
}

// For every example grammar, the table compiled in memory parses its texts as the table saved
// and loaded again (the loader prepares the table and chooses its white-space skipper).
TEST(Table, CompiledInMemoryParsesAsLoaded) {
  struct Row {
    int line;
    std::string grammar;
    std::vector<std::string> texts;
  };
  const Row rows[] = {
      {__LINE__, "SUMS.GR", {"NUMS.TXT"}},
      {__LINE__, "CALC.GR", {"CALC.TXT", "CALC_ERR.TXT"}},
      {__LINE__, "JSON.GR", {"JSON.TXT"}},
      {__LINE__, "INI.GR", {"INI.TXT", "INI_ERR.TXT"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    WorkDir dir;
    auto memory = tavo::Table::compile(example(row.grammar));
    ASSERT_TRUE(memory) << memory.error;
    tavo::CompileOptions files;
    files.write_files = true;
    auto saved = tavo::Table::compile(example(row.grammar), files);
    ASSERT_TRUE(saved) << saved.error;
    std::string table = std::string(saved.table->name()) + ".LRS";
    auto loaded = tavo::Table::load(table);
    ASSERT_TRUE(loaded) << loaded.error;
    for (const std::string& t : row.texts) {
      std::string text = example(t);
      tavo::Tree a = memory.table->parse(text);
      tavo::Tree b = loaded.table->parse(text);
      EXPECT_EQ(a.ok(), t.find("_ERR") == std::string::npos) << t;
      EXPECT_EQ(dump(a), dump(b)) << t;
      EXPECT_EQ(a.error().offset, b.error().offset) << t;
      EXPECT_EQ(a.error().expected, b.error().expected) << t;
    }
  }
}

TEST(Tree, NodesAndRanges) {
  tavo::Table table = compiled(kSums);
  tavo::Tree tree = table.parse("12+3;\n ;");
  ASSERT_TRUE(tree.ok());
  EXPECT_EQ(tree.text(), "12+3;\n ;");
  EXPECT_EQ(dump(tree),
            "SUMS@1:1\n"
            "  SUM@1:1\n"
            "    plain@1:1\n"
            "      NUMBER'12'@1:1\n"
            "      PLUS_TERM@1:3\n"
            "        PLUS_TERM@1:3\n"
            "          PLUS'+'@1:3\n"
            "          NUMBER'3'@1:4\n"
            "      END';'@1:5\n"
            "    empty@2:2\n"
            "      END';'@2:2\n");
  tavo::Node root = tree.root();
  EXPECT_EQ(root.name(), "SUMS");
  EXPECT_EQ(root.symbol(), "SUMS");
  EXPECT_EQ(root.symbol_id(), 6);
  EXPECT_FALSE(root.parent());
  EXPECT_FALSE(root.is_string());
  EXPECT_EQ(root.text(), "");
  // The list node of the repetition is named after the non terminal, its items after rules.
  std::vector<std::string> names;
  tavo::Node list = root.first_child();
  for (tavo::Node item : list.children()) {
    names.emplace_back(item.name());
    EXPECT_EQ(item.symbol(), "SUM");
    EXPECT_EQ(item.parent(), list);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"plain", "empty"}));
  EXPECT_TRUE(list.first_child().first_child().first_child().children().empty());
  // The pre-order range is the engine's node vector with the root in front.
  tavo::LR_P* p = tree.raw();
  tavo::XV* v = tavo::lr_linearize_tree(p);
  size_t i = 0;
  for (tavo::Node n : tree.nodes()) {
    EXPECT_EQ(n.raw(), i == 0 ? p->parse_tree : static_cast<tavo::LR_PT*>(v->d[i - 1])) << i;
    ++i;
  }
  EXPECT_EQ(i, static_cast<size_t>(v->count) + 1);
  EXPECT_EQ(tree.size(), static_cast<size_t>(p->pts));
  // A subtree's own range stops at its end.
  size_t sub = 0;
  for (tavo::Node n : list.first_child().preorder()) {
    (void)n;
    ++sub;
  }
  EXPECT_EQ(sub, 7u);
  EXPECT_EQ(std::ranges::distance(tree.nodes()), static_cast<std::ptrdiff_t>(i));
  auto strings = tree.nodes() | std::views::filter([](tavo::Node n) { return n.is_string(); });
  EXPECT_EQ(std::ranges::distance(strings), 5);
  // A null node answers with empty values.
  tavo::Node none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.name(), "");
  EXPECT_EQ(none.symbol_id(), -1);
  EXPECT_EQ(none.line(), 0);
  EXPECT_FALSE(none.first_child());
  EXPECT_TRUE(none.children().empty());
  EXPECT_EQ(none.preorder().begin(), none.preorder().end());
}

// The tree keeps the table it was parsed with, and a moved tree keeps its nodes.
TEST(Tree, OutlivesItsTableAndMoves) {
  std::vector<tavo::Tree> trees;
  {
    tavo::Table table = compiled(kSums);
    trees.push_back(table.parse("1;"));
    trees.push_back(table.parse("2;"));
  }
  tavo::Tree moved = std::move(trees[1]);
  trees.clear();
  EXPECT_EQ(dump(moved),
            "SUMS@1:1\n  SUM@1:1\n    plain@1:1\n      NUMBER'2'@1:1\n      END';'@1:2\n");
}

struct ErrorRow {
  int line;
  std::string text;
  int64_t err_line, err_column;
  size_t offset;
  std::vector<std::string_view> expected;
  std::string characters;
};

TEST(Tree, Errors) {
  WorkDir dir;
  tavo::Table table = compiled(kSums);
  const ErrorRow rows[] = {
      {__LINE__, "1+x;", 1, 3, 2, {"DIGIT", "NUMBER"}, "0123456789"},
      {__LINE__, "1;\n 22+;", 2, 5, 7, {"DIGIT", "NUMBER"}, "0123456789"},
      {__LINE__, "1;\n\n1", 3, 2, 5, {"END", "PLUS", "PLUS_TERM"}, "+;"},
      {__LINE__, "", 1, 1, 0, {"DIGIT", "END", "NUMBER", "SUM", "SUMS"}, "0123456789;"},
      {__LINE__, std::string("1;\0", 3), 1, 3, 2, {"DIGIT", "END", "NUMBER", "SUM"}, "0123456789;"},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Tree tree = table.parse(row.text);
    ASSERT_FALSE(tree.ok());
    EXPECT_FALSE(tree.root());
    EXPECT_EQ(tree.nodes().begin(), tree.nodes().end());
    const tavo::ParseError& e = tree.error();
    EXPECT_EQ(e.line, row.err_line);
    EXPECT_EQ(e.column, row.err_column);
    EXPECT_EQ(e.offset, row.offset);
    EXPECT_EQ(e.expected, row.expected);
    EXPECT_EQ(e.characters, row.characters);
    EXPECT_EQ(e.fault, "");
  }
  EXPECT_TRUE(test_files::dir_names(dir.path()).empty());
  EXPECT_EQ(table.parse("1;").error().line, 0);
}

// A start symbol listed in EMPTY: the empty text, and one of white space and comments only, are
// trees of the root alone.
TEST(Tree, EmptyTextsOfAnEmptyStartSymbol) {
  WorkDir dir;
  tavo::Table table = compiled(
      "LR (NAME (L) TITLE ('t') RULES (LIST (ITEM (REPEAT)) ITEM ('x')) EMPTY (LIST))");
  struct Row {
    int line;
    std::string text;
    size_t nodes;
  };
  const Row rows[] = {
      {__LINE__, "", 1},
      {__LINE__, "  /* none */\n\n", 1},
      {__LINE__, "x x", 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Tree tree = table.parse(row.text);
    ASSERT_TRUE(tree.ok());
    EXPECT_EQ(tree.root().name(), "LIST");
    EXPECT_EQ(tree.size(), row.nodes);
  }
  EXPECT_FALSE(table.parse("x y").ok());
}

// The three ways in: a copy of a view, the caller's string in place, a file read into the tree
// (as the program reads a text: a carriage return before a line feed is dropped). Each gives
// the same tree.
TEST(Tree, ParsedInPlaceAndFromFile) {
  WorkDir dir;
  tavo::Table table = compiled(kSums);
  const std::string text = "1;\n 22+3;";
  const std::string want = dump(table.parse(text));
  tavo::Tree copied = table.parse(text);
  EXPECT_NE(copied.text().data(), text.data());
  tavo::Tree in_place = table.parse_in_place(text);
  EXPECT_EQ(in_place.text().data(), text.data());
  EXPECT_EQ(dump(in_place), want);
  write_file(dir / "t.txt", "1;\r\n 22+3;");
  std::optional<tavo::Tree> read = table.parse_file(dir / "t.txt");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->text(), text);
  EXPECT_EQ(dump(*read), want);
  write_file(dir / "bad.txt", "1;\n2+;");
  std::optional<tavo::Tree> bad = table.parse_file(dir / "bad.txt");
  ASSERT_TRUE(bad.has_value());
  EXPECT_FALSE(bad->ok());
  EXPECT_EQ(bad->error().line, 2);
  EXPECT_EQ(bad->error().column, 3);
  EXPECT_FALSE(table.parse_file(dir / "missing.txt").has_value());
  EXPECT_FALSE(table.parse_file(dir.path()).has_value());  // a directory
  EXPECT_FALSE(table.parse_file(std::string("t.txt\0x", 7)).has_value());
}

// A library parse is the plain parse: the failure recorded once, no report file named, and the
// sorted string tree T left for those who ask for it (lr_parse_strings).
TEST(Tree, PlainParse) {
  tavo::Table table = compiled(kSums);
  tavo::Tree bad = table.parse("1+;");
  EXPECT_EQ(bad.raw()->errors, 1);
  EXPECT_EQ(bad.raw()->error, nullptr);
  tavo::Tree good = table.parse("12+3;12;");
  tavo::LR_P* p = good.raw();
  EXPECT_EQ(p->parse, nullptr);
  EXPECT_EQ(tavo::x_tree_count(&p->T), 0);
  tavo::lr_parse_strings(p);
  EXPECT_EQ(tavo::x_tree_count(&p->T), 4);  // "12", "+", "3" and ";"
}

// The one-line message and its parts: the place after the skipped white space, the items as
// the grammar's author names them, what was found, and the note of an unfinished string.
TEST(Tree, ErrorMessage) {
  tavo::Table json = compiled(example("JSON.GR"));
  tavo::Tree tree = json.parse("[1 \n \"a\"]");
  ASSERT_FALSE(tree.ok());
  const tavo::ParseError& e = tree.error();
  EXPECT_EQ(e.line, 1);  // where the parse stopped: after the number
  EXPECT_EQ(e.column, 3);
  EXPECT_EQ(e.place.line, 2);  // the character that does not fit
  EXPECT_EQ(e.place.column, 2);
  EXPECT_EQ(e.place_offset, 5u);
  EXPECT_EQ(e.items, (std::vector<std::string>{"','", "']'"}));
  EXPECT_EQ(e.found, "'\"'");
  EXPECT_EQ(e.found_char, '"');
  EXPECT_EQ(e.message(), "2:2: error: expected ',' or ']', found '\"'");
  EXPECT_EQ(e.message("in.json"), "in.json:2:2: error: expected ',' or ']', found '\"'");
  EXPECT_EQ(e.note(), "");
  EXPECT_EQ(e.began.line, 0);

  tavo::Tree open = json.parse("{\"a\": \"b\xe2");
  const tavo::ParseError& o = open.error();
  EXPECT_EQ(o.found, "end of text");
  EXPECT_EQ(o.found_char, -1);
  EXPECT_EQ(o.place_offset, 9u);
  EXPECT_EQ(o.began.line, 1);
  EXPECT_EQ(o.began.column, 7);
  EXPECT_EQ(o.began_what, "string");
  EXPECT_EQ(o.note("x"), "x:1:7: note: the string began here");

  EXPECT_EQ(json.parse("{}").error().message(), "");
}

// Asked to, a tree writes the report the program would write.
TEST(Tree, WriteReport) {
  WorkDir dir;
  tavo::Table table = compiled(kSums);
  tavo::Tree good = table.parse("1;");
  ASSERT_TRUE(good.write_report(dir / "good.PRS"));
  EXPECT_EQ(read_file(dir / "good.PRS").substr(0, 30), "Grammar SUMS on input:\n\n1;\nSUM");
  tavo::Tree bad = table.parse("1+;");
  ASSERT_TRUE(bad.write_report(dir / "bad.ERR"));
  EXPECT_EQ(read_file(dir / "bad.ERR").substr(0, 20), "Text____\n1+;\n  !\n\n\nN");
  EXPECT_FALSE(bad.write_report(dir / "missing/dir/bad.ERR"));
}

// The stack entries' copies of the text are 219 bytes long; with UTF-8 drawings (--utf8) a copy
// ends before a character that the cut would split, so the report stays valid UTF-8, and bytes
// that are not UTF-8 are cut as they come. Without it the copy is the 219 bytes, as ever.
TEST(Tree, ErrorReportTextCopiesKeepUtf8CharactersWhole) {
  WorkDir dir;
  tavo::Table table = compiled("LR (NAME (U) TITLE ('t') RULES (S (X (REPEAT)) X ('x')))");
  const std::string xs(218, 'x');
  struct Row {
    int line;
    std::string tail;  // after the 218 x
    int box;
    std::string copy;  // the bottom entry's copy after the 218 x
  };
  const Row rows[] = {
      {__LINE__, "\xc3\xa9!", 1, ""},            // U+00E9 split after its first byte
      {__LINE__, "\xc3\xa9!", 0, "\xc3"},        // as ever without --utf8
      {__LINE__, "\xe2\x94\x80!", 1, ""},        // U+2500
      {__LINE__, "\xf0\x9f\x98\x80", 1, ""},    // U+1F600
      {__LINE__, "!\xc3\xa9", 1, "!"},            // the cut falls between characters
      {__LINE__, "\xc3!", 1, "\xc3"},             // no character: cut as it comes
      {__LINE__, "\xa9\xa9!", 1, "\xa9"},        // stray continuation bytes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Tree bad = table.parse(xs + row.tail);
    ASSERT_FALSE(bad.ok());
    bad.raw()->box = row.box;
    ASSERT_TRUE(bad.write_report(dir / "U.ERR"));
    const std::string report = read_file(dir / "U.ERR");
    const std::string entry = "\n   Text: " + xs + row.copy + "\n";
    EXPECT_NE(report.find(entry), std::string::npos) << report;
  }
}

// --- Positions against the text ---

// Where every string node starts, found in the text itself: the strings follow each other in
// pre-order, separated by white space and comments only.
struct Oracle {
  const std::string& text;
  size_t at = 0;
  size_t skip(size_t i) const {
    for (;;) {
      if (i + 1 < text.size() && text[i] == '/' && text[i + 1] == '*') {
        size_t end = text.find("*/", i + 2);
        i = end == std::string::npos ? text.size() : end + 2;
      } else if (i < text.size() &&
                 ((text[i] >= 8 && text[i] <= 13) || text[i] == 26 || text[i] == 32)) {
        ++i;
      } else {
        return i;
      }
    }
  }
  std::string where(size_t offset) const {
    int64_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return std::to_string(line) + ":" + std::to_string(column);
  }
};

std::string pos(const tavo::Node& n) {
  tavo::Position q = n.position();
  EXPECT_EQ(q.line, n.line());
  EXPECT_EQ(q.column, n.column());
  return std::to_string(q.line) + ":" + std::to_string(q.column);
}

// Every string node at the place the text has it; every other node at its first string, or,
// without strings, where the next string begins (at the end of the text when none follows).
void expect_positions(const tavo::Tree& tree, const std::string& text) {
  ASSERT_TRUE(tree.ok()) << text;
  Oracle o{text};
  std::vector<std::pair<tavo::Node, std::string>> expected;  // nodes before their first string
  std::vector<tavo::Node> open;
  for (tavo::Node n : tree.nodes()) {
    if (!n.is_string()) {
      open.push_back(n);
      continue;
    }
    size_t at = o.skip(o.at);
    ASSERT_EQ(text.compare(at, n.text().size(), n.text()), 0) << "string " << n.text();
    EXPECT_EQ(pos(n), o.where(at)) << "string " << n.text();
    for (tavo::Node w : open) EXPECT_EQ(pos(w), o.where(at)) << w.name();
    open.clear();
    o.at = at + n.text().size();
  }
  for (tavo::Node w : open) EXPECT_EQ(pos(w), o.where(text.size())) << w.name();
}

TEST(Positions, JsonTextsAgreeWithTheText) {
  tavo::Table table = compiled(example("JSON.GR"));
  const std::string texts[] = {
      example("JSON.TXT"),
      "[1,2,\n  3]",
      "  /* lead\n comment */ {\"a\":\n\n   [true, /* x */ false,null]}",
      "{\"multi\nline\r\nstring\": \"x\"  ,  \"b\": -1.5e+3}\n\n",
      "\r\n[\r\n\t\"tab\"\r\n]\r\n",
      "{}",
      "[[[[[[]]]]]]",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    expect_positions(table.parse(text), text);
  }
}

TEST(Positions, Sums) {
  tavo::Table table = compiled(kSums);
  const std::string texts[] = {"1;", "\n\n  12 + 3 ;\n;\n\t4;", "/*\n*/1+2+3;;;"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    expect_positions(table.parse(text), text);
  }
}

// note [exact positions]: for a text longer than INT32_MAX bytes the strings are found in the
// text itself. On any text that walk gives the places the counters give, for the built-in
// skipping and for a SKIP section with comments; with a node's counters stuck at INT32_MAX, as
// a gap beyond them leaves them, only the walk over the text is still right.
TEST(Positions, FoundInTheTextAsFromTheCounters) {
  struct Row {
    int line;
    std::string grammar, text;
  };
  const Row rows[] = {
      {__LINE__, example("JSON.GR"), example("JSON.TXT")},
      {__LINE__, example("INI.GR"), example("INI.TXT")},
      {__LINE__, kSums, "\n\n  12 + 3 ;\n/* two\nlines */;\n\t4;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Table table = compiled(row.grammar);
    tavo::Tree tree = table.parse(row.text);
    ASSERT_TRUE(tree.ok());
    tavo::LR_PLACE counted = tavo::lr_place_start(tree.raw());
    EXPECT_FALSE(counted.exact);
    tavo::LR_PLACE found = counted;
    found.exact = true;
    int strings = 0;
    for (tavo::Node n : tree.nodes()) {
      if (!n.is_string()) continue;
      ++strings;
      tavo::LR_POS a = tavo::lr_place_string(&counted, n.raw());
      tavo::LR_POS b = tavo::lr_place_string(&found, n.raw());
      EXPECT_EQ(a.line, b.line) << n.text();
      EXPECT_EQ(a.column, b.column) << n.text();
    }
    EXPECT_TRUE(found.exact);  // every string was where the skip ended
    EXPECT_GT(strings, 3);
  }
  tavo::Table sums = compiled(kSums);
  tavo::Tree tree = sums.parse("1;\n\n\n  2;");
  ASSERT_TRUE(tree.ok());
  tavo::LR_PT* two = nullptr;
  for (tavo::Node n : tree.nodes()) {
    if (n.text() == "2") two = n.raw();
  }
  ASSERT_NE(two, nullptr);
  two->lines = INT32_MAX;  // what a skip of more line feeds leaves behind
  std::vector<std::string> seen;
  for (bool exact : {false, true}) {
    tavo::LR_PLACE w = tavo::lr_place_start(tree.raw());
    w.exact = exact;
    tavo::LR_POS q{};
    for (tavo::Node n : tree.nodes()) {
      if (n.is_string()) q = tavo::lr_place_string(&w, n.raw());
      if (n.raw() == two) break;
    }
    seen.push_back(std::to_string(q.line) + ":" + std::to_string(q.column));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(int64_t{INT32_MAX} + 1) + ":3", "4:3"}));
}

}  // namespace
