// A client of the public interface (tavo/tavo.hpp) written as a user writes it: the table
// loaded with Table::load, the text read into a string and parsed with table.parse(text), then
// a pre-order walk over children() with name() and text() that computes the peers' checksum
// (../shared/peers/README.md). Prints the node count and the checksum in the peers' form, and
// the time of each step on standard error.
//
//   bench_client TABLE.LRS TEXT
//   TAVO_WALK=preorder   the walk over tree.nodes() with depth() instead of children()
//   TAVO_CLIENT=file     the text parsed with table.parse_file (no string, no copy of it)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tavo/tavo.hpp"

namespace {

uint64_t fnv(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char ch : s) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
  return h;
}

struct Sum {
  uint64_t nodes = 0;
  uint64_t hash = 0;
};

uint64_t mix(uint64_t h, uint64_t x) { return (h ^ x) * 0x100000001b3ull; }

// The walk goes along the children of one node at a time, the innermost open one; before it
// goes down into a node's children it keeps its place among their siblings on a stack of its
// own, so any depth is walked.
Sum checksum(tavo::Node root) {
  uint64_t h = mix(0xcbf29ce484222325ull, fnv(root.name()));
  if (root.is_string()) h = mix(h, fnv(root.text()));
  uint64_t nodes = 1;
  struct Place {
    tavo::Children::iterator at, end;
  };
  std::vector<Place> up;  // where the walk goes on in each open node above the innermost
  tavo::Children::iterator at = root.children().begin(), end = root.children().end();
  for (;;) {
    while (at != end) {
      tavo::Node n = *at++;
      ++nodes;
      h = mix(h, fnv(n.name()));
      if (n.is_string()) h = mix(h, fnv(n.text()));
      tavo::Children children = n.children();
      if (children.empty()) {
        h = mix(h, ')');  // a node without children is done at once
      } else {
        up.push_back({at, end});
        at = children.begin();
        end = children.end();
      }
    }
    h = mix(h, ')');  // the innermost open node is done
    if (up.empty()) return {nodes, h};
    at = up.back().at;
    end = up.back().end;
    up.pop_back();
  }
}

// The same checksum from the pre-order range: the depth says how many subtrees close before
// each node.
Sum checksum_preorder(const tavo::Tree& tree) {
  uint64_t h = 0xcbf29ce484222325ull;
  uint64_t nodes = 0;
  int64_t depth = -1;
  auto all = tree.nodes();
  for (auto it = all.begin(); it != all.end(); ++it) {
    for (int64_t d = it.depth(); depth >= d; --depth) h = mix(h, ')');
    depth = it.depth();
    tavo::Node n = *it;
    ++nodes;
    h = mix(h, fnv(n.name()));
    if (n.is_string()) h = mix(h, fnv(n.text()));
  }
  for (; depth >= 0; --depth) h = mix(h, ')');
  return {nodes, h};
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_client TABLE.LRS TEXT\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  auto r = tavo::Table::load(argv[1]);
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 2;
  }
  const char* how = std::getenv("TAVO_CLIENT");
  const bool from_file = how != nullptr && std::strcmp(how, "file") == 0;
  auto t1 = std::chrono::steady_clock::now();
  std::string text;
  if (!from_file) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s cannot be read\n", argv[2]);
      return 2;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = std::move(all).str();
  }
  double read_s = since(t1);
  auto t2 = std::chrono::steady_clock::now();
  std::optional<tavo::Tree> parsed;
  if (from_file) {
    parsed = r.table->parse_file(argv[2]);
    if (!parsed) {
      std::fprintf(stderr, "%s cannot be read\n", argv[2]);
      return 2;
    }
  } else {
    parsed = r.table->parse(text);
  }
  const tavo::Tree& tree = *parsed;
  double parse_s = since(t2);
  if (!tree.ok()) {
    const tavo::ParseError& e = tree.error();
    std::printf("%s:%lld:%lld: the parse failed\n", argv[2], static_cast<long long>(e.line),
                static_cast<long long>(e.column));
    return 1;
  }
  auto t3 = std::chrono::steady_clock::now();
  const char* walk = std::getenv("TAVO_WALK");
  Sum s = walk != nullptr && std::strcmp(walk, "preorder") == 0 ? checksum_preorder(tree)
                                                                 : checksum(tree.root());
  double walk_s = since(t3);
  std::printf("nodes %llu checksum %016llx\n", static_cast<unsigned long long>(s.nodes),
              static_cast<unsigned long long>(s.hash));
  std::fprintf(stderr, "load %.3f s read %.3f s parse %.3f s walk %.3f s\n",
               std::chrono::duration<double>(t1 - t0).count(), read_s, parse_s, walk_s);
  return 0;
}
