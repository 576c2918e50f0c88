// Parse engine and reports: parses a text with a loaded compact table (table/lr2.h) into a tree of
// LR_PT nodes, and writes the parse report (".PRS") and the error report (".ERR").
//
// Ownership: a parse owns two memory area sets, released whole by lr_parse_free: the parse area
// `LR_P::m` (the record itself, the text copy of lr_parse_open, every node, interned string,
// expected-symbol node, file name and the node vector) and the stack area `LR_P::sm`. Records
// come zero-filled: a fresh node has no children, no text and zero counters. The table is only
// read and never freed here.
//
// Texts. A text is the bytes from `text` to `end` (a NUL stands at `end`). No terminal matches
// the byte 0, so a NUL inside a text is an ordinary character on which the parse fails; the
// engine never writes to the text. Text positions are pointers into the text, from `text` to
// `end` inclusive.
//
// note [table faults]: a table that passed loading can still be one that no compile produced.
// A reduction from a state without a rule, without a reaction for the uncovered state, that
// would pop below the bottom entry, that would hang a node twice, that removes no entry without
// directly following a terminal string (only a string's own rule has no non-terminal
// component), or that belongs to a cycle of reductions which consumes no text, ends the parse
// as a failure (with the error report) and sets `fault`; the look-ahead and the
// expected-symbol walk stop at the same places. So between two terminal strings the stack
// never grows by more than one entry, and at each depth each state comes up at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "table/lr2.h"
#include "support/m.h"
#include "support/tavo_assert.h"
#include "support/x.h"

