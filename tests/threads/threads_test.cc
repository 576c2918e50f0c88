// One table shared by threads that parse at the same time: every tree equals the tree of the
// same text parsed alone, and threads that read one tree at once (its positions are computed
// on the first request) all see the same positions. The test script also runs this program
// built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

}  // namespace
