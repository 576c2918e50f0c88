// The program's entry point: the command line, the compile thread and the driver's parse.
#include "driver/tavo.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/lr_mess.h"
#include "runtime/lr_bp.h"
#include "runtime/lr_parse.h"
#include "support/m.h"
#include "support/tavo_assert.h"
#include "support/u.h"
#include "lr/lr_dot.h"
#include "driver/tavo_talk.h"
#include "driver/tavo_serve.h"

namespace tavo {

char fs[TAVO_FS_SIZE];
std::atomic<int32_t> go{TAVO_GO_RUNNING};
TAVO_DATETIME ctime;

namespace {

// The compile thread's stack: deep enough for the compile's own frames under the sanitizers;
// nothing in the compile recurses as deep as its input.
constexpr size_t TAVO_STACK_SIZE = 8u << 20;

std::mutex tavo__stamp_lock;  // one stamp line at a time; guards `ctime`

const char* const tavo__usage = "Usage: TAVO <grammar|compiled_grammar> [text]\n";
const char* const tavo__usage_line =
    "Usage: tavo [OPTION]... <grammar|compiled_grammar> [text]...\n";
const char* const tavo__help =
    "Compiles a grammar (.GR) into a parse table (.LRS) and parses each text with it, or parses\n"
    "each text with a compiled table (.LRS). A parse writes the tree to NAME.PRS, or an error\n"
    "report to NAME.ERR, NAME being the text file's name up to its first \".\".\n"
    "\n"
    "Options (before the first file name; \"--\" ends them):\n"
    "  -h, --help         print this text and exit\n"
    "      --version      print the version and exit\n"
    "      --utf8         draw the trees of .PRS and .ERR files with UTF-8 box-drawing\n"
    "                     characters instead of code page 437 bytes\n"
    "      --check        write no report; a rejected text prints\n"
    "                     TEXT:LINE:COLUMN: error: expected ... on standard error;\n"
    "                     with a grammar (.GR): compile it in memory, write no file at all,\n"
    "                     print its messages as GRAMMAR.GR:LINE: error|warning: TEXT\n"
    "  -o, --output-dir=DIR  write every file of the run (table, listing, C files, DOT,\n"
    "                     reports) into DIR\n"
    "      --binary       read the texts as they are (a carriage return before a line\n"
    "                     feed is kept; by default it is dropped)\n"
    "      --tree=FORMAT  print the tree of each accepted text on standard output instead of\n"
    "                     writing a .PRS (FORMAT json, sexp or dot); a rejected text as with\n"
    "                     --check; every other line goes to standard error\n"
    "      --dot          a compile also writes NAME.DOT beside the table: the state machine\n"
    "                     as a Graphviz digraph (dot -Tsvg NAME.DOT > NAME.svg)\n"
    "  -j, --jobs=N       parse N texts at once (default 1, 0 = one per processor); the\n"
    "                     output is the same in any case\n"
    "      --max-errors=N with --check or --tree, report up to N errors of a text (default\n"
    "                     1; 0 = all): the parse skips what does not fit and goes on\n"
    "\n"
    "tavo serve [--port N] [--host H] [GRAMMAR.GR [TEXT]] starts the grammar playground, a\n"
    "page on http://127.0.0.1:8080/ that compiles and parses as you type (README.md).\n"
    "\n"
    "tavo serve [--port N] [--host H] [GRAMMAR.GR [TEXT]] starts the grammar playground, a\n"
    "page on http://127.0.0.1:8080/ that compiles and parses as you type (README.md).\n"
    "\n"
    "Exit codes: 0 done; 1 a text was rejected (--check, --tree); 12 a file cannot be read or\n"
    "written; 14 texts were named but the compile failed; 16 a bad command line.\n";
const char* const tavo__no_stdout = "Fatal error: standard output cannot be written\n";
const char* const tavo__not_found = "Fatal error: file not found\n";

// The most jobs -j takes: far more threads than texts or processors only cost memory.
constexpr int32_t TAVO_MAX_JOBS = 1024;
// Texts a job may run ahead of the one being printed, per job (bounds the output held back).
constexpr size_t TAVO_AHEAD = 4;
// The first block of a job's held output; each later one is twice the last.
constexpr size_t TAVO_HELD_BLOCK = 4096;

bool tavo__same_text(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The extension of `fname`: from its last "." to the end, or null. The first character is never
// looked at, and the search crosses directory separators (dir.v2/GRAMMAR has ".v2/GRAMMAR").
const char* tavo__extension(const char* fname) {
  size_t n = std::strlen(fname);
  for (size_t i = n; i > 1;) {
    --i;
    if (fname[i] == '.') return fname + i;
  }
  return nullptr;
}

// True when `name` fits `fs` with its terminator; otherwise says so.
bool tavo__name_fits(const char* name) {
  size_t n = std::strlen(name);
  if (n < TAVO_FS_SIZE) return true;
  std::printf("Fatal error: file name too long (%zu characters, at most %zu): %s\n", n,
              TAVO_FS_SIZE - 1, name);
  return false;
}

// Cuts the grammar file name in place before the first "." of its last path component and
// returns its base name (the text after the last "/"). A "/" in the first place is a separator,
// a "." in the first place never cuts (/SQL.GR gives SQL, .GR stays .GR).
char* tavo__cut(char* name) {
  for (size_t i = std::strlen(name); i > 0;) {
    --i;
    if (name[i] == '/') return name + i + 1;
    if (name[i] == '.' && i > 0) name[i] = 0;
  }
  return name;
}

void* tavo__thread(void* c) { return tavo_load(static_cast<TAVO_COMPILE*>(c)); }

// The place of the output `file` among the compile's outputs: table, listing, C files, others.
int tavo__output_rank(const LR* lr, const std::string& file) {
  const char* order[] = {lr->save_file, lr->print_file, lr->struct_file, lr->struct_file_n,
                         lr->code_file};
  for (int i = 0; i < 5; ++i) {
    if (order[i] != nullptr && file == order[i]) return i;
  }
  return 5;
}

// A "Fatal error" line for each output of the compile that was not written, table first.
void tavo__unwritten_outputs(const LR* lr, std::vector<std::string> unwritten) {
  std::stable_sort(unwritten.begin(), unwritten.end(),
                   [lr](const std::string& a, const std::string& b) {
                     return tavo__output_rank(lr, a) < tavo__output_rank(lr, b);
                   });
  for (const std::string& f : unwritten) std::printf("Fatal error: %s cannot be written\n", f.c_str());
}

// The closing lines of a compile that was not aborted, then the record is released. `name` is the
// grammar file name from the command line cut before its extension, `l` the length of the uncut
// name, `unwritten` the outputs that could not be written: each gets its "Fatal error" line, and
// a listing that does not exist is not named as the place of the errors.
void tavo__report(LR* lr, const char* name, size_t l, const std::vector<std::string>& unwritten) {
  lr_status.store(lr_status_finish_text);
  tavo_stamp();
  lr_status.store(lr_status_inactive_text);
  if (lr->errors.severe != 0) {
    if (lr->table_fault != nullptr) {
      std::printf("Fatal error: the table compiled from %s fails its check (%s); not saved\n",
                  name, lr->table_fault);
    }
    bool listed = lr->print_file != nullptr &&
                  std::find(unwritten.begin(), unwritten.end(), lr->print_file) == unwritten.end();
    if (listed) std::printf("%s errors in %s\n", name, lr->print_file);
  } else {
    std::printf("%s loaded to %s, printed to %s", name, lr->save_file,
                lr->print != nullptr ? lr->print_file : "NUL");
    if (lr->structs != nullptr) {
      std::printf(",\n%*sstructs in %s and %s\n", static_cast<int>(l + 1), "", lr->struct_file,
                  lr->struct_file_n);
    } else {
      std::fputs("\n", stdout);
    }
    if (fs[0] == TAVO_FS_FAILED) {
      std::printf("Fatal error: compiled table name too long (at most %zu characters): %s\n",
                  TAVO_FS_SIZE - 1, lr->save_file);
    }
  }
  tavo__unwritten_outputs(lr, unwritten);
  std::fflush(stdout);
  lr_free(lr);
}

// A report of the driver's parse that could not be written: said, and the exit code shows it.
void tavo__unwritten(TAVO_JOB* j, const char* report) {
  std::fprintf(j->out, "Fatal error: %s cannot be written\n", report);
  j->code = TAVO_EXIT_NOT_FOUND;
}

// The worse of two exit codes of texts: a file that cannot be read or written outweighs a
// rejected text.
int tavo__worse(int a, int b) {
  if (a == TAVO_EXIT_NOT_FOUND || b == TAVO_EXIT_NOT_FOUND) return TAVO_EXIT_NOT_FOUND;
  return a > b ? a : b;
}

// The name that the reports of the text `file` get, without directory: texts with the same
// one write the same report files.
std::string tavo__report_key(const char* file) {
  std::string s = file;
  size_t slash = s.rfind('/');
  size_t from = slash == std::string::npos || slash == 0 ? 0 : slash;
  for (size_t k = s.size(); k-- > from + 1;) {
    if (s[k] == '.') s.resize(k);
  }
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Bytes of a job's output held in memory: blocks from m_try_alloc_area, so that they count
// against the memory budget. A block refused fails the write and marks the text; the job's
// thread then ends the run with the out-of-memory message (tavo__worker), so that no output is
// lost without a word. The write itself never ends the process: the process's own end may flush
// the stream.
struct TAVO_TEXT {
  char* data = nullptr;  // null until the first byte
  size_t size = 0;       // bytes held
  size_t room = 0;       // bytes of the block `data`
  bool refused = false;  // a block was refused: bytes are missing
};

// The write function of a held stream.
ssize_t tavo__hold(void* cookie, const char* p, size_t n) {
  TAVO_TEXT* t = static_cast<TAVO_TEXT*>(cookie);
  if (n > t->room - t->size) {
    char* d = nullptr;
    size_t room = 0;
    if (n <= SIZE_MAX / 4 - t->size) {
      room = std::max({t->room * 2, t->size + n, TAVO_HELD_BLOCK});
      d = static_cast<char*>(m_try_alloc_area(room));
    }
    if (d == nullptr) {
      t->refused = true;
      errno = ENOMEM;
      return -1;
    }
    if (t->size != 0) std::memcpy(d, t->data, t->size);
    m_free_area(t->data);
    t->data = d;
    t->room = room;
  }
  std::memcpy(t->data + t->size, p, n);
  t->size += n;
  return static_cast<ssize_t>(n);
}

// A stream that appends to `t`, buffered in `buffer` (which must outlive it).
FILE* tavo__held_stream(TAVO_TEXT* t, char* buffer, size_t size) {
  cookie_io_functions_t io{};
  io.write = tavo__hold;
  FILE* f = fopencookie(t, "w", io);
  if (f == nullptr) m_fatal_out_of_memory();
  (void)setvbuf(f, buffer, _IOFBF, size);
  return f;
}

// The output of a job that runs on another thread, held until the texts before it are printed.
struct TAVO_HELD {
  TAVO_JOB job;
  TAVO_TEXT text[3];  // out, err, tree
  int after = -1;     // an earlier job with the same report names, which must end first
  bool done = false;  // the job has ended and its streams are closed
};

// Texts parsed on `workers` threads sharing the table; printed in the order given.
struct TAVO_POOL {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<TAVO_HELD> held;
  size_t next = 0;     // the first job no thread has taken yet
  size_t printed = 0;  // jobs printed so far
  size_t ahead = 0;    // how far beyond `printed` a job may be taken
  LR2* lr = nullptr;
};

// True when the job `next` may be taken now (caller holds the lock).
bool tavo__can_take(const TAVO_POOL& pool) {
  if (pool.next >= pool.held.size()) return true;
  if (pool.next >= pool.printed + pool.ahead) return false;
  int a = pool.held[pool.next].after;
  return a < 0 || pool.held[static_cast<size_t>(a)].done;
}

void tavo__worker(TAVO_POOL* pool) {
  for (;;) {
    size_t i;
    {
      std::unique_lock<std::mutex> hold(pool->lock);
      pool->changed.wait(hold, [pool] { return tavo__can_take(*pool); });
      if (pool->next >= pool->held.size()) return;
      i = pool->next++;
    }
    TAVO_HELD& h = pool->held[i];
    FILE** f[3] = {&h.job.out, &h.job.err, &h.job.tree};
    char buffer[3][BUFSIZ];
    for (int k = 0; k < 3; ++k) *f[k] = tavo__held_stream(&h.text[k], buffer[k], BUFSIZ);
    (void)tavo_parse_job(pool->lr, &h.job);
    for (int k = 0; k < 3; ++k) {
      std::fclose(*f[k]);
      if (h.text[k].refused) m_fatal_out_of_memory();
    }
    {
      std::lock_guard<std::mutex> hold(pool->lock);
      h.done = true;
    }
    pool->changed.notify_all();
  }
}

// Runs the jobs on up to `workers` threads and prints their output in the order of the jobs.
// As many threads are made as the system gives; false, with nothing done, when it gives none.
bool tavo__pool(LR2* lr, std::vector<TAVO_JOB>& jobs, int32_t workers, FILE* tree) {
  TAVO_POOL pool;
  pool.lr = lr;
  pool.ahead = TAVO_AHEAD * static_cast<size_t>(workers);
  pool.held.resize(jobs.size());
  std::unordered_map<std::string, int> last;
  for (size_t i = 0; i < jobs.size(); ++i) {
    pool.held[i].job = jobs[i];
    auto [at, fresh] = last.try_emplace(tavo__report_key(jobs[i].file), static_cast<int>(i));
    if (!fresh) {
      pool.held[i].after = at->second;
      at->second = static_cast<int>(i);
    }
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(workers));
  for (int32_t t = 0; t < workers; ++t) {
    try {
      threads.emplace_back(tavo__worker, &pool);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those made do the work
    }
  }
  if (threads.empty()) return false;
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.ahead = TAVO_AHEAD * threads.size();  // the output held back is that of the threads made
  }
  FILE* to[3] = {stdout, stderr, tree};
  for (size_t i = 0; i < jobs.size(); ++i) {
    TAVO_HELD& h = pool.held[i];
    {
      std::unique_lock<std::mutex> hold(pool.lock);
      pool.changed.wait(hold, [&h] { return h.done; });
    }
    for (int k = 0; k < 3; ++k) {
      if (h.text[k].size != 0) (void)std::fwrite(h.text[k].data, 1, h.text[k].size, to[k]);
      (void)std::fflush(to[k]);  // a failure stays on the stream and is reported at the end
      m_free_area(h.text[k].data);
      h.text[k] = TAVO_TEXT{};
    }
    jobs[i].code = h.job.code;
    {
      std::lock_guard<std::mutex> hold(pool.lock);
      pool.printed = i + 1;
    }
    pool.changed.notify_all();
  }
  for (std::thread& t : threads) t.join();
  return true;
}

// A table that cannot be loaded: each text that cannot be read says so as it would alone, and
// the first readable one gets the table's message, which ends the run.
int tavo__no_table(const char* lr2f, int32_t result, const char* reason,
                   const std::vector<const char*>& texts) {
  for (const char* tf : texts) {
    char* g = u_load_ds(tf);
    if (g == nullptr) {
      std::fputs(tavo__not_found, stdout);
      continue;
    }
    u_free_ds(g);
    if (result == LR2_CANNOT_OPEN) {
      std::fputs(tavo__not_found, stdout);
    } else {
      std::printf("Fatal error: %s is not a valid compiled grammar: %s\n", lr2f,
                  reason != nullptr ? reason : "unreadable table");
    }
    break;
  }
  return TAVO_EXIT_NOT_FOUND;
}

// Parses every text with the table `lr2f`, in the order given, and turns the results into the
// exit code.
int tavo__texts(const char* lr2f, const std::vector<const char*>& texts, const TAVO_OPTIONS& o,
                FILE* tree) {
  LR2* lr = nullptr;
  const char* reason = nullptr;
  int32_t result = lr2_open(&lr, lr2f, &reason);
  if (result != LR2_OK) return tavo__no_table(lr2f, result, reason, texts);
  std::vector<TAVO_JOB> jobs(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    jobs[i].file = texts[i];
    jobs[i].o = &o;
    jobs[i].out = stdout;
    jobs[i].err = stderr;
    jobs[i].tree = tree;
  }
  if (o.out_dir != nullptr) tavo_out_reports(jobs, o.out_dir);
  int32_t workers = o.jobs < static_cast<int32_t>(texts.size()) ? o.jobs
                                                                 : static_cast<int32_t>(texts.size());
  if (workers <= 1 || !tavo__pool(lr, jobs, workers, tree)) {
    for (TAVO_JOB& j : jobs) {
      (void)tavo_parse_job(lr, &j);
      std::fflush(stdout);
      std::fflush(tree);
    }
  }
  lr2_free(lr);
  int code = TAVO_EXIT_OK;
  for (const TAVO_JOB& j : jobs) code = tavo__worse(code, j.code);
  return code;
}

// The end of an aborted compile: the thread is abandoned, and ending the process ends it.
[[noreturn]] void tavo__aborted(pthread_t t, const std::vector<const char*>& texts) {
  pthread_detach(t);
  // The abandoned compile thread may still store its next phase text: the line names the
  // abort itself.
  lr_status.store(lr_status_abort_text);
  tavo_stamp(lr_status_abort_text);
  lr_status.store(lr_status_inactive_text);
  u_out_remove_temporaries();  // a named temporary file of the abandoned compile
  int code = TAVO_EXIT_OK;
  for (const char* tf : texts) {
    std::printf("%s parsing aborted\n", tf);
    code = TAVO_EXIT_ABORTED;
  }
  std::fflush(stdout);
  _exit(code);
}

// Starts the compile thread with its own stack size. A thread the system has no memory for
// ends the process as refused memory does.
bool tavo__start(pthread_t* t, TAVO_COMPILE* c) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  int rc = pthread_attr_setstacksize(&attr, TAVO_STACK_SIZE);
  if (rc == 0) rc = pthread_create(t, &attr, tavo__thread, c);
  pthread_attr_destroy(&attr);
  if (rc == EAGAIN || rc == ENOMEM) m_fatal_out_of_memory();
  return rc == 0;
}

// True when every text name fits `fs`; otherwise the first that does not is named.
bool tavo__names_fit(const std::vector<const char*>& texts) {
  for (const char* tf : texts) {
    if (!tavo__name_fits(tf)) return false;
  }
  return true;
}

// A grammar file: compile it on the compile thread while the monitor watches the keyboard, then
// parse the texts (when given) with the new table.
int tavo__compile(const char* fname, const std::vector<const char*>& texts,
                  const TAVO_OPTIONS& o, FILE* tree) {
  if (!tavo__name_fits(fname) || !tavo__names_fit(texts)) return TAVO_EXIT_NOT_FOUND;
  lr_status.store(lr_status_start_text);
  std::memcpy(fs, fname, std::strlen(fname) + 1);
  (void)tavo_wake_open();  // without it the monitor does not watch; the compile runs all the same
  TAVO_COMPILE c;
  c.dot = o.dot;
  c.out_dir = o.out_dir;
  pthread_t t;
  if (!tavo__start(&t, &c)) {
    lr_status.store(lr_status_inactive_text);
    std::fputs(tavo__not_found, stdout);
    return TAVO_EXIT_NOT_FOUND;
  }

  tavo_kbd();
  if (go.load(std::memory_order_acquire) == TAVO_GO_ABORTED) tavo__aborted(t, texts);
  void* lr = nullptr;
  pthread_join(t, &lr);  // see note [outcome protocol]
  if (lr != nullptr) {
    char name[TAVO_FS_SIZE];
    std::memcpy(name, fname, std::strlen(fname) + 1);
    (void)tavo__cut(name);
    tavo__report(static_cast<LR*>(lr), name, std::strlen(fname), c.unwritten);
  }
  int code = c.unwritten.empty() ? TAVO_EXIT_OK : TAVO_EXIT_NOT_FOUND;
  if (c.dot_result == 0) {
    std::printf("State machine drawn in %s\n", c.dot_file.c_str());
  } else if (c.dot_result > 0) {
    std::printf("Fatal error: %s cannot be written\n", c.dot_file.c_str());
    code = TAVO_EXIT_NOT_FOUND;
  }

  if (fs[0] == TAVO_FS_NOT_READ) {
    if (c.nul_at >= 0) {
      std::printf("Fatal error: %s holds a NUL byte in line %lld; a grammar is text\n", fname,
                  static_cast<long long>(c.nul_line));
    } else {
      std::fputs(tavo__not_found, stdout);
    }
    return TAVO_EXIT_NOT_FOUND;
  }
  if (texts.empty()) return code;
  if (fs[0] == TAVO_FS_FAILED) {
    for (const char* tf : texts) std::printf("%s parsing aborted\n", tf);
    return tavo__worse(code, TAVO_EXIT_ABORTED);
  }
  return tavo__worse(code, tavo__texts(fs, texts, o, tree));
}

// A compiled table: parse the texts with it.
int tavo__table(const char* fname, const std::vector<const char*>& texts, const TAVO_OPTIONS& o,
                FILE* tree) {
  if (texts.empty()) {
    std::fputs("Nothing to do\n", stdout);
    return TAVO_EXIT_OK;
  }
  if (!tavo__name_fits(fname) || !tavo__names_fit(texts)) return TAVO_EXIT_NOT_FOUND;
  return tavo__texts(fname, texts, o, tree);
}

// A command line that cannot be followed: "tavo: " and the message, the usage line, exit code 16
// (all on standard error).
int tavo__bad_line(const std::string& message) {
  std::fprintf(stderr, "tavo: %s\n%s", message.c_str(), tavo__usage_line);
  return TAVO_EXIT_BAD_NAME;
}

std::string tavo__quoted(const char* s) { return std::string("'") + s + "'"; }

// The number of -j: 0 to TAVO_MAX_JOBS, 0 meaning one per processor; -1 when `s` is none.
int32_t tavo__jobs(const char* s) {
  if (s == nullptr || *s < '0' || *s > '9') return -1;
  int64_t n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    n = n * 10 + (*s - '0');
    if (n > TAVO_MAX_JOBS) return -1;
  }
  if (*s != 0) return -1;
  if (n == 0) {
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    n = cpus < 1 ? 1 : cpus > TAVO_MAX_JOBS ? TAVO_MAX_JOBS : cpus;
  }
  return static_cast<int32_t>(n);
}

// The value of --max-errors: 0 to 10^9 in decimal digits, else -1.
int64_t tavo__max_errors(const char* s) {
  if (s == nullptr || *s < '0' || *s > '9') return -1;
  int64_t n = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    n = n * 10 + (*s - '0');
    if (n > 1000000000) return -1;
  }
  return *s == 0 ? n : -1;
}

