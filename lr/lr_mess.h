// The texts of the compile: the message catalogue (printed by the listing with the values its
// entry names) and the progress texts that `lr_status` points at.
//
// The catalogue and the progress texts are one table, `lr_mess_texts`, indexed by LR_MESS_*:
// the messages in catalogue order, then the thirteen progress texts. The named constants hold
// the same pointers as the table, so a progress pointer can be compared with `lr_status`.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavo {

// Indexes into `lr_mess_texts`. ORDER LR_MESS: this enumeration, the constants below and the
// table in lr/lr_mess.cc list the same entries in the same order.
enum LR_MESS : int32_t {
  LR_MESS_REQUIRED,              // 0001
  LR_MESS_IGNORED,               // 0002
  LR_MESS_QUOTE,                 // 0003
  LR_MESS_NAME,                  // 0004
  LR_MESS_RULES,                 // 0005
  LR_MESS_START_SYMBOL,          // 0006
  LR_MESS_START_SUBSTR,          // 0007
  LR_MESS_SAVE,                  // 0008
  LR_MESS_TERMINAL,              // 0009
  LR_MESS_NON_TERMINAL,          // 0010
  LR_MESS_SEC_NT,                // 0011
  LR_MESS_RC_SEC_NT,             // 0012
  LR_MESS_LHS,                   // 0013
  LR_MESS_NT_OPTION,             // 0010, short form
  LR_MESS_STR_STR,               // 0014
  LR_MESS_SUBSTR_STR,            // 0015
  LR_MESS_NORMAL_SUBSTR,         // 0016
  LR_MESS_REDUCE,                // 0017
  LR_MESS_MIXED,                 // 0018
  LR_MESS_ZERO_PRODUCTION,       // 0019
  LR_MESS_REUSE,                 // 0020
  LR_MESS_NON_DETER,             // 0021
  LR_MESS_IGNORE_CONFLICT,       // 0022
  LR_MESS_SECOND_CONFLICT,       // 0023
  LR_MESS_FINAL,                 // 0024
  LR_MESS_DOUBLED,               // 0025
  LR_MESS_OVERLAP,               // 0026
  LR_MESS_NO_SHIFT_REDUCE,       // 0027
  LR_MESS_SKIP_EMPTY,            // 0028
  LR_MESS_SKIP_ITEM,             // 0029
  LR_MESS_SKIP_NONE,             // 0030
  LR_MESS_SKIP_WHITE,            // 0031
  LR_MESS_SKIP_NO_WHITE,         // 0032
  LR_MESS_SKIP_NO_OPEN,          // 0033
  LR_MESS_SKIP_NO_CLOSE,         // 0034
  LR_MESS_SKIP_WHITE_OPEN,       // 0035
  LR_MESS_SKIP_DUP_OPEN,         // 0036
  LR_MESS_TITLE,                 // 0101
  LR_MESS_RHS,                   // 0102
  LR_MESS_OPTIONAL,              // 0103
  LR_MESS_SECONDARY,             // 0104
  LR_MESS_STRING,                // 0105
  LR_MESS_ZERO,                  // 0106
  LR_MESS_REPEAT,                // 0107
  LR_MESS_CHOICE,                // 0108
  LR_MESS_IGNORE,                // 0109
  LR_MESS_DUP_RULE_NAME,         // 0110
  LR_MESS_REDUCE_SHIFT,          // 0111
  LR_MESS_STATUS_INACTIVE,       // 0200
  LR_MESS_STATUS_START,          // 0201
  LR_MESS_STATUS_VOID_PARSE,     // 0202
  LR_MESS_STATUS_CREATE_NTS,     // 0203
  LR_MESS_STATUS_CREATE_RCS,     // 0204
  LR_MESS_STATUS_PROCESS_STRS,   // 0205
  LR_MESS_STATUS_EXPAND_STATES,  // 0206
  LR_MESS_STATUS_REDUCE_STATES,  // 0207
  LR_MESS_STATUS_REMOVE_STATES,  // 0208
  LR_MESS_STATUS_SAVE,           // 0209
  LR_MESS_STATUS_PRINT,          // 0210
  LR_MESS_STATUS_FINISH,         // 0211
  LR_MESS_STATUS_ABORT,          // 0212
  LR_MESS_COUNT                  // number of entries
};                               // ORDER LR_MESS

// The whole table, LR_MESS_COUNT entries.
extern const char* const lr_mess_texts[LR_MESS_COUNT];

