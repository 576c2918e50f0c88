// Parse engine: white space, terminal strings, reductions, the look-ahead, nodes and the whole
// parse of lr_parse_open.
#include "runtime/lr_parse.h"

#include <algorithm>
#include <cstring>

#include "lr/lr.h"

namespace tavo {

namespace {

constexpr int32_t kReduceNode = 0;
constexpr int32_t kReduceString = 1;
constexpr int32_t kReduceSubstring = 2;
constexpr uint32_t kRepeatEnter = 1;
constexpr uint32_t kRepeatLoop = 2;

// The terminal action of byte `ch` in the vector `v` (LR2_At by ascending code), or null.
inline LR2_At* lr__terminal(const XV* v, unsigned char ch) {
  if (v == nullptr || ch == 0) return nullptr;
  int32_t lo = 0;
  int32_t hi = v->count - 1;
  const int32_t key = ch;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    LR2_At* at = static_cast<LR2_At*>(v->d[mid]);
    if (at->k < key) {
      lo = mid + 1;
    } else if (at->k > key) {
      hi = mid - 1;
    } else {
      return at;
    }
  }
  return nullptr;
}

// The reaction of `s` for the uncovered state number `k`, or null.
inline LR2_A* lr__reaction(const LR2_S* s, int32_t k) {
  const XV* v = s->REACTION;
  if (v == nullptr) return nullptr;
  int32_t lo = 0;
  int32_t hi = v->count - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    LR2_A* a = static_cast<LR2_A*>(v->d[mid]);
    if (a->k < k) {
      lo = mid + 1;
    } else if (a->k > k) {
      hi = mid - 1;
    } else {
      return a;
    }
  }
  return nullptr;
}

// A matched string being interned: its bytes (no NUL among them) and their number.
struct lr__span {
  const char* s;
  size_t n;
};

// note [string index]: a string is interned through a hash index, so a repeated string costs
// one probe and a new one no walk of a tree. The tree `T` receives the new strings when the
// parse ends (lr_parse_strings), sorted first by a prefix key, so that the insertions run
// down the tree's right edge instead of through the whole tree. Slots hold the interned copy
// and its hash; the index stays at most half full.
struct lr__slot {
  const char* s;    // the interned copy; null for a free slot
  uint64_t h;       // its hash
  uint64_t prefix;  // its first eight bytes (lr__prefix)
  uint64_t n;       // its length
};
constexpr int64_t kFirstSlots = 1024;

inline uint64_t lr__hash(const char* s, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(s[i]);
    h *= 0x100000001b3ull;
  }
  return h ^ (h >> 29);
}

// A string waiting for the tree: its first eight bytes as a big-endian number (zero-padded, so
// the numbers order as the texts do) and its tree node.
struct lr__pending {
  uint64_t prefix;
  Xt* q;
};

inline uint64_t lr__prefix(const char* s, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) {
    v = v << 8 | (i < n ? static_cast<unsigned char>(s[i]) : 0u);
  }
  return v;
}

// The slot of the string `k` with hash `h`: the one holding it, or the free one where it goes.
inline lr__slot* lr__probe(lr__slot* slots, int64_t size, const lr__span& k, uint64_t h,
                           uint64_t prefix) {
  uint64_t mask = static_cast<uint64_t>(size) - 1;
  for (uint64_t i = h & mask;; i = (i + 1) & mask) {
    lr__slot* q = slots + i;
    if (q->s == nullptr) return q;
    if (q->h == h && q->n == k.n && q->prefix == prefix &&
        (k.n <= 8 || std::memcmp(q->s + 8, k.s + 8, k.n - 8) == 0)) {
      return q;
    }
  }
}

void lr__add_pending(LR_P* p, Xt* q, uint64_t prefix) {
  if (p->pending_count == p->pending_slots) {
    int64_t size = p->pending_slots ? p->pending_slots * 2 : kFirstSlots;
    if (size > INT64_MAX / 2 / static_cast<int64_t>(sizeof(lr__pending))) {
      m_fatal_out_of_memory();
    }
    void* fresh = m_alloc_area(static_cast<size_t>(size) * sizeof(lr__pending));
    if (p->pending_count) {
      std::memcpy(fresh, p->pending, static_cast<size_t>(p->pending_count) * sizeof(lr__pending));
    }
    m_free_area(p->pending);
    p->pending = fresh;
    p->pending_slots = size;
  }
  static_cast<lr__pending*>(p->pending)[p->pending_count++] = {prefix, q};
}

