// The texts of the compile: the message catalogue (printed by the listing with the values its
// entry names) and the progress texts that `lr_status` points at.
//
// ORDER LR_MESS. The catalogue is one table, `LR_MESS_CATALOGUE`, one row per message in
// catalogue order; everything else is expanded from it and from `LR_MESS_PROGRESS_TEXTS`: the
// index enumeration LR_MESS_*, the named text constants, the text, number and class tables
// (the messages first, then the thirteen progress texts), the lookup by number, the counter of
// each message and the severity sums of `lr_error_count`. A new message is a new row; nothing
// else is kept in step by hand except the listing's walks (ORDER LR_MESS_WALKS in
// lr/lr_print.cc) and the printing of its values (lr_error_print, lr/lr_errors.cc).
//
// A row is X(ENUM, id, number, class, counter, text):
//   ENUM     the index is LR_MESS_<ENUM>;
//   id       the text constant is lr_error_<id>_text;
//   number   the message number, the four digits the text carries (checked at compile time);
//            0010 has a second, short form;
//   class    the LR_MESS_CLASS, without its prefix LR_CLASS_;
//   counter  the field of LR_ERRORS (lr/lr.h) the message counts in, as a member path;
//   text     the printf text; the comment above the row names the values it is printed with.
// A progress row is X(ENUM, id, number, text): LR_MESS_STATUS_<ENUM>, lr_status_<id>_text.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavo {

struct LR_ERRORS;

// How a message counts towards the outcome of a compile (a row's class column names one without
// its prefix: SEVERE for LR_CLASS_SEVERE).
enum LR_MESS_CLASS : int32_t {
  LR_CLASS_READER,       // severe, counted by the reader (0001 to 0003); the three share the
                         // counter `parse`, which adds to `severe` once
  LR_CLASS_SEVERE,       // the compile produces no table; the counter adds to `severe`
  LR_CLASS_SEVERE_CODE,  // severe; the counter holds a result code, any code but 0 is one error
  LR_CLASS_INFO,         // the table is still produced; the counter adds to `info`
  LR_CLASS_PROGRESS,     // a progress text, not a message
};