// Reads the options before the first file name into `o`; `*first` becomes the index of that
// name. Result -1 to go on, else the exit code (help, version, a bad option: said).
int tavo__options(int ac, char** av, TAVO_OPTIONS* o, int* first) {
  int i = 1;
  for (; i < ac; ++i) {
    const char* a = av[i];
    if (a[0] != '-' || a[1] == 0) break;  // a file name ("-" too)
    if (std::strcmp(a, "--") == 0) {
      ++i;
      break;
    }
    if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
      std::fputs(tavo__usage_line, stdout);
      std::fputs(tavo__help, stdout);
      return TAVO_EXIT_OK;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::puts("tavo " TAVO_VERSION);
      return TAVO_EXIT_OK;
    }
    if (std::strcmp(a, "--utf8") == 0) {
      o->utf8 = true;
    } else if (std::strcmp(a, "--check") == 0) {
      o->check = true;
    } else if (std::strcmp(a, "--dot") == 0) {
      o->dot = true;
    } else if (std::strcmp(a, "--binary") == 0) {
      o->binary = true;
    } else if (std::strcmp(a, "-o") == 0 || std::strcmp(a, "--output-dir") == 0 ||
               std::strncmp(a, "--output-dir=", 13) == 0) {
      const char* v = a[1] == 'o' ? nullptr : (a[12] == '=' ? a + 13 : nullptr);
      if (v == nullptr) {
        if (i + 1 >= ac) return tavo__bad_line("option " + tavo__quoted(a) + " needs a directory");
        v = av[++i];
      }
      if (*v == 0) return tavo__bad_line("option " + tavo__quoted(a) + " needs a directory");
      o->out_dir = v;
    } else if (std::strncmp(a, "--tree=", 7) == 0) {
      const char* f = a + 7;
      if (std::strcmp(f, "json") == 0) {
        o->tree = TAVO_TREE_JSON;
      } else if (std::strcmp(f, "sexp") == 0) {
        o->tree = TAVO_TREE_SEXP;
      } else if (std::strcmp(f, "dot") == 0) {
        o->tree = TAVO_TREE_DOT;
      } else {
        return tavo__bad_line("unknown tree format " + tavo__quoted(f) + " (json, sexp or dot)");
      }
    } else if (std::strcmp(a, "--tree") == 0) {
      return tavo__bad_line("option '--tree' needs a format: --tree=json, --tree=sexp or --tree=dot");
    } else if (std::strcmp(a, "-j") == 0 || std::strcmp(a, "--jobs") == 0 ||
               std::strncmp(a, "--jobs=", 7) == 0 || std::strncmp(a, "-j", 2) == 0) {
      const char* v = a[1] == 'j' ? (a[2] != 0 ? a + 2 : nullptr)
                                  : (a[6] == '=' ? a + 7 : nullptr);
      if (v == nullptr) {
        if (i + 1 >= ac) return tavo__bad_line("option " + tavo__quoted(a) + " needs a number of jobs");
        v = av[++i];
      }
      int32_t n = tavo__jobs(v);
      if (n < 0) {
        return tavo__bad_line("bad number of jobs " + tavo__quoted(v) +
                              " (0 to 1024; 0 = one per processor)");
      }
      o->jobs = n;
    } else if (std::strcmp(a, "--max-errors") == 0 || std::strncmp(a, "--max-errors=", 13) == 0) {
      const char* v = a[12] == '=' ? a + 13 : nullptr;
      if (v == nullptr) {
        if (i + 1 >= ac) return tavo__bad_line("option '--max-errors' needs a number of errors");
        v = av[++i];
      }
      int64_t n = tavo__max_errors(v);
      if (n < 0) {
        return tavo__bad_line("bad number of errors " + tavo__quoted(v) +
                              " (0 to 1000000000; 0 = all)");
      }
      o->max_errors = n;
    } else {
      return tavo__bad_line("unknown option " + tavo__quoted(a));
    }
  }
  *first = i;
  return -1;
}

