// The listing of a compile.
#include "lr/lr_print.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>
#include <iterator>

#include "lr/lr.h"
#include "lr/lr_mess.h"
#include "lr/lr_state.h"
#include "support/m.h"
#include "support/u.h"
#include "support/x.h"
#include "void/void.h"

namespace tavo {

namespace {

constexpr int kNameWidth = 16;         // names in the non-terminal and rule tables
constexpr int kNumberWidth = 8;        // every "%*d" of the listing
constexpr int32_t kStatesShown = 999;  // states without a conflict that are listed

// Record messages in the order of their walks: the severe ones, then the informational ones.
// ORDER LR_MESS_WALKS: every catalogue message that fills a record (lr/lr_mess.h) is walked once.
constexpr int32_t kSevereWalks[] = {
    LR_MESS_TERMINAL,
    LR_MESS_NON_TERMINAL,
    LR_MESS_SEC_NT,
    LR_MESS_RC_SEC_NT,
    LR_MESS_LHS,
    LR_MESS_NT_OPTION,
    LR_MESS_STR_STR,
    LR_MESS_SUBSTR_STR,
    LR_MESS_NORMAL_SUBSTR,
    LR_MESS_REDUCE,
    LR_MESS_MIXED,
    LR_MESS_ZERO_PRODUCTION,
    LR_MESS_REUSE,
    LR_MESS_NO_SHIFT_REDUCE,
    LR_MESS_NON_DETER,
    LR_MESS_IGNORE_CONFLICT,
    LR_MESS_SECOND_CONFLICT,
    LR_MESS_FINAL,
    LR_MESS_DOUBLED,
    LR_MESS_OVERLAP,
    LR_MESS_SKIP_EMPTY,
    LR_MESS_SKIP_ITEM,
    LR_MESS_SKIP_NONE,
    LR_MESS_SKIP_WHITE,
    LR_MESS_SKIP_NO_WHITE,
    LR_MESS_SKIP_NO_OPEN,
    LR_MESS_SKIP_NO_CLOSE,
    LR_MESS_SKIP_WHITE_OPEN,
    LR_MESS_SKIP_DUP_OPEN,
    LR_MESS_WORDS_FORM,
    LR_MESS_WORDS_NAME,
    LR_MESS_COLLAPSE_ITEM,
    LR_MESS_NUL_TERMINAL,
    LR_MESS_ONLY_EMPTY,
};
constexpr int32_t kInfoWalks[] = {
    LR_MESS_RHS,           LR_MESS_OPTIONAL,     LR_MESS_SECONDARY, LR_MESS_STRING,
    LR_MESS_ZERO,          LR_MESS_REPEAT,       LR_MESS_CHOICE,    LR_MESS_IGNORE,
    LR_MESS_DUP_RULE_NAME, LR_MESS_REDUCE_SHIFT, LR_MESS_WORDS_HINT,
    LR_MESS_COLLAPSE,      LR_MESS_FORM_NAME,    LR_MESS_SKIP_HIDES,
};

// Where the messages are printed: the listing, or (for lr_messages) a buffer from which each
// message is cut as a record right after it is printed. Headers go to the listing only.
struct lr__out {
  FILE* f;
  std::vector<LR_MESSAGE>* records = nullptr;  // null: the listing
  char** buf = nullptr;                        // the buffer's open_memstream words
  size_t* size = nullptr;
  size_t taken = 0;                            // bytes of the buffer cut so far

