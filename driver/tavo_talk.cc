// The driver's words to a grammar's author (`--check GRAMMAR.GR`), the run's files in one
// directory (`-o DIR`) and texts read as bytes (`--binary`).
//
// note [grammar words]
// The listing names rules by number and states by number, which is what the machine is made
// of but not what the author wrote. Here a rule is named by its non terminal, its quoted name
// (when it has one) and its line; a rule that the optional expansion copied is named as the
// rule written, with the optional components the copy leaves out. A copy is told from a rule
// as written by its number: the expansion makes its copies after every rule of the grammar has
// been made, so the rules as written of a non terminal are the run of its list from the rule
// with the lowest number on (the copies stand in front). Conflicts come with the shortest text
// that leads from the start state to the state of the conflict, found over the machine as it
// stands after pruning: a character step costs one, a step over a non terminal the length of the
// shortest text that non terminal derives.
#include "driver/tavo_talk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/lr_cgen.h"
#include "lr/lr_mess.h"
#include "lr/lr_print.h"
#include "lr/lr_state.h"
#include "runtime/lr_parse.h"
#include "support/m.h"
#include "support/u.h"
#include "void/void.h"

namespace tavo {

namespace {

// The longest text a message quotes; a longer one is cut and ends in "...".
constexpr size_t TAVO_TALK_TEXT = 60;
// Lengths saturate here: a shortest text may be far longer than anything printed.
constexpr int64_t TAVO_TALK_FAR = INT64_C(1) << 60;

int64_t tavo__add(int64_t a, int64_t b) { return a >= TAVO_TALK_FAR - b ? TAVO_TALK_FAR : a + b; }

// A text as the grammar writes it between quotes: printable bytes as they are, the quote and
// the backslash escaped, the usual control characters by letter, every other byte as \xNN.
std::string tavo__grammar_text(const std::string& s) {
  std::string o;
  for (unsigned char c : s) {
    switch (c) {
      case '\'':
        o += "\\'";
        break;
      case '\\':
        o += "\\\\";
        break;
      case '\n':
        o += "\\n";
        break;
      case '\t':
        o += "\\t";
        break;
      case '\r':
        o += "\\r";
        break;
      case '\b':
        o += "\\b";
        break;
      case '\f':
        o += "\\f";
        break;
      case '\v':
        o += "\\v";
        break;
      case 7:
        o += "\\a";
        break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          o += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          o += hex;
        }
    }
  }
  return o;
}

std::string tavo__quote(const char* s) {
  return "'" + tavo__grammar_text(s != nullptr ? s : "") + "'";
}

// A listing line outside quotes: every byte that would break the line escaped as above.
std::string tavo__plain(const std::string& s) {
  std::string o;
  for (unsigned char c : s) {
    if (c >= 0x20 && c != 0x7f) {
      o += static_cast<char>(c);
    } else {
      o += tavo__grammar_text(std::string(1, static_cast<char>(c)));
    }
  }
  return o;
}

LR_RC* tavo__rc(const Xl* q) { return q != nullptr ? static_cast<LR_RC*>(q->d) : nullptr; }
LR_R* tavo__rule(const Xl* q) { return q != nullptr ? static_cast<LR_R*>(q->d) : nullptr; }

// The rules a non terminal was written with (note [grammar words]): from its rule with the
// lowest number to the end of its list.
std::vector<const LR_R*> tavo__written_rules(const LR_NT* nt) {
  std::vector<const LR_R*> all;
  for (const Xl* q = nt->R.f; q != nullptr; q = q->n) all.push_back(tavo__rule(q));
  size_t low = 0;
  for (size_t i = 1; i < all.size(); ++i) {
    if (all[i]->rs < all[low]->rs) low = i;
  }
  return std::vector<const LR_R*>(all.begin() + static_cast<std::ptrdiff_t>(low), all.end());
}

std::vector<const LR_RC*> tavo__components(const LR_R* r) {
  std::vector<const LR_RC*> v;
  for (const Xl* q = r->RC.f; q != nullptr; q = q->n) v.push_back(tavo__rc(q));
  return v;
}

// The components of `written` that the copy `copy` leaves out, when `copy` is a copy of it
// (its components are those of `written` in order, less some optional ones); else false.
bool tavo__left_out(const LR_R* copy, const LR_R* written, std::vector<const LR_RC*>* out) {
  if (copy->line_number != written->line_number) return false;
  if ((copy->rule_name == nullptr) != (written->rule_name == nullptr)) return false;
  if (copy->rule_name != nullptr && std::strcmp(copy->rule_name, written->rule_name) != 0) {
    return false;
  }
  std::vector<const LR_RC*> c = tavo__components(copy), w = tavo__components(written);
  if (c.size() >= w.size()) return false;
  out->clear();
  size_t i = 0;
  for (const LR_RC* x : w) {
    if (i < c.size() && c[i]->nt == x->nt && c[i]->t == nullptr && x->t == nullptr) {
      ++i;
    } else if (x->optional) {
      out->push_back(x);
    } else {
      return false;
    }
  }
  return i == c.size();
}

// A rule in the grammar's words: "rule NT 'name' (line L)", a copy with "without A, B".
std::string tavo__rule_words(const LR_R* r) {
  if (r == nullptr) return "a rule";
  const LR_NT* nt = lr_rule_nt(r);
  std::string s = "rule ";
  s += nt != nullptr ? nt->name : "?";
  if (r->rule_name != nullptr && (nt == nullptr || std::strcmp(r->rule_name, nt->name) != 0)) {
    s += " " + tavo__quote(r->rule_name);
  }
  s += " (line " + std::to_string(r->line_number) + ")";
  if (nt == nullptr) return s;
  std::vector<const LR_R*> written = tavo__written_rules(nt);
  bool as_written = false;
  for (const LR_R* w : written) as_written = as_written || w == r;
  if (as_written) return s;
  std::vector<const LR_RC*> left;
  for (const LR_R* w : written) {
    if (!tavo__left_out(r, w, &left)) continue;
    s += " without ";
    for (size_t i = 0; i < left.size(); ++i) {
      if (i > 0) s += i + 1 == left.size() ? " and " : ", ";
      s += lr_rc_name(left[i]);
    }
    break;
  }
  return s;
}

// A shortest text and its length (the text cut at TAVO_TALK_TEXT bytes).
struct TAVO_YIELD {
  int64_t n = TAVO_TALK_FAR;
  std::string text;
};

void tavo__append(TAVO_YIELD* a, const TAVO_YIELD& b) {
  if (a->text.size() < TAVO_TALK_TEXT && static_cast<int64_t>(a->text.size()) == a->n) {
    a->text += b.text;
    if (a->text.size() > TAVO_TALK_TEXT) a->text.resize(TAVO_TALK_TEXT);
  }
  a->n = tavo__add(a->n, b.n);
}

// The shortest texts of the non terminals and of the paths to the states of one compile,
// computed the first time a message asks for one.
struct TAVO_PATHS {
  LR* lr = nullptr;
  bool made = false;
  std::vector<TAVO_YIELD> nt;    // by LR_NT::nts
  std::vector<int64_t> dist;     // by state number
  std::vector<int32_t> from;     // the state before, -1 at the start
  std::vector<int32_t> by_char;  // the character stepped over, or -1
  std::vector<int32_t> by_nt;    // the non terminal stepped over (nts), or -1
  std::string after;             // the last text tavo__after gave, and the length of the
  int64_t after_n = 0;           // text it quotes (for the choice among like messages)
};

const LR_S* tavo__identity(const LR_S* s) { return s->identify != nullptr ? s->identify : s; }

void tavo__make_yields(TAVO_PATHS* p) {
  LR* lr = p->lr;
  p->nt.assign(static_cast<size_t>(lr->NTS > 0 ? lr->NTS : 0), TAVO_YIELD{});
  // Rounds over every rule until no non terminal gets a shorter text: each round makes at
  // least one more non terminal final, so there are at most NTS + 1 rounds.
  for (bool changed = true; changed;) {
    changed = false;
    for (const LR_R* r : x_list_items<LR_R>(&lr->LR_R)) {
      const LR_NT* nt = lr_rule_nt(r);
      if (nt == nullptr || nt->nts < 0 || static_cast<size_t>(nt->nts) >= p->nt.size()) continue;
      TAVO_YIELD y;
      y.n = 0;
      bool ok = true;
      for (const Xl* q = r->RC.f; q != nullptr && ok; q = q->n) {
        const LR_RC* c = tavo__rc(q);
        if (c->nt != nullptr) {
          if (c->nt->nts < 0 || static_cast<size_t>(c->nt->nts) >= p->nt.size() ||
              p->nt[static_cast<size_t>(c->nt->nts)].n >= TAVO_TALK_FAR) {
            ok = false;
          } else {
            tavo__append(&y, p->nt[static_cast<size_t>(c->nt->nts)]);
          }
        } else if (c->t != nullptr && c->t->value != nullptr && c->t->value[0] != 0) {
          TAVO_YIELD one;
          one.n = 1;
          one.text = std::string(1, c->t->value[0]);
          tavo__append(&y, one);
        } else if (c->t == nullptr) {
          ok = false;  // an undefined name derives nothing
        }
      }
      TAVO_YIELD& best = p->nt[static_cast<size_t>(nt->nts)];
      if (ok && y.n < best.n) {
        best = y;
        changed = true;
      }
    }
  }
}

void tavo__make_paths(TAVO_PATHS* p) {
  if (p->made) return;
  p->made = true;
  LR* lr = p->lr;
  tavo__make_yields(p);
  size_t n = static_cast<size_t>(lr->STATES > 0 ? lr->STATES : 0);
  p->dist.assign(n, TAVO_TALK_FAR);
  p->from.assign(n, -1);
  p->by_char.assign(n, -1);
  p->by_nt.assign(n, -1);
  std::vector<const LR_S*> state(n, nullptr);
  for (const LR_S* s : x_list_items<LR_S>(&lr->STATE)) {
    if (s->states >= 0 && static_cast<size_t>(s->states) < n)
      state[static_cast<size_t>(s->states)] = s;
  }
  if (lr->start_state == nullptr) return;
  using Entry = std::pair<int64_t, int32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  int32_t start = tavo__identity(lr->start_state)->states;
  if (start < 0 || static_cast<size_t>(start) >= n) return;
  p->dist[static_cast<size_t>(start)] = 0;
  queue.push({0, start});
  auto reach = [&](int32_t at, const LR_S* to, int64_t cost, int32_t c, int32_t nt) {
    if (to == nullptr) return;
    int32_t t = tavo__identity(to)->states;
    if (t < 0 || static_cast<size_t>(t) >= n) return;
    int64_t d = tavo__add(p->dist[static_cast<size_t>(at)], cost);
    if (d >= p->dist[static_cast<size_t>(t)]) return;
    p->dist[static_cast<size_t>(t)] = d;
    p->from[static_cast<size_t>(t)] = at;
    p->by_char[static_cast<size_t>(t)] = c;
    p->by_nt[static_cast<size_t>(t)] = nt;
    queue.push({d, t});
  };
  while (!queue.empty()) {
    Entry e = queue.top();
    queue.pop();
    size_t at = static_cast<size_t>(e.second);
    if (e.first != p->dist[at] || state[at] == nullptr) continue;
    const LR_S* s = state[at];
    for (int i = 0; i < 2; ++i) {
      if (s->t[i] == nullptr) continue;
      LR_At* a = nullptr;
      for (Xt* q = x_tree_do_first(s->t[i], &a); q != nullptr; q = x_tree_do_next(q, &a)) {
        reach(e.second, a->to, 1, static_cast<int32_t>(a->k), -1);
      }
    }
    if (s->NT != nullptr) {
      LR_A* a = nullptr;
      for (Xt* q = x_tree_do_first(s->NT, &a); q != nullptr; q = x_tree_do_next(q, &a)) {
        const LR_NT* nt = a->rc != nullptr ? a->rc->nt : nullptr;
        if (nt == nullptr || static_cast<size_t>(nt->nts) >= p->nt.size()) continue;
        const TAVO_YIELD& y = p->nt[static_cast<size_t>(nt->nts)];
        if (y.n >= TAVO_TALK_FAR) continue;
        reach(e.second, a->to, y.n, -1, nt->nts);
      }
    }
  }
}

// The shortest text from the start state to `s`; false when the state is not reached.
bool tavo__path_to(TAVO_PATHS* p, const LR_S* s, TAVO_YIELD* out) {
  tavo__make_paths(p);
  if (s == nullptr) return false;
  int32_t at = tavo__identity(s)->states;
  if (at < 0 || static_cast<size_t>(at) >= p->dist.size() ||
      p->dist[static_cast<size_t>(at)] >= TAVO_TALK_FAR) {
    return false;
  }
  std::vector<int32_t> steps;  // back to front
  for (int32_t x = at; p->from[static_cast<size_t>(x)] >= 0; x = p->from[static_cast<size_t>(x)]) {
    steps.push_back(x);
    if (steps.size() > p->dist.size()) break;  // never: the path is a tree's branch
  }
  TAVO_YIELD y;
  y.n = 0;
  for (size_t i = steps.size(); i-- > 0;) {
    size_t x = static_cast<size_t>(steps[i]);
    if (p->by_char[x] >= 0) {
      TAVO_YIELD one;
      one.n = 1;
      one.text = std::string(1, static_cast<char>(p->by_char[x]));
      tavo__append(&y, one);
    } else {
      tavo__append(&y, p->nt[static_cast<size_t>(p->by_nt[x])]);
    }
    if (y.n > static_cast<int64_t>(TAVO_TALK_TEXT)) break;
  }
  y.n = p->dist[static_cast<size_t>(at)];
  *out = y;
  return true;
}

std::string tavo__shown(const TAVO_YIELD& y) {
  std::string s = "'" + tavo__grammar_text(y.text) + "'";
  if (y.n > static_cast<int64_t>(y.text.size())) s += "...";
  return s;
}

// "after the text 'T'" or "at the start of the text".
std::string tavo__after(TAVO_PATHS* p, const LR_S* s, const LR_NT* then) {
  TAVO_YIELD y;
  if (!tavo__path_to(p, s, &y)) {
    p->after = "in a state the start does not reach";
    p->after_n = TAVO_TALK_FAR;
    return p->after;
  }
  if (then != nullptr && static_cast<size_t>(then->nts) < p->nt.size()) {
    tavo__append(&y, p->nt[static_cast<size_t>(then->nts)]);
  }
  p->after = y.n == 0 ? "at the start of the text" : "after the text " + tavo__shown(y);
  p->after_n = y.n;
  return p->after;
}

const char* tavo__key(const VOID_ITEM* v) { return v != nullptr && v->k != nullptr ? v->k : ""; }

// One message: its line (0: none), whether it is severe, and its text with the number. Messages
// that differ only in the text that leads to them (the same conflict met in several states)
// share `key` and are printed once, with the shortest such text (`n` its length).
struct TAVO_TALK {
  int32_t line = 0;
  bool severe = true;
  std::string text;
  std::string key;
  int64_t n = 0;
};

TAVO_TALK tavo__msg(int32_t line, bool severe, std::string text) {
  TAVO_TALK t;
  t.line = line;
  t.severe = severe;
  t.text = std::move(text);
  return t;
}

// The message of `e` for catalogue entry `mess` as the listing prints it, without its "Line N:"
// or "Global   :" head and its line feed, every control byte escaped.
std::string tavo__listing_text(LR* lr, const LR_ERROR* e, int32_t mess) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (f == nullptr) m_fatal_out_of_memory();
  lr_error_print(lr, e, mess, f);
  std::fclose(f);
  std::string s(buffer, size);
  std::free(buffer);
  if (s.empty()) return s;
  if (s.back() == '\n') s.pop_back();
  size_t head = s.find(": ");
  if (s.compare(0, 4, "Line") == 0 || s.compare(0, 6, "Global") == 0) {
    if (head != std::string::npos && head < 12) s.erase(0, head + 2);
  }
  return tavo__plain(s);
}

