// The engine form of a compact table: byte classes, dense terminal rows, reactions with the
// named components of the nodes they make, and the string scanner of note [string scanner].
// Everything here is derived from the records of the table and answers exactly what the
// records answer; the parse engine reads only this form on its hot paths.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "table/lr2.h"
#include "table/lr2_skip.h"

namespace tavo {

namespace {

constexpr int32_t kSubstring = LR2_REDUCE_SUBSTRING;
constexpr int32_t kUnknownKind = LR2_REDUCE_UNKNOWN;
constexpr int32_t kMaxScanConfigs = 1 << 16;  // beyond this the scanner stops growing
constexpr int64_t kMaxScanCells = 1 << 22;    // transitions of the scanner, at most
constexpr int64_t kMaxScanSteps = 1 << 24;    // steps the exploration may try

// The block behind LR2::engine: every array of the engine form.
struct lr2__engine {
  uint8_t cls[256] = {};
  std::vector<int32_t> rows;  // all terminal rows, `classes` entries each
  std::vector<LR2_RX> rx;
  std::vector<const LR2_RX*> dense;
  std::vector<LR2_RCK*> named;
  std::vector<LR2_SCAN> scan;
  std::vector<int32_t> scan_next;
  std::vector<int32_t> walk_max;
  ~lr2__engine() {
    for (LR2_RCK* r : named) delete r;
  }
};

int32_t lr2__index(const LR2* lr, const LR2_S* s) {
  if (s == nullptr || s < lr->S || s >= lr->S + lr->Ss) return -1;
  return static_cast<int32_t>(s - lr->S);
}

// Byte classes by refinement: each terminal vector splits the classes of the bytes it holds by
// their target state.
int32_t lr2__classes(const LR2* lr, uint8_t* cls) {
  std::vector<int32_t> c(256, 1);
  c[0] = 0;
  int32_t fresh = 2;
  struct entry {
    int32_t cls;         // the byte's class before this vector
    const LR2_S* to;     // where the byte leads in this vector
    int32_t byte;
  };
  std::vector<entry> split;
  auto compact = [&]() {
    std::map<int32_t, int32_t> renumber;
    renumber[0] = 0;
    for (int b = 1; b < 256; ++b) renumber.emplace(c[b], 0);
    int32_t n = 0;
    for (auto& e : renumber) e.second = e.first == 0 ? 0 : ++n;
    for (int b = 0; b < 256; ++b) c[b] = renumber[c[b]];
    fresh = n + 1;
  };
  for (int32_t i = 0; i < lr->Ss; ++i) {
    for (int j = 0; j < 2; ++j) {
      const XV* v = lr->S[i].t[j];
      if (v == nullptr || v->count == 0) continue;
      split.clear();
      for (int32_t e = 0; e < v->count; ++e) {
        const LR2_At* at = static_cast<const LR2_At*>(v->d[e]);
        if (at == nullptr || at->k < 1 || at->k > 255) continue;
        split.push_back({c[at->k], at->to, at->k});
      }
      // Bytes of one class that lead to one state stay together, under a fresh class.
      std::sort(split.begin(), split.end(), [](const entry& a, const entry& b) {
        return a.cls != b.cls ? a.cls < b.cls : std::less<const LR2_S*>()(a.to, b.to);
      });
      for (size_t k = 0; k < split.size(); ++k) {
        if (k == 0 || split[k].cls != split[k - 1].cls || split[k].to != split[k - 1].to) ++fresh;
        c[split[k].byte] = fresh - 1;
      }
      if (fresh > (1 << 20)) compact();
    }
  }
  compact();
  for (int b = 0; b < 256; ++b) cls[b] = static_cast<uint8_t>(c[b]);
  return fresh;
}

// One row per state and table, shared between equal rows; -1 where the byte leads nowhere.
void lr2__rows(LR2* lr, lr2__engine* e, std::vector<std::pair<int32_t, int32_t>>* at) {
  const int32_t n = lr->classes;
  std::map<std::vector<int32_t>, int32_t> seen;
  std::vector<int32_t> row(static_cast<size_t>(n));
  auto put = [&](const std::vector<int32_t>& r) {
    auto it = seen.find(r);
    if (it != seen.end()) return it->second;
    int32_t off = static_cast<int32_t>(e->rows.size());
    e->rows.insert(e->rows.end(), r.begin(), r.end());
    seen.emplace(r, off);
    return off;
  };
  std::fill(row.begin(), row.end(), -1);
  const int32_t empty = put(row);
  at->assign(static_cast<size_t>(lr->Ss), {empty, empty});
  for (int32_t i = 0; i < lr->Ss; ++i) {
    for (int j = 0; j < 2; ++j) {
      const XV* v = lr->S[i].t[j];
      if (v == nullptr || v->count == 0) continue;
      std::fill(row.begin(), row.end(), -1);
      for (int32_t k = 0; k < v->count; ++k) {
        const LR2_At* t = static_cast<const LR2_At*>(v->d[k]);
        if (t == nullptr || t->k < 1 || t->k > 255) continue;
        row[e->cls[t->k]] = lr2__index(lr, t->to);
      }
      (j == 0 ? (*at)[i].first : (*at)[i].second) = put(row);
    }
  }
}

// The state with number `k` (numbers ascend along S), or null.
const LR2_S* lr2__numbered(const LR2* lr, int32_t k) {
  int32_t lo = 0;
  int32_t hi = lr->Ss - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (lr->S[mid].states < k) {
      lo = mid + 1;
    } else if (lr->S[mid].states > k) {
      hi = mid - 1;
    } else {
      return lr->S + mid;
    }
  }
  return nullptr;
}

// Named components by component, name and kind. The list node of a collapsing component has a
// record of its own, apart from an item named like it (an unnamed rule takes its non
// terminal's name), since a list never collapses (note [collapse] in table/lr2_codec.h).
struct lr2__name_key {
  const LR2_RC* rc;
  const char* k;
  int string;
  int list;
  bool operator==(const lr2__name_key&) const = default;
};
struct lr2__name_hash {
  size_t operator()(const lr2__name_key& n) const {
    return std::hash<const void*>()(n.rc) * 31 + std::hash<const void*>()(n.k) * 7 +
           static_cast<size_t>(n.string) * 2 + static_cast<size_t>(n.list);
  }
};
using lr2__names = std::unordered_map<lr2__name_key, LR2_RC*, lr2__name_hash>;

LR2_RC* lr2__named(lr2__engine* e, lr2__names* m, const LR2_RC* rc, const char* k, bool string,
                   bool list = false) {
  const bool apart = list && rc->collapse;
  lr2__name_key key{rc, k, string ? 1 : 0, apart ? 1 : 0};
  auto it = m->find(key);
  if (it != m->end()) return it->second;
  LR2_RCK* r = new LR2_RCK{};
  r->rc = *rc;
  if (apart) r->rc.collapse = 0;
  r->of = rc;
  r->k = k;
  r->kn = lr2_name_length(k);
  r->string = string ? 1 : 0;
  e->named.push_back(r);
  m->emplace(key, &r->rc);
  return &r->rc;
}

void lr2__reactions(LR2* lr, lr2__engine* e, std::vector<std::pair<int32_t, int32_t>>* span) {
  lr2__names names;
  span->assign(static_cast<size_t>(lr->Ss), {0, 0});
  size_t total = 0;
  for (int32_t i = 0; i < lr->Ss; ++i) total += lr->S[i].REACTION ? lr->S[i].REACTION->count : 0;
  e->rx.reserve(total);
  for (int32_t i = 0; i < lr->Ss; ++i) {
    const LR2_S& s = lr->S[i];
    const XV* v = s.REACTION;
    (*span)[i].first = static_cast<int32_t>(e->rx.size());
    for (int32_t k = 0; v != nullptr && k < v->count; ++k) {
      LR2_A* a = static_cast<LR2_A*>(v->d[k]);
      if (a == nullptr) continue;
      LR2_RX x{};
      x.k = a->k;
      x.from = lr2__numbered(lr, a->k);
      x.push = static_cast<uint8_t>(a->push);
      x.repeat = static_cast<uint8_t>(a->repeat);
      x.a = a;
      x.to = a->to;
      const LR2_NT* nt = a->rc ? a->rc->nt : nullptr;
      int32_t kind = nt ? nt->reduce_action : kUnknownKind;
      x.kind = static_cast<uint8_t>(kind >= 0 && kind <= kSubstring ? kind : kUnknownKind);
      if (x.kind < kSubstring) {
        const char* k_name = s.reduce ? s.reduce->rule_name : nullptr;
        x.node = lr2__named(e, &names, a->rc, k_name, x.kind == LR2_REDUCE_STRING);
        if (x.repeat == LR2_REPEAT_ENTER) {
          LR2_RCK* named = reinterpret_cast<LR2_RCK*>(x.node);
          if (named->list == nullptr) {
            named->list = lr2__named(e, &names, a->rc, nt->name, false, true);
          }
        }
      }
      e->rx.push_back(x);
    }
    (*span)[i].second = static_cast<int32_t>(e->rx.size()) - (*span)[i].first;
  }
}

// note [string scanner]: the configurations, explored breadth first from every state as the
// start of a string (its base entry is the top entry, holding that state).
struct lr2__scanner {
  LR2* lr;
  lr2__engine* e;
  const std::vector<std::pair<int32_t, int32_t>>* rows;
  const std::vector<std::pair<int32_t, int32_t>>* span;
  std::map<std::vector<int32_t>, int32_t> ids;  // state, base, entries... -> configuration
  std::vector<int32_t> base;                    // base state of each configuration
  std::vector<int32_t> todo;
  int64_t steps = 0;                            // steps tried, against kMaxScanSteps