// ORDER LR_MESS: the catalogue, in catalogue order; LR_ERRORS (lr/lr.h) holds its counters.
#define LR_MESS_CATALOGUE(X)                                                                     \
  /* 0001: lines read, lists still open */                                                       \
  X(REQUIRED, required, 1, READER, parse,                                                        \
    "Line %-4d: 0001 %d closing parentheses required in grammar source\n")                       \
  /* 0002: line of the stray ")" */                                                              \
  X(IGNORED, ignored, 2, READER, parse, "Line %-4d: 0002 closing parenthesis ignored\n")         \
  /* 0003: line where the string ends */                                                         \
  X(QUOTE, quote, 3, READER, parse, "Line %-4d: 0003 closing quote assumed\n")                   \
  /* 0004: (none; never raised) */                                                               \
  X(NAME, name, 4, SEVERE, name, "Global   : 0004 NAME missing\n")                               \
  /* 0005: (none) */                                                                             \
  X(RULES, rules, 5, SEVERE, rules, "Global   : 0005 RULES missing\n")                           \
  /* 0006: (none; the counter is set to 1) */                                                    \
  X(START_SYMBOL, start_symbol, 6, SEVERE, start_symbol, "Global   : 0006 No start symbol\n")    \
  /* 0007: start symbol's line and name */                                                       \
  X(START_SUBSTR, start_substr, 7, SEVERE, start_substr,                                         \
    "Line %-4d: 0007 Start rule is a substring '%s'\n")                                          \
  /* 0008: printed inside lr_error_save_*_text (no line end) */                                  \
  X(SAVE, save, 8, SEVERE_CODE, save, "Global   : 0008 Unable to save")                          \
  /* 0009: line, option word, terminal text */                                                   \
  X(TERMINAL, terminal, 9, SEVERE, terminals,                                                    \
    "Line %-4d: 0009 Invalid terminal option '%s' for terminal '%s'\n")                          \
  /* 0010: line, option word, name before it */                                                  \
  X(NON_TERMINAL, non_terminal, 10, SEVERE, non_terminals,                                       \
    "Line %-4d: 0010 Invalid non terminal option '%s' for non terminal '%s'\n")                  \
  /* 0011: line, rule name, rule number */                                                       \
  X(SEC_NT, sec_nt, 11, SEVERE, sec_nts,                                                         \
    "Line %-4d: 0011 Secondary rule '%s(%d)' contains a non terminal\n")                         \
  /* 0012: line, rule, component name twice */                                                   \
  X(RC_SEC_NT, rc_sec_nt, 12, SEVERE, rc_sec_nts,                                                \
    "Line %-4d: 0012 Rule '%s(%d)' specifies '%s' as a secondary non terminal, but '%s' "        \
    "contains a non terminal\n")                                                                 \
  /* 0013: line, name */                                                                         \
  X(LHS, lhs, 13, SEVERE, lhss, "Line %-4d: 0013 Undefined non terminal '%s'\n")                 \
  /* 0010, short form: line, text (never raised) */                                              \
  X(NT_OPTION, nt_option, 10, SEVERE, nt_options,                                                \
    "Line %-4d: 0010 Invalid non terminal option '%s'\n")                                        \
  /* 0014: line, non terminal, component, rule */                                                \
  X(STR_STR, str_str, 14, SEVERE, str_strs,                                                      \
    "Line %-4d: 0014 String '%s' over string '%s' in rule '%s(%d)'\n")                           \
  /* 0015: as 0014 */                                                                            \
  X(SUBSTR_STR, substr_str, 15, SEVERE, substr_strs,                                             \
    "Line %-4d: 0015 Substring '%s' over string '%s' in rule '%s(%d)'\n")                        \
  /* 0016: as 0014 */                                                                            \
  X(NORMAL_SUBSTR, normal_substr, 16, SEVERE, normal_substrs,                                    \
    "Line %-4d: 0016 Normal '%s' over substring '%s' in rule '%s(%d)'\n")                        \
  /* 0017: line, nt(rule), nt(rule), state */                                                    \
  X(REDUCE, reduce, 17, SEVERE, reduces,                                                         \
    "Line %-4d: 0017 Reduce '%s(%d)' reduce '%s(%d)' at state %d\n")                             \
  /* 0018: line, rule */                                                                         \
  X(MIXED, mixed, 18, SEVERE, mixeds, "Line %-4d: 0018 Mixed rule '%s(%d)'\n")                   \
  /* 0019: line, rule */                                                                         \
  X(ZERO_PRODUCTION, zero_production, 19, SEVERE, zero_productions,                              \
    "Line %-4d: 0019 Zero production in rule '%s(%d)'\n")                                        \
  /* 0020: line, component name, rule */                                                         \
  X(REUSE, reuse, 20, SEVERE, reuses,                                                            \
    "Line %-4d: 0020 Re-use of non terminal '%s' in rule '%s(%d)'\n")                            \
  /* 0021: inside lr_error_non_deter_line_text (never raised) */                                 \
  X(NON_DETER, non_deter, 21, SEVERE, non_deter.count, "0021 Non-determinism")                   \
  /* 0022: line, name, rule of on, rule of off */                                                \
  X(IGNORE_CONFLICT, ignore_conflict, 22, SEVERE, ignore_conflict.count,                         \
    "Line %-4d: 0022 'Ignore' in definition of non terminal '%s' in rule '%s(%d)' conflicts "    \
    "with 'No Ignore' in rule '%s(%d)'\n")                                                       \
  /* 0023: as 0022 */                                                                            \
  X(SECOND_CONFLICT, second_conflict, 23, SEVERE, second_conflict.count,                         \
    "Line %-4d: 0023 'Secondary' in definition of non terminal '%s' in rule '%s(%d)' conflicts " \
    "with 'Not Secondary' in rule '%s(%d)'\n")                                                   \
  /* 0024: line, state, name(rcs), rule */                                                       \
  X(FINAL, final, 24, SEVERE, final.count,                                                       \
    "Line %-4d: 0024 Unable to locate next state from state %d on '%s(%d)' in rule '%s(%d)'\n")  \
  /* 0025: line, state, component name */                                                        \
  X(DOUBLED, doubled, 25, SEVERE, doubled.count,                                                 \
    "Line %-4d: 0025 Double exit from state %d on non terminal '%s'\n")                          \
  /* 0026: line, name(rcs), rule, state */                                                       \
  X(OVERLAP, overlap, 26, SEVERE, overlap.count,                                                 \
    "Line %-4d: 0026 Terminal symbol overlap on '%s(%d)' in rule '%s(%d)' which affects state "  \
    "%d\n")                                                                                      \
  /* 0027: line, state, name(rcs) */                                                             \
  X(NO_SHIFT_REDUCE, no_shift_reduce, 27, SEVERE, no_shift_reduces,                              \
    "Line %-4d: 0027 State %d contains neither shift nor reduce (rule component '%s(%d)')\n")    \
  /* 0028: line of SKIP */                                                                       \
  X(SKIP_EMPTY, skip_empty, 28, SEVERE, skip_empties, "Line %-4d: 0028 Empty SKIP section\n")    \
  /* 0029: line, the item's text */                                                              \
  X(SKIP_ITEM, skip_item, 29, SEVERE, skip_items, "Line %-4d: 0029 Invalid SKIP item '%s'\n")    \
  /* 0030: line of NONE */                                                                       \
  X(SKIP_NONE, skip_none, 30, SEVERE, skip_nones,                                                \
    "Line %-4d: 0030 NONE with other items in SKIP\n")                                           \
  /* 0031: line, the second text */                                                              \
  X(SKIP_WHITE, skip_white, 31, SEVERE, skip_whites,                                             \
    "Line %-4d: 0031 Second white-space text '%s' in SKIP\n")                                    \
  /* 0032: line */                                                                               \
  X(SKIP_NO_WHITE, skip_no_white, 32, SEVERE, skip_no_whites,                                    \
    "Line %-4d: 0032 Empty white-space text in SKIP\n")                                          \
  /* 0033: line */                                                                               \
  X(SKIP_NO_OPEN, skip_no_open, 33, SEVERE, skip_no_opens,                                       \
    "Line %-4d: 0033 Empty comment opening in SKIP\n")                                           \
  /* 0034: line, the opening */                                                                  \
  X(SKIP_NO_CLOSE, skip_no_close, 34, SEVERE, skip_no_closes,                                    \
    "Line %-4d: 0034 Empty closing text for comment '%s' in SKIP\n")                             \
  /* 0035: line, the opening */                                                                  \
  X(SKIP_WHITE_OPEN, skip_white_open, 35, SEVERE, skip_white_opens,                              \
    "Line %-4d: 0035 Comment opening '%s' begins with white space\n")                            \
  /* 0036: line, the opening */                                                                  \
  X(SKIP_DUP_OPEN, skip_dup_open, 36, SEVERE, skip_dup_opens,                                    \
    "Line %-4d: 0036 Duplicate comment opening '%s' in SKIP\n")                                  \
  /* 0040: line of WORDS */                                                                      \
  X(WORDS_FORM, words_form, 40, SEVERE, words_forms,                                             \
    "Line %-4d: 0040 WORDS needs one quoted text of word characters and the non terminal of "    \
    "names\n")                                                                                   \
  /* 0041: line, name */                                                                         \
  X(WORDS_NAME, words_name, 41, SEVERE, words_names,                                             \
    "Line %-4d: 0041 Undefined name non terminal '%s' in WORDS\n")                               \
  /* 0045: line, the item's text */                                                              \
  X(COLLAPSE_ITEM, collapse_item, 45, SEVERE, collapse_items,                                    \
    "Line %-4d: 0045 Invalid COLLAPSE item '%s': a name of a non terminal is expected\n")        \
  /* 0037: line, the terminal as written (quotes included) */                                    \
  X(NUL_TERMINAL, nul_terminal, 37, SEVERE, nul_terminals,                                       \
    "Line %-4d: 0037 Terminal %s holds a zero byte, which no text can match (only NOT may "      \
    "list it)\n")                                                                                \
  /* 0038: line, name */                                                                         \
  X(ONLY_EMPTY, only_empty, 38, SEVERE, only_empties,                                            \
    "Line %-4d: 0038 Non terminal '%s' in EMPTY has no rule that matches text, so it can only "  \
    "be empty\n")                                                                                \
  /* 0101: (none) */                                                                             \
  X(TITLE, title, 101, INFO, title, "Global   : 0101 TITLE missing\n")                           \
  /* 0102: line, name */                                                                         \
  X(RHS, rhs, 102, INFO, rhss, "Line %-4d: 0102 Unused non terminal '%s'\n")                     \
  /* 0103: line, name */                                                                         \
  X(OPTIONAL, optional, 103, INFO, optionals, "Line %-4d: 0103 Undefined optional '%s'\n")       \
  /* 0104: line, name */                                                                         \
  X(SECONDARY, secondary, 104, INFO, secondarys, "Line %-4d: 0104 Undefined secondary '%s'\n")   \
  /* 0105: line, name */                                                                         \
  X(STRING, string, 105, INFO, strings, "Line %-4d: 0105 Undefined string '%s'\n")               \
  /* 0106: line, name */                                                                         \
  X(ZERO, zero, 106, INFO, zeros, "Line %-4d: 0106 Undefined zero '%s'\n")                       \
  /* 0107: line, name */                                                                         \
  X(REPEAT, repeat, 107, INFO, repeats, "Line %-4d: 0107 Undefined repeat '%s'\n")               \
  /* 0108: line, name */                                                                         \
  X(CHOICE, choice, 108, INFO, choices, "Line %-4d: 0108 Undefined choice '%s'\n")               \
  /* 0109: line, name */                                                                         \
  X(IGNORE, ignore, 109, INFO, ignores, "Line %-4d: 0109 Undefined ignore '%s'\n")               \
  /* 0110: line, rule name, non terminal */                                                      \
  X(DUP_RULE_NAME, dup_rule_name, 110, INFO, dup_rule_names,                                     \
    "Line %-4d: 0110 Duplicate rule name '%s' within non terminal '%s'\n")                       \
  /* 0111: line, state, text, rule */                                                            \
  X(REDUCE_SHIFT, reduce_shift, 111, INFO, reduce_shift.count,                                   \
    "Line %-4d: 0111 Reduce-shift conflict from state %d, shift text '%s' or reduce by "         \
    "'%s(%d)'\n")                                                                                \
  /* 0115: line, keyword, its non terminal, the other non terminal */                            \
  X(WORDS_HINT, words_hint, 115, INFO, words_hints,                                              \
    "Line %-4d: 0115 Keyword '%s' of '%s' meets the characters of '%s': a WORDS section, such "  \
    "as WORDS ('abc...XYZ_0123456789' NAME), makes keywords whole words and keeps them out of "  \
    "names\n")                                                                                   \
  /* 0118: line, name, why */                                                                    \
  X(COLLAPSE, collapse, 118, INFO, collapses,                                                    \
    "Line %-4d: 0118 COLLAPSE of '%s' has no effect: %s\n")                                       \
  /* 0113: line, name, section word */                                                           \
  X(FORM_NAME, form_name, 113, INFO, form_names,                                                 \
    "Line %-4d: 0113 Undefined non terminal '%s' in %s\n")                                       \
  /* 0112: line, "white space" or "comment opening", the quoted text, the quoted terminal */    \
  X(SKIP_HIDES, skip_hides, 112, INFO, skip_hides,                                               \
    "Line %-4d: 0112 SKIP %s %s hides the first character of terminal %s\n")

