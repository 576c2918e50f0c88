// The LR(0) state machine of a compile: states, non-terminal actions, terminal actions (the
// character tries of terminal chains) and bundles (kernel items), the operations that build
// them, and the three compile phases that expand, reduce and prune the machine.
//
// Ownership. States, actions, terminal actions, their tree headers and nodes, the reaction trees
// and the `rc_expanded` vectors live in the compile area `LR::m` and stay until `lr_free`.
// Bundles, the closure marks (`LR_S::expanded`) and the nodes of the identification index
// (`LR::BUNDLES`) live in the scratch area `LR::mc`, which exists only while states are
// expanded (phase 0206); the phase clears every pointer into it before closing it. Records come
// zero-filled, so zero is the empty list, the empty tree, the unset pointer and the zero count.
//
// Numbering. States are numbered from 0 in creation order (start state 0, final state 1) and
// never renumbered; pruning leaves gaps. Listed actions are numbered from 1; a chain action
// takes a number and gives it back, so it never appears among the numbered actions.
#pragma once

#include <cstdint>

#include "lr/lr.h"
#include "support/x.h"

namespace tavo {

struct LR_S;
struct LR_A;
struct LR_At;
struct LR_B;

// Size requested for the scratch area of phase 0206, in bytes.
inline constexpr int32_t LR_SCRATCH_SIZE = 258048;
// Size of the text buffer of the reduce-shift search: up to 256 characters and the NUL.
inline constexpr int32_t LR_SHIFT_TEXT_SIZE = 257;

// Non terminals per page of the closure marks of a state: a state pays for the pages it marks,
// not for the size of the grammar.
inline constexpr int32_t LR_MARK_PAGE_BITS = 2048;

// A state. Invariants: `identify` is the state itself until the state is identified with an
// earlier one with the same kernel; a state being expanded, and every state in the
// identification index, is its own identity. `NT` is never null. The reaction tree is kept on
// identities only (a reduction is always recorded on an identity; phase 0207 moves the
// reactions of identified states onto their identities).
struct LR_S {
  int32_t states;         // state number, from 0 in creation order (`LR::STATES` at creation)
  LR_R* reduce;           // rule this state reduces by; null when it reduces by none
  XT* NT;                 // non-terminal actions keyed by the non terminal's number (in name
                          // order, see LR_A::action); datum: the state. The head is `nt_head`,
                          // in the state's own record, so that a walk's step finds it there
  XT* t[2];               // terminal actions keyed by character code: [0] primary, [1] secondary
                          // table; each null until the first chain is built from here in it
  XT* REACTION;           // reactions (LR_A) keyed by the number of the identity of their origin
                          // state; nodes allocated beside the actions; null until the first one
  Xl state;               // link in `LR::STATE`; datum: the state
  XT BUNDLE;              // kernel items (LR_B) keyed by `rc->rcs`; datum: the state; cleared when
                          // the scratch area closes
  XT expanded;            // closure marks: the non terminals whose rules are in this state's
                          // closure, as pages of LR_MARK_PAGE_BITS bits keyed by page number
                          // (non terminal n is bit n % 8 of byte (n % LR_MARK_PAGE_BITS) / 8 of
                          // page n / LR_MARK_PAGE_BITS); scratch area; cleared with it
  LR_S* identify;         // the state this one is identified with; itself until identified
  XV* rc_expanded;        // kernel components (LR_RC) in ascending `rcs` order, key offset 0; set
                          // when the expansion of a state with bundles ends; null otherwise
  unsigned complete : 1;  // expansion of this state has begun (listed as EXPANDED)
  unsigned required : 1;  // reachable from the start state (phase 0208)
  unsigned error : 1;     // the state takes part in a recorded conflict
  int32_t replay_copies;  // phase 0206, on an expanded state: the copies its closure replay makes
                          // for a state never expanded, valid while `replay_epoch` is current
                          // (note [closure replay summaries] in lr/lr_expand.cc)
  uint32_t replay_epoch;  // the expansion's epoch when `replay_copies` was taken; 0: none
  XT nt_head;             // the head `NT` points at
};

// An action: the transition of a state over a non terminal (also the goto taken after a
// reduction, as a reaction), or one step of a terminal chain (a chain action: in no tree and
// not in `LR::LR_A`; it ties the terminal actions of one step together).
struct LR_A {
  uintptr_t k;            // as a reaction: number of the identity of `from`; else 0 (a replay
                          // copy carries the value of the action it copies)
  unsigned push : 1;      // 1: after a reduction a new stack entry is pushed above the one the
                          // reduction uncovered; 0: the uncovered entry takes the target (loop)
  unsigned repeat : 2;    // 0 ordinary; 1 enters a repeated non terminal; 2 the loop action
  unsigned required : 1;  // reachable (phase 0208)
  LR_RC* rc;              // component passed over: for a non-terminal action the one that
                          // first created it; for a chain action the terminal component
  Xl lr_a;                // link in `LR::LR_A` (not linked for chain actions); datum: the action
  LR_S* from;             // state the action leaves from
  LR_S* to;               // target state; after pruning always a required identity (beside
                          // `action`: a walk that found the node reads it next)
  Xt action;              // node in `from->NT`, key: the non terminal's number `nts` (x_key_int;
                          // numbers follow the byte order of the names, so the tree has the order
                          // and shape a tree by name would have); chain action: the text of its
                          // terminal string; datum: the action. Chain actions and replay copies
                          // are in no tree, but carry the key
  int32_t actions;        // action number, from 1 (`LR::ACTIONS` after its increment)
};

// A terminal action: one character of one chain step.
struct LR_At {
  uintptr_t k;            // character code, 1 to 255
  LR_S* to;               // target state (never identified)
  LR_A* action;           // chain action of the step; shared by all characters of one set
  Xl lr_at;               // link in `LR::LR_At`; datum: the terminal action
  Xt t;                   // node in the origin state's terminal tree, key: the character code;
                          // datum: the terminal action (a second action for a character that
                          // is already there, as MIXED gives for a character without case,
                          // is in no tree)
  unsigned required : 1;  // reachable (phase 0208)
  int32_t ats;            // creation ordinal, from 0 (`LR::ACTIONS_T` before its increment):
                          // the order of `LR::LR_At`
};

// A bundle (kernel item): the position behind `rc` in its rule, and the action that completes
// the rule's non terminal. Lives in the scratch area.
struct LR_B {
  LR_A* reduce;  // the non-terminal action over the rule's non terminal, in the state where
                 // the rule began
  LR_RC* rc;     // the rule component just passed (a non-terminal component)
  Xt bundle;     // node in the state's `BUNDLE` tree, key: `rc->rcs`; datum: the bundle
};

// --- Records and their operations (the only caller is state expansion) ---

// A new state numbered `STATES` (then incremented), its own identity, appended to `STATE`.
LR_S* lr_create_state(LR* lr);

// The next action number (`ACTIONS` incremented), and `n` numbers taken at once. Numbers beyond
// what the count can hold end the compile with the out-of-memory message, as a machine too
// large to build does (every number stands for at least one record or replay).
int32_t lr_next_action_number(LR* lr);
void lr_take_action_numbers(LR* lr, int32_t n);

// A new listed action from `s` to `e` over `rc`, keyed by `k` (put into no tree), with `push`
// 1, numbered by the incremented `ACTIONS` and appended to `LR_A`.
LR_A* lr_create_action(LR* lr, LR_S* s, LR_S* e, LR_RC* rc, const void* k);

// The action of `s` over the non terminal of `RC` into a new state, inserted into `s->NT`;
// when `RC` repeats, the new state also gets the loop action over the same name. Returns the
// new state.
LR_S* lr_create_nt_action(LR* lr, LR_S* s, LR_RC* RC);

// A bundle of `rc` completing through `a`, put into `s->BUNDLE` (an equal key already there
// keeps the tree as it is). Counts `nBUNDLES` either way.
LR_B* lr_create_bundle(LR* lr, LR_S* s, LR_RC* rc, LR_A* a);

// Builds the chain of the all-terminal rule `r` from `S` in the table chosen by `RC` (the
// component through which `r`'s non terminal was reached: secondary table when it has the
// secondary option), sharing steps already there; records 0026 on a split step. Returns the
// state at the end of the chain.
LR_S* lr_terminal(LR* lr, LR_S* S, LR_R* r, LR_RC* RC);

// Records that `S` reduces by `R` and that after the reduction `A` is taken when `A->from`
// (through its identity) is uncovered: a reaction of `S`'s identity. Records 0025 for a second
// target under one key and 0017 for a second rule.
void lr_reduction(LR* lr, LR_S* S, LR_A* A, LR_R* R);

// Notes `S` among the states whose trees the scratch area's closing clears, when it holds no
// scratch node yet; called before a node is put into `S->BUNDLE` or `S->expanded`.
void lr_use_scratch(LR* lr, LR_S* S);

// Gives `S` its (empty) reaction tree and notes it in `LR::reacting`.
void lr_new_reactions(LR* lr, LR_S* S);

// Notes in `LR::moved` that `S`, which has a reaction tree, is no longer its own identity.
void lr_note_moved(LR* lr, LR_S* S);

// note [reaction sets]: while the machine is built, reactions are looked up far more often than
// walked, most in the trees of a few hundred states that gather thousands each, and a lookup in
// such a tree was a chain of cache misses. During the expansion (phase 0206, until
// lr_reactions_hang) the reactions of a state are therefore kept as a set:
// its entries in the order they came, found by a scan while they are few and through a hash
// index of the entries after that. lr_reactions_hang then puts every set into its state's tree,
// the entries in the order they came, so every tree gets the nodes it got before in the same
// order and has the same shape; the nodes of one tree lie side by side, which the walks of the
// later phases profit from. Until then `S->REACTION` is the (empty) head only; nothing may walk
// it.

// The reaction under `key` of the state `S` (one with reactions, before lr_reactions_hang), or
// null.
LR_A* lr_reaction_get(const LR_S* S, uint32_t key);

// Adds `A` under `key`, which `S` has no reaction under, to the reactions of `S` (one with
// reactions, before lr_reactions_hang); `A->k` takes the key.
void lr_reaction_put(LR* lr, LR_S* S, LR_A* A, uint32_t key);

// Puts the reactions of every state of `LR::reacting` into its tree (the end of the expansion);
// the sets' area `LR::rxm` is then no longer needed and the caller closes it.
void lr_reactions_hang(LR* lr);

// --- State expansion (phase 0206) ---

// Expands `S` and, depth first, every state it reaches that is not complete yet: kernel
// advance, closure, entry into the identification index, identification of its targets with
// the replays of their kernels and closures, then the expansion of its own new targets. Runs
// on an explicit stack; the order of visits is that of a recursive expansion.
// note [state identification order]: a state is compared with the index when the state that
// created it reaches it among its actions (after its own kernel and closure are done); this
// order decides which state of a group with equal kernels becomes the identity.
void lr_expand_state(LR* lr, LR_S* S);

// Kernel advance of `S`: moves each bundle over its next component, or records the reduction
// of a completed rule.
void lr_expand_bundle(LR* lr, LR_S* S);

// Records 0024 for the component `RC` that has no action in the state `S` the walk stood in
// (fields filled for the first occurrence of the compile only; every occurrence counts).
void lr_locate_final_error(LR* lr, LR_S* S, LR_RC* RC);

// Phase 0206: the start rule and its component, start state 0, final state 1, and the
// expansion of the whole machine, within a scratch area that is closed at the end.
void lr_expand_states(LR* lr);

// --- State reduction and pruning (phases 0207 and 0208) ---

// Reduce-shift search for the reaction `A` of the reducing state `S`: walks the tries of `C`
// and `c` in parallel from the `l` characters already in `text` (a buffer of
// LR_SHIFT_TEXT_SIZE bytes), recording 0111 where both sides reach a reducing state. Runs on
// an explicit stack; the order of visits and the early ends are those of a recursive walk.
void lr_reduce_state(LR* lr, LR_S* S, LR_A* A, LR_S* C, LR_S* c, char* text, int32_t l);

// Marks `S` and everything reachable from it as required, depth first, redirecting every
// non-terminal action and reaction it marks to the identity of its target.
void lr_required(LR_S* S);

// Phase 0207: moves the reactions of identified states onto their identities, then runs the
// reduce-shift search for every reaction over a normal non terminal of every identity.
void lr_reduce_states(LR* lr);

// Phase 0208: marks what the start state reaches, unlinks everything else from `STATE`, `LR_A`
// and `LR_At` (counting `eS`, `eA`, `eAt`) and records 0027 for reachable states, other than
// the final one, that can neither shift nor reduce.
void lr_remove_states(LR* lr);

}  // namespace tavo
