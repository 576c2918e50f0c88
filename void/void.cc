// The void-language reader: one pass over a copy of the text, building the item tree as it goes.
//
// note [nesting without recursion] The reader keeps only the current parent and the number of
// open lists; closing a list climbs to the parent through the item's own link (`item.u->d`).
// Printing walks the tree the same way. So the depth of parentheses costs no stack.
#include "void/void.h"

#include <cstdlib>
#include <cstring>

namespace tavo {

namespace {

constexpr size_t VOID_SCRATCH = 256;      // keys up to this size are made on the stack
constexpr int32_t VOID_PRINT_WIDTH = 80;  // characters of an item's source shown per line
// Indentation stops growing at this depth: a deeply nested grammar would otherwise give a dump
// whose size grows with the square of its depth (100,000 levels make some 10 GB).
constexpr int64_t VOID_PRINT_MAX_DEPTH = 100;

bool void__space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int32_t void__sat(int64_t n) { return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n); }

void void__line(VOID_PARSE* V) {
  if (V->lines < INT32_MAX) ++V->lines;
}

// `p` moved past white space; the line feeds passed are added to `*lf`.
const char* void__skip_space(const char* p, int64_t* lf) {
  while (void__space(static_cast<unsigned char>(*p))) {
    if (*p == '\n') ++*lf;
    ++p;
  }
  return p;
}

void void__append(VOID_ITEM* parent, VOID_ITEM* v) { x_list_append(&parent->ITEM, &v->item); }

// The reader's position in the text and in the tree.
struct void__reader {
  VOID_PARSE* V;
  const char* p;      // next character to read
  VOID_ITEM* parent;  // the item whose list is open (the root at depth 0)
  int64_t depth;      // lists open
};

// "(" that follows no word or string: an anonymous item unless the list is empty.
void void__anonymous(void__reader* r) {
  int64_t lf = 0;
  const char* q = void__skip_space(r->p + 1, &lf);
  if (*q == ')') {
    r->V->lines = void__sat(r->V->lines + lf);
    r->p = q + 1;
    return;
  }
  VOID_ITEM* v = void_create(r->V);
  v->line_number = void__sat(r->V->lines + lf);
  v->s = r->p;
  void__append(r->parent, v);
  r->parent = v;
  ++r->depth;
  ++r->p;  // the white space after "(" is read again and counted then
}

void void__close(void__reader* r) {
  VOID_ERRORS* x = &r->V->errors;
  if (r->depth > 0) {
    r->parent->f = r->p;
    r->parent = x_owner<VOID_ITEM>(r->parent->item.u);
    --r->depth;
  } else if (x->ignored == 0) {
    x->ignored = r->V->lines;
    x->ignored_text = r->p;
  }
  ++r->p;
}

// Scans the string opening at `s`; returns its closing quote, or the terminator when the text
// ends first. Counts the line feeds inside.
const char* void__string_end(VOID_PARSE* V, const char* s) {
  const char* p = s + 1;
  int64_t backslashes = 0;  // run of backslashes right before `p`
  for (;; ++p) {
    char c = *p;
    if (c == 0) return p;
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '\n') void__line(V);
    if (c == '\'') {
      if (backslashes % 2 == 1) {
        backslashes = 0;
        continue;  // escaped
      }
      if (backslashes == 0 && p[1] == '\'') {
        ++p;  // doubled: the pair is content
        continue;
      }
      return p;
    }
    backslashes = 0;
  }
}

