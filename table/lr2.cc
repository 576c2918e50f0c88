// The compact parse table: validation of a table image, the native table built from it, the
// loader, relocation and release.
//
// note [one builder]: the native table is only ever made from a validated image, whether the
// image was just condensed or read from a file, so both give the same records at the same
// places of their sets.

#include "table/lr2.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "table/lr2_skip.h"

namespace tavo {

namespace {

constexpr uint32_t kMaxReduceAction = LR2_REDUCE_SUBSTRING;
constexpr uint32_t kMaxChar = 255;

// One array of the image: `count` records of `size` bytes from set offset `at`.
struct lr2__array {
  int64_t at;
  int64_t count;
  int64_t size;

  // Index of the record at set offset `v`, or -1 when `v` is not the start of one of them.
  int64_t index(uint32_t v) const {
    int64_t d = static_cast<int64_t>(v) - at;
    if (d < 0 || d % size != 0 || d / size >= count) return -1;
    return d / size;
  }
  int64_t record(int64_t i) const { return at + i * size; }
};

// An image under validation: the bytes from set offset LR2_FILE_ROOT to `end`, a cursor that
// walks the layout in order, and the first fault found.
struct lr2__check {
  const unsigned char* p;  // byte at set offset LR2_FILE_ROOT
  int64_t end;             // set offset one past the last byte
  int64_t cur;             // set offset where the layout puts the next item
  const char* reason;      // first fault; null while the image is sound
  LR2_FILE_LR2 h;          // the header words
  lr2__array S, A, At, R, RC, NT;
  int64_t skip;                     // set offset of the SKIP part; 0 when there is none
  lr2__array CM;                    // its comment forms
  int64_t word;                     // set offset of the WORD part; 0 when there is none
  lr2__array KW;                    // its keywords
  int64_t slots;                    // slots of all vectors
  int64_t vectors;                  // number of vectors
  int64_t text_bytes;               // bytes of all texts, terminators included
  std::vector<int64_t> nt_vectors;  // set offsets of the NT vectors, checked after the texts