#define LR_MESS_PROGRESS_TEXTS(X)                                                      \
  X(INACTIVE, inactive, 200, "0200 No grammar is being compiled")                      \
  X(START, start, 201, "0201 Started")                                                 \
  X(VOID_PARSE, void_parse, 202, "0202 Performing void language parse")                \
  X(CREATE_NTS, create_nts, 203, "0203 Creating non terminals")                        \
  X(CREATE_RCS, create_rcs, 204, "0204 Creating rule components")                      \
  X(PROCESS_STRS, process_strs, 205, "0205 Processing string reductions")              \
  X(EXPAND_STATES, expand_states, 206, "0206 Expanding states")                        \
  X(REDUCE_STATES, reduce_states, 207, "0207 Reducing states")                         \
  X(REMOVE_STATES, remove_states, 208, "0208 Removing unreachable states and actions") \
  X(SAVE, save, 209, "0209 Saving LR parse table")                                     \
  X(PRINT, print, 210, "0210 Printing LR parse table")                                 \
  X(FINISH, finish, 211, "0211 Finished")                                              \
  X(ABORT, abort, 212, "0212 Aborted by user")

#define LR__MESS_ENUM(E, id, number, cls, counter, text) LR_MESS_##E,
#define LR__MESS_STATUS_ENUM(E, id, number, text) LR_MESS_STATUS_##E,
// Indexes into the tables below.
enum LR_MESS : int32_t {
  LR_MESS_CATALOGUE(LR__MESS_ENUM)              // the messages
  LR_MESS_PROGRESS_TEXTS(LR__MESS_STATUS_ENUM)  // the progress texts, 0200 to 0212
  LR_MESS_COUNT                                 // number of entries
};
#undef LR__MESS_ENUM
#undef LR__MESS_STATUS_ENUM

