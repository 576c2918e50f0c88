// The parse engine's steps on the table's engine form: the records of the loop (note [engine
// registers]), white space, terminal strings, the look-ahead, reductions and nodes, and the
// keyword tests of note [words]. Internal to runtime/: the parse loop (lr_parse.cc) and the
// step functions of the stepping interface (lr_step.cc) are made of these; everything here is
// inline, so that each of them is compiled where it is used.
#pragma once

#include <algorithm>
#include <cstring>
#include <exception>
#include <strings.h>

#include "runtime/lr_parse.h"
#include "runtime/lr_prefault.h"
#include "runtime/lr_string_index.h"

namespace tavo {

constexpr uint8_t kReduceString = LR2_REDUCE_STRING;
constexpr uint8_t kReduceSubstring = LR2_REDUCE_SUBSTRING;
constexpr uint8_t kRepeatEnter = LR2_REPEAT_ENTER;
constexpr uint8_t kRepeatLoop = LR2_REPEAT_LOOP;
constexpr int32_t kLinearReactions = 8;  // reaction lists up to this length are scanned
constexpr int64_t kNodeBlock = 65536;  // nodes taken from the parse area at a time
constexpr size_t kFirstNodes = 256;      // the fewest nodes of the first block
constexpr int64_t kPrefaultText = 1 << 20;  // texts from this length on use note [prefault]

inline LR_PT* lr__tag(LR_PT* parent) {
  return lr_pt_tag(parent);
}

inline int32_t lr__count32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// The engine reaction of `s` for the uncovered state `u`, or null.
inline const LR2_RX* lr__reaction(const LR2_S* s, const LR2_S* u) {
  if (s->dense != nullptr) {
    uint64_t i = static_cast<uint64_t>(u - s->dense_base);
    return i < static_cast<uint64_t>(s->dense_n) ? s->dense[i] : nullptr;
  }
  const LR2_RX* r = s->rx;
  int32_t n = s->rxs;
  if (n <= kLinearReactions) {
    for (int32_t i = 0; i < n; ++i) {
      if (r[i].from == u) return r + i;
    }
    return nullptr;
  }
  const int32_t k = u->states;
  int32_t lo = 0;
  int32_t hi = n - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (r[mid].k < k) {
      lo = mid + 1;
    } else if (r[mid].k > k) {
      hi = mid - 1;
    } else {
      return r + mid;
    }
  }
  return nullptr;
}

// The most reductions in a row that consume no text and do not shrink the stack before a table
// counts as cycling (note [table faults]): at a fixed stack depth each state can come up once.
inline int64_t lr__idle_limit(const LR2* lr) { return 2 * static_cast<int64_t>(lr->Ss) + 2; }

inline bool lr__fault(LR_P* p, const char* why) {
  if (p->fault == nullptr) p->fault = why;
  return false;
}

// Makes room for `more` entries above `current`: the stack moves into an array of twice the
// size (or more) in the stack area (the old array stays there unused).
[[gnu::noinline]] inline void lr__grow(LR_P* p, int64_t more) {
  int64_t used = p->current - p->base + 1;
  int64_t size = p->stack_size * 2;
  while (size < used + more) size *= 2;
  LR_PS* s = m_new_array<LR_PS>(p->sm, static_cast<size_t>(size));
  std::memcpy(s, p->base, static_cast<size_t>(used) * sizeof(LR_PS));
  p->stack = p->base = s;
  p->current = s + used - 1;
  p->stack_size = size;
  p->top = s + size;
  tavo_assert(p->current + more < p->top);
}

// Ends the helper thread of note [prefault], if there is one.
inline void lr__prefault_end(LR_P* p) {
  lr_prefault_end(p->prefault);
  p->prefault = nullptr;
}