// Doubles the index (or makes the first one) and moves every string over.
void lr__grow_strings(LR_P* p) {
  int64_t size = p->string_slots ? p->string_slots * 2 : kFirstSlots;
  if (size > INT64_MAX / 2 / static_cast<int64_t>(sizeof(lr__slot))) m_fatal_out_of_memory();
  lr__slot* fresh =
      static_cast<lr__slot*>(m_alloc_area(static_cast<size_t>(size) * sizeof(lr__slot)));
  lr__slot* old = static_cast<lr__slot*>(p->strings);
  uint64_t mask = static_cast<uint64_t>(size) - 1;
  for (int64_t i = 0; i < p->string_slots; ++i) {
    if (old[i].s == nullptr) continue;
    uint64_t j = old[i].h & mask;
    while (fresh[j].s != nullptr) j = (j + 1) & mask;
    fresh[j] = old[i];
  }
  m_free_area(old);
  p->strings = fresh;
  p->string_slots = size;
}

// The most reductions in a row that consume no text and do not shrink the stack before a table
// counts as cycling (note [table faults]): at a fixed stack depth each state can come up once.
inline int64_t lr__idle_limit(const LR2* lr) { return 2 * static_cast<int64_t>(lr->Ss) + 2; }

inline bool lr__fault(LR_P* p, const char* why) {
  if (p->fault == nullptr) p->fault = why;
  return false;
}

// Makes room for one more entry above `current`: the stack moves into an array of twice the
// size in the stack area (the old array stays there unused).
void lr__grow(LR_P* p) {
  int64_t used = p->current - p->base + 1;
  int64_t size = p->stack_size * 2;
  LR_PS* s = m_new_array<LR_PS>(p->sm, static_cast<size_t>(size));
  std::memcpy(s, p->base, static_cast<size_t>(used) * sizeof(LR_PS));
  p->stack = p->base = s;
  p->current = s + used - 1;
  p->stack_size = size;
  p->top = s + size;
}

// Hangs `child` below `parent`; refuses a node that already has a parent (note [table faults]).
inline bool lr__append(LR_P* p, LR_PT* parent, LR_PT* child) {
  if (child->Pl.u != nullptr) return lr__fault(p, "a node would be hung twice");
  x_list_append(&parent->PL, &child->Pl);
  return true;
}

}  // namespace

// White space is the bytes 8 to 13, 26 and 32; "/*" opens a comment that the first "*/" closes
// (an unclosed one runs to the end of the text). A "/" not directly followed by "*" ends the
// skip and stays in the text.
const char* lr_separator(LR_SPACE* space, const char* a) {
  int64_t chars = 0;
  int64_t lines = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(a);
  for (;;) {
    unsigned char ch = *s;
    if (ch == '/' && s[1] == '*') {
      chars += 2;
      s += 2;
      for (;;) {
        ch = *s;
        if (ch == 0) goto done;
        if (ch == '*' && s[1] == '/') {
          chars += 2;
          s += 2;
          break;
        }
        if (ch == '\n') {
          ++lines;
          chars = 0;
        } else {
          ++chars;
        }
        ++s;
      }
      continue;
    }
    if (ch == '\n') {
      ++lines;
      chars = 0;
    } else if ((ch >= 8 && ch <= 13) || ch == 26 || ch == 32) {
      ++chars;
    } else {
      break;
    }
    ++s;
  }
done:
  space->chars = chars;
  space->lines = lines;
  return reinterpret_cast<const char*>(s);
}

// A client's skipper may end anywhere: a result outside the rest of the text ends the text.
const char* lr_skip(const LR_P* p, LR_SPACE* space, const char* a) {
  const LR2* t = p->lr;
  const char* r = t->separator ? t->separator(space, a)
                  : t->skip    ? t->skip(t, a, p->end, &space->chars, &space->lines)
                               : lr_separator(space, a);
  return r >= a && r <= p->end ? r : p->end;
}