  int32_t id(int32_t state, int32_t b, const int32_t* entries, int32_t depth, int32_t idle) {
    std::vector<int32_t> key{state, b, idle};
    key.insert(key.end(), entries, entries + depth);
    auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    if (static_cast<int32_t>(e->scan.size()) >= kMaxScanConfigs ||
        static_cast<int64_t>(e->scan.size() + 1) * lr->classes > kMaxScanCells) {
      return 0;
    }
    LR2_SCAN c{};
    c.state = state;
    c.depth = depth;
    std::copy(entries, entries + depth, c.entries);
    c.idle = idle;
    int32_t n = static_cast<int32_t>(e->scan.size());
    e->scan.push_back(c);
    base.push_back(b);
    e->scan_next.resize(e->scan_next.size() + static_cast<size_t>(lr->classes), 0);
    ids.emplace(std::move(key), n);
    todo.push_back(n);
    return n;
  }

  // The reaction of state `s` for the uncovered state index `u`, or null.
  // (The reactions of a state ascend by key, as the table's REACTION vector does.)
  const LR2_RX* reaction(int32_t s, int32_t u) const {
    const int32_t k = lr->S[u].states;
    const LR2_RX* first = e->rx.data() + (*span)[s].first;
    const LR2_RX* last = first + (*span)[s].second;
    const LR2_RX* r =
        std::lower_bound(first, last, k, [](const LR2_RX& x, int32_t key) { return x.k < key; });
    return r != last && r->k == k ? r : nullptr;
  }

