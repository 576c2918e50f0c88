// Writes a large text of a sums-like or a JSON-like language: the same seed gives the same
// bytes on every machine. White space and comments stand only between tokens, where the parse
// engine skips them (every token of both grammars is a string).
//
//   bench_gen sums|json MEGABYTES FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// splitmix64: a fixed sequence for a fixed seed.
struct Random {
  // The whole state is this one counter, so equal seeds and an equal order of calls give equal
  // output.
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Each call uses up one draw, so adding, dropping or reordering a call changes all the text
  // after it. n must not be 0.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
};

// Appends 1 to `digits` digits; the first is 1 to 9, so there is no leading zero.
void number(std::string& out, Random& r, uint32_t digits) {
  uint32_t n = 1 + r.below(digits);
  out += static_cast<char>('1' + r.below(9));
  for (uint32_t i = 1; i < n; ++i) out += static_cast<char>('0' + r.below(10));
}

// Mostly single blanks, sometimes a line break, rarely a comment.
void space(std::string& out, Random& r) {
  // Of the 64 values, 0-39 add nothing, 40-55 a blank, 56-61 a line break, 62 the short comment
  // and 63 the long one.
  uint32_t k = r.below(64);
  if (k < 40) return;
  if (k < 56)
    out += ' ';
  else if (k < 62)
    out += "\n  ";
  else if (k < 63)
    out += " /* note */ ";
  else
    out += "\n/* a longer comment\n   over two lines */\n";
}

void sums_item(std::string& out, Random& r) {
  number(out, r, 6);
  // Zero to four further terms, so an item has one to five numbers.
  for (uint32_t terms = r.below(5); terms > 0; --terms) {
    space(out, r);
    out += '+';
    space(out, r);
    number(out, r, 6);
  }
  space(out, r);
  out += ';';
  out += r.below(4) == 0 ? "\n" : " ";
}

void json_string(std::string& out, Random& r) {
  // The doubled backslashes put a single one in the output, as in x\"y, which keeps the string
  // valid JSON.
  static const char* words[] = {"alpha", "beta", "gamma", "delta",  "name",   "id",     "value",
                                "kind",  "tags", "a b c", "x\\\"y", "tab\\t", "line\\n"};
  out += '"';
  out += words[r.below(sizeof words / sizeof *words)];
  if (r.below(3) == 0) number(out, r, 4);
  out += '"';
}

void json_value(std::string& out, Random& r, int depth);

void json_members(std::string& out, Random& r, int depth, bool object) {
  out += object ? '{' : '[';
  // Up to 6 members, but at most 2 once depth is 5 or more; 0 gives an empty pair of brackets.
  uint32_t n = r.below(depth > 4 ? 3 : 7);
  for (uint32_t i = 0; i < n; ++i) {
    if (i) out += ", ";
    space(out, r);
    if (object) {
      json_string(out, r);
      out += ": ";
    }
    json_value(out, r, depth + 1);
  }
  space(out, r);
  out += object ? '}' : ']';
}

void json_value(std::string& out, Random& r, int depth) {
  // Below depth 6 only cases 0 to 5 can come up, all scalars, which ends the mutual recursion with
  // json_members: the deepest brackets open at depth 6 and hold values of depth 7.
  uint32_t k = r.below(depth > 6 ? 6 : 10);
  switch (k) {
    case 0:
      out += "true";
      break;
    case 1:
      out += "false";
      break;
    case 2:
      out += "null";
      break;
    case 3:
      json_string(out, r);
      break;
    case 4:
      if (r.below(2)) out += '-';
      number(out, r, 8);
      if (r.below(2)) {
        out += '.';
        number(out, r, 3);
      }
      if (r.below(4) == 0) out += "e+7";
      break;
    case 5:
      json_string(out, r);
      break;
    case 6:
    case 7:
      json_members(out, r, depth, true);
      break;
    default:
      json_members(out, r, depth, false);
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "sums") != 0 && std::strcmp(argv[1], "json") != 0)) {
    std::fprintf(stderr, "usage: bench_gen sums|json MEGABYTES FILE\n");
    return 2;
  }
  bool json = std::strcmp(argv[1], "json") == 0;
  uint64_t size = std::strtoull(argv[2], nullptr, 10) * 1000000ull;
  FILE* f = std::fopen(argv[3], "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "bench_gen: cannot create %s\n", argv[3]);
    return 1;
  }
  Random r{20261222};
  std::string out;
  uint64_t written = 0;
  if (json) std::fputs("[\n", f), written += 2;
  bool first = true;
  // Items are written whole, so the file ends at or somewhat past `size`. With size 0 the loop is
  // skipped and JSON is still a valid empty array.
  while (written < size) {
    out.clear();
    if (json) {
      if (!first) out += ",\n";
      json_members(out, r, 0, true);
    } else {
      sums_item(out, r);
    }
    first = false;
    std::fwrite(out.data(), 1, out.size(), f);
    written += out.size();
  }
  if (json) std::fputs("\n]\n", f);
  // Closing flushes what is still buffered, so a write error can first show here.
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "bench_gen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
