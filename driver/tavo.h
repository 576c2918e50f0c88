// The driver: the command line, the compile thread, the driver's parses of the texts, the
// progress and abort monitor, and the tree and check output for tools.
//
// Shared words. While a grammar is compiled two threads run: the main thread, which watches the
// keyboard (tavo_kbd), and the compile thread (tavo_load). They share `fs`, `go`, `ctime` and
// `lr_status` (lr/lr_mess.h); nothing else of the compile is touched by the main thread until
// the compile thread has ended.
//
// note [outcome protocol]
// `go` leaves 0 exactly once, by compare-and-swap, so the first move wins: to 2 by the compile
// thread when it has its outcome, or to 1 by the monitor when the user presses ESC. `fs` is
// written by the compile thread only: the outcome goes into `fs` before the move to 2 (release);
// the main thread reads `fs` only after it has seen 2 (acquire) and joined the thread. The abort
// marker needs no write into `fs`: a move to 1 is the abort, and the main thread, which then does
// not wait for the compile thread, never reads `fs` while that thread may still write it. The
// closing lines of a compile ("0211 Finished" and the outcome) are printed by the main thread
// after the join, so they always follow the monitor's own lines, and a compile that loses the
// race prints nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tavo {

struct LR;
struct LR2;
struct LR_BPT;
struct LR_P;

// Bytes of `fs`: the longest path the system opens (PATH_MAX) with its terminator. A longer
// file name is refused with a message, never cut.
inline constexpr size_t TAVO_FS_SIZE = 4096;

// Values of `go`.
inline constexpr int32_t TAVO_GO_RUNNING = 0;   // the compile thread is running
inline constexpr int32_t TAVO_GO_ABORTED = 1;   // the user pressed ESC (set by the monitor)
inline constexpr int32_t TAVO_GO_FINISHED = 2;  // the compile thread has its outcome in `fs`

// First byte of `fs` after the compile, when it is not the compiled table's name.
inline constexpr char TAVO_FS_NOT_READ = 0;  // the grammar file cannot be read
inline constexpr char TAVO_FS_FAILED = 1;    // severe errors, or the compile was aborted

// Exit codes of the process (20, out of memory, is M_EXIT_OUT_OF_MEMORY of support/m.h).
inline constexpr int TAVO_EXIT_OK = 0;          // success, usage, nothing to do, no text named
inline constexpr int TAVO_EXIT_REJECTED = 1;    // --check or --tree: a text was rejected
inline constexpr int TAVO_EXIT_NOT_FOUND = 12;  // a file cannot be read, a table loaded, or an
                                                // output (file or standard output) written
inline constexpr int TAVO_EXIT_ABORTED = 14;    // a text was named but the compile failed
inline constexpr int TAVO_EXIT_BAD_NAME = 16;   // the first file name is neither .GR nor .LRS;
                                                // also a command line option that is not known

// What `--tree` prints for an accepted text.
enum TAVO_TREE : uint8_t {
  TAVO_TREE_NONE = 0,  // no option: the parse report (.PRS) is written
  TAVO_TREE_JSON = 1,  // one JSON object a line
  TAVO_TREE_SEXP = 2,  // one S-expression a line
  TAVO_TREE_DOT = 3,   // one Graphviz digraph
};

// The command line options. All false / none / 1: the program behaves as without options.
struct TAVO_OPTIONS {
  bool utf8 = false;    // --utf8: tree drawings in UTF-8 box-drawing characters
  bool check = false;   // --check: no report file; a rejected text gives one line on stderr
  bool dot = false;     // --dot: a compile also writes the state machine as NAME.DOT
  TAVO_TREE tree = TAVO_TREE_NONE;  // --tree=FORMAT
  int32_t jobs = 1;     // -j N: texts parsed at once, at least 1 once the line is read
  const char* out_dir = nullptr;  // -o DIR: every file of the run goes into DIR
  bool binary = false;  // --binary: texts read as bytes, carriage returns kept
  int64_t max_errors = 1;  // --max-errors N: errors reported per text with --check or --tree
                           // (the parse recovers after each of them but the last); 0 no limit
};

// One text to parse and where its output goes. `out` takes what the driver prints on standard
// output for a text without options; `err` the --check line; `tree` the --tree output.
struct TAVO_JOB {
  const char* file = nullptr;           // the text file name from the command line
  const TAVO_OPTIONS* o = nullptr;      // the options of the run
  FILE* out = nullptr;
  FILE* err = nullptr;
  FILE* tree = nullptr;
  int code = TAVO_EXIT_OK;              // TAVO_EXIT_OK, TAVO_EXIT_REJECTED or TAVO_EXIT_NOT_FOUND
  std::string prs;                      // -o DIR: the report names (tavo_out_reports); else
  std::string err_file;                 // empty, and the parse names them
};

