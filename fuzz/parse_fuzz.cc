// Fuzz target: arbitrary texts parsed with the tables of the example grammars. The grammars of
// examples/ and examples/client/ are compiled once at start-up; the first byte of an input picks the table, the rest
// is the text. Every failed parse writes its error report (the library does so), and now and
// then a successful one its parse report, into the working folder.
#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "lr/lr.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"
#include "support/u.h"

#ifndef TAVO_SOURCE_DIR
#define TAVO_SOURCE_DIR "."
#endif

namespace {

std::vector<tavo::LR2*> tables;

// Compiles `gr` in the working folder and loads the table it saved; null when it fails.
tavo::LR2* compile(const std::string& gr) {
  char* text = tavo::u_load_ds(gr.c_str());
  if (text == nullptr) return nullptr;
  tavo::u_strip_comments(text);
  tavo::LR* lr = nullptr;
  tavo::lr_open("G", text, &lr);
  tavo::u_free_ds(text);
  tavo::LR2* t = nullptr;
  if (lr->errors.severe == 0 && tavo::lr2_open(&t, lr->save_file) != tavo::LR2_OK) t = nullptr;
  tavo::lr_free(lr);
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tavo_fuzz::setup(argc, argv);
  std::string dir = std::string(TAVO_SOURCE_DIR) + "/examples";
  std::vector<std::string> grammars;
  for (const std::string& at : {dir, dir + "/client"}) {
    DIR* d = ::opendir(at.c_str());
    if (d == nullptr) continue;
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".GR") == 0) grammars.push_back(at + "/" + n);
    }
    ::closedir(d);
  }
  std::sort(grammars.begin(), grammars.end());  // the first byte picks the same table every run
  for (const std::string& g : grammars) {
    if (tavo::LR2* t = compile(g)) tables.push_back(t);
  }
  std::atexit([] {
    for (tavo::LR2* t : tables) tavo::lr2_free(t);
    tables.clear();
  });
  if (tables.empty()) {
    std::fprintf(stderr, "tavo-fuzz: no example grammar compiled from %s\n", dir.c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static long parsed = 0;
  if (size == 0) return 0;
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