  uint32_t u32(int64_t off) const { return lr2_file_word(p, off); }
  // Record `i` of the array `a`, which lies inside the image.
  template <class T>
  T get(const lr2__array& a, int64_t i) const {
    return lr2_file_get<T>(p, a.record(i));
  }
  const char* text(uint32_t off) const {
    return reinterpret_cast<const char*>(p + (static_cast<int64_t>(off) - LR2_FILE_ROOT));
  }
  bool fail(const char* why) {
    if (!reason) reason = why;
    return false;
  }
};

// A count of the header: a non-negative signed 32-bit number.
bool lr2__count(lr2__check& c, uint32_t v) {
  return v <= static_cast<uint32_t>(INT32_MAX) || c.fail("a count is negative");
}

// A text that the layout puts at the cursor, terminated inside the image. `v` 0 is allowed
// only for an optional text.
bool lr2__text(lr2__check& c, uint32_t v, bool optional) {
  if (v == 0) return optional || c.fail("a name is missing");
  if (v != c.cur || c.cur >= c.end) return c.fail("a text is not where the layout puts it");
  const void* z = std::memchr(c.text(v), 0, static_cast<size_t>(c.end - c.cur));
  if (!z) return c.fail("a text is not terminated inside the file");
  int64_t n =
      static_cast<const unsigned char*>(z) - reinterpret_cast<const unsigned char*>(c.text(v)) + 1;
  c.cur += n;
  c.text_bytes += n;
  return true;
}

// An array of `count` records of `size` bytes at the cursor. An empty array may also be null.
bool lr2__array_at(lr2__check& c, uint32_t v, uint32_t count, int64_t size, lr2__array* a) {
  *a = {c.cur, static_cast<int64_t>(count), size};
  if (count == 0 && v == 0) return true;
  if (v != c.cur) return c.fail("an array is not where the layout puts it");
  if (a->count * size > c.end - c.cur) return c.fail("an array is larger than the file");
  c.cur += a->count * size;
  return true;
}

bool lr2__header(lr2__check& c) {
  if (c.end - LR2_FILE_ROOT < static_cast<int64_t>(sizeof(LR2_FILE_LR2))) {
    return c.fail("the file is shorter than the table header");
  }
  c.h = lr2_file_get<LR2_FILE_LR2>(c.p, LR2_FILE_ROOT);
  const LR2_FILE_LR2& h = c.h;
  if (!lr2__count(c, h.STATES) || !lr2__count(c, h.NTS) || !lr2__count(c, h.ACTIONS) ||
      !lr2__count(c, h.Ss) || !lr2__count(c, h.As) || !lr2__count(c, h.Ats) ||
      !lr2__count(c, h.Rs) || !lr2__count(c, h.RCs) || !lr2__count(c, h.NTs)) {
    return false;
  }
  if (h.Ss > h.STATES || h.As > h.ACTIONS || h.NTs != h.NTS) {
    return c.fail("the counts of the header do not agree with its arrays");
  }
  c.cur = LR2_FILE_ROOT + static_cast<int64_t>(sizeof(LR2_FILE_LR2));
  return lr2__text(c, h.name, false) && lr2__text(c, h.title, true) &&
         lr2__array_at(c, h.S, h.Ss, lr2_file_size<LR2_FILE_S>, &c.S) &&
         lr2__array_at(c, h.A, h.As, lr2_file_size<LR2_FILE_A>, &c.A) &&
         lr2__array_at(c, h.At, h.Ats, lr2_file_size<LR2_FILE_At>, &c.At) &&
         lr2__array_at(c, h.R, h.Rs, lr2_file_size<LR2_FILE_R>, &c.R) &&
         lr2__array_at(c, h.RC, h.RCs, lr2_file_size<LR2_FILE_RC>, &c.RC) &&
         lr2__array_at(c, h.NT, h.NTs, lr2_file_size<LR2_FILE_NT>, &c.NT);
}

// A pointer that must be null or the start of a record of `a` (null not allowed when
// `required`).
bool lr2__ref(lr2__check& c, uint32_t v, const lr2__array& a, bool required) {
  if (v == 0) return !required || c.fail("a required pointer is null");
  return a.index(v) >= 0 || c.fail("a pointer is outside its array or not at a record");
}

bool lr2__states(lr2__check& c) {
  int64_t last = -1;
  for (int64_t i = 0; i < c.S.count; ++i) {
    const LR2_FILE_S s = c.get<LR2_FILE_S>(c.S, i);
    int64_t states = static_cast<int32_t>(s.states);
    if (states <= last || states >= static_cast<int64_t>(c.h.STATES)) {
      return c.fail("the state numbers are not ascending inside the state count");
    }
    last = states;
    if (!lr2__ref(c, s.reduce, c.R, false)) return false;
  }
  return lr2__ref(c, c.h.start_state, c.S, true) && lr2__ref(c, c.h.end_state, c.S, true);
}

bool lr2__components(lr2__check& c) {
  for (int64_t i = 0; i < c.RC.count; ++i) {
    if (!lr2__ref(c, c.get<LR2_FILE_RC>(c.RC, i).nt, c.NT, false)) return false;
  }
  return true;
}

// Needs the components checked: every action passes over a non terminal.
bool lr2__actions(lr2__check& c) {
  for (int64_t i = 0; i < c.A.count; ++i) {
    const LR2_FILE_A a = c.get<LR2_FILE_A>(c.A, i);
    if (!lr2__ref(c, a.rc, c.RC, true) || !lr2__ref(c, a.to, c.S, true)) return false;
    if (c.get<LR2_FILE_RC>(c.RC, c.RC.index(a.rc)).nt == 0) {
      return c.fail("an action passes over a component without a non terminal");
    }
  }
  return true;
}

bool lr2__terminals(lr2__check& c) {
  for (int64_t i = 0; i < c.At.count; ++i) {
    const LR2_FILE_At t = c.get<LR2_FILE_At>(c.At, i);
    if (t.k < 1 || t.k > kMaxChar) return c.fail("a terminal character is outside 1 to 255");
    if (!lr2__ref(c, t.to, c.S, true)) return false;
  }
  return true;
}

bool lr2__rules_and_non_terminals(lr2__check& c) {
  for (int64_t i = 0; i < c.R.count; ++i) {
    if (c.get<LR2_FILE_R>(c.R, i).nt > static_cast<uint32_t>(INT32_MAX)) {
      return c.fail("a rule has a negative component count");
    }
  }
  for (int64_t i = 0; i < c.NT.count; ++i) {
    const LR2_FILE_NT nt = c.get<LR2_FILE_NT>(c.NT, i);
    if (nt.nts != static_cast<uint32_t>(i)) {
      return c.fail("a non terminal's number is not its place in the array");
    }
    if (nt.reduce_action > kMaxReduceAction) {
      return c.fail("a non terminal has an unknown reduce action");
    }
  }
  return true;
}

// The fixed-size records: every pointer null or at a record of its kind, numbers in range.
bool lr2__records(lr2__check& c) {
  return lr2__states(c) && lr2__components(c) && lr2__actions(c) && lr2__terminals(c) &&
         lr2__rules_and_non_terminals(c);
}

// The key of a vector slot: the first word of the record it points at.
uint32_t lr2__key(const lr2__check& c, uint32_t slot) { return c.u32(slot); }

// A vector at the cursor whose slots point at records of `a`; `sorted`: strictly ascending in
// the records' first word.
bool lr2__vector(lr2__check& c, uint32_t v, const lr2__array& a, bool sorted) {
  if (v == 0) return true;
  if (v != c.cur) return c.fail("a vector is not where the layout puts it");
  if (c.end - c.cur < LR2_FILE_VECTOR) return c.fail("a vector is larger than the file");
  const LR2_FILE_XV x = lr2_file_get<LR2_FILE_XV>(c.p, c.cur);
  if (x.count > static_cast<uint32_t>(INT32_MAX)) return c.fail("a vector's count is negative");
  if (x.k != 0) return c.fail("a vector's key offset is not 0");
  if (lr2_file_vector_size(x.count) > c.end - c.cur) {
    return c.fail("a vector is larger than the file");
  }
  for (uint32_t i = 0; i < x.count; ++i) {
    uint32_t s = c.u32(lr2_file_slot(v, i));
    if (!lr2__ref(c, s, a, true)) return false;
    if (sorted && i > 0 && lr2__key(c, s) <= lr2__key(c, c.u32(lr2_file_slot(v, i - 1)))) {
      return c.fail("a vector is not sorted by its key");
    }
  }
  c.cur = lr2_file_slot(v, x.count);
  c.slots += x.count;
  c.vectors += 1;
  return true;
}

bool lr2__vectors(lr2__check& c) {
  for (int64_t i = 0; i < c.S.count; ++i) {
    const LR2_FILE_S s = c.get<LR2_FILE_S>(c.S, i);
    if (s.NT) c.nt_vectors.push_back(s.NT);
    if (!lr2__vector(c, s.NT, c.A, false) || !lr2__vector(c, s.t[LR2_PRIMARY], c.At, true) ||
        !lr2__vector(c, s.t[LR2_SECONDARY], c.At, true) || !lr2__vector(c, s.REACTION, c.A, true)) {
      return false;
    }
  }
  return true;
}

bool lr2__texts(lr2__check& c) {
  for (int64_t i = 0; i < c.R.count; ++i) {
    if (!lr2__text(c, c.get<LR2_FILE_R>(c.R, i).rule_name, false)) return false;
  }
  for (int64_t i = 0; i < c.NT.count; ++i) {
    const LR2_FILE_NT nt = c.get<LR2_FILE_NT>(c.NT, i);
    if (!lr2__text(c, nt.name, false) || !lr2__text(c, nt.describe, true)) {
      return false;
    }
  }
  return true;
}

// A comment text of the SKIP part: at the cursor, terminated, not empty.
bool lr2__comment_text(lr2__check& c, uint32_t v) {
  int64_t at = c.cur;
  if (!lr2__text(c, v, false)) return false;
  return c.cur - at > 1 || c.fail("a comment text of the skip definition is empty");
}

// The SKIP part (note [skip part]) at the cursor.
bool lr2__skip_part(lr2__check& c) {
  c.skip = c.cur;
  const LR2_FILE_SKIP k = lr2_file_get<LR2_FILE_SKIP>(c.p, c.skip);
  if (lr2_white_has_nul(k.white)) {
    return c.fail("the skip definition makes the byte 0 white space");
  }
  c.cur += lr2_file_size<LR2_FILE_SKIP>;
  if (!lr2__count(c, k.comments) ||
      !lr2__array_at(c, k.comment, k.comments, lr2_file_size<LR2_FILE_COMMENT>, &c.CM)) {
    return false;
  }
  for (int64_t i = 0; i < c.CM.count; ++i) {
    const LR2_FILE_COMMENT m = c.get<LR2_FILE_COMMENT>(c.CM, i);
    if (!lr2__comment_text(c, m.open) || !lr2__comment_text(c, m.close)) {
      return false;
    }
  }
  return true;
}

bool lr2__is_tag(const lr2__check& c, int64_t size, uint32_t tag) {
  return c.end - c.cur >= size && lr2_file_word(c.p, c.cur) == tag;
}

// The WORD part (note [word part]) at the cursor: word characters without the byte 0, a name
// and keywords that are non terminals of the table, keyword texts of word characters only.
bool lr2__word_part(lr2__check& c) {
  c.word = c.cur;
  const LR2_FILE_WORD w = lr2_file_get<LR2_FILE_WORD>(c.p, c.word);
  if (lr2_white_has_nul(w.chars)) return c.fail("the word definition makes the byte 0 a word character");
  if (c.NT.index(w.name) < 0) return c.fail("the word definition names no non terminal");
  c.cur += lr2_file_size<LR2_FILE_WORD>;
  if (!lr2__count(c, w.keywords) ||
      !lr2__array_at(c, w.keyword, w.keywords, lr2_file_size<LR2_FILE_KEYWORD>, &c.KW)) {
    return false;
  }
  unsigned char word[256] = {};
  lr2_unpack_white(w.chars, word);
  for (int64_t i = 0; i < c.KW.count; ++i) {
    const LR2_FILE_KEYWORD k = c.get<LR2_FILE_KEYWORD>(c.KW, i);
    if (c.NT.index(k.nt) < 0) return c.fail("a keyword names no non terminal");
    int64_t at = c.cur;
    if (!lr2__text(c, k.text, false)) return false;
    if (c.cur - at < 2) return c.fail("a keyword is empty");
    for (const unsigned char* q = c.p + (at - LR2_FILE_ROOT); *q != 0; ++q) {
      if (!word[*q]) return c.fail("a keyword holds a byte that is no word character");
    }
  }
  return true;
}

// What follows the last text: nothing, the SKIP part, the WORD part, or both in this order,
// which must then reach the end of the image.
bool lr2__skip(lr2__check& c) {
  if (c.cur == c.end) return true;
  const bool skip = lr2__is_tag(c, lr2_file_size<LR2_FILE_SKIP>, LR2_FILE_SKIP_TAG);
  if (skip && !lr2__skip_part(c)) return false;
  if (c.cur == c.end) return true;
  if (lr2__is_tag(c, lr2_file_size<LR2_FILE_WORD>, LR2_FILE_WORD_TAG)) {
    if (!lr2__word_part(c)) return false;
    return c.cur == c.end || c.fail("bytes are left over after the word definition");
  }
  return c.fail(skip ? "bytes are left over after the skip definition"
                     : "bytes are left over after the table");
}

int lr2__cmp(const unsigned char* a, const unsigned char* b) {
  while (*a && *a == *b) ++a, ++b;
  return (*a > *b) - (*a < *b);
}

const unsigned char* lr2__nt_name(const lr2__check& c, int64_t i) {
  return reinterpret_cast<const unsigned char*>(c.text(c.get<LR2_FILE_NT>(c.NT, i).name));
}

// The index in NT of the non terminal an action (at set offset `a`) passes over; valid after
// the records have been checked.
int64_t lr2__action_nt(const lr2__check& c, uint32_t a) {
  uint32_t rc = lr2_file_get<LR2_FILE_A>(c.p, a).rc;
  return c.NT.index(lr2_file_get<LR2_FILE_RC>(c.p, rc).nt);
}

// The non terminals are in strictly ascending byte order of their names, so the NT vectors'
// order by name is the order of the non terminals' places (each name is compared once here,
// however many vectors there are).
bool lr2__nt_order(lr2__check& c) {
  for (int64_t i = 1; i < c.NT.count; ++i) {
    if (lr2__cmp(lr2__nt_name(c, i - 1), lr2__nt_name(c, i)) >= 0) {
      return c.fail("the non terminals are not sorted by name");
    }
  }
  for (int64_t v : c.nt_vectors) {
    uint32_t count = c.u32(v);
    for (uint32_t i = 1; i < count; ++i) {
      uint32_t a = c.u32(lr2_file_slot(v, i - 1));
      uint32_t b = c.u32(lr2_file_slot(v, i));
      if (lr2__action_nt(c, a) >= lr2__action_nt(c, b)) {
        return c.fail("a state's actions are not sorted by name");
      }
    }
  }
  return true;
}

// --- The native table (note [one builder]) ---

struct lr2__build {
  const lr2__check& c;
  LR2* t;

