// The program's entry point: the command line, the compile thread and the driver's parse.
#include "driver/tavo.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "lr/lr.h"
#include "lr/lr2.h"
#include "lr/lr_mess.h"
#include "runtime/lr_bp.h"
#include "runtime/lr_parse.h"
#include "support/m.h"
#include "support/u.h"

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
const char* const tavo__not_found = "Fatal error: file not found\n";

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

void* tavo__thread(void*) { return tavo_load(); }

// The closing lines of a compile that was not aborted, then the record is released. `name` is the
// grammar file name from the command line cut before its extension, `l` the length of the uncut
// name.
void tavo__report(LR* lr, const char* name, size_t l) {
  lr_status.store(lr_status_finish_text);
  tavo_stamp();
  lr_status.store(lr_status_inactive_text);
  if (lr->errors.severe != 0) {
    if (lr->table_fault != nullptr) {
      std::printf("Fatal error: the table compiled from %s fails its check (%s); not saved\n",
                  name, lr->table_fault);
    }
    std::printf("%s errors in %s\n", name, lr->print_file);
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
  std::fflush(stdout);
  lr_free(lr);
}

// A report of the driver's parse that could not be written: said, and the exit code shows it.
void tavo__unwritten(LR_BP* bp, const char* report) {
  std::printf("Fatal error: %s cannot be written\n", report);
  if (bp->user != nullptr) *static_cast<int32_t*>(bp->user) = 1;
}

// Runs the parse of `tf` with the table `lr2f` and turns its result into the exit code.
int tavo__parse_code(const char* lr2f, const char* tf) {
  int32_t r = tavo_parse(lr2f, tf);
  if (r == 0) return TAVO_EXIT_OK;
  if (r == -1) std::fputs(tavo__not_found, stdout);
  return TAVO_EXIT_NOT_FOUND;
}

// The end of an aborted compile: the thread is abandoned, and ending the process ends it.
[[noreturn]] void tavo__aborted(pthread_t t, const char* tf) {
  pthread_detach(t);
  // The abandoned compile thread may still store its next phase text: the line names the
  // abort itself.
  lr_status.store(lr_status_abort_text);
  tavo_stamp(lr_status_abort_text);
  lr_status.store(lr_status_inactive_text);
  u_out_remove_temporaries();  // a named temporary file of the abandoned compile
  int code = TAVO_EXIT_OK;
  if (tf != nullptr) {
    std::printf("%s parsing aborted\n", tf);
    code = TAVO_EXIT_ABORTED;
  }
  std::fflush(stdout);
  _exit(code);
}

// Starts the compile thread with its own stack size. A thread the system has no memory for
// ends the process as refused memory does.
bool tavo__start(pthread_t* t) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  int rc = pthread_attr_setstacksize(&attr, TAVO_STACK_SIZE);
  if (rc == 0) rc = pthread_create(t, &attr, tavo__thread, nullptr);
  pthread_attr_destroy(&attr);
  if (rc == EAGAIN || rc == ENOMEM) m_fatal_out_of_memory();
  return rc == 0;
}

// A grammar file: compile it on the compile thread while the monitor watches the keyboard, then
// parse `tf` (when given) with the new table.
int tavo__compile(const char* fname, const char* tf) {
  if (!tavo__name_fits(fname) || (tf != nullptr && !tavo__name_fits(tf))) {
    return TAVO_EXIT_NOT_FOUND;
  }
  lr_status.store(lr_status_start_text);
  std::memcpy(fs, fname, std::strlen(fname) + 1);
  (void)tavo_wake_open();  // without it the monitor does not watch; the compile runs all the same
  pthread_t t;
  if (!tavo__start(&t)) {
    lr_status.store(lr_status_inactive_text);
    std::fputs(tavo__not_found, stdout);
    return TAVO_EXIT_NOT_FOUND;
  }

  tavo_kbd();
  if (go.load(std::memory_order_acquire) == TAVO_GO_ABORTED) tavo__aborted(t, tf);
  void* lr = nullptr;
  pthread_join(t, &lr);  // see note [outcome protocol]
  if (lr != nullptr) {
    char name[TAVO_FS_SIZE];
    std::memcpy(name, fname, std::strlen(fname) + 1);
    (void)tavo__cut(name);
    tavo__report(static_cast<LR*>(lr), name, std::strlen(fname));
  }

  if (fs[0] == TAVO_FS_NOT_READ) {
    std::fputs(tavo__not_found, stdout);
    return TAVO_EXIT_NOT_FOUND;
  }
  if (tf == nullptr) return TAVO_EXIT_OK;
  if (fs[0] == TAVO_FS_FAILED) {
    std::printf("%s parsing aborted\n", tf);
    return TAVO_EXIT_ABORTED;
  }
  return tavo__parse_code(fs, tf);
}