// What the compile thread does beyond the compile, and what became of it.
struct TAVO_COMPILE {
  bool dot = false;      // also write the state machine (--dot)
  int32_t dot_result = -1;  // 0 written, 2 not written; -1 not asked for or no table compiled
  std::string dot_file;  // the name of the state machine file when it was asked for
  const char* out_dir = nullptr;  // -o DIR: the compile's files go into DIR
  std::vector<std::string> unwritten;  // outputs of the compile that were not written (table,
                                       // listing, C files), as u_out_watch lists them
  int64_t nul_at = -1;   // where the grammar file holds a NUL (refused): offset in the loaded
                         // text, or -1 for none
  int64_t nul_line = 0;  // the line of that NUL, from 1
};

// Date and time of the last stamp line (local time).
struct TAVO_DATETIME {
  uint8_t hours;       // 0 to 23
  uint8_t minutes;     // 0 to 59
  uint8_t seconds;     // 0 to 60
  uint8_t hundredths;  // 0 to 99
  uint8_t day;         // 1 to 31
  uint8_t month;       // 1 to 12
  uint16_t year;       // for example 2026
  int16_t timezone;    // minutes west of UTC
  uint8_t weekday;     // 0 Sunday to 6 Saturday
};

// On the way in: the grammar file name from the command line. On the way out (compile thread):
// TAVO_FS_NOT_READ, TAVO_FS_FAILED, or the compiled table's file name.
extern char fs[TAVO_FS_SIZE];
extern std::atomic<int32_t> go;  // TAVO_GO_*; see note [outcome protocol]
extern TAVO_DATETIME ctime;      // written only by tavo_stamp

// Reads the local time into `ctime` and prints the stamp line "%02d:%02d.%02d %s\n" with
// `text`, or with the current `lr_status` text when `text` is null. Safe from both threads: one
// stamp line at a time.
void tavo_stamp(const char* text = nullptr);

// The compile thread's body: compiles the grammar file named in `fs` (cut in place to the name
// without extension; the compile gets its base name), writes the state machine file when `c`
// asks for it, leaves the outcome in `fs` and moves `go` to 2. Returns the grammar record for
// the main thread, which prints the closing lines after it has joined the thread and then
// releases it; null when the grammar file cannot be read or the abort came first.
LR* tavo_load(TAVO_COMPILE* c = nullptr);

// Parses the text file `txtf` with the compiled table file `lr2f`, writing the parse tree or the
// error report. Result 0 when the parse was run (whatever its outcome); -1 when the text file
// cannot be read or the table file cannot be opened; -2 when the table file was refused as not
// a valid table (the reason is printed); -3 when the report could not be written (said).
[[nodiscard]] int32_t tavo_parse(const char* lr2f, const char* txtf);

// Parses the text of `j` with the loaded table `lr` (only read, so that parses on several threads
// can share it), with its own parse record (and stepping record, when reports are written). Result as tavo_parse; `j->code` is
// set, and the lines go to the job's streams. The table stays with the caller.
int32_t tavo_parse_job(LR2* lr, TAVO_JOB* j);

// Commands of the end-of-text and the error break points of the driver's parse with reports
// (without --check and --tree, which run the plain parse); the stepping record's `user` is the
// TAVO_JOB.
void tavo_eof(LR_BPT* bpt);
void tavo_err(LR_BPT* bpt);

// Moves `go` from 0 to 2 and wakes the monitor; false when the user's abort came first.
[[nodiscard]] bool tavo_finish();

// --- The monitor (driver/tavo_kbd.cc) ---

// Makes the wake-up descriptor the monitor waits on; called before the compile thread starts.
// False when it cannot be made (the monitor then does not watch the keyboard).
[[nodiscard]] bool tavo_wake_open();

// Signals the wake-up descriptor (compile thread, after its move of `go`).
void tavo_wake();

// The monitor: prints the first stamp line; when standard input is a terminal in the
// foreground, switches it to non-canonical input without echo, prints the prompt, and until `go`
// leaves 0 prints a stamp line for every "?" and aborts on a lone ESC (moves `go` to 1). The
// terminal's settings are restored when it returns, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGTSTP and exit() while it watches. Returns at once after the first stamp line when there is
// no terminal to watch (`go` untouched), and when the terminal goes away.
void tavo_kbd();

// --- Output for tools (driver/tavo_tree.cc) ---

// Prints the tree of the accepted parse `p` of the text file `file` to `f` in `format` (not
// TAVO_TREE_NONE). Walks without recursion, so any depth of tree is printed.
void tavo_tree_print(LR_P* p, const char* file, TAVO_TREE format, FILE* f);

// Prints the line "FILE:LINE:COLUMN: error: expected A, B or C, found X" of the failed parse
// `p` (its `error_state` and `error_text` set) to `f`, and the note line when the text ends
// inside a string or a comment; `C` is the start of the string being matched (null: the top
// entry's).
void tavo_check_print(LR_P* p, const char* file, FILE* f, const char* C = nullptr);

}  // namespace tavo
