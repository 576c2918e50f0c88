// Fuzz target: the void-language reader on arbitrary bytes, with path lookups (themselves
// void language, taken from the input's first line) and now and then the printed item tree.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_util.h"
#include "void/void.h"

namespace {

FILE* sink = nullptr;  // where the printed trees go

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  sink = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static long runs = 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  tavo_fuzz::begin(data, size);
  tavo::VOID_PARSE* vp = tavo::void_parse(text.c_str());
  std::string path = text.substr(0, text.find('\n'));
  for (const char* p : {path.c_str(), "LR RULES", "LR RULES(1)", "LR(-1) NAME(1)", "(2)(-2)"}) {
    if (tavo::VOID_ITEM* v = tavo::void_find(vp->top, p)) (void)tavo::void_find_1(v, "RULES");
  }
  if (++runs % 16 == 0) (void)tavo::void_print(vp, sink);
  tavo::void_free(vp);
  tavo_fuzz::end();
  return 0;
}