// A new node block: the first one sized for about a node per byte of the text (a short text
// takes a small block), every later one kNodeBlock nodes.
[[gnu::noinline]] inline void lr__more_nodes(LR_P* p) {
  const size_t block = static_cast<size_t>(kNodeBlock);
  size_t n = block;
  if (p->node_next != nullptr) {
    p->node_at = p->node_next;
    p->node_next = nullptr;
  } else {
    if (p->pts == 0) n = std::clamp<size_t>(static_cast<size_t>(p->end - p->text), kFirstNodes, block);
    p->node_at = m_new_array<LR_PT>(p->m, n);
  }
  p->node_end = p->node_at + n;
  if (p->end - p->text < kPrefaultText) return;
  if (p->prefault == nullptr) {
    if (++p->node_blocks < 2 || p->node_blocks > 2) return;  // one try, from the second block
    p->prefault = lr_prefault_start();
    if (p->prefault == nullptr) return;  // no thread to be had: the parse takes its faults
  }
  p->node_next = m_new_array<LR_PT>(p->m, block);
  try {
    lr_prefault_post(p->prefault, p->node_next, p->node_next + kNodeBlock);
  } catch (const std::bad_alloc&) {
    // No room to post the block: the parse takes its page faults itself.
  }
}

// White space of the default skipper: the built-in white space (LR2_BLANKS).
inline bool lr__blank(unsigned char ch) { return lr2_blank(ch); }

// note [which skipper]: the built-in skipping, unless a SKIP definition or a client's separator
// says otherwise.
inline bool lr__plain(const LR2* lr) {
  return lr->separator == lr_separator || (lr->separator == nullptr && lr->skip == nullptr);
}

// The skip from `a`; `plain` is lr__plain of the table. The look-ahead and the string reduction
// after it skip from the same position, so the last skip is kept (for the skipper it came from).
inline const char* lr__skip(LR_P* p, LR_SPACE* space, const char* a, bool plain) {
  LR2_SEPARATOR sep = p->lr->separator;
  if (plain) {
    unsigned char ch = static_cast<unsigned char>(*a);
    if (!lr__blank(ch) && ch != '/') {
      space->chars = space->lines = 0;
      return a;
    }
  }
  if (a == p->skip_from && sep == p->skip_by) {
    *space = p->skip_space;
    return p->skip_to;
  }
  const char* to = plain ? lr_separator(space, a) : lr_skip(p, space, a);
  p->skip_from = a;
  p->skip_by = sep;
  p->skip_to = to;
  p->skip_space = *space;
  return to;
}

// note [engine registers]: while the loop runs, the fields of the parse record that every step
// reads and writes (the top entry, the node block, the counters) live in a record of locals,
// so that the compiler keeps them in registers instead of reloading them after every store to
// a node. Code outside the steps sees the parse record: the record is written back before a
// hook is asked, before a cold path that reads the parse record runs, and when the loop ends.
struct lr__eng {
  LR_P* p;
  const LR2* lr;
  const uint8_t* cls;
  LR2_S* states;
  const char* end;
  LR_PS* cur;        // p->current
  LR_PS* base;       // p->base
  LR_PS* top;        // p->top
  LR_PT* node_at;    // p->node_at
  LR_PT* node_end;   // p->node_end
  int64_t idle;      // p->idle
  int64_t run;       // p->run
  int64_t pts;       // p->pts
  int64_t idle_limit;
  int32_t chars;     // p->space as the next node records it
  int32_t lines;
  bool plain;        // the table skips as lr_separator does (note [which skipper])
  struct lr__later* later = nullptr;  // the main loop's strings still to be interned (note
                                      // [strings later]); null in the step functions

  explicit lr__eng(LR_P* q) : p(q), lr(q->lr), cls(q->lr->cls), states(q->lr->S), end(q->end) {
    load();
  }
  void load() {
    cur = p->current;
    base = p->base;
    top = p->top;
    node_at = p->node_at;
    node_end = p->node_end;
    idle = p->idle;
    run = p->run;
    pts = p->pts;
    idle_limit = p->idle_limit;
    plain = lr__plain(lr);
    space_changed();
  }
  void store() const {
    p->current = cur;
    p->node_at = node_at;
    p->node_end = node_end;
    p->idle = idle;
    p->run = run;
    p->pts = pts;
  }
  void space_changed() {
    chars = lr__count32(p->space.chars);
    lines = lr__count32(p->space.lines);
  }
};

