// Fuzz target: the C++ interface (tavo/tavo.hpp) and the program's tree and check printers
// (driver/tavo_tree.cc). Input: a grammar, a NUL byte, then a text (without a NUL the whole
// input is the grammar and the text is empty). The grammar is compiled in memory with
// Table::compile (the last table is kept while the grammar stays the same, so mutations of the
// text cost no compile), the text parsed with Table::parse, and what the interface promises is
// checked against the text itself:
//
// - a compile has a table exactly when it has no severe message, its failure is named, and a
//   table it made is one the table check accepts; its messages name lines of the grammar; the
//   non terminals are in byte order;
// - a tree holds its own copy of the text; after a success its nodes in pre-order are as many
//   as size() says, each child's parent() is its node, every symbol_id() names its symbol();
// - positions: the line and column of a string node lead to its own characters in the text, in
//   text order; any other node stands where its first string begins, or between the strings
//   around it when it has none; the JSON printer's positions and texts say the same, and its
//   output is valid JSON in valid UTF-8;
// - a table saved to a file by a compile (now and then) loads and parses alike;
// - after a failure: no root, the stop position as line, column and offset agree with the
//   text and with the --check line, the expected symbols and characters are in ascending order,
//   and a compiled table never faults.
//
// Any broken promise ends the target with a message (a finding).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/tavo.h"
#include "fuzz/fuzz_util.h"
#include "runtime/lr_parse.h"
#include "tavo/tavo.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "==tavo-fuzz== api: %s\n", what);
  std::abort();
}

void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// The line starts of a text, for turning a line and column into an offset.
struct Lines {
  std::string_view text;
  std::vector<size_t> starts{0};
  explicit Lines(std::string_view t) : text(t) {
    for (size_t k = 0; k < t.size(); ++k) {
      if (t[k] == '\n') starts.push_back(k + 1);
    }
  }
  // The offset of a line and column, or npos when they lie outside the text.
  size_t offset(int64_t line, int64_t column) const {
    if (line < 1 || column < 1 || static_cast<uint64_t>(line) > starts.size()) return npos;
    size_t begin = starts[static_cast<size_t>(line - 1)];
    size_t end = static_cast<size_t>(line) < starts.size() ? starts[static_cast<size_t>(line)] - 1
                                                         : text.size();
    if (static_cast<uint64_t>(column - 1) > end - begin) return npos;
    return begin + static_cast<size_t>(column - 1);
  }
  static constexpr size_t npos = static_cast<size_t>(-1);
};

// ---- The JSON printer's output ----

// One printed node with a text: its position and its text, decoded.
struct PrintedString {
  int64_t line = -1;
  int64_t column = -1;
  bool has_text = false;
  std::string text;
};

// Length of the well-formed UTF-8 character at `s` (before `e`), 0 when there is none.
size_t utf8_length(const unsigned char* s, const unsigned char* e) {
  unsigned char c = *s;
  if (c < 0x80) return 1;
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || static_cast<size_t>(e - s) < n) return 0;
  uint32_t v = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    v = v << 6 | (s[k] & 0x3F);
  }
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return n;
}

