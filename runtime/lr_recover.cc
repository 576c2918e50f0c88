// Recovery after a failed parse step (note [recovery] in runtime/lr_parse.h), so that one parse
// reports every error of a text.
//
// note [recovery]: the method, in the terms of the parse stack.
//  1. The state where the parse failed makes the reductions it can make (as the end of a string
//     that cannot go on: `1` in `[1 2]` becomes a VALUE), so that what was parsed well is kept
//     in nodes.
//  2. Candidates are stack entries from the top down: first those whose state can start or
//     continue a repetition (an item of a list can begin there: the "nearest repeated item"),
//     then any entry that holds a node. The bottom entry is a candidate only when it starts a
//     repetition: to start the text again would drop all that was parsed and report the rest
//     of it again.
//  3. From the character that does not fit on, place by place (white space and comments are
//     skipped as the parse skips them), the first place where a candidate's state can match a
//     terminal string (directly, or after reductions as the parse's look-ahead finds them)
//     wins; at one place the entry nearest the top wins. At the end of the text, an entry from
//     which the reductions reach the end state wins. When no place is found, the parse ends.
//  4. The entries above the one chosen are dropped: their nodes are kept and, with an error node
//     that holds the text skipped (the unfinished string and the bytes up to the place, without
//     the white space before it; empty when nothing was skipped), are hung beside the node of
//     the chosen entry: as further items when that node is a repetition that goes on, else
//     after it in its parent's children when the parse has ended (lr_parse_recovered). So the
//     tree holds all that was parsed, and the error nodes where the text did not fit.
//  5. The parse goes on from the chosen entry's state at that place. A failure at the place a
//     recovery resumed at skips at least one byte before it looks again, so a parse with any
//     number of recoveries ends.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "runtime/lr_parse.h"

namespace tavo {

LR2_RCK lr_error_rck{LR2_RC{}, nullptr, "error", 1, 5, nullptr};

namespace {

constexpr int64_t kCandidates = 64;  // stack entries looked at, from the top
constexpr int64_t kDropCost = 8;     // a node entry dropped weighs as much as bytes skipped
constexpr int64_t kInsertCost = 3;   // and a terminal string taken as missing
constexpr int64_t kStandCost = 2;    // an error node in the place of a non terminal, on top
constexpr int32_t kStandIns = 64;    // non terminals of a state tried in that place
constexpr int32_t kChainLimit = 64;  // the longest missing string tried
constexpr int64_t kSearchBudget = int64_t{1} << 20;  // places and candidates looked at, at most

inline LR_PT* lr__tagged(LR_PT* parent) {
  return reinterpret_cast<LR_PT*>(reinterpret_cast<uintptr_t>(parent) | 1);
}

const LR2_A* lr__reaction_of(const LR2_S* s, const LR2_S* uncovered) {
  if (s->REACTION == nullptr || uncovered->states < 0) return nullptr;
  return x_vector_get_int<LR2_A>(s->REACTION, static_cast<uint32_t>(uncovered->states));
}

inline int32_t lr__clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// Whether state `s` can start (enter) or go on with (loop) a repetition of nodes (the
// repetitions inside a string, such as the digits of a number, do not count).
bool lr__repeats(const LR2_S* s, bool loop_only) {
  for (int32_t i = 0; s->NT != nullptr && i < s->NT->count; ++i) {
    const LR2_A* a = x_vector_at<LR2_A>(s->NT, i);
    if (a->rc->nt->reduce_action != 0) continue;
    if (loop_only ? a->repeat == 2 : a->repeat != 0) return true;
  }
  return false;
}

// Whether a terminal string can be matched at `q` from the state of the entry `e`, directly or
// after the reductions that the parse's look-ahead would make there.
bool lr__matches(LR_P* p, LR_PS* e, const char* q) {
  const LR2* lr = p->lr;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(p->end);
  for (int j = 0; j < 2; ++j) {
    const LR2_S* w = e->state;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(q);
         c != end && w->next[j] != nullptr; ++c) {
      int32_t t = w->next[j][lr->cls[*c]];
      if (t < 0) break;
      w = lr->S + t;
      if (w->REACTION != nullptr) return true;
    }
  }
  if (e->state->reduce == nullptr) return false;
  LR_PS* top = p->current;
  int64_t run = p->run;
  p->current = e;
  p->run = 1;  // no terminal string was matched here
  bool found = lr_reduce_search(p, e->state, q, 0) != 0 || lr_reduce_search(p, e->state, q, 1) != 0;
  p->current = top;
  p->run = run;
  return found;
}

// note [trial]: a place found is taken only when the parse could go on from it for a while:
// a simulation on a stack of its own (the real entries up to the candidate below, states only
// above) matches terminal strings and makes reductions as the parse does, until it has made
// kTrialStrings strings, reached the end of the text in the end state, or cannot go on. So a
// stray '}' is not taken to close an object whose members go on after it.
constexpr int32_t kTrialStrings = 3;
constexpr int64_t kTrialSteps = 4096;
constexpr int64_t kShortCost = 8;  // each string a trial falls short by

struct lr__trial {
  LR_P* p;
  const LR2* lr;
  LR_PS* real;                  // the real entries base..real
  std::vector<const LR2_S*> v;  // the simulated entries above them