// Standard output for the trees: the process's standard output, while everything else printed
// there goes to standard error, so that a tool reads trees only. Null when it cannot be set up.
FILE* tavo__tree_stream() {
  std::fflush(stdout);
  int fd = dup(1);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "w");
  if (f == nullptr) {
    close(fd);
    return nullptr;
  }
  if (dup2(2, 1) < 0) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

// A write past the file-size limit or into a pipe whose reader has gone fails (EFBIG, EPIPE) and
// is reported as every failed write is, instead of ending the process without a word. The
// handler does nothing; unlike SIG_IGN it is not passed on to programs started from here.
void tavo__on_write_signal(int) {}

void tavo__catch_write_signals() {
  struct sigaction a {};
  a.sa_handler = tavo__on_write_signal;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  for (int sig : {SIGPIPE, SIGXFSZ}) (void)sigaction(sig, &a, nullptr);
}

int tavo__main(int ac, char** av) {
  if (ac < 2) {
    std::fputs(tavo__usage, stdout);
    return TAVO_EXIT_OK;
  }
  if (std::strcmp(av[1], "serve") == 0) return tavo_serve_main(ac - 1, av + 1);  // the playground
  TAVO_OPTIONS o;
  int first = 1;
  int code = tavo__options(ac, av, &o, &first);
  if (code >= 0) return code;
  if (first >= ac) return tavo__bad_line("no grammar or compiled grammar named");
  const char* fname = av[first];
  std::vector<const char*> texts(av + first + 1, av + ac);
  const char* ext = tavo__extension(fname);
  bool grammar = ext != nullptr && tavo__same_text(ext, ".GR");
  bool table = ext != nullptr && tavo__same_text(ext, ".LRS");
  if (!grammar && !table) {
    std::printf("%s should be %s or %s file\n", fname, ".GR", ".LRS");
    return TAVO_EXIT_BAD_NAME;
  }
  if (o.dot && !grammar) {
    return tavo__bad_line("--dot draws the state machine of a compile: " + tavo__quoted(fname) +
                          " is no grammar (.GR)");
  }
  if (o.out_dir != nullptr && (o.out_dir = tavo_out_dir_ready(o.out_dir)) == nullptr) {
    return TAVO_EXIT_NOT_FOUND;
  }
  FILE* tree = stdout;
  if (o.tree != TAVO_TREE_NONE) {
    tree = tavo__tree_stream();
    if (tree == nullptr) {
      std::fputs("Fatal error: standard output cannot be written\n", stderr);
      return TAVO_EXIT_NOT_FOUND;
    }
  }
  if (grammar && o.check) {
    code = tavo_grammar_check(fname, texts, o, tree);
  } else {
    code = grammar ? tavo__compile(fname, texts, o, tree) : tavo__table(fname, texts, o, tree);
  }
  if (tree != stdout) {
    bool written = !std::ferror(tree);
    if (std::fclose(tree) != 0 || !written) {
      std::fputs(tavo__no_stdout, stderr);
      code = TAVO_EXIT_NOT_FOUND;
    }
  }
  return code;
}

}  // namespace

