// States, actions, terminal chains and reductions: the records of the state machine and the
// operations that state expansion builds it with.
#include "lr/lr_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "support/m.h"
#include "support/tavo_assert.h"

namespace tavo {

namespace {

constexpr int32_t LR__SECONDARY = 1;  // index of the secondary terminal table
constexpr int32_t LR__CHARS = 256;    // character codes, 0 to 255
constexpr size_t LR__LOOKUPS = 8;     // longest character set whose steps are looked up one by one

LR_A* lr__chain_action(LR* lr, LR_S* s, LR_S* e, LR_RC* rc) {
  LR_A* a = lr_create_action(lr, s, e, rc, rc->t->ts->value);
  x_list_unlink(&a->lr_a);
  a->lr_a.u = nullptr;  // not on any list: nothing may unlink it a second time
  lr->listed_actions--;
  lr->ACTIONS--;
  return a;
}

// One terminal action per character of `set`, all for the chain step `a` into `e`.
void lr__terminal_actions(LR* lr, XT* tree, const char* set, LR_A* a, LR_S* e) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(set); *p; p++) {
    LR_At* at = m_new<LR_At>(lr->m);
    at->k = *p;
    at->ats = lr->ACTIONS_T;
    at->to = e;
    at->action = a;
    at->lr_at.d = at;
    at->t.d = at;
    at->t.k = x_key_int(*p);
    (void)x_tree_put_int(tree, &at->t);  // a character already there keeps its first action
    x_list_append(&lr->LR_At, &at->lr_at);
    lr->ACTIONS_T++;
  }
}

// The chain action of step `set` already leaving through `tree`, or null; counts the characters
// of the set that would split that step. A set of a few characters looks each one up; a longer
// one takes the step of every character from one walk of the tree.
LR_A* lr__shared_step(XT* tree, const char* set, int32_t* mismatches) {
  const unsigned char* chars = reinterpret_cast<const unsigned char*>(set);
  LR_A* by_char[LR__CHARS];
  const bool walk = std::strlen(set) > LR__LOOKUPS;
  if (walk) {
    std::memset(by_char, 0, sizeof by_char);
    LR_At* at = nullptr;
    for (Xt* q = x_tree_do_first(tree, &at); q; q = x_tree_do_next(q, &at))
      by_char[at->k] = at->action;
  }
  LR_A* shared = nullptr;
  for (const unsigned char* p = chars; *p; p++) {
    LR_A* step = nullptr;
    if (walk) {
      step = by_char[*p];
    } else if (const LR_At* at = x_tree_get_int<LR_At>(tree, *p)) {
      step = at->action;
    }
    if (!shared) {
      shared = step;
    } else if (step != shared) {
      (*mismatches)++;
    }
  }
  return shared;
}

void lr__record_overlap(LR* lr, LR_RC* rc, LR_S* s) {
  lr->PERROR->overlap.rc = rc;
  lr->PERROR->overlap.s = s;
  lr_error_record(lr, &lr->errors.overlap.count, rc->line_number);
  s->error = 1;
}

// 0115 for the keywords among the steps that a set of characters met (without WORDS).
void lr__hint_overlap(LR* lr, const LR_RC* rc, XT* tree, const char* set) {
  if (lr->words_def != nullptr) return;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(set); *p; ++p) {
    if (const LR_At* at = x_tree_get_int<LR_At>(tree, *p)) lr_words_hint(lr, rc, at->action->rc);
  }
}

}  // namespace

LR_S* lr_create_state(LR* lr) {
  if (lr->STATES == INT32_MAX) m_fatal_out_of_memory();
  LR_S* s = m_new<LR_S>(lr->m);
  s->NT = &s->nt_head;
  s->NT->d = s;
  s->state.d = s;
  s->BUNDLE.d = s;
  s->expanded.d = s;
  s->states = lr->STATES++;
  s->identify = s;
  x_list_append(&lr->STATE, &s->state);
  return s;
}

LR_A* lr_create_action(LR* lr, LR_S* s, LR_S* e, LR_RC* rc, const void* k) {
  LR_A* a = m_new<LR_A>(lr->m);
  a->push = 1;
  a->from = s;
  a->to = e;
  a->rc = rc;
  a->action.k = k;
  a->action.d = a;
  a->lr_a.d = a;
  a->actions = lr_next_action_number(lr);
  x_list_append(&lr->LR_A, &a->lr_a);
  lr->listed_actions++;
  return a;
}

int32_t lr_next_action_number(LR* lr) {
  lr_take_action_numbers(lr, 1);
  return lr->ACTIONS;
}

void lr_take_action_numbers(LR* lr, int32_t n) {
  if (lr->ACTIONS > INT32_MAX - n) m_fatal_out_of_memory();
  lr->ACTIONS += n;
}