// A new node named by `named`, with the white-space counters of the last real skip.
[[gnu::always_inline]] inline LR_PT* lr__node(lr__eng& e, LR2_RC* named) {
  if (e.node_at == e.node_end) {
    e.store();
    lr__more_nodes(e.p);
    e.node_at = e.p->node_at;
    e.node_end = e.p->node_end;
  }
  LR_PT* pt = e.node_at++;
  ++e.pts;
  pt->rc = named;
  pt->x = nullptr;
  pt->n = nullptr;
  pt->chars = e.chars;
  pt->lines = e.lines;
  return pt;
}

// note [words]: with a WORDS definition a keyword matches only as a whole word: where it
// begins, the byte before it is no word character (or the text begins), and where it ends,
// the byte after it is none (or the text ends). A match that ends in a state of a keyword
// (LR2_S::keyword) and fails that test is no match, in the walks of matching and of the
// look-ahead alike; a shorter match of the same walk may still count. The characters of names
// lie in the secondary table (lr/lr_words.cc), so a keyword is tried first and a word that
// is no keyword falls through to the name. A name whose text is a keyword is refused when it
// is reduced: the parse stops there with `word_at` set, and the error names the keyword.
// Tables without the definition never reach any of this: no state is a keyword's.
inline bool lr__whole(const lr__eng& e, const char* start, const char* after) {
  const unsigned char* word = e.lr->words->word;
  const auto at = [](const char* q) { return static_cast<unsigned char>(*q); };
  const bool head = start == e.p->text || !word[at(start - 1)] || !word[at(start)];
  const bool tail = after == e.end || !word[at(after - 1)] || !word[at(after)];
  return head && tail;
}

// Whether the `n` bytes at `s` spell a keyword of the table (note [words]).
inline bool lr__is_keyword(const LR2_WORDS* w, const char* s, size_t n) {
  for (int32_t i = 0; i < w->keywords; ++i) {
    const LR2_KEYWORD& k = w->keyword[i];
    if (static_cast<size_t>(k.n) != n) continue;
    if (!k.mixed ? std::memcmp(k.text, s, n) == 0 : strncasecmp(k.text, s, n) == 0) return true;
  }
  return false;
}


// The end of the word that begins at `start`, or null when no word begins there.
inline const char* lr__word_at(const lr__eng& e, const char* start) {
  const unsigned char* word = e.lr->words->word;
  if (start == e.end || !word[static_cast<unsigned char>(*start)]) return nullptr;
  if (start != e.p->text && word[static_cast<unsigned char>(start[-1])]) return nullptr;
  const char* q = start;
  while (q != e.end && word[static_cast<unsigned char>(*q)]) ++q;
  return q;
}

// Whether a match from `start` to `after` that ends in `s`, walked from `from`, counts (note
// [words]): a keyword only as a whole word, and where a word that is a keyword begins, only
// that keyword. A refused start of a name there is noted for the error.
[[gnu::noinline]] inline bool lr__word_ok(const lr__eng& e, const LR2_S* s, const LR2_S* from,
                                   const char* start, const char* after) {
  if (s->keyword && !lr__whole(e, start, after)) return false;
  const char* word_end = lr__word_at(e, start);
  if (word_end == nullptr || (s->keyword && after == word_end)) return true;
  if (!lr__is_keyword(e.lr->words, start, static_cast<size_t>(word_end - start))) return true;
  LR_P* p = e.p;
  p->name_at = start;
  p->name_end = word_end;
  p->name_state = const_cast<LR2_S*>(from);
  return false;
}

inline void lr__note_keyword(LR_P* p, const char* at, const char* end, LR2_S* from) {
  p->keyword_at = at;
  p->keyword_end = end;
  p->keyword_state = from;
}

// The walk of lr__locate from `*S` at `*C`: the longest match wins; with W only the matches
// that lr__word_ok lets count (note [words]).
template <bool W>
[[gnu::always_inline]] inline bool lr__walk(lr__eng& e, LR2_S** S, const char** C, int32_t R) {
  const uint8_t* cls = e.cls;
  LR2_S* const states = e.states;
  const unsigned char* c = reinterpret_cast<const unsigned char*>(*C);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(e.end);
  const LR2_S* s = *S;
  LR2_S* found = nullptr;
  const unsigned char* after = nullptr;
  while (c != end) {
    int32_t t = s->next[R][cls[*c]];
    if (t < 0) break;
    s = states + t;
    ++c;
    if (s->REACTION != nullptr &&
        (!W || lr__word_ok(e, s, *S, *C, reinterpret_cast<const char*>(c)))) {
      found = const_cast<LR2_S*>(s);
      after = c;
    }
  }
  if (found == nullptr) return false;
  if constexpr (W) {
    if (found->keyword) lr__note_keyword(e.p, *C, reinterpret_cast<const char*>(after), *S);
  }
  *S = found;
  *C = reinterpret_cast<const char*>(after);
  e.idle = e.run = 0;
  return true;
}