void put_utf8(uint32_t v, std::string* out) {
  if (v < 0x80) {
    out->push_back(static_cast<char>(v));
  } else if (v < 0x800) {
    out->push_back(static_cast<char>(0xC0 | v >> 6));
    out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
  } else if (v < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | v >> 12));
    out->push_back(static_cast<char>(0x80 | (v >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | v >> 18));
    out->push_back(static_cast<char>(0x80 | (v >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (v >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (v & 0x3F)));
  }
}

// A strict reader of the one line the JSON printer writes: RFC 8259 JSON in well-formed UTF-8,
// without recursion. The strings decode as the printer encodes them: a "\udcXX" alone stands
// for the byte XX that was not part of a UTF-8 character. Collects the objects with a "text".
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  bool read(std::vector<PrintedString>* strings) {
    std::vector<char> open;  // '{' or '[' per level
    std::vector<PrintedString> objects;
    std::vector<std::string> keys;
    for (;;) {
      // A value.
      space();
      if (at_ == s_.size()) return false;
      char c = s_[at_];
      std::string key = keys.empty() ? std::string() : keys.back();
      if (c == '{' || c == '[') {
        ++at_;
        open.push_back(c);
        if (c == '{') {
          objects.emplace_back();
          keys.emplace_back();
        }
        space();
        if (at_ < s_.size() && s_[at_] == (c == '{' ? '}' : ']')) {
          // empty: closed below
        } else if (c == '{') {
          if (!member_key(&keys.back())) return false;
          continue;
        } else {
          continue;
        }
      } else if (c == '"') {
        std::string v;
        if (!string(&v)) return false;
        if (!objects.empty() && open.back() == '{' && key == "text") {
          objects.back().has_text = true;
          objects.back().text = std::move(v);
        }
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        int64_t v = 0;
        bool integer = false;
        if (!number(&v, &integer)) return false;
        if (!objects.empty() && open.back() == '{' && integer) {
          if (key == "line") objects.back().line = v;
          if (key == "column") objects.back().column = v;
        }
      } else if (!word("true") && !word("false") && !word("null")) {
        return false;
      }
      // After a value: close containers, or go on to the next item.
      for (;;) {
        space();
        if (open.empty()) {
          return at_ + 1 == s_.size() && s_[at_] == '\n';
        }
        if (at_ == s_.size()) return false;
        char d = s_[at_++];
        char close = open.back() == '{' ? '}' : ']';
        if (d == close) {
          if (open.back() == '{') {
            if (objects.back().has_text) strings->push_back(objects.back());
            objects.pop_back();
            keys.pop_back();
          }
          open.pop_back();
          continue;
        }
        if (d != ',') return false;
        if (open.back() == '{' && !member_key(&keys.back())) return false;
        break;
      }
    }
  }

 private:
  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
  }
  bool word(const char* w) {
    size_t n = std::strlen(w);
    if (s_.substr(at_, n) != w) return false;
    at_ += n;
    return true;
  }
  bool member_key(std::string* key) {
    space();
    if (at_ == s_.size() || s_[at_] != '"' || !string(key)) return false;
    space();
    return at_ < s_.size() && s_[at_++] == ':';
  }
  bool hex4(uint32_t* v) {
    if (s_.size() - at_ < 4) return false;
    *v = 0;
    for (int k = 0; k < 4; ++k) {
      char h = s_[at_++];
      int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                            : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (d < 0) return false;
      *v = *v << 4 | static_cast<uint32_t>(d);
    }
    return true;
  }
  bool string(std::string* out) {
    ++at_;  // the quote
    const unsigned char* e = reinterpret_cast<const unsigned char*>(s_.data() + s_.size());
    while (at_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        size_t n = utf8_length(reinterpret_cast<const unsigned char*>(s_.data() + at_), e);
        if (n == 0) return false;
        out->append(s_.substr(at_, n));
        at_ += n;
        continue;
      }
      if (++at_ == s_.size()) return false;
      char x = s_[at_++];
      static const char kFrom[] = "\"\\/bfnrt";
      static const char kTo[] = "\"\\/\b\f\n\r\t";
      if (const char* q = x != '\0' ? std::strchr(kFrom, x) : nullptr) {
        out->push_back(kTo[q - kFrom]);
        continue;
      }
      uint32_t v = 0;
      if (x != 'u' || !hex4(&v)) return false;
      if (v >= 0xD800 && v <= 0xDBFF) {
        uint32_t low = 0;
        if (s_.substr(at_, 2) != "\\u") return false;
        at_ += 2;
        if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
        put_utf8(0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00), out);
      } else if (v >= 0xDC00 && v <= 0xDCFF) {
        out->push_back(static_cast<char>(v - 0xDC00));  // a byte outside UTF-8
      } else if (v >= 0xDD00 && v <= 0xDFFF) {
        return false;
      } else {
        put_utf8(v, out);
      }
    }
    return false;
  }
  bool number(int64_t* v, bool* integer) {
    size_t start = at_;
    if (s_[at_] == '-') ++at_;
    auto digits = [&] {
      size_t from = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      return at_ - from;
    };
    size_t first = at_;
    size_t n = digits();
    if (n == 0 || (n > 1 && s_[first] == '0')) return false;
    *integer = true;
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      if (digits() == 0) return false;
      *integer = false;
    }
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (digits() == 0) return false;
      *integer = false;
    }
    if (*integer) {
      if (at_ - start > 18) return false;  // no position comes near it
      *v = std::strtoll(std::string(s_.substr(start, at_ - start)).c_str(), nullptr, 10);
    }
    return true;
  }

  std::string_view s_;
  size_t at_ = 0;
};

