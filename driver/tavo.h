// The driver: the command line, the compile thread, the driver's parse of a text, and the
// progress and abort monitor.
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

namespace tavo {

struct LR;
struct LR_BPT;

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
inline constexpr int TAVO_EXIT_NOT_FOUND = 12;  // a file cannot be read, a table loaded, or a
                                                // parse report written
inline constexpr int TAVO_EXIT_ABORTED = 14;    // a text was named but the compile failed
inline constexpr int TAVO_EXIT_BAD_NAME = 16;   // the first argument is neither .GR nor .LRS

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
// without extension; the compile gets its base name), leaves the outcome in `fs` and moves `go`
// to 2. Returns the grammar record for the main thread, which prints the closing lines after it
// has joined the thread and then releases it; null when the grammar file cannot be read or the
// abort came first.
LR* tavo_load();

// Parses the text file `txtf` with the compiled table file `lr2f`, writing the parse tree or the
// error report. Result 0 when the parse was run (whatever its outcome); -1 when the text file
// cannot be read or the table file cannot be opened; -2 when the table file was refused as not
// a valid table (the reason is printed); -3 when the report could not be written (said).
[[nodiscard]] int32_t tavo_parse(const char* lr2f, const char* txtf);

// Commands of the end-of-text and the error break points of the driver's parse.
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

}  // namespace tavo
