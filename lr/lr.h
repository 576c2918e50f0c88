// The compile record of one grammar and its model: non terminals, rules, rule components,
// terminals, the messages of the compile, and the front-end phases that build and normalise the
// model from the sections of the grammar source.
//
// Ownership. Every record here lives in the compile area `LR::m`, the memory area set of the
// void-language read of the grammar (the reader's items and keys are in it too). Nothing is freed
// one by one; `lr_free` releases the whole area, the `LR` record included. Records come
// zero-filled, so zero is the empty list, the empty tree, the zero counter and the unset pointer.
// Texts are not copied unless a field says so: names point at the reader's key texts.
//
// Links. Each record embeds its own list links and tree nodes, whose datum (`d`) is the record.
// Lists and trees embedded in a non terminal (`R`, `rule`) or a rule (`RC`) have the owning
// record as datum, so from a component its rule is `rc.u->d`, and from a rule its non terminal
// is `r.u->d` (see `lr_rc_rule`, `lr_rule_nt`). Heads embedded in `LR` have a null datum.
//
// Numbering shown to users: rules (`rs`) and components (`rcs`) from 1 in creation order over
// the whole grammar; non terminals (`nts`) from 0 in byte order of their names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/m.h"
#include "table/lr_files.h"
#include "support/x.h"
#include "void/void.h"