namespace tavo {

struct LR_PT;
struct LR_RECOVERY;

// One stack entry.
struct LR_PS {
  LR2_S* state;   // the state reached when the entry was written
  LR_PT* pt;      // the node the entry holds; null in the bottom entry and in entries written
                  // by string-part reductions
  const char* c;  // the string start when the entry was written; the text start in the bottom
                  // entry
  LR_PT* last;    // the last child of `pt` (where a repetition appends its next item); null
                  // when `pt` has no children
};

// One parse-tree node: 32 bytes, laid out for a tree that only grows at its top.
//
// note [node layout]: a node holds its component, one word that is either its text (a string
// node, which never has children) or its first child, its next sibling, and the two white-space
// counters. The last child of a node has no next sibling; its `n` holds the parent's address
// with bit 0 set instead, so the parent is found at the end of the sibling chain and a node
// without parent has `n` null. Read nodes through the lr_pt_ functions below.
//
// Counters are 32-bit: a skip of white space counts at most INT32_MAX characters and line feeds
// (a larger count stays at INT32_MAX).
//
// Invariant: the nodes form a forest (a node is on at most one child list, and no node is its
// own ancestor); a node held by a stack entry has no parent.
struct LR_PT {
  LR2_RC* rc;     // the component through which the reduced non terminal entered its parent
                  // rule: rc->nt is the node's non terminal, rc->choice and rc->ignore its
                  // options; points into an LR2_RCK that also gives the name and the kind
  void* x;        // string node: the interned text; other nodes: the first child or null
  LR_PT* n;       // the next sibling; the last child: the parent's address | 1; null: no parent
  int32_t chars;  // `space.chars` when the node was made (string node: the white space before
                  // the string, characters after its last line feed)
  int32_t lines;  // `space.lines` when the node was made (line feeds before a string node)
};
static_assert(sizeof(LR_PT) == 32, "a node is four words");

// The named component the node's `rc` points into: its name, its kind, the table's component.
inline const LR2_RCK* lr_pt_named(const LR_PT* pt) {
  return reinterpret_cast<const LR2_RCK*>(pt->rc);
}
// The node's name: the rule reduced (a repetition list node: the non terminal's name).
inline const char* lr_pt_name(const LR_PT* pt) { return pt->rc ? lr_pt_named(pt)->k : nullptr; }
// A string node's text (interned: equal texts share one copy, NUL-terminated); null otherwise.
inline const char* lr_pt_text(const LR_PT* pt) {
  return pt->rc && lr_pt_named(pt)->string ? static_cast<const char*>(pt->x) : nullptr;
}
// note [text length]: the engine's interned copy of a text is preceded by its length, four
// bytes in host order (UINT32_MAX for a text of 4 GiB or more, which is then measured), so that
// a view of the text needs no strlen. Texts of nodes built by hand have no such length.
inline constexpr size_t LR_TEXT_LENGTH_BYTES = sizeof(uint32_t);
// The length of a string node's text (the node made by the engine); 0 for any other node.
inline size_t lr_pt_text_size(const LR_PT* pt) {
  const char* t = lr_pt_text(pt);
  if (t == nullptr) return 0;
  uint32_t n;
  std::memcpy(&n, t - LR_TEXT_LENGTH_BYTES, sizeof n);
  return n < UINT32_MAX ? n : std::strlen(t);
}
// The length of the node's name (lr_pt_name); 0 when it has none.
inline size_t lr_pt_name_size(const LR_PT* pt) {
  if (pt->rc == nullptr || lr_pt_named(pt)->k == nullptr) return 0;
  uint32_t n = lr_pt_named(pt)->kn;
  return n < UINT32_MAX ? n : std::strlen(lr_pt_named(pt)->k);
}
inline LR2_RC* lr_pt_rc(const LR_PT* pt) { return pt->rc; }
inline int32_t lr_pt_chars(const LR_PT* pt) { return pt->chars; }
inline int32_t lr_pt_lines(const LR_PT* pt) { return pt->lines; }
// The first child, in text order, or null.
inline LR_PT* lr_pt_first(const LR_PT* pt) {
  return pt->rc && lr_pt_named(pt)->string ? nullptr : static_cast<LR_PT*>(pt->x);
}
// The tag of note [node layout]: the `n` of a last child is its parent's address with bit 0
// set (a node is aligned to 8 bytes, so bit 0 of its address is free). lr_pt_tag encodes it;
// lr_pt_is_tag and lr_pt_untag decode it.
inline constexpr uintptr_t LR_PT_PARENT_BIT = 1;
inline LR_PT* lr_pt_tag(const LR_PT* parent) {
  tavo_assert((reinterpret_cast<uintptr_t>(parent) & LR_PT_PARENT_BIT) == 0);
  return reinterpret_cast<LR_PT*>(reinterpret_cast<uintptr_t>(parent) | LR_PT_PARENT_BIT);
}
inline bool lr_pt_is_tag(const LR_PT* n) {
  return (reinterpret_cast<uintptr_t>(n) & LR_PT_PARENT_BIT) != 0;
}
inline LR_PT* lr_pt_untag(const LR_PT* n) {
  return reinterpret_cast<LR_PT*>(reinterpret_cast<uintptr_t>(n) & ~LR_PT_PARENT_BIT);
}
// The next sibling, or null.
inline LR_PT* lr_pt_next(const LR_PT* pt) { return lr_pt_is_tag(pt->n) ? nullptr : pt->n; }
// The parent, or null; it walks the later siblings of `pt` (note [node layout]).
inline LR_PT* lr_pt_parent(const LR_PT* pt) {
  const LR_PT* q = pt;
  while (q->n != nullptr && !lr_pt_is_tag(q->n)) q = q->n;
  return lr_pt_untag(q->n);
}
// Whether the node hangs below a parent.
inline bool lr_pt_has_parent(const LR_PT* pt) { return pt->n != nullptr; }
// The parent when `pt` is its last child, else null (a walk's step back up).
inline LR_PT* lr_pt_up(const LR_PT* pt) {
  return lr_pt_is_tag(pt->n) ? lr_pt_untag(pt->n) : nullptr;
}
// Whether the tree views show the only child of `pt` in its place (note [collapse] in
// table/lr2_codec.h): its component collapses, it has exactly one child, and neither of the two
// is IGNOREd. String nodes and the list nodes of repetitions never collapse.
inline bool lr_pt_collapses(const LR_PT* pt) {
  if (pt->rc == nullptr || !pt->rc->collapse || pt->rc->ignore) return false;
  const LR_PT* only = lr_pt_first(pt);
  return only != nullptr && lr_pt_next(only) == nullptr && only->rc != nullptr && !only->rc->ignore;
}
// The node the tree views show in the place of `pt`: the first node down the chain of only
// children from `pt` that does not collapse (`pt` itself when it does not); null for null.
inline LR_PT* lr_pt_shown(LR_PT* pt) {
  while (pt != nullptr && lr_pt_collapses(pt)) pt = lr_pt_first(pt);
  return pt;
}
// The node after `pt` in pre-order below `root` (a descendant of `root`, or `root` itself), or
// null when `pt` was the last: down to the first child, else on to the next sibling of the
// nearest node below `root` that has one (note [node layout]: no stack is needed).
inline LR_PT* lr_pt_preorder_next(const LR_PT* pt, const LR_PT* root) {
  if (LR_PT* down = lr_pt_first(pt)) return down;
  for (;;) {
    if (pt == root) return nullptr;
    if (LR_PT* next = lr_pt_next(pt)) return next;
    pt = lr_pt_up(pt);
    if (pt == nullptr || pt == root) return nullptr;
  }
}
// A place in the text: line and column, both from 1; a column counts bytes.
struct LR_POS {
  int64_t line;
  int64_t column;
};

// The place after the bytes from `s` to `e` when they start at `at`.
inline LR_POS lr_pos_after(LR_POS at, const char* s, const char* e) {
  for (const char* q = s; q < e; ++q) {
    if (*q == '\n') {
      ++at.line;
      at.column = 1;
    } else {
      ++at.column;
    }
  }
  return at;
}

// Where the string node `pt` begins when the string before it ends at `end` ({1, 1} for the
// first string of a text): its white-space counters say what was skipped before it, `lines`
// line feeds, then `chars` characters after the last of them (all of them when there was
// none).
inline LR_POS lr_pt_begin(const LR_PT* pt, LR_POS end) {
  if (pt->lines > 0) return {end.line + pt->lines, int64_t{pt->chars} + 1};
  return {end.line, end.column + pt->chars};
}

// Hangs `child` (a node without parent) below `parent` as its last child, walking the children
// already there; for trees built by hand. `parent` must not be a string node.
inline void lr_pt_append(LR_PT* parent, LR_PT* child) {
  tavo_assert(!lr_pt_has_parent(child) && child != parent);
  tavo_assert(!(parent->rc && lr_pt_named(parent)->string));
  LR_PT* last = lr_pt_first(parent);
  if (last == nullptr) {
    parent->x = child;
  } else {
    while (lr_pt_next(last) != nullptr) last = lr_pt_next(last);
    last->n = child;
  }
  child->n = lr_pt_tag(parent);
}

// One recovery from a failure (note [recovery], runtime/lr_recover.cc): the error node made,
// the nodes of the stack entries dropped (chained by their `n`, first to last), the node of
// the entry the parse resumed on, and where the error node's text begins.
struct LR_RECOVERY {
  LR_RECOVERY* next;   // the next recovery, in the order they were made
  LR_PT* error;        // the error node: a string node holding the text skipped
  LR_PT* dropped;      // the first dropped node, or null when none was dropped
  LR_PT* dropped_end;  // the last one
  LR_PT* anchor;       // the node of the entry resumed on; null for the bottom entry
  int64_t offset;      // byte offset of the error node's text
  bool hung;           // the nodes were hung at once (as items of the anchor's repetition)
  bool held;           // the error node is held by a stack entry in the place of a non
                       // terminal (only the dropped nodes are hung beside the anchor)
};

// The named component of every error node: name "error", no non terminal, a string node.
extern LR2_RCK lr_error_rck;
inline bool lr_pt_is_error(const LR_PT* pt) { return pt->rc == &lr_error_rck.rc; }

// The parse record, allocated in its own parse area `m`.
struct LR_P {
  LR2* lr;                 // the table being used
  LR_PT* parse_tree;       // root of the tree after a successful parse; null otherwise
  M* m;                    // the parse area (holds this record)
  XT T;                    // interned string values keyed by their text (T.d = this record);
                           // filled on demand by lr_parse_strings
  const char* text;        // the text being parsed: a copy in `m` (lr_parse_open) or the
                           // caller's buffer (stepping interface)
  char* path;              // directory prefix of the report names, ending in "/"
  char* parse;             // name of the parse report file (".PRS")
  char* error;             // name of the error report file (".ERR")
  int64_t stack_size;      // number of stack entries the stack has room for (grows on demand)
  int64_t pts;             // nodes made so far
  LR_SPACE space;          // counters of the last real skip of white space
  LR_SPACE space2;         // scratch counters of the skips that do not move the scan position
                           // (look-ahead, end-of-input test)
  LR_PS* stack;            // the stack array (in `sm`)
  M* sm;                   // the stack area
  LR_PS* base;             // the bottom entry
  LR_PS* current;          // the top entry
  LR_PS* top;              // one past the last usable entry (base + stack_size)
  int32_t errors;          // 0, or the number of failures recorded (1 after a failed parse)
  LR2_S* error_state;      // the state in which the parse stopped; null before a failure
  const char* error_text;  // the scan position at which the parse stopped; null before
  XT EXPECTED;             // non terminals that could have come next, keyed by name, datum the
                           // LR2_NT (filled by lr_expected)
  char* next;              // the character codes that could have come next, ascending, NUL
                           // terminated, 257 bytes in `m` (filled by lr_expected); null before
  XV* V;                   // every node of the tree but the root, in pre-order; null until
                           // lr_linearize_tree builds it (on demand, after a successful parse)
  // --- beyond the classic record ---
  const char* end;        // one past the last text byte (the terminating NUL)
  const char* fault;      // note [table faults]: what stopped the parse, a constant text; null
                          // when the parse ran by the table
  int64_t idle;           // reductions since the last terminal string or the last shrink of
                          // the stack (the cycle guard of note [table faults])
  int64_t run;            // reductions since the last terminal string
  int32_t report;         // result of the last report written: 0 written, 2 could not be written
  int32_t box;            // tree drawings: 0 code page 437 box bytes, 1 UTF-8 box characters
  void* strings;          // the engine's hash index of the interned strings (system memory,
                          // released by lr_parse_free); null before the first string
  int64_t string_slots;   // slots of that index (a power of two, or 0)
  int64_t string_count;   // strings in it
  int64_t strings_in_T;   // strings of the index already put into `T`
  const char* single[256];  // interned one-byte strings by their byte; null when not yet made
  LR2_S* look_from;       // note [look-ahead memo]: the state, position and table of the
  const char* look_at;    //   longest terminal string that the last fruitful look-ahead found;
  int32_t look_table;     //   look_from null when none
  LR2_S* look_to;         //   the state that string ends in
  const char* look_end;   //   the position after it
  LR_PT* node_at;         // the next free node of the current node block
  LR_PT* node_end;        // the end of that block
  LR_PT* node_next;       // the next node block, made ready ahead (note [prefault]); null
  int64_t node_blocks;    // node blocks taken so far (until the helper thread starts)
  void* prefault;         // the helper thread of note [prefault]; null when none runs
  int64_t idle_limit;     // the cycle guard's limit for this table (note [table faults])
  const char* skip_from;  // the last skip of white space: where it started, with which
  LR2_SEPARATOR skip_by;  //   skipper, where it ended and what it counted (skip_from null
  const char* skip_to;    //   before the first)
  LR_SPACE skip_space;
  const char* word_at;    // note [words]: where a keyword stands that was taken for a name, or
                          //   whose word a name was expected at; null when none
  const char* word_end;   //   the end of that keyword
  LR2_S* word_state;      //   the state that expected the name
  const char* keyword_at;  // the last keyword matched: its start, its end and the state the
  const char* keyword_end; //   match began in (keyword_at null when none)
  LR2_S* keyword_state;
  const char* name_at;    // the last name refused where a keyword's word begins: its start,
  const char* name_end;   //   the word's end and the state that would have read it (name_at
  LR2_S* name_state;      //   null when none)
  LR2_S* word_stop_state;   // with `word_at`: the state and the position at which the parse
  const char* word_stop_at; //   itself stopped (the failure is reported at the keyword)
  LR_RECOVERY* recoveries;      // note [recovery]: the recoveries made, oldest first; null when
  LR_RECOVERY* recoveries_end;  //   none; the last of them
  const char* resumed_at;       //   where the last recovery resumed the parse; null before
  const char* place_at;         // the last place whose line and column an error line asked
  LR_POS place_pos;             //   for (lr_error_pos), and those; place_at null before
};

// A text length meaning "up to the first NUL".
inline constexpr size_t LR_TEXT_NUL = SIZE_MAX;

// The stack size that callers of this system use.
inline constexpr int64_t LR_STACK_SIZE = 1000;

// Parses `text` with the loaded table `lr` and stores the new parse record in `*P` whether the
// parse succeeded or not. The text (`length` bytes, or up to its NUL) is copied into the parse
// area. `path` is the directory of the report files (a "/" is appended), or null for the
// current directory; the reports are {path}{lr->name}.PRS and .ERR. `stack_size` is the first
// size of the stack (at least 1; it grows when a text needs more). Success: `errors` 0,
// `parse_tree` set (`V` and `T` are built on demand: lr_linearize_tree, lr_parse_strings).
// Failure: `errors` 1, `error_state` and `error_text` set, and the
// error report written.
void lr_parse_open(LR_P** P, LR2* lr, const char* text, const char* path, int64_t stack_size);
void lr_parse_open_n(LR_P** P, LR2* lr, const char* text, size_t length, const char* path,
                     int64_t stack_size);

// Runs the whole parse of a record made by lr_parse_create, without a hook and without a
// report: true when the text was accepted (`parse_tree` set). Else false with `r` where the
// parse stopped (`r->S` the state, `r->C` the start of the string being read, `r->c` the scan
// position), from which lr_parse_recover can go on; the failure is not recorded (the caller
// does, e.g. with lr_parse_failed). `V` and `T` are left to be built on demand.
struct LR_RUN;
[[nodiscard]] bool lr_parse_whole(LR_P* p, LR_RUN* r);

// Closes the stack area, then the parse area (which holds `p`). Null is ignored.
void lr_parse_free(LR_P* p);

// --- Engine steps (shared with the stepping interface) ---

// Opens a parse area and record for `text` (`length` bytes; copied into the area when `copy`),
// with the table, the stack of `stack_size` entries and its bottom entry; the report names are
// left null. Result: the record.
LR_P* lr_parse_create(LR2* lr, const char* text, size_t length, bool copy, int64_t stack_size);

// Skips white space and comments from `a` through the table's `separator` into `space`.
const char* lr_skip(const LR_P* p, LR_SPACE* space, const char* a);

// note [exact positions]: a node's white-space counters are 32-bit and stay at INT32_MAX when a
// skip passes more (note [node layout]), so a position made from them is wrong after a gap of
// more than INT32_MAX line feeds or characters. Such a gap needs a text longer than INT32_MAX
// bytes; for one, the walk finds each string in the text itself instead: the skip from the end
// of the string before (lr_skip, with 64-bit counts) ends where the string begins. Should the
// text not hold the string there, the walk goes on from the counters.
struct LR_PLACE {
  const LR_P* p;   // the parse (its text and its table's skipping)
  LR_POS end;      // the place after the last string placed ({1, 1} at first)
  const char* at;  // the byte after the last string placed, while `exact`
  bool exact;      // the strings are found in the text
};

// A walk over the strings of `p` in text order; `exact` by default for texts longer than
// INT32_MAX bytes (a test may ask for it on any text).
inline LR_PLACE lr_place_start(const LR_P* p) {
  return {p, {1, 1}, p->text, p->end - p->text > static_cast<ptrdiff_t>(INT32_MAX)};
}

// Where the string node `pt`, the next string of the text, begins; the walk then stands after it.
LR_POS lr_place_string(LR_PLACE* w, const LR_PT* pt);

// Matches a terminal string of table `R` (0 primary, 1 secondary) at `*C` from state `*S`, the
// longest one wins. Result 1 (then `*S` is the state the string ends in and `*C` the position
// after it) or 0 (nothing moves).
[[nodiscard]] int32_t lr_locate_string(LR_P* p, LR2_S** S, const char** C, int32_t R);

// How many reductions to perform before a terminal string of table `j` can be matched at the
// scan position `C` from state `S`: the depth that allows the longest string, the smaller one
// between equal lengths; 0 if none helps or `S` does not reduce.
[[nodiscard]] int64_t lr_reduce_search(LR_P* p, LR2_S* S, const char* C, int32_t j);

// Performs one reduction from state `*S`: `*C` is the string start and `*c` the scan position
// (a string reduction moves both past the white space that follows the string). Result 1, or 0
// on a table fault (`fault` is then set and nothing was changed).
[[nodiscard]] int32_t lr_reduce(LR_P* p, LR2_S** S, const char** C, const char** c);

// Simulates one reduction from `*STATE` on the private stack pointer `*CURRENT`; `step` counts
// the simulated reductions before this one (a reduction without non-terminal components is
// taken only as the first; a caller that makes one simulated reduction leaves it 0). Result 1
// with `*STATE`, `*CURRENT` and `*ACTION` moved, or 0 when the reduction cannot be made (no
// rule, no reaction, below the bottom).
[[nodiscard]] int32_t lr_reduce_1(LR_P* p, LR2_S** STATE, LR_PS** CURRENT, LR2_A** ACTION,
                                  int64_t step = 0);

// Makes a node for the rule that `s` reduces, entered through `rc`.
LR_PT* lr_create_pt(LR_P* p, const LR2_S* s, LR2_RC* rc);
// Makes a string node for the text from `*C` to `c` (interned in `T`), then sets `*C` to `c`.
LR_PT* lr_create_string_pt(LR_P* p, const LR2_S* s, LR2_RC* rc, const char** C, const char* c);

// Puts the strings interned so far into `T` (in byte order of the texts). The engine interns
// through a hash index and fills `T` only when asked: a client of lr_parse_open that reads `T`
// calls this first; the stepping interface calls it before it reaches the end-of-text or the
// error break point.
void lr_parse_strings(LR_P* p);

// The phase in which the parse loop resumes.
enum LR_BPTS : uint8_t {
  bp_default = 0,                // end phase: final reductions and the end test
  bp_shift_primary = 1,          // match a primary terminal string
  bp_reduction_primary = 2,      // reduction look-ahead with the primary table
  bp_reduction_primary_n = 3,    // primary reductions still to perform (count in `n`)
  bp_shift_secondary = 4,        // match a secondary terminal string
  bp_reduction_secondary = 5,    // reduction look-ahead with the secondary table
  bp_reduction_secondary_n = 6,  // secondary reductions still to perform (count in `n`)
};

// Where the parse loop stands: what lr_parse_run resumes from and leaves behind.
struct LR_RUN {
  LR2_S* S;        // the current state
  const char* C;   // the string start
  const char* c;   // the scan position
  int32_t phase;   // an LR_BPTS value: the phase to resume in
  int64_t n;       // reductions still to perform in phase 3 or 6
  bool retry;      // the secondary look-ahead found nothing once already (it then ends the
                   // loop); true from the start of a parse
  bool done;       // the loop and the final reductions have ended: the end test is next
};

// A caller's say after each reduction that made a node: `reached` gets the loop's position to
// resume from and the node (held by the top entry); true stops the loop there.
struct LR_HOOK {
  bool (*reached)(void* ctx, const LR_RUN* r, LR_PT* pt);
  void* ctx;
};

// The parse loop: runs from `r` until the text is consumed and the final reductions are made
// (result null, `r->done` set, `r` the final position) or until `hook` stops it after a
// reduction (result the node made, `r` the position to resume from). A table fault ends the
// loop like the end of the text. lr_parse_open and the stepping interface both run it.
LR_PT* lr_parse_run(LR_P* p, LR_RUN* r, const LR_HOOK* hook);

// The end-of-input test after the last move: true when the scan position `c` is at the end of
// the text, the top entry holds the end state and no table fault stopped the parse.
[[nodiscard]] bool lr_parse_accepted(const LR_P* p, const char* c);

// Records a failure at state `S` and position `c` (errors + 1), then lr_expected and
// lr_print_stack.
void lr_parse_failed(LR_P* p, LR2_S* S, const char* c);

// Records a failure of the parse at state `S` and scan position `c` (`error_state`,
// `error_text`, one more in `errors`) and fills the expected symbols of this failure alone
// (`EXPECTED`, `next`); writes nothing. The one place every kind of parse records its failures.
void lr_parse_record_failure(LR_P* p, LR2_S* S, const char* c);

// note [recovery]: after a failure in state `r->S` at `r->c` (the string being matched begins
// at `r->C`), puts the parse where it can go on: the reductions the state can make are made,
// the stack is dropped back to an entry from whose state a terminal string can be matched at a
// later place of the text (first the entries where a repetition can start or go on, then
// every entry that holds a node), the text up to there is skipped, and an error node holds it.
// Result true with `r` the position to resume from; false (nothing changed but the reductions)
// when no such entry and place are found or a table fault stopped the parse.
[[nodiscard]] bool lr_parse_recover(LR_P* p, LR_RUN* r);

// Runs the parse on from a recovery (`r` as lr_parse_recover left it) to the end of the text
// or to the next failure, without break points. Result true when the text is accepted (then
// `parse_tree` is set; `T` is built on demand, lr_parse_strings); false on a failure, with `r`
// where the parse stopped (state, string start, scan position) as the error break point would
// have it.
[[nodiscard]] bool lr_parse_resume(LR_P* p, LR_RUN* r);

// After a parse that recovered and was then accepted: hangs the error nodes and the dropped
// nodes of each recovery into the tree beside the node they follow, and sets the white-space
// counters of each error node so that every position of the tree stays right. Nothing when
// there were no recoveries or there is no tree; a second call does nothing.
void lr_parse_recovered(LR_P* p);

// The node vector: every node below `parse_tree` in pre-order (root excluded), in the parse
// area, built on the first call and stored in `V`. An empty vector when there is no tree.
XV* lr_linearize_tree(LR_P* p);

// --- Reports ---

// Writes the parse report "Grammar %s on input:\n\n{text}\n" and the tree drawing to
// `p->parse`, replacing the file as a whole. Result 0, or 2 when the file cannot be written
// (nothing is left behind); also stored in `report`.
[[nodiscard]] int32_t lr_print_parse(LR_P* p);

// Draws the subtree `PT` into `f` at depth 0 (a null node as an empty line).
void lr_print_parse_tree(LR_P* p, LR_PT* PT, FILE* f);
// Draws the subtree `PT` into `f` with `PT` at depth `d` (branch columns left of column 0 are
// not drawn). Nodes deeper than 100 levels are drawn at the columns of depth 100.
void lr_print_parse_tree2(LR_P* p, LR_PT* PT, FILE* f, int64_t d);

// Writes the string nodes below `P` in text order, each after its line feeds and spaces.
void lr_print_terminals(LR_PT* P, FILE* f);

// Fills `EXPECTED` and `next` from `error_state` and the stack.
void lr_expected(LR_P* p);

// Writes the error report to `p->error`, replacing the file as a whole. Result as
// lr_print_parse.
[[nodiscard]] int32_t lr_print_stack(LR_P* p);

// Writes the text from `C` to `end` (or to its NUL when `end` is null) with a "!" under the
// position `E`, then a line feed.
void lr_print_error_text(FILE* f, const char* C, const char* E, const char* end = nullptr);

}  // namespace tavo