  lr__trial(LR_P* q, LR_PS* e) : p(q), lr(q->lr), real(e) {}

  int64_t reals() const { return (real - p->base) + 1; }
  const LR2_S* top() const { return v.empty() ? real->state : v.back(); }
  int64_t size() const { return reals() + static_cast<int64_t>(v.size()); }
  const LR2_S* at(int64_t i) const {  // entry i from the bottom
    return i < reals() ? p->base[i].state : v[static_cast<size_t>(i - reals())];
  }
  void keep(int64_t k) {  // the first k entries stay (k >= 1)
    if (k <= reals()) {
      real = p->base + k - 1;
      v.clear();
    } else {
      v.resize(static_cast<size_t>(k - reals()));
    }
  }
  // Takes the reaction `a` of a reduction that uncovers entry `u`; false when it would replace
  // the bottom entry (only a faulty table does).
  bool take(const LR2_A* a, int64_t u) {
    int64_t k = a->push ? u + 1 : u;
    if (k < 1) return false;
    keep(k);
    v.push_back(a->to);
    return true;
  }

  // One reduction from the top state (not one of a terminal string's rule). The reaction
  // taken, or null.
  const LR2_A* reduce() {
    const LR2_S* s = top();
    const int64_t n = s->reduce_nt;
    if (s->reduce == nullptr || n <= 0 || n > size() - 1) return nullptr;
    const int64_t u = size() - 1 - n;
    const LR2_A* a = lr__reaction_of(s, at(u));
    return a != nullptr && take(a, u) ? a : nullptr;
  }

  // The longest terminal string of table `j` from state `s` at `q`: its length (0: none) and
  // the state it ends in.
  int64_t walk(const LR2_S* s, const char* q, int j, const LR2_S** to) const {
    const unsigned char* end = reinterpret_cast<const unsigned char*>(p->end);
    int64_t best = 0;
    int64_t n = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(q);
         c != end && s->next[j] != nullptr; ++c) {
      int32_t t = s->next[j][lr->cls[*c]];
      if (t < 0) break;
      s = lr->S + t;
      ++n;
      if (s->REACTION != nullptr) best = n, *to = s;
    }
    return best;
  }

  // The strings made from `q`, at most kTrialStrings (also when the text ends in the end
  // state); 0 when not one.
  int32_t run(const char* q) {
    LR_SPACE space{0, 0};
    int32_t strings = 0;
    for (int64_t step = 0; step < kTrialSteps && strings < kTrialStrings; ++step) {
      if (q >= p->end) {
        for (int64_t k = 0; k <= p->idle_limit && top() != lr->end_state; ++k) {
          if (reduce() == nullptr) break;
        }
        return top() == lr->end_state ? kTrialStrings : strings;
      }
      // A string from the top state, else after the reductions that allow the longest one
      // (the fewest between equal lengths), first with the primary table.
      const LR2_S* to = nullptr;
      int64_t len = 0;
      int64_t depth = 0;
      for (int j = 0; j < 2 && len == 0; ++j) {
        len = walk(top(), q, j, &to);
        if (len != 0) break;
        lr__trial sim = *this;
        const char* from = q;
        for (int64_t d = 1; d <= p->idle_limit; ++d) {
          const LR2_A* a = sim.reduce();
          if (a == nullptr) break;
          if (a->rc->nt->reduce_action != 2) from = lr_skip(p, &space, q);
          const LR2_S* t = nullptr;
          int64_t l = walk(sim.top(), from, j, &t);
          if (l > len) len = l, to = t, depth = d;
        }
      }
      if (len == 0) return strings;
      for (int64_t d = 0; d < depth; ++d) {
        const LR2_A* a = reduce();
        if (a == nullptr) return strings;
        if (a->rc->nt->reduce_action != 2) q = lr_skip(p, &space, q);
        if (a->rc->nt->reduce_action == 1) ++strings;  // a string such as a number ends
      }
      // The string's own rule has no non-terminal components: it uncovers the top entry.
      q += len;
      const int64_t u = size() - 1;
      const LR2_A* a = to->reduce_nt == 0 ? lr__reaction_of(to, at(u)) : nullptr;
      if (a == nullptr || !take(a, u)) return strings;
      if (a->rc->nt->reduce_action == 1) {
        ++strings;
        q = lr_skip(p, &space, q);
      }
    }
    return strings > kTrialStrings ? kTrialStrings : strings;
  }
};