  void header(const char* text) const {
    if (records == nullptr) std::fputs(text, f);
  }
  // The bytes printed since the last cut, when there are any, as the record of `mess`.
  void cut(int32_t mess) {
    if (records == nullptr) return;
    std::fflush(f);
    if (*size == taken) return;
    std::string text(*buf + taken, *size - taken);
    taken = *size;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    LR_MESSAGE m;
    m.mess = mess;
    m.number = lr_mess_numbers[mess];
    m.severe = lr_mess_classes[mess] != LR_CLASS_INFO;
    if (text.compare(0, 5, "Line ") == 0) m.line = std::atoi(text.c_str() + 5);
    const size_t colon = text.find(": ");
    // "Line 12  : 0013 text" and "Global   : 0101 text": the text after the number.
    m.text = colon == std::string::npos ? text : text.substr(std::min(text.size(), colon + 7));
    records->push_back(std::move(m));
  }
};

// One walk over the whole message list (the pending record included) per message.
void lr__walks(LR* lr, const int32_t* mess, size_t n, lr__out& out) {
  for (size_t i = 0; i < n; ++i) {
    for (const LR_ERROR* e : x_list_items<LR_ERROR>(&lr->ERROR)) {
      lr_error_print(lr, e, mess[i], out.f);
      out.cut(mess[i]);
    }
  }
}

void lr__reader_messages(const LR* lr, lr__out& out) {
  const VOID_PARSE* vp = lr->vp;
  if (vp == nullptr || vp->errors.count == 0) return;
  FILE* f = out.f;
  if (vp->errors.required != 0) {
    std::fprintf(f, lr_error_required_text, static_cast<int>(vp->lines),
                 static_cast<int>(vp->errors.required));
    out.cut(LR_MESS_REQUIRED);
  }
  if (vp->errors.ignored != 0) {
    std::fprintf(f, lr_error_ignored_text, static_cast<int>(vp->errors.ignored));
    out.cut(LR_MESS_IGNORED);
  }
  if (vp->errors.quote != 0) {
    std::fprintf(f, lr_error_quote_text, static_cast<int>(vp->errors.quote));
    out.cut(LR_MESS_QUOTE);
  }
}

void lr__messages(LR* lr, lr__out& out) {
  const LR_ERRORS& e = lr->errors;
  FILE* f = out.f;
  if (e.severe == 0 && e.info == 0) {
    out.header("No errors detected\n");
    return;
  }
  if (e.severe != 0) out.header("Severe errors\n");
  if (e.parse != 0) out.header("Parse errors in grammar\n");
  lr__reader_messages(lr, out);
  if (e.name != 0) std::fputs(lr_error_name_text, f), out.cut(LR_MESS_NAME);
  if (e.rules != 0) std::fputs(lr_error_rules_text, f), out.cut(LR_MESS_RULES);
  if (e.start_symbol != 0) std::fputs(lr_error_start_symbol_text, f), out.cut(LR_MESS_START_SYMBOL);
  if (e.start_substr != 0 && lr->start_nt != nullptr) {
    std::fprintf(f, lr_error_start_substr_text, static_cast<int>(lr->start_nt->line_number),
                 lr->start_nt->name);
    out.cut(LR_MESS_START_SUBSTR);
  }
  if (e.save == 1) std::fprintf(f, lr_error_save_areas_text, lr_error_save_text);
  if (e.save == 2) {
    std::fprintf(f, lr_error_save_file_text, lr_error_save_text,
                 lr->save_file != nullptr ? lr->save_file : "");
  }
  if (e.save == LR_SAVE_UNSOUND) {
    std::fprintf(f, lr_error_save_unsound_text, lr_error_save_text,
                 lr->table_fault != nullptr ? lr->table_fault : "");
  }
  out.cut(LR_MESS_SAVE);
  lr__walks(lr, kSevereWalks, std::size(kSevereWalks), out);
  if (e.info != 0) out.header("Informational messages\n");
  if (e.title != 0) std::fputs(lr_error_title_text, f), out.cut(LR_MESS_TITLE);
  lr__walks(lr, kInfoWalks, std::size(kInfoWalks), out);
}

// Every word, the blank default included, is six characters wide, which keeps the attribute column
// aligned.
const char* lr__reduce_word(int32_t reduce_action) {
  switch (reduce_action) {
    case LR_REDUCE_NORMAL:
      return "Normal";
    case LR_REDUCE_STRING:
      return "String";
    case LR_REDUCE_SUBSTR:
      return "Substr";
    default:
      return "      ";
  }
}

void lr__non_terminals(LR* lr, FILE* f) {
  std::fprintf(f, "\nNon Terminals: Total of %d", static_cast<int>(lr->NTS));
  std::fputs("\nNon Terminal____ Reduce  Attributes\n", f);
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q != nullptr; q = x_tree_do_next(q, &nt)) {
    std::fprintf(f, "%-*s %s%s%s%s%s%s%s%s%s\n", kNameWidth, nt->name,
                 lr__reduce_word(nt->reduce_action), nt->zero ? "  Zero" : "",
                 nt->optional ? "  Optional" : "", nt->repeat ? "  Repeat" : "",
                 nt->choice ? "  Choice" : "", nt->string ? "  String" : "",
                 nt->secondary ? "  Secondary" : "", nt->nullable ? "  Empty" : "",
                 nt->reusable ? "  Reuse" : "");
  }
}

// One component of a rule line: name, number and option letters, as "  NAME(12 RO)".
void lr__component(const LR_RC* rc, FILE* f) {
  std::fprintf(f, "  %s(%d", lr_rc_name(rc), static_cast<int>(rc->rcs));
  // The two arrays are read by the same index, so a new option needs an entry at the same place in
  // both.
  const bool bits[] = {rc->repeat != 0, rc->optional != 0, rc->secondary != 0, rc->ignore != 0};
  const char letters[] = {'R', 'O', 'S', 'I'};
  bool first = true;
  for (size_t i = 0; i < std::size(bits); ++i) {
    if (!bits[i]) continue;
    // The space comes with the first letter only, so a component without options prints as
    // "NAME(12)".
    if (first) std::fputc(' ', f);
    std::fputc(letters[i], f);
    first = false;
  }
  std::fputc(')', f);
}

void lr__rules(LR* lr, FILE* f) {
  std::fprintf(f, "\nRules: Total of %d", static_cast<int>(lr->RS));
  std::fputs("\nRule____________  No._____  LHS_____________  #NT_____  RHS", f);
  LR_NT* nt = nullptr;
  // Rules are listed under their non terminal in tree order, while rs was given in order of
  // creation, so the numbers in the No. column need not ascend.
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q != nullptr; q = x_tree_do_next(q, &nt)) {
    std::fputs("\n", f);
    for (const LR_R* r : x_list_items<LR_R>(&nt->R)) {
      // Each rule line starts with its own newline, because the heading and the components leave
      // their line open. The newline written per non terminal thus becomes a blank line between
      // groups.
      std::fprintf(f, "\n%-*s  %*d  %-*s  %*d", kNameWidth,
                   r->rule_name != nullptr ? r->rule_name : "", kNumberWidth,
                   static_cast<int>(r->rs), kNameWidth, nt->name, kNumberWidth,
                   static_cast<int>(r->nt));
      for (const LR_RC* rc : x_list_items<LR_RC>(&r->RC)) lr__component(rc, f);
    }
  }
}

