// Phase 0206: state expansion. From the start rule, every state gets its kernel advanced and
// its closure built; states with equal kernels are identified, and the kernel and closure of an
// identified state are replayed over the paths of its identity.
//
// The expansion is depth first. It runs on an explicit stack of frames, one per state being
// expanded, each frame resuming where a recursive expansion would return to after expanding
// a state it needed (see note [state identification order] in lr/lr_state.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lr/lr_mess.h"
#include "lr/lr_state.h"
#include "support/m.h"
#include "support/tavo_assert.h"

namespace tavo {

namespace {

// --- Closure marks: pages of bits keyed by page number, in the scratch area ---

struct LR__MARKS {
  Xt page;                                    // node in `LR_S::expanded`; key: page number
  unsigned char bits[LR_MARK_PAGE_BITS / 8];  // non terminal n at bit n % 8 of byte n / 8
};

bool lr__marked(const LR_S* S, const LR_NT* nt) {
  const uint32_t n = static_cast<uint32_t>(nt->nts);
  const LR__MARKS* p = x_tree_get_int<LR__MARKS>(&S->expanded, n / LR_MARK_PAGE_BITS);
  const uint32_t bit = n % LR_MARK_PAGE_BITS;
  return p && ((p->bits[bit / 8] >> (bit % 8)) & 1);
}

void lr__mark(LR* lr, LR_S* S, const LR_NT* nt) {
  const uint32_t n = static_cast<uint32_t>(nt->nts);
  LR__MARKS* p = x_tree_get_int<LR__MARKS>(&S->expanded, n / LR_MARK_PAGE_BITS);
  if (!p) {
    p = m_new<LR__MARKS>(lr->mc);
    p->page.d = p;
    p->page.k = x_key_int(n / LR_MARK_PAGE_BITS);
    lr_use_scratch(lr, S);
    (void)x_tree_put_int(&S->expanded, &p->page);
  }
  const uint32_t bit = n % LR_MARK_PAGE_BITS;
  p->bits[bit / 8] = static_cast<unsigned char>(p->bits[bit / 8] | (1u << (bit % 8)));
}

// --- Small steps ---

// The action of `S` over the non terminal of `rc`, or null (also for a component without one).
LR_A* lr__action_over(const LR_S* S, const LR_RC* rc) {
  return rc->nt ? x_tree_get_int<LR_A>(S->NT, static_cast<uint32_t>(rc->nt->nts)) : nullptr;
}

// The identification index: expanded states by their kernels (the BUNDLE trees, compared item by
// item in key order), as a hash table with open addressing in the scratch area, so that a
// lookup costs one walk of the looked-up kernel and, as a rule, one comparison, however many
// kernels there are. An equal kernel keeps the first state entered.
struct LR__CHAINS;

struct LR__SLOT {
  uint64_t hash;              // of the kernel of `S`
  LR_S* S;                    // null: a free slot
  const LR__CHAINS* chains;   // what the closure of `S` built as terminal chains
};

struct LR__INDEX {
  LR__SLOT* slot;  // `mask` + 1 slots, a power of two
  uint32_t mask;
  uint32_t count;  // states entered
};

constexpr uint32_t LR__INDEX_FIRST = 1024;  // slots of a new index

uint64_t lr__kernel_hash(const LR_S* S) {
  uint64_t h = 0x9e3779b97f4a7c15u;
  LR_B* b = nullptr;
  for (Xt* q = x_tree_do_first(&S->BUNDLE, &b); q; q = x_tree_do_next(q, &b)) {
    h = (h ^ static_cast<uint32_t>(b->rc->rcs)) * 0x100000001b3u;
  }
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9u;
  return h ^ (h >> 29);
}

// The slot of the kernel of `e` with hash `h`: the one holding an equal kernel, else the free
// slot where it belongs.
LR__SLOT* lr__index_slot(const LR__INDEX* x, const LR_S* e, uint64_t h) {
  for (uint32_t i = static_cast<uint32_t>(h) & x->mask;; i = (i + 1) & x->mask) {
    LR__SLOT* s = &x->slot[i];
    if (!s->S) return s;
    if (s->hash == h && x_cmp_tree_int(&s->S->BUNDLE, &e->BUNDLE) == 0) return s;
  }
}

void lr__index_grow(LR* lr, LR__INDEX* x) {
  const LR__INDEX old = *x;
  const uint32_t slots = old.slot ? (old.mask + 1) * 2 : LR__INDEX_FIRST;
  x->slot = m_new_array<LR__SLOT>(lr->mc, slots);
  x->mask = slots - 1;
  if (!old.slot) return;
  for (uint32_t i = 0; i <= old.mask; i++) {
    const LR__SLOT& s = old.slot[i];
    if (!s.S) continue;
    uint32_t j = static_cast<uint32_t>(s.hash) & x->mask;
    while (x->slot[j].S) j = (j + 1) & x->mask;
    x->slot[j] = s;
  }
}

// The slot of the kernel equal to e's, or null.
const LR__SLOT* lr__index_get(const LR__INDEX* x, const LR_S* e) {
  if (!x->slot) return nullptr;
  const LR__SLOT* s = lr__index_slot(x, e, lr__kernel_hash(e));
  return s->S ? s : nullptr;
}

LR_S* lr__index_find(const LR__INDEX* x, LR_S* e) {
  const LR__SLOT* s = lr__index_get(x, e);
  return s ? s->S : nullptr;
}

void lr__index_enter(LR* lr, LR__INDEX* x, LR_S* S, const LR__CHAINS* chains) {
  if (!x->slot || (x->count + 1) * 2 > x->mask + 1) lr__index_grow(lr, x);
  const uint64_t h = lr__kernel_hash(S);
  LR__SLOT* s = lr__index_slot(x, S, h);
  if (s->S) return;
  s->hash = h;
  s->S = S;
  s->chains = chains;
  x->count++;
}

// --- Deferred terminal chains ---

// note [deferred chains]: most expansions of a large machine are of states whose kernel is
// already indexed (the replay walks reach them before their parent identifies them), and such
// a state, once identified with the indexed one, is never read again: walks go on from its
// identity, the reach walk follows identities only. Its closure is the closure of the indexed
// state K over again (the same kernel components, taken in the same order from empty marks and
// tables), so its terminal chains make the same number of states and terminal actions, call
// by call, as K's did. Where K's chains raised no message and none of their end states got a
// terminal table (so no reduce-shift search can start from one), the chains of such a state
// are not built: each call takes its state and terminal action numbers, as building would, and
// is remembered. A state that is still its own identity when the expansion ends gets its chains
// built then, call by call from the remembered numbers, with the reductions at their ends: the
// records, numbers and reactions it would have had. The others' chain records never exist; the
// counts of removed states and terminal actions come out the same, as they count numbers taken.

// What one closure's call of lr_terminal made.
struct LR__CHAIN_CALL {
  int32_t states;  // new states
  int32_t ats;     // new terminal actions
};

// The terminal chains of the closure of an indexed state, in call order.
struct LR__CHAINS {
  const LR__CHAIN_CALL* call;
  int32_t calls;
  bool deferrable;  // no message was raised and no chain end has a terminal table
};

// A call not made: the first state and terminal action numbers it took.
struct LR__DEFERRED_CALL {
  LR_R* r;
  LR_A* A;
  int32_t states;
  int32_t ats;
};

// The calls not made for the closure of `S`.
struct LR__DEFERRED {
  LR__DEFERRED* next;
  LR_S* S;
  LR__DEFERRED_CALL* call;
  int32_t calls;
};

// The closure being built: either recording its chains (`record`), or taking the numbers of the
// chains of an equal kernel's closure (`replay`) into `deferred`.
struct LR__CLOSING {
  const LR__CHAINS* replay;  // null: chains are built
  int32_t next;              // replay: the next call
  LR__DEFERRED* deferred;    // replay: where the calls go
  bool record;               // build: keep what each call made
  bool quiet;                // build: no message so far
  LR__CHAIN_CALL* made;      // build: the calls so far (scratch area, doubling)
  LR_S** ends;               // build: the chain end of each call
  int32_t calls;
  int32_t room;
};

void lr__closing_note(LR* lr, LR__CLOSING* c, LR__CHAIN_CALL made, LR_S* end) {
  if (c->calls == c->room) {
    if (c->room > INT32_MAX / 2) m_fatal_out_of_memory();
    const int32_t room = c->room ? c->room * 2 : 64;
    LR__CHAIN_CALL* v = m_new_array<LR__CHAIN_CALL>(lr->mc, static_cast<size_t>(room));
    LR_S** e = m_new_array<LR_S*>(lr->mc, static_cast<size_t>(room));
    if (c->calls) {
      std::memcpy(v, c->made, sizeof(LR__CHAIN_CALL) * static_cast<size_t>(c->calls));
      std::memcpy(e, c->ends, sizeof(LR_S*) * static_cast<size_t>(c->calls));
    }
    c->made = v;
    c->ends = e;
    c->room = room;
  }
  c->made[c->calls] = made;
  c->ends[c->calls] = end;
  c->calls++;
}

// The chains the recording closure `c` made, or null when there were none.
const LR__CHAINS* lr__closing_chains(LR* lr, const LR__CLOSING* c) {
  if (!c->record || c->calls == 0) return nullptr;
  LR__CHAINS* k = m_new<LR__CHAINS>(lr->mc);
  k->call = c->made;
  k->calls = c->calls;
  k->deferrable = c->quiet;
  for (int32_t i = 0; i < c->calls && k->deferrable; i++) {
    if (c->ends[i]->t[0] || c->ends[i]->t[1]) k->deferrable = false;
  }
  return k;
}

// The chain of rule `r` from `S`, with the reduction at its end: built (and noted when the
// closure records), or, when the closure replays an equal kernel's chains, its numbers taken.
void lr__chain(LR* lr, LR_S* S, LR_A* A, LR_R* r, LR__CLOSING* c) {
  // note [deferred chains]: the replay makes the calls the recorded closure made; should it make
  // more, the extra ones are built (never a read beyond the record).
  tavo_assert(!c->replay || c->next < c->replay->calls);
  if (c->replay && c->next < c->replay->calls) {
    const LR__CHAIN_CALL made = c->replay->call[c->next++];
    LR__DEFERRED* d = c->deferred;
    d->call[d->calls++] = LR__DEFERRED_CALL{r, A, lr->STATES, lr->ACTIONS_T};
    if (lr->STATES > INT32_MAX - made.states || lr->ACTIONS_T > INT32_MAX - made.ats) {
      m_fatal_out_of_memory();
    }
    lr->STATES += made.states;
    lr->ACTIONS_T += made.ats;
    return;
  }
  const int32_t states = lr->STATES;
  const int32_t ats = lr->ACTIONS_T;
  const LR_ERROR* pending = lr->PERROR;
  LR_S* end = lr_terminal(lr, S, r, A->rc);
  lr_reduction(lr, end, A, r);
  if (!c->record) return;
  if (lr->PERROR != pending) c->quiet = false;
  lr__closing_note(lr, c, LR__CHAIN_CALL{lr->STATES - states, lr->ACTIONS_T - ats}, end);
}

void lr__expand_nt(LR* lr, LR_S* S, LR__CLOSING* c);

// Builds the chains a deferred closure left out, with the numbers they took.
void lr__build_deferred(LR* lr, const LR__DEFERRED* d) {
  const int32_t states = lr->STATES;
  const int32_t ats = lr->ACTIONS_T;
  for (int32_t i = 0; i < d->calls; i++) {
    const LR__DEFERRED_CALL& k = d->call[i];
    lr->STATES = k.states;
    lr->ACTIONS_T = k.ats;
    lr_reduction(lr, lr_terminal(lr, d->S, k.r, k.A->rc), k.A, k.r);
  }
  lr->STATES = states;
  lr->ACTIONS_T = ats;
}

void lr__conflict(LR* lr, LR_ERROR_CONFLICT* field, int32_t* counter, LR_RC* on, LR_RC* off) {
  field->on = on;
  field->off = off;
  lr_error_record(lr, counter, std::max(on->line_number, off->line_number));
}

// 0022 and 0023 for two components that reach one non terminal from one state.
void lr__option_conflicts(LR* lr, LR_RC* rc, LR_RC* rco) {
  if (rc->ignore != rco->ignore) {
    lr__conflict(lr, &lr->PERROR->ignore_conflict, &lr->errors.ignore_conflict.count,
                 rc->ignore ? rc : rco, rc->ignore ? rco : rc);
  }
  if (rc->secondary != rco->secondary) {
    lr__conflict(lr, &lr->PERROR->second_conflict, &lr->errors.second_conflict.count,
                 rc->secondary ? rc : rco, rc->secondary ? rco : rc);
  }
}

// The copy of the action `a` leaving from `e`, as the closure replay makes it for a rule it
// walked to its end at `cur`: numbered (every copy takes the next number) and listed, in no
// tree, then recorded as a reaction of `cur` for the rule `r`.
// note [unkept replay copies]: when `cur` already has a reaction under the copy's key with the
// copy's target, the copy can enter no tree and no message can name it; nothing ever reaches
// it and pruning would unlink it and count it in `eA`. Such a copy takes its number and is
// counted in `eA` at once instead of being kept, so that a machine with many identifications
// does not hold one record per closure rule and identification; the reduction is recorded all
// the same. Every count and every surviving record is the one the kept copy would give.
// Returns whether the copy changed nothing but the two counts: unkept, and `cur` already reducing
// by `r` (so the recorded reduction finds everything as it is and records nothing).
bool lr__replay_copy(LR* lr, const LR_A* a, LR_S* e, LR_S* cur, LR_R* r) {
  const uint32_t key = static_cast<uint32_t>(e->identify->states);
  const LR_A* there = cur->identify->REACTION ? lr_reaction_get(cur->identify, key) : nullptr;
  if (there && there->to == a->to) {
    const bool idle = cur->reduce == r;
    LR_A unkept = *a;
    unkept.from = e;
    unkept.actions = lr_next_action_number(lr);
    lr->eA++;
    lr_reduction(lr, cur, &unkept, r);
    return idle;
  }
  LR_A* c = m_new<LR_A>(lr->m);
  *c = *a;
  c->from = e;
  c->action = Xt{};
  c->action.k = a->action.k;
  c->action.d = c;
  c->lr_a = Xl{};
  c->lr_a.d = c;
  c->actions = lr_next_action_number(lr);
  x_list_append(&lr->LR_A, &c->lr_a);
  lr->listed_actions++;
  lr_reduction(lr, cur, c, r);
  return false;
}

// An action of the closure whose non terminal's rules are still to be added.
void lr__open(LR* lr, XT* open, LR_A* A) {
  Xt* q = m_new<Xt>(lr->mc);
  q->d = A;
  q->k = A->action.k;
  (void)x_tree_put_int(open, q);
}

// Adds the rules of A's non terminal to the closure of S: each first component gets its action
// (new ones go into `open`) and a bundle, or its terminal chain and reduction.
void lr__close_over(LR* lr, LR_S* S, LR_A* A, XT* open, LR__CLOSING* c) {
  for (LR_R* r : x_list_items<LR_R>(&A->rc->nt->R)) {
    LR_RC* rc = x_data<LR_RC>(r->RC.f);
    if (!rc) continue;
    if (rc->nt) {
      LR_A* there = lr__action_over(S, rc);
      LR_S* e;
      if (!there) {
        e = lr_create_nt_action(lr, S, rc);
        lr__open(lr, open, lr__action_over(S, rc));
      } else {
        e = there->to;
        lr__option_conflicts(lr, rc, there->rc);
      }
      (void)lr_create_bundle(lr, e, rc, A);
    } else if (rc->t) {
      lr__chain(lr, S, A, r, c);
    }
  }
}

// The end of an expansion: the kernel components, kept for the listing.
void lr__keep_kernel(LR* lr, LR_S* S) {
  const int32_t n = x_tree_count(&S->BUNDLE);
  if (!n) return;
  S->rc_expanded = x_tree_vector(&S->BUNDLE, x_vector_new(lr->m, n), offsetof(LR_B, rc), 0);
}

// --- The expansion stack ---

enum LR__STEP : int32_t {
  LR__IDENTIFY,        // identification: next action of S whose target may be identified
  LR__KERNEL_BUNDLE,   // kernel replay: next bundle of e
  LR__KERNEL_WALK,     // kernel replay: next component after the bundle's
  LR__CLOSURE_PASS,    // closure replay: a new pass over f's actions
  LR__CLOSURE_ACTION,  // closure replay: next action of f
  LR__CLOSURE_RULE,    // closure replay: next rule of the action's non terminal
  LR__CLOSURE_WALK,    // closure replay: next component of the rule
  LR__DESCEND,         // descent: next action of S whose target is to be expanded
};

// The expansion of one state, stopped where it asked for the expansion of another.
struct LR__FRAME {
  LR__FRAME* up;    // the frame below (the expansion that asked for this one); free-list link
  LR_S* S;          // the state being expanded
  LR__STEP step;    // where to go on
  Xt* an;           // next node of S->NT to look at (identification and descent)
  LR_S* e;          // the target being identified
  LR_S* f;          // its identity
  Xt* bn;           // next node of e->BUNDLE
  LR_B* b;          // the bundle being replayed
  Xt* fn;           // next node of f->NT in the closure pass
  LR_A* fa;         // the action of f being replayed
  Xl* rl;           // next rule link of fa's non terminal
  LR_R* r;          // the rule being walked
  Xl* cl;           // next component link of the walk
  LR_S* cur;        // the state the walk stands in
  int32_t handled;  // rules handled in this closure pass
  int32_t copies;   // replay copies made by this closure replay
  uint32_t epoch;   // the epoch when the closure replay began
  bool fresh;       // e was never expanded (its closure marks are empty) when identified
  bool idle;        // so far the closure replay recorded nothing but the copy counts
};

// note [closure replay summaries]: the closure replay of a state `e` that was never expanded
// marks every non terminal of its identity `f`'s actions and walks every rule of them from `f`;
// each copy it makes is keyed by the number of `f`, so nothing of it depends on `e`. When such a
// replay expands no state, records no message and makes only copies that change nothing but the
// counts (note [unkept replay copies], with the walk's end state already reducing by the rule),
// a later replay of `f` for another never-expanded state walks the same paths to the same
// result: the action trees of complete states no longer change, states only become complete,
// reaction trees only gain entries and a reducing state keeps its rule. What could still move a
// walk is the identity of a state it passes through; an identity changes after its state was
// expanded only when identification matches such a state with another one, and that starts a new
// epoch. So a replay like that is summarised on `f` by its copy count and the epoch, and a later
// one in the same epoch only takes the numbers and counts the copies, as the walk would.
// note [walk steps]: the replay walks step over the components of rules from states whose
// expansion has ended, and the action trees of such states never change again; the same steps
// recur for every state identified with the same identity. Each component therefore remembers
// its last step: the state it was looked up in and the action found there (or none).
struct LR__STEP_MEMO {
  const LR_S* S;
  LR_A* A;
};

struct LR__RUN {
  LR__FRAME* free_frames;  // finished frames for reuse
  uint32_t epoch;          // from 1; see the note above
  LR__INDEX index;         // the identification index
  LR__DEFERRED* deferred;  // note [deferred chains]: the closures that left their chains out
  LR__STEP_MEMO* memo;     // note [walk steps]: by component number
};

// The action of the walk's state `S` (its expansion ended) over the non terminal of `rc`.
LR_A* lr__walk_step(LR__RUN* run, const LR_S* S, const LR_RC* rc) {
  LR__STEP_MEMO& m = run->memo[rc->rcs];
  if (m.S != S) m = LR__STEP_MEMO{S, lr__action_over(S, rc)};
  return m.A;
}

Xt* lr__first(const XT* t) {
  void* d = nullptr;
  return x_tree_do_first(t, &d);
}

Xt* lr__next(const Xt* q) {
  void* d = nullptr;
  return x_tree_do_next(q, &d);
}

// Begins the expansion of `S` in a fresh frame above `up`: kernel advance, closure, indexing.
LR__FRAME* lr__begin(LR* lr, LR_S* S, LR__FRAME* up, LR__RUN* run) {
  LR__FRAME* F = run->free_frames;
  if (F) {
    run->free_frames = F->up;
    *F = LR__FRAME{};
  } else {
    F = m_new<LR__FRAME>(lr->mc);
  }
  F->up = up;
  F->S = S;
  tavo_assert(S->identify == S);  // a state being expanded is its own identity
  S->complete = 1;
  // note [deferred chains]: only a state without a loop action keeps its kernel through its
  // expansion (no action of it leads back to it), so only then do equal kernels at the start
  // mean equal closures.
  LR__CLOSING c{};
  if (!S->NT->td) {
    const LR__SLOT* equal = lr__index_get(&run->index, S);
    if (!equal) {
      c.record = c.quiet = true;
    } else if (equal->chains && equal->chains->deferrable) {
      c.replay = equal->chains;
      LR__DEFERRED* d = m_new<LR__DEFERRED>(lr->mc);
      d->S = S;
      d->call = m_new_array<LR__DEFERRED_CALL>(lr->mc, static_cast<size_t>(c.replay->calls));
      d->next = run->deferred;
      run->deferred = d;
      c.deferred = d;
    }
  }
  lr_expand_bundle(lr, S);
  lr__expand_nt(lr, S, &c);
  tavo_assert(!c.replay || c.next == c.replay->calls);
  lr__index_enter(lr, &run->index, S, lr__closing_chains(lr, &c));
  F->step = LR__IDENTIFY;
  F->an = lr__first(S->NT);
  return F;
}

// Identification of the action at `F->an`: its target, when an equal kernel is indexed.
void lr__identify(LR* lr, LR__RUN* run, LR__FRAME* F) {
  LR_A* A = x_data<LR_A>(F->an);
  F->an = lr__next(F->an);
  LR_S* e = A->to;
  if (e == F->S || !e->BUNDLE.td) return;
  LR_S* f = lr__index_find(&run->index, e);
  if (!f) return;
  tavo_assert(f->identify == f);  // every state of the index is its own identity
  F->fresh = !e->complete;
  if (!F->fresh && f != e) {
    run->epoch++;  // walks through e now go on from f
    // Reactions are recorded on identities only, so e's tree (if any) is complete now.
    if (e->REACTION) lr_note_moved(lr, e);
  }
  e->identify = f;
  lr->ISTATES++;
  F->e = e;
  F->f = f;
  F->bn = lr__first(&e->BUNDLE);
  F->step = LR__KERNEL_BUNDLE;
}

// Runs the frame on until it needs another state expanded (returned) or is finished (null).
LR_S* lr__resume(LR* lr, LR__RUN* run, LR__FRAME* F) {
  for (;;) {
    switch (F->step) {
      case LR__IDENTIFY:
        if (!F->an) {
          F->an = lr__first(F->S->NT);
          F->step = LR__DESCEND;
        } else {
          lr__identify(lr, run, F);
        }
        break;
      case LR__KERNEL_BUNDLE:
        if (!F->bn) {
          if (F->fresh && F->f->replay_epoch == run->epoch) {  // note [closure replay summaries]
            lr_take_action_numbers(lr, F->f->replay_copies);
            lr->eA += F->f->replay_copies;
            F->step = LR__IDENTIFY;
            break;
          }
          F->copies = 0;
          F->epoch = run->epoch;
          F->idle = F->fresh;
          F->step = LR__CLOSURE_PASS;
          break;
        }
        F->b = x_data<LR_B>(F->bn);
        F->bn = lr__next(F->bn);
        F->cur = F->e;
        F->cl = F->b->rc->rc.n;
        F->step = LR__KERNEL_WALK;
        break;
      case LR__KERNEL_WALK: {
        if (!F->cl) {
          lr_reduction(lr, F->cur->identify, F->b->reduce, lr_rc_rule(F->b->rc));
          F->step = LR__KERNEL_BUNDLE;
          break;
        }
        LR_RC* rc = x_data<LR_RC>(F->cl);
        F->cl = F->cl->n;
        LR_A* a = lr__walk_step(run, F->cur->identify, rc);
        if (!a) {
          lr_locate_final_error(lr, F->cur, rc);
          F->step = LR__KERNEL_BUNDLE;
          break;
        }
        F->cur = a->to;
        if (!F->cur->identify->complete) return F->cur->identify;
        break;
      }
      case LR__CLOSURE_PASS:
        F->handled = 0;
        F->fn = lr__first(F->f->NT);
        F->step = LR__CLOSURE_ACTION;
        break;
      case LR__CLOSURE_ACTION: {
        if (!F->fn) {
          if (F->handled) {
            F->step = LR__CLOSURE_PASS;
            break;
          }
          if (F->idle && F->epoch == run->epoch) {
            F->f->replay_copies = F->copies;
            F->f->replay_epoch = run->epoch;
          }
          F->step = LR__IDENTIFY;
          break;
        }
        F->fa = x_data<LR_A>(F->fn);
        F->fn = lr__next(F->fn);
        const LR_NT* nt = F->fa->rc->nt;
        if (!nt || lr__marked(F->e, nt)) break;
        lr__mark(lr, F->e, nt);
        F->rl = nt->R.f;
        F->step = LR__CLOSURE_RULE;
        break;
      }
      case LR__CLOSURE_RULE:
        if (!F->rl) {
          F->step = LR__CLOSURE_ACTION;
          break;
        }
        F->r = x_data<LR_R>(F->rl);
        F->rl = F->rl->n;
        F->handled++;
        if (!F->r->nt) break;  // an all-terminal rule is passed over
        F->cur = F->f;
        F->cl = F->r->RC.f;
        F->step = LR__CLOSURE_WALK;
        break;
      case LR__CLOSURE_WALK: {
        if (!F->cl) {
          if (!lr__replay_copy(lr, F->fa, F->e, F->cur, F->r)) F->idle = false;
          F->copies++;
          F->step = LR__CLOSURE_RULE;
          break;
        }
        LR_RC* rc = x_data<LR_RC>(F->cl);
        F->cl = F->cl->n;
        LR_A* a = lr__walk_step(run, F->cur, rc);
        if (!a) {
          lr_locate_final_error(lr, F->cur, rc);
          F->idle = false;
          F->step = LR__CLOSURE_RULE;
          break;
        }
        F->cur = a->to->identify;
        if (!F->cur->complete) return F->cur;
        break;
      }
      case LR__DESCEND: {
        if (!F->an) return nullptr;
        LR_S* t = x_data<LR_A>(F->an)->to;
        F->an = lr__next(F->an);
        if (t != F->S && t->identify == t && !t->complete) return t;
        break;
      }
    }
  }
}

// Nothing of the scratch area may be reached once it is closed. Only the states noted by
// lr_use_scratch hold scratch nodes; the walk takes them from an array (independent loads, not
// a chain of links through two million states).
void lr__forget_scratch(LR* lr) {
  lr->BUNDLES.td = nullptr;
  for (int32_t i = 0; i < lr->scratch_usings; i++) {
    LR_S* s = lr->scratch_users[i];
    s->BUNDLE.td = nullptr;
    s->expanded.td = nullptr;
  }
  lr->scratch_users = nullptr;
  lr->scratch_usings = lr->scratch_room = 0;
}

}  // namespace

void lr_expand_bundle(LR* lr, LR_S* S) {
  LR_B* b = nullptr;
  // The successor is taken after the body: a loop action makes S the target of its own
  // advance, and the bundles it adds to S (further on in their rules) are advanced as well.
  for (Xt* q = x_tree_do_first(&S->BUNDLE, &b); q; q = x_tree_do_next(q, &b)) {
    LR_RC* rc2 = x_data<LR_RC>(b->rc->rc.n);
    if (!rc2) {
      lr_reduction(lr, S, b->reduce, lr_rc_rule(b->rc));
      continue;
    }
    if (!rc2->nt) continue;  // not a use of a non terminal: nothing to advance over
    LR_A* a = lr__action_over(S, rc2);
    (void)lr_create_bundle(lr, a ? a->to : lr_create_nt_action(lr, S, rc2), rc2, b->reduce);
  }
}

namespace {

// Closure of `S`: adds the rules of every non terminal `S` has an action over, until no pass
// creates a new action; records 0022 and 0023. `c` says how its terminal chains are made (note
// [deferred chains]).
void lr__expand_nt(LR* lr, LR_S* S, LR__CLOSING* c) {
  // note [closure passes]: a pass visits the actions of S in name order, skipping those whose
  // non terminal is marked, and reaches the actions it makes with greater names; another pass
  // follows while actions were made. Marks are never taken back, so the actions still to visit
  // are kept in a tree of their own (`open`): each pass walks it in name order, and the work
  // grows with the closure, not with the closure times the number of passes.
  XT open{};
  LR_A* A = nullptr;
  for (Xt* q = x_tree_do_first(S->NT, &A); q; q = x_tree_do_next(q, &A)) {
    if (A->rc->nt && !lr__marked(S, A->rc->nt)) lr__open(lr, &open, A);
  }
  while (open.td) {
    Xt* q = lr__first(&open);
    while (q) {
      A = x_data<LR_A>(q);
      lr__mark(lr, S, A->rc->nt);
      lr__close_over(lr, S, A, &open, c);
      Xt* next = lr__next(q);
      (void)x_tree_ext_balance(q);
      q = next;
    }
  }
}

}  // namespace

void lr_locate_final_error(LR* lr, LR_S* S, LR_RC* RC) {
  if (lr->errors.final.count == 0) {
    lr->PERROR->final.rc = RC;
    lr->PERROR->final.from = S;
  }
  lr_error_record(lr, &lr->errors.final.count, RC->line_number);
}

void lr_expand_state(LR* lr, LR_S* S) {
  LR__RUN run{nullptr, 1, {}, nullptr, nullptr};
  run.memo = m_new_array<LR__STEP_MEMO>(lr->mc, static_cast<size_t>(lr->RCS) + 1);
  LR__FRAME* top = lr__begin(lr, S, nullptr, &run);
  while (top) {
    if (LR_S* next = lr__resume(lr, &run, top)) {
      top = lr__begin(lr, next, top, &run);
      continue;
    }
    lr__keep_kernel(lr, top->S);
    LR__FRAME* done = top;
    top = top->up;
    done->up = run.free_frames;
    run.free_frames = done;
  }
  for (const LR__DEFERRED* d = run.deferred; d; d = d->next) {
    if (d->S->identify == d->S) lr__build_deferred(lr, d);  // note [deferred chains]
  }
}

void lr_expand_states(LR* lr) {
  lr_status.store(lr_status_expand_states_text);
  LR_NT* start = lr->start_nt;
  if (!start) return;
  LR_R* r = lr_create_rule(lr, start->line_number);
  r->rule_name = start->name;
  r->nt = 1;
  LR_RC* rc = lr_create_rc(lr, r);
  rc->nt = start;
  rc->line_number = start->line_number;
  lr->mc = m_open(LR_SCRATCH_SIZE);
  m_ahead(lr->m);  // note [blocks ahead]: a large machine takes its memory in this phase
  m_ahead(lr->mc);
  lr->start_state = lr_create_state(lr);
  lr->end_state = lr_create_nt_action(lr, lr->start_state, rc);
  lr_expand_state(lr, lr->start_state);
  // note [empty non terminals] in lr/lr_strings.cc: an empty text is the start symbol's empty
  // rule, reduced in the start state into the final state.
  if (LR_R* empty = start->nullable ? lr_empty_rule(start) : nullptr) {
    lr_reduction(lr, lr->start_state, lr__action_over(lr->start_state, rc), empty);
  }
  lr_reactions_hang(lr);
  lr__forget_scratch(lr);
  lr->closing = m_close_aside(lr->mc, lr->rxm);  // nothing points into them any more
  lr->mc = nullptr;
  lr->rxm = nullptr;
  m_ahead_end(lr->m);
}

}  // namespace tavo
