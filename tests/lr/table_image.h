// A hand-made compact table and a writer of its file, independent of the table module: every
// record size and field offset below is written out from the file layout, so the loader is
// tested against a second implementation of the format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavo::table_test {

// Records with references by index (-1 null); an empty vector list is a null vector.
struct TState {
  int32_t states;
  int reduce;
  std::vector<int> nt, t0, t1, reaction;  // indices into actions / terminals
};
struct TAction {
  uint32_t k, bits;
  int rc, to;
};
struct TTerminal {
  uint32_t k;
  int to;
};
struct TRule {
  std::string name;
  uint32_t nt;
};
struct TComponent {
  uint32_t bits;
  int nt;
};
struct TNonTerminal {
  std::string name;
  std::optional<std::string> describe;
  uint32_t nts, reduce_action;
};
struct TTable {
  std::string name;
  std::optional<std::string> title;
  uint32_t STATES, NTS, ACTIONS;
  int start, end;
  std::vector<TState> S;
  std::vector<TAction> A;
  std::vector<TTerminal> At;
  std::vector<TRule> R;
  std::vector<TComponent> RC;
  std::vector<TNonTerminal> NT;
};

// The written file and the set offsets of its parts (a set offset v is file offset v - 28).
struct TFile {
  std::vector<unsigned char> b;
  uint32_t S, A, At, R, RC, NT;   // array offsets
  std::vector<uint32_t> vectors;  // per state: NT, t0, t1, REACTION (0 when absent)
  std::vector<uint32_t> texts;    // every text in layout order

  uint32_t word(uint32_t set_off) const {
    size_t f = set_off - 28;
    return b[f] | b[f + 1] << 8 | b[f + 2] << 16 | static_cast<uint32_t>(b[f + 3]) << 24;
  }
  void set(uint32_t set_off, uint32_t v) {
    size_t f = set_off - 28;
    for (int i = 0; i < 4; ++i) b[f + i] = static_cast<unsigned char>(v >> (8 * i));
  }
  // The area file's U word follows the length of `b`.
  void fix_length() {
    uint32_t U = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(U >> (8 * i));
  }
};