void lr__states(LR* lr, FILE* f) {
  // The total leaves out the eS states, and the start state prints as 0 when none has been set.
  std::fprintf(f, "\n\nStates: Total of %d\nStart state: %d", static_cast<int>(lr->STATES - lr->eS),
               lr->start_state != nullptr ? static_cast<int>(lr->start_state->states) : 0);
  int32_t shown = 0;
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) {
    if (!s->error) {
      // The walk goes on past the limit instead of ending, since states with an error are listed
      // wherever they stand. They do not use up the limit: with 1200 plain states and 3 in error,
      // 999 plus 3 are printed.
      if (shown >= kStatesShown) continue;
      ++shown;
    }
    lr_print_state(lr, s, f);
  }
}

// The name of a non-terminal action (every action listed here passes over a non terminal).
const char* lr__action_name(const LR_A* a) {
  if (a->rc != nullptr && a->rc->nt != nullptr) return a->rc->nt->name;
  return a->action.k != nullptr ? static_cast<const char*>(a->action.k) : "";
}

// A missing state prints as -1.
int lr__number(const LR_S* s) { return s != nullptr ? static_cast<int>(s->states) : -1; }

// A state that has been identified with another is shown under the number of that other one, so if
// state 12 has state 7 as its identify, 7 is printed. Only one step is followed.
int lr__identity_number(const LR_S* s) {
  return s != nullptr ? lr__number(s->identify != nullptr ? s->identify : s) : -1;
}

