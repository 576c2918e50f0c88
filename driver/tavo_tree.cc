// Output for tools: the parse tree as JSON, as an S-expression or as a Graphviz digraph, each
// node with the line and column where its text begins, and the one-line message of a rejected
// text.
//
// note [node positions]: the engine keeps no positions in the tree, only the white space each
// node was made after (lr_pt_lines, lr_pt_chars). A string node begins after the line feeds of
// its white space, at column chars + 1 when there are any, else chars columns after the end of
// the string before it (the first string counts from the start of the text, line 1 column 1).
// The end of a string moves by its own text, which may hold line feeds. Every other node begins
// where its first string below it begins (hidden ones count: they are text of the node); a node
// without any begins where the next string of the text begins, or at the end of the text.
// Columns count bytes from 1.
//
// note [positions as the walk goes]: by note [node positions] a printed node begins where the
// first string at or after it in pre-order begins, and the pre-order walk meets the strings in
// text order. So the one walk that prints places every string it meets (hidden ones too); at a
// printed node that is no string it looks ahead in pre-order for the next string, places that
// one early and keeps it with its place until the walk reaches it, and every node on the way
// takes that place without a second look. Each node is visited at most twice, and no position
// of the tree is kept but that one string's.
//
// note [no recursion]: the walks go down through lr_pt_first, along through lr_pt_next and back
// up through lr_pt_up (note [node layout]), so neither the call stack nor any list grows with
// the depth or the size of a tree; only the Graphviz form keeps the node numbers of the path,
// one per printed level.
//
// note [tree output buffer]: the output is gathered in a buffer of its own and handed to the
// stream kOutSize bytes at a time, so stdio is called once per piece of 64 KiB, never per name,
// text or brace; escapes and numbers are written by hand. A failed write stays recorded on the
// stream (ferror), where the caller finds it as before.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/tavo.h"
#include "runtime/lr_expect.h"
#include "runtime/lr_parse.h"

namespace tavo {

namespace {

using TAVO_POS = LR_POS;

constexpr size_t kOutSize = 64 * 1024;  // note [tree output buffer]
// note [piece slack]: every piece of tavo__pieces is followed by this many bytes of its own,
// so that a short piece is copied as a block of fixed size (one move, no call) and the output
// position then set back to the piece's end.
constexpr size_t kPieceSlack = 64;
constexpr size_t kNumberRoom = 21;  // a sign and the 20 digits of the largest 64-bit value
// "00" to "99", two digits of a number at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The output of one tree: its buffer, written to `f` when full and at the end.
class tavo__out {
 public:
  explicit tavo__out(FILE* f) : f_(f), buf_(new char[kOutSize]), at_(buf_.get()) {}
  tavo__out(const tavo__out&) = delete;
  tavo__out& operator=(const tavo__out&) = delete;
  ~tavo__out() { flush(); }