void tavo_stamp(const char* text) {
  std::lock_guard<std::mutex> hold(tavo__stamp_lock);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  ctime.hours = static_cast<uint8_t>(local.tm_hour);
  ctime.minutes = static_cast<uint8_t>(local.tm_min);
  ctime.seconds = static_cast<uint8_t>(local.tm_sec);
  ctime.hundredths = static_cast<uint8_t>(now.tv_nsec / 10000000);
  ctime.day = static_cast<uint8_t>(local.tm_mday);
  ctime.month = static_cast<uint8_t>(local.tm_mon + 1);
  ctime.year = static_cast<uint16_t>(local.tm_year + 1900);
  ctime.timezone = static_cast<int16_t>(-local.tm_gmtoff / 60);
  ctime.weekday = static_cast<uint8_t>(local.tm_wday);
  std::printf("%02d:%02d.%02d %s\n", ctime.hours, ctime.minutes, ctime.seconds,
              text != nullptr ? text : lr_status.load());
  std::fflush(stdout);
}

bool tavo_finish() {
  int32_t running = TAVO_GO_RUNNING;
  bool won = go.compare_exchange_strong(running, TAVO_GO_FINISHED, std::memory_order_acq_rel);
  tavo_wake();
  return won;
}

LR* tavo_load(TAVO_COMPILE* c) {
  size_t n = 0;
  char* g = u_load_ds(fs, &n);
  // A grammar is text: a NUL would end it early and the rest would be ignored without a word.
  const char* nul = g != nullptr ? static_cast<const char*>(std::memchr(g, '\0', n)) : nullptr;
  if (nul != nullptr && c != nullptr) {
    c->nul_at = nul - g;
    c->nul_line = 1 + std::count(static_cast<const char*>(g), nul, '\n');
  }
  if (g == nullptr || nul != nullptr) {
    u_free_ds(g);
    fs[0] = TAVO_FS_NOT_READ;
    (void)tavo_finish();
    return nullptr;
  }
  char* grn = tavo__cut(fs);
  u_strip_comments(g);
  LR* lr = nullptr;
  std::vector<std::string> unwritten;
  u_out_watch(&unwritten);
  if (c != nullptr && c->out_dir != nullptr) {
    tavo_out_compile(grn, g, &lr, c->out_dir);
  } else {
    lr_open(grn, g, &lr);
  }
  u_out_watch(nullptr);
  u_free_ds(g);
  tavo_assert(lr != nullptr);  // lr_open delivers a record on every path
  if (lr->errors.severe != 0 || std::strlen(lr->save_file) >= TAVO_FS_SIZE) {
    fs[0] = TAVO_FS_FAILED;
  } else {
    std::memcpy(fs, lr->save_file, std::strlen(lr->save_file) + 1);
  }
  if (c != nullptr && c->dot && lr->errors.severe == 0) {
    c->dot_file = lr_dot_file(lr);
    c->dot_result = lr_dot(lr, c->dot_file.c_str());
  }
  if (c != nullptr) c->unwritten = std::move(unwritten);
  if (!tavo_finish()) return nullptr;  // the user's abort came first: the process is ending
  return lr;
}