// A word or string starting at `r->p`; returns false when the text ended inside a string.
bool void__token(void__reader* r, VOID_ITEM* v) {
  VOID_PARSE* V = r->V;
  v->s = r->p;
  if (*r->p == '\'') {
    v->e = void__string_end(V, r->p);
    v->f = v->e;
    void_key(V, v, void_copy_string);
    if (*v->e == 0) {
      if (V->errors.quote == 0) {
        V->errors.quote = V->lines;
        V->errors.quote_text = v->e;
      }
      r->p = v->e;
      return false;
    }
  } else {
    const char* p = r->p;
    while (*p && !void__space(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')') ++p;
    v->e = p - 1;
    v->f = v->e;
    void_key(V, v, void_copy_word);
  }
  r->p = v->e + 1;
  return true;
}

// After a word or string: a following non-empty list, on this line or a later one, belongs to it.
void void__owned_list(void__reader* r, VOID_ITEM* v) {
  int64_t lf = 0;
  const char* q = void__skip_space(r->p, &lf);
  r->V->lines = void__sat(r->V->lines + lf);
  r->p = q;
  if (*q != '(') return;
  int64_t inside = 0;
  const char* t = void__skip_space(q + 1, &inside);
  if (*t == ')') {
    r->V->lines = void__sat(r->V->lines + inside);
    r->p = t + 1;
    return;
  }
  r->parent = v;
  ++r->depth;
  r->p = q + 1;  // the white space after "(" is read again and counted then
}

void void__read(VOID_PARSE* V) {
  void__reader r{V, V->s, V->top, 0};
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*r.p);
    if (c == 0) break;
    if (void__space(c)) {
      if (c == '\n') void__line(V);
      ++r.p;
    } else if (c == '(') {
      void__anonymous(&r);
    } else if (c == ')') {
      void__close(&r);
    } else {
      VOID_ITEM* v = void_create(V);
      void__append(r.parent, v);
      if (!void__token(&r, v)) break;
      void__owned_list(&r, v);
    }
  }
  VOID_ERRORS* x = &V->errors;
  x->required = void__sat(r.depth);
  x->count = void__sat(int64_t{x->required} + x->ignored + x->quote);
}

