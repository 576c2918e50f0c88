// COLLAPSE in the C++ interface: the views (root, children, parent, siblings, pre-order with its
// depth, positions) pass over the collapsing nodes, the tree itself and its report keep every
// node, a table loaded from its file collapses as the compiled one does, and the section's
// messages.
#include <gtest/gtest.h>

#include "test_grammars.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "table/lr2.h"
#include "runtime/lr_parse.h"
#include "tavo/tavo.hpp"
#include "test_files.h"

namespace {

using test_files::read_file;
using test_files::WorkDir;

using test_grammars::levels;
const std::string kCollapse = "COLLAPSE (EXPR SUM TERM FACTOR)\n";

// Items of words and ignored notes: a repeated non terminal and IGNORE against COLLAPSE.
const char kItems[] =
    "LR (NAME (I) TITLE ('items') RULES\n"
    " (PROG (ITEM (REPEAT))\n"
    "  ITEM 'word' (WORD)\n"
    "       'note' (NOTE (IGNORE))\n"
    "  NOTE (TAG)\n"
    "  TAG ('#')\n"
    "  WORD (LETTER (REPEAT))\n"
    "  LETTER ('abc' (CHOICE))\n"
    " )\n"
    " STRING (WORD)\n"
    " COLLAPSE (PROG ITEM NOTE)\n"
    ")\n";

tavo::Table compiled(const std::string& grammar) {
  auto r = tavo::Table::compile(grammar);
  EXPECT_TRUE(r) << r.error;
  return r ? *r.table : tavo::Table::compile(levels("")).table.value();
}

// "name" or "name'text'", "@line:column", a "!" for an ignored node, in pre-order, indented by
// the iterator's depth.
std::string dump(const tavo::Tree& tree) {
  std::string out;
  auto nodes = tree.nodes();
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    tavo::Node n = *it;
    out += std::string(static_cast<size_t>(2 * it.depth()), ' ') + std::string(n.name());
    if (n.is_string()) out += "'" + std::string(n.text()) + "'";
    if (n.ignored()) out += "!";
    out += "@" + std::to_string(n.line()) + ":" + std::to_string(n.column()) + "\n";
  }
  return out;
}

// The views agree with each other: the pre-order is the walk over children(), first_child()
// and next_sibling() give the children, parent() leads back, and no node shown collapses.
void expect_consistent(const tavo::Tree& tree) {
  std::vector<tavo::Node> walked;
  std::vector<tavo::Node> todo{tree.root()};
  while (!todo.empty()) {
    tavo::Node n = todo.back();
    todo.pop_back();
    walked.push_back(n);
    EXPECT_FALSE(tavo::lr_pt_collapses(n.raw())) << n.name();
    std::vector<tavo::Node> kids;
    for (tavo::Node c : n.children()) {
      EXPECT_EQ(c.parent(), n) << c.name();
      kids.push_back(c);
    }
    tavo::Node c = n.first_child();
    for (size_t i = 0; i < kids.size(); ++i, c = c.next_sibling()) EXPECT_EQ(c, kids[i]);
    EXPECT_FALSE(c);
    for (size_t i = kids.size(); i-- > 0;) todo.push_back(kids[i]);
  }
  std::vector<tavo::Node> pre(tree.nodes().begin(), tree.nodes().end());
  EXPECT_EQ(pre, walked);
  EXPECT_FALSE(tree.root().parent());
  EXPECT_FALSE(tree.root().next_sibling());
}

