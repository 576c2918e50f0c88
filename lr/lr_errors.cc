// Message records of a compile: the pending record, the count that gates the compile, and the
// printed form of each recorded message.
#include <cstdio>

#include "lr/lr.h"
#include "lr/lr_mess.h"
#include "lr/lr_print.h"
#include "lr/lr_state.h"

namespace tavo {

// Keeps one blank message record at the end of the compile's list for the phases to fill, and
// later turns filled records into text. A phase writes its findings into `PERROR`, then records
// them with a line number, which seals that record and appends a new blank one. Printing starts
// from a message number, which selects the field to read, and an unfilled field prints nothing.
// The small lookups from component to rule to non terminal follow list ownership upwards and give
// null when a link is missing; the print helpers turn such gaps into empty names and zeros.
LR_R* lr_rc_rule(const LR_RC* rc) {
  return rc != nullptr && rc->rc.u != nullptr ? x_owner<LR_R>(rc->rc.u) : nullptr;
}

// The rule's own link names the list it hangs in, and the owner of that list is the non terminal.
// A rule on no list gives null, which callers such as `lr__dot_rule` test for.
LR_NT* lr_rule_nt(const LR_R* r) {
  return r != nullptr && r->r.u != nullptr ? x_owner<LR_NT>(r->r.u) : nullptr;
}

// The non terminal is asked first, so a terminal's value is used only for a component without one.
// The result points into the grammar's records, so the caller must neither change nor free it.
const char* lr_rc_name(const LR_RC* rc) {
  if (rc == nullptr) return "";
  if (rc->nt != nullptr) return rc->nt->name;
  if (rc->t != nullptr && rc->t->value != nullptr) return rc->t->value;
  return "";
}

// Appending before `PERROR` is set keeps the rule that the pending record is the last of the list,
// which `lr_error_record` asserts. The link's `d` points back to the record so that a walk over
// the list can reach it.
void lr_error_list(LR* lr) {
  lr->ERROR.d = lr;
  LR_ERROR* e = m_new<LR_ERROR>(lr->m);
  e->error = m_new<Xl>(lr->m);
  e->error->d = e;
  x_list_append(&lr->ERROR, e->error);
  lr->PERROR = e;
}

// The caller must fill the fields of `PERROR` before this call, because afterwards `PERROR` is
// another, blank record. `lr__chain` relies on that change of pointer to notice that a message was
// raised. A null `counter` records the message without counting it.
void lr_error_record(LR* lr, int32_t* counter, int32_t line) {
  tavo_assert(lr->PERROR != nullptr && lr->ERROR.l == lr->PERROR->error);
  lr->PERROR->line_number = line;
  if (counter != nullptr) ++*counter;
  lr_error_list(lr);
  tavo_assert(lr_error_pending_blank(lr));
}

// Not a plain getter: the sums are refreshed first, and while the severe count is not zero each
// call also runs `lr_print`. A result of 0 means that no severe message was counted.
int32_t lr_error_count(LR* lr) {
  lr_mess_sums(&lr->errors);
  if (lr->errors.severe != 0) lr_print(lr);
  return lr->errors.severe;
}

namespace {

// This and the next helpers replace a missing object by "" or 0, so that a half-filled record can
// still be passed to a format that expects a string or a number.
const char* lr__rule_name(const LR_R* r) {
  return r != nullptr && r->rule_name != nullptr ? r->rule_name : "";
}
int32_t lr__rule_no(const LR_R* r) { return r != nullptr ? r->rs : 0; }
int32_t lr__state_no(const LR_S* s) { return s != nullptr ? s->states : 0; }
const char* lr__nt_name(const LR_NT* n) { return n != nullptr ? n->name : ""; }
const char* lr__key(const VOID_ITEM* v) { return v != nullptr && v->k != nullptr ? v->k : ""; }

// The item a sub-item belongs to (the name or terminal an option word follows).
const VOID_ITEM* lr__parent(const VOID_ITEM* v) {
  // An item that hangs in no list has no parent; the callers pass the null on to `lr__key`, which
  // prints it as an empty name.
  return v->item.u != nullptr ? x_owner<VOID_ITEM>(v->item.u) : nullptr;
}

// A rule printed as "name(number)" takes two values; 0017 puts the non terminal in its place.
void lr__print_rc_over(FILE* f, const char* text, int32_t line, const LR_RC* c) {
  const LR_R* r = lr_rc_rule(c);
  // The format is a variable, so the compiler cannot match it with the arguments: `text` must take
  // the line, three strings and a number in exactly this order.
  std::fprintf(f, text, line, lr__nt_name(lr_rule_nt(r)), lr_rc_name(c), lr__rule_name(r),
               lr__rule_no(r));
}

void lr__print_rule(FILE* f, const char* text, int32_t line, const LR_R* r) {
  std::fprintf(f, text, line, lr__rule_name(r), lr__rule_no(r));
}

// Null means the field was not filled and prints nothing, while an empty string still prints its
// message.
void lr__print_text(FILE* f, const char* text, int32_t line, const char* s) {
  if (s != nullptr) std::fprintf(f, text, line, s);
}

void lr__print_conflict(FILE* f, const char* text, int32_t line, const LR_ERROR_CONFLICT& c) {
  // `lr__conflict` puts the component that has the option in `on` and the one without it in `off`,
  // and records the greater of their lines: 12 and 30 give 30.
  if (c.on == nullptr) return;
  const LR_R* on = lr_rc_rule(c.on);
  const LR_R* off = lr_rc_rule(c.off);
  std::fprintf(f, text, line, lr_rc_name(c.on), lr__rule_name(on), lr__rule_no(on),
               lr__rule_name(off), lr__rule_no(off));
}

// The SKIP messages: the item named by the record's field for `mess`, printed with its line and,
// when the text names one, its key.
void lr__print_skip(const LR_ERROR* e, int32_t mess, FILE* f) {
  const LR_ERROR_SKIP& k = e->skip;
  // A pointer to member lets the switch choose only the field, leaving one place that reads and
  // prints it. Numbers outside the list return before it is used, since it would still be null.
  VOID_ITEM* const LR_ERROR_SKIP::*field = nullptr;
  switch (mess) {
    case LR_MESS_SKIP_EMPTY:
      field = &LR_ERROR_SKIP::empty;
      break;
    case LR_MESS_SKIP_ITEM:
      field = &LR_ERROR_SKIP::item;
      break;
    case LR_MESS_SKIP_NONE:
      field = &LR_ERROR_SKIP::none;
      break;
    case LR_MESS_SKIP_WHITE:
      field = &LR_ERROR_SKIP::white;
      break;
    case LR_MESS_SKIP_NO_WHITE:
      field = &LR_ERROR_SKIP::no_white;
      break;
    case LR_MESS_SKIP_NO_OPEN:
      field = &LR_ERROR_SKIP::no_open;
      break;
    case LR_MESS_SKIP_NO_CLOSE:
      field = &LR_ERROR_SKIP::no_close;
      break;
    case LR_MESS_SKIP_WHITE_OPEN:
      field = &LR_ERROR_SKIP::white_open;
      break;
    case LR_MESS_SKIP_DUP_OPEN:
      field = &LR_ERROR_SKIP::dup_open;
      break;
    default:
      return;
  }
  const VOID_ITEM* v = k.*field;
  // The key is passed for each of these texts; printf ignores arguments that a format does not
  // use.
  if (v != nullptr) std::fprintf(f, lr_mess_texts[mess], e->line_number, lr__key(v));
}

// A terminal as the grammar writes it: its source from the opening quote on, up to the closing
// quote, a line end or 60 characters.
void lr__print_source(char* out, size_t room, const VOID_ITEM* v) {
  // `room` must be at least 3, for two dots and the terminator. With 64, copying stops at n = 61,
  // the dots go to 61 and 62 and the terminator to 63.
  size_t n = 0;
  bool whole = false;
  for (const char* p = v->s; p != nullptr && *p != '\0' && *p != '\n' && n + 3 < room; ++p) {
    out[n++] = *p;
    // `e` is the last character itself, not the one behind it, so it is compared after the copy.
    // Reaching it is what suppresses the dots.
    if (p == v->e) {
      whole = true;
      break;
    }
  }
  if (!whole) {
    out[n++] = '.';
    out[n++] = '.';
  }
  out[n] = '\0';
}

// The messages of the forms EMPTY and REUSE and of terminals with a zero byte.
void lr__print_forms(const LR_ERROR* e, int32_t mess, FILE* f) {
  const int32_t line = e->line_number;
  switch (mess) {
    case LR_MESS_NUL_TERMINAL:
      // The source spelling is printed because a %s would end at the zero byte of the terminal's
      // text.
      if (e->nul_terminal != nullptr) {
        char text[64];
        lr__print_source(text, sizeof text, e->nul_terminal);
        std::fprintf(f, lr_error_nul_terminal_text, line, text);
      }
      break;
    case LR_MESS_ONLY_EMPTY:
      if (e->only_empty != nullptr) {
        std::fprintf(f, lr_error_only_empty_text, line, e->only_empty->name);
      }
      break;
    case LR_MESS_FORM_NAME:
      if (e->form_name != nullptr) {
        std::fprintf(f, lr_error_form_name_text, line, lr__key(e->form_name),
                     lr__key(lr__parent(e->form_name)));
      }
      break;
    default:
      break;
  }
}

void lr__print_state_messages(const LR_ERROR* e, int32_t mess, FILE* f) {
  int32_t line = e->line_number;
  switch (mess) {
    case LR_MESS_REDUCE:
      if (e->reduce1 != nullptr) {
        // The record holds the state and only the second rule; the first is read from the state at
        // printing time, so the state must still reduce by it.
        const LR_R* r1 = e->reduce1->reduce;
        std::fprintf(f, lr_error_reduce_text, line, lr__nt_name(lr_rule_nt(r1)), lr__rule_no(r1),
                     lr__nt_name(lr_rule_nt(e->reduce2)), lr__rule_no(e->reduce2),
                     e->reduce1->states);
      }
      break;
    case LR_MESS_NON_DETER:
      if (e->non_deter.rc != nullptr) {
        const LR_RC* c = e->non_deter.rc;
        const LR_R* r = lr_rc_rule(c);
        // `lr_error_non_deter_text` is an argument here, not a format, so a percent sign in it
        // would be printed as it stands.
        std::fprintf(f, lr_error_non_deter_line_text, line, lr_error_non_deter_text,
                     lr__state_no(e->non_deter.from), lr_rc_name(c), lr__rule_name(r),
                     lr__rule_no(r));
        // The second line contrasts the target of the recorded action with that of the component's
        // own action; a missing one shows as state 0.
        const LR_A* a = e->non_deter.action;
        std::fprintf(f, lr_error_non_deter_states_text, lr__state_no(a ? a->to : nullptr),
                     lr__state_no(c->action ? c->action->to : nullptr));
      }
      break;
    case LR_MESS_IGNORE_CONFLICT:
      lr__print_conflict(f, lr_error_ignore_conflict_text, line, e->ignore_conflict);
      break;
    case LR_MESS_SECOND_CONFLICT:
      lr__print_conflict(f, lr_error_second_conflict_text, line, e->second_conflict);
      break;
    case LR_MESS_FINAL:
      // `lr_locate_final_error` fills this field only while its count is 0 but records every time,
      // so later records arrive here with a null `rc` and stay silent.
      if (e->final.rc != nullptr) {
        const LR_R* r = lr_rc_rule(e->final.rc);
        std::fprintf(f, lr_error_final_text, line, lr__state_no(e->final.from),
                     lr_rc_name(e->final.rc), e->final.rc->rcs, lr__rule_name(r), lr__rule_no(r));
      }
      break;
    case LR_MESS_DOUBLED:
      if (e->doubled.action1 != nullptr) {
        std::fprintf(f, lr_error_doubled_text, line, lr__state_no(e->doubled.action1->from),
                     lr_rc_name(e->doubled.action1->rc));
      }
      break;
    case LR_MESS_OVERLAP:
      if (e->overlap.rc != nullptr) {
        const LR_R* r = lr_rc_rule(e->overlap.rc);
        std::fprintf(f, lr_error_overlap_text, line, lr_rc_name(e->overlap.rc), e->overlap.rc->rcs,
                     lr__rule_name(r), lr__rule_no(r), lr__state_no(e->overlap.s));
      }
      break;
    case LR_MESS_NO_SHIFT_REDUCE:
      if (e->no_shift_reduce != nullptr) {
        // The action at the root of the tree serves as the example, not the first in key order.
        // Without a component the name is empty and the number is -1.
        const Xt* root = e->no_shift_reduce->NT != nullptr ? e->no_shift_reduce->NT->td : nullptr;
        const LR_A* a = x_data<LR_A>(root);
        const LR_RC* c = a != nullptr ? a->rc : nullptr;
        std::fprintf(f, lr_error_no_shift_reduce_text, line, e->no_shift_reduce->states,
                     c != nullptr ? lr_rc_name(c) : "", c != nullptr ? c->rcs : -1);
      }
      break;
    case LR_MESS_REDUCE_SHIFT:
      if (e->reduce_shift.state != nullptr) {
        const LR_R* r = e->reduce_shift.state->reduce;
        std::fprintf(f, lr_error_reduce_shift_text, line, e->reduce_shift.state->states,
                     e->reduce_shift.text != nullptr ? e->reduce_shift.text : "", lr__rule_name(r),
                     lr__rule_no(r));
      }
      break;
    default:
      break;
  }
}

}  // namespace

// `mess` must be the number under which the record was filled, since it alone decides which field
// is read.
void lr_error_print(LR* lr, const LR_ERROR* e, int32_t mess, FILE* f) {
  (void)lr;
  int32_t line = e->line_number;
  switch (mess) {
    case LR_MESS_TERMINAL:
    case LR_MESS_NON_TERMINAL: {
      // Both messages have the same shape, an option word and the item it follows, so only the
      // field differs.
      const VOID_ITEM* o = mess == LR_MESS_TERMINAL ? e->terminal : e->non_terminal;
      if (o != nullptr) {
        std::fprintf(f, lr_mess_texts[mess], line, lr__key(o), lr__key(lr__parent(o)));
      }
      break;
    }
    case LR_MESS_SEC_NT:
      if (e->sec_nt != nullptr) {
        lr__print_rule(f, lr_error_sec_nt_text, line, lr_rc_rule(e->sec_nt));
      }
      break;
    case LR_MESS_RC_SEC_NT:
      if (e->rc_sec_nt != nullptr) {
        const LR_R* r = lr_rc_rule(e->rc_sec_nt);
        const char* n = lr_rc_name(e->rc_sec_nt);
        // The name is passed twice because the text takes it in two places.
        std::fprintf(f, lr_error_rc_sec_nt_text, line, lr__rule_name(r), lr__rule_no(r), n, n);
      }
      break;
    case LR_MESS_LHS:
      lr__print_text(f, lr_error_lhs_text, line, e->lhs);
      break;
    case LR_MESS_NT_OPTION:
      lr__print_text(f, lr_error_nt_option_text, line, e->nt_option);
      break;
    case LR_MESS_STR_STR:
      if (e->str_str != nullptr) lr__print_rc_over(f, lr_error_str_str_text, line, e->str_str);
      break;
    case LR_MESS_SUBSTR_STR:
      if (e->substr_str != nullptr) {
        lr__print_rc_over(f, lr_error_substr_str_text, line, e->substr_str);
      }
      break;
    case LR_MESS_NORMAL_SUBSTR:
      if (e->normal_substr != nullptr) {
        lr__print_rc_over(f, lr_error_normal_substr_text, line, e->normal_substr);
      }
      break;
    case LR_MESS_MIXED:
      if (e->mixed != nullptr) lr__print_rule(f, lr_error_mixed_text, line, lr_rc_rule(e->mixed));
      break;
    case LR_MESS_ZERO_PRODUCTION:
      if (e->zero_production != nullptr) {
        lr__print_rule(f, lr_error_zero_production_text, line, e->zero_production);
      }
      break;
    case LR_MESS_REUSE:
      if (e->reuse != nullptr) {
        const LR_R* r = lr_rc_rule(e->reuse);
        std::fprintf(f, lr_error_reuse_text, line, lr_rc_name(e->reuse), lr__rule_name(r),
                     lr__rule_no(r));
      }
      break;
    case LR_MESS_RHS:
      lr__print_text(f, lr_error_rhs_text, line, e->rhs);
      break;
    case LR_MESS_OPTIONAL:
      lr__print_text(f, lr_error_optional_text, line, e->optional);
      break;
    case LR_MESS_SECONDARY:
      lr__print_text(f, lr_error_secondary_text, line, e->secondary);
      break;
    case LR_MESS_STRING:
      lr__print_text(f, lr_error_string_text, line, e->string);
      break;
    case LR_MESS_ZERO:
      lr__print_text(f, lr_error_zero_text, line, e->zero);
      break;
    case LR_MESS_REPEAT:
      lr__print_text(f, lr_error_repeat_text, line, e->repeat);
      break;
    case LR_MESS_CHOICE:
      lr__print_text(f, lr_error_choice_text, line, e->choice);
      break;
    case LR_MESS_IGNORE:
      lr__print_text(f, lr_error_ignore_text, line, e->ignore);
      break;
    case LR_MESS_DUP_RULE_NAME:
      if (e->dup_rule_name != nullptr) {
        std::fprintf(f, lr_error_dup_rule_name_text, line, lr__rule_name(e->dup_rule_name),
                     lr__nt_name(lr_rule_nt(e->dup_rule_name)));
      }
      break;
    case LR_MESS_NUL_TERMINAL:
    case LR_MESS_ONLY_EMPTY:
    case LR_MESS_FORM_NAME:
      lr__print_forms(e, mess, f);
      break;
    case LR_MESS_SKIP_EMPTY:
    case LR_MESS_SKIP_ITEM:
    case LR_MESS_SKIP_NONE:
    case LR_MESS_SKIP_WHITE:
    case LR_MESS_SKIP_NO_WHITE:
    case LR_MESS_SKIP_NO_OPEN:
    case LR_MESS_SKIP_NO_CLOSE:
    case LR_MESS_SKIP_WHITE_OPEN:
    case LR_MESS_SKIP_DUP_OPEN:
      lr__print_skip(e, mess, f);
      break;
    case LR_MESS_WORDS_FORM:
      // The field serves only as a flag here; nothing of it is printed.
      if (e->words.form != nullptr) std::fprintf(f, lr_error_words_form_text, line);
      break;
    case LR_MESS_WORDS_NAME:
      lr__print_text(f, lr_error_words_name_text, line, e->words.name);
      break;
    case LR_MESS_WORDS_HINT:
      // Only `keyword` is tested, so whoever sets it must set `characters` and `text` as well.
      if (e->words.keyword != nullptr) {
        std::fprintf(f, lr_error_words_hint_text, line, e->words.text, e->words.keyword->name,
                     e->words.characters->name);
      }
      break;
    case LR_MESS_COLLAPSE_ITEM:
      if (e->collapse_item != nullptr) {
        std::fprintf(f, lr_error_collapse_item_text, line, lr__key(e->collapse_item));
      }
      break;
    case LR_MESS_COLLAPSE:
      if (e->collapse != nullptr) {
        // The reason is optional and prints as an empty string when absent.
        std::fprintf(f, lr_error_collapse_text, line, e->collapse,
                     e->collapse_why != nullptr ? e->collapse_why : "");
      }
      break;
    case LR_MESS_SKIP_HIDES:
      lr_skip_print_hides(e, f);
      break;
    default:
      // Numbers not handled above go on to the state messages, where an unknown one prints
      // nothing.
      lr__print_state_messages(e, mess, f);
      break;
  }
}

}  // namespace tavo