// An error node with the text from `from` to `to`, counted among the parse's nodes. A NUL byte
// of the text is held as 0x1A (the substitute character), so that the text keeps its length
// and every position after it stays right.
LR_PT* lr__error_node(LR_P* p, const char* from, const char* to) {
  LR_PT* err = m_new<LR_PT>(p->m);
  ++p->pts;
  err->rc = &lr_error_rck.rc;
  // The text with its length in front, as the engine's interned texts (note [text length]).
  const size_t n = static_cast<size_t>(to - from);
  const uint32_t n32 = n >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
  char* text = static_cast<char*>(m_alloc(p->m, static_cast<int64_t>(n + 1 + LR_TEXT_LENGTH_BYTES)));
  std::memcpy(text, &n32, LR_TEXT_LENGTH_BYTES);
  text += LR_TEXT_LENGTH_BYTES;
  if (n != 0) std::memcpy(text, from, n);
  text[n] = '\0';
  for (char* x = text; x < text + n; ++x) {
    if (*x == '\0') *x = '\x1a';
  }
  err->x = text;
  return err;
}

// When the node of entry `e` is a repetition that goes on from there: hangs the chain `first`
// to `last` (linked by their `n`) as its next items and returns true; else false.
bool lr__hang_items(LR_PS* e, LR_PT* first, LR_PT* last) {
  LR_PT* X = e->pt;
  if (X == nullptr || X->n != nullptr || lr_pt_text(X) != nullptr || !lr__repeats(e->state, true)) {
    return false;
  }
  if (e->last == nullptr) {
    X->x = first;
  } else {
    e->last->n = first;
  }
  last->n = lr__tagged(X);
  e->last = last;
  return true;
}

void lr__add(LR_P* p, LR_RECOVERY* rec) {
  if (p->recoveries_end != nullptr) {
    p->recoveries_end->next = rec;
  } else {
    p->recoveries = rec;
  }
  p->recoveries_end = rec;
}

// A terminal string that the top entry's state expects and whose absence the text shows: the
// reaction of its reduction when, with it taken as present, the trial parse goes on from
// `place` (note [trial]); null when there is none. Only strings that the state's terminal
// table spells one way are tried (',', ':', 'true').
const LR2_A* lr__missing(LR_P* p, LR_PS* top, const char* place, int32_t* score) {
  const LR2_S* s = top->state;
  const LR2_A* best = nullptr;
  *score = 0;
  for (int j = 0; j < 2; ++j) {
    for (int32_t i = 0; s->t[j] != nullptr && i < s->t[j]->count; ++i) {
      const LR2_S* t = x_vector_at<LR2_At>(s->t[j], i)->to;
      for (int32_t n = 0; t->reduce == nullptr && n < kChainLimit; ++n) {
        const XV* v = t->t[j];
        if (v == nullptr || v->count != 1) break;
        t = x_vector_at<LR2_At>(v, 0)->to;
      }
      if (t->reduce == nullptr || t->reduce_nt != 0) continue;
      const LR2_A* a = lr__reaction_of(t, s);
      if (a == nullptr) continue;
      lr__trial trial(p, top);
      if (!trial.take(a, trial.size() - 1)) continue;
      int32_t got = trial.run(place);
      if (got > *score) *score = got, best = a;
      if (got == kTrialStrings) return a;
    }
  }
  return best;
}

