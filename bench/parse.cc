// Parses text files with a grammar's table and the tree built, writing no report, and prints
// the speed and the peak memory of the process.
//
//   bench_parse GRAMMAR.GR|TABLE.LRS TEXT...
// A grammar is compiled first (its table lands in the current directory).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lr/lr.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"
#include "support/u.h"

using namespace tavo;

namespace {

bool ends_with(const std::string& s, const char* e) {
  size_t n = std::strlen(e);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, e) == 0;
}

// The table of `name`: loaded, or compiled and then loaded; null with a message on failure.
LR2* table(const std::string& name) {
  std::string file = name;
  if (ends_with(name, ".GR")) {
    char* g = u_load_ds(name.c_str());
    if (g == nullptr) {
      std::printf("%s cannot be read\n", name.c_str());
      return nullptr;
    }
    u_strip_comments(g);
    LR* lr = nullptr;
    lr_open("BENCH", g, &lr);
    u_free_ds(g);
    bool ok = lr->errors.severe == 0;
    file = lr->save_file ? lr->save_file : "";
    lr_free(lr);
    if (!ok) {
      std::printf("%s has severe errors\n", name.c_str());
      return nullptr;
    }
  }
  LR2* t = nullptr;
  const char* why = nullptr;
  if (lr2_open(&t, file.c_str(), &why) != LR2_OK) {
    std::printf("%s cannot be loaded: %s\n", file.c_str(), why ? why : "cannot be opened");
    return nullptr;
  }
  return t;
}

// The peers' checksum of a tree (../shared/peers/README.md): a pre-order walk mixing the
// FNV-1a hash of each node's name, of a string node's text, its children, then ')'.
uint64_t fnv(const char* s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 0x100000001b3ull;
  return h;
}

uint64_t checksum(const LR_PT* root) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](uint64_t x) { h = (h ^ x) * 0x100000001b3ull; };
  const LR_PT* pt = root;
  while (pt != nullptr) {
    mix(fnv(lr_pt_name(pt) ? lr_pt_name(pt) : ""));
    if (lr_pt_text(pt) != nullptr) mix(fnv(lr_pt_text(pt)));
    if (const LR_PT* down = lr_pt_first(pt)) {
      pt = down;
      continue;
    }
    for (;;) {
      mix(')');
      if (pt == root) return h;
      if (const LR_PT* next = lr_pt_next(pt)) {
        pt = next;
        break;
      }
      pt = lr_pt_up(pt);  // pt is the last child
    }
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: bench_parse GRAMMAR.GR|TABLE.LRS TEXT...\n");
    return 2;
  }
  LR2* t = table(argv[1]);
  if (t == nullptr) return 1;
  int rc = 0;
  for (int i = 2; i < argc; ++i) {
    size_t n = 0;
    char* text = u_load_ds(argv[i], &n);
    if (text == nullptr) {
      std::printf("%s cannot be read\n", argv[i]);
      rc = 1;
      continue;
    }
    auto start = std::chrono::steady_clock::now();
    LR_P* p = nullptr;
    lr_parse_open_n(&p, t, text, n, "/nonexistent/", LR_STACK_SIZE);
    auto stop = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(stop - start).count();
    double mb = static_cast<double>(n) / 1e6;
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%-28s %9.1f MB %8.3f s %8.1f MB/s %11lld nodes %s peak %ld MB", argv[i], mb, s,
                mb / s, static_cast<long long>(p->pts), p->errors ? "FAILED" : "ok",
                ru.ru_maxrss / 1024);
    if (std::getenv("TAVO_CHECKSUM") != nullptr && p->parse_tree != nullptr) {
      auto walk = std::chrono::steady_clock::now();
      uint64_t h = checksum(p->parse_tree);
      std::printf(" checksum %016llx walk %.3f s", static_cast<unsigned long long>(h),
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - walk).count());
    }
    std::printf("\n");
    if (p->errors) rc = 1;
    lr_parse_free(p);
    u_free_ds(text);
  }
  lr2_free(t);
  return rc;
}