// What a printer writes for the tree, in memory.
std::string printed(tavo::LR_P* p, tavo::TAVO_TREE format) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (f == nullptr) fail("no memory stream");
  if (format == tavo::TAVO_TREE_NONE) {
    tavo::tavo_check_print(p, "T", f);
  } else {
    tavo::tavo_tree_print(p, "T", format, f);
  }
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// ---- The checks ----

void check_table(const tavo::Table& t) {
  check(!t.name().empty(), "a table without a name");
  check(t.symbols() >= 1, "a table without non terminals");
  check(t.symbol(-1).empty() && t.symbol(t.symbols()).empty(), "a symbol out of range");
  for (int32_t k = 0; k < t.symbols(); ++k) {
    check(!t.symbol(k).empty(), "a non terminal without a name");
    check(k == 0 || t.symbol(k - 1) < t.symbol(k), "non terminals out of byte order");
  }
}

// One node in pre-order with what the checks need.
struct Visit {
  tavo::Node node;
  int64_t depth;
  size_t at;        // the offset of its position
  size_t end;       // string nodes: the offset after its text
  size_t last = 0;  // index after the last node of its subtree
};

void check_tree(const tavo::Table& table, const tavo::Tree& tree, const Lines& lines) {
  tavo::Node root = tree.root();
  check(static_cast<bool>(root), "an accepted text without a root");
  check(!root.parent(), "the root has a parent");
  std::vector<Visit> order;
  std::vector<size_t> path;  // indexes in `order` of the nodes above the current one
  for (auto it = tree.nodes().begin(); it != tree.nodes().end(); ++it) {
    tavo::Node n = *it;
    int64_t depth = it.depth();
    check(depth >= 0 && static_cast<size_t>(depth) <= path.size(), "a pre-order depth jumps");
    while (path.size() > static_cast<size_t>(depth)) {
      order[path.back()].last = order.size();
      path.pop_back();
    }
    if (!path.empty()) {
      // Only first children ask parent(): it walks the later siblings.
      tavo::Node up = order[path.back()].node;
      if (up.first_child() == n) check(n.parent() == up, "a first child's parent is another");
    }
    check(n.symbol_id() >= 0 && n.symbol_id() < table.symbols(), "a node's symbol out of range");
    check(table.symbol(n.symbol_id()) == n.symbol(), "a node's symbol_id names another symbol");
    // A rule's name may be empty (a rule named ''), its non terminal's never.
    check(!n.symbol().empty(), "a node without a non terminal");
    tavo::Position p = n.position();
    check(p.line == n.line() && p.column == n.column(), "position() and line(), column() differ");
    size_t at = lines.offset(p.line, p.column);
    check(at != Lines::npos, "a node's position lies outside the text");
    Visit v{n, depth, at, at};
    if (n.is_string()) {
      std::string_view s = n.text();
      check(lines.text.substr(at, s.size()) == s, "a string node's position is not its text");
      v.end = at + s.size();
    }
    path.push_back(order.size());
    order.push_back(v);
  }
  while (!path.empty()) {
    order[path.back()].last = order.size();
    path.pop_back();
  }
  // COLLAPSE leaves nodes out of the views that size() still counts.
  bool collapses = false;
  const tavo::LR2* t = tree.raw()->lr;
  for (int32_t i = 0; i < t->RCs && !collapses; ++i) collapses = t->RC[i].collapse;
  check(collapses ? order.size() <= tree.size() : order.size() == tree.size(),
        "pre-order and size() count different nodes");
  // String nodes in text order; the others at their first string, or between strings.
  std::vector<size_t> next_string(order.size() + 1, order.size());
  for (size_t k = order.size(); k-- > 0;) {
    next_string[k] = order[k].node.is_string() ? k : next_string[k + 1];
  }
  size_t previous_end = 0;  // the end of the last string before the node
  for (size_t k = 0; k < order.size(); ++k) {
    const Visit& v = order[k];
    if (v.node.is_string()) {
      check(v.at >= previous_end, "string nodes out of text order");
      previous_end = v.end;
      continue;
    }
    size_t s = next_string[k];
    if (s < v.last) {
      check(v.at == order[s].at, "a node does not stand at its first string");
    } else {
      size_t next = s < order.size() ? order[s].at : lines.text.size();
      check(v.at >= previous_end && v.at <= next, "a node without strings stands elsewhere");
    }
  }
  // The JSON printer: valid, and its strings stand at their texts.
  std::string json = printed(tree.raw(), tavo::TAVO_TREE_JSON);
  std::vector<PrintedString> strings;
  check(JsonReader(json).read(&strings), "the JSON printer wrote invalid JSON");
  for (const PrintedString& s : strings) {
    size_t at = lines.offset(s.line, s.column);
    check(at != Lines::npos, "a printed position lies outside the text");
    check(lines.text.substr(at, s.text.size()) == s.text, "a printed position is not its text");
  }
  std::string sexp = printed(tree.raw(), tavo::TAVO_TREE_SEXP);
  check(!sexp.empty() && sexp.back() == '\n', "the S-expression printer wrote no line");
  std::string dot = printed(tree.raw(), tavo::TAVO_TREE_DOT);
  check(dot.size() >= 2 && dot.compare(dot.size() - 2, 2, "}\n") == 0, "an unfinished digraph");
}

