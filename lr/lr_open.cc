// The compile pipeline: one grammar text to a grammar record, its listing, its C files and its
// saved compact table.
#include <cstdint>

#include "lr/lr.h"
#include "lr/lr2.h"
#include "lr/lr_mess.h"
#include "lr/lr_print.h"
#include "lr/lr_state.h"
#include "lr/lr_cgen.h"
#include "support/m.h"
#include "void/void.h"

namespace tavo {

namespace {

void lr__phase(const char* status) { lr_status.store(status); }

// True when the messages so far stop the compile; the count has then written the listing.
bool lr__stop(LR* lr) { return lr_error_count(lr) != 0; }

// The phases after setup; returns at the first gate that finds a severe message. Without
// `files` the table is only condensed (a table that fails the loader's check counts as a
// failed save, as when it is saved), and nothing is written.
void lr__compile(LR* lr, bool files) {
  if (lr__stop(lr)) return;

  lr__phase(lr_status_create_nts_text);
  lr_create_nts(lr);  // non terminals, descriptions, property sections
  if (lr->start_nt == nullptr) {
    lr->errors.start_symbol = 1;
    (void)lr_error_count(lr);
    return;
  }

  lr__phase(lr_status_create_rcs_text);
  lr_create_rcs(lr);  // rules, components, terminals
  if (lr__stop(lr)) return;

  lr__phase(lr_status_process_strs_text);
  lr_process_strings(lr);  // string reductions and the optional expansion
  if (lr__stop(lr)) return;

  lr__phase(lr_status_expand_states_text);
  lr_expand_states(lr);  // the LR(0) machine from the start rule
  lr__phase(lr_status_reduce_states_text);
  lr_reduce_states(lr);  // reactions onto identities, reduce-shift search
  lr__phase(lr_status_remove_states_text);
  lr_remove_states(lr);  // pruning of what the start state does not reach
  if (lr__stop(lr)) return;

  if (!files) {
    lr->lr2 = lr_condense(lr);
    if (lr->table_fault != nullptr) {
      lr->errors.save = LR_SAVE_UNSOUND;
      (void)lr_error_count(lr);
    }
    return;
  }
  if (lr->print != nullptr) lr_print(lr);
  if (lr->structs != nullptr) lr_struct(lr);
  if (lr->code != nullptr) lr_load(lr);
  lr_save_table(lr);
}

void lr__open(const char* NAME, char* grammar, LR** Lr, bool files) {
  M_NEW_SCOPE refusals;  // note [one out-of-memory path]
  lr__phase(lr_status_void_parse_text);
  char empty[] = "";
  VOID_PARSE* vp = void_parse(grammar != nullptr ? grammar : empty);
  LR* lr = lr_setup(NAME != nullptr ? NAME : "", vp);
  if (!files) {
    // No output file at all: the listing that a severe message would write has no name.
    lr->print = lr->structs = lr->code = nullptr;
    lr->print_file = nullptr;
  }
  lr__compile(lr, files);
  *Lr = lr;
  lr__phase(lr_status_inactive_text);
}

}  // namespace

void lr_open(const char* NAME, char* grammar, LR** Lr) { lr__open(NAME, grammar, Lr, true); }

void lr_open_in_memory(const char* NAME, char* grammar, LR** Lr) {
  lr__open(NAME, grammar, Lr, false);
}

void lr_save_table(LR* lr) {
  lr__phase(lr_status_save_text);
  if (lr->lr2 != nullptr) lr2_free(lr->lr2);
  lr->lr2 = lr_condense(lr);
  lr_relocate(lr->lr2, -reinterpret_cast<intptr_t>(m_base(lr->lr2->mc)));
  lr->errors.save = lr->table_fault != nullptr
                        ? LR_SAVE_UNSOUND
                        : m_put(lr->lr2->image, lr2_image_root(lr->lr2), lr->save_file);
  if (lr->errors.save != M_OK) (void)lr_error_count(lr);
}

void lr_free(LR* lr) {
  if (lr == nullptr) return;
  if (lr->lr2 != nullptr) lr2_free(lr->lr2);
  if (lr->reuse != nullptr) m_free_area(lr->reuse);
  m_close(lr->m);
}

}  // namespace tavo