// A non terminal of the state of entry `e` in whose place an error node can stand so that the
// trial parse goes on from `q` (note [trial]): its goto, or null. So a broken value becomes an
// error node where the value would be, and a missing one an empty error node.
const LR2_A* lr__stand_in(LR_P* p, LR_PS* e, const char* q, int32_t* score) {
  const LR2_S* s = e->state;
  const LR2_A* best = nullptr;
  *score = 0;
  for (int32_t i = 0; s->NT != nullptr && i < s->NT->count && i < kStandIns; ++i) {
    const LR2_A* a = x_vector_at<LR2_A>(s->NT, i);
    if (!a->push || a->repeat != 0 || a->rc->nt->reduce_action == 2) continue;
    lr__trial trial(p, e);
    trial.v.push_back(a->to);
    int32_t got = trial.run(q);
    if (got <= *score) continue;
    *score = got;
    // The outermost non terminal that this one alone makes (VALUE rather than ARRAY): the
    // parse reduces to it anyway, and the error node then stands for what was expected.
    for (int32_t up = 0; up < kStandIns && a->to->reduce != nullptr && a->to->reduce_nt == 1; ++up) {
      const LR2_A* r = lr__reaction_of(a->to, s);
      if (r == nullptr || !r->push || r->repeat != 0) break;
      a = r;
    }
    best = a;
    if (got == kTrialStrings) break;
  }
  return best;
}

// What a trial that made `got` of kTrialStrings strings adds to the cost of its way: a way
// from which the parse soon fails again is taken only when no better one is near.
inline int64_t lr__short(int32_t got) { return int64_t{kTrialStrings - got} * kShortCost; }

// Whether the reductions from the state of entry `e` reach the end state.
bool lr__ends(LR_P* p, LR_PS* e) {
  LR2_S* s = e->state;
  LR_PS* cur = e;
  LR_PS* top = p->current;
  int64_t run = p->run;
  p->current = e;
  p->run = 1;
  bool ends = s == p->lr->end_state;
  for (int64_t step = 0; !ends && step <= p->idle_limit && s->reduce != nullptr; ++step) {
    LR2_A* a = nullptr;
    if (!lr_reduce_1(p, &s, &cur, &a, step)) break;
    ends = s == p->lr->end_state;
  }
  p->current = top;
  p->run = run;
  return ends;
}

}  // namespace