// The whole table, LR_MESS_COUNT entries: the text of each entry.
extern const char* const lr_mess_texts[LR_MESS_COUNT];

// The message number of each entry (1 for 0001, ..., 101 for 0101; 200 to 212 for the progress
// texts).
extern const int32_t lr_mess_numbers[LR_MESS_COUNT];

// The class of each entry (LR_CLASS_PROGRESS for the progress texts).
extern const LR_MESS_CLASS lr_mess_classes[LR_MESS_COUNT];

// The first entry with message number `number`, or -1 when the table has none.
[[nodiscard]] int32_t lr_mess_find(int32_t number);

// The counter of message `mess` in `e`, or null for a progress text or an index out of range.
// Several entries may share a counter (the reader messages share `parse`).
[[nodiscard]] int32_t* lr_mess_counter(LR_ERRORS* e, int32_t mess);

// Writes `e->info` and `e->severe` from the counters of the catalogue: each counter is summed
// once into the sum of its class; a result-code counter adds 1 when it is not 0.
void lr_mess_sums(LR_ERRORS* e);

// The named texts of the table: lr_error_<id>_text for each message, lr_status_<id>_text for
// each progress text. They hold the same pointers as `lr_mess_texts`, so a progress pointer can
// be compared with `lr_status`.
#define LR__MESS_TEXT(E, id, number, cls, counter, text) \
  extern const char* const lr_error_##id##_text;
#define LR__MESS_STATUS_TEXT(E, id, number, text) extern const char* const lr_status_##id##_text;
LR_MESS_CATALOGUE(LR__MESS_TEXT)
LR_MESS_PROGRESS_TEXTS(LR__MESS_STATUS_TEXT)
#undef LR__MESS_TEXT
#undef LR__MESS_STATUS_TEXT

// The lines in which 0008 and 0021 are printed (not entries of the table).
extern const char* const lr_error_save_areas_text;        // text of 0008
extern const char* const lr_error_save_file_text;         // text of 0008, file name
extern const char* const lr_error_save_unsound_text;      // text of 0008, the table's fault
extern const char* const lr_error_non_deter_line_text;    // line, 0021, state, name, rule
extern const char* const lr_error_non_deter_states_text;  // existing and current targets

// The current progress text: always one of the thirteen progress pointers above; starts at
// `lr_status_inactive_text`. Written by the compile and the driver, read by the monitor.
extern std::atomic<const char*> lr_status;

}  // namespace tavo
