// The one-line message of a failed parse (note [expected items] in runtime/lr_expect.h).
#include "runtime/lr_expect.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "table/lr2_skip.h"

namespace tavo {

namespace {

constexpr size_t kShown = 8;          // items named before "or one of N more"
constexpr int32_t kChain = 64;        // the longest keyword followed along its chain
constexpr int32_t kDepth = 64;        // the longest rule followed from its first component
constexpr int64_t kBudget = 1 << 20;  // states visited for one message, at most
constexpr int kEnd = 256;             // order key of `end of text`

// One state of the error walk: the state, whether it is the state of the (simulated) top
// entry, and whether a reduction that ends a string (any but a string part) came before it.
struct lr__step {
  LR2_S* s;
  bool top;
  bool after_string;
};

// A set of bytes 1 to 255.
struct lr__set {
  bool has[256] = {};
  int count = 0;
  void add(int c) {
    if (!has[c]) has[c] = true, ++count;
  }
};

// An item of the message and the lowest character it covers.
struct lr__item {
  int key;
  std::string text;
};

void lr__escape(unsigned char c, std::string* out) {
  char b[8];
  switch (c) {
    case '\n':
      *out += "\\n";
      return;
    case '\t':
      *out += "\\t";
      return;
    case '\r':
      *out += "\\r";
      return;
    case '\'':
      *out += "\\'";
      return;
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7F) {
    *out += static_cast<char>(c);
  } else {
    std::snprintf(b, sizeof b, "\\x%02x", c);
    *out += b;
  }
}

const LR2_A* lr__reaction_of(const LR2_S* s, const LR2_S* uncovered) {
  if (s->REACTION == nullptr || uncovered->states < 0) return nullptr;
  return x_vector_get_int<LR2_A>(s->REACTION, static_cast<uint32_t>(uncovered->states));
}

bool lr__described(const LR2_NT* nt) { return nt->describe != nullptr && *nt->describe != 0; }

// What one state of the walk expects, by non terminal number.
struct lr__state_view {
  const LR2* lr;
  LR2_S* s;
  int64_t* budget;
  std::vector<std::vector<int32_t>> parents;  // X -> the non terminals of s whose rule X begins
  std::vector<bool> in_state;                 // X is a non terminal of s

  lr__state_view(const LR2* t, LR2_S* state, int64_t* b)
      : lr(t), s(state), budget(b), parents(t->NTs > 0 ? t->NTs : 0),
        in_state(t->NTs > 0 ? t->NTs : 0) {
    if (s->NT == nullptr) return;
    for (int32_t i = 0; i < s->NT->count; ++i) {
      const LR2_A* a = x_vector_at<LR2_A>(s->NT, i);
      int32_t x = a->rc->nt->nts;
      if (x < 0 || x >= lr->NTs) continue;
      in_state[x] = true;
      if (a->push) follow(x, a->to);
    }
  }

  // The reductions that uncover `s` from the state after X: each names a non terminal whose
  // rule begins with X. The walk goes over non-terminal actions only (a rule that begins with a
  // non terminal has no terminal components) and counts the entries pushed.
  void follow(int32_t x, LR2_S* first) {
    std::unordered_set<uint64_t> seen;
    std::vector<std::pair<LR2_S*, int32_t>> todo{{first, 1}};
    while (!todo.empty() && *budget > 0) {
      auto [u, d] = todo.back();
      todo.pop_back();
      uint64_t key = static_cast<uint64_t>(u - lr->S) * (kDepth + 1) + static_cast<uint64_t>(d);
      if (!seen.insert(key).second) continue;
      --*budget;
      if (u->reduce != nullptr && u->reduce_nt == d) {
        const LR2_A* r = lr__reaction_of(u, s);
        if (r != nullptr) {
          int32_t y = r->rc->nt->nts;
          if (y >= 0 && y < lr->NTs && y != x &&
              std::find(parents[x].begin(), parents[x].end(), y) == parents[x].end()) {
            parents[x].push_back(y);
          }
        }
      }
      if (u->NT == nullptr) continue;
      for (int32_t i = 0; i < u->NT->count; ++i) {
        const LR2_A* b = x_vector_at<LR2_A>(u->NT, i);
        int32_t e = d + (b->push ? 1 : 0);
        if (e <= kDepth) todo.emplace_back(b->to, e);
      }
    }
  }

