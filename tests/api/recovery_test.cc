// Recovery after errors (ParseOptions::max_errors): every error of a text reported at its line,
// few reported where there is no mistake, error nodes in the tree with the rest of it as
// parsed, positions that stay right, and texts without errors parsed as before.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tavo/tavo.hpp"
#include "test_files.h"

namespace {

using test_files::read_file;

tavo::Table json_table() {
  auto r = tavo::Table::compile(read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
  EXPECT_TRUE(r) << r.error;
  return *r.table;
}

// The byte offset of a line and column of `text`.
size_t offset_of(const std::string& text, int64_t line, int64_t column) {
  size_t at = 0;
  for (int64_t l = 1; l < line; ++l) at = text.find('\n', at) + 1;
  return at + static_cast<size_t>(column - 1);
}

// Every string node of the tree, error nodes too, stands at its own text.
void expect_positions_right(const tavo::Tree& tree, const std::string& text) {
  for (tavo::Node n : tree.nodes()) {
    if (!n.is_string()) continue;
    size_t at = offset_of(text, n.line(), n.column());
    ASSERT_LE(at, text.size()) << n.name();
    EXPECT_EQ(text.substr(at, n.text().size()), n.text())
        << n.name() << " at " << n.line() << ":" << n.column();
  }
}

std::vector<std::string> messages(const tavo::Tree& tree) {
  std::vector<std::string> out;
  for (const tavo::ParseError& e : tree.errors()) out.push_back(e.message());
  return out;
}

TEST(Recovery, EveryErrorOfAText) {
  tavo::Table t = json_table();
  const std::string text =
      "{\n"
      "  \"a\": [1 2, 3],\n"           // a missing comma
      "  \"b\" true,\n"                // a missing colon
      "  \"c\": {\"x\": tru, \"y\": 1},\n"  // a broken keyword
      "  \"d\": [1,, 2],\n"            // a comma too many
      "  e\": null\n"                  // a missing quote
      "}\n";
  tavo::Tree tree = t.parse(text, {.max_errors = 0});
  EXPECT_FALSE(tree.ok());
  EXPECT_EQ(messages(tree),
            (std::vector<std::string>{
                "2:11: error: expected ',' or ']', found '2'",
                "3:7: error: expected ':', found 't'",
                "4:17: error: expected 'e', found ','",
                "5:11: error: expected an object, an array, a string, a number, true, false or "
                "null, found ','",
                "6:3: error: expected a member: a string, \":\" and a value, found 'e'",
            }));
  EXPECT_EQ(tree.error().message(), messages(tree)[0]);
  // The tree holds what was parsed and an error node where the text did not fit.
  ASSERT_TRUE(tree.root());
  std::vector<std::string> errors;
  std::set<std::string> members;
  for (tavo::Node n : tree.nodes()) {
    if (n.is_error()) {
      EXPECT_EQ(n.name(), "error");
      EXPECT_EQ(n.symbol(), "");
      errors.push_back(std::to_string(n.line()) + ":" + std::string(n.text()));
    }
    if (n.symbol() == "TEXT" && n.parent().symbol() == "MEMBER") members.insert(std::string(n.text()));
  }
  // "2" skipped, the colon missing, "tru" in the place of a value, the comma too many skipped,
  // the quote missing.
  EXPECT_EQ(errors, (std::vector<std::string>{"2:2", "3:", "4:tru", "5:,", "6:"}));
  EXPECT_EQ(members, (std::set<std::string>{"\"a\"", "\"b\"", "\"c\"", "\"x\"", "\"y\"", "\"d\"",
                                             "e\""}));
  expect_positions_right(tree, text);

  // A limit: the first errors only; 1 (the default) as without options.
  EXPECT_EQ(t.parse(text, {.max_errors = 2}).errors().size(), 2u);
  tavo::Tree one = t.parse(text);
  EXPECT_EQ(messages(one), std::vector<std::string>{messages(tree)[0]});
  EXPECT_FALSE(one.root());
}

// Without errors the tree is the one of a parse without options, node for node.
TEST(Recovery, TextsWithoutErrorsAsBefore) {
  tavo::Table t = json_table();
  for (const std::string text : {"{\"a\": [1, 2.5e3, \"x\"], \"b\": {}}", "[]", "  null  "}) {
    tavo::Tree a = t.parse(text);
    tavo::Tree b = t.parse(text, {.max_errors = 0});
    ASSERT_TRUE(a.ok() && b.ok());
    std::vector<std::string> x, y;
    for (tavo::Node n : a.nodes()) x.push_back(std::string(n.name()) + std::string(n.text()));
    for (tavo::Node n : b.nodes()) y.push_back(std::string(n.name()) + std::string(n.text()));
    EXPECT_EQ(x, y);
    EXPECT_TRUE(b.errors().empty());
  }
}

// A text that cannot be resumed ends with the errors found so far and no tree; hostile bytes
// neither crash nor hang, and the positions of every tree stay right.
TEST(Recovery, EndsAndStaysRight) {
  tavo::Table t = json_table();
  // A missing last bracket: an empty error node in its place, and the tree is whole.
  tavo::Tree cut = t.parse("[1, 2", {.max_errors = 0});
  EXPECT_EQ(messages(cut), std::vector<std::string>{"1:6: error: expected ',' or ']', found end of text"});
  ASSERT_TRUE(cut.root());
  tavo::Node last;
  for (tavo::Node n : cut.root().first_child().first_child().children()) last = n;
  EXPECT_TRUE(last.is_error());
  EXPECT_EQ(last.column(), 6);
  // Inside a string at the end: nothing to go on with.
  tavo::Tree open = t.parse("[\"ab", {.max_errors = 0});
  EXPECT_EQ(open.errors().size(), 1u);
  EXPECT_FALSE(open.root());
  std::mt19937 rng(7);
  const std::string base = "{\n  \"k\": [1, {\"a\": true}, \"s\\n\"],\n  \"m\": null\n}\n";
  for (int i = 0; i < 300; ++i) {
    std::string text = base;
    for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k) {
      size_t at = rng() % text.size();
      char c = "{}[]\",:0a# \n\x01"[rng() % 13];
      switch (rng() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(at, 1, c);
          break;
        default:
          text[at] = c;
      }
    }
    SCOPED_TRACE(text);
    tavo::Tree tree = t.parse(text, {.max_errors = 0});
    if (tree.root()) expect_positions_right(tree, text);
    for (const tavo::ParseError& e : tree.errors()) EXPECT_LE(e.place_offset, text.size());
  }
}

// JSON texts of 40 members with 2 to 5 mistakes in members or elements far apart: at least 9
// of 10 mistakes are reported at their line (a missing comma where the next item begins), and
// at most 1 error in 20 is reported where there is no mistake.
TEST(Recovery, DamagedJsonTexts) {
  tavo::Table t = json_table();
  std::mt19937 rng(1);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int64_t mistakes = 0, found = 0, reported = 0, wrong = 0;
  for (int file = 0; file < 100; ++file) {
    // One member, element or bracket a line.
    std::vector<std::string> lines{"{"};
    for (int m = 0; m < 40; ++m) {
      std::string key = "  \"k" + std::to_string(m) + "\": ";
      const char* end = m + 1 < 40 ? "," : "";
      switch (pick(4)) {
        case 0:
          lines.push_back(key + std::to_string(pick(1000) - 500) + end);
          break;
        case 1:
          lines.push_back(key + (pick(2) ? "true" : "null") + end);
          break;
        case 2:
          lines.push_back(key + "[");
          lines.push_back("    " + std::to_string(pick(100)) + ",");
          lines.push_back("    \"s" + std::to_string(pick(100)) + "\"");
          lines.push_back(std::string("  ]") + end);
          break;
        default:
          lines.push_back(key + "{");
          lines.push_back("    \"a\": " + std::to_string(pick(100)) + ",");
          lines.push_back("    \"b\": false");
          lines.push_back(std::string("  }") + end);
      }
    }
    lines.push_back("}");
    std::set<int> marked, accepted;  // lines of mistakes; lines where each may be reported
    int want = 2 + pick(4);
    for (int tries = 0; static_cast<int>(marked.size()) < want && tries < 200; ++tries) {
      int l = 1 + pick(static_cast<int>(lines.size()) - 2);
      bool far = true;
      for (int m : marked) far = far && std::abs(m - (l + 1)) > 8;
      std::string& s = lines[static_cast<size_t>(l)];
      if (!far) continue;
      size_t indent = s.find_first_not_of(' ');
      switch (pick(5)) {
        case 0:  // a comma left out: found where the next item begins
          if (s.back() != ',') continue;
          s.pop_back();
          accepted.insert(l + 2);
          break;
        case 1:  // a colon left out
          if (s.find("\": ") == std::string::npos) continue;
          s.replace(s.find("\": "), 3, "\" ");
          break;
        case 2:  // a comma too many
          if (s.back() != ',') continue;
          s += ",";
          break;
        case 3:  // a stray character before the item
          s.insert(indent, "#");
          break;
        default:  // a broken keyword
          if (s.find("true") == std::string::npos) continue;
          s.replace(s.find("true"), 4, "tru");
      }
      marked.insert(l + 1);
      accepted.insert(l + 1);
    }
    std::string text;
    for (const std::string& s : lines) text += s + "\n";
    tavo::Tree tree = t.parse(text, {.max_errors = 0});
    std::set<int64_t> at;
    for (const tavo::ParseError& e : tree.errors()) at.insert(e.place.line);
    for (int m : marked) {
      ++mistakes;
      if (at.count(m) != 0 || (accepted.count(m + 1) != 0 && at.count(m + 1) != 0)) ++found;
    }
    for (int64_t l : at) {
      ++reported;
      if (accepted.count(static_cast<int>(l)) == 0) ++wrong;
    }
    if (tree.root()) expect_positions_right(tree, text);
  }
  EXPECT_GE(found * 10, mistakes * 9) << found << " of " << mistakes;
  EXPECT_LE(wrong * 20, reported) << wrong << " of " << reported;
}

}  // namespace
