// One table shared by threads that parse at the same time: every tree equals the tree of the
// same text parsed alone, and threads that read one tree at once (its positions are computed
// on the first request) all see the same positions. The test script also runs this program
// built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/m.h"
#include "tavo/tavo.hpp"
#include "test_files.h"

namespace {

constexpr int kThreads = 8;

// Everything a tree tells about its nodes, in pre-order.
std::string dump(const tavo::Tree& tree) {
  if (!tree.ok()) {
    const tavo::ParseError& e = tree.error();
    return "error " + std::to_string(e.line) + ":" + std::to_string(e.column);
  }
  std::string out;
  auto nodes = tree.nodes();
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    tavo::Node n = *it;
    out += std::to_string(it.depth()) + " " + std::string(n.name()) + " " +
           std::string(n.symbol()) + " '" + std::string(n.text()) + "' " +
           std::to_string(n.line()) + ":" + std::to_string(n.column()) + "\n";
  }
  return out;
}

// A JSON-like text that differs with `seed`: nested objects and arrays, numbers, strings,
// comments and line breaks; one of the texts has an error near its end.
std::string text_for(int seed) {
  std::string s = "{\"seed\": " + std::to_string(seed) + ",\n \"items\": [";
  for (int i = 0; i < 150 + 20 * seed; ++i) {
    if (i > 0) s += i % 7 == 0 ? ",\n  " : ", ";
    switch ((i + seed) % 5) {
      case 0:
        s += std::to_string(i * seed - 40) + ".25e" + std::to_string(i % 3);
        break;
      case 1:
        s += "\"s" + std::to_string(i) + "\\n\"";
        break;
      case 2:
        s += "{\"k\": [true, false, null], \"n\": " + std::to_string(i) + "}";
        break;
      case 3:
        s += "/* c" + std::to_string(i) + " */ []";
        break;
      default:
        s += "[[" + std::to_string(seed) + "]]";
    }
  }
  s += seed == 5 ? "], }" : "]}\n";
  return s;
}

TEST(Threads, OneTableManyParses) {
  auto r = tavo::Table::compile(
      test_files::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
  ASSERT_TRUE(r) << r.error;
  const tavo::Table& table = *r.table;
  std::vector<std::string> texts, alone;
  for (int i = 0; i < kThreads; ++i) {
    texts.push_back(text_for(i));
    alone.push_back(dump(table.parse(texts.back())));
  }
  EXPECT_EQ(alone[5].substr(0, 6), "error ");
  std::vector<std::string> together(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      std::string& out = together[static_cast<size_t>(i)];
      for (int round = 0; round < 3; ++round) {
        std::string d = dump(table.parse(texts[static_cast<size_t>(i)]));
        if (round == 0) {
          out = d;
        } else if (d != out) {
          out = "round " + std::to_string(round) + " differs:\n" + d;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(together[static_cast<size_t>(i)], alone[static_cast<size_t>(i)]) << "text " << i;
  }
}

TEST(Threads, OneTreeManyReaders) {
  auto r = tavo::Table::compile(
      test_files::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
  ASSERT_TRUE(r) << r.error;
  const std::string text = text_for(3);
  const std::string expected = dump(r.table->parse(text));
  tavo::Tree tree = r.table->parse(text);  // positions not asked for yet
  std::vector<std::string> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] { seen[static_cast<size_t>(i)] = dump(tree); });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], expected) << i;
}

// Under a memory budget too small for the large texts, every thread gets its own result: the
// large parses say "over the memory budget", the small ones are whole trees (or over the budget
// too, when the others held the memory at that moment), a compile says so as well, and every
// area is returned; nothing ends the process.
TEST(Threads, OverTheBudgetIsAResultOnEveryThread) {
  auto r = tavo::Table::compile(
      test_files::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
  ASSERT_TRUE(r) << r.error;
  const tavo::Table& table = *r.table;
  std::string large = "[";
  for (int i = 0; i < 200000; ++i) large += "1, ";
  large += "2]";
  const std::string small = text_for(1);
  const std::string expected = dump(table.parse(small));
  const size_t used = tavo::m_memory_used();
  tavo::m_set_limit(used + (size_t{8} << 20));
  std::vector<std::string> failures(kThreads);
  std::vector<int> refused(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      std::string& fail = failures[static_cast<size_t>(i)];
      for (int round = 0; round < 3; ++round) {
        tavo::Tree big = table.parse(large);
        if (big.ok() || !big.error().out_of_memory || big.error().fault != "over the memory budget") {
          fail = "a large text was parsed under the budget";
        }
        refused[static_cast<size_t>(i)] += big.error().out_of_memory ? 1 : 0;
        tavo::Tree t = table.parse(small);
        if (!t.error().out_of_memory && dump(t) != expected) fail = "a small tree differs";
      }
      if (i == 0) {
        tavo::Table::Result c = tavo::Table::compile(
            test_files::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR") +
            std::string(1, '\n'));
        (void)c;  // may fit or not; either way a result
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(failures[static_cast<size_t>(i)], "") << "thread " << i;
    EXPECT_EQ(refused[static_cast<size_t>(i)], 3) << "thread " << i;
  }
  EXPECT_EQ(tavo::m_memory_used(), used);
  tavo::m_set_limit(used + 4096);
  tavo::Table::Result c = tavo::Table::compile(
      test_files::read_file(std::string(TAVO_SOURCE_DIR) + "/examples/JSON.GR"));
  EXPECT_EQ(c.failure, tavo::Failure::out_of_memory) << c.error;
  EXPECT_EQ(c.error, "the compile of the grammar: over the memory budget");
  EXPECT_EQ(tavo::m_memory_used(), used);
  tavo::m_set_limit(0);
  EXPECT_TRUE(table.parse(large).ok());
}

}  // namespace