  // The configuration after the byte class `c` from configuration `k`, or 0.
  int32_t step(int32_t k, int32_t c) {
    const LR2_SCAN from = e->scan[static_cast<size_t>(k)];
    const int32_t b = base[static_cast<size_t>(k)];
    int32_t to = e->rows[static_cast<size_t>((*rows)[from.state].first + c)];
    if (to < 0) return 0;
    const LR2_S& s = lr->S[to];
    // The match must end at this byte: the state reduces and has no terminal to go on with.
    if (s.REACTION == nullptr || s.reduce == nullptr) return 0;
    if (s.t[LR2_PRIMARY] != nullptr && s.t[LR2_PRIMARY]->count > 0) return 0;
    int32_t n = s.reduce->nt;
    if (n < 0 || n > from.depth) return 0;
    int32_t u = from.depth - n;  // entries that stay above the base
    int32_t uncovered = u == 0 ? b : from.entries[u - 1];
    const LR2_RX* r = reaction(to, uncovered);
    if (r == nullptr || r->kind != kSubstring) return 0;
    int32_t target = lr2__index(lr, r->to);
    if (target < 0) return 0;
    int32_t entries[LR2_SCAN_DEPTH + 1];
    std::copy(from.entries, from.entries + u, entries);
    int32_t depth = u;
    if (r->push) {
      if (depth >= LR2_SCAN_DEPTH) return 0;
      entries[depth++] = target;
    } else {
      if (depth == 0) return 0;  // would overwrite the base entry
      entries[depth - 1] = target;
    }
    // The idle count: 1 after the reduction, 0 again when it shrank the stack.
    int32_t idle = depth < from.depth ? 0 : 1;
    return id(target, b, entries, depth, idle);
  }

