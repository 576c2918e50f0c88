// The SKIP section: what the parser skips between strings and at the start and the end of a
// text. Read into the grammar record in setup, printed in the listing, and written into the
// table image after its last text (note [skip part] in table/lr2.h).
//
// The section is written in the grammar notation: SKIP (NONE) skips nothing; otherwise its
// items are at most one quoted text without a list, the white-space bytes (any one of them, as
// in a CHOICE terminal), and any number of quoted comment openings, each followed by a list
// holding its quoted closing text, such as '/*' ('*/'); the closing text '\n' makes a comment
// to the end of the line.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "lr/lr.h"
#include "lr/lr_mess.h"
#include "table/lr2.h"
#include "lr/lr_print.h"

namespace tavo {

namespace {

// The built-in skipping, written as a SKIP definition.
constexpr const auto& kDefaultWhite = LR2_BLANKS;
constexpr const char* kDefaultOpen = "/*";
constexpr const char* kDefaultClose = "*/";

// Words compare without regard to case, folding ASCII letters only.
bool lr__is(const char* k, const char* word) {
  for (; *k != '\0' && *word != '\0'; ++k, ++word) {
    char a = *k >= 'a' && *k <= 'z' ? static_cast<char>(*k - 'a' + 'A') : *k;
    if (a != *word) return false;
  }
  return *k == '\0' && *word == '\0';
}

void lr__skip_error(LR* lr, VOID_ITEM* LR_ERROR_SKIP::*field, int32_t LR_ERRORS::*counter,
                    VOID_ITEM* v) {
  lr->PERROR->skip.*field = v;
  lr_error_record(lr, &(lr->errors.*counter), v->line_number);
}

// Every item of a list that should hold nothing is invalid (0029).
void lr__invalid_items(LR* lr, const XL* items) {
  for (VOID_ITEM* x : x_list_items<VOID_ITEM>(items)) {
    lr__skip_error(lr, &LR_ERROR_SKIP::item, &LR_ERRORS::skip_items, x);
  }
}

// A quoted item with a list: a comment form; its list holds the closing text alone.
void lr__comment(LR* lr, LR_SKIP* k, VOID_ITEM* v) {
  VOID_ITEM* close = x_data<VOID_ITEM>(v->ITEM.f);
  bool ok = true;
  bool first = true;
  for (VOID_ITEM* x : x_list_items<VOID_ITEM>(&v->ITEM)) {
    if (!first || !void_is_string(x)) {
      lr__skip_error(lr, &LR_ERROR_SKIP::item, &LR_ERRORS::skip_items, x);
      ok = false;
    } else {
      lr__invalid_items(lr, &x->ITEM);
      ok = ok && x->ITEM.f == nullptr;
    }
    first = false;
  }
  if (v->k[0] == '\0') {
    lr__skip_error(lr, &LR_ERROR_SKIP::no_open, &LR_ERRORS::skip_no_opens, v);
    return;
  }
  if (ok && close->k[0] == '\0') {
    lr__skip_error(lr, &LR_ERROR_SKIP::no_close, &LR_ERRORS::skip_no_closes, v);
    return;
  }
  if (ok) k->comment[k->comments++] = {v->k, close->k, v};
}

// After all items: openings that white space would hide (0035) and repeated openings (0036)
// are left out.
void lr__check_openings(LR* lr, LR_SKIP* k) {
  int32_t kept = 0;
  for (int32_t i = 0; i < k->comments; ++i) {
    LR_SKIP_COMMENT c = k->comment[i];
    if (k->white[static_cast<unsigned char>(c.open[0])]) {
      lr__skip_error(lr, &LR_ERROR_SKIP::white_open, &LR_ERRORS::skip_white_opens, c.v);
      continue;
    }
    bool seen = false;
    for (int32_t j = 0; j < kept && !seen; ++j) seen = std::strcmp(k->comment[j].open, c.open) == 0;
    if (seen) {
      lr__skip_error(lr, &LR_ERROR_SKIP::dup_open, &LR_ERRORS::skip_dup_opens, c.v);
      continue;
    }
    k->comment[kept++] = c;
  }
  k->comments = kept;
}

// A text as a quoted string of the grammar notation: control bytes, quote and backslash
// escaped; a hexadecimal digit right after a \x escape is escaped too, so that it is not read
// as part of that escape.
void lr__quote(const unsigned char* s, size_t n, FILE* f) {
  static const char kLetters[] = "abtnvfr";  // the escapes of the bytes 7 to 13
  std::fputc('\'', f);
  bool hex = false;
  for (size_t i = 0; i < n; ++i) {
    unsigned c = s[i];
    bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (c >= 7 && c <= 13) {
      std::fprintf(f, "\\%c", kLetters[c - 7]);
      hex = false;
    } else if (c == '\'' || c == '\\') {
      std::fprintf(f, "\\%c", c);
      hex = false;
    } else if (c < 32 || c >= 127 || (hex && digit)) {
      std::fprintf(f, "\\x%02x", c);
      hex = true;
    } else {
      std::fputc(static_cast<int>(c), f);
      hex = false;
    }
  }
  std::fputc('\'', f);
}

void lr__quote(const char* s, FILE* f) {
  lr__quote(reinterpret_cast<const unsigned char*>(s), std::strlen(s), f);
}

// The text of lr__quote.
std::string lr__quoted_text(const unsigned char* s, size_t n) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (f == nullptr) m_fatal_out_of_memory();
  lr__quote(s, n, f);
  std::fclose(f);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

std::string lr__quoted_text(const char* s) {
  return lr__quoted_text(reinterpret_cast<const unsigned char*>(s), std::strlen(s));
}

// Whether the components from `at` on in `rcs` (one rule) can match `open` one character after
// the other: each a terminal step whose set holds the next character of the opening.
bool lr__begins_with(const std::vector<LR_RC*>& rcs, size_t at, const char* open) {
  for (size_t i = 0; open[i] != '\0'; ++i) {
    if (at + i >= rcs.size() || rcs[at + i]->t == nullptr) return false;
    if (std::strchr(rcs[at + i]->t->value, open[i]) == nullptr) return false;
  }
  return true;
}

// One 0112 to record: the terminal component, the SKIP text, whether it opens a comment.
struct lr__hide {
  LR_RC* rc;
  const char* hider;
  bool comment;
};

// The 0112 of the terminal component rcs[0] (the first of its rule), once per terminal as
// written and SKIP text.
using lr__said = std::set<std::tuple<const LR_TS*, bool, std::string>>;

void lr__check_first(LR* lr, const LR_SKIP* k, const std::vector<LR_RC*>& rcs,
                     std::vector<lr__hide>* hides, lr__said* said) {
  LR_RC* rc = rcs[0];
  const LR_TS* ts = rc->t->ts;
  if (ts == nullptr || ts->not_) return;
  const auto say = [&](const char* hider, bool comment) {
    if (!said->emplace(ts, comment, hider).second) return;
    // A white-space character is a text of the caller's; the record keeps a copy of it.
    hides->push_back({rc, comment ? hider : m_text(lr->m, hider), comment});
  };
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(rc->t->value); *c; ++c) {
    if (k->white[*c]) {
      char one[2] = {static_cast<char>(*c), '\0'};
      say(one, false);
      break;  // the first hidden character names the white space
    }
  }
  for (int32_t i = 0; i < k->comments; ++i) {
    if (lr__begins_with(rcs, 0, k->comment[i].open)) say(k->comment[i].open, true);
  }
}

}  // namespace

