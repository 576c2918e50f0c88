// The failure report of tavo_assert.
#include "support/tavo_assert.h"

#include <cstdio>
#include <cstdlib>

namespace tavo {

void tavo_assert_fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  // abort need not flush open streams, so a buffered stderr could lose the report without this.
  std::fflush(stderr);
  std::abort();
}

void tavo_assert_fail_msg(const char* condition, const char* message, const char* file, int line) {
  // Condition "n > 0" with message "n is positive" ends the line as "n > 0: n is positive".
  std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, condition, message);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tavo
