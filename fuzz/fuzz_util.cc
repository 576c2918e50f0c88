// The working folder, the output-file guard and the budget of the fuzz targets (fuzz_util.h).
#include "fuzz/fuzz_util.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "lr/lr.h"
#include "table/lr2.h"
#include "support/m.h"
#include "support/u.h"

#ifndef TAVO_SOURCE_DIR
#define TAVO_SOURCE_DIR "."
#endif

// The library's u_out_open and the guard the targets are linked with in its place
// (note [fuzz confinement]); the names are those of tavo::u_out_open(U_OUT*, const char*, bool).
extern "C" int32_t __real__ZN4tavo10u_out_openEPNS_5U_OUTEPKcb(tavo::U_OUT* o, const char* target,
                                                              bool append);
extern "C" int32_t __wrap__ZN4tavo10u_out_openEPNS_5U_OUTEPKcb(tavo::U_OUT* o, const char* target,
                                                              bool append);

namespace tavo_fuzz {

namespace {

constexpr long kEmptyEvery = 4096;  // inputs between two clean-ups of the working folder

std::string work;      // the working folder
std::string launched;  // the folder the target was started in
std::atomic<bool> budgeted{false};
const uint8_t* input = nullptr;
size_t input_size = 0;
long inputs = 0;

std::string real_dir_of(const char* target) {
  const char* slash = std::strrchr(target, '/');
  std::string dir = slash == nullptr ? "." : slash == target ? "/" : std::string(target, slash);
  char buf[PATH_MAX];
  return ::realpath(dir.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

void empty_work_dir() {
  DIR* d = ::opendir(work.c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    (void)::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

void remove_work_dir() {
  if (work.empty()) return;
  empty_work_dir();
  (void)::rmdir(work.c_str());
}

void save_runaway() {
  std::string name =
      launched + "/runaway-" + std::to_string(::getpid()) + "-" + std::to_string(inputs);
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    if (input_size) (void)std::fwrite(input, 1, input_size, f);
    std::fclose(f);
  }
  std::fprintf(stderr,
               "==tavo-fuzz== runaway input: the memory budget ended it with %zu bytes in use "
               "(not a fault); saved as %s\n",
               tavo::m_memory_used(), name.c_str());
}

// An input file or folder, or the value of a flag that names one, relative to `launched` made
// absolute (kept for the process's life).
void absolute_argument(char** arg) {
  std::string a = *arg;
  size_t at = 0;
  if (a[0] == '-') {
    at = a.find('=');
    bool path = false;
    for (const char* f : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      path = path || a.rfind(f, 0) == 0;
    }
    if (!path) return;
    ++at;
  }
  if (at >= a.size() || a[at] == '/') return;
  std::string* abs = new std::string(a.substr(0, at) + launched + "/" + a.substr(at));
  *arg = abs->data();
}

// Runs before the fuzzer's own exit report, being registered after it (note [fuzz budget]).
void on_exit() {
  if (!budgeted.load() || tavo::m_memory_used() < kBudget / 4) return;
  save_runaway();
  remove_work_dir();
  std::fflush(nullptr);
  std::_Exit(0);
}

// Compiles the grammar file `gr` in the working folder as the program does and loads the table
// it saved; null when either fails.
tavo::LR2* compile_file(const std::string& gr) {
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

const std::vector<tavo::LR2*>& listed_tables() {
  static std::vector<tavo::LR2*> tables;
  if (!tables.empty()) return tables;
  const std::string src = TAVO_SOURCE_DIR;
  std::ifstream list(src + "/fuzz/tables.txt");
  if (!list) {
    std::fprintf(stderr, "tavo-fuzz: cannot read %s/fuzz/tables.txt\n", src.c_str());
    std::abort();
  }
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream words(line);
    std::string gr;
    if (!(words >> gr) || gr[0] == '#') continue;
    tavo::LR2* t = compile_file(src + "/" + gr);
    if (t == nullptr) {
      std::fprintf(stderr, "tavo-fuzz: table %zu of fuzz/tables.txt, %s, does not compile\n",
                   tables.size(), gr.c_str());
      std::abort();
    }
    tables.push_back(t);
  }
  if (tables.empty()) {
    std::fprintf(stderr, "tavo-fuzz: fuzz/tables.txt lists no grammar\n");
    std::abort();
  }
  std::atexit([] {
    for (tavo::LR2* t : tables) tavo::lr2_free(t);
    tables.clear();
  });
  return tables;
}

void setup(int* argc, char*** argv) {
  tavo::m_set_limit(kBudget);
  char here[PATH_MAX];
  launched = ::getcwd(here, sizeof here) != nullptr ? here : ".";
  for (int i = 1; i < *argc; ++i) absolute_argument(&(*argv)[i]);
  const char* parent = std::getenv("TAVO_FUZZ_WORK");
  if (parent == nullptr || *parent == '\0') parent = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(parent) + "/tavo-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("tavo-fuzz: no working folder");
    std::abort();
  }
  char real[PATH_MAX];
  work = ::realpath(pattern.c_str(), real) != nullptr ? real : pattern;
  std::atexit(remove_work_dir);
}

const char* work_dir() { return work.c_str(); }

void begin(const uint8_t* data, size_t size) {
  static bool registered = false;
  if (!registered) {
    std::atexit(on_exit);
    registered = true;
  }
  if (++inputs % kEmptyEvery == 0) empty_work_dir();
  input = data;
  input_size = size;
  budgeted.store(true);
}

void end() {
  budgeted.store(false);
  input = nullptr;
  input_size = 0;
}

}  // namespace tavo_fuzz

int32_t __wrap__ZN4tavo10u_out_openEPNS_5U_OUTEPKcb(tavo::U_OUT* o, const char* target,
                                                   bool append) {
  if (target != nullptr && tavo_fuzz::real_dir_of(target) == tavo_fuzz::work) {
    return __real__ZN4tavo10u_out_openEPNS_5U_OUTEPKcb(o, target, append);
  }
  o->f = nullptr;
  o->target = nullptr;
  o->real = nullptr;
  o->temp = nullptr;
  o->in_place = false;
  return 2;
}
