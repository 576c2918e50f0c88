// Fuzz target: the table loader's check on arbitrary image bytes (lr2_build, the bytes of a
// table file after its area header), and when the image is accepted, parses of a few texts with
// it and now and then the parse report. Reports go to the working folder, named after the
// table's own name as a real parse names them (note [fuzz confinement]).
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_util.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"

namespace {

// Texts with the characters of the example grammars and of white space and comments.
const char* const kTexts[] = {
    "",
    "1",
    "12+3;4;",
    "-(2 * 3) + 4 / 5",
    "{\"a\": [1, 2.5e3, true, null, \"x\\n\"]}",
    "x /* c */ y\n\tz",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static long accepted = 0;
  tavo_fuzz::begin(data, size);
  tavo::LR2* t = nullptr;
  const char* reason = nullptr;
  if (tavo::lr2_build(&t, data, static_cast<int64_t>(size), &reason) == tavo::LR2_OK) {
    tavo::lr2_ready(t);  // as lr2_open leaves a loaded table
    ++accepted;
    for (const char* text : kTexts) {
      tavo::LR_P* p = nullptr;
      tavo::lr_parse_open_n(&p, t, text, std::strlen(text), tavo_fuzz::work_dir(),
                            tavo::LR_STACK_SIZE);
      if (p->errors == 0 && p->parse_tree != nullptr && accepted % 8 == 0) {
        (void)tavo::lr_print_parse(p);
      }
      tavo::lr_parse_free(p);
    }
    tavo::lr2_free(t);
  }
  tavo_fuzz::end();
  return 0;
}
