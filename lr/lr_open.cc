// The compile pipeline: one grammar text to a grammar record, its listing, its C files and its
// saved compact table.
#include <cstdint>
#include <new>

#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/lr_cgen.h"
#include "lr/lr_mess.h"
#include "lr/lr_print.h"
#include "lr/lr_state.h"
#include "support/m.h"
#include "support/tavo_assert.h"
#include "void/void.h"

namespace tavo {

namespace {

void lr__phase(const char* status) { lr_status.store(status); }

// note [phase gates]: every phase sets its own progress text (`lr_status`) as it starts and
// raises its own messages; whether the compile goes on after a phase is decided here alone, at
// the gates of lr__compile, by the messages so far. Between two messages the pending record is
// blank (LR_ERROR).

// True when the messages so far stop the compile; the count has then written the listing.
bool lr__stop(LR* lr) {
  tavo_assert(lr_error_pending_blank(lr));
  return lr_error_count(lr) != 0;
}

// The phases after setup; returns at the first gate that finds a severe message. Without
// `files` the table is only condensed (a table that fails the loader's check counts as a
// failed save, as when it is saved), and nothing is written.
void lr__compile(LR* lr, bool files) {
  if (lr__stop(lr)) return;  // 0202: the reader's syntax errors, NAME, RULES

  lr_create_nts(lr);  // 0203: non terminals, descriptions, property sections
  lr_words_name(lr);  // 0203: the non terminal of names of a WORDS section
  // Only a missing start symbol (0006, severe) ends the compile here; the other messages of
  // 0203 are counted with those of 0204.
  if (lr->start_nt == nullptr) {
    (void)lr__stop(lr);
    return;
  }

  lr_create_rcs(lr);       // 0204: rules, components, terminals
  lr_words_secondary(lr);  // 0204: names in the secondary table, apart from keywords
  if (lr__stop(lr)) return;

  lr_process_strings(lr);  // 0205: string reductions and the optional expansion
  lr_words_keywords(lr);   // 0205: the keywords of a WORDS section
  lr_skip_check_terminals(lr);  // 0205: SKIP texts that hide a terminal's first character
  if (lr__stop(lr)) return;

  lr_expand_states(lr);  // 0206: the LR(0) machine from the start rule
  lr_reduce_states(lr);  // 0207: reactions onto identities, reduce-shift search
  lr_remove_states(lr);  // 0208: pruning of what the start state does not reach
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
  lr__phase(lr_status_void_parse_text);
  char empty[] = "";
  LR* lr = nullptr;
  try {
    VOID_PARSE* vp = void_parse(grammar != nullptr ? grammar : empty);
    lr = lr_setup(NAME != nullptr ? NAME : "", vp);
    if (!files) {
      // No output file at all: the listing that a severe message would write has no name.
      lr->print = lr->structs = lr->code = nullptr;
      lr->print_file = nullptr;
    }
    lr__compile(lr, files);
  } catch (const std::bad_alloc&) {
    // Refused memory (note [one out-of-memory path]): the compile's threads and areas are
    // ended here; the reader's area before setup adopted it is left to the call's lists.
    lr__phase(lr_status_inactive_text);
    if (m_call_current() != nullptr) lr_free(lr);  // else the process ends
    m_fatal_out_of_memory();
  }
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
  lr->lr2 = nullptr;  // lr_free must not meet the old table should the condensing fail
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
  lr_close_areas(lr);
}

void lr_close_areas(LR* lr) {
  m_close_wait(lr->closing);
  m_close(lr->rxm);
  m_close(lr->m);
}

}  // namespace tavo