LR_P* lr_parse_create(LR2* lr, const char* text, size_t length, bool copy, int64_t stack_size) {
  if (length == LR_TEXT_NUL) length = std::strlen(text);
  // The first block: a node per non terminal, the record and the text (copied or not, the
  // nodes of a text take at least that much).
  if (length > static_cast<size_t>(INT64_MAX / 4)) m_fatal_out_of_memory();
  int64_t size =
      static_cast<int64_t>(lr->NTS > 0 ? lr->NTS : 0) * static_cast<int64_t>(sizeof(LR_PT)) +
      static_cast<int64_t>(sizeof(LR_P)) + static_cast<int64_t>(length) + 1;
  M* m = m_open(size);
  LR_P* p = m_new<LR_P>(m);
  p->m = m;
  p->text = copy ? m_text(m, text, length) : text;
  p->end = p->text + length;
  p->T.d = p;
  p->EXPECTED.d = p;
  p->lr = lr;
  if (stack_size < 1) stack_size = 1;
  if (stack_size > INT64_MAX / 4 / static_cast<int64_t>(sizeof(LR_PS))) m_fatal_out_of_memory();
  p->stack_size = stack_size;
  p->sm = m_open(stack_size * static_cast<int64_t>(sizeof(LR_PS)));
  p->stack = m_new_array<LR_PS>(p->sm, static_cast<size_t>(stack_size));
  p->base = p->current = p->stack;
  p->top = p->base + stack_size;
  p->base->state = lr->start_state;
  p->base->c = p->text;
  return p;
}

void lr_parse_strings(LR_P* p) {
  lr__pending* w = static_cast<lr__pending*>(p->pending);
  std::sort(w, w + p->pending_count, [](const lr__pending& a, const lr__pending& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return std::strcmp(x_tree_key_text(a.q), x_tree_key_text(b.q)) < 0;
  });
  for (int64_t i = 0; i < p->pending_count; ++i) {
    (void)x_tree_put(&p->T, w[i].q);  // each string is interned once
  }
  p->pending_count = 0;
}

void lr_parse_free(LR_P* p) {
  if (p == nullptr) return;
  m_free_area(p->pending);
  m_free_area(p->strings);
  m_close(p->sm);
  m_close(p->m);
}

// note [look-ahead memo]: a look-ahead that finds a string walks, at its chosen depth, exactly
// the terminals that matching walks after the reductions it counted, from the same state and
// position. The result of a walk depends on the state, the position and the table alone, so it
// is kept and matching takes it instead of walking the same characters again.
int32_t lr_locate_string(LR_P* p, LR2_S** S, const char** C, int32_t R) {
  if (p->look_from == *S && p->look_at == *C && p->look_table == R) {
    *S = p->look_to;
    *C = p->look_end;
    p->idle = p->run = 0;
    return 1;
  }
  const char* c = *C;
  const char* end = p->end;
  LR2_S* s = *S;
  LR2_S* found = nullptr;
  const char* after = nullptr;
  while (c != end) {
    LR2_At* at = lr__terminal(s->t[R], static_cast<unsigned char>(*c));
    if (at == nullptr) break;
    s = at->to;
    ++c;
    if (s->REACTION != nullptr) {
      found = s;
      after = c;
    }
  }
  if (found == nullptr) return 0;
  *S = found;
  *C = after;
  p->idle = p->run = 0;
  return 1;
}

int32_t lr_reduce_1(LR_P* p, LR2_S** STATE, LR_PS** CURRENT, LR2_A** ACTION, int64_t step) {
  const LR2_S* s = *STATE;
  if (s->reduce == nullptr) return 0;
  int64_t n = s->reduce->nt;
  LR_PS* cur = *CURRENT;
  // Only the first reduction after a terminal string may uncover the top entry itself; after
  // it, the entries below the simulated top are the real ones (note [table faults]).
  if (n < 0 || (n == 0 && (step > 0 || p->run > 0)) || n > cur - p->base) return 0;
  LR_PS* u = cur - n;
  if (u > p->current) return 0;
  LR2_A* a = lr__reaction(s, u->state->states);
  if (a == nullptr) return 0;
  *CURRENT = u + a->push;
  *STATE = a->to;
  *ACTION = a;
  return 1;
}