void lr_skip_check_terminals(LR* lr) {
  const LR_SKIP* k = lr->skip_def;
  if (k == nullptr || k->none) return;
  // The first components of the strings' rules, and through substrings the first components of
  // theirs; each non terminal is entered once.
  std::vector<char> entered(static_cast<size_t>(lr->NTS > 0 ? lr->NTS : 0), 0);
  std::vector<LR_NT*> todo;
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q != nullptr; q = x_tree_do_next(q, &nt)) {
    if (nt->reduce_action == LR_REDUCE_STRING) todo.push_back(nt);
  }
  std::vector<lr__hide> hides;
  lr__said said;
  std::vector<LR_RC*> rcs;
  for (size_t next = 0; next < todo.size(); ++next) {
    LR_NT* n = todo[next];
    if (n->nts < 0 || static_cast<size_t>(n->nts) >= entered.size() || entered[n->nts]) continue;
    entered[static_cast<size_t>(n->nts)] = 1;
    for (LR_R* r : x_list_items<LR_R>(&n->R)) {
      rcs.clear();
      for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) rcs.push_back(rc);
      if (rcs.empty()) continue;
      if (rcs[0]->t != nullptr) {
        lr__check_first(lr, k, rcs, &hides, &said);
      } else if (rcs[0]->nt != nullptr) {
        todo.push_back(rcs[0]->nt);
      }
    }
  }
  // In the order of the grammar text.
  std::stable_sort(hides.begin(), hides.end(),
                   [](const lr__hide& a, const lr__hide& b) { return a.rc->rcs < b.rc->rcs; });
  for (const lr__hide& h : hides) {
    lr->PERROR->skip.hidden = h.rc;
    lr->PERROR->skip.hider = h.hider;
    lr->PERROR->skip.hider_comment = h.comment ? 1 : 0;
    lr_error_record(lr, &lr->errors.skip_hides, h.rc->line_number);
  }
}

void lr_skip_print_hides(const LR_ERROR* e, FILE* f) {
  const LR_ERROR_SKIP& k = e->skip;
  if (k.hidden == nullptr || k.hider == nullptr) return;
  const LR_TS* ts = k.hidden->t != nullptr ? k.hidden->t->ts : nullptr;
  std::string hider = lr__quoted_text(k.hider);
  std::string terminal = lr__quoted_text(ts != nullptr && ts->value != nullptr ? ts->value : "");
  std::fprintf(f, lr_error_skip_hides_text, e->line_number,
               k.hider_comment ? "comment opening" : "white space", hider.c_str(), terminal.c_str());
}