TEST(Collapse, ViewsPassOverSingleChildNodes) {
  tavo::Table full = compiled(levels(""));
  tavo::Table table = compiled(levels(kCollapse));
  const std::string text = "1+2*3";
  tavo::Tree tree = table.parse(text);
  ASSERT_TRUE(tree.ok());
  // The lists of MORE and TIMES_F keep their one item; 'group' keeps its three children.
  EXPECT_EQ(dump(tree),
            "SUM@1:1\n"
            "  NUMBER'1'@1:1\n"
            "  MORE@1:2\n"
            "    MORE@1:2\n"
            "      PLUS'+'@1:2\n"
            "      TERM@1:3\n"
            "        NUMBER'2'@1:3\n"
            "        TIMES_F@1:4\n"
            "          TIMES_F@1:4\n"
            "            TIMES'*'@1:4\n"
            "            NUMBER'3'@1:5\n");
  expect_consistent(tree);
  // The tree itself is the whole tree: the same nodes as without COLLAPSE, and the same report.
  tavo::Tree whole = full.parse(text);
  EXPECT_EQ(tree.size(), whole.size());
  EXPECT_EQ(tree.raw()->parse_tree->rc->nt->name, std::string("EXPR"));
  WorkDir dir;
  ASSERT_TRUE(tree.write_report(dir / "A.PRS"));
  ASSERT_TRUE(whole.write_report(dir / "B.PRS"));
  EXPECT_EQ(read_file(dir / "A.PRS"), read_file(dir / "B.PRS"));

  struct Row {
    int line;
    std::string text;
    std::string dump;
  };
  const Row rows[] = {
      // The root collapses down to the one string of the text.
      {__LINE__, " 7", "NUMBER'7'@1:2\n"},
      {__LINE__, "(4)",
       "group@1:1\n"
       "  OPEN'('@1:1\n"
       "  NUMBER'4'@1:2\n"
       "  CLOSE')'@1:3\n"},
      {__LINE__, "(4)*\n(5+6)",
       "TERM@1:1\n"
       "  group@1:1\n"
       "    OPEN'('@1:1\n"
       "    NUMBER'4'@1:2\n"
       "    CLOSE')'@1:3\n"
       "  TIMES_F@1:4\n"
       "    TIMES_F@1:4\n"
       "      TIMES'*'@1:4\n"
       "      group@2:1\n"
       "        OPEN'('@2:1\n"
       "        SUM@2:2\n"
       "          NUMBER'5'@2:2\n"
       "          MORE@2:3\n"
       "            MORE@2:3\n"
       "              PLUS'+'@2:3\n"
       "              NUMBER'6'@2:4\n"
       "        CLOSE')'@2:5\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    tavo::Tree t = table.parse(row.text);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(dump(t), row.dump);
    expect_consistent(t);
  }
  // A subtree's own range and a node's parent pass over collapsed nodes as well.
  tavo::Tree t = table.parse("(4)*\n(5+6)");
  tavo::Node times = *std::next(t.root().children().begin());
  tavo::Node group = times.first_child().first_child().next_sibling();
  EXPECT_EQ(group.name(), "group");
  EXPECT_EQ(group.parent().parent(), times);
  std::vector<std::string> names;
  auto sub = group.preorder();
  for (auto it = sub.begin(); it != sub.end(); ++it) {
    names.push_back(std::string(it.depth(), '.') + std::string((*it).name()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"group", ".OPEN", ".SUM", "..NUMBER", "..MORE",
                                             "...MORE", "....PLUS", "....NUMBER", ".CLOSE"}));
}

// Fifteen precedence levels: a number sits under fifteen single-child nodes of the whole tree,
// and is the root of the collapsed one; an operator of the lowest level keeps its level's node.
TEST(Collapse, FifteenLevels) {
  const char ops[] = "|&=<>+-*/%^~!?@";
  std::string rules, names;
  for (int i = 0; i < 15; ++i) {
    const std::string l = "L" + std::to_string(i);
    const std::string next = i + 1 < 15 ? "L" + std::to_string(i + 1) : "ATOM";
    rules += "  " + l + " (" + next + " M" + std::to_string(i) + " (ZERO))\n";
    rules += "  M" + std::to_string(i) + " (O" + std::to_string(i) + " " + next + ")\n";
    rules += "  O" + std::to_string(i) + " ('" + ops[i] + "')\n";
    names += " " + l;
  }
  const std::string grammar = "LR (NAME (P) TITLE ('levels') RULES\n (" + rules.substr(2) +
                              "  ATOM ('0123456789' (CHOICE))\n )\n";
  tavo::Table full = compiled(grammar + ")\n");
  tavo::Table table = compiled(grammar + " COLLAPSE (" + names + ")\n)\n");
  tavo::Tree whole = full.parse("7");
  ASSERT_TRUE(whole.ok());
  int64_t depth = 0;
  for (auto it = whole.nodes().begin(); it != whole.nodes().end(); ++it) depth = it.depth();
  EXPECT_EQ(depth, 15);  // the string node ATOM lies under L0 ... L14
  EXPECT_EQ(dump(table.parse("7")), "ATOM'7'@1:1\n");
  EXPECT_EQ(dump(table.parse("1|2")),
            "L0@1:1\n"
            "  ATOM'1'@1:1\n"
            "  M0@1:2\n"
            "    M0@1:2\n"
            "      O0'|'@1:2\n"
            "      ATOM'2'@1:3\n");
  tavo::Tree t = table.parse("1|2@3");
  ASSERT_TRUE(t.ok());
  expect_consistent(t);
}

// A list node keeps its single item; an item collapses into its one child unless that child is
// IGNOREd; an IGNOREd node never collapses, so it stays ignored.
TEST(Collapse, ListsAndIgnoredNodesStay) {
  tavo::Table table = compiled(kItems);
  EXPECT_EQ(dump(table.parse("ab")),
            "ITEM@1:1\n"
            "  WORD'ab'@1:1\n");
  tavo::Tree t = table.parse("a #");
  EXPECT_EQ(dump(t),
            "ITEM@1:1\n"
            "  WORD'a'@1:1\n"
            "  note@1:3\n"
            "    NOTE!@1:3\n"
            "      TAG'#'@1:3\n");
  expect_consistent(t);
}

// The bit travels in the table file: a loaded table shows the same trees as the compiled one;
// it is set on every component of a named non terminal (the start rule's too) and nowhere else.
TEST(Collapse, TableFileCarriesIt) {
  WorkDir dir;
  tavo::CompileOptions options;
  options.write_files = true;
  auto compiled_result = tavo::Table::compile(levels(kCollapse), options);
  ASSERT_TRUE(compiled_result) << compiled_result.error;
  auto loaded = tavo::Table::load(dir / "E.LRS");
  ASSERT_TRUE(loaded) << loaded.error;
  for (const char* text : {"1+2*3", "(4)*\n(5+6)", "7"}) {
    EXPECT_EQ(dump(loaded.table->parse(text)), dump(compiled_result.table->parse(text))) << text;
  }
  const std::set<std::string> named{"EXPR", "SUM", "TERM", "FACTOR"};
  const tavo::LR2* t = loaded.table->raw();
  int32_t set = 0;
  for (int32_t i = 0; i < t->RCs; ++i) {
    const tavo::LR2_RC& rc = t->RC[i];
    const bool want = rc.nt != nullptr && named.count(rc.nt->name) != 0;
    EXPECT_EQ(rc.collapse != 0, want) << i;
    set += rc.collapse;
  }
  EXPECT_GT(set, 4);
  tavo::Table plain_table = compiled(levels(""));
  const tavo::LR2* plain = plain_table.raw();
  for (int32_t i = 0; i < plain->RCs; ++i) EXPECT_EQ(plain->RC[i].collapse, 0u) << i;
}

// Every way to a tree shows the collapsed views, a table without COLLAPSE none: the views skip
// their tests per node when no component of the table collapses, so each path must say so.
TEST(Collapse, EveryParsePathCollapses) {
  WorkDir dir;
  const std::string text = "(4)*\n(5+6)";
  const std::string file = dir / "in.txt";
  test_files::write_file(file, text);
  tavo::Table table = compiled(levels(kCollapse));
  tavo::Table plain = compiled(levels(""));
  const std::string want = dump(table.parse(text));
  ASSERT_EQ(want.rfind("TERM@1:1\n", 0), 0u) << want;
  auto image = tavo::Table::from_image(table.image());
  ASSERT_TRUE(image) << image.error;
  tavo::ParseOptions options;
  options.max_errors = 0;
  const tavo::Table copy = table;
  const tavo::Table* tables[] = {&table, &copy, &*image.table};
  for (const tavo::Table* t : tables) {
    EXPECT_EQ(dump(t->parse(text, options)), want);
    EXPECT_EQ(dump(t->parse_in_place(text)), want);
    std::optional<tavo::Tree> read = t->parse_file(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(dump(*read), want);
    expect_consistent(*read);
  }
  const std::string whole = dump(plain.parse(text));
  EXPECT_EQ(whole.rfind("EXPR@1:1\n", 0), 0u) << whole;
  EXPECT_EQ(dump(*plain.parse_file(file)), whole);
}

TEST(Collapse, SectionMessages) {
  struct Row {
    int line;
    std::string section;
    tavo::Failure failure;
    std::vector<std::string> messages;  // "number line text"
  };
  const Row rows[] = {
      {__LINE__, "COLLAPSE (SUM SUM TERM)\n", tavo::Failure::none, {}},
      {__LINE__,
       "COLLAPSE (SUM NOPE)\n",
       tavo::Failure::none,
       {"118 17 COLLAPSE of 'NOPE' has no effect: no such non terminal"}},
      // Strings: from STRING, and from rules of terminals only.
      {__LINE__,
       "COLLAPSE (NUMBER\n DIGIT DIGIT)\n",
       tavo::Failure::none,
       {"118 17 COLLAPSE of 'NUMBER' has no effect: a string has no child nodes",
        "118 18 COLLAPSE of 'DIGIT' has no effect: a string has no child nodes",
        "118 18 COLLAPSE of 'DIGIT' has no effect: a string has no child nodes"}},
      {__LINE__,
       "COLLAPSE (SUM PLUS) IGNORE (PLUS)\n",
       tavo::Failure::none,
       {"118 17 COLLAPSE of 'PLUS' has no effect: IGNORE hides its nodes with their subtrees"}},
      {__LINE__,
       "COLLAPSE ('SUM' TERM (REPEAT) (SUM))\n",
       tavo::Failure::grammar_errors,
       {"45 17 Invalid COLLAPSE item 'SUM': a name of a non terminal is expected",
        "45 17 Invalid COLLAPSE item 'TERM': a name of a non terminal is expected",
        "45 17 Invalid COLLAPSE item '': a name of a non terminal is expected"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    auto r = tavo::Table::compile(levels(row.section));
    EXPECT_EQ(r.failure, row.failure) << r.error;
    std::vector<std::string> got;
    for (const tavo::Message& m : r.messages) {
      if (m.number == 45 || m.number == 118) {
        got.push_back(std::to_string(m.number) + " " + std::to_string(m.line) + " " + m.text);
      }
    }
    EXPECT_EQ(got, row.messages);
  }
}

}  // namespace