LR_S* lr_create_nt_action(LR* lr, LR_S* s, LR_RC* RC) {
  LR_S* e = lr_create_state(lr);
  const void* key = x_key_int(static_cast<uint32_t>(RC->nt->nts));
  LR_A* a = lr_create_action(lr, s, e, RC, key);
  a->repeat = RC->repeat ? 1 : 0;
  (void)x_tree_put_int(s->NT, &a->action);
  lr->ACTIONS_NT++;
  if (RC->repeat) {
    LR_A* loop = lr_create_action(lr, e, e, RC, key);
    loop->repeat = 2;
    loop->push = 0;
    (void)x_tree_put_int(e->NT, &loop->action);
    lr->ACTIONS_NT++;
  }
  return e;
}

LR_B* lr_create_bundle(LR* lr, LR_S* s, LR_RC* rc, LR_A* a) {
  LR_B* b = m_new<LR_B>(lr->mc);
  b->rc = rc;
  b->reduce = a;
  b->bundle.k = x_key_int(static_cast<uint32_t>(rc->rcs));
  b->bundle.d = b;
  lr->nBUNDLES++;
  lr_use_scratch(lr, s);
  (void)x_tree_put_int(&s->BUNDLE, &b->bundle);  // an equal kernel item keeps the first bundle
  return b;
}

LR_S* lr_terminal(LR* lr, LR_S* S, LR_R* r, LR_RC* RC) {
  const int32_t table = RC->secondary ? LR__SECONDARY : 0;
  LR_S* s = S;
  for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
    if (!rc->t) break;  // a mixed rule; the front end's gate keeps it from getting here
    const char* set = rc->t->value;
    LR_A* shared = nullptr;
    int32_t mismatches = 0;
    if (!s->t[table]) {
      s->t[table] = m_new<XT>(lr->m);
      s->t[table]->d = s;
    } else {
      shared = lr__shared_step(s->t[table], set, &mismatches);
    }
    if (mismatches >= 2) {
      lr__record_overlap(lr, rc, s);
      lr__hint_overlap(lr, rc, s->t[table], set);
    }
    if (shared) {
      s = shared->to;
      continue;
    }
    LR_S* e = lr_create_state(lr);
    lr__terminal_actions(lr, s->t[table], set, lr__chain_action(lr, s, e, rc), e);
    s = e;
  }
  return s;
}

void lr_use_scratch(LR* lr, LR_S* S) {
  if (S->BUNDLE.td || S->expanded.td) return;  // noted with its first scratch node
  if (lr->scratch_usings == lr->scratch_room) {
    if (lr->scratch_room > INT32_MAX / 2) m_fatal_out_of_memory();
    const int32_t room = lr->scratch_room ? lr->scratch_room * 2 : 1024;
    LR_S** v = m_new_array<LR_S*>(lr->mc, static_cast<size_t>(room));
    if (lr->scratch_usings) std::memcpy(v, lr->scratch_users, sizeof(LR_S*) * lr->scratch_usings);
    lr->scratch_users = v;
    lr->scratch_room = room;
  }
  lr->scratch_users[lr->scratch_usings++] = S;
}

namespace {

// Appends `S` to a list of states by number whose slots double in the compile area.
void lr__note_state(LR* lr, LR_REACTING** list, int32_t* n, int32_t* room, LR_S* S) {
  if (*n == *room) {
    if (*room > INT32_MAX / 2) m_fatal_out_of_memory();
    const int32_t more = *room ? *room * 2 : 1024;
    LR_REACTING* v = m_new_array<LR_REACTING>(lr->m, static_cast<size_t>(more));
    if (*n) std::memcpy(v, *list, sizeof(LR_REACTING) * static_cast<size_t>(*n));
    *list = v;
    *room = more;
  }
  (*list)[(*n)++] = LR_REACTING{S->states, S};
}

}  // namespace

namespace {

// The reactions of a state until their tree is built (note [reaction sets] in lr/lr_state.h).
struct LR__RX_ENTRY {
  uint32_t key;
  LR_A* A;
};

constexpr int32_t LR__RX_SCAN = 8;        // entries found by a scan; more get a hash index
constexpr int64_t LR__RX_AREA = 1 << 20;  // first block of the sets' area

struct LR__RX_SET {
  LR__RX_ENTRY* e;      // in the order they came
  int32_t n;
  int32_t room;
  LR__RX_ENTRY* slot;   // the hash index: copies of the entries, A null in a free slot; `mask`
                        // + 1 of them, at most half used; null while a scan finds them
  uint32_t mask;
};

// The head of a state's reaction tree with the set of its reactions beside it. `head` comes
// first, so the state's REACTION pointer leads to both.
struct LR__REACTIONS {
  XT head;
  LR__RX_SET set;
};

LR__RX_SET* lr__rx_set(const LR_S* S) {
  return &reinterpret_cast<LR__REACTIONS*>(S->REACTION)->set;
}

uint32_t lr__rx_hash(uint32_t k) {
  uint64_t h = k * 0x9e3779b97f4a7c15u;
  return static_cast<uint32_t>(h >> 32);
}

// The slot of `key` in the hash index of `x`: the one holding it, or the free one.
LR__RX_ENTRY* lr__rx_slot(const LR__RX_SET* x, uint32_t key) {
  for (uint32_t i = lr__rx_hash(key) & x->mask;; i = (i + 1) & x->mask) {
    LR__RX_ENTRY* s = &x->slot[i];
    if (!s->A || s->key == key) return s;
  }
}

void lr__rx_index(M* m, LR__RX_SET* x, uint32_t slots) {
  x->slot = m_new_array<LR__RX_ENTRY>(m, slots);
  x->mask = slots - 1;
  for (int32_t i = 0; i < x->n; i++) *lr__rx_slot(x, x->e[i].key) = x->e[i];
}

}  // namespace