namespace tavo {

struct LR_S;   // state (lr/lr_state.h)
struct LR_A;   // non-terminal action (lr/lr_state.h)
struct LR_At;  // terminal action (lr/lr_state.h)
struct LR_B;   // bundle, a kernel item (lr/lr_state.h)
struct LR2;    // compact parse table (table/lr2.h)
struct LR_NT;
struct LR_R;
struct LR_RC;
struct LR_T;
struct LR_TS;

// --- Messages ---

// One counter that sits in a record of its own.
struct LR_ERROR_COUNT {
  int32_t count;  // occurrences recorded
};

// Message counters of a compile. `info` and `severe` are the sums written by `lr_error_count`;
// `save` holds the result code of saving the compact table (0 saved, 1 more than one area,
// 2 file not written, LR_SAVE_UNSOUND nothing written because the condensed table fails the
// loader's check), `start_symbol` is set to 1; every other field counts occurrences.
// ORDER LR_MESS: every field but the two sums and `sub_choices` is the counter of a row of
// LR_MESS_CATALOGUE (lr/lr_mess.h), which gives its class and so the sum it adds to.
struct LR_ERRORS {
  int32_t info;                 // informational messages, as of the last count
  int32_t severe;               // severe messages, as of the last count (a failed save is one)
  int32_t name;                 // 0004 NAME missing (never raised)
  int32_t title;                // 0101 TITLE missing
  int32_t rules;                // 0005 RULES missing
  int32_t start_symbol;         // 0006 no start symbol (set to 1)
  int32_t parse;                // 1 when the reader counted syntax errors (0001 to 0003)
  int32_t save;                 // 0008: result code of the save
  int32_t terminals;            // 0009 invalid terminal option
  int32_t non_terminals;        // 0010 invalid non-terminal option
  int32_t sec_nts;              // 0011 secondary rule contains a non terminal
  int32_t rc_sec_nts;           // 0012 secondary component over a non terminal with non terminals
  int32_t lhss;                 // 0013 undefined non terminal
  int32_t rhss;                 // 0102 unused non terminal
  int32_t nt_options;           // 0010, short form (never raised)
  int32_t optionals;            // 0103 undefined optional
  int32_t secondarys;           // 0104 undefined secondary
  int32_t strings;              // 0105 undefined string
  int32_t repeats;              // 0107 undefined repeat
  int32_t choices;              // 0108 undefined choice
  int32_t sub_choices;          // not used by any message
  int32_t ignores;              // 0109 undefined ignore
  int32_t zeros;                // 0106 undefined zero
  int32_t str_strs;             // 0014 string over string
  int32_t substr_strs;          // 0015 substring over string
  int32_t normal_substrs;       // 0016 normal over substring
  int32_t start_substr;         // 0007 start symbol is a substring
  int32_t dup_rule_names;       // 0110 duplicate rule name
  int32_t zero_productions;     // 0019 zero production
  int32_t reduces;              // 0017 reduce-reduce
  int32_t mixeds;               // 0018 mixed rule
  int32_t reuses;               // 0020 re-use of a non terminal
  int32_t no_shift_reduces;     // 0027 state without shift or reduce
  LR_ERROR_COUNT reduce_shift;  // 0111 reduce-shift conflict
  LR_ERROR_COUNT overlap;       // 0026 terminal symbol overlap
  LR_ERROR_COUNT second_conflict;  // 0023 secondary conflict
  LR_ERROR_COUNT ignore_conflict;  // 0022 ignore conflict
  LR_ERROR_COUNT non_deter;        // 0021 non-determinism (never raised)
  LR_ERROR_COUNT final;            // 0024 next state not found
  LR_ERROR_COUNT doubled;          // 0025 double exit
  int32_t skip_empties;            // 0028 SKIP section without items
  int32_t skip_items;              // 0029 invalid SKIP item
  int32_t skip_nones;              // 0030 NONE with other SKIP items
  int32_t skip_whites;             // 0031 second white-space text
  int32_t skip_no_whites;          // 0032 empty white-space text
  int32_t skip_no_opens;           // 0033 empty comment opening
  int32_t skip_no_closes;          // 0034 empty closing text
  int32_t skip_white_opens;        // 0035 comment opening that begins with white space
  int32_t skip_dup_opens;          // 0036 duplicate comment opening
  int32_t words_forms;             // 0040 WORDS section that is not a text and a non terminal
  int32_t words_names;             // 0041 undefined name non terminal in WORDS
  int32_t words_hints;             // 0115 keyword against the characters of a name
  int32_t collapse_items;          // 0045 invalid COLLAPSE item
  int32_t collapses;               // 0118 COLLAPSE name without effect
  int32_t nul_terminals;           // 0037 terminal holding a zero byte
  int32_t only_empties;            // 0038 EMPTY non terminal without a rule that takes text
  int32_t form_names;              // 0113 undefined name in EMPTY or REUSE
  int32_t skip_hides;              // 0112 SKIP hides the first character of a terminal
};

struct LR_ERROR_REDUCE_SHIFT {
  LR_S* state;       // the reducing state
  LR_A* action;      // the reaction searched
  const char* text;  // the shift text (a copy in the compile area)
};

struct LR_ERROR_OVERLAP {
  LR_RC* rc;  // the terminal component whose step splits
  LR_S* s;    // the state affected
};

struct LR_ERROR_CONFLICT {
  LR_RC* on;   // the component with the property
  LR_RC* off;  // the component without it
};

struct LR_ERROR_NON_DETER {
  LR_RC* rc;
  LR_S* from;
  LR_A* action;
};

struct LR_ERROR_FINAL {
  LR_RC* rc;   // the component without an action
  LR_S* from;  // the state the walk stood in
};

struct LR_ERROR_DOUBLED {
  LR_A* action1;  // the new action
  LR_A* action2;  // the one already in the reaction tree
};

// The SKIP messages: the item each names, whose key is printed (none for 0028, 0030, 0032, 0033).
struct LR_ERROR_SKIP {
  VOID_ITEM* empty;       // 0028: the SKIP item
  VOID_ITEM* item;        // 0029: the invalid item (a word, an anonymous list, a sub-item)
  VOID_ITEM* none;        // 0030: the NONE item
  VOID_ITEM* white;       // 0031: the second white-space text
  VOID_ITEM* no_white;    // 0032: the empty white-space text
  VOID_ITEM* no_open;     // 0033: the empty opening
  VOID_ITEM* no_close;    // 0034: the opening whose closing text is empty
  VOID_ITEM* white_open;  // 0035: the opening
  VOID_ITEM* dup_open;    // 0036: the later opening
  LR_RC* hidden;          // 0112: the terminal component a string can begin with
  const char* hider;      // 0112: the comment opening, or the white-space character (a text)
  int32_t hider_comment;  // 0112: 1 for a comment opening, 0 for white space
};

// The WORDS messages.
struct LR_ERROR_WORDS {
  VOID_ITEM* form;     // 0040: the WORDS item
  const char* name;    // 0041: the undefined name
  const char* text;    // 0115: the keyword (a copy in the compile area)
  LR_NT* keyword;      // 0115: its non terminal
  LR_NT* characters;   // 0115: the non terminal of the set it meets
};

// One recorded message. A closed record holds the fields of at most one message (or only a line
// number, for a repeated 0024). Invariant: `LR::PERROR`, the pending record, is the last record
// of `LR::ERROR` and has every field zero except `error`.
struct LR_ERROR {
  Xl* error;                           // own link in `LR::ERROR`; datum: this record
  int32_t line_number;                 // line printed with the message, from 1
  VOID_ITEM* terminal;                 // 0009: the option word's item (its parent is the terminal)
  VOID_ITEM* non_terminal;             // 0010: the option word's item (its parent is the name)
  LR_RC* sec_nt;                       // 0011: the non-terminal component of a secondary rule
  LR_RC* rc_sec_nt;                    // 0012: the secondary component
  const char* lhs;                     // 0013: the undefined name
  const char* rhs;                     // 0102: the name of the unused non terminal
  const char* nt_option;               // 0010 short form (never raised)
  const char* optional;                // 0103
  const char* secondary;               // 0104
  const char* string;                  // 0105
  const char* repeat;                  // 0107
  const char* choice;                  // 0108
  const char* sub_choice;              // not used
  const char* ignore;                  // 0109
  const char* zero;                    // 0106
  LR_RC* str_str;                      // 0014: the component that uses a string
  LR_RC* substr_str;                   // 0015: the component that uses a string
  LR_RC* normal_substr;                // 0016: the component that uses a substring
  LR_R* dup_rule_name;                 // 0110: the second rule of the name
  LR_R* zero_production;               // 0019
  LR_S* reduce1;                       // 0017: the state
  LR_R* reduce2;                       // 0017: the other rule
  LR_RC* mixed;                        // 0018: the component that made the non terminal mixed
  LR_RC* reuse;                        // 0020: the repeated use
  LR_S* no_shift_reduce;               // 0027
  LR_ERROR_REDUCE_SHIFT reduce_shift;  // 0111
  LR_ERROR_OVERLAP overlap;            // 0026
  LR_ERROR_CONFLICT second_conflict;   // 0023
  LR_ERROR_CONFLICT ignore_conflict;   // 0022
  LR_ERROR_NON_DETER non_deter;        // 0021 (never raised)
  LR_ERROR_FINAL final;                // 0024, first occurrence only
  LR_ERROR_DOUBLED doubled;            // 0025
  LR_ERROR_SKIP skip;                  // 0028 to 0036
  LR_ERROR_WORDS words;                // 0040, 0041, 0115
  VOID_ITEM* collapse_item;            // 0045: the invalid item
  const char* collapse;                // 0118: the name
  const char* collapse_why;            // 0118: why it has no effect (a constant text)
  VOID_ITEM* nul_terminal;             // 0037: the terminal's item
  LR_NT* only_empty;                   // 0038: the non terminal
  VOID_ITEM* form_name;                // 0113: the undefined name (its parent is the section)
};

// --- The grammar model ---

// A non terminal. `nts` is final after phase 0203; `reduce_action` after phase 0205.
struct LR_NT {
  unsigned zero : 1;       // property from ZERO (implies repeat and optional)
  unsigned repeat : 1;     // property from REPEAT (or implied)
  unsigned choice : 1;     // property from CHOICE (implies repeat)
  unsigned optional : 1;   // property from OPTIONAL (or implied)
  unsigned ignore : 1;     // property from IGNORE
  unsigned secondary : 1;  // property from SECONDARY
  unsigned string : 1;     // from STRING or a STRING option word
  unsigned write : 1;      // used by the code writer only
  unsigned collapse : 1;   // property from COLLAPSE: its nodes with a single child give way to
                           // that child in the tree views (note [collapse] in table/lr2_codec.h)
  unsigned empty : 1;      // from EMPTY: may match the empty text (note [empty non terminals])
  unsigned reusable : 1;   // from REUSE: may be used more than once in one rule
  unsigned nullable : 1;   // may match the empty text: in EMPTY, or a rule of it can be empty
                           // (set at the end of phase 0204)
  unsigned solid : 1;      // a rule of it matches some text (set at the end of phase 0204)
  const char* name;        // the name as written (the reader's key; also the tree key)
  const char* describe;    // description from DESCRIBE; null when none
  int32_t nts;             // number, 0 to NTS - 1 in byte order of the names
  int32_t reduce_action;   // LR_REDUCE_NORMAL, LR_REDUCE_STRING or LR_REDUCE_SUBSTR
  Xt nt;                   // node in `LR::NT`, key `name`; datum: this record
  XL R;                    // its rules (LR_R::r) in source order, copies of the optional
                           // expansion in front; datum: this record
  int32_t refs;            // components of the rules as written that use it
  LR_NT* set_substr;       // the string or substring whose use made it a substring; or null
  int32_t rc_nts;          // non-terminal components over all its rules
  int32_t rc_ts;           // terminal components over all its rules
  XT rule;                 // its named rules (quoted names), keyed by rule name; datum: this
  int32_t line_number;     // line of the word that created it
};

inline constexpr int32_t LR_REDUCE_NORMAL = 0;  // parse item with the component items below
inline constexpr int32_t LR_REDUCE_STRING = 1;  // one parse item holding the matched text
inline constexpr int32_t LR_REDUCE_SUBSTR = 2;  // no parse item: part of the enclosing string

// A rule (production).
struct LR_R {
  const char* rule_name;  // rule name; the non terminal's name when the rule is unnamed
  int32_t nt;             // number of non-terminal components
  Xl lr_r;                // link in `LR::LR_R`; datum: this rule
  int32_t rs;             // rule number, from 1 in creation order
  int32_t t;              // number of terminal components
  XL RC;                  // its components (LR_RC::rc) in order; datum: this rule
  Xl r;                   // link in the non terminal's `R`; datum: this rule
  int32_t line_number;    // line of the item that began the rule
};

// A rule component: a use of a non terminal (`nt`) or one character step of a terminal (`t`).
struct LR_RC {
  unsigned choice : 1;  // properties; after phase 0205 those of `nt` are included
  unsigned ignore : 1;
  unsigned zero : 1;
  unsigned repeat : 1;
  unsigned optional : 1;
  unsigned secondary : 1;
  LR_NT* nt;            // the used non terminal; null for a terminal or an undefined name
  Xl lr_rc;             // link in `LR::LR_RC`; datum: this component
  int32_t rcs;          // component number, from 1 in creation order
  LR_T* t;              // the terminal; null for a non-terminal component
  LR_A* action;         // set by state expansion
  Xl rc;                // link in the rule's `RC`; datum: this component
  int32_t line_number;  // line of the item it was made from
};

// A terminal as written in the grammar.
struct LR_TS {
  unsigned sequence : 1;  // SEQUENCE option (changes nothing)
  unsigned choice : 1;    // CHOICE option: any one character of `value`
  unsigned not_ : 1;      // NOT option: any one character 1 to 255 not in `value`
  unsigned mixed : 1;     // MIXED option: sequence characters also match their other case
  char* value;            // copy of the quoted text (compile area)
  VOID_ITEM* v;           // the reader's item; not filled
};

// The terminal of one component.
struct LR_T {
  const char* value;  // the character set matched; interned in `LR::T`, so equal sets share
                      // one text
  LR_TS* ts;          // the terminal as written
  int32_t position;   // index of the character in `ts->value` (0 for CHOICE and NOT)
};

// One node of a chain of the optional expansion: whether a component stays in a copy.
struct LR_RCN {
  LR_RC* rc;     // the component
  LR_RCN* next;  // node of the next component of the rule; null after the last
  int32_t in;    // 1 the component stays in the copy, 0 it is left out
};

// One comment form of a SKIP section.
struct LR_SKIP_COMMENT {
  const char* open;   // opening text (the reader's key); never empty
  const char* close;  // closing text (the reader's key); never empty; "\n": to the line end
  VOID_ITEM* v;       // the opening's item
};

// What the SKIP section says the parser skips (note [skip definition] in table/lr2_skip.h), with
// the items that gave a message left out.
struct LR_SKIP {
  unsigned char white[256];  // white[c] = 1: byte c is white space (never byte 0)
  unsigned none : 1;         // written as SKIP (NONE)
  int32_t comments;          // comment forms
  LR_SKIP_COMMENT* comment;  // the comment forms in the order written
  int32_t line_number;       // line of the SKIP word
};

// One keyword of a WORDS section: a rule of a non terminal of terminals only whose text is
// made of word characters.
struct LR_KEYWORD {
  LR_NT* nt;         // the keyword's non terminal
  const char* text;  // the rule's text (compile area)
  unsigned mixed : 1;  // a terminal of the rule is MIXED
};

// What the WORDS section says: the word characters, the non terminal of names, and (after
// phase 0205) the keywords, in the order of the non terminals and their rules.
struct LR_WORDS {
  unsigned char word[256];  // word[c] = 1: byte c is a word character (never byte 0)
  LR_NT* name;              // the non terminal of names; null until phase 0203, or undefined
  const char* name_text;    // the name as written in the section
  int32_t keywords;         // entries of `keyword`
  LR_KEYWORD* keyword;      // compile area; null when none
  int32_t line_number;      // line of the WORDS word
};

// Counter records declared for the compact table; the condensing does not use them.
struct LR_CONDENSE_COUNT {
  int32_t NTs;
  int32_t ts[2];
  int32_t REACTIONs;
};

struct LR_CONDENSE_SAVE {
  int32_t NTs;
  int32_t ts[2];
  int32_t REACTIONs;
};

// A state with a reaction tree and its number (sorted by the number without touching the state).
struct LR_REACTING {
  int32_t states;
  LR_S* S;
};

// The compile record of one grammar.
struct LR {
  const char* name;           // grammar name (NAME section, else the caller's name)
  const char* title;          // grammar title; null when TITLE is missing
  M* mc;                      // scratch area of phase 0206, then the compact table's area
  int32_t STATES;             // states created
  int32_t NTS;                // non terminals
  int32_t ACTIONS;            // listed actions created
  M* m;                       // the compile area (the reader's area)
  LR2* lr2;                   // compact table once built, else null
  LR_S* start_state;          // first state; null before phase 0206
  LR_S* end_state;            // state reached from the first one by the start symbol
  const char* path;           // output directory, ending in "/"
  const char* save_file;      // compact table file (".LRS")
  const char* print_file;     // listing file (".LR")
  const char* struct_file;    // structure include file (".STR")
  const char* struct_file_n;  // number include file (".N")
  const char* code_file;      // code file (".CC")
  VOID_PARSE* vp;             // the reader's result for the grammar
  VOID_ITEM* rules;           // RULES section item, or null
  VOID_ITEM* zero;            // ZERO section item, or null
  VOID_ITEM* optional;        // OPTIONAL section item, or null
  VOID_ITEM* repeat;          // REPEAT section item, or null
  VOID_ITEM* choice;          // CHOICE section item, or null
  VOID_ITEM* ignore;          // IGNORE section item, or null
  VOID_ITEM* secondary;       // SECONDARY section item, or null
  VOID_ITEM* string;          // STRING section item, or null
  VOID_ITEM* describe;        // DESCRIBE section item, or null
  VOID_ITEM* save;            // SAVE section item, or null
  VOID_ITEM* print;           // PRINT section item, or null
  VOID_ITEM* printf;          // not used (stays null)
  VOID_ITEM* structs;         // STRUCT section item, or null
  VOID_ITEM* code;            // CODE section item, or null
  const char* grammar;        // not used (stays null)
  XT NT;                      // non terminals (LR_NT::nt) by name, byte order
  XL LR_R;                    // all rules (LR_R::lr_r) in creation order
  XL LR_RC;                   // all components (LR_RC::lr_rc) in creation order
  XL STATE;                   // all states (LR_S::state)
  XL LR_A;                    // all listed actions (LR_A::lr_a)
  XL LR_At;                   // all terminal actions (LR_At::lr_at)
  int32_t RS;                 // rules created; the number of the last one
  int32_t RCS;                // components created; the number of the last one
  XT T;                       // interned character sets; key and datum: the text
  int32_t eS;                 // states removed by pruning
  int32_t eA;                 // actions removed by pruning
  int32_t eAt;                // terminal actions removed by pruning
  int32_t ISTATES;            // states found identical to an existing one
  int32_t ACTIONS_NT;         // non-terminal actions created
  int32_t ACTIONS_T;          // terminal actions created
  int32_t nBUNDLES;           // bundles created
  LR_NT* start_nt;            // start symbol; null when the first rule item is not a word
  XT BUNDLES;                 // identification index of phase 0206
  LR_CONDENSE_COUNT CC;       // not used
  LR_CONDENSE_SAVE CS;        // not used
  int32_t reuses;             // size in bytes of `reuse`
  int32_t* reuse;             // per-rule use counts indexed by `nts` during phase 0204 (a
                              // system block, null outside it); the code writer reuses the
                              // two fields for an array of its own
  LR_ERRORS errors;           // message counters
  XL ERROR;                   // message records (LR_ERROR::error) in recording order; datum:
                              // this record
  LR_ERROR* PERROR;           // the pending record, last of `ERROR`
  VOID_ITEM* skip;            // SKIP section item, or null
  LR_SKIP* skip_def;          // what SKIP says (built in setup); null without a SKIP section
  VOID_ITEM* words;           // WORDS section item, or null
  LR_WORDS* words_def;        // what WORDS says (built in setup); null without a WORDS section
  // --- beyond the classic record ---
  const char* table_fault;  // the fault the loader's check found in the condensed table (a
                            // constant text); null when it passed or before condensing
  int32_t listed_actions;   // actions on `LR_A` (kept as they are linked and unlinked)
  LR_REACTING* reacting;    // the states that got a reaction tree, in the order they got it
                            // (compile area); phase 0207 walks these instead of every state
  int32_t reactings;        // states in `reacting`
  int32_t reacting_room;    // slots of `reacting`
  LR_REACTING* moved;       // the states of `reacting` that were identified with another state
                            // after their expansion began (phase 0206; compile area): the only
                            // ones whose reactions phase 0207 moves onto their identities
  int32_t moveds;           // states in `moved`
  int32_t moved_room;       // slots of `moved`
  M* rxm;                   // phase 0206: the area of the reaction sets (note [reaction sets] in
                            // lr/lr_state.h); null before the first and after the trees
  void* closing;            // the scratch area and the reaction sets of phase 0206 being closed
                            // beside the later phases (m_close_aside); waited for by lr_free
  LR_S** scratch_users;     // phase 0206: the states with a tree in the scratch area (bundles or
                            // closure marks), in the scratch area itself
  int32_t scratch_usings;   // states in `scratch_users`
  int32_t scratch_room;     // slots of `scratch_users`
  VOID_ITEM* collapse;      // COLLAPSE section item, or null
};

// Whether the pending record holds as LR_ERROR says: the last record of `ERROR`, every field
// zero but `error` (the first). For asserts between two messages.
inline bool lr_error_pending_blank(const LR* lr) {
  static_assert(offsetof(LR_ERROR, error) == 0);
  const LR_ERROR* e = lr->PERROR;
  if (e == nullptr || e->error == nullptr || e->error->d != e || lr->ERROR.l != e->error) {
    return false;
  }
  const unsigned char* b = reinterpret_cast<const unsigned char*>(e);
  for (size_t i = sizeof(e->error); i < sizeof(LR_ERROR); ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

// `LR_ERRORS::save` when the table condensed by the compile fails the loader's own check
// (lr2_build): a fault of the compile, not of the grammar; nothing is saved, `LR::table_fault`
// names the fault, and the listing shows it with 0008.
inline constexpr int32_t LR_SAVE_UNSOUND = 5;

// --- Library interface of the compile (lr/lr_open.cc) ---

// Compiles the grammar text `grammar` (comment lines already blanked) under the name `NAME`
// (used when the grammar has no NAME section); `*Lr` receives the record on every path. The
// caller reads `errors.severe` and the file names from it.
void lr_open(const char* NAME, char* grammar, LR** Lr);

// Compiles as lr_open does but writes no file: no listing (not even the one that explains
// severe errors), no C files, no saved table. After a compile without severe errors `lr2` is
// the condensed table in address form, its file image in `lr2->image`; the messages are read
// from the record (lr_print_messages, lr/lr_print.h).
void lr_open_in_memory(const char* NAME, char* grammar, LR** Lr);

// Releases the compact table (when built) and the compile area with the record itself.
void lr_free(LR* lr);

// Releases the memory areas of the record (the expansion's areas once their closing has ended,
// then the compile area with the record itself); lr_free after the table and the use counts.
void lr_close_areas(LR* lr);

// Step "0209 Saving LR parse table" of a compile whose machine is built and pruned: condenses it
// into `lr2`, checks the table as the loader would (a table that fails is never written:
// LR_SAVE_UNSOUND), turns its addresses into offsets and writes its image to `save_file`. A
// failed save is message 0008 (one severe error) and writes the listing again.
void lr_save_table(LR* lr);

// --- Setup: sections and output names ---

// The items found by the section lookups, in lookup order; each null when absent.
struct LR_SECTIONS {
  VOID_ITEM* name;       // "LR NAME (1)"
  VOID_ITEM* title;      // "LR TITLE(1)"
  VOID_ITEM* rules;      // "LR RULES"
  VOID_ITEM* zero;       // "LR ZERO"
  VOID_ITEM* optional;   // "LR OPTIONAL"
  VOID_ITEM* ignore;     // "LR IGNORE"
  VOID_ITEM* repeat;     // "LR REPEAT"
  VOID_ITEM* choice;     // "LR CHOICE"
  VOID_ITEM* secondary;  // "LR SECONDARY"
  VOID_ITEM* string;     // "LR STRING"
  VOID_ITEM* describe;   // "LR DESCRIBE"
  VOID_ITEM* path;       // "LR PATH(1)"
  VOID_ITEM* save;       // "LR SAVE"
  VOID_ITEM* save_1;     // "LR SAVE(1)"
  VOID_ITEM* print;      // "LR PRINT"
  VOID_ITEM* print_1;    // "LR PRINT(1)"
  VOID_ITEM* structs;    // "LR STRUCT"
  VOID_ITEM* structs_1;  // "LR STRUCT(1)"
  VOID_ITEM* code;       // "LR CODE"
  VOID_ITEM* code_1;     // "LR CODE(1)"
  VOID_ITEM* skip;       // "LR SKIP"
  VOID_ITEM* words;      // "LR WORDS"
  VOID_ITEM* collapse;   // "LR COLLAPSE"
};

// Runs the section lookups from the reader's root item `top`, in order.
void lr_find_sections(VOID_ITEM* top, LR_SECTIONS* s);

// The output directory and output file names: table/lr_files.h.

// Setup of a compile after the read `vp` (the record is allocated in `vp->m`): section lookups,
// the record, the reader's syntax errors (`parse`), name, title (0101), RULES (0005), the list
// sections, the directory and the five file names, and the message list with its pending
// record, and the SKIP definition (lr_create_skip). Runs no error count.
LR* lr_setup(const char* NAME, VOID_PARSE* vp);

// --- SKIP section (lr/lr_skip.cc) ---

// Reads the SKIP section item `lr->skip` (when there is one) into `lr->skip_def`, recording
// 0028 to 0036 for empty, invalid and contradicting items, which are left out.
void lr_create_skip(LR* lr);

// True when the grammar's SKIP definition skips exactly what the engine's built-in skipper
// does (the bytes 8 to 13, 26 and 32, and "/*" to "*/"); such a table carries no SKIP part.
[[nodiscard]] bool lr_skip_is_default(const LR_SKIP* k);

// After phase 0205: a character that a string may begin with but that the SKIP section skips
// (as white space, or as the opening of a comment) can never begin that string; message 0112
// names the SKIP text and the terminal. Only the first character of a string is met right after
// a skip. NOT terminals, which name what they leave out, are not checked, nor is the built-in
// skipping of a grammar without a SKIP section.
void lr_skip_check_terminals(LR* lr);

// Prints the 0112 message of `e` (the listing's walk).
void lr_skip_print_hides(const LR_ERROR* e, FILE* f);

// Bytes of the SKIP part of the table image (note [skip part] in table/lr2.h); 0 when the table
// carries none.
[[nodiscard]] int64_t lr_skip_image_size(const LR* lr);

// Writes the SKIP part, when the table carries one, at set offset `at` of the image whose byte
// at set offset 64 is `p`; the caller has room for lr_skip_image_size bytes there.
void lr_skip_image(const LR* lr, unsigned char* p, int64_t at);

// --- WORDS section (lr/lr_words.cc) ---

// Setup: reads the WORDS section item `lr->words` (when there is one) into `lr->words_def`,
// recording 0040 for a section that is not one quoted text and one word.
void lr_create_words(LR* lr);

// Phase 0203, after the non terminals: finds the non terminal of names (0041 when there is
// none) and makes it a string.
void lr_words_name(LR* lr);

// Phase 0204, after the rules: the components of the names' rules over non terminals of
// terminals only are matched with the secondary table, so that keywords and the characters of
// names never meet in one table.
void lr_words_secondary(LR* lr);

// Phase 0205, after the string reductions: collects the keywords, the rules of non terminals
// of terminals only (not substrings, not the names) made of word characters.
void lr_words_keywords(LR* lr);

// Records 0115 once for a keyword whose first character meets the character set of another
// non terminal in one state (`rc` the component whose step split, `other` the component of
// the step it met), when the grammar has no WORDS section.
void lr_words_hint(LR* lr, const LR_RC* rc, const LR_RC* other);

// Bytes of the WORD part of the table image (note [word part] in table/lr2_codec.h); 0 without
// a WORDS section.
[[nodiscard]] int64_t lr_words_image_size(const LR* lr);

// Writes the WORD part at set offset `at` (lr_words_image_size bytes).
void lr_words_image(const LR* lr, unsigned char* p, int64_t at);

// --- Model operations ---

// A new rule numbered `++RS`, appended to `LR_R`; the caller links it into a non terminal's `R`
// and sets `rule_name`.
LR_R* lr_create_rule(LR* lr, int32_t line);

// A new component of `r` numbered `++RCS`, appended to `LR_RC` and `r->RC`.
LR_RC* lr_create_rc(LR* lr, LR_R* r);

// A new component of `r` (already in its non terminal's `R`), counted as `nt` non-terminal and
// `t` terminal components in the rule and the non terminal; records 0018 while the non
// terminal has both kinds.
LR_RC* lr_create_rule_comp(LR* lr, LR_R* r, int32_t nt, int32_t t, int32_t line);

// A new terminal of `ts` at `position`, whose character set `value` is interned in `LR::T`.
LR_T* lr_create_terminal(LR* lr, LR_TS* ts, int32_t position, const char* value);

// The rule of a component, and the non terminal of a rule (through their links).
LR_R* lr_rc_rule(const LR_RC* rc);
LR_NT* lr_rule_nt(const LR_R* r);

// The component name: the used non terminal's name, else the terminal's character set, else "".
const char* lr_rc_name(const LR_RC* rc);

// --- Optional expansion ---

// `RCN` is the chain node of a component c of a rule of `NT`, linked to the nodes of all
// components after c; `x` components are left out so far. Makes a copy of the rule (through
// `lr_optional_chain`) for every way of keeping or leaving out the optional components before
// c that leaves out at least one component in all, depth first with "kept" before "left out",
// from c back to the first component. Runs without recursion.
void lr_optional(LR* lr, LR_NT* NT, LR_RCN* RCN, int32_t x);

// `RCN` is the node of a rule's first component: a new rule named as the copied one, put at the
// front of `NT->R`, with a copy (non terminal and properties) of every component whose node
// has `in` = 1.
void lr_optional_chain(LR* lr, LR_NT* NT, LR_RCN* RCN);

// The first rule of `N` without components (an empty rule of an EMPTY non terminal), or null.
LR_R* lr_empty_rule(const LR_NT* N);

// --- Phases ---

// Phase 0203: non terminals from RULES, descriptions, start symbol (counter `start_symbol`
// when none; the caller then counts and ends), numbering in name order, property sections
// (0103 to 0109), the COLLAPSE section (0045, 0118 for an undefined or IGNOREd name), the
// sections EMPTY and REUSE (0113), and the system block `reuse`.
void lr_create_nts(LR* lr);

// Phase 0204: rules, rule names (0110), components, terminals, and 0009 to 0011, 0013, 0018 to
// 0020, 0037, 0118 for a COLLAPSE name of a string; then which non terminals may be empty and
// which match text (`nullable`, `solid`), and the zero productions of those that match nothing
// else (0019, 0038). Returns the `reuse` block to the system.
void lr_create_rcs(LR* lr);

// Phase 0205: unused non terminals (0102), properties onto components (a use of a nullable
// non terminal becomes optional), 0012, strings and substrings with their closure (0014, 0015),
// implicit strings (0016), zero productions made by section properties (0019), the optional
// expansion, a substring start symbol (0007), and the empty rule of a nullable start symbol.
void lr_process_strings(LR* lr);

// --- Messages ---

// Creates the message list with its first pending record.
void lr_error_list(LR* lr);

// Records a message whose fields the caller has stored in `lr->PERROR`: sets the line, adds one
// to `*counter` (when given), and opens a new pending record.
void lr_error_record(LR* lr, int32_t* counter, int32_t line);

// Computes `info` and `severe` from the counters and returns `severe`; when it is not 0, writes
// the listing (`lr_print`) first.
[[nodiscard]] int32_t lr_error_count(LR* lr);

// Prints the message of catalogue entry `mess` (an LR_MESS_* index of lr/lr_mess.h) held by the
// record `e`, as the listing shows it; prints nothing when `e` does not hold that message.
// Counter-only messages are not held by records.
void lr_error_print(LR* lr, const LR_ERROR* e, int32_t mess, FILE* f);

}  // namespace tavo