// The text of the message of `e` for entry `mess` in the grammar's words, or empty when `e`
// holds no such message.
std::string tavo__words(LR* lr, const LR_ERROR* e, int32_t mess, TAVO_PATHS* paths) {
  switch (mess) {
    case LR_MESS_TERMINAL:
      if (e->terminal == nullptr) return "";
      return "0009 Invalid terminal option " + tavo__quote(tavo__key(e->terminal)) +
             " for terminal " +
             tavo__quote(tavo__key(e->terminal->item.u != nullptr
                                       ? static_cast<const VOID_ITEM*>(e->terminal->item.u->d)
                                       : nullptr));
    case LR_MESS_LHS:
      if (e->lhs == nullptr) return "";
      if (e->lhs[0] == 0) {
        return "0013 Option list without a non terminal before it: an option list such as "
               "(OPTIONAL) follows the name it applies to; join the option words in one list "
               "after that name, as in BODY (ZERO OPTIONAL)";
      }
      return "0013 Undefined non terminal " + tavo__quote(e->lhs) +
             ": it is used in a rule but has no rule of its own";
    case LR_MESS_SEC_NT:
      if (e->sec_nt == nullptr) return "";
      return "0011 Secondary " + tavo__rule_words(lr_rc_rule(e->sec_nt)) +
             " contains a non terminal";
    case LR_MESS_RC_SEC_NT:
      if (e->rc_sec_nt == nullptr) return "";
      return "0012 " + tavo__rule_words(lr_rc_rule(e->rc_sec_nt)) + " specifies " +
             tavo__quote(lr_rc_name(e->rc_sec_nt)) + " as a secondary non terminal, but " +
             tavo__quote(lr_rc_name(e->rc_sec_nt)) + " contains a non terminal";
    case LR_MESS_STR_STR:
    case LR_MESS_SUBSTR_STR:
    case LR_MESS_NORMAL_SUBSTR: {
      const LR_RC* c = mess == LR_MESS_STR_STR      ? e->str_str
                       : mess == LR_MESS_SUBSTR_STR ? e->substr_str
                                                    : e->normal_substr;
      if (c == nullptr) return "";
      const LR_R* r = lr_rc_rule(c);
      const LR_NT* nt = lr_rule_nt(r);
      const char* what = mess == LR_MESS_STR_STR      ? "0014 String "
                         : mess == LR_MESS_SUBSTR_STR ? "0015 Substring "
                                                      : "0016 Normal ";
      const char* over = mess == LR_MESS_NORMAL_SUBSTR ? " over substring " : " over string ";
      return what + tavo__quote(nt != nullptr ? nt->name : "") + over + tavo__quote(lr_rc_name(c)) +
             " in " + tavo__rule_words(r);
    }
    case LR_MESS_REDUCE: {
      if (e->reduce1 == nullptr) return "";
      return "0017 Reduce-reduce conflict " + tavo__after(paths, e->reduce1, nullptr) +
             ": the text read may end " + tavo__rule_words(e->reduce1->reduce) + " or " +
             tavo__rule_words(e->reduce2) +
             "; make the two rules differ in what they take, or keep only one of them";
    }
    case LR_MESS_MIXED:
      if (e->mixed == nullptr) return "";
      return "0018 Mixed " + tavo__rule_words(lr_rc_rule(e->mixed)) +
             ": a non terminal has either only non-terminal or only terminal components";
    case LR_MESS_ZERO_PRODUCTION:
      if (e->zero_production == nullptr) return "";
      return "0019 Zero production in " + tavo__rule_words(e->zero_production) +
             ": its non terminal matches nothing but the empty text; give it a rule that matches "
             "text, or leave it out where it would be empty";
    case LR_MESS_REUSE:
      if (e->reuse == nullptr) return "";
      return "0020 Re-use of non terminal " + tavo__quote(lr_rc_name(e->reuse)) + " in " +
             tavo__rule_words(lr_rc_rule(e->reuse));
    case LR_MESS_NON_DETER:
      if (e->non_deter.rc == nullptr) return "";
      return "0021 Non-determinism " + tavo__after(paths, e->non_deter.from, nullptr) + " on " +
             tavo__quote(lr_rc_name(e->non_deter.rc)) + " in " +
             tavo__rule_words(lr_rc_rule(e->non_deter.rc)) +
             ": the parser could go on in two ways; give the two uses distinct non terminals";
    case LR_MESS_IGNORE_CONFLICT:
    case LR_MESS_SECOND_CONFLICT: {
      const LR_ERROR_CONFLICT& c =
          mess == LR_MESS_IGNORE_CONFLICT ? e->ignore_conflict : e->second_conflict;
      if (c.on == nullptr) return "";
      bool ig = mess == LR_MESS_IGNORE_CONFLICT;
      return std::string(ig ? "0022 IGNORE" : "0023 SECONDARY") + " on " +
             tavo__quote(lr_rc_name(c.on)) + " in " + tavo__rule_words(lr_rc_rule(c.on)) +
             " conflicts with its use without " + (ig ? "IGNORE" : "SECONDARY") + " in " +
             tavo__rule_words(lr_rc_rule(c.off)) +
             "; both uses begin at the same place, so give both the option or neither";
    }
    case LR_MESS_FINAL:
      if (e->final.rc == nullptr) return "";
      return "0024 Unable to locate the next state " + tavo__after(paths, e->final.from, nullptr) +
             " on " + tavo__quote(lr_rc_name(e->final.rc)) + " in " +
             tavo__rule_words(lr_rc_rule(e->final.rc));
    case LR_MESS_DOUBLED: {
      const LR_A* a1 = e->doubled.action1;
      const LR_A* a2 = e->doubled.action2;
      if (a1 == nullptr) return "";
      const LR_NT* n1 = a1->rc != nullptr ? a1->rc->nt : nullptr;
      const LR_NT* n2 = a2 != nullptr && a2->rc != nullptr ? a2->rc->nt : nullptr;
      std::string s =
          "0025 Two ways to go on " + tavo__after(paths, a1->from, n1) + ": the text read ";
      if (n2 != nullptr && n2 != n1) {
        s += "may be a whole " + tavo__quote(n1 != nullptr ? n1->name : "") + " or a whole " +
             tavo__quote(n2->name) + ", which lead on differently";
      } else {
        s += "may be a whole " + tavo__quote(n1 != nullptr ? n1->name : "") +
             " used in two places that lead on differently";
      }
      return s + "; make the non terminals differ in what they take, or use one for both";
    }
    case LR_MESS_OVERLAP:
      if (e->overlap.rc == nullptr) return "";
      return "0026 Terminal symbol overlap on " + tavo__quote(lr_rc_name(e->overlap.rc)) + " in " +
             tavo__rule_words(lr_rc_rule(e->overlap.rc)) + " " +
             tavo__after(paths, e->overlap.s, nullptr);
    case LR_MESS_NO_SHIFT_REDUCE: {
      const LR_S* st = e->no_shift_reduce;
      if (st == nullptr) return "";
      const LR_A* a = st->NT != nullptr ? x_data<LR_A>(st->NT->td) : nullptr;
      std::string over = a != nullptr && a->rc != nullptr ? tavo__quote(lr_rc_name(a->rc)) : "";
      std::string s = "0027 Dead end " + tavo__after(paths, st, nullptr) + ": the parser can ";
      s += over.empty() ? "go on over no character" : "go on only over " + over;
      return s +
             ", and no rule there begins with a character (a non terminal that begins with "
             "itself needs a rule that does not)";
    }
    case LR_MESS_REDUCE_SHIFT: {
      const LR_S* s = e->reduce_shift.state;
      if (s == nullptr) return "";
      return "0111 Reduce-shift conflict " + tavo__after(paths, s, nullptr) + ": the text " +
             tavo__quote(e->reduce_shift.text) + " may go on, or " + tavo__rule_words(s->reduce) +
             " may end there";
    }
    case LR_MESS_DUP_RULE_NAME:
      if (e->dup_rule_name == nullptr) return "";
      return "0110 Duplicate rule name " + tavo__quote(e->dup_rule_name->rule_name) +
             " within non terminal " + tavo__quote(lr_rule_nt(e->dup_rule_name)->name);
    default:
      return tavo__listing_text(lr, e, mess);
  }
}

