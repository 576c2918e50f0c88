// The state machine as a Graphviz digraph (lr/lr_dot.h). A node is labelled with the state's
// number, its kernel items (the rule with a dot behind the component just passed) and the rule
// it reduces by; a reducing state has a double border, the final state is bold. An edge over a
// non terminal is labelled with its name; the characters of a terminal table that lead to one
// state share an edge labelled with the character, or the set in brackets; the secondary
// table's edges are dashed.
#include "lr/lr_dot.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lr/lr_state.h"
#include "support/u.h"

namespace tavo {

namespace {

constexpr int kCodes = 256;

// A character in a label: printable ASCII as it is (quote and backslash escaped for the
// label's quotes), everything else as \xNN.
void lr__dot_char(std::string* s, unsigned char c) {
  if (c == '"' || c == '\\') {
    *s += '\\';
    *s += static_cast<char>(c);
  } else if (c > 0x20 && c < 0x7F) {
    *s += static_cast<char>(c);
  } else {
    char b[8];
    std::snprintf(b, sizeof b, "\\\\x%02X", c);
    *s += b;
  }
}

// A character set: one character in quotes, several in brackets with runs of three or more as
// "a-z" (a member "-", "]" or "^" after a backslash).
std::string lr__dot_set(const bool* flag, bool negated) {
  int members = 0;
  int only = 0;
  for (int c = 1; c < kCodes; ++c) {
    if (flag[c]) ++members, only = c;
  }
  std::string s;
  if (members == 1 && !negated) {
    s += '\'';
    lr__dot_char(&s, static_cast<unsigned char>(only));
    s += '\'';
    return s;
  }
  s += negated ? "[^" : "[";
  auto put = [&s](int k) {
    if (k == '-' || k == ']' || k == '^') s += "\\\\";
    lr__dot_char(&s, static_cast<unsigned char>(k));
  };
  for (int c = 1; c < kCodes; ++c) {
    if (!flag[c]) continue;
    int e = c;
    while (e + 1 < kCodes && flag[e + 1]) ++e;
    if (e - c >= 2) {
      put(c);
      s += '-';
      put(e);
    } else {
      for (int k = c; k <= e; ++k) put(k);
    }
    c = e;
  }
  s += ']';
  return s;
}

// A rule component in an item: the non terminal's name, or the terminal's characters.
std::string lr__dot_component(const LR_RC* rc) {
  std::string s;
  if (rc->t == nullptr) {
    for (const char* q = lr_rc_name(rc); *q; ++q) lr__dot_char(&s, static_cast<unsigned char>(*q));
    return s;
  }
  bool flag[kCodes] = {};
  for (const char* q = rc->t->value; q != nullptr && *q; ++q) {
    flag[static_cast<unsigned char>(*q)] = true;
  }
  bool several = rc->t->ts != nullptr && (rc->t->ts->choice || rc->t->ts->not_);
  std::string set = lr__dot_set(flag, rc->t->ts != nullptr && rc->t->ts->not_);
  if (several && set[0] == '\'') set = "[" + set.substr(1, set.size() - 2) + "]";
  return set;
}

std::string lr__dot_text(const char* t) {
  std::string s;
  for (const char* q = t != nullptr ? t : ""; *q; ++q) {
    lr__dot_char(&s, static_cast<unsigned char>(*q));
  }
  return s;
}

// The rule `r` headed by its name: "name: NT → a b" (the rule name only when it differs), with
// "•" behind the component `after` (none: no dot).
std::string lr__dot_rule(const LR_R* r, const LR_RC* after) {
  std::string s;
  const LR_NT* nt = lr_rule_nt(r);
  const char* name = nt != nullptr ? nt->name : "";
  if (r->rule_name != nullptr && std::strcmp(r->rule_name, name) != 0) {
    s += lr__dot_text(r->rule_name) + ": ";
  }
  s += lr__dot_text(name) + " \xE2\x86\x92";
  for (const LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
    s += " " + lr__dot_component(rc);
    if (rc == after) s += " \xE2\x80\xA2";
  }
  return s;
}

void lr__dot_state(LR* lr, const LR_S* S, FILE* f) {
  std::string label = "State " + std::to_string(S->states);
  if (S == lr->start_state) label += " START";
  if (S == lr->end_state) label += " FINAL";
  label += "\\l";
  for (int32_t i = 0; S->rc_expanded != nullptr && i < S->rc_expanded->count; ++i) {
    const LR_RC* rc = x_vector_at<LR_RC>(S->rc_expanded, i);
    const LR_R* r = lr_rc_rule(rc);
    if (r != nullptr) label += lr__dot_rule(r, rc) + "\\l";
  }
  if (S->reduce != nullptr) {
    label +=
        "reduce " + lr__dot_text(S->reduce->rule_name) + "(" + std::to_string(S->reduce->rs) + ")";
    if (S->rc_expanded == nullptr) label += ": " + lr__dot_rule(S->reduce, nullptr);
    label += "\\l";
  }
  std::fprintf(f, "  s%d [label=\"%s\"%s%s];\n", static_cast<int>(S->states), label.c_str(),
               S->reduce != nullptr ? ", peripheries=2" : "",
               S == lr->end_state ? ", style=bold" : "");
}

void lr__dot_edges(const LR_S* S, FILE* f) {
  LR_A* a = nullptr;
  for (Xt* q = S->NT != nullptr ? x_tree_do_first(S->NT, &a) : nullptr; q != nullptr;
       q = x_tree_do_next(q, &a)) {
    if (a->to == nullptr) continue;
    const char* name = a->rc != nullptr && a->rc->nt != nullptr
                           ? a->rc->nt->name
                           : static_cast<const char*>(a->action.k);
    std::fprintf(f, "  s%d -> s%d [label=\"%s\"];\n", static_cast<int>(S->states),
                 static_cast<int>(a->to->states), lr__dot_text(name).c_str());
  }
  for (int i = 0; i < 2; ++i) {
    if (S->t[i] == nullptr) continue;
    // The characters by target state, targets in the order first met (at most one target
    // per character).
    std::vector<int32_t> order;
    std::vector<std::array<bool, kCodes>> flag;
    LR_At* at = nullptr;
    for (Xt* q = x_tree_do_first(S->t[i], &at); q != nullptr; q = x_tree_do_next(q, &at)) {
      const LR_S* to = at->action != nullptr && at->action->to != nullptr ? at->action->to : at->to;
      if (to == nullptr) continue;
      size_t g = 0;
      while (g < order.size() && order[g] != to->states) ++g;
      if (g == order.size()) {
        order.push_back(to->states);
        flag.emplace_back();
        flag.back().fill(false);
      }
      flag[g][at->k & (kCodes - 1)] = true;
    }
    for (size_t g = 0; g < order.size(); ++g) {
      std::fprintf(f, "  s%d -> s%d [label=\"%s\"%s];\n", static_cast<int>(S->states),
                   static_cast<int>(order[g]), lr__dot_set(flag[g].data(), false).c_str(),
                   i == 1 ? ", style=dashed" : "");
    }
  }
}

}  // namespace

char* lr_dot_file(LR* lr) {
  std::string s = lr->save_file != nullptr ? lr->save_file : "";
  size_t slash = s.rfind('/');
  size_t from = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = s.rfind('.');
  std::string name = s;
  if (dot != std::string::npos && dot > from) name.resize(dot);
  name += ".DOT";
  if (name == s) name = s + ".DOT";
  return m_text(lr->m, name.c_str());
}

int32_t lr_dot(LR* lr, const char* file) {
  U_OUT o;
  if (u_out_open(&o, file, false) != 0) return 2;
  lr_dot_print(lr, o.f);
  return u_out_close(&o);
}

void lr_dot_print(LR* lr, FILE* f) {
  std::fputs("digraph \"", f);
  std::fputs(lr__dot_text(lr->name).c_str(), f);
  std::fputs("\" {\n  rankdir=LR;\n  node [shape=box, fontname=\"monospace\"];\n", f);
  std::fputs("  edge [fontname=\"monospace\"];\n", f);
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) lr__dot_state(lr, s, f);
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) lr__dot_edges(s, f);
  std::fputs("}\n", f);
}

}  // namespace tavo
