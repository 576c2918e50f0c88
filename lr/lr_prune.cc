// Phases 0207 and 0208: the reactions of identified states merged onto their identities, the
// reduce-shift search, the reachability walk from the start state and the pruning of the state,
// action and terminal-action lists.
//
// Both walks run on explicit stacks whose frames are taken from a memory area set of the walk's
// own, so neither the length of a terminal string nor the depth of the machine reaches the
// thread's stack.
#include <algorithm>
#include <cstring>

#include "lr/lr_mess.h"
#include "lr/lr_state.h"
#include "support/m.h"
#include "support/tavo_assert.h"

namespace tavo {

namespace {

constexpr int32_t LR__CHARS = 256;                        // character codes, 0 to 255
constexpr int32_t LR__TEXT_MAX = LR_SHIFT_TEXT_SIZE - 1;  // characters the search may write
constexpr int32_t LR__TABLES = 2;                         // primary and secondary table
constexpr int64_t LR__WALK_AREA = 65536;                  // first block of a walk's area

void lr__put_reaction(LR* lr, XT* T, LR_A* A, uint32_t key) {
  A->k = key;
  Xt* q = m_new<Xt>(lr->m);
  q->d = A;
  q->k = x_key_int(key);
  (void)x_tree_put_int(T, q);
}

// --- Reduce-shift search ---

// One level of the search: the tries of `C` and `c` walked side by side.
struct LR__LEVEL {
  LR_S* C;              // state reached from the reducing state
  LR_S* c;              // state reached from the reaction's target
  int32_t l;            // characters in the text before this level's character
  int32_t table;        // table being walked (LR__TABLES when done)
  int32_t j;            // next character code to look at
  bool filled;          // the two tables below hold `table`'s chain actions
  int32_t records;      // 0111 count when the level began
  LR_A* TC[LR__CHARS];  // chain action of each character from C
  LR_A* Tc[LR__CHARS];  // chain action of each character from c
};

// A pair of states whose search from `l` characters on recorded nothing: searching it again
// from as many characters or more records nothing either, wherever the text came from.
struct LR__QUIET {
  Xt node;          // node in LR__SEARCH::quiet; key: &pair
  int32_t pair[2];  // numbers of C and c
  int32_t l;        // the smallest depth it was found quiet at
};

int32_t lr__cmp_pair(const void* a, const void* b) {
  const int32_t* x = static_cast<const int32_t*>(a);
  const int32_t* y = static_cast<const int32_t*>(b);
  if (x[0] != y[0]) return x[0] < y[0] ? -1 : 1;
  if (x[1] != y[1]) return x[1] < y[1] ? -1 : 1;
  return 0;
}

struct LR__SEARCH {
  M* m;                            // levels and quiet pairs
  LR__LEVEL* level[LR__TEXT_MAX];  // level d (allocated on first use), for l = l0 + d
  XT quiet;                        // LR__QUIET records
};

LR__QUIET* lr__quiet_find(LR__SEARCH* s, const LR_S* C, const LR_S* c) {
  const int32_t pair[2] = {C->states, c->states};
  return x_tree_get_cmp<LR__QUIET>(&s->quiet, pair, lr__cmp_pair);
}

bool lr__known_quiet(LR__SEARCH* s, const LR_S* C, const LR_S* c, int32_t l) {
  const LR__QUIET* q = lr__quiet_find(s, C, c);
  return q && q->l <= l;
}

void lr__note_quiet(LR__SEARCH* s, const LR__LEVEL* L) {
  LR__QUIET* q = lr__quiet_find(s, L->C, L->c);
  if (q) {
    if (L->l < q->l) q->l = L->l;
    return;
  }
  q = m_new<LR__QUIET>(s->m);
  q->pair[0] = L->C->states;
  q->pair[1] = L->c->states;
  q->l = L->l;
  q->node.d = q;
  q->node.k = q->pair;
  (void)x_tree_put_cmp(&s->quiet, &q->node, lr__cmp_pair);
}

void lr__chain_actions(const XT* t, LR_A** T) {
  std::memset(T, 0, sizeof(LR_A*) * LR__CHARS);
  LR_At* at = nullptr;
  for (Xt* q = x_tree_do_first(t, &at); q; q = x_tree_do_next(q, &at)) T[at->k] = at->action;
}

// The next character at which both sides have a step, or false when the level is done.
bool lr__next_pair(LR__LEVEL* L, int32_t* j) {
  while (L->table < LR__TABLES) {
    if (!L->filled) {
      const XT* tC = L->C->t[L->table];
      const XT* tc = L->c->t[L->table];
      if (!tC || !tc) {
        L->table++;
        continue;
      }
      lr__chain_actions(tC, L->TC);
      lr__chain_actions(tc, L->Tc);
      L->filled = true;
      L->j = 0;
    }
    while (L->j < LR__CHARS) {
      const int32_t k = L->j++;
      if (L->TC[k] && L->Tc[k]) {
        *j = k;
        return true;
      }
    }
    L->table++;
    L->filled = false;
  }
  return false;
}

void lr__record_reduce_shift(LR* lr, LR_S* S, LR_A* A, const char* text) {
  lr->PERROR->reduce_shift.state = S;
  lr->PERROR->reduce_shift.action = A;
  lr->PERROR->reduce_shift.text = m_text(lr->m, text);
  lr_error_record(lr, &lr->errors.reduce_shift.count, S->reduce ? S->reduce->line_number : 0);
  S->error = 1;
  A->to->error = 1;
  A->from->error = 1;
}

// Whether some terminal table is there on both sides: without one a level has no pair to
// take and records nothing.
bool lr__tables_meet(const LR_S* C, const LR_S* c) {
  for (int32_t t = 0; t < LR__TABLES; t++) {
    if (C->t[t] && c->t[t]) return true;
  }
  return false;
}

// Pushes the level for `C` and `c` at `l` characters, unless a recursive search would return
// from it at once or is known to record nothing there. Returns the new depth. A pair without
// tables that meet is not noted as quiet: the test costs less than the lookup.
int32_t lr__enter(LR* lr, LR__SEARCH* s, int32_t depth, LR_S* C, LR_S* c, int32_t l) {
  if (l >= LR__TEXT_MAX || !lr__tables_meet(C, c) || lr__known_quiet(s, C, c, l)) return depth;
  LR__LEVEL*& L = s->level[depth];
  if (!L) L = m_new<LR__LEVEL>(s->m);
  L->C = C;
  L->c = c;
  L->l = l;
  L->table = 0;
  L->j = 0;
  L->filled = false;
  L->records = lr->errors.reduce_shift.count;
  return depth + 1;
}

// Ends the top level; a level that recorded nothing is remembered as quiet.
int32_t lr__leave(LR* lr, LR__SEARCH* s, int32_t depth) {
  const LR__LEVEL* L = s->level[depth - 1];
  if (L->records == lr->errors.reduce_shift.count) lr__note_quiet(s, L);
  return depth - 1;
}

void lr__search(LR* lr, LR__SEARCH* s, LR_S* S, LR_A* A, LR_S* C0, LR_S* c0, char* text,
                int32_t l0) {
  int32_t depth = lr__enter(lr, s, 0, C0, c0, l0);
  while (depth > 0) {
    LR__LEVEL* L = s->level[depth - 1];
    int32_t j = 0;
    if (!lr__next_pair(L, &j)) {
      depth = lr__leave(lr, s, depth);
      continue;
    }
    LR_S* X = L->TC[j]->to;
    LR_S* Y = L->Tc[j]->to;
    text[L->l] = static_cast<char>(j);
    text[L->l + 1] = '\0';
    if (X->reduce && Y->reduce) {
      lr__record_reduce_shift(lr, S, A, text);
      depth = lr__leave(lr, s, depth);
    } else if (!X->reduce && !Y->reduce) {
      depth = lr__enter(lr, s, depth, X, Y, L->l + 1);
    } else {
      depth = lr__leave(lr, s, depth);
    }
  }
}

void lr__search_open(LR__SEARCH* s) {
  *s = LR__SEARCH{};
  s->m = m_open(LR__WALK_AREA);
}

// --- Reachability ---

enum LR__REACH : int32_t {
  LR__REACH_NT,        // non-terminal actions
  LR__REACH_REACTION,  // reactions
  LR__REACH_T0,        // primary terminal table
  LR__REACH_T1,        // secondary terminal table
  LR__REACH_DONE,
};

struct LR__VISIT {
  LR__VISIT* up;  // the visit below; free-list link
  LR_S* S;        // the state visited
  int32_t stage;  // LR__REACH
  Xt* q;          // next node of the stage's tree
};

// The records a walk marked, in marking order; the slots live in the walk's area and grow by
// doubling.
template <typename T>
struct LR__MARKED {
  T** v;
  int32_t n;
  int32_t room;
};

template <typename T>
void lr__mark(M* m, LR__MARKED<T>* p, T* r) {
  if (p->n == p->room) {
    const int32_t room = p->room ? p->room * 2 : 1024;
    if (room <= p->room) m_fatal_out_of_memory();
    T** v = m_new_array<T*>(m, static_cast<size_t>(room));
    if (p->n) std::memcpy(v, p->v, sizeof(T*) * static_cast<size_t>(p->n));
    p->v = v;
    p->room = room;
  }
  p->v[p->n++] = r;
}

struct LR__REACHER {
  M* m;                      // visits and the marked records
  LR__VISIT* top;            // the visit going on
  LR__VISIT* free;           // finished visits, for reuse
  LR__MARKED<LR_S> states;   // states marked required
  LR__MARKED<LR_A> actions;  // actions marked required
  LR__MARKED<LR_At> ats;     // terminal actions marked required
};

const XT* lr__stage_tree(const LR_S* S, int32_t stage) {
  switch (stage) {
    case LR__REACH_NT:
      return S->NT;
    case LR__REACH_REACTION:
      return S->REACTION;
    case LR__REACH_T0:
      return S->t[0];
    case LR__REACH_T1:
      return S->t[1];
    default:
      return nullptr;
  }
}

void lr__visit(LR__REACHER* w, LR_S* S) {
  if (S->required) return;
  S->required = 1;
  lr__mark(w->m, &w->states, S);
  LR__VISIT* v = w->free;
  if (v) {
    w->free = v->up;
    *v = LR__VISIT{};
  } else {
    v = m_new<LR__VISIT>(w->m);
  }
  v->up = w->top;
  v->S = S;
  void* d = nullptr;
  v->q = x_tree_do_first(lr__stage_tree(S, LR__REACH_NT), &d);
  w->top = v;
}

// Takes the next record of the top visit: marks it and, when it leads to a state not visited
// yet, starts the visit of that state.
void lr__reach_step(LR__REACHER* w) {
  LR__VISIT* v = w->top;
  while (!v->q) {
    if (++v->stage == LR__REACH_DONE) {
      w->top = v->up;
      v->up = w->free;
      w->free = v;
      return;
    }
    void* d = nullptr;
    v->q = x_tree_do_first(lr__stage_tree(v->S, v->stage), &d);
  }
  void* d = nullptr;
  Xt* q = v->q;
  v->q = x_tree_do_next(q, &d);
  if (v->stage == LR__REACH_T0 || v->stage == LR__REACH_T1) {
    LR_At* at = x_data<LR_At>(q);
    if (at->required) return;
    at->required = 1;
    lr__mark(w->m, &w->ats, at);
    lr__visit(w, at->to);
    return;
  }
  LR_A* a = x_data<LR_A>(q);
  if (a->required) return;
  a->required = 1;
  lr__mark(w->m, &w->actions, a);
  a->to = a->to->identify;
  lr__visit(w, a->to);
}

void lr__reach(LR__REACHER* w, LR_S* S) {
  lr__visit(w, S);
  while (w->top) lr__reach_step(w);
}

// Puts the marked records of `p` that were on `head` back onto it, alone and in the order of
// `before` (the order the list had); returns how many of the list's `listed` records are gone.
template <typename T, typename B>
int32_t lr__keep_marked(XL* head, int32_t listed, LR__MARKED<T>* p, Xl T::* link, B before) {
  T** end = std::remove_if(p->v, p->v + p->n, [&](const T* r) { return (r->*link).u != head; });
  std::sort(p->v, end, before);
  head->f = head->l = nullptr;
  for (T** r = p->v; r != end; r++) x_list_append(head, &((*r)->*link));
  return listed - static_cast<int32_t>(end - p->v);
}

void lr__record_no_shift_reduce(LR* lr, LR_S* S) {
  const LR_A* root = S->NT ? x_data<LR_A>(S->NT->td) : nullptr;
  lr->PERROR->no_shift_reduce = S;
  lr_error_record(lr, &lr->errors.no_shift_reduces,
                  root ? root->rc->line_number : (lr->vp ? lr->vp->lines : 0));
}

}  // namespace

void lr_reduce_state(LR* lr, LR_S* S, LR_A* A, LR_S* C, LR_S* c, char* text, int32_t l) {
  LR__SEARCH s;
  lr__search_open(&s);
  lr__search(lr, &s, S, A, C, c, text, l);
  m_close(s.m);
}

void lr_required(LR_S* S) {
  LR__REACHER w{};
  w.m = m_open(LR__WALK_AREA);
  lr__reach(&w, S);
  m_close(w.m);
}

// Only the states in `LR::reacting` have reactions, and of them only those in `LR::moved` are
// not their own identities; both are taken in state number order, the order of `LR::STATE`.
void lr_reduce_states(LR* lr) {
  lr_status.store(lr_status_reduce_states_text);
  const auto by_number = [](const LR_REACTING& a, const LR_REACTING& b) {
    return a.states < b.states;
  };
  std::sort(lr->moved, lr->moved + lr->moveds, by_number);
  for (int32_t i = 0; i < lr->moveds; i++) {
    LR_S* S = lr->moved[i].S;
    LR_S* I = S->identify;
    tavo_assert(I != S && I->identify == I);
    if (!I->REACTION) lr_new_reactions(lr, I);
    LR_A* A = nullptr;
    for (Xt* q = x_tree_do_first(S->REACTION, &A); q; q = x_tree_do_next(q, &A)) {
      const uint32_t key = static_cast<uint32_t>(A->from->identify->states);
      if (!x_tree_get_int(I->REACTION, key)) lr__put_reaction(lr, I->REACTION, A, key);
    }
  }
  std::sort(lr->reacting, lr->reacting + lr->reactings, by_number);
  int32_t kept = 0;
  for (int32_t i = 0, m = 0; i < lr->reactings; i++) {  // both lists ascend by number
    const LR_REACTING r = lr->reacting[i];
    while (m < lr->moveds && lr->moved[m].states < r.states) m++;
    if (m < lr->moveds && lr->moved[m].states == r.states) continue;
    lr->reacting[kept++] = r;
  }
  lr->reactings = kept;
  char text[LR_SHIFT_TEXT_SIZE] = {};
  LR__SEARCH s;
  lr__search_open(&s);
  for (int32_t i = 0; i < lr->reactings; i++) {
    LR_S* S = lr->reacting[i].S;
    if (!S->t[0] && !S->t[1]) continue;  // no pair of tables can meet from here
    LR_A* A = nullptr;
    for (Xt* q = x_tree_do_first(S->REACTION, &A); q; q = x_tree_do_next(q, &A)) {
      const LR_NT* nt = A->rc ? A->rc->nt : nullptr;
      if (!nt || nt->reduce_action != LR_REDUCE_NORMAL) continue;
      lr__search(lr, &s, S, A, S, A->to->identify, text, 0);
    }
  }
  m_close(s.m);
}

// The walk marks only what is reachable, a small part of a large machine; the lists are
// rebuilt from the marked records instead of walking every record ever created.
void lr_remove_states(LR* lr) {
  lr_status.store(lr_status_remove_states_text);
  LR__REACHER w{};
  w.m = m_open(LR__WALK_AREA);
  if (lr->start_state) lr__reach(&w, lr->start_state);
  lr->eS += lr__keep_marked(&lr->STATE, lr->STATES, &w.states, &LR_S::state,
                            [](const LR_S* a, const LR_S* b) { return a->states < b->states; });
  for (LR_S* S : x_list_items<LR_S>(&lr->STATE)) {
    if (S != lr->end_state && !S->REACTION && !S->t[0] && !S->t[1]) {
      lr__record_no_shift_reduce(lr, S);
    }
  }
  const int32_t gone =
      lr__keep_marked(&lr->LR_A, lr->listed_actions, &w.actions, &LR_A::lr_a,
                      [](const LR_A* a, const LR_A* b) { return a->actions < b->actions; });
  lr->eA += gone;
  lr->listed_actions -= gone;
  lr->eAt += lr__keep_marked(&lr->LR_At, lr->ACTIONS_T, &w.ats, &LR_At::lr_at,
                             [](const LR_At* a, const LR_At* b) { return a->ats < b->ats; });
  m_close(w.m);
}

}  // namespace tavo
