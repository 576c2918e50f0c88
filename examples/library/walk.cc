// A client of the TAVO library through tavo/tavo.hpp: takes a grammar (compiled in memory,
// nothing is written) or a compiled table, parses every text named after it, each on a thread
// of its own with the one shared table, and prints each tree with the line and column of every
// node, or where the text is wrong and what could have come there.
//
//   walk GRAMMAR.GR|TABLE.LRS TEXT...
//
// Exit codes: 0 every text fits the grammar; 1 a text does not; 2 wrong arguments, a file that
// cannot be read, or a grammar or table that cannot be used.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tavo/tavo.hpp"

namespace {

bool read_file(const std::string& name, std::string* text) {
  std::ifstream f(name, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  *text = s.str();
  return !f.bad();
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The tree, one node a line, indented by depth: name, "text" for a string node, line:column.
std::string describe_tree(const tavo::Tree& tree) {
  std::string out;
  auto nodes = tree.nodes();
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    tavo::Node n = *it;
    out += std::string(static_cast<size_t>(2 * it.depth()), ' ');
    out += n.name();
    if (n.is_string()) out += " \"" + std::string(n.text()) + "\"";
    out += " " + std::to_string(n.line()) + ":" + std::to_string(n.column()) + "\n";
  }
  return out;
}

// "FILE:LINE:COLUMN: error: expected A, B or one of "...""
std::string describe_error(const std::string& file, const tavo::ParseError& e) {
  std::string out =
      file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": error: expected ";
  if (e.expected.empty()) return out + "the end of the text\n";
  for (size_t i = 0; i < e.expected.size(); ++i) {
    if (i > 0) out += i + 1 == e.expected.size() ? " or " : ", ";
    out += e.expected[i];
  }
  if (!e.characters.empty()) out += ", one of \"" + std::string(e.characters) + "\"";
  return out + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: walk GRAMMAR.GR|TABLE.LRS TEXT...\n");
    return 2;
  }
  std::string first = argv[1];
  tavo::Table::Result loaded;
  if (ends_with(first, ".GR")) {
    std::string grammar;
    if (!read_file(first, &grammar)) {
      std::fprintf(stderr, "walk: cannot read %s\n", first.c_str());
      return 2;
    }
    loaded = tavo::Table::compile(grammar);
    for (const tavo::Message& m : loaded.messages) {
      std::fprintf(stderr, "%s:%d: %04d %s\n", first.c_str(), m.line, m.number, m.text.c_str());
    }
  } else {
    loaded = tavo::Table::load(first);
  }
  if (!loaded) {
    std::fprintf(stderr, "walk: %s\n", loaded.error.c_str());
    return 2;
  }
  const tavo::Table& table = *loaded.table;

  // One thread per text, all with the same table; each keeps its own tree.
  std::vector<std::string> files(argv + 2, argv + argc);
  std::vector<std::string> reports(files.size());
  std::vector<int> codes(files.size(), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < files.size(); ++i) {
    threads.emplace_back([&, i] {
      std::string text;
      if (!read_file(files[i], &text)) {
        reports[i] = "walk: cannot read " + files[i] + "\n";
        codes[i] = 2;
        return;
      }
      tavo::Tree tree = table.parse(text);
      if (tree.ok()) {
        reports[i] =
            files[i] + ": " + std::to_string(tree.size()) + " nodes\n" + describe_tree(tree);
      } else {
        reports[i] = describe_error(files[i], tree.error());
        codes[i] = 1;
      }
    });
  }
  int code = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    threads[i].join();
    std::fputs(reports[i].c_str(), stdout);
    if (codes[i] > code) code = codes[i];
  }
  return code;
}