  template <class T>
  static T* at(T* array, const lr2__array& a, uint32_t v) {
    return v ? array + a.index(v) : nullptr;
  }
  const char* text(uint32_t v) const { return v ? m_text(t->mc, c.text(v)) : nullptr; }
  XV* vector(uint32_t v, bool terminals) const {
    if (!v) return nullptr;
    int32_t count = static_cast<int32_t>(lr2_file_get<LR2_FILE_XV>(c.p, v).count);
    XV* x = x_vector_new(t->mc, count);
    x->count = count;
    for (int32_t i = 0; i < count; ++i) {
      uint32_t s = c.u32(lr2_file_slot(v, i));
      x->d[i] = terminals ? static_cast<void*>(at(t->At, c.At, s)) : at(t->A, c.A, s);
    }
    return x;
  }
};

int64_t lr2__native_size(const lr2__check& c) {
  return static_cast<int64_t>(sizeof(LR2)) + c.S.count * static_cast<int64_t>(sizeof(LR2_S)) +
         c.A.count * static_cast<int64_t>(sizeof(LR2_A)) +
         c.At.count * static_cast<int64_t>(sizeof(LR2_At)) +
         c.R.count * static_cast<int64_t>(sizeof(LR2_R)) +
         c.RC.count * static_cast<int64_t>(sizeof(LR2_RC)) +
         c.NT.count * static_cast<int64_t>(sizeof(LR2_NT)) +
         c.vectors * static_cast<int64_t>(sizeof(XV)) +
         c.slots * static_cast<int64_t>(sizeof(void*)) + c.text_bytes +
         (c.skip ? static_cast<int64_t>(sizeof(LR2_SKIP) + alignof(LR2_SKIP)) : 0) +
         c.CM.count * static_cast<int64_t>(sizeof(LR2_COMMENT)) +
         (c.word ? static_cast<int64_t>(sizeof(LR2_WORDS) + alignof(LR2_WORDS)) : 0) +
         c.KW.count * static_cast<int64_t>(sizeof(LR2_KEYWORD) + alignof(LR2_KEYWORD));
}

void lr2__states_native(const lr2__build& b) {
  LR2* t = b.t;
  const lr2__check& c = b.c;
  for (int64_t i = 0; i < t->Ss; ++i) {
    const LR2_FILE_S s = c.get<LR2_FILE_S>(c.S, i);
    t->S[i].states = static_cast<int32_t>(s.states);
    t->S[i].reduce = b.at(t->R, c.R, s.reduce);
  }
}

void lr2__actions_native(const lr2__build& b) {
  LR2* t = b.t;
  const lr2__check& c = b.c;
  for (int64_t i = 0; i < t->As; ++i) {
    const LR2_FILE_A f = c.get<LR2_FILE_A>(c.A, i);
    LR2_A& a = t->A[i];
    a.k = static_cast<int32_t>(f.k);
    lr2_unpack_action(f.bits, &a);
    a.rc = b.at(t->RC, c.RC, f.rc);
    a.to = b.at(t->S, c.S, f.to);
  }
  for (int64_t i = 0; i < t->Ats; ++i) {
    const LR2_FILE_At f = c.get<LR2_FILE_At>(c.At, i);
    t->At[i].k = static_cast<int32_t>(f.k);
    t->At[i].to = b.at(t->S, c.S, f.to);
  }
}

void lr2__grammar_native(const lr2__build& b) {
  LR2* t = b.t;
  const lr2__check& c = b.c;
  for (int64_t i = 0; i < t->Rs; ++i) {
    t->R[i].nt = static_cast<int32_t>(c.get<LR2_FILE_R>(c.R, i).nt);
  }
  for (int64_t i = 0; i < t->RCs; ++i) {
    const LR2_FILE_RC f = c.get<LR2_FILE_RC>(c.RC, i);
    lr2_unpack_component(f.bits, &t->RC[i]);
    t->RC[i].nt = b.at(t->NT, c.NT, f.nt);
  }
  for (int64_t i = 0; i < t->NTs; ++i) {
    const LR2_FILE_NT f = c.get<LR2_FILE_NT>(c.NT, i);
    t->NT[i].nts = static_cast<int32_t>(f.nts);
    t->NT[i].reduce_action = static_cast<int32_t>(f.reduce_action);
  }
}

void lr2__vectors_native(const lr2__build& b) {
  const lr2__check& c = b.c;
  for (int64_t i = 0; i < b.t->Ss; ++i) {
    const LR2_FILE_S f = c.get<LR2_FILE_S>(c.S, i);
    LR2_S& s = b.t->S[i];
    s.NT = b.vector(f.NT, false);
    s.t[LR2_PRIMARY] = b.vector(f.t[LR2_PRIMARY], true);
    s.t[LR2_SECONDARY] = b.vector(f.t[LR2_SECONDARY], true);
    s.REACTION = b.vector(f.REACTION, false);
  }
}

void lr2__texts_native(const lr2__build& b) {
  LR2* t = b.t;
  const lr2__check& c = b.c;
  t->name = b.text(c.h.name);
  t->title = b.text(c.h.title);
  for (int64_t i = 0; i < t->Rs; ++i) {
    t->R[i].rule_name = b.text(c.get<LR2_FILE_R>(c.R, i).rule_name);
  }
  for (int64_t i = 0; i < t->NTs; ++i) {
    const LR2_FILE_NT f = c.get<LR2_FILE_NT>(c.NT, i);
    t->NT[i].name = b.text(f.name);
    t->NT[i].describe = b.text(f.describe);
  }
}

// The SKIP definition after the texts, when the image has one.
void lr2__skip_native(const lr2__build& b) {
  const lr2__check& c = b.c;
  if (!c.skip) return;
  LR2_SKIP* k = m_new<LR2_SKIP>(b.t->mc);
  lr2_unpack_white(lr2_file_get<LR2_FILE_SKIP>(c.p, c.skip).white, k->white);
  k->comments = static_cast<int32_t>(c.CM.count);
  k->comment = k->comments ? m_new_array<LR2_COMMENT>(b.t->mc, c.CM.count) : nullptr;
  for (int32_t i = 0; i < k->comments; ++i) {
    const LR2_FILE_COMMENT f = c.get<LR2_FILE_COMMENT>(c.CM, i);
    LR2_COMMENT& m = k->comment[i];
    m.open = b.text(f.open);
    m.close = b.text(f.close);
    m.open_n = static_cast<int32_t>(std::strlen(m.open));
    m.close_n = static_cast<int32_t>(std::strlen(m.close));
    k->opens[static_cast<unsigned char>(m.open[0])] = 1;
  }
  b.t->skip_def = k;
}

// The WORDS definition after the texts, when the image has one.
void lr2__word_native(const lr2__build& b) {
  const lr2__check& c = b.c;
  if (!c.word) return;
  const LR2_FILE_WORD f = lr2_file_get<LR2_FILE_WORD>(c.p, c.word);
  LR2_WORDS* w = m_new<LR2_WORDS>(b.t->mc);
  lr2_unpack_white(f.chars, w->word);
  w->name = static_cast<int32_t>(c.NT.index(f.name));
  w->keywords = static_cast<int32_t>(c.KW.count);
  w->keyword = w->keywords ? m_new_array<LR2_KEYWORD>(b.t->mc, c.KW.count) : nullptr;
  for (int32_t i = 0; i < w->keywords; ++i) {
    const LR2_FILE_KEYWORD k = c.get<LR2_FILE_KEYWORD>(c.KW, i);
    LR2_KEYWORD& kw = w->keyword[i];
    kw.nt = static_cast<int32_t>(c.NT.index(k.nt));
    kw.text = b.text(k.text);
    kw.n = static_cast<int32_t>(std::strlen(kw.text));
    kw.mixed = (k.bits & LR2_FILE_KEYWORD_MIXED) != 0;
  }
  b.t->words = w;
}

LR2* lr2__native(const lr2__check& c) {
  M* mc = m_open(lr2__native_size(c));
  LR2* t = m_new<LR2>(mc);
  t->mc = mc;
  t->STATES = static_cast<int32_t>(c.h.STATES);
  t->NTS = static_cast<int32_t>(c.h.NTS);
  t->ACTIONS = static_cast<int32_t>(c.h.ACTIONS);
  t->Ss = static_cast<int32_t>(c.S.count);
  t->As = static_cast<int32_t>(c.A.count);
  t->Ats = static_cast<int32_t>(c.At.count);
  t->Rs = static_cast<int32_t>(c.R.count);
  t->RCs = static_cast<int32_t>(c.RC.count);
  t->NTs = static_cast<int32_t>(c.NT.count);
  t->S = m_new_array<LR2_S>(mc, static_cast<size_t>(t->Ss));
  t->A = m_new_array<LR2_A>(mc, static_cast<size_t>(t->As));
  t->At = m_new_array<LR2_At>(mc, static_cast<size_t>(t->Ats));
  t->R = m_new_array<LR2_R>(mc, static_cast<size_t>(t->Rs));
  t->RC = m_new_array<LR2_RC>(mc, static_cast<size_t>(t->RCs));
  t->NT = m_new_array<LR2_NT>(mc, static_cast<size_t>(t->NTs));
  lr2__build b{c, t};
  t->start_state = b.at(t->S, c.S, c.h.start_state);
  t->end_state = b.at(t->S, c.S, c.h.end_state);
  lr2__states_native(b);
  lr2__actions_native(b);
  lr2__grammar_native(b);
  lr2__vectors_native(b);
  lr2__texts_native(b);
  lr2__skip_native(b);
  lr2__word_native(b);
  return t;
}

template <class T>
void lr2__shift(T*& p, intptr_t rl) {
  if (p) p = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(rl));
}

void lr2__shift_arrays(LR2* t, intptr_t rl) {
  lr2__shift(t->S, rl);
  lr2__shift(t->A, rl);
  lr2__shift(t->At, rl);
  lr2__shift(t->R, rl);
  lr2__shift(t->RC, rl);
  lr2__shift(t->NT, rl);
}

}  // namespace