void tavo__walk(LR* lr, const int32_t* mess, size_t n, bool severe, TAVO_PATHS* paths,
                std::vector<TAVO_TALK>* out) {
  for (size_t i = 0; i < n; ++i) {
    for (const LR_ERROR* e : x_list_items<LR_ERROR>(&lr->ERROR)) {
      paths->after.clear();
      paths->after_n = 0;
      std::string t = tavo__words(lr, e, mess[i], paths);
      if (t.empty()) continue;
      std::string key = t;
      size_t at = paths->after.empty() ? std::string::npos : key.find(paths->after);
      if (at != std::string::npos) key.erase(at, paths->after.size());
      key = std::to_string(e->line_number) + ":" + key;
      TAVO_TALK m = tavo__msg(e->line_number, severe, t);
      m.key = key;
      m.n = paths->after_n;
      out->push_back(m);
    }
  }
}

std::vector<TAVO_TALK> tavo__talk(LR* lr) {
  std::vector<TAVO_TALK> out;
  TAVO_PATHS paths;
  paths.lr = lr;
  const LR_ERRORS& e = lr->errors;
  const VOID_PARSE* vp = lr->vp;
  if (vp != nullptr && vp->errors.count != 0) {
    if (vp->errors.required != 0) {
      out.push_back(tavo__msg(vp->lines, true,
                              "0001 " + std::to_string(vp->errors.required) +
                                  " closing parentheses required in grammar source"));
    }
    if (vp->errors.ignored != 0) {
      out.push_back(tavo__msg(vp->errors.ignored, true, "0002 closing parenthesis ignored"));
    }
    if (vp->errors.quote != 0)
      out.push_back(tavo__msg(vp->errors.quote, true, "0003 closing quote assumed"));
  }
  if (e.name != 0) out.push_back(tavo__msg(0, true, "0004 NAME missing"));
  if (e.rules != 0) out.push_back(tavo__msg(0, true, "0005 RULES missing"));
  if (e.start_symbol != 0) out.push_back(tavo__msg(0, true, "0006 No start symbol"));
  if (e.start_substr != 0 && lr->start_nt != nullptr) {
    out.push_back(tavo__msg(lr->start_nt->line_number, true,
                            "0007 Start rule is a substring " + tavo__quote(lr->start_nt->name)));
  }
  if (e.save == LR_SAVE_UNSOUND) {
    out.push_back(
        tavo__msg(0, true,
                  std::string("0008 Unable to save: the compiled table fails its check (") +
                      (lr->table_fault != nullptr ? lr->table_fault : "") + ")"));
  } else if (e.save != 0) {
    out.push_back(tavo__msg(0, true, "0008 Unable to save"));
  }
  {
    std::span<const int32_t> w = lr_print_walks(true);
    tavo__walk(lr, w.data(), w.size(), true, &paths, &out);
  }
  if (e.title != 0) out.push_back(tavo__msg(0, false, "0101 TITLE missing"));
  {
    std::span<const int32_t> w = lr_print_walks(false);
    tavo__walk(lr, w.data(), w.size(), false, &paths, &out);
  }
  return out;
}