void lr_new_reactions(LR* lr, LR_S* S) {
  LR__REACTIONS* r = m_new<LR__REACTIONS>(lr->m);
  S->REACTION = &r->head;
  S->REACTION->d = S;
  lr__note_state(lr, &lr->reacting, &lr->reactings, &lr->reacting_room, S);
}

LR_A* lr_reaction_get(const LR_S* S, uint32_t key) {
  const LR__RX_SET* x = lr__rx_set(S);
  if (x->slot) return lr__rx_slot(x, key)->A;
  for (int32_t i = 0; i < x->n; i++) {
    if (x->e[i].key == key) return x->e[i].A;
  }
  return nullptr;
}

void lr_reaction_put(LR* lr, LR_S* S, LR_A* A, uint32_t key) {
  LR__RX_SET* x = lr__rx_set(S);
  if (!lr->rxm) {
    lr->rxm = m_open(LR__RX_AREA);
    m_ahead(lr->rxm);  // note [blocks ahead]
  }
  if (x->n == x->room) {
    if (x->room > INT32_MAX / 2) m_fatal_out_of_memory();
    const int32_t room = x->room ? x->room * 2 : 2;
    LR__RX_ENTRY* e = m_new_array<LR__RX_ENTRY>(lr->rxm, static_cast<size_t>(room));
    if (x->n) std::memcpy(e, x->e, sizeof(LR__RX_ENTRY) * static_cast<size_t>(x->n));
    x->e = e;
    x->room = room;
  }
  A->k = key;
  x->e[x->n++] = LR__RX_ENTRY{key, A};
  if (x->slot && static_cast<uint32_t>(x->n) * 2 > x->mask + 1) {
    lr__rx_index(lr->rxm, x, (x->mask + 1) * 2);
  } else if (x->slot) {
    *lr__rx_slot(x, key) = LR__RX_ENTRY{key, A};
  } else if (x->n > LR__RX_SCAN) {
    lr__rx_index(lr->rxm, x, 4 * LR__RX_SCAN);
  }
}

void lr_reactions_hang(LR* lr) {
  if (!lr->rxm) return;
  for (int32_t i = 0; i < lr->reactings; i++) {
    LR_S* S = lr->reacting[i].S;
    LR__RX_SET* x = lr__rx_set(S);
    if (!x->n) continue;
    Xt* nodes = m_new_array<Xt>(lr->m, static_cast<size_t>(x->n));
    for (int32_t j = 0; j < x->n; j++) {
      Xt* q = &nodes[j];
      q->d = x->e[j].A;
      q->k = x_key_int(x->e[j].key);
      (void)x_tree_put_int(S->REACTION, q);
    }
    *x = LR__RX_SET{};
  }
}

void lr_note_moved(LR* lr, LR_S* S) {
  lr__note_state(lr, &lr->moved, &lr->moveds, &lr->moved_room, S);
}

void lr_reduction(LR* lr, LR_S* S, LR_A* A, LR_R* R) {
  LR_S* I = S->identify;
  tavo_assert(I->identify == I);  // reactions are kept on identities only
  if (!I->REACTION) {
    lr_new_reactions(lr, I);
    I->REACTION->d = S;
  }
  const uint32_t key = static_cast<uint32_t>(A->from->identify->states);
  LR_A* there = lr_reaction_get(I, key);
  if (!there) {
    lr_reaction_put(lr, I, A, key);
  } else if (there->to != A->to) {
    lr->PERROR->doubled.action1 = A;
    lr->PERROR->doubled.action2 = there;
    lr_error_record(lr, &lr->errors.doubled.count,
                    std::max(A->rc->line_number, there->rc->line_number));
  }
  if (!S->reduce || S->reduce == R) {
    S->reduce = R;
  } else {
    lr->PERROR->reduce1 = S;
    lr->PERROR->reduce2 = R;
    lr_error_record(lr, &lr->errors.reduces, S->reduce->line_number);
    S->error = 1;
  }
}

}  // namespace tavo
