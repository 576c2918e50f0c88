// The compact parse table: what the parse engine needs of a compiled state machine, with every
// collection turned into an array or a sorted vector, and its file (".LRS").
//
// Two forms. In memory the table is the native records below (64-bit pointers, XV vectors),
// all in one memory area set, `LR2::mc`, released whole by `lr2_free`. On disk it is the 32-bit
// little-endian image of the table wrapped in an area file (support/m.h): the records of
// LR2_FILE_* in a fixed order, every pointer stored as its offset from the set's base (0 for
// null). Condensing builds the image first (in a one-block set of its own, `LR2::image`, sized
// exactly) and derives the native table from it; loading reads an image with `m_get`, validates
// all of it, and derives the native table the same way. So a table built by a compile and the
// same table loaded from its file have the same native layout.
//
// Records come zero-filled. A null vector stands for an empty one; a compile never writes an
// empty vector, but a loaded file may hold one (count 0), which reads as empty too.
//
// Saving a compiled table (the compile's step "0209 Saving LR parse table"):
//   lr->lr2 = lr_condense(lr);                      // also sets lr->mc = lr->lr2->mc
//   lr_relocate(lr->lr2, -reinterpret_cast<intptr_t>(m_base(lr->mc)));
//   lr->errors.save = m_put(lr->lr2->image, lr2_image_root(lr->lr2), lr->save_file);
// After the relocation the native table holds offsets from m_base(mc) and is not used for
// parsing; lr2_free (through lr_free) still releases it. A parse loads the saved file.
#pragma once

#include <cstdint>
#include <cstring>

#include "table/lr2_codec.h"
#include "support/m.h"
#include "support/x.h"