// The name of a text's reports without directory and extension, as the parse gives it: the
// last path component cut at its first "." (the first character of the name never cuts).
std::string tavo__report_base(const char* file) {
  std::string s = file;
  size_t from = 0;
  for (size_t k = s.size(); k-- > 1;) {
    if (s[k] == '/') {
      from = k + 1;
      break;
    }
    if (s[k] == '.') s.resize(k);
  }
  if (from == 0 && !s.empty() && s[0] == '/') from = 1;
  return s.substr(from);
}

// The grammar's name as the compile gets it from its file name: the base name, cut before the
// first "." of the last path component (a "." in the first place never cuts).
std::string tavo__grammar_name(const char* file) {
  std::string s = file;
  for (size_t i = s.size(); i > 0;) {
    --i;
    if (s[i] == '/') return s.substr(i + 1);
    if (s[i] == '.' && i > 0) s.resize(i);
  }
  return s;
}

std::string tavo__in_dir(const char* dir, const char* file) {
  std::string d = dir;
  if (d.empty()) d = ".";
  if (d.back() != '/') d += '/';
  const char* slash = file != nullptr ? std::strrchr(file, '/') : nullptr;
  return d + (slash != nullptr ? slash + 1 : (file != nullptr ? file : ""));
}

}  // namespace