inline TFile t_write(const TTable& t) {
  TFile f;
  uint32_t cur = 64 + 84;
  auto text_size = [](const std::string& s) { return static_cast<uint32_t>(s.size() + 1); };
  uint32_t name = cur;
  cur += text_size(t.name);
  uint32_t title = 0;
  if (t.title) {
    title = cur;
    cur += text_size(*t.title);
  }
  f.S = cur;
  cur += 24 * static_cast<uint32_t>(t.S.size());
  f.A = cur;
  cur += 16 * static_cast<uint32_t>(t.A.size());
  f.At = cur;
  cur += 8 * static_cast<uint32_t>(t.At.size());
  f.R = cur;
  cur += 8 * static_cast<uint32_t>(t.R.size());
  f.RC = cur;
  cur += 8 * static_cast<uint32_t>(t.RC.size());
  f.NT = cur;
  cur += 16 * static_cast<uint32_t>(t.NT.size());
  for (const TState& s : t.S) {
    for (const std::vector<int>* v : {&s.nt, &s.t0, &s.t1, &s.reaction}) {
      f.vectors.push_back(v->empty() ? 0 : cur);
      if (!v->empty()) cur += 8 + 4 * static_cast<uint32_t>(v->size());
    }
  }
  std::vector<uint32_t> rule_names, nt_names, nt_describes;
  for (const TRule& r : t.R) {
    rule_names.push_back(cur);
    cur += text_size(r.name);
  }
  for (const TNonTerminal& n : t.NT) {
    nt_names.push_back(cur);
    cur += text_size(n.name);
    nt_describes.push_back(n.describe ? cur : 0);
    if (n.describe) cur += text_size(*n.describe);
  }
  f.b.assign(cur - 28, 0);
  f.b[0] = 64;
  f.fix_length();
  auto put_text = [&f](uint32_t at, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) f.b[at - 28 + i] = static_cast<unsigned char>(s[i]);
    f.texts.push_back(at);
  };
  auto ref = [](int i, uint32_t base, uint32_t size) { return i < 0 ? 0 : base + size * i; };
  const uint32_t h = 64;
  f.set(h + 0, name);
  f.set(h + 4, title);
  f.set(h + 8, 0xDEADBEEF);  // mc: meaningless in the file
  f.set(h + 12, t.STATES);
  f.set(h + 16, t.NTS);
  f.set(h + 20, t.ACTIONS);
  f.set(h + 24, 0xFEEDFACE);  // separator: meaningless in the file
  f.set(h + 28, ref(t.start, f.S, 24));
  f.set(h + 32, ref(t.end, f.S, 24));
  const uint32_t counts[] = {
      static_cast<uint32_t>(t.S.size()),  static_cast<uint32_t>(t.A.size()),
      static_cast<uint32_t>(t.At.size()), static_cast<uint32_t>(t.R.size()),
      static_cast<uint32_t>(t.RC.size()), static_cast<uint32_t>(t.NT.size())};
  const uint32_t arrays[] = {f.S, f.A, f.At, f.R, f.RC, f.NT};
  for (int i = 0; i < 6; ++i) {
    f.set(h + 36 + 4 * i, counts[i]);
    f.set(h + 60 + 4 * i, arrays[i]);
  }
  put_text(name, t.name);
  if (t.title) put_text(title, *t.title);
  for (size_t i = 0; i < t.S.size(); ++i) {
    const TState& s = t.S[i];
    uint32_t at = f.S + 24 * static_cast<uint32_t>(i);
    f.set(at, static_cast<uint32_t>(s.states));
    f.set(at + 4, ref(s.reduce, f.R, 8));
    const std::vector<int>* v[] = {&s.nt, &s.t0, &s.t1, &s.reaction};
    for (int j = 0; j < 4; ++j) {
      uint32_t vo = f.vectors[4 * i + j];
      f.set(at + 8 + 4 * j, vo);
      if (!vo) continue;
      f.set(vo, static_cast<uint32_t>(v[j]->size()));
      bool terminals = j == 1 || j == 2;
      for (size_t k = 0; k < v[j]->size(); ++k) {
        f.set(vo + 8 + 4 * static_cast<uint32_t>(k),
              terminals ? ref((*v[j])[k], f.At, 8) : ref((*v[j])[k], f.A, 16));
      }
    }
  }
  for (size_t i = 0; i < t.A.size(); ++i) {
    uint32_t at = f.A + 16 * static_cast<uint32_t>(i);
    f.set(at, t.A[i].k);
    f.set(at + 4, t.A[i].bits);
    f.set(at + 8, ref(t.A[i].rc, f.RC, 8));
    f.set(at + 12, ref(t.A[i].to, f.S, 24));
  }
  for (size_t i = 0; i < t.At.size(); ++i) {
    uint32_t at = f.At + 8 * static_cast<uint32_t>(i);
    f.set(at, t.At[i].k);
    f.set(at + 4, ref(t.At[i].to, f.S, 24));
  }
  for (size_t i = 0; i < t.R.size(); ++i) {
    uint32_t at = f.R + 8 * static_cast<uint32_t>(i);
    f.set(at, rule_names[i]);
    f.set(at + 4, t.R[i].nt);
    put_text(rule_names[i], t.R[i].name);
  }
  for (size_t i = 0; i < t.RC.size(); ++i) {
    uint32_t at = f.RC + 8 * static_cast<uint32_t>(i);
    f.set(at, t.RC[i].bits);
    f.set(at + 4, ref(t.RC[i].nt, f.NT, 16));
  }
  for (size_t i = 0; i < t.NT.size(); ++i) {
    uint32_t at = f.NT + 16 * static_cast<uint32_t>(i);
    f.set(at, nt_names[i]);
    f.set(at + 4, nt_describes[i]);
    f.set(at + 8, t.NT[i].nts);
    f.set(at + 12, t.NT[i].reduce_action);
    put_text(nt_names[i], t.NT[i].name);
    if (t.NT[i].describe) put_text(nt_describes[i], *t.NT[i].describe);
  }
  return f;
}

// The table of the grammar S = A B, A = 'x' CHOICE-like "wx", B = 'y' (states 0 to 5 with a
// removed state 6 leaving a gap, two terminal entries in state 0, two reactions in state 3).
inline TTable t_sample() {
  TTable t;
  t.name = "AB";
  t.title = "A then B";
  t.STATES = 8;
  t.NTS = 3;
  t.ACTIONS = 4;
  t.start = 0;
  t.end = 1;
  // actions: 0 over S 0->1, 1 over A 0->2, 2 over B 2->4
  t.A = {{0, 0x9, 4, 1}, {0, 0x9, 0, 2}, {2, 0xB, 1, 4}};
  t.At = {{'w', 3}, {'x', 3}, {'y', 5}};
  t.R = {{"S", 2}, {"A", 0}, {"B", 0}, {"S", 1}};
  t.RC = {{0, 0}, {0x8, 1}, {0, -1}, {0x2, -1}, {0, 2}};
  t.NT = {{"A", "the letter x", 0, 0}, {"B", std::nullopt, 1, 1}, {"S", "a sentence", 2, 0}};
  t.S = {
      {0, -1, {1, 0}, {0, 1}, {}, {}}, {1, -1, {}, {}, {}, {}}, {2, -1, {2}, {}, {2}, {}},
      {3, 1, {}, {}, {}, {1, 2}},      {4, 0, {}, {}, {}, {0}}, {7, 2, {}, {}, {}, {2}},
  };
  return t;
}

inline bool t_save(const std::string& path, const std::vector<unsigned char>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace tavo::table_test