int64_t lr_reduce_search(LR_P* p, LR2_S* S, const char* C, int32_t j) {
  if (S->reduce == nullptr) return 0;
  int64_t I = -1;
  int64_t R = 0;
  LR2_S* from = nullptr;
  LR2_S* to = nullptr;
  const char* at = nullptr;
  const char* look = nullptr;
  LR2_S* s = S;
  LR_PS* cur = p->current;
  const int64_t limit = lr__idle_limit(p->lr);
  int64_t same = 0;
  for (int64_t r = 1;; ++r) {
    LR_PS* before = cur;
    LR2_A* a = nullptr;
    if (!lr_reduce_1(p, &s, &cur, &a, r - 1)) break;
    if (look == nullptr && a->rc->nt->reduce_action != kReduceSubstring) {
      look = lr_skip(p, &p->space2, C);
    }
    const char* c = look ? look : C;
    const char* start = c;
    LR2_S* w = s;
    for (int64_t i = 0; c != p->end; ++i, ++c) {
      LR2_At* t = lr__terminal(w->t[j], static_cast<unsigned char>(*c));
      if (t == nullptr) break;
      w = t->to;
      if (w->REACTION != nullptr && i > I) {
        I = i;
        R = r;
        from = s;
        to = w;
        at = start;
      }
    }
    if (s->reduce == nullptr) break;
    same = cur < before ? 0 : same + 1;
    if (same > limit) break;
  }
  if (R > 0) {
    p->look_from = from;
    p->look_at = at;
    p->look_table = j;
    p->look_to = to;
    p->look_end = at + I + 1;
  }
  return R;
}

LR_PT* lr_create_pt(LR_P* p, const LR2_S* s, LR2_RC* rc) {
  ++p->pts;
  LR_PT* pt = m_new<LR_PT>(p->m);
  pt->rc = rc;
  pt->k = s->reduce ? s->reduce->rule_name : nullptr;
  pt->PL.d = pt;
  pt->Pl.d = pt;
  pt->chars = p->space.chars;
  pt->lines = p->space.lines;
  return pt;
}

LR_PT* lr_create_string_pt(LR_P* p, const LR2_S* s, LR2_RC* rc, const char** C, const char* c) {
  lr__span key{*C, static_cast<size_t>(c - *C)};
  if (2 * (p->string_count + 1) > p->string_slots) lr__grow_strings(p);
  uint64_t h = lr__hash(key.s, key.n);
  uint64_t prefix = lr__prefix(key.s, key.n);
  lr__slot* slot = lr__probe(static_cast<lr__slot*>(p->strings), p->string_slots, key, h, prefix);
  const char* t = slot->s;
  if (t == nullptr) {
    char* copy = m_text(p->m, key.s, key.n);
    Xt* q = m_new<Xt>(p->m);
    q->k = copy;
    q->d = copy;
    lr__add_pending(p, q, prefix);
    slot->s = t = copy;
    slot->h = h;
    slot->prefix = prefix;
    slot->n = key.n;
    ++p->string_count;
  }
  LR_PT* pt = lr_create_pt(p, s, rc);
  pt->t = t;
  *C = c;
  return pt;
}

int32_t lr_reduce(LR_P* p, LR2_S** S, const char** C, const char** c) {
  LR2_S* s = *S;
  if (s->reduce == nullptr) return lr__fault(p, "a state without a rule was to reduce");
  int64_t n = s->reduce->nt;
  if (n < 0 || n > p->current - p->base) {
    return lr__fault(p, "a reduction would pop below the bottom of the stack");
  }
  if (n == 0 && p->run > 0) {
    return lr__fault(p, "a reduction without non-terminal components follows no string");
  }
  LR_PS* u = p->current - n;
  LR2_A* a = lr__reaction(s, u->state->states);
  if (a == nullptr) return lr__fault(p, "a reduction has no reaction for the uncovered state");
  if (++p->idle > lr__idle_limit(p->lr)) {
    return lr__fault(p, "the reductions run in a cycle that consumes no text");
  }
  LR2_RC* rc = a->rc;
  LR2_NT* nt = rc->nt;
  LR_PT* result = nullptr;
  switch (nt->reduce_action) {
    case kReduceSubstring:
      break;
    case kReduceString:
    case kReduceNode: {
      if (a->repeat == kRepeatLoop && (u->pt == nullptr || u->pt->Pl.u != nullptr)) {
        return lr__fault(p, "a repetition continues without its list");
      }
      LR_PT* pt;
      if (nt->reduce_action == kReduceString) {
        pt = lr_create_string_pt(p, s, rc, C, *c);
        *c = *C = lr_skip(p, &p->space, *c);
      } else {
        pt = lr_create_pt(p, s, rc);
        for (LR_PS* e = u + 1; e <= p->current; ++e) {
          if (e->pt != nullptr && !lr__append(p, pt, e->pt)) return 0;
        }
      }
      result = pt;
      if (a->repeat == kRepeatEnter) {
        result = lr_create_pt(p, s, rc);
        result->k = nt->name;
        (void)lr__append(p, result, pt);  // both are new
      } else if (a->repeat == kRepeatLoop) {
        // A faulty table can hand the list itself to the new element (the same node on two
        // entries); hanging the element below it then would close a cycle.
        result = u->pt;
        if (result->Pl.u != nullptr) return lr__fault(p, "a repetition continues without its list");
        (void)lr__append(p, result, pt);  // pt is new
      }
      break;
    }
    default:
      return lr__fault(p, "a non terminal has an unknown reduce kind");
  }
  LR_PS* w = u + a->push;
  if (w < p->current) p->idle = 0;
  ++p->run;
  if (w >= p->top) {
    lr__grow(p);
    w = p->current + 1;
  }
  w->pt = result;
  w->state = a->to;
  w->c = *C;
  p->current = w;
  *S = a->to;
  return 1;
}