int32_t tavo_parse(const char* lr2f, const char* txtf) {
  char* g = u_load_ds(txtf);
  if (g == nullptr) return -1;
  u_free_ds(g);
  LR2* lr = nullptr;
  const char* reason = nullptr;
  int32_t result = lr2_open(&lr, lr2f, &reason);
  if (result != LR2_OK) {
    if (result == LR2_CANNOT_OPEN) return -1;
    std::printf("Fatal error: %s is not a valid compiled grammar: %s\n", lr2f,
                reason != nullptr ? reason : "unreadable table");
    return -2;
  }
  TAVO_OPTIONS o;
  TAVO_JOB j;
  j.file = txtf;
  j.o = &o;
  j.out = stdout;
  j.err = stderr;
  j.tree = stdout;
  int32_t r = tavo_parse_job(lr, &j);
  lr2_free(lr);
  return r;
}

namespace {

// --check and --tree: the plain parse of the `n` bytes at `text`, without break points and
// report names; a failure recorded as lr_bp_error records it, without the report file. With
// --max-errors other than 1 the parse goes on after each reported error from where
// lr_parse_recover puts it (note [recovery]), until the text is parsed (its tree, with the
// error nodes, is then printed for --tree) or the limit of errors is reached.
void tavo__parse_for_tools(LR2* lr, TAVO_JOB* j, const char* text, size_t n) {
  LR_P* p = lr_parse_create(lr, text, n, false, LR_STACK_SIZE);
  p->box = j->o->utf8 ? 1 : 0;
  LR_RUN r{};
  bool accepted = lr_parse_whole(p, &r);
  const char* last = nullptr;  // where the error before stood: a recovery must get past it
  while (!accepted && r.c != last) {
    last = r.c;
    lr_parse_record_failure(p, r.S, r.c);
    tavo_check_print(p, j->file, j->err, r.C);
    j->code = tavo__worse(j->code, TAVO_EXIT_REJECTED);
    const int64_t most = j->o->max_errors;
    if ((most != 0 && p->errors >= most) || !lr_parse_recover(p, &r)) break;
    accepted = lr_parse_resume(p, &r);
    if (accepted) lr_parse_recovered(p);
  }
  if (accepted && j->o->tree != TAVO_TREE_NONE) tavo_tree_print(p, j->file, j->o->tree, j->tree);
  lr_parse_free(p);
}

}  // namespace