  void run() {
    e->scan.push_back(LR2_SCAN{});  // configuration 0: none
    base.push_back(-1);
    e->scan_next.resize(static_cast<size_t>(lr->classes), 0);
    for (int32_t i = 0; i < lr->Ss; ++i) {
      lr->S[i].scan = 0;
      if (lr->S[i].t[LR2_PRIMARY] == nullptr) continue;
      const size_t before = e->scan.size();
      int32_t k = id(i, i, nullptr, 0, 0);
      lr->S[i].scan = k;
      while (!todo.empty()) {
        int32_t q = todo.back();
        todo.pop_back();
        for (int32_t c = 1; c < lr->classes; ++c) {
          // Past its budget the scanner grows no further: what it lacks, the ordinary steps do.
          int32_t nk = ++steps <= kMaxScanSteps ? step(q, c) : 0;
          e->scan_next[static_cast<size_t>(q) * lr->classes + c] = nk * lr->classes;
        }
      }
      // A start without any step is not worth entering, nor worth keeping when it is new.
      bool any = false;
      for (int32_t c = 1; k != 0 && c < lr->classes && !any; ++c) {
        any = e->scan_next[static_cast<size_t>(k) * lr->classes + c] != 0;
      }
      if (!any) {
        lr->S[i].scan = 0;
        if (k != 0 && e->scan.size() == before + 1) {
          ids.erase(std::vector<int32_t>{i, i, 0});
          e->scan.pop_back();
          base.pop_back();
          e->scan_next.resize(e->scan_next.size() - static_cast<size_t>(lr->classes));
        }
      }
    }
  }
};

// The longest walk through terminal table j from each state (INT32_MAX where a walk can loop),
// then by first byte class the longest walk that starts with it.
void lr2__walks(LR2* lr, lr2__engine* e, const std::vector<std::pair<int32_t, int32_t>>& rows) {
  const int32_t classes = lr->classes;
  e->walk_max.assign(static_cast<size_t>(2 * classes), 0);
  for (int j = 0; j < 2; ++j) {
    // longest[s]: bytes a walk from s can still take; -2 unknown, -1 on the path being explored.
    std::vector<int32_t> longest(static_cast<size_t>(lr->Ss), -2);
    auto row = [&](int32_t s) { return e->rows.data() + (j == 0 ? rows[s].first : rows[s].second); };
    std::vector<std::pair<int32_t, int32_t>> stack;  // state, next class to look at
    for (int32_t start = 0; start < lr->Ss; ++start) {
      if (longest[static_cast<size_t>(start)] != -2) continue;
      stack.push_back({start, 1});
      longest[static_cast<size_t>(start)] = -1;
      while (!stack.empty()) {
        auto& [s, c] = stack.back();
        if (c < classes) {
          int32_t t = row(s)[c++];
          if (t < 0) continue;
          int32_t& lt = longest[static_cast<size_t>(t)];
          if (lt == -1) {
            lt = INT32_MAX;  // a loop: every state on it can walk without end
          } else if (lt == -2) {
            lt = -1;
            stack.push_back({t, 1});
          }
          continue;
        }
        int32_t best = 0;
        const int32_t* r = row(s);
        for (int32_t k = 1; k < classes; ++k) {
          if (r[k] < 0) continue;
          int32_t lt = longest[static_cast<size_t>(r[k])];
          best = lt < 0 || lt == INT32_MAX ? INT32_MAX : std::max(best, lt + 1);
          if (best == INT32_MAX) break;
        }
        int32_t& ls = longest[static_cast<size_t>(s)];
        ls = ls == INT32_MAX ? INT32_MAX : best;
        stack.pop_back();
      }
    }
    for (int32_t s = 0; s < lr->Ss; ++s) {
      const int32_t* r = row(s);
      for (int32_t k = 1; k < classes; ++k) {
        if (r[k] < 0) continue;
        int32_t lt = longest[static_cast<size_t>(r[k])];
        int32_t w = lt == INT32_MAX || lt < 0 ? INT32_MAX : lt + 1;
        int32_t& m = e->walk_max[static_cast<size_t>(j * classes + k)];
        m = std::max(m, w);
      }
    }
  }
}

// The states that end a keyword of the table's WORDS definition: those that reduce into the
// keyword's non terminal.
void lr2__keywords(LR2* lr) {
  for (int32_t i = 0; i < lr->Ss; ++i) lr->S[i].keyword = false;
  const LR2_WORDS* w = lr->words;
  if (w == nullptr) return;
  std::vector<bool> keyword(static_cast<size_t>(lr->NTs), false);
  for (int32_t i = 0; i < w->keywords; ++i) {
    if (w->keyword[i].nt >= 0 && w->keyword[i].nt < lr->NTs) keyword[static_cast<size_t>(w->keyword[i].nt)] = true;
  }
  for (int32_t i = 0; i < lr->Ss; ++i) {
    LR2_S& s = lr->S[i];
    if (s.REACTION == nullptr || s.REACTION->count == 0) continue;
    const LR2_A* a = static_cast<const LR2_A*>(s.REACTION->d[0]);
    if (a == nullptr || a->rc == nullptr || a->rc->nt == nullptr) continue;
    int64_t nt = a->rc->nt - lr->NT;
    s.keyword = nt >= 0 && nt < lr->NTs && keyword[static_cast<size_t>(nt)];
  }
}

// Reactions as a table by the uncovered state's place, for the states whose reactions cover a
// compact range of states.
void lr2__dense(LR2* lr, lr2__engine* e, const std::vector<std::pair<int32_t, int32_t>>& span) {
  constexpr int32_t kSmallRange = 256;
  constexpr size_t kDenseCells = size_t{1} << 22;  // 32 MiB of tables at most
  std::vector<std::pair<int32_t, int32_t>> range(static_cast<size_t>(lr->Ss), {-1, -1});
  size_t total = 0;
  for (int32_t i = 0; i < lr->Ss; ++i) {
    int32_t lo = INT32_MAX;
    int32_t hi = -1;
    bool all = span[i].second > 0;
    for (int32_t k = 0; k < span[i].second; ++k) {
      const LR2_RX& r = e->rx[static_cast<size_t>(span[i].first + k)];
      int32_t at = lr2__index(lr, r.from);
      if (at < 0) all = false;
      lo = std::min(lo, at);
      hi = std::max(hi, at);
    }
    if (!all) continue;
    int32_t n = hi - lo + 1;
    if (n > kSmallRange && n > 16 * span[i].second) continue;
    if (total + static_cast<size_t>(n) > kDenseCells) continue;
    range[static_cast<size_t>(i)] = {lo, n};
    total += static_cast<size_t>(n);
  }
  e->dense.assign(total, nullptr);
  size_t at = 0;
  for (int32_t i = 0; i < lr->Ss; ++i) {
    LR2_S& s = lr->S[i];
    s.dense = nullptr;
    s.dense_base = nullptr;
    s.dense_n = 0;
    auto [lo, n] = range[static_cast<size_t>(i)];
    if (lo < 0) continue;
    const LR2_RX** d = e->dense.data() + at;
    at += static_cast<size_t>(n);
    // The first reaction of a key wins, as the sorted vector's search would find it.
    for (int32_t k = span[i].second - 1; k >= 0; --k) {
      const LR2_RX* r = &e->rx[static_cast<size_t>(span[i].first + k)];
      d[lr2__index(lr, r->from) - lo] = r;
    }
    s.dense = d;
    s.dense_base = lr->S + lo;
    s.dense_n = n;
  }
}

// The promises of the engine form (table/lr2.h) that the parse loop relies on without checking
// them: it derives them from a validated table, so a failure here is a fault of this file.
void lr2__check_engine([[maybe_unused]] const LR2* lr, [[maybe_unused]] const lr2__engine* e) {
#ifndef NDEBUG
  tavo_assert_msg(lr->classes >= 1 && lr->classes <= 256, "the classes are 1 to 256");
  tavo_assert_msg(e->cls[0] == 0, "class 0, that of the NUL byte, never matches");
  const auto Ss = static_cast<size_t>(lr->Ss);
  for (int32_t i = 0; i < lr->Ss; ++i) {
    const LR2_S& s = lr->S[i];
    for (int j : {LR2_PRIMARY, LR2_SECONDARY}) {
      tavo_assert_msg(s.next[j] >= e->rows.data() &&
                          s.next[j] + lr->classes <= e->rows.data() + e->rows.size(),
                      "a terminal row lies inside the rows");
      for (int32_t c = 0; c < lr->classes; ++c) {
        tavo_assert_msg(s.next[j][c] >= -1 && s.next[j][c] < lr->Ss,
                        "a terminal row names a state or -1");
      }
      tavo_assert_msg(s.next[j][0] == -1, "no state follows the NUL byte's class");
    }
    for (int32_t k = 0; k < s.rxs; ++k) {
      const LR2_RX& r = s.rx[k];
      tavo_assert_msg(r.a != nullptr && r.to == r.a->to && r.to != nullptr,
                      "an engine reaction leads where its reaction leads");
      tavo_assert_msg(r.from == nullptr || r.from->states == r.k,
                      "an engine reaction's state has the uncovered number");
      tavo_assert_msg(k == 0 || static_cast<uint32_t>(s.rx[k - 1].k) < static_cast<uint32_t>(r.k),
                      "the engine reactions ascend by number (the loader's unsigned order)");
      tavo_assert_msg(r.kind <= LR2_REDUCE_UNKNOWN, "an engine reaction's reduce kind is known");
      tavo_assert_msg(r.kind >= LR2_REDUCE_SUBSTRING || r.node != nullptr,
                      "a reaction that makes a node names it");
    }
    if (s.dense != nullptr) {
      tavo_assert_msg(s.dense_base >= lr->S && s.dense_n >= 0 &&
                          static_cast<size_t>(s.dense_base - lr->S) + static_cast<size_t>(s.dense_n) <= Ss,
                      "the dense reactions cover states of the table");
      for (int32_t k = 0; k < s.dense_n; ++k) {
        const LR2_RX* r = s.dense[k];
        tavo_assert_msg(r == nullptr || (r >= s.rx && r < s.rx + s.rxs && r->from == s.dense_base + k),
                        "a dense reaction is the state's reaction for its place");
      }
    }
    tavo_assert_msg(s.scan >= 0 && static_cast<size_t>(s.scan) < e->scan.size(),
                    "a state starts a configuration of the scanner or none");
  }
  for (const LR2_SCAN& c : e->scan) {
    tavo_assert_msg(c.depth >= 0 && c.depth <= LR2_SCAN_DEPTH, "a configuration is at most 6 deep");
  }
  tavo_assert_msg(e->scan_next.size() % static_cast<size_t>(lr->classes) == 0 &&
                      e->scan_next.size() / static_cast<size_t>(lr->classes) == e->scan.size(),
                  "the scanner has a row of classes per configuration");
#endif
}

void lr2__build_engine(LR2* lr) {
  // Owned here until it is published: refused memory on the way leaves no engine behind, and
  // the next parse builds it again from the start.
  std::unique_ptr<lr2__engine> owner(new lr2__engine());
  lr2__engine* e = owner.get();
  lr->classes = lr2__classes(lr, e->cls);
  std::vector<std::pair<int32_t, int32_t>> rows;
  lr2__rows(lr, e, &rows);
  std::vector<std::pair<int32_t, int32_t>> span;
  lr2__reactions(lr, e, &span);
  lr2__scanner sc{lr, e, &rows, &span, {}, {}, {}, 0};
  sc.run();
  for (int32_t i = 0; i < lr->Ss; ++i) {
    LR2_S& s = lr->S[i];
    s.next[LR2_PRIMARY] = e->rows.data() + rows[i].first;
    s.next[LR2_SECONDARY] = e->rows.data() + rows[i].second;
    s.rx = span[i].second ? e->rx.data() + span[i].first : nullptr;
    s.rxs = span[i].second;
    s.reduce_nt = s.reduce != nullptr && s.reduce->nt >= 0 ? s.reduce->nt : -1;
  }
  lr2__keywords(lr);
  lr2__dense(lr, e, span);
  lr2__walks(lr, e, rows);
  lr->walk_max = e->walk_max.data();
  lr->cls = e->cls;
  lr->scan = e->scan.data();
  lr->scan_next = e->scan_next.data();
  lr2__check_engine(lr, e);
  __atomic_store_n(&lr->engine, static_cast<void*>(owner.release()), __ATOMIC_RELEASE);
}

std::mutex lr2__prepare_lock;

}  // namespace

