// Fuzz target: a grammar compile from arbitrary bytes, as the program runs it (comment lines
// blanked, then lr_open on the calling thread), with every output file the grammar asks for
// written into the working folder (note [fuzz confinement]).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "lr/lr.h"
#include "support/u.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  tavo_fuzz::begin(data, size);
  tavo::u_strip_comments(text.data());
  tavo::LR* lr = nullptr;
  tavo::lr_open("G", text.data(), &lr);
  tavo::lr_free(lr);
  tavo_fuzz::end();
  return 0;
}