bool lr_parse_accepted(const LR_P* p, const char* c) {
  return p->fault == nullptr && c == p->end && p->current->state == p->lr->end_state;
}

void lr_parse_failed(LR_P* p, LR2_S* S, const char* c) {
  p->error_state = S;
  ++p->errors;
  p->error_text = c;
  lr_expected(p);
  (void)lr_print_stack(p);
}

XV* lr_linearize_tree(LR_P* p) {
  if (p->pts > INT32_MAX) m_fatal_out_of_memory();
  XV* V = x_vector_new(p->m, static_cast<int32_t>(p->pts));
  p->V = V;
  LR_PT* root = p->parse_tree;
  if (root == nullptr) return V;
  // Pre-order without a stack: down to the first child, else on to the next sibling of the
  // nearest node (the root excluded) that has one.
  Xl* l = root->PL.f;
  while (l != nullptr && V->count < p->pts) {
    LR_PT* pt = x_data<LR_PT>(l);
    V->d[V->count++] = pt;
    if (pt->PL.f != nullptr) {
      l = pt->PL.f;
      continue;
    }
    while (l != nullptr && l->n == nullptr) {
      LR_PT* parent = static_cast<LR_PT*>(l->u->d);
      l = parent == root ? nullptr : &parent->Pl;
    }
    if (l != nullptr) l = l->n;
  }
  return V;
}

void lr_parse_open(LR_P** P, LR2* lr, const char* text, const char* path, int64_t stack_size) {
  lr_parse_open_n(P, lr, text, LR_TEXT_NUL, path, stack_size);
}

void lr_parse_open_n(LR_P** P, LR2* lr, const char* text, size_t length, const char* path,
                     int64_t stack_size) {
  LR_P* p = lr_parse_create(lr, text, length, true, stack_size);
  *P = p;
  lr_file_path(path, &p->path, p->m);
  lr_file_name(nullptr, p->path, lr->name, ".PRS", &p->parse, p->m);
  lr_file_name(nullptr, p->path, lr->name, ".ERR", &p->error, p->m);
  LR2_S* S = lr->start_state;
  const char* c = lr_skip(p, &p->space, p->text);
  const char* C = c;
  bool ok = true;
  while (ok && c != p->end) {
    if (lr_locate_string(p, &S, &c, 0)) {
      ok = lr_reduce(p, &S, &C, &c);
      continue;
    }
    int64_t R = lr_reduce_search(p, S, c, 0);
    if (R == 0 && lr_locate_string(p, &S, &c, 1)) {
      ok = lr_reduce(p, &S, &C, &c);
      continue;
    }
    if (R == 0) R = lr_reduce_search(p, S, c, 1);
    if (R == 0) break;
    while (ok && R-- > 0) ok = lr_reduce(p, &S, &C, &c);
  }
  if (ok && lr_skip(p, &p->space2, c) == p->end) {
    while (S->reduce != nullptr && lr_reduce(p, &S, &C, &c)) {
    }
  }
  lr_parse_strings(p);
  if (lr_parse_accepted(p, c)) {
    p->parse_tree = p->current->pt;
    lr_linearize_tree(p);
  } else {
    lr_parse_failed(p, S, c);
  }
}

}  // namespace tavo
