// The example of docs/library.md: compile a grammar in memory, parse texts, walk a tree with
// positions, report an error, parse on several threads with one table, and step through a
// parse with break points through the C-level interface.
//
//   guide SUMS.GR
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lr_bp.h"  // the stepping interface (C-level)
#include "tavo/tavo.hpp"

// Each node of a subtree, indented by depth, with its position; ignored nodes are left out
// together with everything below them.
void print_tree(tavo::Node root) {
  struct Level {
    tavo::Children::iterator at, end;
  };
  std::printf("%s %lld:%lld\n", std::string(root.name()).c_str(),
              static_cast<long long>(root.line()), static_cast<long long>(root.column()));
  std::vector<Level> stack{{root.children().begin(), root.children().end()}};
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.at == top.end) {
      stack.pop_back();
      continue;
    }
    tavo::Node n = *top.at++;
    if (n.ignored()) continue;
    std::printf("%*s%s", static_cast<int>(2 * stack.size()), "", std::string(n.name()).c_str());
    if (n.is_string()) std::printf(" '%s'", std::string(n.text()).c_str());
    std::printf(" %lld:%lld\n", static_cast<long long>(n.line()),
                static_cast<long long>(n.column()));
    stack.push_back({n.children().begin(), n.children().end()});
  }
}

// A break point's procedure: called after each reduction of its non terminal.
void on_number(tavo::LR_BPT* b) {
  int* count = static_cast<int*>(b->bp->user);
  ++*count;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: guide SUMS.GR\n");
    return 2;
  }
  // 1. A table: compiled from the grammar in memory (Table::load("SUMS.LRS") reads a saved one).
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream grammar;
  grammar << file.rdbuf();
  tavo::Table::Result compiled = tavo::Table::compile(grammar.str());
  for (const tavo::Message& m : compiled.messages) {
    std::printf("message %04d line %d: %s\n", m.number, m.line, m.text.c_str());
  }
  if (!compiled) {
    std::fprintf(stderr, "%s\n", compiled.error.c_str());
    return 2;
  }
  const tavo::Table& table = *compiled.table;

  // 2. Parse and walk: the tree owns its nodes; a Node is a view.
  tavo::Tree tree = table.parse("12+3;\n  4;");
  if (tree.ok()) print_tree(tree.root());

  // 3. The strings in pre-order, with their positions.
  for (tavo::Node n : tree.nodes()) {
    if (n.is_string()) {
      std::printf("%s '%s' at %lld:%lld\n", std::string(n.symbol()).c_str(),
                  std::string(n.text()).c_str(), static_cast<long long>(n.line()),
                  static_cast<long long>(n.column()));
    }
  }

  // 4. An error: where, and what could have come there. No file is written.
  tavo::Tree bad = table.parse("1+2;\n3+;");
  if (!bad.ok()) {
    const tavo::ParseError& e = bad.error();
    std::printf("error at %lld:%lld (byte %zu), expected:", static_cast<long long>(e.line),
                static_cast<long long>(e.column), e.offset);
    for (std::string_view s : e.expected) std::printf(" %s", std::string(s).c_str());
    std::printf(", characters '%s'\n", std::string(e.characters).c_str());
  }

  // 5. Threads: one table, any number of parses at once.
  std::vector<size_t> sizes(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < sizes.size(); ++i) {
    threads.emplace_back([&, i] {
      std::string text;
      for (size_t k = 0; k <= i; ++k) text += std::to_string(k) + "+1;";
      sizes[i] = table.parse(text).size();
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < sizes.size(); ++i) std::printf("thread %zu: %zu nodes\n", i, sizes[i]);

  // 6. Stepping with break points (C-level): the break point of NUMBER counts every number and
  //    stops the parse after each one.
  tavo::LR_BP* bp = tavo::lr_bp_create(table.raw());
  int numbers = 0;
  bp->user = &numbers;
  for (int32_t i = 0; i < table.symbols(); ++i) {
    if (table.symbol(i) == "NUMBER") {
      bp->bpt_set[i].cmd = on_number;
      bp->bpt_set[i].isactive = 1;
      bp->bpt_set[i].stop_here = 1;
    }
  }
  const std::string text = "7+8;9;";  // the stepping interface does not copy the text
  tavo::LR_BPT* b = tavo::lr_bp_start(bp, text.c_str(), text.size());
  int stops = 0;
  while (!b->iseof && !b->iserr) {
    ++stops;  // the parse stands still here; b->pt is the NUMBER node just made
    b = tavo::lr_bp_next(b);
  }
  std::printf("stepping: %d numbers, %d stops, %s\n", numbers, stops,
              b->iseof ? "end of text" : "error");
  tavo::lr_bp_release(bp);  // not lr_bp_free: the table belongs to `table`
  return 0;
}