namespace tavo {

struct LR;        // compile record (lr/lr.h)

struct LR2_S;
struct LR2_A;
struct LR2_At;
struct LR2_R;
struct LR2_RC;
struct LR2_NT;
struct LR2_RX;
struct LR2_SCAN;
struct LR2;
struct LR2_SKIP;  // what a SKIP section says the parser skips (table/lr2_skip.h)

// One keyword of a WORDS section: a terminal text of word characters only, which matches only
// as a whole word and is never a name.
struct LR2_KEYWORD {
  int32_t nt;       // index in LR2::NT of the keyword's non terminal
  const char* text; // the keyword as written (in `mc`); word characters only, not empty
  int32_t n;        // bytes of `text`
  bool mixed;       // MIXED: the letters match either case
};

// What a WORDS section says (note [words] in runtime/lr_engine.h): which bytes make up a word,
// which non terminal holds the names, and the keywords. In the table's set `mc`; never
// relocated.
struct LR2_WORDS {
  unsigned char word[256];  // word[c] = 1: byte c is a word character (never byte 0)
  int32_t name;             // index in LR2::NT of the non terminal of names
  int32_t keywords;         // entries of `keyword`
  LR2_KEYWORD* keyword;     // in the order of the table; null when none
};

// What one skip of white space passed over.
struct LR_SPACE {
  int64_t chars;  // characters skipped since the last skipped line feed (all of them if none)
  int64_t lines;  // line feeds skipped
};

// The white-space skipper of the parse engine: skips white space and comments from the text
// position `a`, fills `space`, and returns the first position not skipped.
using LR2_SEPARATOR = const char* (*)(LR_SPACE* space, const char* a);

// The default skipper (table/lr2_separator.cc): white space is the bytes 8 to 13, 26 and 32; "/*"
// opens a comment that the first "*/" closes (an unclosed one runs to the end of the text). A
// "/" not directly followed by "*" ends the skip and stays in the text. The loader puts it into
// `LR2::separator`.
const char* lr_separator(LR_SPACE* space, const char* a);

// The skipper of a table that carries a SKIP definition: skips from `a`, never beyond `end`,
// what `lr->skip_def` says, stores the counters of LR_SPACE into `*chars` and `*lines`, and
// returns the first position not skipped.
using LR2_SKIPPER = const char* (*)(const LR2* lr, const char* a, const char* end, int64_t* chars,
                                    int64_t* lines);

// --- The small vocabularies of the records ---

// How a non terminal is reduced (LR2_NT::reduce_action; LR2_RX::kind, which also has
// LR2_REDUCE_UNKNOWN). The compile's LR_REDUCE_* (lr/lr.h) have the same values.
inline constexpr int32_t LR2_REDUCE_NODE = 0;       // a node with the nodes of its components
inline constexpr int32_t LR2_REDUCE_STRING = 1;     // one node that holds the matched text
inline constexpr int32_t LR2_REDUCE_SUBSTRING = 2;  // no node: part of the enclosing string
inline constexpr int32_t LR2_REDUCE_UNKNOWN = 3;    // LR2_RX::kind of any other value

// What taking an action does with a repeated non terminal (LR2_A::repeat, LR2_RX::repeat).
inline constexpr int32_t LR2_REPEAT_NONE = 0;   // an ordinary action
inline constexpr int32_t LR2_REPEAT_ENTER = 1;  // enters the repetition (starts its list node)
inline constexpr int32_t LR2_REPEAT_LOOP = 2;   // loops on it (one more item of the list)

// The two terminal tables of a state (LR2_S::t, LR2_S::next, lr2_terminal's `j`): the primary
// one, and the secondary one that SECONDARY non terminals are matched with.
inline constexpr int LR2_PRIMARY = 0;
inline constexpr int LR2_SECONDARY = 1;

// The built-in white space: the bytes 8 to 13, 26 and 32. The default skipper skips them, and a
// SKIP definition without a white-space part stands for them.
inline constexpr unsigned char LR2_BLANKS[] = {8, 9, 10, 11, 12, 13, 26, 32};
inline constexpr bool lr2_blank(unsigned char ch) {
  return (ch >= 8 && ch <= 13) || ch == 26 || ch == 32;
}

// --- Results of lr2_open ---
inline constexpr int32_t LR2_OK = 0;           // loaded
inline constexpr int32_t LR2_CANNOT_OPEN = 3;  // the file cannot be opened (m_get's code)
inline constexpr int32_t LR2_BAD_AREA = 4;     // the area file itself is unsound (m_get's code
                                               // M_BAD_FILE: shorter than its header says, or
                                               // an impossible header)
inline constexpr int32_t LR2_INVALID = 5;      // the file is an area file but not a compact
                                               // table: the reason names the first fault found
// Any result other than LR2_OK and LR2_CANNOT_OPEN means "not a valid table file".

// --- Native records ---

// The table header. Invariants of a table in address form (after lr_condense or lr2_open):
// every pointer is null or points inside `mc` at a record of the named kind; `start_state` and
// `end_state` are entries of `S`; the counts are the lengths of the six arrays.
struct LR2 {
  const char* name;         // the grammar's name (copy)
  const char* title;        // the grammar's title (copy); null when the grammar has none
  M* mc;                    // the set that holds the native table; never relocated
  M* image;                 // the one-block set holding the file image of a condensed table
                            // (LR2_FILE_LR2 at m_base + M_RECORDS); null for a loaded table;
                            // never relocated
  int32_t STATES;           // states created by the compile, removed ones included
  int32_t NTS;              // non terminals of the grammar (= NTs)
  int32_t ACTIONS;          // listed actions created by the compile, removed ones included
  LR2_SEPARATOR separator;  // white-space skipper the engine calls; lr_separator after
                            // loading, null in a condensed table and in a loaded table with
                            // a SKIP definition (note [which skipper]); never relocated
  LR2_S* start_state;       // the start state (number 0)
  LR2_S* end_state;         // the final state (number 1): reaching it accepts the text
  int32_t Ss;               // entries of S
  int32_t As;               // entries of A
  int32_t Ats;              // entries of At
  int32_t Rs;               // entries of R
  int32_t RCs;              // entries of RC
  int32_t NTs;              // entries of NT
  LR2_S* S;                 // states, in creation order
  LR2_A* A;                 // non-terminal actions, in creation order
  LR2_At* At;               // terminal actions, in creation order
  LR2_R* R;                 // rules, in rule-list order (the start rule included)
  LR2_RC* RC;               // rule components, in creation order
  LR2_NT* NT;               // non terminals, in ascending byte order of their names
  // --- engine form: derived from the records above by lr2_prepare, never relocated ---
  void* engine;             // the block that holds the engine form (system memory, released by
                            // lr2_free); null until prepared
  const uint8_t* cls;       // byte -> byte class: bytes of one class lead to the same state in
                            // every terminal table; class 0 (the NUL byte among others) never
                            // matches
  int32_t classes;          // number of byte classes
  const LR2_SCAN* scan;     // the string scanner's configurations (note [string scanner]);
                            // entry 0 is unused
  const int32_t* scan_next; // scan_next[k * classes + class]: the configuration after the byte,
                            // times `classes`, or 0
  const int32_t* walk_max;  // walk_max[j * classes + class]: the most bytes that a walk of
                            // terminal table j which starts with a byte of that class can take
                            // (INT32_MAX when a walk can loop)
  LR2_SKIP* skip_def;       // what the grammar's SKIP section says is skipped, in `mc`; null
                            // for a table that skips as the engine's lr_separator does;
                            // never relocated
  LR2_SKIPPER skip;         // lr2_skip after loading a table with `skip_def` (its `separator`
                            // is then null), else null; never relocated
  LR2_WORDS* words;         // what the grammar's WORDS section says, in `mc`; null without one
};

// note [which skipper]: the engine skips through `separator` when it is set (lr_separator
// after loading a table without a SKIP definition, or a client's procedure put there after
// loading), else through `skip` when it is set, else with lr_separator. So a client's
// separator wins over a SKIP definition, and a table with one is never skipped by default.

// A state. Vectors hold record pointers and have key offset 0 (the key is the first field of
// the records); searched ones are strictly ascending in their key.
struct LR2_S {
  int32_t states;  // the state's number from the compile; ascending along S, with gaps
  LR2_R* reduce;   // the rule the state reduces by; null when none
  XV* NT;          // LR2_A: the state's non-terminal actions in ascending byte order of their
                   // non terminals' names (walked only); null when none
  XV* t[2];        // LR2_At by ascending character code: [LR2_PRIMARY] primary,
                   // [LR2_SECONDARY] secondary terminal table; null when the state has no such
                   // table
  XV* REACTION;    // LR2_A by ascending number of the uncovered state; null when the state
                   // does not reduce (a loaded table may still have a reduce without
                   // reactions or reactions without a reduce: the engine checks both)
  // --- engine form (lr2_prepare) ---
  const int32_t* next[2];  // by byte class: index in LR2::S of the state after the byte in
                           // t[0] / t[1], or -1
  const LR2_RX* rx;        // REACTION in engine form, same order; null when none
  int32_t rxs;             // entries of rx
  const LR2_RX* const* dense;  // the reactions by the uncovered state's place in LR2::S, from
                               // dense_base on (null where none); null when rx is not compact
  const LR2_S* dense_base;     // the first state of that range
  int32_t dense_n;             // states in that range
  int32_t scan;            // configuration of the string scanner that starts here; 0 none
  int32_t reduce_nt;       // reduce->nt; -1 when the state has no rule (also a rule's count
                           // below 0 reads as -1)
  bool keyword;            // the state ends a keyword of LR2::words: a match that ends here
                           // counts only as a whole word (note [words])
};

// A non-terminal action (also a reaction: one record may be referred to from the NT vector of
// the state it leaves and from the REACTION vectors of the states that reduce into it).
struct LR2_A {
  int32_t k;              // as a reaction: number of the state that must be uncovered (the key
                          // of REACTION vectors); otherwise 0 or a value left by the compile
  unsigned push : 1;      // 1 push a new stack entry when taken; 0 reuse the uncovered entry
  unsigned repeat : 2;    // LR2_REPEAT_NONE, LR2_REPEAT_ENTER or LR2_REPEAT_LOOP
  unsigned required : 1;  // the compile's reachability mark (1 in every compiled table)
  LR2_RC* rc;             // the rule component passed over; never null, and its nt is set
  LR2_S* to;              // target state; never null
};

// A terminal action.
struct LR2_At {
  int32_t k;  // the character code, 1 to 255 (the key of terminal vectors)
  LR2_S* to;  // target state; never null
};

// A rule.
struct LR2_R {
  const char* rule_name;  // the rule's name (copy); never null
  int32_t nt;             // non-terminal components: stack entries a reduction removes (>= 0)
};

// A rule component.
struct LR2_RC {
  unsigned choice : 1;  // the component's options, bits 0 to 5 of the stored word
  unsigned ignore : 1;
  unsigned zero : 1;
  unsigned repeat : 1;
  unsigned optional : 1;
  unsigned secondary : 1;
  unsigned collapse : 1;  // bit 6: the nodes made through it give way to their only child in
                          // the tree views (note [collapse] in table/lr2_codec.h)
  LR2_NT* nt;  // the component's non terminal; null for a terminal component
};

// A component as a node names it (engine form): the component with the node's name and kind,
// so that a node needs one pointer for its component, its name and whether it holds a text.
// `rc` comes first: a node's `rc` points at it and reads as the component itself.
struct LR2_RCK {
  LR2_RC rc;          // copy of the component (same bits, same nt)
  const LR2_RC* of;   // the component of the table that this record names
  const char* k;      // the node's name: the rule reduced, or the non terminal of a list node
  int32_t string;     // 1: the node is a string node (it holds a text, never children)
  uint32_t kn;        // the length of `k` (0 when null), so that a view of the name needs no
                      // strlen; UINT32_MAX for a longer one (then measured)
  LR2_RC* list;       // the named component of the list node that a repetition of this
                      // component starts (named after the non terminal); null when none
};

// A reaction in engine form.
struct LR2_RX {
  const LR2_S* from;     // the state numbered k (the engine compares states, not numbers);
                         // null when the table has no such state
  int32_t k;             // number of the state that must be uncovered
  uint8_t push;          // LR2_A::push
  uint8_t repeat;        // LR2_A::repeat
  uint8_t kind;          // the non terminal's reduce_action (LR2_REDUCE_NODE, _STRING,
                         // _SUBSTRING), LR2_REDUCE_UNKNOWN for any other value
  LR2_A* a;              // the reaction itself
  LR2_S* to;             // a->to
  LR2_RC* node;          // LR2_RCK::rc of the node a reduction makes (name: the rule reduced);
                         // a repetition's list node takes the record's `list`
};

// note [string scanner]: inside a string, most bytes are matched by a one-byte terminal whose
// state has no further terminals, followed by one reduction of a string part, which makes no
// node. Such steps depend only on the states of the stack entries written since the string
// started, the entry below them and the byte, so lr2_prepare explores them once as
// configurations: the current state, the states of the entries above the base entry, and the
// base entry's state. The engine follows the configurations byte by byte and, where a byte
// has no successor, writes the configuration's entries and continues with the ordinary steps
// from there, which meet every error, node and break point exactly as they would have without
// the scanner. Steps that would touch the base entry's node, pop below it or write other than
// string parts have no successor.
struct LR2_SCAN {
  int32_t state;       // index in LR2::S of the current state
  int32_t depth;       // entries above the base entry (at most LR2_SCAN_DEPTH)
  int32_t entries[6];  // their states (indexes in LR2::S), lowest first
  int32_t idle;        // the engine's idle count after the step that led here (0 or 1)
};
inline constexpr int32_t LR2_SCAN_DEPTH = 6;

// A non terminal.
struct LR2_NT {
  const char* name;       // name (copy); never null
  const char* describe;   // description from DESCRIBE (copy); null when none
  int32_t nts;            // the non terminal's number: its index in LR2::NT
  int32_t reduce_action;  // LR2_REDUCE_NODE, LR2_REDUCE_STRING or LR2_REDUCE_SUBSTRING
};

// --- File form: the LR2_FILE_* records of the image, their layout and the reading and
// writing of their words are in table/lr2_codec.h ---

// --- Operations ---

// Condenses the pruned state machine of `lr` into a new table: the file image in a one-block
// set sized exactly (`image`), and the native table derived from it in a set of its own (`mc`,
// also stored in `lr->mc`). Reads the compile records only (their links are left as they are,
// so the listing can still be written afterwards). The image is checked as lr2_build checks a
// loaded one; when it fails, `lr->table_fault` names the fault and the native table is a
// header with the name only.
[[nodiscard]] LR2* lr_condense(LR* lr);

// Adds `rl` to every pointer inside the native table (the six arrays, name, title, start and
// end state, and in the records reduce, the vectors and their slots, rc, to, rule_name, nt,
// name, describe), null ones excepted; `mc`, `image`, `separator`, `skip_def`, `skip` and the
// `k` keys are never changed. With rl = -base every pointer becomes its offset from `base`; with
// +base back.
void lr_relocate(LR2* lr, intptr_t rl);

// The root record of a condensed table's image: what m_put is given.
inline void* lr2_image_root(const LR2* lr) { return m_base(lr->image) + LR2_FILE_ROOT; }

// Loads the table file `ds`: reads the area file (m_get), validates the whole image (lengths,
// every offset inside the image and at a record of the right kind, counts consistent with the
// arrays, vectors sorted by key, texts terminated inside the image, start and end states
// present, the SKIP part when there is one), and only then builds the native table, with
// `separator` = lr_separator, or for a table with a SKIP definition `skip` = lr2_skip. On
// success stores it in `*lr` and returns LR2_OK; otherwise `*lr` is untouched, nothing stays
// allocated, and the result is LR2_CANNOT_OPEN, LR2_BAD_AREA or LR2_INVALID. When `reason` is
// given, it receives a constant text that names the fault (for LR2_OK: null).
[[nodiscard]] int32_t lr2_open(LR2** lr, const char* ds, const char** reason = nullptr);

// Validates the table image of `n` bytes at `image` (the bytes from set offset 64 on, as they
// lie in a set or a file) exactly as lr2_open does, and builds the native table from it in a
// new set. Result LR2_OK (then `*lr` is set, `separator`, `skip` and `image` null) or
// LR2_INVALID; `reason` as for lr2_open.
[[nodiscard]] int32_t lr2_build(LR2** lr, const void* image, int64_t n, const char** reason);

// Derives the engine form (byte classes, dense terminal rows, engine reactions, named
// components, the string scanner) of a table in address form, once; a table loaded by
// lr2_open is prepared already. Safe to call from several threads at once. A table must not
// be changed after it was prepared (clients may still replace `separator`).
void lr2_prepare(LR2* lr);

// Makes a table that lr2_build made ready for parsing as lr2_open leaves a loaded one: the
// skipper (note [which skipper]) and the engine form.
void lr2_ready(LR2* lr);

// Releases the engine form (lr2_free and lr_relocate do; the next lr2_prepare derives it anew).
void lr2_unprepare(LR2* lr);

// LR2_RCK::kn of the name `k`.
inline uint32_t lr2_name_length(const char* k) {
  if (k == nullptr) return 0;
  size_t n = std::strlen(k);
  return n < UINT32_MAX ? static_cast<uint32_t>(n) : UINT32_MAX;
}

// The named component for `rc` with name `k`, made in the set `m` (for nodes built by hand).
LR2_RC* lr2_named_rc(M* m, const LR2_RC* rc, const char* k, bool string);

// Releases the table's sets (`image`, then `mc`, which holds the record itself) and its engine
// form. Null is ignored. Works on a table in offset form too.
void lr2_free(LR2* lr);

// Lookups by halving (the vectors are strictly ascending): the terminal action of character
// `c` in the state's table `j` (LR2_PRIMARY or LR2_SECONDARY), and the reaction for the
// uncovered state number `s`; null when there is none.
inline LR2_At* lr2_terminal(const LR2_S* S, int j, uint32_t c) {
  return x_vector_get_int<LR2_At>(S->t[j], c);
}
inline LR2_A* lr2_reaction(const LR2_S* S, uint32_t s) {
  return x_vector_get_int<LR2_A>(S->REACTION, s);
}

}  // namespace tavo