  void put(char c) {
    if (at_ == end()) flush();
    *at_++ = c;
  }
  void put(const char* s, size_t n) {
    if (n <= static_cast<size_t>(end() - at_)) {
      std::memcpy(at_, s, n);
      at_ += n;
    } else {
      put_long(s, n);
    }
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  // A piece of tavo__pieces, which may be read kPieceSlack bytes beyond its end: short ones are
  // copied in one move of fixed size.
  void put_piece(std::string_view s) {
    if (s.size() <= kPieceSlack && static_cast<size_t>(end() - at_) >= kPieceSlack) {
      std::memcpy(at_, s.data(), kPieceSlack);
      at_ += s.size();
    } else {
      put(s);
    }
  }
  template <size_t N>
  void lit(const char (&s)[N]) {
    put(s, N - 1);
  }
  // A decimal number.
  void number(int64_t v) {
    if (static_cast<size_t>(end() - at_) < kNumberRoom) flush();
    uint64_t u = static_cast<uint64_t>(v);
    if (v < 0) {
      *at_++ = '-';
      u = 0 - u;
    }
    char digits[kNumberRoom];
    char* q = digits + sizeof digits;
    while (u >= 100) {
      const char* two = kDigitPairs + 2 * (u % 100);
      u /= 100;
      *--q = two[1];
      *--q = two[0];
    }
    if (u >= 10) {
      *--q = kDigitPairs[2 * u + 1];
      *--q = kDigitPairs[2 * u];
    } else {
      *--q = static_cast<char>('0' + u);
    }
    size_t n = static_cast<size_t>(digits + sizeof digits - q);
    std::memcpy(at_, q, n);
    at_ += n;
  }
  void flush() {
    if (at_ != buf_.get())
      (void)std::fwrite(buf_.get(), 1, static_cast<size_t>(at_ - buf_.get()), f_);
    at_ = buf_.get();
  }

 private:
  char* end() const { return buf_.get() + kOutSize; }
  void put_long(const char* s, size_t n) {
    while (n > 0) {
      if (at_ == end()) flush();
      size_t k = std::min(n, static_cast<size_t>(end() - at_));
      std::memcpy(at_, s, k);
      at_ += k;
      s += k;
      n -= k;
    }
  }

  FILE* f_;
  std::unique_ptr<char[]> buf_;
  char* at_;
};

// A piece of output made in memory (the pieces of tavo__pieces).
struct tavo__text {
  std::string* s;
  void put(char c) { *s += c; }
  void put(const char* p, size_t n) { s->append(p, n); }
  template <size_t N>
  void lit(const char (&p)[N]) {
    s->append(p, N - 1);
  }
};

// Pieces of output made once for each name (or name and symbol) and copied at every node that
// has it: a table has few names, a tree many nodes. They are found by the addresses of the texts
// they are made from, which stay put while a tree is printed; the slots are open addressed and
// grow at half full, so the bytes held grow with the names, never with the nodes.
class tavo__pieces {
 public:
  tavo__pieces() : slots_(kFirstSlots) {}
  // The piece for (a, b), made by `make(tavo__text&)` the first time; valid until the next call.
  template <class Make>
  std::string_view get(const void* a, const void* b, Make make) {
    for (size_t h = hash(a, b) & (slots_.size() - 1);; h = (h + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[h];
      if (s.used && s.a == a && s.b == b) return {bytes_.data() + s.at, s.n};
      if (s.used) continue;
      size_t at = bytes_.size();
      tavo__text t{&bytes_};
      make(t);
      const size_t n = bytes_.size() - at;
      s = Slot{a, b, at, n, true};
      bytes_.append(kPieceSlack, '\0');  // note [piece slack]
      if (++count_ * 2 > slots_.size()) grow();  // `s` is gone from here on
      return {bytes_.data() + at, n};
    }
  }

 private:
  static constexpr size_t kFirstSlots = 64;  // a power of two
  struct Slot {
    const void* a = nullptr;
    const void* b = nullptr;
    size_t at = 0;  // where the piece begins in bytes_
    size_t n = 0;   // its length
    bool used = false;
  };
  static size_t hash(const void* a, const void* b) {
    uint64_t x = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15u;
    x ^= reinterpret_cast<uintptr_t>(b) * 0xC2B2AE3D27D4EB4Fu;
    return static_cast<size_t>(x ^ (x >> 29));
  }
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (!s.used) continue;
      size_t h = hash(s.a, s.b) & (slots_.size() - 1);
      while (slots_[h].used) h = (h + 1) & (slots_.size() - 1);
      slots_[h] = s;
    }
  }

  std::vector<Slot> slots_;
  std::string bytes_;
  size_t count_ = 0;
};

inline bool tavo__visible(const LR_PT* pt) {
  const LR2_RC* rc = lr_pt_rc(pt);
  return rc != nullptr && !rc->ignore;
}

// Where printed nodes begin, found as the walk goes (note [positions as the walk goes]).
class tavo__places {
 public:
  tavo__places(const LR_P* p, const LR_PT* root)
      : p_(p), root_(root), place_(lr_place_start(p)) {}  // note [exact positions]
  // Where the string node `pt` begins; `pt` is the next string in pre-order.
  TAVO_POS string(const LR_PT* pt) {
    if (pt == ahead_) {
      ahead_ = nullptr;
      return ahead_at_;
    }
    return lr_place_string(&place_, pt);
  }
  // Where the node `pt`, no string, begins: where the next string in pre-order begins, or the
  // end of the text when none follows.
  TAVO_POS next(const LR_PT* pt) {
    if (ahead_ != nullptr || none_left_) return ahead_at_;
    for (const LR_PT* q = lr_pt_preorder_next(pt, root_); q != nullptr;
         q = lr_pt_preorder_next(q, root_)) {
      if (lr_pt_text(q) != nullptr) {
        ahead_ = q;
        ahead_at_ = lr_place_string(&place_, q);
        return ahead_at_;
      }
    }
    none_left_ = true;
    ahead_at_ = lr_pos_after(TAVO_POS{1, 1}, p_->text, p_->end);
    return ahead_at_;
  }