// The walk for a table with a WORDS definition, out of the loop of tables without one.
[[gnu::noinline]] inline bool lr__locate_words(lr__eng& e, LR2_S** S, const char** C, int32_t R) {
  return lr__walk<true>(e, S, C, R);
}

// Matching a terminal string (lr_locate_string) on the engine form.
// W: the table has a WORDS definition (note [words]); tables without one run the loop without
// any of its tests.
template <bool W>
[[gnu::always_inline]] inline bool lr__locate(lr__eng& e, LR2_S** S, const char** C, int32_t R) {
  LR_P* p = e.p;
  if (p->look_at == *C && p->look_from == *S && p->look_table == R) {
    if constexpr (W) {
      if (p->look_to->keyword) lr__note_keyword(p, *C, p->look_end, *S);
    }
    *S = p->look_to;
    *C = p->look_end;
    e.idle = e.run = 0;
    return true;
  }
  if constexpr (W) return lr__locate_words(e, S, C, R);
  return lr__walk<false>(e, S, C, R);
}

// The simulated reduction of lr_reduce_1 on the engine form.
[[gnu::always_inline]] inline const LR2_RX* lr__reduce_1(const lr__eng& e, const LR2_S** STATE, LR_PS** CURRENT,
                                  int64_t step) {
  const LR2_S* s = *STATE;
  const int64_t n = s->reduce_nt;  // negative without a rule
  LR_PS* cur = *CURRENT;
  // Only the first reduction after a terminal string may uncover the top entry itself; after
  // it, the entries below the simulated top are the real ones (note [table faults]).
  if (n < 0 || (n == 0 && (step > 0 || e.run > 0)) || n > cur - e.base) return nullptr;
  LR_PS* u = cur - n;
  if (u > e.cur) return nullptr;
  const LR2_RX* a = lr__reaction(s, u->state);
  if (a == nullptr) return nullptr;
  *CURRENT = u + a->push;
  *STATE = a->to;
  return a;
}

