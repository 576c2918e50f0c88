// Parse and error reports: the tree drawing with code-page-437 box bytes, the token writer, the
// expected symbols and the error report with the marked text and the stack.
//
// note [no recursion]: every walk over the tree follows the parent, sibling and child links
// (or a buffer indexed by depth), so the depth of a text never decides the depth of the call
// stack.
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/lr_parse.h"
#include "support/u.h"

namespace tavo {

namespace {

constexpr unsigned char kHorizontal = 0xC4;  // stroke to the name, leader to a string's text
constexpr unsigned char kTee = 0xC3;         // branch to a node with a later visible sibling
constexpr unsigned char kCorner = 0xC0;      // branch to the last visible child
constexpr unsigned char kVertical = 0xB3;    // an ancestor's branch passing by
constexpr int64_t kTextColumn = 36;          // text column of depths 0 to 4
constexpr int64_t kColumnStep = 10;          // the text column moves by this every 5 levels
constexpr int kNameWidth = 16;               // expected non terminals
constexpr int kNumberWidth = 8;              // stack entry numbers and the "Text:" label
constexpr size_t kStackText = 219;           // text shown per stack entry
constexpr int64_t kDrawDepth = 100;          // deeper nodes are drawn at this depth's columns
constexpr int kCodes = 256;
constexpr size_t kNextSize = 257;

// A growing array from system memory; a refusal ends the process as every allocation does.
template <class T>
struct lr__buf {
  T* d = nullptr;
  size_t n = 0;
  ~lr__buf() { std::free(d); }
  T* need(size_t size) {
    if (size > n) {
      size_t grow = n * 2 > size ? n * 2 : size;
      void* q = std::realloc(d, grow * sizeof(T));
      if (q == nullptr) m_fatal_out_of_memory();
      d = static_cast<T*>(q);
      n = grow;
    }
    return d;
  }
};

inline bool lr__visible(const LR_PT* pt) { return pt->rc != nullptr && !pt->rc->ignore; }

// The first visible node from `pt` on along its sibling chain, or null.
inline LR_PT* lr__next_visible(LR_PT* pt) {
  for (; pt != nullptr; pt = lr_pt_next(pt)) {
    if (lr__visible(pt)) return pt;
  }
  return nullptr;
}

// The UTF-8 forms of the box bytes (U+2500, U+2502, U+251C, U+2514): three bytes each, one
// column each.
const char* lr__utf8_box(unsigned char b) {
  switch (b) {
    case kHorizontal:
      return "\xE2\x94\x80";
    case kVertical:
      return "\xE2\x94\x82";
    case kTee:
      return "\xE2\x94\x9C";
    case kCorner:
      return "\xE2\x94\x94";
    default:
      return nullptr;
  }
}

// Writes the `n` bytes of a drawn line: as they are, or with the box bytes that the drawing
// put there (`box` marks them) in UTF-8. Names keep their bytes in both forms.
void lr__write_line(FILE* f, const unsigned char* s, const unsigned char* box, size_t n,
                    bool utf8) {
  if (!utf8) {
    std::fwrite(s, 1, n, f);
    return;
  }
  size_t from = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!box[i]) continue;
    std::fwrite(s + from, 1, i - from, f);
    std::fputs(lr__utf8_box(s[i]), f);
    from = i + 1;
  }
  std::fwrite(s + from, 1, n - from, f);
}

void lr__spaces(FILE* f, int64_t n) {
  static const char blanks[] = "                                                                ";
  const int64_t chunk = sizeof blanks - 1;
  for (; n > 0; n -= chunk) std::fwrite(blanks, 1, static_cast<size_t>(n < chunk ? n : chunk), f);
}

void lr__newlines(FILE* f, int64_t n) {
  for (; n > 0; --n) std::fputc('\n', f);
}

// "%*s\n" with "!" for a width of at least 1.
void lr__marker(FILE* f, int64_t column) {
  lr__spaces(f, column - 1);
  std::fputs("!\n", f);
}

// The bytes from `c` on, at most `max`, stopping at `end`: a NUL is a byte of the text like
// any other, as in the text section of the same report.
// The bytes from `c` up to `end`, at most `max` of them. With `utf8`, a cut that would fall
// inside a well-formed UTF-8 character is made before that character instead, so that the copy
// of a UTF-8 text stays valid UTF-8; bytes that are not well-formed UTF-8 are cut as they come.
void lr__write_upto(FILE* f, const char* c, const char* end, size_t max, bool utf8 = false) {
  size_t n = static_cast<size_t>(end - c);
  if (n > max) {
    n = max;
    const unsigned char* u = reinterpret_cast<const unsigned char*>(c);
    size_t lead = n;
    while (utf8 && lead > 0 && n - lead < 3 && (u[lead - 1] & 0xC0) == 0x80) --lead;
    if (utf8 && lead > 0) {
      const unsigned char b = u[lead - 1];
      const size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 1;
      const size_t from = lead - 1;  // the character's first byte
      bool whole = len > n - from && from + len <= static_cast<size_t>(end - c);
      for (size_t k = 1; whole && k < len; ++k) whole = (u[from + k] & 0xC0) == 0x80;
      if (whole) n = from;
    }
  }
  std::fwrite(c, 1, n, f);
}