void check_error(const tavo::Table& table, const tavo::Tree& tree, const Lines& lines) {
  check(!tree.root() && tree.nodes().begin() == tree.nodes().end(), "a failed parse has nodes");
  const tavo::ParseError& e = tree.error();
  check(e.offset <= lines.text.size(), "the stop offset lies outside the text");
  check(lines.offset(e.line, e.column) == e.offset, "the stop line and column are not the offset");
  check(e.fault.empty(), "a compiled table faulted");
  for (size_t k = 0; k < e.expected.size(); ++k) {
    check(k == 0 || e.expected[k - 1] < e.expected[k], "expected symbols out of order");
    bool known = false;
    for (int32_t id = 0; id < table.symbols() && !known; ++id) known = table.symbol(id) == e.expected[k];
    check(known, "an expected symbol that the table does not have");
  }
  for (size_t k = 1; k < e.characters.size(); ++k) {
    check(static_cast<unsigned char>(e.characters[k - 1]) <
              static_cast<unsigned char>(e.characters[k]),
          "expected characters out of order");
  }
  std::string line = printed(tree.raw(), tavo::TAVO_TREE_NONE);
  long long l = 0, c = 0;
  check(std::sscanf(line.c_str(), "T:%lld:%lld: error: ", &l, &c) == 2 && l == e.place.line &&
            c == e.place.column,
        "the --check line names another position");
  check(line.compare(2, e.message().size() + 1, e.message() + "\n") == 0,
        "the --check line is not the error's message");
  check(line.back() == '\n', "the --check line is not a line");
}

struct Compiled {
  std::string grammar;
  std::optional<tavo::Table> table;
  std::optional<tavo::Table> loaded;  // the same grammar compiled to a file and loaded from it
};