unsigned char void__fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool void__equal_fold(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = void__fold(static_cast<unsigned char>(*a));
    unsigned char y = void__fold(static_cast<unsigned char>(*b));
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The decimal value of a path position: leading white space, an optional sign, digits;
// anything else gives 0. Saturates instead of overflowing.
int64_t void__number(const char* k) {
  const char* p = k;
  while (void__space(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int d = *p - '0';
    n = n > (INT64_MAX - d) / 10 ? INT64_MAX : n * 10 + d;
  }
  return negative ? -n : n;
}

// The n-th child of `v` (n > 0 from the front, n < 0 from the back); null for 0 or too few.
VOID_ITEM* void__nth(VOID_ITEM* v, int64_t n) {
  if (n == 0) return nullptr;
  const Xl* l = n > 0 ? v->ITEM.f : v->ITEM.l;
  int64_t steps = n > 0 ? n - 1 : -(n + 1);
  for (; l && steps > 0; --steps) l = n > 0 ? l->n : l->p;
  return x_data<VOID_ITEM>(l);
}

void void__indent(FILE* f, int64_t width) {
  static const char blanks[] = "                                                                ";
  constexpr int64_t chunk = sizeof blanks - 1;
  for (; width > 0; width -= chunk) {
    fwrite(blanks, 1, static_cast<size_t>(width < chunk ? width : chunk), f);
  }
}

void void__print_item(const VOID_ITEM* v, FILE* f, int64_t depth) {
  void__indent(f, 2 * (depth < VOID_PRINT_MAX_DEPTH ? depth : VOID_PRINT_MAX_DEPTH));
  const char* p = v->s;
  for (int32_t i = 0; p && i < VOID_PRINT_WIDTH && *p && *p != '\n'; ++i, ++p) {
    fprintf(f, "%c", *p);
    if (p == v->f) break;
  }
  fprintf(f, "\n");
}

}  // namespace

VOID_ITEM* void_create(VOID_PARSE* V) {
  VOID_ITEM* v = m_new<VOID_ITEM>(V->m);
  v->ITEM.d = v;
  v->item.d = v;
  v->V = V;
  v->k = m_text(V->m, "", 0);
  v->line_number = V->lines;
  return v;
}

void void_copy_word(const VOID_ITEM* v, char* c) {
  size_t n = static_cast<size_t>(v->e - v->s) + 1;
  std::memcpy(c, v->s, n);
  c[n] = 0;
}

namespace {

// The low byte of a number read by the standard unsigned conversion from `p` (a digit), as the
// 32-bit conversion gives it: values beyond 32 bits saturate. `*end` is set after the digits.
char void__number_byte(const char* p, int base, const char** end) {
  char* stop = nullptr;
  unsigned long long n = std::strtoull(p, &stop, base);
  if (n > 0xFFFFFFFFull) n = 0xFFFFFFFFull;
  *end = stop;
  return static_cast<char>(n & 0xFF);
}

bool void__hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The escape after a backslash; `*p` is the character after the backslash (before `e`). Writes
// what it gives to `*o` and moves `*p` past what it consumed.
void void__escape(const char** p, char** o) {
  const char* q = *p;
  char c = *q;
  switch (c) {
    case '\n':
      *p = q + 1;
      return;
    case 'a':
      c = 7;
      break;
    case 'b':
      c = 8;
      break;
    case 'f':
      c = 12;
      break;
    case 'n':
      c = 10;
      break;
    case 'r':
      c = 13;
      break;
    case 't':
      c = 9;
      break;
    case 'v':
      c = 11;
      break;
    case '8':
    case '9':
      *(*o)++ = 0;  // the digit is read again as an ordinary character
      return;
    case 'x':
      if (void__hex_digit(q[1])) {
        *(*o)++ = void__number_byte(q + 1, 16, p);
      } else {
        *(*o)++ = 'x';
        *p = q + 1;
      }
      return;
    default:
      if (c >= '0' && c <= '7') {
        *(*o)++ = void__number_byte(q, 8, p);
        return;
      }
      break;
  }
  *(*o)++ = c;
  *p = q + 1;
}

// The key of a string into `c`; returns its length (zero bytes included).
size_t void__copy_string(const VOID_ITEM* v, char* c) {
  const char* p = v->s + 1;
  const char* e = v->e;
  char* o = c;
  while (p < e) {
    if (*p == '\'') {
      *o++ = '\'';  // the first of a doubled pair; the second is skipped
      p += 2;
    } else if (*p != '\\') {
      *o++ = *p++;
    } else if (++p < e) {
      void__escape(&p, &o);
    }
  }
  *o = 0;
  return static_cast<size_t>(o - c);
}

}  // namespace

void void_copy_string(const VOID_ITEM* v, char* c) { (void)void__copy_string(v, c); }

void void_key(VOID_PARSE* V, VOID_ITEM* v, void_copy_fn copy) {
  size_t n = static_cast<size_t>(v->e - v->s) + 2;
  char local[VOID_SCRATCH];
  char* c = n <= sizeof local ? local : static_cast<char*>(m_alloc_area(n));
  size_t bytes = 0;
  if (copy == void_copy_string) {
    bytes = void__copy_string(v, c);
  } else {
    copy(v, c);
    bytes = std::strlen(c);
  }
  v->k = m_text(V->m, c, bytes);
  v->bytes = static_cast<int64_t>(bytes);
  if (c != local) m_free_area(c);
}

VOID_PARSE* void_parse(const char* is) {
  size_t n = std::strlen(is);
  if (n > static_cast<size_t>((INT64_MAX - 60) / 16 - 1)) m_fatal_out_of_memory();
  M* m = m_open((static_cast<int64_t>(n) + 1) * 16 + 60);
  VOID_PARSE* V = m_new<VOID_PARSE>(m);
  V->m = m;
  V->s = m_text(m, is, n);
  V->top = void_create(V);  // before the line count is set: the root's line is 0
  V->lines = 1;
  void__read(V);
  return V;
}

VOID_ITEM* void_find_1(VOID_ITEM* v, const char* k) {
  if (!v) return nullptr;
  for (VOID_ITEM* w : x_list_items<VOID_ITEM>(&v->ITEM)) {
    if (void__equal_fold(w->k, k)) return w;
  }
  return nullptr;
}

VOID_ITEM* void_find(VOID_ITEM* v, const char* k) {
  if (!v || !k) return v;
  VOID_PARSE* P = void_parse(k);
  for (VOID_ITEM* w : x_list_items<VOID_ITEM>(&P->top->ITEM)) {
    if (*w->k) v = void_find_1(v, w->k);
    if (v && w->ITEM.f) v = void__nth(v, void__number(x_data<VOID_ITEM>(w->ITEM.f)->k));
    if (!v) break;
  }
  void_free(P);
  return v;
}

void void_free(VOID_PARSE* V) {
  if (V) m_close(V->m);
}

VOID_PARSE* void_print(VOID_PARSE* V, FILE* f) {
  fprintf(f, "\nParse structure\n");
  if (V) void_print_list(&V->top->ITEM, f, 0);
  return V;
}

// See note [nesting without recursion]: pre-order over the links, climbing back through the
// owners of the lists, never above `X`.
void void_print_list(const XL* X, FILE* f, int32_t d) {
  if (!X) return;
  int64_t depth = d;
  const Xl* l = X->f;
  while (l) {
    const VOID_ITEM* v = x_data<VOID_ITEM>(l);
    void__print_item(v, f, depth);
    if (v->ITEM.f) {
      l = v->ITEM.f;
      ++depth;
      continue;
    }
    while (!l->n && l->u != X) {
      l = &x_owner<VOID_ITEM>(l->u)->item;
      --depth;
    }
    l = l->n;
  }
}

}  // namespace tavo
