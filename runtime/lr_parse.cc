// Parse engine: white space, terminal strings, reductions, the look-ahead, nodes and the whole
// parse of lr_parse_open.
#include "runtime/lr_parse.h"

namespace tavo {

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
    } else if ((ch >= 8 && ch <= 13) || ch == 26 || ch == 32) {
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
