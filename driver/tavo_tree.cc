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
// note [no recursion]: both walks go down through lr_pt_first and along through lr_pt_next,
// with the way back up on a vector, so the depth of a tree never decides the depth of the call
// stack.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/tavo.h"
#include "runtime/lr_expect.h"
#include "runtime/lr_parse.h"

namespace tavo {

namespace {

using TAVO_POS = LR_POS;

inline bool tavo__visible(const LR_PT* pt) {
  const LR2_RC* rc = lr_pt_rc(pt);
  return rc != nullptr && !rc->ignore;
}

// Walks the tree below and with `root` in pre-order: `enter(pt)` on the way down (a false
// result skips the node's children), `leave(pt)` on the way up (also for a skipped node).
template <class Enter, class Leave>
void tavo__walk(LR_PT* root, Enter enter, Leave leave) {
  std::vector<LR_PT*> up;
  LR_PT* pt = root;
  for (;;) {
    LR_PT* child = enter(pt) ? lr_pt_first(pt) : nullptr;
    if (child != nullptr) {
      up.push_back(pt);
      pt = child;
      continue;
    }
    leave(pt);
    for (;;) {
      if (up.empty()) return;
      LR_PT* next = lr_pt_next(pt);
      if (next != nullptr) {
        pt = next;
        break;
      }
      pt = up.back();
      up.pop_back();
      leave(pt);
    }
  }
}

// The positions of the nodes printed (visible, below no hidden node, not collapsing), in
// pre-order; see note [node positions].
std::vector<TAVO_POS> tavo__positions(const LR_P* p, LR_PT* root) {
  std::vector<TAVO_POS> at;
  size_t waiting = 0;                  // printed nodes from here on wait for the next string
  LR_PLACE place = lr_place_start(p);  // note [exact positions]
  const TAVO_POS& end = place.end;     // after the last string so far
  const LR_PT* hidden = nullptr;       // the hidden node whose subtree the walk is in
  auto enter = [&](LR_PT* pt) {
    if (hidden == nullptr && !tavo__visible(pt)) hidden = pt;
    if (hidden == nullptr && !lr_pt_collapses(pt)) at.push_back(end);
    if (lr_pt_text(pt) == nullptr) return true;
    TAVO_POS begin = lr_place_string(&place, pt);
    for (; waiting < at.size(); ++waiting) at[waiting] = begin;
    return true;
  };
  auto leave = [&](LR_PT* pt) {
    if (pt == hidden) hidden = nullptr;
  };
  tavo__walk(root, enter, leave);
  TAVO_POS last = lr_pos_after(TAVO_POS{1, 1}, p->text, p->end);
  for (; waiting < at.size(); ++waiting) at[waiting] = last;
  return at;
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

// A JSON string. A byte that is not part of well-formed UTF-8 is written as the code point
// U+DC00 + byte ("\udcff" for 0xFF), as the "surrogateescape" of Python reads and writes it:
// the output is always valid JSON, and the bytes can be told from any real character.
void tavo__json_string(const char* text, FILE* f) {
  if (text == nullptr) {
    std::fputs("null", f);
    return;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* e = s + std::strlen(text);
  std::fputc('"', f);
  while (s < e) {
    unsigned char c = *s;
    size_t n = tavo__utf8(s, e);
    if (n == 0) {
      std::fprintf(f, "\\udc%02x", c);
      ++s;
    } else if (c == '"' || c == '\\') {
      std::fputc('\\', f);
      std::fputc(c, f);
      ++s;
    } else if (c == '\n') {
      std::fputs("\\n", f), ++s;
    } else if (c == '\t') {
      std::fputs("\\t", f), ++s;
    } else if (c == '\r') {
      std::fputs("\\r", f), ++s;
    } else if (c < 0x20) {
      std::fprintf(f, "\\u%04x", c);
      ++s;
    } else {
      std::fwrite(s, 1, n, f);
      s += n;
    }
  }
  std::fputc('"', f);
}

// Text between `quote` characters with the escapes of C: quote, backslash and the control
// characters by letter, other bytes that are not part of well-formed UTF-8 (and control
// characters without a letter) in octal; UTF-8 characters as they are.
void tavo__c_text(const char* text, char quote, FILE* f) {
  static const char kEscaped[] = "\\\a\b\f\n\r\t\v";
  static const char kLetter[] = "\\abfnrtv";
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* e = s + std::strlen(text);
  std::fputc(quote, f);
  while (s < e) {
    unsigned char c = *s;
    const char* at = std::strchr(kEscaped, c);
    size_t n = tavo__utf8(s, e);
    if (c == static_cast<unsigned char>(quote)) {
      std::fputc('\\', f);
      std::fputc(quote, f);
      ++s;
    } else if (at != nullptr) {
      std::fputc('\\', f);
      std::fputc(kLetter[at - kEscaped], f);
      ++s;
    } else if (n == 0 || c < 0x20 || c == 0x7F) {
      std::fprintf(f, "\\%03o", c);
      ++s;
    } else {
      std::fwrite(s, 1, n, f);
      s += n;
    }
  }
  std::fputc(quote, f);
}

// An S-expression symbol: as it is when it is a plain word, else between bars.
void tavo__symbol(const char* name, FILE* f) {
  bool plain = name != nullptr && *name != 0;
  for (const unsigned char* q = reinterpret_cast<const unsigned char*>(name); plain && *q; ++q) {
    if (*q <= ' ' || *q >= 0x7F || std::strchr("()\"';|\\#`,", *q) != nullptr) plain = false;
  }
  if (plain) {
    std::fputs(name, f);
  } else {
    tavo__c_text(name != nullptr ? name : "", '|', f);
  }
}

// Text inside a quoted Graphviz label: quote and backslash escaped, a line feed as a line
// break, other control characters and bytes that are not part of well-formed UTF-8 shown as
// \xNN.
void tavo__dot_text(const char* text, FILE* f) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* e = s + std::strlen(text);
  while (s < e) {
    unsigned char c = *s;
    size_t n = tavo__utf8(s, e);
    if (c == '"') {
      std::fputs("\\\"", f), ++s;
    } else if (c == '\\') {
      std::fputs("\\\\", f), ++s;
    } else if (c == '\n') {
      std::fputs("\\n", f), ++s;
    } else if (n == 0 || c < 0x20 || c == 0x7F) {
      std::fprintf(f, "\\\\x%02x", c);
      ++s;
    } else {
      std::fwrite(s, 1, n, f);
      s += n;
    }
  }
}

const char* tavo__symbol_of(const LR_PT* pt) {
  const LR2_RC* rc = lr_pt_rc(pt);
  return rc != nullptr && rc->nt != nullptr ? rc->nt->name : nullptr;
}

// The printed nodes in pre-order with their positions: `open(pt, at, depth)` going down,
// `close(pt, depth)` coming back up. A collapsing node is not printed: its only child takes
// its place and depth (note [collapse] in table/lr2_codec.h).
template <class Open, class Close>
void tavo__print_walk(const LR_P* p, LR_PT* root, Open open, Close close) {
  std::vector<TAVO_POS> at = tavo__positions(p, root);
  size_t k = 0;
  int64_t depth = 0;
  tavo__walk(
      root,
      [&](LR_PT* pt) {
        if (!tavo__visible(pt)) return false;
        if (lr_pt_collapses(pt)) return true;
        open(pt, at[k++], depth++);
        return true;
      },
      [&](LR_PT* pt) {
        if (tavo__visible(pt) && !lr_pt_collapses(pt)) close(pt, --depth);
      });
}

void tavo__json(const LR_P* p, LR_PT* root, const char* file, FILE* f) {
  std::fputs("{\"file\":", f);
  tavo__json_string(file, f);
  std::fputs(",\"tree\":", f);
  std::vector<bool> later;  // by depth: a node was printed there already (a comma is due)
  tavo__print_walk(
      p, root,
      [&](LR_PT* pt, TAVO_POS at, int64_t depth) {
        if (depth > 0) {
          if (later.back()) std::fputc(',', f);
          later.back() = true;
        }
        later.push_back(false);
        std::fputs("{\"name\":", f);
        tavo__json_string(lr_pt_name(pt), f);
        std::fputs(",\"symbol\":", f);
        tavo__json_string(tavo__symbol_of(pt), f);
        std::fprintf(f, ",\"line\":%lld,\"column\":%lld", static_cast<long long>(at.line),
                     static_cast<long long>(at.column));
        if (lr_pt_is_error(pt)) std::fputs(",\"error\":true", f);  // note [recovery]
        if (lr_pt_text(pt) != nullptr) {
          std::fputs(",\"text\":", f);
          tavo__json_string(lr_pt_text(pt), f);
        }
        std::fputs(",\"children\":[", f);
      },
      [&](LR_PT*, int64_t) {
        later.pop_back();
        std::fputs("]}", f);
      });
  if (!tavo__visible(root)) std::fputs("null", f);
  std::fputs("}\n", f);
}

// A comment line with the file name, then the tree on one line.
void tavo__sexp(const LR_P* p, LR_PT* root, const char* file, FILE* f) {
  std::fputs("; ", f);
  tavo__c_text(file, '"', f);
  std::fputc('\n', f);
  tavo__print_walk(
      p, root,
      [&](LR_PT* pt, TAVO_POS, int64_t depth) {
        if (depth > 0) std::fputc(' ', f);
        std::fputc('(', f);
        tavo__symbol(lr_pt_name(pt), f);
        if (lr_pt_text(pt) != nullptr) {
          std::fputc(' ', f);
          tavo__c_text(lr_pt_text(pt), '"', f);
        }
      },
      [&](LR_PT*, int64_t) { std::fputc(')', f); });
  std::fputc('\n', f);
}

void tavo__dot(const LR_P* p, LR_PT* root, const char* file, FILE* f) {
  std::fputs("digraph \"", f);
  tavo__dot_text(file, f);
  std::fputs("\" {\n  ordering=out;\n  node [shape=box, fontname=\"monospace\"];\n", f);
  std::vector<int64_t> up;  // node numbers of the path
  int64_t count = 0;
  tavo__print_walk(
      p, root,
      [&](LR_PT* pt, TAVO_POS at, int64_t) {
        int64_t n = count++;
        std::fprintf(f, "  n%lld [label=\"", static_cast<long long>(n));
        tavo__dot_text(lr_pt_name(pt) != nullptr ? lr_pt_name(pt) : "", f);
        if (lr_pt_text(pt) != nullptr) {
          std::fputs("\\n\\\"", f);
          tavo__dot_text(lr_pt_text(pt), f);
          std::fputs("\\\"", f);
          std::fputs("\", style=rounded", f);
        } else {
          std::fputs("\"", f);
        }
        std::fprintf(f, ", tooltip=\"%lld:%lld\"];\n", static_cast<long long>(at.line),
                     static_cast<long long>(at.column));
        if (!up.empty()) {
          std::fprintf(f, "  n%lld -> n%lld;\n", static_cast<long long>(up.back()),
                       static_cast<long long>(n));
        }
        up.push_back(n);
      },
      [&](LR_PT*, int64_t) { up.pop_back(); });
  std::fputs("}\n", f);
}

}  // namespace

void tavo_tree_print(LR_P* p, const char* file, TAVO_TREE format, FILE* f) {
  LR_PT* root = p->parse_tree;
  if (root == nullptr) return;
  switch (format) {
    case TAVO_TREE_JSON:
      tavo__json(p, root, file, f);
      break;
    case TAVO_TREE_SEXP:
      tavo__sexp(p, root, file, f);
      break;
    case TAVO_TREE_DOT:
      tavo__dot(p, root, file, f);
      break;
    case TAVO_TREE_NONE:
      break;
  }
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