// Now and then a grammar that compiles in memory is compiled again with its files written, and
// the table file it saves under its name in the working folder is loaded: the table a file
// loads parses as the one compiled in memory. (A grammar whose outputs are named elsewhere, or
// refused by the confinement of the targets, is left out.)
std::optional<tavo::Table> compiled_and_loaded(std::string_view grammar, std::string_view name) {
  static long compiles = 0;
  if (++compiles % 8 != 0 || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string file = std::string(tavo_fuzz::work_dir()) + "/" + std::string(name) + ".LRS";
  (void)std::remove(file.c_str());
  tavo::CompileOptions o;
  o.write_files = true;
  tavo::Table::Result w = tavo::Table::compile(grammar, o);
  FILE* f = w ? std::fopen(file.c_str(), "rb") : nullptr;
  if (f == nullptr) return std::nullopt;
  std::fclose(f);
  tavo::Table::Result l = tavo::Table::load(file);
  check(static_cast<bool>(l), "a saved table does not load");
  check(l.table->name() == name && l.table->symbols() == w.table->symbols(),
        "a loaded table is not the one saved");
  return l.table;
}

const Compiled& compiled(std::string_view grammar) {
  static Compiled last;
  if (last.grammar == grammar && !last.grammar.empty()) return last;
  last.table.reset();
  last.loaded.reset();
  last.grammar.assign(grammar);
  tavo::Table::Result r = tavo::Table::compile(grammar);
  check(r.table.has_value() == (r.failure == tavo::Failure::none), "a table and a failure");
  check(r.table.has_value() == r.error.empty(), "a failure without a reason, or the reverse");
  check(r.failure != tavo::Failure::invalid_table, "a compile made a table the check refuses");
  check(r.failure != tavo::Failure::invalid_input && r.failure != tavo::Failure::cannot_open,
        "a compile without a NUL or a file failed on its input");
  bool severe = false;
  const int64_t lines = 1 + static_cast<int64_t>(std::count(grammar.begin(), grammar.end(), '\n'));
  for (const tavo::Message& m : r.messages) {
    check(m.line >= 0 && m.number > 0, "a message without a number or with a negative line");
    check(m.line <= lines, "a message names a line the grammar does not have");
    severe = severe || m.severe();
  }
  check(!(r.table && severe), "a table from a grammar with severe messages");
  if (!r.table) return last;
  check_table(*r.table);
  last.loaded = compiled_and_loaded(grammar, r.table->name());
  last.table = std::move(r.table);
  return last;
}

// The same outcome: the same nodes (names, symbols, texts, positions) or the same stop.
void check_same(const tavo::Tree& a, const tavo::Tree& b) {
  check(a.ok() == b.ok(), "a loaded table accepts otherwise");
  if (!a.ok()) {
    check(a.error().offset == b.error().offset && a.error().expected == b.error().expected &&
              a.error().characters == b.error().characters,
          "a loaded table stops otherwise");
    return;
  }
  auto i = a.nodes().begin();
  auto j = b.nodes().begin();
  for (; i != a.nodes().end() && j != b.nodes().end(); ++i, ++j) {
    tavo::Node m = *i, n = *j;
    check(m.name() == n.name() && m.symbol() == n.symbol() && m.text() == n.text() &&
              m.line() == n.line() && m.column() == n.column() && i.depth() == j.depth(),
          "a loaded table makes another tree");
  }
  check(i == a.nodes().end() && j == b.nodes().end(), "a loaded table makes another tree");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static long parsed = 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string_view grammar = input.substr(0, nul);
  std::string_view text = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  tavo_fuzz::begin(data, size);
  const Compiled& c = compiled(grammar);
  if (const tavo::Table* table = c.table ? &*c.table : nullptr) {
    tavo::Tree tree = table->parse(text);
    check(tree.text() == text, "the tree's text is not the text parsed");
    Lines lines(text);
    if (tree.ok()) {
      check_tree(*table, tree, lines);
    } else {
      check_error(*table, tree, lines);
    }
    if (c.loaded) check_same(tree, c.loaded->parse(text));
    if (++parsed % 16 == 0) {
      const char* name = tree.ok() ? "/T.PRS" : "/T.ERR";
      check(tree.write_report(std::string(tavo_fuzz::work_dir()) + name), "a report not written");
    }
  }
  tavo_fuzz::end();
  return 0;
}