std::vector<std::string> tavo_talk_messages(LR* lr, const char* file) {
  std::vector<TAVO_TALK> all = tavo__talk(lr);
  // Like messages: the first place keeps the one with the shortest text.
  std::unordered_map<std::string, size_t> first;
  std::vector<bool> keep(all.size(), true);
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].key.empty()) continue;
    auto [it, fresh] = first.emplace(all[i].key, i);
    if (fresh) continue;
    keep[i] = false;
    if (all[i].n < all[it->second].n) all[it->second] = all[i];
  }
  std::vector<std::string> lines;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < all.size(); ++i) {
    if (!keep[i]) continue;
    const TAVO_TALK& t = all[i];
    std::string s = file;
    if (t.line > 0) s += ":" + std::to_string(t.line);
    s += t.severe ? ": error: " : ": warning: ";
    s += t.text + "\n";
    if (seen.insert(s).second) lines.push_back(s);
  }
  return lines;
}

int tavo_grammar_check(const char* fname, const std::vector<const char*>& texts,
                       const TAVO_OPTIONS& o, FILE* tree) {
  char* g = u_load_ds(fname);
  if (g == nullptr) {
    std::fprintf(stderr, "%s: error: cannot be read\n", fname);
    return TAVO_EXIT_NOT_FOUND;
  }
  std::string name = tavo__grammar_name(fname);
  u_strip_comments(g);
  LR* lr = nullptr;
  lr_open_in_memory(name.c_str(), g, &lr);
  u_free_ds(g);
  for (const std::string& line : tavo_talk_messages(lr, fname)) std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  int code = TAVO_EXIT_OK;
  LR2* t = nullptr;
  if (lr->errors.severe != 0 || lr->lr2 == nullptr || lr->lr2->image == nullptr) {
    code = TAVO_EXIT_REJECTED;
  } else {
    const M* image = lr->lr2->image;
    const char* reason = nullptr;
    if (lr2_build(&t, m_base(image) + LR2_FILE_ROOT, image->alloc_used - M_RECORDS, &reason) !=
        LR2_OK) {
      std::fprintf(stderr, "%s: error: the compiled table fails its check (%s)\n", fname,
                   reason != nullptr ? reason : "unknown fault");
      t = nullptr;
      code = TAVO_EXIT_REJECTED;
    } else {
      lr2_ready(t);
    }
  }
  lr_free(lr);
  if (t == nullptr) {
    for (const char* tf : texts)
      std::fprintf(stderr, "%s: not checked: the grammar has errors\n", tf);
    return code;
  }
  for (const char* tf : texts) {
    TAVO_JOB j;
    j.file = tf;
    j.o = &o;
    j.out = stdout;
    j.err = stderr;
    j.tree = tree;
    (void)tavo_parse_job(t, &j);
    std::fflush(stdout);
    if (tree != nullptr) std::fflush(tree);
    if (j.code == TAVO_EXIT_NOT_FOUND) {
      code = TAVO_EXIT_NOT_FOUND;
    } else if (j.code != TAVO_EXIT_OK && code == TAVO_EXIT_OK) {
      code = j.code;
    }
  }
  lr2_free(t);
  return code;
}

