// The message catalogue and the progress texts.
#include "lr/lr_mess.h"

namespace tavo {

// ORDER LR_MESS
extern constexpr const char* lr_error_required_text =
    "Line %-4d: 0001 %d closing parentheses required in grammar source\n";
extern constexpr const char* lr_error_ignored_text =
    "Line %-4d: 0002 closing parenthesis ignored\n";
extern constexpr const char* lr_error_quote_text = "Line %-4d: 0003 closing quote assumed\n";
extern constexpr const char* lr_error_name_text = "Global   : 0004 NAME missing\n";
extern constexpr const char* lr_error_rules_text = "Global   : 0005 RULES missing\n";
extern constexpr const char* lr_error_start_symbol_text = "Global   : 0006 No start symbol\n";
extern constexpr const char* lr_error_start_substr_text =
    "Line %-4d: 0007 Start rule is a substring '%s'\n";
extern constexpr const char* lr_error_save_text = "Global   : 0008 Unable to save";
extern constexpr const char* lr_error_terminal_text =
    "Line %-4d: 0009 Invalid terminal option '%s' for terminal '%s'\n";
extern constexpr const char* lr_error_non_terminal_text =
    "Line %-4d: 0010 Invalid non terminal option '%s' for non terminal '%s'\n";
extern constexpr const char* lr_error_sec_nt_text =
    "Line %-4d: 0011 Secondary rule '%s(%d)' contains a non terminal\n";
extern constexpr const char* lr_error_rc_sec_nt_text =
    "Line %-4d: 0012 Rule '%s(%d)' specifies '%s' as a secondary non terminal, but '%s' "
    "contains a non terminal\n";
extern constexpr const char* lr_error_lhs_text = "Line %-4d: 0013 Undefined non terminal '%s'\n";
extern constexpr const char* lr_error_nt_option_text =
    "Line %-4d: 0010 Invalid non terminal option '%s'\n";
extern constexpr const char* lr_error_str_str_text =
    "Line %-4d: 0014 String '%s' over string '%s' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_substr_str_text =
    "Line %-4d: 0015 Substring '%s' over string '%s' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_normal_substr_text =
    "Line %-4d: 0016 Normal '%s' over substring '%s' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_reduce_text =
    "Line %-4d: 0017 Reduce '%s(%d)' reduce '%s(%d)' at state %d\n";
extern constexpr const char* lr_error_mixed_text = "Line %-4d: 0018 Mixed rule '%s(%d)'\n";
extern constexpr const char* lr_error_zero_production_text =
    "Line %-4d: 0019 Zero production in rule '%s(%d)'\n";
extern constexpr const char* lr_error_reuse_text =
    "Line %-4d: 0020 Re-use of non terminal '%s' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_non_deter_text = "0021 Non-determinism";
extern constexpr const char* lr_error_ignore_conflict_text =
    "Line %-4d: 0022 'Ignore' in definition of non terminal '%s' in rule '%s(%d)' conflicts "
    "with 'No Ignore' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_second_conflict_text =
    "Line %-4d: 0023 'Secondary' in definition of non terminal '%s' in rule '%s(%d)' conflicts "
    "with 'Not Secondary' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_final_text =
    "Line %-4d: 0024 Unable to locate next state from state %d on '%s(%d)' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_doubled_text =
    "Line %-4d: 0025 Double exit from state %d on non terminal '%s'\n";
extern constexpr const char* lr_error_overlap_text =
    "Line %-4d: 0026 Terminal symbol overlap on '%s(%d)' in rule '%s(%d)' which affects state "
    "%d\n";
extern constexpr const char* lr_error_no_shift_reduce_text =
    "Line %-4d: 0027 State %d contains neither shift nor reduce (rule component '%s(%d)')\n";
extern constexpr const char* lr_error_skip_empty_text = "Line %-4d: 0028 Empty SKIP section\n";
extern constexpr const char* lr_error_skip_item_text = "Line %-4d: 0029 Invalid SKIP item '%s'\n";
extern constexpr const char* lr_error_skip_none_text =
    "Line %-4d: 0030 NONE with other items in SKIP\n";
extern constexpr const char* lr_error_skip_white_text =
    "Line %-4d: 0031 Second white-space text '%s' in SKIP\n";
extern constexpr const char* lr_error_skip_no_white_text =
    "Line %-4d: 0032 Empty white-space text in SKIP\n";
extern constexpr const char* lr_error_skip_no_open_text =
    "Line %-4d: 0033 Empty comment opening in SKIP\n";
extern constexpr const char* lr_error_skip_no_close_text =
    "Line %-4d: 0034 Empty closing text for comment '%s' in SKIP\n";
extern constexpr const char* lr_error_skip_white_open_text =
    "Line %-4d: 0035 Comment opening '%s' begins with white space\n";
extern constexpr const char* lr_error_skip_dup_open_text =
    "Line %-4d: 0036 Duplicate comment opening '%s' in SKIP\n";
extern constexpr const char* lr_error_title_text = "Global   : 0101 TITLE missing\n";
extern constexpr const char* lr_error_rhs_text = "Line %-4d: 0102 Unused non terminal '%s'\n";
extern constexpr const char* lr_error_optional_text = "Line %-4d: 0103 Undefined optional '%s'\n";
extern constexpr const char* lr_error_secondary_text = "Line %-4d: 0104 Undefined secondary '%s'\n";
extern constexpr const char* lr_error_string_text = "Line %-4d: 0105 Undefined string '%s'\n";
extern constexpr const char* lr_error_zero_text = "Line %-4d: 0106 Undefined zero '%s'\n";
extern constexpr const char* lr_error_repeat_text = "Line %-4d: 0107 Undefined repeat '%s'\n";
extern constexpr const char* lr_error_choice_text = "Line %-4d: 0108 Undefined choice '%s'\n";
extern constexpr const char* lr_error_ignore_text = "Line %-4d: 0109 Undefined ignore '%s'\n";
extern constexpr const char* lr_error_dup_rule_name_text =
    "Line %-4d: 0110 Duplicate rule name '%s' within non terminal '%s'\n";
extern constexpr const char* lr_error_reduce_shift_text =
    "Line %-4d: 0111 Reduce-shift conflict from state %d, shift text '%s' or reduce by "
    "'%s(%d)'\n";

extern constexpr const char* lr_status_inactive_text = "0200 No grammar is being compiled";
extern constexpr const char* lr_status_start_text = "0201 Started";
extern constexpr const char* lr_status_void_parse_text = "0202 Performing void language parse";
extern constexpr const char* lr_status_create_nts_text = "0203 Creating non terminals";
extern constexpr const char* lr_status_create_rcs_text = "0204 Creating rule components";
extern constexpr const char* lr_status_process_strs_text = "0205 Processing string reductions";
extern constexpr const char* lr_status_expand_states_text = "0206 Expanding states";
extern constexpr const char* lr_status_reduce_states_text = "0207 Reducing states";
extern constexpr const char* lr_status_remove_states_text =
    "0208 Removing unreachable states and actions";
extern constexpr const char* lr_status_save_text = "0209 Saving LR parse table";
extern constexpr const char* lr_status_print_text = "0210 Printing LR parse table";
extern constexpr const char* lr_status_finish_text = "0211 Finished";
extern constexpr const char* lr_status_abort_text = "0212 Aborted by user";
// ORDER LR_MESS

extern constexpr const char* lr_error_save_areas_text =
    "%s as there is more than one area in condensed version\n";
extern constexpr const char* lr_error_save_file_text =
    "%s as file '%s' could not be opened for binary output\n";
extern constexpr const char* lr_error_save_unsound_text =
    "%s as the condensed table fails its check: %s\n";
extern constexpr const char* lr_error_non_deter_line_text =
    "Line %-4d: %s in state %d on non terminal '%s' in rule '%s(%d)'\n";
extern constexpr const char* lr_error_non_deter_states_text =
    "- Existing action goes to state %d, current action goes to state %d\n";

// ORDER LR_MESS
constinit const char* const lr_mess_texts[LR_MESS_COUNT] = {
    lr_error_required_text,
    lr_error_ignored_text,
    lr_error_quote_text,
    lr_error_name_text,
    lr_error_rules_text,
    lr_error_start_symbol_text,
    lr_error_start_substr_text,
    lr_error_save_text,
    lr_error_terminal_text,
    lr_error_non_terminal_text,
    lr_error_sec_nt_text,
    lr_error_rc_sec_nt_text,
    lr_error_lhs_text,
    lr_error_nt_option_text,
    lr_error_str_str_text,
    lr_error_substr_str_text,
    lr_error_normal_substr_text,
    lr_error_reduce_text,
    lr_error_mixed_text,
    lr_error_zero_production_text,
    lr_error_reuse_text,
    lr_error_non_deter_text,
    lr_error_ignore_conflict_text,
    lr_error_second_conflict_text,
    lr_error_final_text,
    lr_error_doubled_text,
    lr_error_overlap_text,
    lr_error_no_shift_reduce_text,
    lr_error_skip_empty_text,
    lr_error_skip_item_text,
    lr_error_skip_none_text,
    lr_error_skip_white_text,
    lr_error_skip_no_white_text,
    lr_error_skip_no_open_text,
    lr_error_skip_no_close_text,
    lr_error_skip_white_open_text,
    lr_error_skip_dup_open_text,
    lr_error_title_text,
    lr_error_rhs_text,
    lr_error_optional_text,
    lr_error_secondary_text,
    lr_error_string_text,
    lr_error_zero_text,
    lr_error_repeat_text,
    lr_error_choice_text,
    lr_error_ignore_text,
    lr_error_dup_rule_name_text,
    lr_error_reduce_shift_text,
    lr_status_inactive_text,
    lr_status_start_text,
    lr_status_void_parse_text,
    lr_status_create_nts_text,
    lr_status_create_rcs_text,
    lr_status_process_strs_text,
    lr_status_expand_states_text,
    lr_status_reduce_states_text,
    lr_status_remove_states_text,
    lr_status_save_text,
    lr_status_print_text,
    lr_status_finish_text,
    lr_status_abort_text,
};

const int32_t lr_mess_numbers[LR_MESS_COUNT] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  10,  14,  15,
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,
    32,  33,  34,  35,  36,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
    200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212,
};
// ORDER LR_MESS

constinit std::atomic<const char*> lr_status{lr_status_inactive_text};

}  // namespace tavo
