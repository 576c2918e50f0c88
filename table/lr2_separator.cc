// The default white-space skipper, which a loaded table without a SKIP definition names in
// `LR2::separator` and the parse engine calls (table/lr2.h).
#include <cstdint>

#include "table/lr2.h"

namespace tavo {

namespace {

// White space of the default skipper: the built-in white space (the engine's lr__blank tests
// the same bytes before it calls here).
inline bool lr__blank(unsigned char ch) { return lr2_blank(ch); }

}  // namespace

// White space is the bytes 8 to 13, 26 and 32; "/*" opens a comment that the first "*/" closes
// (an unclosed one runs to the end of the text). A "/" not directly followed by "*" ends the
// skip and stays in the text.
const char* lr_separator(LR_SPACE* space, const char* a) {
  int64_t chars = 0;
  int64_t lines = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(a);
  for (;;) {
    unsigned char ch = *s;
    if (ch == '/' && s[1] == '*') {
      chars += 2;
      s += 2;
      for (;;) {
        ch = *s;
        if (ch == 0) goto done;
        if (ch == '*' && s[1] == '/') {
          chars += 2;
          s += 2;
          break;
        }
        if (ch == '\n') {
          ++lines;
          chars = 0;
        } else {
          ++chars;
        }
        ++s;
      }
      continue;
    }
    if (ch == '\n') {
      ++lines;
      chars = 0;
    } else if (lr__blank(ch)) {
      ++chars;
    } else {
      break;
    }
    ++s;
  }
done:
  space->chars = chars;
  space->lines = lines;
  return reinterpret_cast<const char*>(s);
}

}  // namespace tavo