void tavo_out_compile(const char* name, char* grammar, LR** Lr, const char* dir) {
  lr_open_in_memory(name, grammar, Lr);
  LR* lr = *Lr;
  // The names the compile gave its files, moved into `dir`; the listing's name as lr_setup
  // makes it, which the compile in memory leaves out.
  LR_SECTIONS s{};
  if (lr->vp != nullptr && lr->vp->top != nullptr) lr_find_sections(lr->vp->top, &s);
  lr->print = s.print;
  lr->structs = s.structs;
  lr->code = s.code;
  std::string listing = s.print != nullptr && s.print_1 != nullptr && s.print_1->k != nullptr
                            ? std::string(s.print_1->k)
                            : std::string(lr->name != nullptr ? lr->name : "") + ".LR";
  auto put = [&](const char* file) { return m_text(lr->m, tavo__in_dir(dir, file).c_str()); };
  std::string d = dir;
  if (d.empty() || d.back() != '/') d += '/';
  lr->path = m_text(lr->m, d.c_str());
  lr->save_file = put(lr->save_file);
  lr->print_file = put(listing.c_str());
  lr->struct_file = put(lr->struct_file);
  lr->struct_file_n = put(lr->struct_file_n);
  lr->code_file = put(lr->code_file);
  if (lr->errors.severe != 0) {
    lr_print(lr);  // the listing that explains the severe messages
    return;
  }
  // As the compile writes them: listing, C files, then the table.
  if (lr->print != nullptr) lr_print(lr);
  if (lr->structs != nullptr) lr_struct(lr);
  if (lr->code != nullptr) lr_load(lr);
  lr_save_table(lr);
}