// note [terminal groups]
// The terminal actions of one table are grouped by the target of their chain action; a state
// has at most one terminal action per character code in a table, so 256 groups suffice. The
// groups are kept in a tree keyed by target number over a fixed array, so one pass over the
// actions and one pass over 256 flags per group print the table.
struct LR_TGROUP {
  Xt node;                  // key: target number; datum: the group
  int32_t target;           // number of the target state
  unsigned char flag[256];  // flag[c] != 0: character c leads to the target
};

// With 'a' and 'c' leading to state 5 and 'b' to state 7, the output is two lines, "5 ac" and "7
// b", with the numbers padded. The flags are only ever set here, so the groups must start zeroed.
void lr__terminal_table(const XT* t, FILE* f) {
  LR_TGROUP* groups = static_cast<LR_TGROUP*>(m_alloc_area(256 * sizeof(LR_TGROUP)));
  XT tree{};
  int32_t used = 0;
  LR_At* at = nullptr;
  for (Xt* q = x_tree_do_first(t, &at); q != nullptr; q = x_tree_do_next(q, &at)) {
    // The chain action's target takes precedence; the entry's own target is used when there is no
    // chain action or it leads nowhere.
    const LR_S* to = at->action != nullptr && at->action->to != nullptr ? at->action->to : at->to;
    int32_t target = lr__number(to);
    // A missing target has number -1, which the cast turns into the key 4294967295, so such
    // entries form a group of their own; the signed number is kept in target for printing.
    LR_TGROUP* g = x_tree_get_int<LR_TGROUP>(&tree, static_cast<uint32_t>(target));
    // The bound protects the fixed array. Were it ever reached, entries with a further new target
    // would be skipped, while those of known targets still joined their groups.
    if (g == nullptr && used < 256) {
      g = &groups[used++];
      g->target = target;
      g->node.d = g;
      g->node.k = x_key_int(static_cast<uint32_t>(target));
      (void)x_tree_put_int(&tree, &g->node);
    }
    // The mask keeps the index within the 256 flags whatever the type or sign of k.
    if (g != nullptr) g->flag[at->k & 0xFF] = 1;
  }
  LR_TGROUP* g = nullptr;
  for (Xt* q = x_tree_do_first(&tree, &g); q != nullptr; q = x_tree_do_next(q, &g)) {
    std::fprintf(f, "\n  %*d ", kNumberWidth, static_cast<int>(g->target));
    for (int c = 0; c < 256; ++c) {
      // Characters are written as raw bytes in code order, so control characters reach the listing
      // as they are.
      if (g->flag[c]) std::fputc(c, f);
    }
  }
  // The tree's nodes lie inside the groups, so the array may be released only after the last walk.
  // The tree header is a local and needs no release.
  m_free_area(groups);
}

}  // namespace

void lr_print_messages(LR* lr, FILE* f) {
  lr__out out{f};
  lr__messages(lr, out);
}

std::vector<LR_MESSAGE> lr_messages(LR* lr) {
  std::vector<LR_MESSAGE> records;
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  if (f == nullptr) throw std::bad_alloc();
  lr__out out{f, &records, &buf, &size};
  try {
    lr__messages(lr, out);
  } catch (...) {
    std::fclose(f);
    std::free(buf);
    throw;
  }
  std::fclose(f);
  std::free(buf);
  return records;
}