inline int64_t lr__text_column(int64_t d) {
  return kColumnStep * (2 * d / kColumnStep) + kTextColumn;
}

// One line of the drawing: the node `pt` at depth `d`; `bar[e]` tells whether the node on the
// path at depth e has a later visible sibling (e from 1 to d); `later` the same for `pt`.
// Depths beyond kDrawDepth are drawn at that depth, so that a line never grows with the depth
// of the text and the drawing stays in proportion to the tree.
void lr__draw_line(FILE* f, const LR_PT* pt, int64_t depth, const unsigned char* bar, bool later,
                   lr__buf<char>* line, lr__buf<unsigned char>* mark, bool utf8) {
  const int64_t d = depth < kDrawDepth ? depth : kDrawDepth;
  const int64_t K = lr__text_column(d);
  unsigned char* s = reinterpret_cast<unsigned char*>(line->need(static_cast<size_t>(K)));
  unsigned char* box = mark->need(static_cast<size_t>(K));
  std::memset(s, ' ', static_cast<size_t>(K));
  std::memset(box, 0, static_cast<size_t>(K));
  auto put = [&](int64_t col, unsigned char b) {
    s[col] = b;
    box[col] = 1;
  };
  const char* text = lr_pt_text(pt);
  if (text != nullptr) {
    for (int64_t col = 2 * d; col < K; ++col) put(col, kHorizontal);
  }
  if (lr_pt_has_parent(pt)) {
    if (2 * d - 1 >= 0) put(2 * d - 1, kHorizontal);
    if (2 * d - 2 >= 0) put(2 * d - 2, later ? kTee : kCorner);
    for (int64_t e = d - 1; e >= 1; --e) {
      if (bar[e]) put(2 * e - 2, kVertical);
    }
  }
  const char* k = lr_pt_name(pt);
  if (k != nullptr) {
    size_t room = static_cast<size_t>(K - 2 * d);
    size_t n = std::strlen(k);
    if (n > room) n = room;
    std::memcpy(s + 2 * d, k, n);
    std::memset(box + 2 * d, 0, n);
  }
  lr__write_line(f, s, box, static_cast<size_t>(K), utf8);
  if (text != nullptr) std::fputs(text, f);
  std::fputc('\n', f);
}

}  // namespace

void lr_print_parse_tree(LR_P* p, LR_PT* PT, FILE* f) { lr_print_parse_tree2(p, PT, f, 0); }

void lr_print_parse_tree2(LR_P* p, LR_PT* PT, FILE* f, int64_t d0) {
  if (PT == nullptr) {
    std::fputc('\n', f);
    return;
  }
  if (!lr__visible(PT)) return;
  if (d0 < 0) d0 = 0;
  const bool utf8 = p != nullptr && p->box == 1;
  lr__buf<char> line;
  lr__buf<unsigned char> mark;  // by column: the drawing put a box byte there
  lr__buf<unsigned char> bar;   // by depth: a later visible sibling of the node on the path
  lr__buf<LR_PT*> next;         // by depth: that sibling (below the start node only)
  bar.need(static_cast<size_t>(d0) + 2);
  std::memset(bar.d, 0, static_cast<size_t>(d0) + 2);
  // The ancestors of the start node, for their branch columns.
  const LR_PT* a = lr_pt_parent(PT);
  for (int64_t e = d0 - 1; e >= 1 && a != nullptr; --e, a = lr_pt_parent(a)) {
    bar.d[e] = lr__next_visible(lr_pt_next(a)) != nullptr;
  }
  LR_PT* pt = PT;
  int64_t d = d0;
  for (;;) {
    LR_PT* sibling = pt == PT ? (lr_pt_has_parent(PT) ? lr__next_visible(lr_pt_next(PT)) : nullptr)
                              : lr__next_visible(lr_pt_next(pt));
    size_t at = static_cast<size_t>(d) + 1;
    bar.need(at + 1);
    next.need(at + 1);
    bar.d[d] = sibling != nullptr;
    next.d[d] = pt == PT ? nullptr : sibling;
    lr__draw_line(f, pt, d, bar.d, sibling != nullptr, &line, &mark, utf8);
    LR_PT* child = lr__next_visible(lr_pt_first(pt));
    if (child != nullptr) {
      pt = child;
      ++d;
      continue;
    }
    while (d > d0 && next.d[d] == nullptr) --d;
    if (d == d0) return;
    pt = next.d[d];
  }
}

void lr_print_terminals(LR_PT* P, FILE* f) {
  if (P == nullptr) return;
  for (LR_PT* pt = lr_pt_first(P); pt != nullptr; pt = lr_pt_preorder_next(pt, P)) {
    const char* t = lr_pt_text(pt);
    if (t == nullptr) continue;
    lr__newlines(f, pt->lines);
    lr__spaces(f, pt->chars);
    std::fputs(t, f);
  }
}