int32_t lr2_build(LR2** lr, const void* image, int64_t n, const char** reason) {
  return m_refusals([&] {  // note [one out-of-memory path]
    lr2__check c{};
    c.p = static_cast<const unsigned char*>(image);
    c.end = LR2_FILE_ROOT + (n > 0 ? n : 0);
    bool ok = lr2__header(c) && lr2__records(c) && lr2__vectors(c) && lr2__texts(c) &&
              lr2__skip(c) && lr2__nt_order(c);
    if (reason) *reason = c.reason;
    if (!ok) return LR2_INVALID;
    *lr = lr2__native(c);
    return LR2_OK;
  });
}

int32_t lr2_open(LR2** lr, const char* ds, const char** reason) {
  const char* why = nullptr;
  M* set = nullptr;
  void* root = nullptr;
  int32_t rc = ds ? m_get(&set, &root, ds) : M_CANNOT_OPEN;
  if (rc == M_CANNOT_OPEN) {
    why = "the file cannot be opened";
  } else if (rc != M_OK) {
    why = "the file is shorter than its header says, or its header is impossible";
    rc = LR2_BAD_AREA;
  } else if (m_offset(set, root) != LR2_FILE_ROOT) {
    why = "the table record is not at offset 64";
    rc = LR2_INVALID;
  } else {
    int64_t n = m_offset(set, set->first.at) - M_RECORDS;
    struct stat st;
    if (::stat(ds, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size != static_cast<off_t>(lr2_file_bytes(n))) {
      why = "the file is longer than its table";
      rc = LR2_INVALID;
    } else {
      LR2* t = nullptr;
      rc = lr2_build(&t, root, n, &why);
      if (rc == LR2_OK) {
        lr2_ready(t);
        *lr = t;
      }
    }
  }
  m_close(set);
  if (reason) *reason = why;
  return rc;
}

void lr_relocate(LR2* lr, intptr_t rl) {
  lr2_unprepare(lr);
  if (rl > 0) lr2__shift_arrays(lr, rl);
  lr2__shift(lr->name, rl);
  lr2__shift(lr->title, rl);
  lr2__shift(lr->start_state, rl);
  lr2__shift(lr->end_state, rl);
  for (int32_t i = 0; i < lr->Ss; ++i) {
    LR2_S& s = lr->S[i];
    lr2__shift(s.reduce, rl);
    x_vector_relocate(&s.NT, rl);
    x_vector_relocate(&s.REACTION, rl);
    x_vector_relocate(&s.t[LR2_PRIMARY], rl);
    x_vector_relocate(&s.t[LR2_SECONDARY], rl);
  }
  for (int32_t i = 0; i < lr->As; ++i) {
    lr2__shift(lr->A[i].rc, rl);
    lr2__shift(lr->A[i].to, rl);
  }
  for (int32_t i = 0; i < lr->Ats; ++i) lr2__shift(lr->At[i].to, rl);
  for (int32_t i = 0; i < lr->Rs; ++i) lr2__shift(lr->R[i].rule_name, rl);
  for (int32_t i = 0; i < lr->RCs; ++i) lr2__shift(lr->RC[i].nt, rl);
  for (int32_t i = 0; i < lr->NTs; ++i) {
    lr2__shift(lr->NT[i].name, rl);
    lr2__shift(lr->NT[i].describe, rl);
  }
  if (rl < 0) lr2__shift_arrays(lr, rl);
}

void lr2_free(LR2* lr) {
  if (!lr) return;
  lr2_unprepare(lr);
  M* image = lr->image;
  M* mc = lr->mc;
  m_close(image);
  m_close(mc);
}

}  // namespace tavo
