/*
 * Builds grammar models for tests by running a text through parse, setup and the front-end phases
 * in order, then reads them back through lookups and text renderings. The output names are
 * redirected to the scratch directory before the first gate. Each later phase runs only if the
 * gate before it passed, so callers check `stopped` before relying on the model. Rendered C
 * strings are placed in the record's own memory, so they must not be used after the record is
 * released.
 */
#include "lr/lr_fixture.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "lr/lr_mess.h"
#include "lr/lr_state.h"
#include "test_files.h"

namespace tavo {

namespace {

// `nt` must name a non terminal of the model, since the lookup result is dereferenced. By number,
// a rule 2 with components A and B gives "2:A B"; a second rule is appended after " | ".
std::string lr__rules(LR* lr, const char* nt, bool by_number) {
  std::string s;
  for (LR_R* r : x_list_items<LR_R>(&lr_fixture_nt(lr, nt)->R)) {
    if (!s.empty()) s += " | ";
    s += (by_number ? std::to_string(r->rs) : std::string(r->rule_name)) + ":" +
         lr_fixture_rule_text(lr, r);
  }
  return s;
}

const char* lr__in_scratch(LR* lr, const char* suffix) {
  std::string s = std::string(lr_fixture_dir()) + lr->name + suffix;
  return m_text(lr->m, s.c_str());
}

}  // namespace

// `path` is built from `dir`, so `dir` must be declared first. Both are static, which keeps the
// returned pointer valid across calls.
const char* lr_fixture_dir() {
  static const test_files::TempDir dir;  // removed at the program's exit
  static const std::string path = [] {
    if (dir.path().empty()) std::abort();
    return dir.path() + "/";
  }();
  return path.c_str();
}

LR_FIXTURE lr_fixture_model(const char* text, int32_t through, const char* name) {
  LR_FIXTURE r;
  VOID_PARSE* vp = void_parse(text);
  LR* lr = r.lr = lr_setup(name, vp);
  lr->save_file = lr__in_scratch(lr, ".LRS");
  lr->print_file = lr__in_scratch(lr, ".LR");
  lr->struct_file = lr__in_scratch(lr, ".STR");
  lr->struct_file_n = lr__in_scratch(lr, ".N");
  lr->code_file = lr__in_scratch(lr, ".CC");
  if ((r.severe = lr_error_count(lr)) != 0) {
    r.stopped = 202;
    return r;
  }
  lr_create_nts(lr);
  // This gate tests the start symbol, not the severe count, so a model can pass it with severe
  // errors that the gate after the next phase then reports.
  if (lr->start_nt == nullptr) {
    r.severe = lr_error_count(lr);
    r.stopped = 203;
    return r;
  }
  if (through == 203) {
    m_free_area(lr->reuse);  // phase 0204 would return it
    lr->reuse = nullptr;
    return r;
  }
  lr_create_rcs(lr);
  if ((r.severe = lr_error_count(lr)) != 0) {
    r.stopped = 204;
    return r;
  }
  if (through == 204) return r;
  lr_process_strings(lr);
  // No early return here: `lr_status` is a global and must be reset whether or not this gate
  // fails.
  if ((r.severe = lr_error_count(lr)) != 0) r.stopped = 205;
  lr_status = lr_status_inactive_text;
  return r;
}

void lr_fixture_free(LR* lr) {
  if (lr != nullptr) lr_close_areas(lr);
}

LR_NT* lr_fixture_nt(LR* lr, const char* name) { return x_tree_get<LR_NT>(&lr->NT, name); }

LR_A* lr_fixture_action(LR* lr, const LR_S* s, const char* name) {
  const LR_NT* nt = lr_fixture_nt(lr, name);
  // Actions are keyed by the non terminal's number, so the name is resolved first; an unknown name
  // gives null.
  return nt ? x_tree_get_int<LR_A>(s->NT, static_cast<uint32_t>(nt->nts)) : nullptr;
}

LR_R* lr_fixture_rule(LR* lr, int32_t rs) {
  for (LR_R* r : x_list_items<LR_R>(&lr->LR_R)) {
    if (r->rs == rs) return r;
  }
  return nullptr;
}

LR_RC* lr_fixture_rc(LR* lr, int32_t rcs) {
  for (LR_RC* c : x_list_items<LR_RC>(&lr->LR_RC)) {
    if (c->rcs == rcs) return c;
  }
  return nullptr;
}

const char* lr_fixture_rule_text(LR* lr, const LR_R* r) {
  std::string s;
  for (LR_RC* c : x_list_items<LR_RC>(&r->RC)) {
    if (!s.empty()) s += ' ';
    s += lr_rc_name(c);
  }
  return m_text(lr->m, s.c_str());
}

std::string lr_fixture_rules_by_number(LR* lr, const char* nt) { return lr__rules(lr, nt, true); }

std::string lr_fixture_rules_by_name(LR* lr, const char* nt) { return lr__rules(lr, nt, false); }

const char* lr_fixture_messages(LR* lr, int32_t mess) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  if (f == nullptr) std::abort();
  // Messages that only a counter holds, printed as the listing prints them.
  const LR_ERRORS& n = lr->errors;
  if ((mess == LR_MESS_NAME && n.name) || (mess == LR_MESS_RULES && n.rules) ||
      (mess == LR_MESS_START_SYMBOL && n.start_symbol) || (mess == LR_MESS_TITLE && n.title)) {
    std::fputs(lr_mess_texts[mess], f);
  }
  if (mess == LR_MESS_START_SUBSTR && n.start_substr && lr->start_nt != nullptr) {
    std::fprintf(f, lr_error_start_substr_text, lr->start_nt->line_number, lr->start_nt->name);
  }
  for (LR_ERROR* e : x_list_items<LR_ERROR>(&lr->ERROR)) lr_error_print(lr, e, mess, f);
  // Closing the stream completes `buf` and `len`; reading them earlier could miss buffered output.
  std::fclose(f);
  const char* r = m_text(lr->m, buf, len);
  std::free(buf);
  return r;
}

}  // namespace tavo