  // X and every non terminal of s that X begins, directly or through others (computed once
  // per X).
  const std::vector<int32_t>& up(int32_t x) {
    auto hit = ups.find(x);
    if (hit != ups.end()) return hit->second;
    std::vector<int32_t> all{x};
    std::unordered_set<int32_t> mark{x};
    for (size_t i = 0; i < all.size(); ++i) {
      for (int32_t z : parents[all[i]]) {
        if (mark.insert(z).second) all.push_back(z);
      }
    }
    return ups.emplace(x, std::move(all)).first->second;
  }
  bool begins(int32_t x, int32_t y) {
    const std::vector<int32_t>& u = up(x);
    return std::find(u.begin(), u.end(), y) != u.end();
  }

  // The outermost described non terminals that X begins (X itself when it is described and
  // begins no other described one), computed once per X.
  const std::vector<int32_t>& outer_described(int32_t x) {
    auto hit = outers.find(x);
    if (hit != outers.end()) return hit->second;
    std::vector<int32_t> out;
    const std::vector<int32_t> mine = up(x);
    for (int32_t y : mine) {
      if (!lr__described(lr->NT + y)) continue;
      bool outer = true;
      const std::vector<int32_t> above = up(y);
      for (int32_t z : above) {
        if (z != y && lr__described(lr->NT + z) && !begins(z, y)) {
          outer = false;
          break;
        }
      }
      if (outer) out.push_back(y);
    }
    std::sort(out.begin(), out.end());
    return outers.emplace(x, std::move(out)).first->second;
  }

