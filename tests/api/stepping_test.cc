// Table::step: a parse that stops after the nodes of chosen non terminals, at the end and at a
// failure, keeps its table and text, and releases its record when it goes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavo/tavo.hpp"
#include "test_files.h"
#include "test_grammars.h"

namespace {

using Stop = tavo::Stepping::Stop;

tavo::Table sums() {
  auto r = tavo::Table::compile(test_grammars::sums(test_grammars::kSumsDescribe));
  EXPECT_TRUE(r) << r.error;
  return *r.table;
}

// Every stop until the end or the failure, as "symbol name 'text' @offset", then the last one.
std::vector<std::string> run(tavo::Stepping& s) {
  std::vector<std::string> out;
  for (int i = 0; i < 1000; ++i) {
    Stop k = s.next();
    if (k != Stop::node) {
      out.push_back((k == Stop::end ? "end @" : "error @") + std::to_string(s.offset()));
      return out;
    }
    out.push_back(std::string(s.symbol()) + " " + std::string(s.name()) + " '" +
                  std::string(s.text()) + "' @" + std::to_string(s.offset()));
  }
  out.push_back("no end");
  return out;
}

TEST(Stepping, StopsAfterTheChosenNodes) {
  tavo::Table t = sums();
  struct Row {
    int line;
    std::string text;
    std::vector<std::string> stop_at;
    std::vector<std::string> stops;
  };
  const Row rows[] = {
      {__LINE__, "12+3;", {}, {"end @5"}},
      {__LINE__, "12+3;", {"NUMBER"}, {"NUMBER NUMBER '12' @2", "NUMBER NUMBER '3' @4", "end @5"}},
      {__LINE__,
       "7;\n8;",
       {"NUMBER", "SUM"},
       // SUM is reduced once the white space after its ";" is passed.
       {"NUMBER NUMBER '7' @1", "SUM SUM '' @3", "NUMBER NUMBER '8' @4", "SUM SUM '' @5",
        "end @5"}},
      {__LINE__, "1+;", {"NUMBER"}, {"NUMBER NUMBER '1' @1", "error @2"}},
      {__LINE__, std::string("1\0;", 3), {}, {"error @1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("row at line " + std::to_string(r.line));
    tavo::Stepping s = t.step(r.text);
    for (const std::string& nt : r.stop_at) EXPECT_TRUE(s.stop_at(nt)) << nt;
    EXPECT_EQ(run(s), r.stops);
    // After the end or the failure it stays there.
    EXPECT_EQ(s.next(), r.stops.back().rfind("end", 0) == 0 ? Stop::end : Stop::error);
    EXPECT_EQ(s.name(), "");
    EXPECT_EQ(s.raw_node(), nullptr);
  }
}

TEST(Stepping, UnknownSymbolsAndStringParts) {
  tavo::Table t = sums();
  tavo::Stepping s = t.step("12;");
  EXPECT_FALSE(s.stop_at("NO_SUCH"));
  EXPECT_FALSE(s.stop_at(""));
  EXPECT_TRUE(s.stop_at("DIGIT"));  // a string part: it makes no node, so it never stops
  EXPECT_EQ(run(s), (std::vector<std::string>{"end @3"}));
}

// The Stepping keeps the table and the text: both may go before it, and moves carry the
// parse over where it stood.
TEST(Stepping, KeepsItsTableAndTextAndMoves) {
  std::optional<tavo::Stepping> later;
  {
    tavo::Table t = sums();
    std::string text = "1+2;";
    tavo::Stepping s = t.step(text);
    text.assign("xxxx");
    ASSERT_TRUE(s.stop_at("NUMBER"));
    ASSERT_EQ(s.next(), Stop::node);
    EXPECT_EQ(s.text(), "1");
    later.emplace(std::move(s));
  }
  ASSERT_EQ(later->next(), Stop::node);
  EXPECT_EQ(later->text(), "2");
  tavo::Stepping other = sums().step("5;");
  other = std::move(*later);  // releases the parse of "5;"
  EXPECT_EQ(other.next(), Stop::end);
  EXPECT_EQ(other.offset(), 4u);
}

TEST(Stepping, WritesNoFile) {
  test_files::WorkDir dir;
  tavo::Table t = sums();
  for (const char* text : {"1+2;", "1+"}) {
    tavo::Stepping s = t.step(text);
    (void)run(s);
  }
  EXPECT_TRUE(test_files::dir_names(dir.path()).empty());
}

}  // namespace