// The reduction look-ahead (lr_reduce_search) on the engine form.
template <bool W>
[[gnu::always_inline]] inline int64_t lr__search(lr__eng& e, LR2_S* S, const char* C, int32_t j) {
  if (S->reduce == nullptr) return 0;
  LR_P* p = e.p;
  const LR2* lr = e.lr;
  const uint8_t* cls = e.cls;
  LR2_S* const states = e.states;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(e.end);
  int64_t I = -1;
  int64_t R = 0;
  const LR2_S* from = nullptr;
  const LR2_S* to = nullptr;
  const char* at = nullptr;
  const char* look = nullptr;
  const LR2_S* s = S;
  LR_PS* cur = e.cur;
  const int64_t limit = e.idle_limit;
  int64_t same = 0;
  for (int64_t r = 1;; ++r) {
    LR_PS* before = cur;
    const LR2_RX* a = lr__reduce_1(e, &s, &cur, r - 1);
    if (a == nullptr) break;
    if (look == nullptr && a->kind != kReduceSubstring) look = lr__skip(p, &p->space2, C, e.plain);
    const char* start = look ? look : C;
    const unsigned char* c = reinterpret_cast<const unsigned char*>(start);
    const LR2_S* w = s;
    for (int64_t i = 0; c != end; ++i, ++c) {
      int32_t t = w->next[j][cls[*c]];
      if (t < 0) break;
      w = states + t;
      if (w->REACTION != nullptr && i > I &&
          (!W || lr__word_ok(e, w, s, start, reinterpret_cast<const char*>(c + 1)))) {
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
    // Once the look-ahead position is fixed, deeper reductions can only win with a longer
    // string; when no walk from that byte can be longer, the search is over.
    if (look != nullptr &&
        I + 1 >= (look == e.end ? 0
                                : lr->walk_max[j * lr->classes + cls[static_cast<unsigned char>(*look)]])) {
      break;
    }
  }
  if (R > 0) {
    p->look_from = const_cast<LR2_S*>(from);
    p->look_at = at;
    p->look_table = j;
    p->look_to = const_cast<LR2_S*>(to);
    p->look_end = at + I + 1;
  }
  return R;
}

// The string node for the text from `*C` to `c`; then `*C` = `c`. One-byte strings come from
// the record's direct table.
[[gnu::always_inline]] inline LR_PT* lr__string_node(lr__eng& e, LR2_RC* named, const char** C, const char* c) {
  LR_P* p = e.p;
  const size_t n = static_cast<size_t>(c - *C);
  LR_PT* pt = lr__node(e, named);
  const char* t;
  if (n == 1 && p->single[static_cast<unsigned char>(**C)] != nullptr) {
    t = p->single[static_cast<unsigned char>(**C)];
  } else {
    lr__key k = lr__key_of(*C, n, e.end);
    lr__intern_ready(p, k);
    t = lr__intern(p, k);
    if (n == 1) p->single[static_cast<unsigned char>(**C)] = t;
  }
  pt->x = const_cast<char*>(t);
  *C = c;
  return pt;
}

// note [strings later]: interning a string reads a slot of the string index, which for a
// text of many distinct strings is a miss of the caches nearly every time, and the loop waits
// for it. The main loop therefore makes a string node at once but interns its text a few
// strings later: the key is computed and its slot prefetched when the node is made, and the
// node's text is set when kLater more strings have come, or when the loop hands nodes to
// anyone (before a hook is asked, and when it ends). Nothing in the loop reads the text of a
// string node; the node is complete wherever anyone else sees it.
constexpr int32_t kLater = 16;  // a power of two
struct lr__later {
  struct entry {
    LR_PT* pt;
    lr__key k;
  };
  entry e[kLater];
  int32_t at = 0;     // where the next entry goes (the oldest one when the ring is full)
  int32_t count = 0;  // entries waiting
};

inline void lr__later_resolve(LR_P* p, const lr__later::entry& x) {
  lr__intern_ready(p, x.k);
  const char* t = lr__intern(p, x.k);
  if (x.k.n == 1) p->single[static_cast<unsigned char>(*x.k.s)] = t;
  x.pt->x = const_cast<char*>(t);
}

// Interns every string still waiting, oldest first.
inline void lr__later_flush(LR_P* p, lr__later* l) {
  if (l == nullptr) return;
  for (int32_t i = 0; i < l->count; ++i) {
    lr__later_resolve(p, l->e[(l->at - l->count + i) & (kLater - 1)]);
  }
  l->count = 0;
}

// lr__string_node for the main loop: the text is interned later.
[[gnu::always_inline]] inline LR_PT* lr__string_node_later(lr__eng& e, LR2_RC* named, const char** C,
                                                          const char* c) {
  LR_P* p = e.p;
  const size_t n = static_cast<size_t>(c - *C);
  LR_PT* pt = lr__node(e, named);
  if (n == 1 && p->single[static_cast<unsigned char>(**C)] != nullptr) {
    pt->x = const_cast<char*>(p->single[static_cast<unsigned char>(**C)]);
    *C = c;
    return pt;
  }
  lr__later* l = e.later;
  lr__later::entry& slot = l->e[l->at];
  if (l->count == kLater) {
    lr__later_resolve(p, slot);
  } else {
    ++l->count;
  }
  slot.pt = pt;
  slot.k = lr__key_of(*C, n, e.end);
  if (p->string_slots == 0) lr__grow_strings(p);
  __builtin_prefetch(static_cast<const lr__slot*>(p->strings) +
                     (slot.k.h & (static_cast<uint64_t>(p->string_slots) - 1)));
  l->at = (l->at + 1) & (kLater - 1);
  *C = c;
  return pt;
}

// A fault of the table: the loop's registers are written back and the fault recorded.
[[gnu::noinline, gnu::cold]] inline bool lr__eng_fault(lr__eng& e, const char* why) {
  e.store();
  return lr__fault(e.p, why);
}

// A name about to be reduced whose text is a keyword stops the parse (note [words]).
[[gnu::noinline]] inline bool lr__reserved(lr__eng& e, const LR2_RX* a, const char* from, const char* to,
                                    LR2_S* expecting) {
  const LR2_WORDS* w = e.lr->words;
  if (a->node == nullptr || a->node->nt != e.lr->NT + w->name) return false;
  if (!lr__is_keyword(w, from, static_cast<size_t>(to - from))) return false;
  e.store();
  LR_P* p = e.p;
  p->word_at = from;
  p->word_end = to;
  p->word_state = expecting;
  return true;
}

// The named component that a reaction's `node` points into.
inline const LR2_RCK* lr__named(const LR2_RC* rc) {
  return reinterpret_cast<const LR2_RCK*>(rc);
}

// One reduction (lr_reduce) on the engine form; L: the string's text is interned later (note
// [strings later]), for the main loop.
template <bool W, bool L = false>
[[gnu::always_inline]] inline bool lr__reduce(lr__eng& e, LR2_S** S, const char** C, const char** c) {
  LR2_S* s = *S;
  const int64_t n = s->reduce_nt;
  LR_PS* const cur = e.cur;
  if (n < 0 || n > cur - e.base) {
    if (s->reduce == nullptr) return lr__eng_fault(e, "a state without a rule was to reduce");
    return lr__eng_fault(e, "a reduction would pop below the bottom of the stack");
  }
  if (n == 0 && e.run > 0) {
    return lr__eng_fault(e, "a reduction without non-terminal components follows no string");
  }
  LR_PS* u = cur - n;
  tavo_assert(u >= e.base && u <= e.cur);
  const LR2_RX* a = lr__reaction(s, u->state);
  if (a == nullptr) return lr__eng_fault(e, "a reduction has no reaction for the uncovered state");
  if (++e.idle > e.idle_limit) {
    return lr__eng_fault(e, "the reductions run in a cycle that consumes no text");
  }
  LR_PT* result = nullptr;
  LR_PT* last = nullptr;
  if (a->kind != kReduceSubstring) {
    if (a->kind > kReduceSubstring) return lr__eng_fault(e, "a non terminal has an unknown reduce kind");
    if (a->repeat == kRepeatLoop) {
      LR_PT* list = u->pt;
      if (list == nullptr || list->n != nullptr || lr_pt_named(list)->string) {
        return lr__eng_fault(e, "a repetition continues without its list");
      }
    }
    LR_PT* pt;
    if (a->kind == kReduceString) {
      if constexpr (W) {
        if (lr__reserved(e, a, *C, *c, u->state)) return false;
      }
      if constexpr (L) {
        pt = lr__string_node_later(e, a->node, C, *c);
      } else {
        pt = lr__string_node(e, a->node, C, *c);
      }
      LR_P* p = e.p;
      *c = *C = lr__skip(p, &p->space, *c, e.plain);
      e.space_changed();
    } else {
      pt = lr__node(e, a->node);
      LR_PT* prev = nullptr;
      LR_PT* const tag = lr__tag(pt);
      for (LR_PS* x = u + 1; x <= cur; ++x) {
        LR_PT* child = x->pt;
        if (child == nullptr) continue;
        if (child->n != nullptr) return lr__eng_fault(e, "a node would be hung twice");
        if (prev != nullptr) {
          prev->n = child;
        } else {
          pt->x = child;
        }
        tavo_assert(child != pt);
        child->n = tag;
        prev = child;
      }
      last = prev;
    }
    result = pt;
    if (a->repeat == kRepeatEnter) {
      result = lr__node(e, lr__named(a->node)->list);
      result->x = pt;
      tavo_assert(pt->n == nullptr && pt != result);
      pt->n = lr__tag(result);
      last = pt;
    } else if (a->repeat == kRepeatLoop) {
      // A faulty table can hand the list itself to the new element (the same node on two
      // entries); hanging the element below it then would close a cycle.
      result = u->pt;
      LR_PT* tail = u->last;
      if (result->n != nullptr ||
          (tail == nullptr ? result->x != nullptr : tail->n != lr__tag(result))) {
        return lr__eng_fault(e, "a repetition continues without its list");
      }
      if (tail == nullptr) {
        result->x = pt;
      } else {
        tail->n = pt;
      }
      tavo_assert(pt->n == nullptr && pt != result);
      pt->n = lr__tag(result);
      last = pt;
    }
  }
  LR_PS* w = u + a->push;
  tavo_assert(w >= e.base && w <= e.cur + 1);
  if (w < cur) e.idle = 0;
  ++e.run;
  if (w >= e.top) {
    e.store();
    lr__grow(e.p, 1);
    e.cur = e.p->current;
    e.base = e.p->base;
    e.top = e.p->top;
    w = e.cur + 1;
  }
  tavo_assert(w < e.top);
  w->pt = result;
  w->state = a->to;
  w->c = *C;
  w->last = last;
  e.cur = w;
  *S = a->to;
  return true;
}

// note [string scanner]: follows the scanner's configurations from state `*S` at `*c` and
// writes the entries of the last one reached. False when not a single byte was taken.
[[gnu::always_inline]] inline bool lr__scan(lr__eng& e, LR2_S** S, const char* C, const char** c) {
  const LR2* lr = e.lr;
  LR_P* p = e.p;
  int32_t k = (*S)->scan;
  if (k == 0 || e.cur->state != *S) return false;
  if (p->look_from == *S && p->look_at == *c && p->look_table == 0) return false;
  const uint8_t* cls = e.cls;
  const int32_t* next = lr->scan_next;
  const int64_t classes = lr->classes;
  const unsigned char* q = reinterpret_cast<const unsigned char*>(*c);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(e.end);
  int64_t row = k * classes;  // the scanner's rows are numbered times `classes`
  while (q != end) {
    int32_t next_row = next[row + cls[*q]];
    if (next_row == 0) break;
    row = next_row;
    ++q;
  }
  if (q == reinterpret_cast<const unsigned char*>(*c)) return false;
  const LR2_SCAN& g = lr->scan[row / classes];
  if (e.cur + g.depth >= e.top) {
    e.store();
    lr__grow(p, g.depth);
    e.cur = p->current;
    e.base = p->base;
    e.top = p->top;
  }
  tavo_assert(e.cur + g.depth < e.top);
  LR_PS* x = e.cur;
  for (int32_t i = 0; i < g.depth; ++i) x[1 + i] = {e.states + g.entries[i], nullptr, C, nullptr};
  e.cur = x + g.depth;
  *S = e.states + g.state;
  *c = reinterpret_cast<const char*>(q);
  e.idle = g.idle;
  e.run = 1;
  return true;
}

// note [words]: a parse that fails right after a keyword, which the state before it could
// have read as the start of a name, is taken as a keyword used as a name: the failure is put
// at the keyword, in that state. A refused name (word_at already set) stands as it is.
inline void lr__word_failure(LR_P* p, LR2_S** S, const char** c) {
  if (p->word_at == nullptr && p->fault == nullptr && !lr_parse_accepted(p, *c)) {
    LR_SPACE space{};
    const char* at = lr_skip(p, &space, *c);
    if (p->name_at != nullptr && p->name_at == at) {
      p->word_at = p->name_at;
      p->word_end = p->name_end;
      p->word_state = p->name_state;
    } else if (p->keyword_at != nullptr && *c != p->end && *c >= p->keyword_end &&
               lr_skip(p, &space, p->keyword_end) == at) {
      const LR2_S* from = p->keyword_state;
      const uint8_t first = p->lr->cls[static_cast<unsigned char>(*p->keyword_at)];
      if (from->next[LR2_SECONDARY] != nullptr && from->next[LR2_SECONDARY][first] >= 0) {
        p->word_at = p->keyword_at;
        p->word_end = p->keyword_end;
        p->word_state = p->keyword_state;
      }
    }
  }
  if (p->word_at != nullptr) {
    p->word_stop_state = *S;  // where the parse itself stopped, for a recovery
    p->word_stop_at = *c;
    *S = p->word_state;
    *c = p->word_at;
  }
}

}  // namespace tavo