// Prints one state; each part appears only if the state has it, so the function also serves states
// that are not yet expanded or reduced.
void lr_print_state(LR* lr, LR_S* S, FILE* f) {
  std::fprintf(f, "\n\nState %*d", kNumberWidth, static_cast<int>(S->states));
  if (S->complete) std::fputs(" EXPANDED", f);
  if (S == lr->end_state) std::fputs("      FINAL", f);
  std::fputs("\n", f);
  if (S->NT != nullptr && S->NT->td != nullptr) {
    std::fputs("  Non terminals\n", f);
    LR_A* a = nullptr;
    for (Xt* q = x_tree_do_first(S->NT, &a); q != nullptr; q = x_tree_do_next(q, &a)) {
      // The target is shown by its own number here, whereas the reactions below show the number of
      // the identity.
      std::fprintf(f, "    %s(%d)", lr__action_name(a), lr__number(a->to));
    }
  }
  // A state has two separate terminal tables; each is grouped on its own, so the same target can
  // appear under both.
  for (int i = 0; i < 2; ++i) {
    if (S->t[i] == nullptr) continue;
    std::fprintf(f, "\n  Terminals %d", i);
    lr__terminal_table(S->t[i], f);
  }
  if (S->reduce != nullptr) {
    const LR_R* r = S->reduce;
    // The first number counts only the rule's non terminal components, as kept by
    // lr_create_rule_comp; the one in brackets is the rule's number.
    std::fprintf(f, "\n  Reduce by %d rule %s(%d):\n", static_cast<int>(r->nt),
                 r->rule_name != nullptr ? r->rule_name : "", static_cast<int>(r->rs));
    if (S->REACTION != nullptr) {
      std::fputs("    From____  To______  Push  Non terminal\n", f);
      LR_A* a = nullptr;
      for (Xt* q = x_tree_do_first(S->REACTION, &a); q != nullptr; q = x_tree_do_next(q, &a)) {
        // Both ends go through lr__identity_number, so a reaction names the states that stand for
        // the merged ones.
        std::fprintf(f, "    %*d  %*d  %4d  %-*s\n", kNumberWidth, lr__identity_number(a->from),
                     kNumberWidth, lr__identity_number(a->to), static_cast<int>(a->push),
                     kNumberWidth, lr__action_name(a));
      }
    }
  }
  if (S->rc_expanded != nullptr) {
    std::fputs("\n\nExpand rule components:", f);
    // The components are listed in the order of the vector, with the number they also carry in the
    // rule table, which lets a reader match the two.
    for (int32_t i = 0; i < S->rc_expanded->count; ++i) {
      const LR_RC* rc = x_vector_at<LR_RC>(S->rc_expanded, i);
      std::fprintf(f, "  %s(%d)", lr_rc_name(rc), static_cast<int>(rc->rcs));
    }
    std::fputs("\n", f);
  }
}

std::span<const int32_t> lr_print_walks(bool severe) {
  if (severe) return {kSevereWalks, std::size(kSevereWalks)};
  return {kInfoWalks, std::size(kInfoWalks)};
}

void lr_print(LR* lr) {
  lr_status.store(lr_status_print_text);
  U_OUT o;
  if (u_out_open(&o, lr->print_file, false) != 0) return;
  FILE* f = o.f;
  std::fprintf(f, "\nLR Parser: %s - %s\n", lr->name != nullptr ? lr->name : "",
               lr->title != nullptr ? lr->title : "Untitled");
  lr_print_messages(lr, f);
  if (lr->skip_def != nullptr) lr_print_skip(lr->skip_def, f);
  if (lr->words_def != nullptr) lr_print_words(lr->words_def, f);
  if (lr->NT.td != nullptr) {
    lr__non_terminals(lr, f);
    lr__rules(lr, f);
  }
  if (lr->STATE.f != nullptr) lr__states(lr, f);
  std::fputs("\n", f);
  if (lr->vp != nullptr) void_print(lr->vp, f);
  (void)u_out_close(&o);
}

}  // namespace tavo