bool lr_parse_recover(LR_P* p, LR_RUN* r) {
  if (p->fault != nullptr) return false;
  if (p->word_at != nullptr) {
    // A keyword where a name was expected (note [words] in runtime/lr_engine.h) is reported at
    // the keyword; the recovery goes on from where the parse itself stopped.
    if (r->c == p->word_at) {
      r->S = p->word_stop_state;
      r->c = p->word_stop_at;
    }
    p->word_at = p->word_end = nullptr;
    p->word_state = nullptr;
    p->name_at = p->keyword_at = nullptr;
  }
  LR2_S* S = r->S;
  const char* C = r->C;
  const char* c = r->c;
  // 1. The reductions the failed state can make, each checked first so that none is a fault.
  for (int64_t k = 0; k <= p->idle_limit && S->reduce != nullptr; ++k) {
    LR2_S* s = S;
    LR_PS* cur = p->current;
    LR2_A* a = nullptr;
    if (!lr_reduce_1(p, &s, &cur, &a, 0)) break;
    if (!lr_reduce(p, &S, &C, &c)) return false;
  }
  LR_SPACE space{0, 0};
  const char* place = lr_skip(p, &space, c);
  const bool pending = C < c;  // an unfinished string from C
  const char* from = C;        // where the skipped text begins
  const char* tend = pending ? c : C;  // and where it ends so far
  LR_PS* const top = p->current;
  const int64_t depth = top - p->base;
  const int64_t lowest = depth >= kCandidates ? depth - kCandidates + 1 : 0;
  const bool top_state = S == top->state;
  // The candidates, nearest the top first: entries that hold a node, and the bottom entry
  // when a repetition starts there.
  std::vector<LR_PS*> cand;
  for (int64_t i = depth; i >= lowest; --i) {
    LR_PS* e = p->base + i;
    // Entries of string parts hold no node: the parse never resumes inside a string.
    if (e == p->base ? lr__repeats(e->state, false) : e->pt != nullptr) cand.push_back(e);
  }
  // The cheapest resumption: each node entry dropped costs kDropCost, each byte skipped one,
  // a terminal string taken as missing kInsertCost.
  LR_PS* chosen = nullptr;
  int64_t best = INT64_MAX;
  const LR2_A* insert = nullptr;
  if (top_state && !pending && place != p->resumed_at) {
    int32_t got = 0;
    insert = lr__missing(p, top, place, &got);
    if (insert != nullptr) best = kInsertCost + lr__short(got);
  }
  const char* q = place;
  const char* chosen_q = nullptr;
  const char* chosen_tend = nullptr;
  const LR2_A* chosen_stand = nullptr;  // the non terminal whose place the error node takes
  bool advance = place == p->resumed_at;  // a failure where the last recovery resumed
  int64_t budget = kSearchBudget;
  for (;;) {
    if (advance) {
      if (q >= p->end) break;
      tend = q + 1;
      q = lr_skip(p, &space, q + 1);
    }
    advance = true;
    const int64_t skipped = tend > from ? tend - from : 0;
    if (skipped >= best) break;
    if (--budget < 0) break;  // a text where nothing fits for long: the parse ends here
    for (size_t k = 0; k < cand.size(); ++k) {
      LR_PS* e = cand[k];
      const int64_t cost = static_cast<int64_t>(k) * kDropCost + skipped;
      if (cost >= best || --budget < 0) break;
      int64_t total = INT64_MAX;
      if (q >= p->end) {
        if (lr__ends(p, e)) total = cost;
      } else if (!(e == top && top_state && tend <= from && q == place) && lr__matches(p, e, q)) {
        // (Resuming on the top entry at the same place without skipping would fail again.)
        int32_t got = lr__trial(p, e).run(q);
        if (got > 0) total = cost + lr__short(got);
      }
      const LR2_A* stand = nullptr;
      if (total == INT64_MAX && q < p->end && cost + kStandCost < best) {
        int32_t got = 0;
        stand = lr__stand_in(p, e, q, &got);
        if (stand != nullptr) total = cost + kStandCost + lr__short(got);
      }
      if (total < best) {
        best = total;
        chosen = e;
        chosen_q = q;
        chosen_tend = tend;
        chosen_stand = stand;
      }
    }
    if (q >= p->end) break;
  }
  if (chosen != nullptr) {
    q = chosen_q;
    tend = chosen_tend;
  }
  if (chosen_stand != nullptr && chosen + 1 >= p->top) chosen = nullptr;  // no room: rare
  if (chosen == nullptr && insert != nullptr && (insert->push ? top + 1 < p->top : top > p->base)) {
    // A missing terminal string: an entry as its reduction would write it, holding an empty
    // error node in the place of the string's node (a string part holds none: the error node
    // then follows the node before it).
    LR_RECOVERY* rec = m_new<LR_RECOVERY>(p->m);
    LR_PT* err = lr__error_node(p, place, place);
    rec->error = err;
    rec->offset = place - p->text;
    LR_PS* w = insert->push ? top + 1 : top;
    LR_PT* before = insert->push ? top->pt : nullptr;
    const bool part = insert->rc->nt->reduce_action == 2;
    *w = {insert->to, part ? nullptr : err, place, nullptr};
    if (part) {
      rec->anchor = before;
      // No node before it: left out of the tree.
      rec->hung = before == nullptr || lr__hang_items(top, err, err);
    } else {
      rec->hung = true;
    }
    lr__add(p, rec);
    p->current = w;
    p->space = {0, 0};
    p->run = 1;
    p->idle = 0;
    p->resumed_at = place;
    *r = {insert->to, place, place, bp_shift_primary, 0, true, false};
    return true;
  }
  if (chosen == nullptr) return false;
  // 4. The error node, the dropped nodes, and where they go.
  LR_RECOVERY* rec = m_new<LR_RECOVERY>(p->m);
  const bool empty = tend <= from;
  LR_PT* err = lr__error_node(p, from, empty ? from : tend);
  rec->error = err;
  rec->offset = (empty ? q : from) - p->text;
  for (LR_PS* e = chosen + 1; e <= top; ++e) {
    LR_PT* pt = e->pt;
    if (pt == nullptr || pt->n != nullptr) continue;
    if (rec->dropped_end != nullptr) {
      rec->dropped_end->n = pt;
    } else {
      rec->dropped = pt;
    }
    rec->dropped_end = pt;
  }
  rec->anchor = chosen == p->base ? nullptr : chosen->pt;
  if (chosen_stand != nullptr) {
    // The error node takes the place of a non terminal: an entry holds it as the goto over
    // that non terminal would; the dropped nodes go before it.
    rec->held = true;
    rec->hung = rec->dropped == nullptr ||
                lr__hang_items(chosen, rec->dropped, rec->dropped_end);
  } else {
    if (rec->dropped_end != nullptr) rec->dropped_end->n = err;
    rec->hung = lr__hang_items(chosen, rec->dropped != nullptr ? rec->dropped : err, err);
    if (!rec->hung && rec->dropped_end != nullptr) rec->dropped_end->n = nullptr;
  }
  lr__add(p, rec);
  // 5. On from the chosen entry at the place found.
  if (empty) {
    p->space = {0, 0};
  } else {
    (void)lr_skip(p, &p->space, tend);
  }
  p->current = chosen;
  LR2_S* S2 = chosen->state;
  if (chosen_stand != nullptr) {
    LR_PS* w = chosen + 1;
    *w = {chosen_stand->to, err, q, nullptr};
    p->current = w;
    S2 = chosen_stand->to;
  }
  p->run = 1;
  p->idle = 0;
  p->resumed_at = q;
  *r = {S2, q, q, bp_shift_primary, 0, true, false};
  return true;
}

