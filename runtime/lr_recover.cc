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

LR2_RCK lr_error_rck{LR2_RC{}, nullptr, "error", 1, nullptr};

namespace {

constexpr int64_t kCandidates = 64;  // stack entries looked at, from the top

inline LR_PT* lr__tagged(LR_PT* parent) {
  return reinterpret_cast<LR_PT*>(reinterpret_cast<uintptr_t>(parent) | 1);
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
  // The candidates, nearest the top first: pass 0 the repetitions, pass 1 every node.
  std::vector<LR_PS*> cand[2];
  for (int64_t i = depth; i >= lowest; --i) {
    LR_PS* e = p->base + i;
    // Entries of string parts hold no node: the parse never resumes inside a string.
    if (e->pt == nullptr && e != p->base) continue;
    if (lr__repeats(e->state, false)) {
      cand[0].push_back(e);
    } else if (e != p->base) {
      cand[1].push_back(e);
    }
  }
  LR_PS* chosen = nullptr;
  const char* q = place;
  bool forced = place == p->resumed_at;  // a failure where the last recovery resumed
  for (int pass = 0; pass < 2 && chosen == nullptr; ++pass) {
    q = place;
    tend = pending ? c : C;
    bool advance = forced;
    for (;;) {
      if (advance) {
        if (q >= p->end) break;
        tend = q + 1;
        q = lr_skip(p, &space, q + 1);
      }
      advance = true;
      if (q >= p->end) {
        for (LR_PS* e : cand[pass]) {
          if (lr__ends(p, e)) {
            chosen = e;
            break;
          }
        }
        break;
      }
      for (LR_PS* e : cand[pass]) {
        // Resuming on the top entry at the same place without skipping a byte would fail again.
        if (e == top && top_state && tend <= from && q == place) continue;
        if (lr__matches(p, e, q)) {
          chosen = e;
          break;
        }
      }
      if (chosen != nullptr) break;
    }
  }
  if (chosen == nullptr) return false;
  // 4. The error node, the dropped nodes, and where they go.
  LR_RECOVERY* rec = m_new<LR_RECOVERY>(p->m);
  LR_PT* err = m_new<LR_PT>(p->m);
  ++p->pts;
  err->rc = &lr_error_rck.rc;
  const bool empty = tend <= from;
  // A NUL byte of the text skipped is held as 0x1A (the substitute character), so that the
  // text keeps its length and every position after it stays right.
  char* skipped = empty ? m_text(p->m, "") : m_text(p->m, from, static_cast<size_t>(tend - from));
  for (char* x = skipped; x < skipped + (empty ? 0 : tend - from); ++x) {
    if (*x == '\0') *x = '\x1a';
  }
  err->x = skipped;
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
  LR_PT* X = rec->anchor;
  if (X != nullptr && X->n == nullptr && lr_pt_text(X) == nullptr && lr__repeats(chosen->state, true)) {
    // Items of the repetition that goes on from here.
    LR_PT* first = rec->dropped != nullptr ? rec->dropped : err;
    if (rec->dropped_end != nullptr) rec->dropped_end->n = err;
    if (chosen->last == nullptr) {
      X->x = first;
    } else {
      chosen->last->n = first;
    }
    err->n = lr__tagged(X);
    chosen->last = err;
    rec->hung = true;
  }
  if (p->recoveries_end != nullptr) {
    p->recoveries_end->next = rec;
  } else {
    p->recoveries = rec;
  }
  p->recoveries_end = rec;
  // 5. On from the chosen entry at the place found.
  if (empty) {
    p->space = {0, 0};
  } else {
    (void)lr_skip(p, &p->space, tend);
  }
  p->current = chosen;
  p->run = 1;
  p->idle = 0;
  p->resumed_at = q;
  *r = {chosen->state, q, q, bp_shift_primary, 0, true, false};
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
    LR_PT* last = r->error;
    if (r->dropped_end != nullptr) r->dropped_end->n = r->error;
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