void tavo_out_reports(std::vector<TAVO_JOB>& jobs, const char* dir) {
  // --check and --tree write no report: nothing to name.
  if (jobs.empty() || jobs[0].o->check || jobs[0].o->tree != TAVO_TREE_NONE) return;
  std::set<std::string> taken;
  std::vector<std::string> first(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::string base = tavo__report_base(jobs[i].file);
    std::string use = base;
    for (int k = 2; taken.count(use) != 0; ++k) use = base + "-" + std::to_string(k);
    taken.insert(use);
    if (use != base) {
      std::fprintf(stderr,
                   "tavo: %s: its reports are named %s, as %s is taken by an earlier text\n",
                   jobs[i].file, use.c_str(), base.c_str());
    }
    std::string at = tavo__in_dir(dir, use.c_str());
    jobs[i].prs = at + ".PRS";
    jobs[i].err_file = at + ".ERR";
  }
}

void tavo_out_names(TAVO_JOB* j, LR_P* p) {
  if (j->prs.empty()) return;
  p->parse = m_text(p->m, j->prs.c_str());
  p->error = m_text(p->m, j->err_file.c_str());
}

const char* tavo_out_dir_ready(const char* dir) {
  std::string d = dir;
  struct stat st;
  for (size_t at = 1; at <= d.size(); ++at) {
    if (at < d.size() && d[at] != '/') continue;
    std::string part = d.substr(0, at);
    if (::stat(part.c_str(), &st) == 0) continue;
    if (errno != ENOENT || (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)) break;
  }
  if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || ::access(dir, W_OK | X_OK) != 0) {
    std::printf("Fatal error: %s is no directory that can be written\n", dir);
    return nullptr;
  }
  static std::string absolute;  // the run's one output directory
  char* real = realpath(dir, nullptr);
  absolute = real != nullptr ? real : dir;
  std::free(real);
  return absolute.c_str();
}

char* tavo_load_bytes(const char* name, size_t* n) { return u_load_bytes(name, n); }

}  // namespace tavo
