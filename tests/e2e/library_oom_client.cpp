// A client of the C++ interface for tests/e2e/library_memory_test.cc, built with the library's
// sources and tests/e2e/alloc_fail_hook.cpp (which refuses allocation requests on demand) and
// without the sanitizers. Usage: library_oom_client GRAMMAR.GR TABLE.LRS.
//
// Three threads at once: the main thread compiles the grammar, parses with the result and
// writes the parse report, a second one loads the table, parses a faulty text with it and
// writes the error report, a third makes and drops objects of its own with operator new.
// Whatever is refused, nothing may escape the library's calls as an exception, the client's own
// refused `new` throws std::bad_alloc (the process goes on), and at the end every area the
// calls obtained has been returned and no file is left open. The last line says so:
//   escaped E client-refused C out-of-memory O areas-left A files-left F
// The extension keeps it out of the test programs.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/m.h"
#include "tavo/tavo.hpp"

namespace {

std::atomic<int> escaped{0};         // exceptions out of a library call
std::atomic<int> client_refused{0};  // the client's own refused `new`, thrown as it should be
std::atomic<int> out_of_memory{0};   // results that say "over the memory budget"

const char* const kText = "12+3;\n4+5+6;\n;";
const char* const kBadText = "12+3;\n4+;";

// The open file descriptors of the process, counted without the heap.
int open_files() {
  int n = 0;
  for (int fd = 0; fd < 4096; ++fd) n += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  return n;
}

void count(const tavo::Table::Result& r) {
  if (r.failure == tavo::Failure::out_of_memory) ++out_of_memory;
}

void count(const tavo::Tree& t) {
  if (t.error().out_of_memory) ++out_of_memory;
}

// Runs one library step; an exception out of it is counted.
template <class F>
void guarded(F f) {
  try {
    f();
  } catch (...) {
    ++escaped;
  }
}

// Starts a thread; without one (refused) the work runs here.
template <class F>
std::thread start(F f) {
  try {
    return std::thread(f);
  } catch (...) {
    f();
    return std::thread();
  }
}

}  // namespace

// The grammar, read without the heap: an allocation of the client's own before the calls
// would end the run before anything is tested.
char grammar_text[1 << 16];

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 2;  // the stream itself was refused: nothing to test
  const std::string_view grammar(grammar_text, std::fread(grammar_text, 1, sizeof grammar_text, in));
  std::fclose(in);
  std::string table;
  try {
    table = argv[2];
  } catch (const std::bad_alloc&) {
    return 2;
  }
  const size_t areas = tavo::m_memory_used();
  const int files = open_files();
  {
    std::thread loader = start([&table] {
      for (int i = 0; i < 3; ++i) {
        guarded([&table] {
          tavo::Table::Result r = tavo::Table::load(table);
          count(r);
          if (!r) return;
          tavo::Tree t = r.table->parse(kBadText);
          count(t);
          (void)t.write_report("L.ERR");
        });
      }
    });
    std::thread client = start([] {
      for (int i = 0; i < 300; ++i) {
        try {
          std::vector<int>* v = new std::vector<int>(64);
          delete v;
        } catch (const std::bad_alloc&) {
          ++client_refused;
        }
      }
    });
    for (int i = 0; i < 2; ++i) {
      guarded([&grammar] {
        tavo::Table::Result r = tavo::Table::compile(grammar);
        count(r);
        if (r) {
          tavo::Tree t = r.table->parse(kText);
          count(t);
          (void)t.write_report("M.PRS");
        }
      });
    }
    if (loader.joinable()) loader.join();
    if (client.joinable()) client.join();
  }
  char line[160];
  int n = std::snprintf(line, sizeof line,
                        "escaped %d client-refused %d out-of-memory %d areas-left %zu "
                        "files-left %d\n",
                        escaped.load(), client_refused.load(), out_of_memory.load(),
                        tavo::m_memory_used() - areas, open_files() - files);
  ssize_t w = ::write(1, line, static_cast<size_t>(n));
  (void)w;
  return 0;
}
