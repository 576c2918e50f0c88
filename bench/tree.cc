// The two parts of `tavo --tree=json` apart: the library's plain parse of a text file and the
// writing of its tree to standard output, each timed on standard error, so that the program's
// own time can be set against their sum.
//
//   bench_tree TABLE.LRS TEXT > /dev/null
#include <chrono>
#include <cstdio>

#include "driver/tavo.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"
#include "support/u.h"

using namespace tavo;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_tree TABLE.LRS TEXT\n");
    return 2;
  }
  LR2* t = nullptr;
  if (lr2_open(&t, argv[1], nullptr) != LR2_OK) {
    std::fprintf(stderr, "%s cannot be loaded\n", argv[1]);
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  size_t n = 0;
  char* text = u_load_ds(argv[2], &n);
  if (text == nullptr) {
    std::fprintf(stderr, "%s cannot be read\n", argv[2]);
    return 2;
  }
  LR_P* p = lr_parse_create(t, text, n, false, LR_STACK_SIZE);
  LR_RUN r{};
  bool ok = lr_parse_whole(p, &r);
  auto t1 = std::chrono::steady_clock::now();
  if (ok) tavo_tree_print(p, argv[2], TAVO_TREE_JSON, stdout);
  std::fflush(stdout);
  auto t2 = std::chrono::steady_clock::now();
  std::fprintf(stderr, "read and parse %.3f s write %.3f s%s\n",
               std::chrono::duration<double>(t1 - t0).count(),
               std::chrono::duration<double>(t2 - t1).count(), ok ? "" : " (rejected)");
  lr_parse_free(p);
  u_free_ds(text);
  lr2_free(t);
  return ok ? 0 : 1;
}
