// The skipper of a SKIP definition (note [skip definition]).
#include "table/lr2_skip.h"

#include <cstring>

namespace tavo {

namespace {

// What one skip has passed over so far.
struct lr2__space {
  int64_t chars = 0;
  int64_t lines = 0;

  void pass(unsigned char ch) {
    if (ch == '\n') {
      ++lines;
      chars = 0;
    } else {
      ++chars;
    }
  }
};

// The longest comment opening at `s`, or null. `s` is before `e`.
const LR2_COMMENT* lr2__opening(const LR2_SKIP* k, const unsigned char* s, const unsigned char* e) {
  const LR2_COMMENT* best = nullptr;
  for (int32_t i = 0; i < k->comments; ++i) {
    const LR2_COMMENT* c = &k->comment[i];
    if (c->open_n > e - s || (best != nullptr && c->open_n <= best->open_n)) continue;
    if (std::memcmp(s, c->open, static_cast<size_t>(c->open_n)) == 0) best = c;
  }
  return best;
}

// Skips the comment whose opening stands at `s`; returns the position after it. Openings and
// closings hold no NUL, so a NUL in the text never matches one of them.
const unsigned char* lr2__comment(const LR2_COMMENT* c, const unsigned char* s,
                                  const unsigned char* e, lr2__space* sp) {
  for (int32_t i = 0; i < c->open_n; ++i) sp->pass(s[i]);
  s += c->open_n;
  const bool to_line_end = c->close_n == 1 && c->close[0] == '\n';
  const unsigned char first = static_cast<unsigned char>(c->close[0]);
  for (; s < e && *s != 0; ++s) {
    if (*s == first) {
      if (to_line_end) return s;
      if (c->close_n <= e - s && std::memcmp(s, c->close, static_cast<size_t>(c->close_n)) == 0) {
        for (int32_t i = 0; i < c->close_n; ++i) sp->pass(s[i]);
        return s + c->close_n;
      }
    }
    sp->pass(*s);
  }
  return s;
}

}  // namespace

const char* lr2_skip(const LR2* lr, const char* a, const char* end, int64_t* chars,
                     int64_t* lines) {
  const LR2_SKIP* k = lr->skip_def;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* e = reinterpret_cast<const unsigned char*>(end);
  lr2__space sp;
  while (k != nullptr && s < e) {
    unsigned char ch = *s;
    if (k->white[ch]) {
      sp.pass(ch);
      ++s;
      continue;
    }
    const LR2_COMMENT* c = k->opens[ch] ? lr2__opening(k, s, e) : nullptr;
    if (c == nullptr) break;
    s = lr2__comment(c, s, e, &sp);
  }
  *chars = sp.chars;
  *lines = sp.lines;
  return reinterpret_cast<const char*>(s);
}

}  // namespace tavo