 private:
  const LR_P* p_;
  const LR_PT* root_;
  LR_PLACE place_;
  const LR_PT* ahead_ = nullptr;  // the string placed ahead of the walk, until it gets there
  TAVO_POS ahead_at_{1, 1};       // where it begins (the end of the text when none_left_)
  bool none_left_ = false;        // no string follows the walk
};

// The printed nodes (visible, below no hidden node, not collapsing) in pre-order with their
// positions: `open(pt, at)` going down, `close(pt)` coming back up. A collapsing node is not
// printed: its only child takes its place (note [collapse] in table/lr2_codec.h).
template <class Open, class Close>
void tavo__print_walk(const LR_P* p, LR_PT* root, Open open, Close close) {
  tavo__places places(p, root);
  const LR_PT* hidden = nullptr;  // the hidden node whose subtree the walk is in
  LR_PT* pt = root;
  for (;;) {
    if (hidden == nullptr && !tavo__visible(pt)) hidden = pt;
    const bool shown = hidden == nullptr && !lr_pt_collapses(pt);
    if (lr_pt_text(pt) != nullptr) {
      TAVO_POS at = places.string(pt);  // hidden strings too: they are text of their nodes
      if (shown) open(pt, at);
    } else if (shown) {
      open(pt, places.next(pt));
    }
    if (LR_PT* child = lr_pt_first(pt)) {
      pt = child;
      continue;
    }
    for (;;) {
      if (hidden == nullptr) {
        if (!lr_pt_collapses(pt)) close(pt);
      } else if (pt == hidden) {
        hidden = nullptr;
      }
      if (pt == root) return;
      if (LR_PT* next = lr_pt_next(pt)) {
        pt = next;
        break;
      }
      pt = lr_pt_up(pt);
      if (pt == nullptr) return;  // not below `root`: cannot be for a tree of the engine
    }
  }
}

// The length of the well-formed UTF-8 sequence at `s` (before `e`), or 0.
size_t tavo__utf8(const unsigned char* s, const unsigned char* e) {
  unsigned char c = s[0];
  size_t n;
  uint32_t min;
  uint32_t v;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, min = 0x80, v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, min = 0x800, v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, min = 0x10000, v = c & 0x07;
  } else {
    return 0;
  }
  if (static_cast<size_t>(e - s) < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (s[k] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return n;
}

// The bytes that every form writes as they are: printable ASCII but `a` and `b`.
using tavo__plain = std::array<bool, 256>;
constexpr tavo__plain tavo__plain_but(unsigned char a, unsigned char b) {
  tavo__plain t{};
  for (int c = 0x20; c < 0x7F; ++c) t[static_cast<size_t>(c)] = c != a && c != b;
  return t;
}
constexpr tavo__plain kPlainQuoted = tavo__plain_but('"', '\\');  // JSON, C "...", Graphviz
constexpr tavo__plain kPlainBarred = tavo__plain_but('|', '\\');  // C |...|

const char kHex[] = "0123456789abcdef";

// Writes the text from `s` to `e` (up to a NUL, as the text is a C string to its readers): runs
// of plain bytes as they are, every other byte through `special(s, e, out)`, which writes it
// (or the UTF-8 sequence it begins) and returns where the text goes on.
template <class Out, class Special>
void tavo__escape(const char* text, size_t n, const tavo__plain& plain, Out& out, Special special) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* e = s + n;
  while (s < e) {
    const unsigned char* r = s;
    while (r < e && plain[*r]) ++r;
    if (r != s) out.put(reinterpret_cast<const char*>(s), static_cast<size_t>(r - s));
    if (r == e || *r == 0) return;
    s = special(r, e, out);
  }
}

// A JSON string. A byte that is not part of well-formed UTF-8 is written as the code point
// U+DC00 + byte ("\udcff" for 0xFF), as the "surrogateescape" of Python reads and writes it:
// the output is always valid JSON, and the bytes can be told from any real character.
template <class Out>
void tavo__json_string(const char* text, size_t n, Out& out) {
  if (text == nullptr) {
    out.lit("null");
    return;
  }
  out.put('"');
  tavo__escape(text, n, kPlainQuoted, out,
               [](const unsigned char* s, const unsigned char* e, Out& o) {
                 unsigned char c = *s;
                 size_t k = tavo__utf8(s, e);
                 if (k == 0) {
                   const char u[] = {'\\', 'u', 'd', 'c', kHex[c >> 4], kHex[c & 15]};
                   o.put(u, sizeof u);
                   k = 1;
                 } else if (c == '"' || c == '\\') {
                   const char u[] = {'\\', static_cast<char>(c)};
                   o.put(u, sizeof u);
                 } else if (c == '\n') {
                   o.lit("\\n");
                 } else if (c == '\t') {
                   o.lit("\\t");
                 } else if (c == '\r') {
                   o.lit("\\r");
                 } else if (c < 0x20) {
                   const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                   o.put(u, sizeof u);
                 } else {
                   o.put(reinterpret_cast<const char*>(s), k);
                 }
                 return s + k;
               });
  out.put('"');
}

template <class Out>
void tavo__json_string(const char* text, Out& out) {
  tavo__json_string(text, text != nullptr ? std::strlen(text) : 0, out);
}

// Text between `quote` characters ('"' or '|') with the escapes of C: quote, backslash and the
// control characters by letter, other bytes that are not part of well-formed UTF-8 (and control
// characters without a letter) in octal; UTF-8 characters as they are.
template <class Out>
void tavo__c_text(const char* text, size_t n, char quote, Out& out) {
  static const char kEscaped[] = "\\\a\b\f\n\r\t\v";
  static const char kLetter[] = "\\abfnrtv";
  out.put(quote);
  const tavo__plain& plain = quote == '|' ? kPlainBarred : kPlainQuoted;
  tavo__escape(text, n, plain, out,
               [quote](const unsigned char* s, const unsigned char* e, Out& o) {
                 unsigned char c = *s;
                 const char* at = std::strchr(kEscaped, c);  // c is no NUL here
                 size_t k = tavo__utf8(s, e);
                 if (c == static_cast<unsigned char>(quote)) {
                   const char u[] = {'\\', quote};
                   o.put(u, sizeof u);
                   return s + 1;
                 }
                 if (at != nullptr) {
                   const char u[] = {'\\', kLetter[at - kEscaped]};
                   o.put(u, sizeof u);
                   return s + 1;
                 }
                 if (k == 0 || c < 0x20 || c == 0x7F) {
                   const char u[] = {'\\', static_cast<char>('0' + (c >> 6)),
                                     static_cast<char>('0' + ((c >> 3) & 7)),
                                     static_cast<char>('0' + (c & 7))};
                   o.put(u, sizeof u);
                   return s + 1;
                 }
                 o.put(reinterpret_cast<const char*>(s), k);
                 return s + k;
               });
  out.put(quote);
}

// An S-expression symbol: as it is when it is a plain word, else between bars.
template <class Out>
void tavo__symbol(const char* name, Out& out) {
  bool plain = name != nullptr && *name != 0;
  for (const unsigned char* q = reinterpret_cast<const unsigned char*>(name); plain && *q; ++q) {
    if (*q <= ' ' || *q >= 0x7F || std::strchr("()\"';|\\#`,", *q) != nullptr) plain = false;
  }
  if (plain) {
    out.put(name, std::strlen(name));
  } else {
    const char* t = name != nullptr ? name : "";
    tavo__c_text(t, std::strlen(t), '|', out);
  }
}

// Text inside a quoted Graphviz label: quote and backslash escaped, a line feed as a line
// break, other control characters and bytes that are not part of well-formed UTF-8 shown as
// \xNN.
template <class Out>
void tavo__dot_text(const char* text, size_t n, Out& out) {
  tavo__escape(text, n, kPlainQuoted, out,
               [](const unsigned char* s, const unsigned char* e, Out& o) {
                 unsigned char c = *s;
                 size_t k = tavo__utf8(s, e);
                 if (c == '"') {
                   o.lit("\\\"");
                 } else if (c == '\\') {
                   o.lit("\\\\");
                 } else if (c == '\n') {
                   o.lit("\\n");
                 } else if (k == 0 || c < 0x20 || c == 0x7F) {
                   const char u[] = {'\\', '\\', 'x', kHex[c >> 4], kHex[c & 15]};
                   o.put(u, sizeof u);
                   k = 1;
                 } else {
                   o.put(reinterpret_cast<const char*>(s), k);
                 }
                 return s + k;
               });
}

const char* tavo__symbol_of(const LR_PT* pt) {
  const LR2_RC* rc = lr_pt_rc(pt);
  return rc != nullptr && rc->nt != nullptr ? rc->nt->name : nullptr;
}

void tavo__json(const LR_P* p, LR_PT* root, const char* file, tavo__out& out) {
  out.lit("{\"file\":");
  tavo__json_string(file, out);
  out.lit(",\"tree\":");
  tavo__pieces pieces;
  bool comma = false;  // a node was closed last: the next one is a later sibling
  tavo__print_walk(
      p, root,
      [&](LR_PT* pt, TAVO_POS at) {
        if (comma) out.put(',');
        const char* name = lr_pt_name(pt);
        const char* symbol = tavo__symbol_of(pt);
        out.put_piece(pieces.get(name, symbol, [&](tavo__text& t) {
          t.lit("{\"name\":");
          tavo__json_string(name, t);
          t.lit(",\"symbol\":");
          tavo__json_string(symbol, t);
          t.lit(",\"line\":");
        }));
        out.number(at.line);
        out.lit(",\"column\":");
        out.number(at.column);
        if (lr_pt_is_error(pt)) out.lit(",\"error\":true");  // note [recovery]
        if (const char* text = lr_pt_text(pt)) {
          out.lit(",\"text\":");
          tavo__json_string(text, lr_pt_text_size(pt), out);
        }
        out.lit(",\"children\":[");
        comma = false;
      },
      [&](LR_PT*) {
        out.lit("]}");
        comma = true;
      });
  if (!tavo__visible(root)) out.lit("null");
  out.lit("}\n");
}

// A comment line with the file name, then the tree on one line.
void tavo__sexp(const LR_P* p, LR_PT* root, const char* file, tavo__out& out) {
  out.lit("; ");
  tavo__c_text(file, std::strlen(file), '"', out);
  out.put('\n');
  tavo__pieces pieces;
  bool first = true;
  tavo__print_walk(
      p, root,
      [&](LR_PT* pt, TAVO_POS) {
        if (!first) out.put(' ');
        first = false;
        const char* name = lr_pt_name(pt);
        out.put_piece(pieces.get(name, nullptr, [&](tavo__text& t) {
          t.put('(');
          tavo__symbol(name, t);
        }));
        if (const char* text = lr_pt_text(pt)) {
          out.put(' ');
          tavo__c_text(text, lr_pt_text_size(pt), '"', out);
        }
      },
      [&](LR_PT*) { out.put(')'); });
  out.put('\n');
}

void tavo__dot(const LR_P* p, LR_PT* root, const char* file, tavo__out& out) {
  out.lit("digraph \"");
  tavo__dot_text(file, std::strlen(file), out);
  out.lit("\" {\n  ordering=out;\n  node [shape=box, fontname=\"monospace\"];\n");
  tavo__pieces pieces;
  std::vector<int64_t> up;  // node numbers of the path
  int64_t count = 0;
  tavo__print_walk(
      p, root,
      [&](LR_PT* pt, TAVO_POS at) {
        int64_t n = count++;
        out.lit("  n");
        out.number(n);
        out.lit(" [label=\"");
        const char* name = lr_pt_name(pt);
        out.put_piece(pieces.get(name, nullptr, [&](tavo__text& t) {
          const char* s = name != nullptr ? name : "";
          tavo__dot_text(s, std::strlen(s), t);
        }));
        if (const char* text = lr_pt_text(pt)) {
          out.lit("\\n\\\"");
          tavo__dot_text(text, lr_pt_text_size(pt), out);
          out.lit("\\\"\", style=rounded");
        } else {
          out.put('"');
        }
        out.lit(", tooltip=\"");
        out.number(at.line);
        out.put(':');
        out.number(at.column);
        out.lit("\"];\n");
        if (!up.empty()) {
          out.lit("  n");
          out.number(up.back());
          out.lit(" -> n");
          out.number(n);
          out.lit(";\n");
        }
        up.push_back(n);
      },
      [&](LR_PT*) { up.pop_back(); });
  out.lit("}\n");
}

}  // namespace

void tavo_tree_print(LR_P* p, const char* file, TAVO_TREE format, FILE* f) {
  LR_PT* root = p->parse_tree;
  if (root == nullptr) return;
  tavo__out out(f);
  switch (format) {
    case TAVO_TREE_JSON:
      tavo__json(p, root, file, out);
      break;
    case TAVO_TREE_SEXP:
      tavo__sexp(p, root, file, out);
      break;
    case TAVO_TREE_DOT:
      tavo__dot(p, root, file, out);
      break;
    case TAVO_TREE_NONE:
      break;
  }
  out.flush();
}

void tavo_check_print(LR_P* p, const char* file, FILE* f, const char* C) {
  // note [expected items]: the items as the grammar's author names them, at the character
  // that does not fit; a note line when the text ends inside a string or a comment.
  LR_ERROR_LINE e;
  lr_error_line(p, p->error_state, p->error_text, C, &e);
  std::string line = lr_error_text(file, e);
  std::string note = lr_error_note(file, e);
  std::fprintf(f, "%s\n", line.c_str());
  if (!note.empty()) std::fprintf(f, "%s\n", note.c_str());
}

}  // namespace tavo
