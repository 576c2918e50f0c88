// Fuzz target: arbitrary texts parsed with the tables of fuzz/tables.txt (the example grammars
// and a grammar with block comments in its SKIP section), compiled once at start-up. The first
// byte of an input picks the table by its line there, the rest is the text. Every failed parse
// writes its error report (the library does so), and now and then a successful one its parse
// report, into the working folder.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "runtime/lr_expect.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"

namespace {

// The parse with recovery (note [recovery]): every error line of the text, at most 64 of them,
// and the tree with its error nodes when the parse gets to the end.
void recover_all(tavo::LR2* t, const char* text, size_t n) {
  tavo::LR_P* p = tavo::lr_parse_create(t, text, n, true, tavo::LR_STACK_SIZE);
  const char* c = tavo::lr_skip(p, &p->space, p->text);
  tavo::LR_RUN r{t->start_state, c, c, tavo::bp_shift_primary, 0, true, false};
  (void)tavo::lr_parse_run(p, &r, nullptr);
  bool accepted = tavo::lr_parse_accepted(p, r.c);
  for (int k = 0; k < 64 && !accepted; ++k) {
    ++p->errors;
    tavo::LR_ERROR_LINE e;
    tavo::lr_error_line(p, r.S, r.c, r.C, &e);
    (void)tavo::lr_error_text("F", e);
    (void)tavo::lr_error_note("F", e);
    if (!tavo::lr_parse_recover(p, &r)) break;
    accepted = tavo::lr_parse_resume(p, &r);
  }
  if (accepted) {
    if (p->parse_tree == nullptr) p->parse_tree = p->current->pt;
    tavo::lr_parse_recovered(p);
    (void)tavo::lr_linearize_tree(p);
  }
  tavo::lr_parse_free(p);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  (void)tavo_fuzz::listed_tables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static long parsed = 0;
  if (size == 0) return 0;
  const std::vector<tavo::LR2*>& tables = tavo_fuzz::listed_tables();
  tavo_fuzz::begin(data, size);
  tavo::LR2* t = tables[data[0] % tables.size()];
  tavo::LR_P* p = nullptr;
  tavo::lr_parse_open_n(&p, t, reinterpret_cast<const char*>(data + 1), size - 1,
                        tavo_fuzz::work_dir(), tavo::LR_STACK_SIZE);
  if (p->errors == 0 && p->parse_tree != nullptr && ++parsed % 16 == 0) {
    (void)tavo::lr_print_parse(p);
  }
  const bool failed = p->errors != 0;
  tavo::lr_parse_free(p);
  if (failed) recover_all(t, reinterpret_cast<const char*>(data + 1), size - 1);
  tavo_fuzz::end();
  return 0;
}