bool lr_parse_resume(LR_P* p, LR_RUN* r) {
  (void)lr_parse_run(p, r, nullptr);
  if (!lr_parse_accepted(p, r->c)) return false;
  p->parse_tree = p->current->pt;
  return true;
}

void lr_parse_recovered(LR_P* p) {
  LR_PT* root = p->parse_tree;
  if (root == nullptr || p->recoveries == nullptr) return;
  std::vector<LR_RECOVERY*> recs;
  for (LR_RECOVERY* r = p->recoveries; r != nullptr; r = r->next) recs.push_back(r);
  p->recoveries = p->recoveries_end = nullptr;
  const bool leaf_root = lr_pt_text(root) != nullptr;
  // The latest first: a node that an earlier recovery follows may have been dropped by a later
  // one, and finds its place in the tree then.
  for (auto it = recs.rbegin(); it != recs.rend(); ++it) {
    LR_RECOVERY* r = *it;
    if (r->hung) continue;
    LR_PT* first = r->dropped != nullptr ? r->dropped : r->error;
    LR_PT* last = r->held ? r->dropped_end : r->error;
    if (r->dropped_end != nullptr && !r->held) r->dropped_end->n = r->error;
    LR_PT* X = r->anchor;
    if (X != nullptr && X != root && X->n != nullptr) {
      last->n = X->n;
      X->n = first;
    } else if (!leaf_root && (X == root || X == nullptr)) {
      LR_PT* kids = lr_pt_first(root);
      if (X == nullptr && kids != nullptr) {
        last->n = kids;
        root->x = first;
      } else {
        LR_PT* tail = kids;
        while (tail != nullptr && lr_pt_next(tail) != nullptr) tail = lr_pt_next(tail);
        last->n = lr__tagged(root);
        if (tail == nullptr) {
          root->x = first;
        } else {
          tail->n = first;
        }
      }
    } else if (r->dropped_end != nullptr) {
      r->dropped_end->n = nullptr;  // no place in the tree: left out
    }
  }
  // The error nodes' places: one pass over the text for all of them, in the order of their
  // offsets, then their white-space counters from the string before each in the tree.
  std::sort(recs.begin(), recs.end(),
            [](const LR_RECOVERY* a, const LR_RECOVERY* b) { return a->offset < b->offset; });
  std::unordered_map<const LR_PT*, LR_POS> at;
  LR_POS pos{1, 1};
  int64_t done = 0;
  for (const LR_RECOVERY* r : recs) {
    pos = lr_pos_after(pos, p->text + done, p->text + r->offset);
    done = r->offset;
    at[r->error] = pos;
  }
  LR_POS end{1, 1};
  for (LR_PT* pt = root; pt != nullptr; pt = lr_pt_preorder_next(pt, root)) {
    const char* t = lr_pt_text(pt);
    if (t == nullptr) continue;
    LR_POS begin = lr_pt_begin(pt, end);
    if (lr_pt_is_error(pt)) {
      auto hit = at.find(pt);
      if (hit != at.end()) begin = hit->second;
      if (begin.line > end.line) {
        pt->lines = lr__clamp32(begin.line - end.line);
        pt->chars = lr__clamp32(begin.column - 1);
      } else {
        pt->lines = 0;
        pt->chars = lr__clamp32(begin.column > end.column ? begin.column - end.column : 0);
      }
    }
    end = lr_pos_after(begin, t, t + std::strlen(t));
  }
}

}  // namespace tavo