  std::unordered_map<int32_t, std::vector<int32_t>> ups;
  std::unordered_map<int32_t, std::vector<int32_t>> outers;
};

// The terminal non terminal that the character `c` begins from the top state `s` in table `j`,
// and the keyword spelled on the way (empty when the chain is one character or branches).
const LR2_NT* lr__leaf(LR2_S* s, const LR2_At* at, int32_t j, std::string* word) {
  LR2_S* t = at->to;
  std::string w(1, static_cast<char>(at->k));
  for (int32_t i = 0; t->reduce == nullptr && i < kChain; ++i) {
    const XV* v = t->t[j];
    if (v == nullptr || v->count != 1) return nullptr;
    const LR2_At* next = x_vector_at<LR2_At>(v, 0);
    w += static_cast<char>(next->k);
    t = next->to;
  }
  if (t->reduce == nullptr || t->reduce_nt != 0) return nullptr;
  const LR2_A* r = lr__reaction_of(t, s);
  if (r == nullptr) return nullptr;
  *word = w.size() > 1 ? w : std::string();
  return r->rc->nt;
}

// A terminal non terminal and the text spelled to it.
struct lr__leaf_word {
  const LR2_NT* nt;
  std::string word;
};

// For a chain that branches after the character `at` (keywords with a common beginning, such
// as `else`, `elseif` and `end`): every terminal non terminal its branches end in, with the
// text spelled on the way, walked without recursion and within a bound. False when a branch
// ends nowhere (then the character stands for itself).
bool lr__leaves(LR2_S* s, const LR2_At* at, int32_t j, std::vector<lr__leaf_word>* out) {
  constexpr size_t kMostSteps = 256;
  std::vector<std::pair<LR2_S*, std::string>> todo{{at->to, std::string(1, static_cast<char>(at->k))}};
  size_t steps = 0;
  while (!todo.empty()) {
    if (++steps > kMostSteps) return false;
    auto [t, w] = std::move(todo.back());
    todo.pop_back();
    if (t->reduce != nullptr) {
      if (t->reduce_nt != 0) return false;
      const LR2_A* r = lr__reaction_of(t, s);
      if (r == nullptr) return false;
      out->push_back({r->rc->nt, w.size() > 1 ? w : std::string()});
    }
    const XV* v = t->t[j];
    if (v == nullptr || v->count == 0) {
      if (t->reduce == nullptr) return false;
      continue;
    }
    if (w.size() >= static_cast<size_t>(kChain)) return false;
    for (int32_t i = v->count - 1; i >= 0; --i) {
      const LR2_At* next = x_vector_at<LR2_At>(v, i);
      todo.push_back({next->to, w + static_cast<char>(next->k)});
    }
  }
  return !out->empty();
}

// The items of a set: ranges of three or more as 'a'-'z', or, for a set of more than half of
// the bytes, one item of its exclusions.
void lr__set_items(const lr__set& set, std::vector<lr__item>* out) {
  if (set.count == 0) return;
  if (set.count > 127) {
    std::vector<std::string> left;
    int first = -1;
    for (int c = 1; c < 256; ++c) {
      if (first < 0 && set.has[c]) first = c;
      if (set.has[c]) continue;
      int to = c;
      while (to + 1 < 256 && !set.has[to + 1]) ++to;
      if (to - c >= 2) {
        left.push_back(lr_error_char(static_cast<unsigned char>(c)) + "-" +
                       lr_error_char(static_cast<unsigned char>(to)));
      } else {
        for (int k = c; k <= to; ++k) left.push_back(lr_error_char(static_cast<unsigned char>(k)));
      }
      c = to;
    }
    std::string text = "any character";
    for (size_t i = 0; i < left.size(); ++i) {
      text += i == 0 ? " except " : i + 1 == left.size() ? " or " : ", ";
      text += left[i];
    }
    out->push_back({first, text});
    return;
  }
  for (int c = 1; c < 256; ++c) {
    if (!set.has[c]) continue;
    int to = c;
    while (to + 1 < 256 && set.has[to + 1]) ++to;
    if (to - c >= 2) {
      out->push_back({c, lr_error_char(static_cast<unsigned char>(c)) + "-" +
                             lr_error_char(static_cast<unsigned char>(to))});
    } else {
      for (int k = c; k <= to; ++k) out->push_back({k, lr_error_char(static_cast<unsigned char>(k))});
    }
    c = to;
  }
}

// The items of the walk's states that `use` admits.
std::vector<lr__item> lr__items(const LR_P* p, const std::vector<lr__step>& steps, bool strings_only) {
  const LR2* lr = p->lr;
  std::vector<lr__item> items;
  std::vector<lr__set> by_leaf(lr->NTs > 0 ? lr->NTs : 0);
  lr__set raw;
  int64_t budget = kBudget;
  bool end = false;
  for (const lr__step& st : steps) {
    if (strings_only && !st.after_string) continue;
    if (st.s == lr->end_state) end = true;
    bool any = st.s->t[0] != nullptr || st.s->t[1] != nullptr;
    if (!any) continue;
    if (!st.top) {
      for (int j = 0; j < 2; ++j) {
        for (int32_t i = 0; st.s->t[j] != nullptr && i < st.s->t[j]->count; ++i) {
          raw.add(x_vector_at<LR2_At>(st.s->t[j], i)->k & 255);
        }
      }
      continue;
    }
    lr__state_view view(lr, st.s, &budget);
    for (int j = 0; j < 2; ++j) {
      for (int32_t i = 0; st.s->t[j] != nullptr && i < st.s->t[j]->count; ++i) {
        const LR2_At* at = x_vector_at<LR2_At>(st.s->t[j], i);
        int c = at->k & 255;
        if (c == 0) continue;
        std::vector<lr__leaf_word> leaves(1);
        leaves[0].nt = lr__leaf(st.s, at, j, &leaves[0].word);
        if (leaves[0].nt == nullptr) {
          leaves.clear();
          if (!lr__leaves(st.s, at, j, &leaves)) leaves.clear();
        }
        bool sound = !leaves.empty();
        for (const lr__leaf_word& l : leaves) sound = sound && l.nt->nts >= 0 && l.nt->nts < lr->NTs;
        if (!sound) {
          raw.add(c);
          continue;
        }
        for (const lr__leaf_word& l : leaves) {
          std::vector<int32_t> named;
          if (view.in_state[l.nt->nts]) named = view.outer_described(l.nt->nts);
          if (named.empty() && lr__described(l.nt)) named.push_back(l.nt->nts);
          if (!named.empty()) {
            for (int32_t y : named) items.push_back({c, lr->NT[y].describe});
          } else if (!l.word.empty()) {
            std::string text = "'";
            for (unsigned char ch : l.word) lr__escape(ch, &text);
            items.push_back({c, text + "'"});
          } else {
            by_leaf[l.nt->nts].add(c);
          }
        }
      }
    }
  }
  for (const lr__set& set : by_leaf) lr__set_items(set, &items);
  lr__set_items(raw, &items);
  // One item per text, at the lowest character it covers; then in that order.
  std::stable_sort(items.begin(), items.end(),
                   [](const lr__item& a, const lr__item& b) { return a.key < b.key; });
  std::vector<lr__item> once;
  for (lr__item& it : items) {
    bool seen = false;
    for (const lr__item& o : once) seen = seen || o.text == it.text;
    if (!seen) once.push_back(std::move(it));
  }
  if (end) once.push_back({kEnd, "end of text"});
  return once;
}

// The state where the longest terminal walk from the states of the walk (those after a
// string when `strings_only`) over the text at `*at` breaks off, with `*at` moved there; null
// when no walk takes a byte, or when one ends a terminal string on the way (the parse then
// failed for another reason).
const LR2_S* lr__broken_string(const LR_P* p, const std::vector<lr__step>& steps,
                               bool strings_only, const char** at) {
  const LR2* lr = p->lr;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(p->end);
  const unsigned char* from = reinterpret_cast<const unsigned char*>(*at);
  const LR2_S* best = nullptr;
  int64_t longest = 0;
  for (const lr__step& st : steps) {
    if (strings_only && !st.after_string) continue;
    for (int j = 0; j < 2; ++j) {
      const LR2_S* w = st.s;
      const unsigned char* q = from;
      while (q != end && w->next[j] != nullptr) {
        int32_t t = w->next[j][lr->cls[*q]];
        if (t < 0) break;
        w = lr->S + t;
        ++q;
        if (w->REACTION != nullptr) return nullptr;
      }
      if (q - from > longest) {
        longest = q - from;
        best = w;
      }
    }
  }
  if (best == nullptr) return nullptr;
  *at += longest;
  return best;
}

// Where a comment that is never closed opens, when the skip from `a` runs into one before the
// end of the text; null otherwise (or for a client's own skipper, whose forms are unknown).
const char* lr__open_comment(const LR_P* p, const char* a) {
  const LR2* lr = p->lr;
  static const LR2_COMMENT kBuiltIn{"/*", "*/", 2, 2};
  const LR2_COMMENT* forms;
  int32_t n;
  const LR2_SKIP* def = nullptr;
  if (lr->separator == lr_separator || (lr->separator == nullptr && lr->skip == nullptr)) {
    forms = &kBuiltIn;
    n = 1;
  } else if (lr->separator == nullptr && lr->skip_def != nullptr) {
    def = lr->skip_def;
    forms = def->comment;
    n = def->comments;
  } else {
    return nullptr;
  }
  const char* end = p->end;
  const char* q = a;
  while (q < end && *q != '\0') {
    unsigned char ch = static_cast<unsigned char>(*q);
    bool white = def != nullptr ? def->white[ch] != 0 : (ch >= 8 && ch <= 13) || ch == 26 || ch == 32;
    if (white) {
      ++q;
      continue;
    }
    const LR2_COMMENT* form = nullptr;
    for (int32_t i = 0; i < n; ++i) {
      const LR2_COMMENT& f = forms[i];
      if (end - q >= f.open_n && std::memcmp(q, f.open, static_cast<size_t>(f.open_n)) == 0 &&
          (form == nullptr || f.open_n > form->open_n)) {
        form = &f;
      }
    }
    if (form == nullptr) return nullptr;
    const char* body = q + form->open_n;
    if (form->close_n == 1 && form->close[0] == '\n') {
      const char* lf = static_cast<const char*>(std::memchr(body, '\n', static_cast<size_t>(end - body)));
      if (lf == nullptr) return nullptr;  // ends with the text, as a line comment may
      q = lf;
      continue;
    }
    const char* close = nullptr;
    for (const char* x = body; end - x >= form->close_n; ++x) {
      if (*x == '\0') break;
      if (std::memcmp(x, form->close, static_cast<size_t>(form->close_n)) == 0) {
        close = x;
        break;
      }
    }
    if (close == nullptr) return q;
    q = close + form->close_n;
  }
  return nullptr;
}

}  // namespace

LR_POS lr_error_pos(LR_P* p, const char* at) {
  if (p->place_at == nullptr || at < p->place_at) {
    p->place_at = p->text;
    p->place_pos = {1, 1};
  }
  p->place_pos = lr_pos_after(p->place_pos, p->place_at, at);
  p->place_at = at;
  return p->place_pos;
}

std::string lr_error_char(unsigned char c) {
  if (c == '\\') return "'\\'";
  std::string s = "'";
  lr__escape(c, &s);
  return s + "'";
}

void lr_error_line(LR_P* p, LR2_S* S, const char* c, const char* C, LR_ERROR_LINE* out) {
  *out = LR_ERROR_LINE{};
  if (c == nullptr) c = p->end;
  const LR2_WORDS* w = p->lr->words;
  if (w != nullptr && p->word_at != nullptr && c == p->word_at) {
    // A keyword where a name was expected (note [words] in runtime/lr_engine.h): the name, by
    // its description, and the keyword found.
    const LR2_NT& name = p->lr->NT[w->name];
    out->items.emplace_back(name.describe != nullptr && *name.describe != 0 ? name.describe
                                                                            : name.name);
    out->at = p->word_at;
    out->pos = lr_error_pos(p, p->word_at);
    out->found = "keyword '" + std::string(p->word_at, p->word_end) + "'";
    out->found_char = static_cast<unsigned char>(*p->word_at);
    out->found_length = p->word_end - p->word_at;
    return;
  }
  if (C == nullptr) C = p->current->c;
  // The walk of lr_expected: the state, then the states its reductions lead to.
  std::vector<lr__step> steps;
  LR2_S* s = S != nullptr ? S : p->current->state;
  LR_PS* cur = p->current;
  const int64_t limit = 2 * static_cast<int64_t>(p->lr->Ss) + 2;
  int64_t same = 0;
  bool after = false;
  for (int64_t step = 0;; ++step) {
    steps.push_back({s, step > 0 || s == p->current->state, after});
    LR_PS* before = cur;
    LR2_A* a = nullptr;
    if (s->reduce == nullptr || !lr_reduce_1(p, &s, &cur, &a, step)) break;
    if (a->rc->nt != nullptr && a->rc->nt->reduce_action != 2) after = true;
    same = cur < before ? 0 : same + 1;
    if (same > limit) break;
  }
  LR_SPACE space{0, 0};
  const char* at = lr_skip(p, &space, c);
  std::vector<lr__item> items;
  if (at != c) items = lr__items(p, steps, true);
  if (items.empty()) {
    at = c;
    items = lr__items(p, steps, false);
  }
  if (items.empty()) items.push_back({kEnd, "end of text"});
  // A terminal string that begins at the place but breaks off (`tru}` for `true`): the place
  // is the character where it breaks off, and the items are the characters that would go on.
  if (const LR2_S* w = lr__broken_string(p, steps, at != c, &at)) {
    items.clear();
    lr__set next;
    for (int j = 0; j < 2; ++j) {
      for (int32_t i = 0; w->t[j] != nullptr && i < w->t[j]->count; ++i) {
        int ch = x_vector_at<LR2_At>(w->t[j], i)->k & 255;
        if (ch != 0) next.add(ch);
      }
    }
    lr__set_items(next, &items);
  }
  for (lr__item& it : items) out->items.push_back(std::move(it.text));
  out->at = at;
  out->pos = lr_error_pos(p, at);
  if (at < p->end) {
    unsigned char ch = static_cast<unsigned char>(*at);
    out->found = lr_error_char(ch);
    out->found_char = ch;
    out->found_length = 1;
    return;
  }
  out->found = "end of text";
  // A text that ends inside a comment or a string: where it began.
  const char* open = lr__open_comment(p, c);
  if (open == nullptr && p->skip_from != nullptr && p->skip_to == p->end) {
    open = lr__open_comment(p, p->skip_from);
  }
  if (open == nullptr) open = lr__open_comment(p, p->text);
  if (open != nullptr) {
    out->began = open;
    out->began_what = "comment";
  } else if (!after && C >= p->text && C < c) {
    out->began = C;
    out->began_what = "string";
  }
  if (out->began != nullptr) out->began_pos = lr_error_pos(p, out->began);
}

std::string lr_error_text(const char* file, const LR_ERROR_LINE& e) {
  std::string s;
  if (file != nullptr) s = std::string(file) + ":";
  s += std::to_string(e.pos.line) + ":" + std::to_string(e.pos.column) + ": error: expected ";
  size_t n = e.items.size();
  size_t shown = n > kShown ? kShown : n;
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) s += i + 1 == shown && n == shown ? " or " : ", ";
    s += e.items[i];
  }
  if (n > shown) s += " or one of " + std::to_string(n - shown) + " more";
  return s + ", found " + e.found;
}

std::string lr_error_note(const char* file, const LR_ERROR_LINE& e) {
  if (e.began == nullptr) return std::string();
  std::string s;
  if (file != nullptr) s = std::string(file) + ":";
  return s + std::to_string(e.began_pos.line) + ":" + std::to_string(e.began_pos.column) +
         ": note: the " + e.began_what + " began here";
}

}  // namespace tavo