// Writes a report through `o` with `write`; refused memory on the way abandons the file (no
// stream, no temporary name left) and then ends as refused memory does (note [one out-of-memory
// path] in support/m.h).
template <class F>
static int32_t lr__report(U_OUT* o, F write) {
  try {
    return write();
  } catch (const std::bad_alloc&) {
    u_out_discard(o);
    m_fatal_out_of_memory();
  }
}

static int32_t lr__print_parse(LR_P* p, U_OUT& o) {
  p->report = 2;
  if (u_out_open(&o, p->parse, false) != 0) return p->report;
  std::fprintf(o.f, "Grammar %s on input:\n\n", p->lr->name ? p->lr->name : "");
  std::fwrite(p->text, 1, static_cast<size_t>(p->end - p->text), o.f);
  std::fputc('\n', o.f);
  lr_print_parse_tree(p, p->parse_tree, o.f);
  p->report = u_out_close(&o);
  return p->report;
}

void lr_expected(LR_P* p) {
  bool flag[kCodes] = {};
  LR2_S* s = p->error_state ? p->error_state : p->current->state;
  LR_PS* cur = p->current;
  const int64_t limit = 2 * static_cast<int64_t>(p->lr->Ss) + 2;
  int64_t same = 0;
  for (int64_t step = 0;; ++step) {
    for (int32_t i = 0; s->NT != nullptr && i < s->NT->count; ++i) {
      LR2_NT* nt = x_vector_at<LR2_A>(s->NT, i)->rc->nt;
      Xt* q = m_new<Xt>(p->m);
      q->k = nt->name;
      q->d = nt;
      (void)x_tree_put(&p->EXPECTED, q);  // a name already there keeps its first node
    }
    for (int j = 0; j < 2; ++j) {
      for (int32_t i = 0; s->t[j] != nullptr && i < s->t[j]->count; ++i) {
        flag[x_vector_at<LR2_At>(s->t[j], i)->k & (kCodes - 1)] = true;
      }
    }
    LR_PS* before = cur;
    LR2_A* a = nullptr;
    if (s->reduce == nullptr || !lr_reduce_1(p, &s, &cur, &a, step)) break;
    same = cur < before ? 0 : same + 1;
    if (same > limit) break;
  }
  char* next = static_cast<char*>(m_alloc(p->m, static_cast<int64_t>(kNextSize)));
  size_t n = 0;
  for (int ch = 1; ch < kCodes; ++ch) {
    if (flag[ch]) next[n++] = static_cast<char>(ch);
  }
  next[n] = '\0';
  p->next = next;
}

void lr_print_error_text(FILE* f, const char* C, const char* E, const char* end) {
  if (end == nullptr) end = C + std::strlen(C);
  int64_t marker = 0;  // column of the "!" for the current line, from 1; 0 for none
  int64_t count = 0;   // characters of the current line written
  const char* q = C;
  while (q < end) {
    const char* lf = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
    const char* stop = lf ? lf + 1 : end;
    std::fwrite(q, 1, static_cast<size_t>(stop - q), f);
    if (E >= q && E < stop) marker = count + (E - q) + 1;
    count += stop - q;
    q = stop;
    if (lf != nullptr) {
      if (marker != 0) lr__marker(f, marker);
      marker = 0;
      count = 0;
    }
  }
  if (E == end) marker = count + 1;
  if (marker != 0) {
    std::fputc('\n', f);
    lr__marker(f, marker);
  }
  std::fputc('\n', f);
}

static int32_t lr__print_stack(LR_P* p, U_OUT& o) {
  p->report = 2;
  if (u_out_open(&o, p->error, false) != 0) return p->report;
  FILE* f = o.f;
  std::fputs("Text____\n", f);
  lr_print_error_text(f, p->text, p->error_text, p->end);
  if (p->EXPECTED.td != nullptr) {
    std::fputs("\nNon terminals expected:\n", f);
    LR2_NT* nt = nullptr;
    for (Xt* q = x_tree_do_first(&p->EXPECTED, &nt); q; q = x_tree_do_next(q, &nt)) {
      std::fprintf(f, "%-*s  %s\n", kNameWidth, nt->name, nt->describe ? nt->describe : "");
    }
    std::fprintf(f, "\nTerminals expected:\n%s\n", p->next ? p->next : "");
  } else {
    std::fputs("End of file expected, not more input text\n", f);
  }
  std::fputs("\n\nStack at time error was detected\n", f);
  for (LR_PS* e = p->base; e <= p->current; ++e) {
    std::fprintf(f, "%*d\n", kNumberWidth, e->state ? e->state->states : 0);
    lr_print_parse_tree(p, e->pt, f);
    std::fprintf(f, "%*s ", kNumberWidth, "Text:");
    lr__write_upto(f, e->c, p->end, kStackText, p->box == 1);
    std::fputc('\n', f);
  }
  p->report = u_out_close(&o);
  return p->report;
}

int32_t lr_print_parse(LR_P* p) {
  U_OUT o{};
  return lr__report(&o, [&] { return lr__print_parse(p, o); });
}

int32_t lr_print_stack(LR_P* p) {
  U_OUT o{};
  return lr__report(&o, [&] { return lr__print_stack(p, o); });
}

}  // namespace tavo