void lr2_prepare(LR2* lr) {
  if (__atomic_load_n(&lr->engine, __ATOMIC_ACQUIRE) != nullptr) return;
  std::lock_guard<std::mutex> hold(lr2__prepare_lock);
  m_refusals([lr] {  // note [one out-of-memory path]
    if (lr->engine == nullptr) lr2__build_engine(lr);
  });
}

void lr2_ready(LR2* lr) {
  if (lr->skip_def != nullptr) {
    lr->skip = lr2_skip;
  } else {
    lr->separator = lr_separator;
  }
  lr2_prepare(lr);
}

void lr2_unprepare(LR2* lr) {
  if (lr->engine == nullptr) return;
  delete static_cast<lr2__engine*>(lr->engine);
  lr->engine = nullptr;
  lr->cls = nullptr;
  lr->scan = nullptr;
  lr->scan_next = nullptr;
  lr->walk_max = nullptr;
  lr->classes = 0;
  for (int32_t i = 0; i < lr->Ss; ++i) {
    LR2_S& s = lr->S[i];
    s.next[LR2_PRIMARY] = s.next[LR2_SECONDARY] = nullptr;
    s.rx = nullptr;
    s.rxs = 0;
    s.dense = nullptr;
    s.dense_base = nullptr;
    s.dense_n = 0;
    s.scan = 0;
    s.reduce_nt = 0;
    s.keyword = false;
  }
}

LR2_RC* lr2_named_rc(M* m, const LR2_RC* rc, const char* k, bool string) {
  LR2_RCK* r = m_new<LR2_RCK>(m);
  if (rc != nullptr) r->rc = *rc;
  r->of = rc;
  r->k = k;
  r->kn = lr2_name_length(k);
  r->string = string ? 1 : 0;
  return &r->rc;
}

}  // namespace tavo