void lr_create_skip(LR* lr) {
  VOID_ITEM* s = lr->skip;
  if (s == nullptr) return;
  LR_SKIP* k = m_new<LR_SKIP>(lr->m);
  k->line_number = s->line_number;
  lr->skip_def = k;
  const int32_t n = x_list_count(&s->ITEM);
  if (n == 0) {
    lr__skip_error(lr, &LR_ERROR_SKIP::empty, &LR_ERRORS::skip_empties, s);
    return;
  }
  k->comment = m_new_array<LR_SKIP_COMMENT>(lr->m, static_cast<size_t>(n));
  bool white = false;
  for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&s->ITEM)) {
    if (!void_is_string(v)) {
      if (!lr__is(v->k, "NONE")) {
        lr__skip_error(lr, &LR_ERROR_SKIP::item, &LR_ERRORS::skip_items, v);
      } else if (n > 1) {
        lr__skip_error(lr, &LR_ERROR_SKIP::none, &LR_ERRORS::skip_nones, v);
      } else {
        k->none = 1;
        lr__invalid_items(lr, &v->ITEM);
      }
    } else if (v->ITEM.f != nullptr) {
      lr__comment(lr, k, v);
    } else if (white) {
      lr__skip_error(lr, &LR_ERROR_SKIP::white, &LR_ERRORS::skip_whites, v);
    } else if (v->k[0] == '\0') {
      white = true;
      lr__skip_error(lr, &LR_ERROR_SKIP::no_white, &LR_ERRORS::skip_no_whites, v);
    } else {
      white = true;
      for (const char* c = v->k; *c != '\0'; ++c) k->white[static_cast<unsigned char>(*c)] = 1;
    }
  }
  lr__check_openings(lr, k);
}

bool lr_skip_is_default(const LR_SKIP* k) {
  unsigned char white[256] = {};
  for (unsigned char c : kDefaultWhite) white[c] = 1;
  return !k->none && std::memcmp(white, k->white, sizeof white) == 0 && k->comments == 1 &&
         std::strcmp(k->comment[0].open, kDefaultOpen) == 0 &&
         std::strcmp(k->comment[0].close, kDefaultClose) == 0;
}

int64_t lr_skip_image_size(const LR* lr) {
  const LR_SKIP* k = lr->skip_def;
  if (k == nullptr || lr_skip_is_default(k)) return 0;
  int64_t n = lr2_file_size<LR2_FILE_SKIP>;
  for (int32_t i = 0; i < k->comments; ++i) {
    n += lr2_file_size<LR2_FILE_COMMENT> + lr2_file_text_size(k->comment[i].open) +
         lr2_file_text_size(k->comment[i].close);
  }
  return n;
}

void lr_skip_image(const LR* lr, unsigned char* p, int64_t at) {
  if (lr_skip_image_size(lr) == 0) return;
  const LR_SKIP* k = lr->skip_def;
  const int64_t array = at + lr2_file_size<LR2_FILE_SKIP>;
  LR2_FILE_SKIP h{};
  h.tag = LR2_FILE_SKIP_TAG;
  lr2_pack_white(k->white, h.white);
  h.comments = static_cast<uint32_t>(k->comments);
  h.comment = k->comments ? static_cast<uint32_t>(array) : 0;
  lr2_file_put(p, at, h);
  int64_t text = array + k->comments * lr2_file_size<LR2_FILE_COMMENT>;
  for (int32_t i = 0; i < k->comments; ++i) {
    LR2_FILE_COMMENT m{};
    m.open = static_cast<uint32_t>(text);
    text = lr2_file_put_text(p, text, k->comment[i].open);
    m.close = static_cast<uint32_t>(text);
    text = lr2_file_put_text(p, text, k->comment[i].close);
    lr2_file_put(p, array + i * lr2_file_size<LR2_FILE_COMMENT>, m);
  }
}

void lr_print_skip(const LR_SKIP* k, FILE* f) {
  std::fputs("\nSkip\n", f);
  if (k->none) {
    std::fputs("  Nothing is skipped\n", f);
    return;
  }
  unsigned char white[256];
  size_t n = 0;
  for (int c = 1; c < 256; ++c) {
    if (k->white[c]) white[n++] = static_cast<unsigned char>(c);
  }
  std::fputs("  White space  ", f);
  if (n == 0) {
    std::fputs("none", f);
  } else {
    lr__quote(white, n, f);
  }
  std::fputs("\n", f);
  for (int32_t i = 0; i < k->comments; ++i) {
    const LR_SKIP_COMMENT& c = k->comment[i];
    std::fputs("  Comment      ", f);
    lr__quote(c.open, f);
    if (std::strcmp(c.close, "\n") == 0) {
      std::fputs(" to the end of the line\n", f);
    } else {
      std::fputs(" to ", f);
      lr__quote(c.close, f);
      std::fputs("\n", f);
    }
  }
}

}  // namespace tavo
