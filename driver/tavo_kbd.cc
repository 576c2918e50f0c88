// The progress and abort monitor: "?" prints the phase, a lone ESC aborts the compile.
//
// The monitor sleeps in poll() on the terminal and on the wake-up descriptor that the compile
// thread signals after its move of `go`, so it costs nothing while it waits and ends as soon as
// the compile ends.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver/tavo.h"
#include "lr/lr_mess.h"

namespace tavo {

namespace {

constexpr unsigned char TAVO_KEY_STATUS = '?';
constexpr unsigned char TAVO_KEY_ESC = 27;

// How long the byte after an ESC may take to arrive and still belong to the same key: terminals
// send the bytes of an arrow or function key at once.
constexpr int TAVO_ESC_WAIT_MS = 100;

const int tavo__signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int TAVO_SIGNALS = sizeof tavo__signals / sizeof tavo__signals[0];

int tavo__wake_fd = -1;                    // eventfd; -1 when it could not be made
termios tavo__saved;                       // the terminal's settings before the monitor's
termios tavo__raw;                         // the monitor's settings
volatile sig_atomic_t tavo__watching = 0;  // 1 while the terminal has the monitor's settings
struct sigaction tavo__old[TAVO_SIGNALS];  // dispositions before the monitor's
bool tavo__caught[TAVO_SIGNALS];           // the monitor installed its handler for this one

void tavo__restore() {
  if (tavo__watching) tcsetattr(STDIN_FILENO, TCSANOW, &tavo__saved);
}

// Puts the terminal back before the signal does what it does by default; after a stop
// (SIGTSTP), the monitor's settings come back when the process is continued in the foreground.
void tavo__on_signal(int sig) {
  int saved_errno = errno;
  tavo__restore();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  sigaction(sig, &dfl, &mine);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  // Only a stop comes back here.
  sigaction(sig, &mine, nullptr);
  if (tavo__watching && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &tavo__raw);
  }
  errno = saved_errno;
}

void tavo__catch_signals() {
  for (int i = 0; i < TAVO_SIGNALS; ++i) {
    tavo__caught[i] = false;
    if (sigaction(tavo__signals[i], nullptr, &tavo__old[i]) != 0) continue;
    if (tavo__old[i].sa_handler == SIG_IGN) continue;  // ignored by whoever started us
    struct sigaction mine {};
    mine.sa_handler = tavo__on_signal;
    sigemptyset(&mine.sa_mask);
    tavo__caught[i] = sigaction(tavo__signals[i], &mine, nullptr) == 0;
  }
}

void tavo__release_signals() {
  for (int i = 0; i < TAVO_SIGNALS; ++i) {
    if (tavo__caught[i]) sigaction(tavo__signals[i], &tavo__old[i], nullptr);
    tavo__caught[i] = false;
  }
}

// "The keyboard can be opened": standard input is a terminal of the foreground that takes
// non-canonical input without echo.
bool tavo__open() {
  if (tavo__wake_fd < 0 || !isatty(STDIN_FILENO)) return false;
  if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return false;  // in the background
  if (tcgetattr(STDIN_FILENO, &tavo__saved) != 0) return false;
  tavo__raw = tavo__saved;
  tavo__raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  tavo__raw.c_cc[VMIN] = 1;
  tavo__raw.c_cc[VTIME] = 0;
  static bool registered = false;
  if (!registered) registered = std::atexit(tavo__restore) == 0;  // exit() from any thread
  tavo__catch_signals();
  tavo__watching = 1;
  termios now{};
  if (tcsetattr(STDIN_FILENO, TCSANOW, &tavo__raw) != 0 || tcgetattr(STDIN_FILENO, &now) != 0 ||
      (now.c_lflag & (ICANON | ECHO)) != 0) {
    tavo__restore();
    tavo__watching = 0;
    tavo__release_signals();
    return false;
  }
  return true;
}

void tavo__close() {
  tavo__restore();
  tavo__watching = 0;
  tavo__release_signals();
}

// The reader of key bytes. A lone ESC is a key; an ESC followed at once by more bytes starts
// the sequence of an arrow or function key (CSI: ESC "[" parameters final; SS3: ESC "O" x) or
// an Alt combination (ESC x), and the whole sequence does nothing.
enum TAVO_KEYS : uint8_t {
  tavo_keys_plain,  // between keys
  tavo_keys_esc,    // an ESC was read; what follows decides
  tavo_keys_csi,    // inside ESC "[" ... up to its final byte
  tavo_keys_ss3,    // ESC "O": one more byte
};

// Feeds one byte: "?" prints a stamp line; the ESC state is left for the caller to time.
void tavo__key(TAVO_KEYS* st, unsigned char b) {
  switch (*st) {
    case tavo_keys_plain:
      if (b == TAVO_KEY_STATUS) tavo_stamp();
      if (b == TAVO_KEY_ESC) *st = tavo_keys_esc;
      return;
    case tavo_keys_esc:
      *st = b == '['            ? tavo_keys_csi
            : b == 'O'          ? tavo_keys_ss3
            : b == TAVO_KEY_ESC ? tavo_keys_esc
                                : tavo_keys_plain;
      return;
    case tavo_keys_csi:
      if (b == TAVO_KEY_ESC) {
        *st = tavo_keys_esc;  // a sequence cut short: the ESC starts anew
      } else if (b < 0x20 || b > 0x3F) {
        *st = tavo_keys_plain;  // final byte (or a stray control)
      }
      return;
    case tavo_keys_ss3:
      *st = tavo_keys_plain;
      return;
  }
}

// Moves `go` from 0 to 1; false when the compile's outcome came first.
bool tavo__abort() {
  int32_t running = TAVO_GO_RUNNING;
  return go.compare_exchange_strong(running, TAVO_GO_ABORTED, std::memory_order_acq_rel);
}

void tavo__drain_wake() {
  uint64_t n;
  while (read(tavo__wake_fd, &n, sizeof n) > 0) {
  }
}

// Watches until `go` leaves 0 or the terminal goes away.
void tavo__watch() {
  TAVO_KEYS st = tavo_keys_plain;
  unsigned char buf[64];
  while (go.load(std::memory_order_acquire) == TAVO_GO_RUNNING) {
    pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {tavo__wake_fd, POLLIN, 0}};
    // The bytes of a key's sequence come at once: a pause ends an ESC as a lone key, and ends
    // a sequence that never got its final byte, so that the keys after it count again.
    int r = poll(p, 2, st != tavo_keys_plain ? TAVO_ESC_WAIT_MS : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (r == 0) {
      bool lone_esc = st == tavo_keys_esc;
      st = tavo_keys_plain;
      if (lone_esc && tavo__abort()) return;
      continue;
    }
    if (p[1].revents != 0) tavo__drain_wake();
    if ((p[0].revents & POLLIN) != 0) {
      ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return;
      for (ssize_t i = 0; i < n && go.load(std::memory_order_acquire) == TAVO_GO_RUNNING; ++i) {
        tavo__key(&st, buf[i]);
      }
    } else if ((p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      return;
    }
  }
}

}  // namespace

bool tavo_wake_open() {
  if (tavo__wake_fd < 0) tavo__wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return tavo__wake_fd >= 0;
}

void tavo_wake() {
  if (tavo__wake_fd < 0) return;
  uint64_t one = 1;
  ssize_t r = write(tavo__wake_fd, &one, sizeof one);
  (void)r;  // a full counter already wakes the monitor
}

void tavo_kbd() {
  tavo_stamp();
  if (!tavo__open()) return;
  std::fputs("\nPress ? to obtain current status, <ESC> to stop\n\n", stdout);
  std::fflush(stdout);
  tavo__watch();
  tavo__close();
}

}  // namespace tavo