// The message number of each catalogue entry (1 for 0001, ..., 101 for 0101; 200 to 212 for the
// progress texts).
extern const int32_t lr_mess_numbers[LR_MESS_COUNT];

// --- Message catalogue (ORDER LR_MESS) ---
extern const char* const lr_error_required_text;         // line count, lists still open
extern const char* const lr_error_ignored_text;          // line of the stray ")"
extern const char* const lr_error_quote_text;            // line where the string ends
extern const char* const lr_error_name_text;             // (none)
extern const char* const lr_error_rules_text;            // (none)
extern const char* const lr_error_start_symbol_text;     // (none)
extern const char* const lr_error_start_substr_text;     // start symbol's line and name
extern const char* const lr_error_save_text;             // text of 0008 (no line end)
extern const char* const lr_error_terminal_text;         // line, option word, terminal text
extern const char* const lr_error_non_terminal_text;     // line, option word, name before it
extern const char* const lr_error_sec_nt_text;           // line, rule name, rule number
extern const char* const lr_error_rc_sec_nt_text;        // line, rule, component name twice
extern const char* const lr_error_lhs_text;              // line, name
extern const char* const lr_error_nt_option_text;        // line, text
extern const char* const lr_error_str_str_text;          // line, non terminal, component, rule
extern const char* const lr_error_substr_str_text;       // as 0014
extern const char* const lr_error_normal_substr_text;    // as 0014
extern const char* const lr_error_reduce_text;           // line, nt(rule), nt(rule), state
extern const char* const lr_error_mixed_text;            // line, rule
extern const char* const lr_error_zero_production_text;  // line, rule
extern const char* const lr_error_reuse_text;            // line, component name, rule
extern const char* const lr_error_non_deter_text;        // text of 0021 (no line end)
extern const char* const lr_error_ignore_conflict_text;  // line, name, rule of on, rule of off
extern const char* const lr_error_second_conflict_text;  // as 0022
extern const char* const lr_error_final_text;            // line, state, name(rcs), rule
extern const char* const lr_error_doubled_text;          // line, state, component name
extern const char* const lr_error_overlap_text;          // line, name(rcs), rule, state
extern const char* const lr_error_no_shift_reduce_text;  // line, state, name(rcs)
extern const char* const lr_error_skip_empty_text;       // line of SKIP
extern const char* const lr_error_skip_item_text;        // line, the item's text
extern const char* const lr_error_skip_none_text;        // line of NONE
extern const char* const lr_error_skip_white_text;       // line, the second text
extern const char* const lr_error_skip_no_white_text;    // line
extern const char* const lr_error_skip_no_open_text;     // line
extern const char* const lr_error_skip_no_close_text;    // line, the opening
extern const char* const lr_error_skip_white_open_text;  // line, the opening
extern const char* const lr_error_skip_dup_open_text;    // line, the opening
extern const char* const lr_error_title_text;            // (none)
extern const char* const lr_error_rhs_text;              // line, name
extern const char* const lr_error_optional_text;         // line, name
extern const char* const lr_error_secondary_text;        // line, name
extern const char* const lr_error_string_text;           // line, name
extern const char* const lr_error_zero_text;             // line, name
extern const char* const lr_error_repeat_text;           // line, name
extern const char* const lr_error_choice_text;           // line, name
extern const char* const lr_error_ignore_text;           // line, name
extern const char* const lr_error_dup_rule_name_text;    // line, rule name, non terminal
extern const char* const lr_error_reduce_shift_text;     // line, state, text, rule

// --- Progress texts (ORDER LR_MESS) ---
extern const char* const lr_status_inactive_text;       // "0200 No grammar is being compiled"
extern const char* const lr_status_start_text;          // "0201 Started"
extern const char* const lr_status_void_parse_text;     // "0202 ..."
extern const char* const lr_status_create_nts_text;     // "0203 ..."
extern const char* const lr_status_create_rcs_text;     // "0204 ..."
extern const char* const lr_status_process_strs_text;   // "0205 ..."
extern const char* const lr_status_expand_states_text;  // "0206 ..."
extern const char* const lr_status_reduce_states_text;  // "0207 ..."
extern const char* const lr_status_remove_states_text;  // "0208 ..."
extern const char* const lr_status_save_text;           // "0209 ..."
extern const char* const lr_status_print_text;          // "0210 ..."
extern const char* const lr_status_finish_text;         // "0211 Finished"
extern const char* const lr_status_abort_text;          // "0212 Aborted by user"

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
