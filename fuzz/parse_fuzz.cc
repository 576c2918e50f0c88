// Fuzz target: arbitrary texts parsed with the tables of fuzz/tables.txt (the example grammars
// and a grammar with block comments in its SKIP section), compiled once at start-up. The first
// byte of an input picks the table by its line there, the rest is the text. Every failed parse
// writes its error report (the library does so), and now and then a successful one its parse
// report, into the working folder.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "lr/lr2.h"
#include "runtime/lr_parse.h"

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
  tavo::lr_parse_free(p);
  tavo_fuzz::end();
  return 0;
}