int32_t tavo_parse_job(LR2* lr, TAVO_JOB* j) {
  size_t n = 0;
  char* g = j->o->binary ? tavo_load_bytes(j->file, &n) : u_load_ds(j->file, &n);
  if (g == nullptr) {
    std::fputs(tavo__not_found, j->out);
    j->code = TAVO_EXIT_NOT_FOUND;
    return -1;
  }
  if (j->o->tree != TAVO_TREE_NONE || j->o->check) {
    tavo__parse_for_tools(lr, j, g, n);
    u_free_ds(g);
    return 0;
  }
  LR_BP* bp = lr_bp_create(lr);
  bp->file = j->file;
  bp->user = j;
  bp->bpt_eof->cmd = tavo_eof;
  bp->bpt_err->cmd = tavo_err;
  bp->box = j->o->utf8 ? 1 : 0;
  (void)lr_bp_start(bp, g, n);
  lr_parse_free(bp->lp);  // the table is the caller's: not lr_bp_free
  m_free_area(bp);
  u_free_ds(g);
  return j->code == TAVO_EXIT_NOT_FOUND ? -3 : 0;
}

void tavo_eof(LR_BPT* bpt) {
  LR_BP* bp = bpt->bp;
  TAVO_JOB* j = static_cast<TAVO_JOB*>(bp->user);
  tavo_out_names(j, bp->lp);
  if (lr_print_parse(bp->lp) == 0) {
    std::fprintf(j->out, "%s printed to %s\n", j->file, bp->lp->parse);
  } else {
    tavo__unwritten(j, bp->lp->parse);
  }
}

void tavo_err(LR_BPT* bpt) {
  LR_BP* bp = bpt->bp;
  TAVO_JOB* j = static_cast<TAVO_JOB*>(bp->user);
  tavo_out_names(j, bp->lp);
  lr_bp_error(bpt);
  if (bp->lp->report == 0) {
    std::fprintf(j->out, "%s errors in %s\n", j->file, bp->lp->error);
  } else {
    tavo__unwritten(j, bp->lp->error);
  }
}

}  // namespace tavo

int main(int ac, char** av) {
  tavo::m_handle_new();  // note [one out-of-memory path]
  tavo::tavo__catch_write_signals();
  int code = tavo::tavo__main(ac, av);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs(tavo::tavo__no_stdout, stderr);
    code = tavo::TAVO_EXIT_NOT_FOUND;
  }
  return code;
}