// A compiled table: parse `tf` with it.
int tavo__table(const char* fname, const char* tf) {
  if (tf == nullptr) {
    std::fputs("Nothing to do\n", stdout);
    return TAVO_EXIT_OK;
  }
  if (!tavo__name_fits(fname) || !tavo__name_fits(tf)) return TAVO_EXIT_NOT_FOUND;
  return tavo__parse_code(fname, tf);
}

int tavo__main(int ac, char** av) {
  if (ac < 2) {
    std::fputs(tavo__usage, stdout);
    return TAVO_EXIT_OK;
  }
  const char* fname = av[1];
  const char* tf = ac > 2 ? av[2] : nullptr;
  const char* ext = tavo__extension(fname);
  if (ext != nullptr && tavo__same_text(ext, ".GR")) return tavo__compile(fname, tf);
  if (ext != nullptr && tavo__same_text(ext, ".LRS")) return tavo__table(fname, tf);
  std::printf("%s should be %s or %s file\n", fname, ".GR", ".LRS");
  return TAVO_EXIT_BAD_NAME;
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

LR* tavo_load() {
  char* g = u_load_ds(fs);
  if (g == nullptr) {
    fs[0] = TAVO_FS_NOT_READ;
    (void)tavo_finish();
    return nullptr;
  }
  char* grn = tavo__cut(fs);
  u_strip_comments(g);
  LR* lr = nullptr;
  lr_open(grn, g, &lr);
  u_free_ds(g);
  if (lr == nullptr) {  // lr_open delivers a record on every path; nothing to report without one
    fs[0] = TAVO_FS_FAILED;
    (void)tavo_finish();
    return nullptr;
  }
  if (lr->errors.severe != 0 || std::strlen(lr->save_file) >= TAVO_FS_SIZE) {
    fs[0] = TAVO_FS_FAILED;
  } else {
    std::memcpy(fs, lr->save_file, std::strlen(lr->save_file) + 1);
  }
  if (!tavo_finish()) return nullptr;  // the user's abort came first: the process is ending
  return lr;
}

int32_t tavo_parse(const char* lr2f, const char* txtf) {
  size_t n = 0;
  char* g = u_load_ds(txtf, &n);
  if (g == nullptr) return -1;
  int32_t result = LR2_OK;
  const char* reason = nullptr;
  LR_BP* bp = lr_bp_init(lr2f, &result, &reason);
  if (bp == nullptr) {
    u_free_ds(g);
    if (result == LR2_CANNOT_OPEN) return -1;
    std::printf("Fatal error: %s is not a valid compiled grammar: %s\n", lr2f,
                reason != nullptr ? reason : "unreadable table");
    return -2;
  }
  int32_t written = 0;  // set by the break point commands when a report cannot be written
  bp->file = txtf;
  bp->user = &written;
  bp->bpt_eof->cmd = tavo_eof;
  bp->bpt_err->cmd = tavo_err;
  (void)lr_bp_start(bp, g, n);
  lr_bp_free(bp);
  u_free_ds(g);
  return written == 0 ? 0 : -3;
}

void tavo_eof(LR_BPT* bpt) {
  LR_BP* bp = bpt->bp;
  if (lr_print_parse(bp->lp) == 0) {
    std::printf("%s printed to %s\n", bp->file, bp->lp->parse);
  } else {
    tavo__unwritten(bp, bp->lp->parse);
  }
}

void tavo_err(LR_BPT* bpt) {
  LR_BP* bp = bpt->bp;
  lr_bp_error(bpt);
  if (bp->lp->report == 0) {
    std::printf("%s errors in %s\n", bp->file, bp->lp->error);
  } else {
    tavo__unwritten(bp, bp->lp->error);
  }
}

}  // namespace tavo

int main(int ac, char** av) {
  tavo::m_handle_new();  // note [one out-of-memory path]
  int code = tavo::tavo__main(ac, av);
  std::fflush(stdout);
  return code;
}
