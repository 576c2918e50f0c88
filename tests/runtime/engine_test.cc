// The parse loop seen from outside: lr_parse_open and the stepping interface run the same loop,
// and the string scanner changes nothing but the speed. Each text, valid or damaged, is parsed
// both ways and the trees, the positions and the reports are compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime_fixture.h"

using namespace tavo;
using rt_test::ParsePtr;
using rt_test::ScratchDir;
using rt_test::TablePtr;

namespace {

// What a parse leaves behind: the tree drawing (or the failure's state and position) and the
// report file it wrote.
struct Outcome {
  int32_t errors = -1;
  std::string tree;
  int64_t error_at = -1;
  int32_t error_state = -1;
  int64_t nodes = 0;
  std::string report;
};

std::string slurp_and_remove(const std::string& name) {
  std::string s = rt_test::read_file(name);
  std::remove(name.c_str());
  return s;
}

Outcome of(LR_P* p, const std::string& report) {
  Outcome o;
  o.errors = p->errors;
  o.nodes = p->pts;
  if (p->errors == 0) {
    o.tree = rt_test::draw(p, p->parse_tree) + rt_test::terminals(p->parse_tree);
  } else {
    o.error_at = p->error_text - p->text;
    o.error_state = p->error_state ? p->error_state->states : -2;
    o.report = slurp_and_remove(report);
  }
  return o;
}

Outcome parse_open(LR2* t, const std::string& text) {
  ParsePtr p = rt_test::parse(t, text);
  return of(p.get(), std::string(t->name) + ".ERR");
}

Outcome parse_stepping(LR2* t, const std::string& text) {
  LR_P* raw = nullptr;
  lr_bp_parse(&raw, nullptr, t, text.c_str(), nullptr);
  ParsePtr p(raw);
  return of(p.get(), std::string(t->name) + ".ERR");
}

// Parses with the table's string scanner switched off: every byte takes the ordinary steps.
Outcome parse_without_scanner(LR2* t, const std::string& text) {
  std::vector<int32_t> kept(static_cast<size_t>(t->Ss));
  for (int32_t i = 0; i < t->Ss; ++i) {
    kept[static_cast<size_t>(i)] = t->S[i].scan;
    t->S[i].scan = 0;
  }
  Outcome o = parse_open(t, text);
  for (int32_t i = 0; i < t->Ss; ++i) t->S[i].scan = kept[static_cast<size_t>(i)];
  return o;
}

void expect_same(const Outcome& a, const Outcome& b, const std::string& what) {
  EXPECT_EQ(a.errors, b.errors) << what;
  EXPECT_EQ(a.nodes, b.nodes) << what;
  EXPECT_EQ(a.tree, b.tree) << what;
  EXPECT_EQ(a.error_at, b.error_at) << what;
  EXPECT_EQ(a.error_state, b.error_state) << what;
  EXPECT_EQ(a.report, b.report) << what;
}

// The valid texts and, from each, damaged ones: a byte replaced, removed or doubled at every
// place of the first bytes, and random changes further in.
std::vector<std::string> texts_from(const std::vector<std::string>& valid, const char* bytes) {
  std::vector<std::string> all = valid;
  std::mt19937 rnd(7);
  const std::string alphabet = bytes;
  for (const std::string& v : valid) {
    for (size_t i = 0; i < v.size() && i < 24; ++i) {
      std::string a = v;
      a[i] = alphabet[rnd() % alphabet.size()];
      all.push_back(a);
      all.push_back(v.substr(0, i) + v.substr(i + 1));
      all.push_back(v.substr(0, i + 1) + v.substr(i));
    }
    for (int k = 0; k < 40; ++k) {
      std::string a = v;
      for (int n = 0; n < 3; ++n) a[rnd() % a.size()] = alphabet[rnd() % alphabet.size()];
      all.push_back(a);
      all.push_back(a.substr(0, rnd() % a.size()));
    }
  }
  return all;
}

struct EngineTest : ::testing::Test {
  ScratchDir dir;
};

TEST_F(EngineTest, JsonTextsAgreeThroughBothEntriesAndWithoutTheScanner) {
  TablePtr t = rt_test::compile(rt_test::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
  ASSERT_TRUE(t);
  bool scanning = false;
  for (int32_t i = 0; i < t->Ss; ++i) scanning |= t->S[i].scan != 0;
  EXPECT_TRUE(scanning) << "the strings of JSON have a scanner";
  const std::vector<std::string> valid = {
      rt_test::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.TXT"),
      "{\"a\\\"b\\\\\": [1, -22, \"x y\", {}, [], true, false, null]}",
      "[\"\", \"\\n\\t\", \"abc\" /* c */ , 12345678901234567890]",
      "\"unterminated",
      "[1 2]",
  };
  int failed = 0;
  for (const std::string& text : texts_from(valid, "\"\\{}[],:-0123456789abctrue \n/*")) {
    Outcome a = parse_open(t.get(), text);
    failed += a.errors != 0;
    expect_same(a, parse_stepping(t.get(), text), "stepping: " + text);
    expect_same(a, parse_without_scanner(t.get(), text), "no scanner: " + text);
    if (HasFailure()) break;
  }
  EXPECT_GT(failed, 100);  // damaged texts were among them
}

TEST_F(EngineTest, SumsTextsAgreeThroughBothEntriesAndWithoutTheScanner) {
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  const std::vector<std::string> valid = {
      "12+3+40;\n7 + 8;;\n", "/* c */ 123456789 + 0 ;", "1;2;3;", "99999", "+1;"};
  for (const std::string& text : texts_from(valid, "0123456789+; \n/*x")) {
    Outcome a = parse_open(t.get(), text);
    expect_same(a, parse_stepping(t.get(), text), "stepping: " + text);
    expect_same(a, parse_without_scanner(t.get(), text), "no scanner: " + text);
    if (HasFailure()) break;
  }
}

// A text long enough for the helper thread that readies node pages parses like a short one.
TEST_F(EngineTest, LargeTextParsesAsItsParts) {
  TablePtr t = rt_test::compile(rt_test::kSumsGrammar);
  ASSERT_TRUE(t);
  std::string text;
  while (text.size() < (3u << 20)) text += "123+45 +6;\n";
  ParsePtr p = rt_test::parse(t.get(), text);
  ASSERT_EQ(p->errors, 0);
  // SUMS, its list, and per sum: plain, 3 NUMBER, the PLUS_TERM list with 2 PLUS_TERM, 2 PLUS
  // and END.
  EXPECT_EQ(p->pts, 2 + static_cast<int64_t>(text.size() / 11) * 10);
  EXPECT_EQ(rt_test::terminals(p->parse_tree), text.substr(0, text.size() - 1));
}

}  // namespace
