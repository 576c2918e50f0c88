// The grammar model: non terminals (phase 0203), rules, components and terminals (phase 0204).
#include <cstring>
#include <new>
#include <vector>

#include "lr/lr.h"
#include "lr/lr_mess.h"

namespace tavo {

namespace {

VOID_ITEM* lr__item(const Xl* l) { return x_data<VOID_ITEM>(l); }

// A word: non-empty text written without quotes (not an anonymous list, not a string).
bool lr__word(const VOID_ITEM* v) { return v->k[0] != '\0' && !void_is_string(v); }

// Option words compare without regard to case, folding ASCII letters only.
bool lr__is(const char* k, const char* word) {
  // Only k is folded, so word must be passed in upper case: "zero" and "Zero" both match "ZERO",
  // but nothing in lower case matches a lower-case word.
  for (; *k != '\0' && *word != '\0'; ++k, ++word) {
    char a = *k >= 'a' && *k <= 'z' ? static_cast<char>(*k - 'a' + 'A') : *k;
    if (a != *word) return false;
  }
  // Both texts must end together, so a prefix such as "OPT" does not pass for "OPTIONAL".
  return *k == '\0' && *word == '\0';
}

char lr__other_case(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

LR_NT* lr__nt(LR* lr, const char* name) { return x_tree_get<LR_NT>(&lr->NT, name); }

// The caller must first check that the name is not yet in lr->NT, since the result of the tree
// insertion is dropped. The record shares its name pointer with the item.
LR_NT* lr__create_nt(LR* lr, VOID_ITEM* v) {
  LR_NT* n = m_new<LR_NT>(lr->m);
  n->name = v->k;
  // A provisional number in order of appearance; lr_create_nts renumbers in tree order once all
  // names are in. NTS itself stays as the count.
  n->nts = lr->NTS++;
  n->reduce_action = LR_REDUCE_NORMAL;
  n->nt.d = n;
  n->nt.k = n->name;
  n->R.d = n;
  n->rule.d = n;
  n->line_number = v->line_number;
  (void)x_tree_put(&lr->NT, &n->nt);
  return n;
}

// The property sections in the order they are applied; each names the bit it sets, its counter
// and the message field that receives an undefined name.
struct LR__PROPERTY {
  VOID_ITEM* LR::*section;
  int32_t LR_ERRORS::*counter;
  const char* LR_ERROR::*field;
};

// The section's member pointer selects the bit, and the implied bits are then derived from what is
// set so far. Sections may therefore come in any order and name the same non terminal twice: one
// listed under zero ends with zero, repeat and optional all 1.
void lr__set_property(LR_NT* n, VOID_ITEM* LR::*section) {
  if (section == &LR::optional) n->optional = 1;
  if (section == &LR::zero) n->zero = 1;
  if (section == &LR::repeat) n->repeat = 1;
  if (section == &LR::choice) n->choice = 1;
  if (section == &LR::ignore) n->ignore = 1;
  if (section == &LR::secondary) n->secondary = 1;
  if (section == &LR::string) n->string = 1;
  if (n->zero) n->repeat = n->optional = 1;
  if (n->choice) n->repeat = 1;
  if (n->string) n->reduce_action = LR_REDUCE_STRING;
}

void lr__apply_properties(LR* lr) {
  static const LR__PROPERTY properties[] = {
      {&LR::optional, &LR_ERRORS::optionals, &LR_ERROR::optional},
      {&LR::zero, &LR_ERRORS::zeros, &LR_ERROR::zero},
      {&LR::repeat, &LR_ERRORS::repeats, &LR_ERROR::repeat},
      {&LR::choice, &LR_ERRORS::choices, &LR_ERROR::choice},
      {&LR::ignore, &LR_ERRORS::ignores, &LR_ERROR::ignore},
      {&LR::secondary, &LR_ERRORS::secondarys, &LR_ERROR::secondary},
      {&LR::string, &LR_ERRORS::strings, &LR_ERROR::string},
  };
  for (const LR__PROPERTY& p : properties) {
    VOID_ITEM* section = lr->*p.section;
    if (section == nullptr) continue;
    for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&section->ITEM)) {
      LR_NT* n = lr__nt(lr, v->k);
      if (n != nullptr) {
        lr__set_property(n, p.section);
      } else {
        // The name goes into the pending record before lr_error_record is called, and PERROR is
        // fetched afresh for each message.
        lr->PERROR->*p.field = v->k;
        lr_error_record(lr, &(lr->errors.*p.counter), v->line_number);
      }
    }
  }
}

// note [collapse section]: COLLAPSE lists non terminals by name, nothing else: a quoted text,
// an anonymous list or a name followed by a list is 0045 (severe, so that a misspelt section
// never silently leaves trees uncollapsed); an undefined name, one that the IGNORE section
// hides, and later one whose nodes can have no children (a string), is 0118 and changes
// nothing. A name may stand twice (a message comes for each time).
void lr__collapse_section(LR* lr) {
  if (lr->collapse == nullptr) return;
  for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&lr->collapse->ITEM)) {
    if (!lr__word(v) || v->ITEM.f != nullptr) {
      lr->PERROR->collapse_item = v;
      lr_error_record(lr, &lr->errors.collapse_items, v->line_number);
      continue;
    }
    LR_NT* n = lr__nt(lr, v->k);
    const char* why = n == nullptr ? "no such non terminal"
                      : n->ignore  ? "IGNORE hides its nodes with their subtrees"
                                   : nullptr;
    if (why == nullptr) {
      n->collapse = 1;
    } else {
      lr->PERROR->collapse = v->k;
      lr->PERROR->collapse_why = why;
      lr_error_record(lr, &lr->errors.collapses, v->line_number);
    }
  }
}

// The sections EMPTY and REUSE: lists of non terminals like the property sections, looked up
// here so that a grammar without them reads exactly as before. An undefined name gives 0113.
void lr__apply_forms(LR* lr) {
  struct Form {
    const char* path;
    void (*set)(LR_NT*);
  };
  static const Form forms[] = {
      {"LR EMPTY", [](LR_NT* n) { n->empty = 1; }},
      {"LR REUSE", [](LR_NT* n) { n->reusable = 1; }},
  };
  for (const Form& form : forms) {
    VOID_ITEM* section = lr->vp != nullptr ? void_find(lr->vp->top, form.path) : nullptr;
    if (section == nullptr) continue;
    for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&section->ITEM)) {
      LR_NT* n = lr__nt(lr, v->k);
      if (n != nullptr) {
        form.set(n);
      } else {
        lr->PERROR->form_name = v;
        lr_error_record(lr, &lr->errors.form_names, v->line_number);
      }
    }
  }
}

// After the rules are read: a COLLAPSE name that is a string (from STRING, a STRING option word,
// or rules of terminals only) makes nodes that hold text and never children, so the name
// changes nothing (0118, at the name in the section).
void lr__collapse_strings(LR* lr) {
  if (lr->collapse == nullptr) return;
  for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&lr->collapse->ITEM)) {
    if (!lr__word(v) || v->ITEM.f != nullptr) continue;
    LR_NT* n = lr__nt(lr, v->k);
    if (n == nullptr || n->ignore || (!n->string && n->rc_nts != 0)) continue;
    n->collapse = 0;
    lr->PERROR->collapse = v->k;
    lr->PERROR->collapse_why = "a string has no child nodes";
    lr_error_record(lr, &lr->errors.collapses, v->line_number);
  }
}

// Per-rule use counts: only the entries a rule touched are cleared for the next rule.
struct LR__REUSE {
  LR* lr;
  std::vector<int32_t> touched;
  void clear() {
    // Clearing costs only as much as the last rule used, however many non terminals the grammar
    // has.
    for (int32_t i : touched) lr->reuse[i] = 0;
    touched.clear();
  }
  // Returns the count including this use. An index is pushed only while its count is zero, so it
  // is listed once per rule: for components A B A the results are 1, 1, 2 and touched holds A and
  // B. The array must start zeroed, and nts must be below lr->NTS.
  int32_t use(int32_t nts) {
    if (lr->reuse[nts] == 0) touched.push_back(nts);
    return ++lr->reuse[nts];
  }
};

// A non-terminal component `c` of `r` (a rule of `N`); returns whether it is optional.
bool lr__nt_component(LR* lr, LR__REUSE* reuse, LR_NT* N, LR_R* r, VOID_ITEM* c) {
  LR_RC* rc = lr_create_rule_comp(lr, r, 1, 0, c->line_number);
  if (N->secondary) {
    lr->PERROR->sec_nt = rc;
    lr_error_record(lr, &lr->errors.sec_nts, rc->line_number);
  }
  LR_NT* M = lr__nt(lr, c->k);
  rc->nt = M;
  if (M == nullptr) {
    lr->PERROR->lhs = c->k;
    lr_error_record(lr, &lr->errors.lhss, c->line_number);
  } else {
    M->refs += 1;
    if (!M->ignore && !M->reusable && reuse->use(M->nts) > 1) {
      lr->PERROR->reuse = rc;
      lr_error_record(lr, &lr->errors.reuses, rc->line_number);
    }
  }
  for (VOID_ITEM* o : x_list_items<VOID_ITEM>(&c->ITEM)) {
    if (lr__is(o->k, "ZERO")) {
      rc->zero = rc->repeat = rc->optional = 1;
    } else if (lr__is(o->k, "OPTIONAL")) {
      rc->optional = 1;
    } else if (lr__is(o->k, "REPEAT")) {
      rc->repeat = 1;
    } else if (lr__is(o->k, "CHOICE")) {
      rc->choice = rc->repeat = 1;
    } else if (lr__is(o->k, "IGNORE")) {
      rc->ignore = 1;
    } else if (lr__is(o->k, "SECONDARY")) {
      rc->secondary = 1;
    } else if (lr__is(o->k, "STRING")) {
      if (M != nullptr) {
        M->string = 1;
        M->reduce_action = LR_REDUCE_STRING;
      }
    } else {
      lr->PERROR->non_terminal = o;
      lr_error_record(lr, &lr->errors.non_terminals, o->line_number);
    }
  }
  return rc->optional;
}

// A terminal component `c` of `r`: one component for CHOICE and NOT, else one per character.
// Returns whether it leaves the rule a zero production.
// note [zero bytes in terminals]: no text byte 0 is ever matched (terminal characters are 1 to
// 255, and sets are zero-terminated texts), so a zero byte that an escape (\x00, \0, \8) puts
// into a terminal can only be meant for NOT, where it excludes what is excluded anyway: a NOT
// set is made from every byte of the text, the ones after the zero too. In any other terminal
// it is 0037 with the grammar line, never a terminal silently cut at the zero.
bool lr__t_component(LR* lr, LR_R* r, VOID_ITEM* c) {
  LR_TS* ts = m_new<LR_TS>(lr->m);
  ts->value = m_text(lr->m, c->k);
  const size_t bytes = c->bytes > 0 ? static_cast<size_t>(c->bytes) : std::strlen(c->k);
  const bool zero_byte = bytes != std::strlen(c->k);
  for (VOID_ITEM* o : x_list_items<VOID_ITEM>(&c->ITEM)) {
    if (lr__is(o->k, "CHOICE")) {
      ts->choice = 1;
    } else if (lr__is(o->k, "SEQUENCE")) {
      ts->sequence = 1;
    } else if (lr__is(o->k, "NOT")) {
      ts->not_ = 1;
    } else if (lr__is(o->k, "MIXED")) {
      ts->mixed = 1;
    } else {
      lr->PERROR->terminal = o;
      lr_error_record(lr, &lr->errors.terminals, o->line_number);
    }
  }
  if (ts->choice || ts->not_) {
    char set[256];
    if (ts->not_) {
      bool in[256] = {};
      const unsigned char* k = reinterpret_cast<const unsigned char*>(c->k);
      for (size_t i = 0; i < bytes; ++i) in[k[i]] = true;
      int n = 0;
      for (int b = 1; b < 256; ++b) {
        if (!in[b]) set[n++] = static_cast<char>(b);
      }
      set[n] = '\0';
    }
    LR_RC* rc = lr_create_rule_comp(lr, r, 0, 1, c->line_number);
    rc->t = lr_create_terminal(lr, ts, 0, ts->not_ ? set : ts->value);
  } else {
    for (size_t i = 0; ts->value[i] != '\0'; ++i) {
      char set[3] = {ts->value[i], '\0', '\0'};
      if (ts->mixed) set[1] = lr__other_case(ts->value[i]);
      LR_RC* rc = lr_create_rule_comp(lr, r, 0, 1, c->line_number);
      rc->t = lr_create_terminal(lr, ts, static_cast<int32_t>(i), set);
    }
  }
  if (zero_byte && !ts->not_) {
    lr->PERROR->nul_terminal = c;
    lr_error_record(lr, &lr->errors.nul_terminals, c->line_number);
    return false;  // the terminal is wrong, not empty
  }
  return ts->value[0] == '\0' && !ts->not_;
}

// The non terminals that may match the empty text (`nullable`) and those that match some text
// (`solid`), each the least set closed under the rules (note [empty non terminals] in
// lr/lr_strings.cc). A rule makes its non terminal nullable once none of its components needs
// text (optional by option word or by a section of its non terminal, or a use of a nullable
// one), and solid once one of them takes text (a terminal with a character set, or a use of a
// solid one); each rule counts the components still in the way, and a non terminal that joins
// a set visits its uses once.
void lr__nullable_and_solid(LR* lr) {
  const size_t nts = static_cast<size_t>(lr->NTS);
  std::vector<LR_R*> rules;
  std::vector<int32_t> blocking;                   // per rule: components that need text
  std::vector<char> solid_rule;                    // per rule: known to match text
  std::vector<std::vector<size_t>> required(nts);  // per non terminal: its required uses
  std::vector<std::vector<size_t>> used(nts);      // per non terminal: all its uses
  std::vector<LR_NT*> nullables;
  std::vector<LR_NT*> solids;
  auto nullable = [&](LR_NT* n) {
    if (n == nullptr || n->nullable) return;
    n->nullable = 1;
    nullables.push_back(n);
  };
  auto solid = [&](size_t i) {
    if (solid_rule[i]) return;
    solid_rule[i] = 1;
    LR_NT* n = lr_rule_nt(rules[i]);
    if (n == nullptr || n->solid) return;
    n->solid = 1;
    solids.push_back(n);
  };
  LR_NT* N = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &N); q != nullptr; q = x_tree_do_next(q, &N)) {
    for (LR_R* r : x_list_items<LR_R>(&N->R)) {
      const size_t i = rules.size();
      int32_t in_the_way = 0;
      for (LR_RC* c : x_list_items<LR_RC>(&r->RC)) {
        const bool optional = c->optional || (c->nt != nullptr && c->nt->optional);
        if (c->nt != nullptr) {
          used[static_cast<size_t>(c->nt->nts)].push_back(i);
          if (!optional) required[static_cast<size_t>(c->nt->nts)].push_back(i);
        }
        in_the_way += optional ? 0 : 1;
      }
      rules.push_back(r);
      blocking.push_back(in_the_way);
      solid_rule.push_back(0);
    }
  }
  for (size_t i = 0; i < rules.size(); ++i) {
    if (blocking[i] == 0) nullable(lr_rule_nt(rules[i]));
    for (LR_RC* c : x_list_items<LR_RC>(&rules[i]->RC)) {
      if (c->t != nullptr && c->t->value[0] != '\0') solid(i);
    }
  }
  for (Xt* q = x_tree_do_first(&lr->NT, &N); q != nullptr; q = x_tree_do_next(q, &N)) {
    if (N->empty) nullable(N);
  }
  while (!nullables.empty()) {
    LR_NT* M = nullables.back();
    nullables.pop_back();
    for (size_t i : required[static_cast<size_t>(M->nts)]) {
      if (--blocking[i] == 0) nullable(lr_rule_nt(rules[i]));
    }
  }
  while (!solids.empty()) {
    LR_NT* M = solids.back();
    solids.pop_back();
    for (size_t i : used[static_cast<size_t>(M->nts)]) solid(i);
  }
}

// The zero productions of phase 0204 (rules that can match nothing but the empty text by their
// components and option words), once every rule is known: allowed where the non terminal also
// matches some text (note [empty non terminals] in lr/lr_strings.cc); else 0019 as ever, or
// 0038 for a non terminal listed in EMPTY.
void lr__zero_productions(LR* lr, const std::vector<LR_R*>& zeros) {
  lr__nullable_and_solid(lr);
  for (LR_R* r : zeros) {
    LR_NT* N = lr_rule_nt(r);
    if (N == nullptr || N->solid || N->empty) continue;
    lr->PERROR->zero_production = r;
    lr_error_record(lr, &lr->errors.zero_productions, r->line_number);
  }
  LR_NT* N = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &N); q != nullptr; q = x_tree_do_next(q, &N)) {
    if (!N->empty || N->solid) continue;
    lr->PERROR->only_empty = N;
    lr_error_record(lr, &lr->errors.only_empties, N->line_number);
  }
}

void lr__create_rcs(LR* lr) {
  LR__REUSE reuse{lr, {}};
  std::vector<LR_R*> zeros;
  LR_NT* N = nullptr;
  Xl* l = lr->rules != nullptr && lr->reuse != nullptr ? lr->rules->ITEM.f : nullptr;
  for (; l != nullptr; l = l->n) {
    VOID_ITEM* item = lr__item(l);
    Xl* next = l;
    if (lr__word(item)) {
      N = lr__nt(lr, item->k);
      next = l->n;
    }
    if (N == nullptr) continue;  // no start symbol: the compile has ended before this phase
    reuse.clear();
    bool zero_production = true;
    LR_R* r = lr_create_rule(lr, item->line_number);
    x_list_append(&N->R, &r->r);
    r->rule_name = N->name;
    if (next != nullptr && void_is_string(lr__item(next))) {
      item = lr__item(next);
      r->rule_name = item->k;
      Xt* q = m_new<Xt>(lr->m);
      q->k = r->rule_name;
      q->d = r;
      if (!x_tree_put(&N->rule, q)) {
        lr->PERROR->dup_rule_name = r;
        lr_error_record(lr, &lr->errors.dup_rule_names, r->line_number);
      }
      l = next;
    }
    for (VOID_ITEM* c : x_list_items<VOID_ITEM>(&item->ITEM)) {
      bool zero = void_is_string(c) ? lr__t_component(lr, r, c)
                                    : lr__nt_component(lr, &reuse, N, r, c);
      if (!zero) zero_production = false;
    }
    if (zero_production) zeros.push_back(r);
  }
  if (lr->start_nt != nullptr) lr__zero_productions(lr, zeros);
}

}  // namespace

LR_R* lr_create_rule(LR* lr, int32_t line) {
  LR_R* r = m_new<LR_R>(lr->m);
  r->lr_r.d = r;
  r->RC.d = r;
  r->r.d = r;
  // The counter is raised before use, so RS equals the number last given; non terminals, by
  // contrast, are numbered from 0.
  r->rs = ++lr->RS;
  r->line_number = line;
  x_list_append(&lr->LR_R, &r->lr_r);
  return r;
}

LR_RC* lr_create_rc(LR* lr, LR_R* r) {
  LR_RC* rc = m_new<LR_RC>(lr->m);
  rc->lr_rc.d = rc;
  rc->rc.d = rc;
  rc->rcs = ++lr->RCS;
  // The component joins two lists, one of the whole grammar and one of its rule. The order of
  // calls is the order of the right-hand side.
  x_list_append(&lr->LR_RC, &rc->lr_rc);
  x_list_append(&r->RC, &rc->rc);
  return rc;
}

LR_RC* lr_create_rule_comp(LR* lr, LR_R* r, int32_t nt, int32_t t, int32_t line) {
  LR_RC* rc = lr_create_rc(lr, r);
  rc->line_number = line;
  r->nt += nt;
  r->t += t;
  LR_NT* N = lr_rule_nt(r);
  if (N != nullptr) {
    N->rc_nts += nt;
    N->rc_ts += t;
    // The counts run over all rules of the non terminal, so one rule of names and another of
    // quoted text already mix. Once both are positive, each further component reports again.
    if (N->rc_nts > 0 && N->rc_ts > 0) {
      lr->PERROR->mixed = rc;
      lr_error_record(lr, &lr->errors.mixeds, line);
    }
  }
  return rc;
}

LR_T* lr_create_terminal(LR* lr, LR_TS* ts, int32_t position, const char* value) {
  LR_T* t = m_new<LR_T>(lr->m);
  t->ts = ts;
  t->position = position;
  // Every call makes a new LR_T, but equal sets share one key text held in lr->T.
  Xt* q = x_tree_get<Xt>(&lr->T, value);
  if (q == nullptr) {
    q = m_new<Xt>(lr->m);
    // The node is its own datum, so the lookup above returns the node and not null.
    q->d = q;
    q->k = m_text(lr->m, value);
    (void)x_tree_put(&lr->T, q);
  }
  t->value = x_tree_key_text(q);
  return t;
}

void lr_create_nts(LR* lr) {
  lr_status = lr_status_create_nts_text;
  if (lr->rules != nullptr) {
    for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&lr->rules->ITEM)) {
      if (!lr__word(v) || lr__nt(lr, v->k) != nullptr) continue;
      LR_NT* n = lr__create_nt(lr, v);
      if (v->item.p == nullptr) lr->start_nt = n;
    }
  }
  if (lr->describe != nullptr) {
    for (VOID_ITEM* d : x_list_items<VOID_ITEM>(&lr->describe->ITEM)) {
      LR_NT* n = lr__nt(lr, d->k);
      if (n != nullptr && d->ITEM.f != nullptr) n->describe = lr__item(d->ITEM.f)->k;
    }
  }
  if (lr->start_nt == nullptr) {
    lr->errors.start_symbol = 1;
    return;
  }
  int32_t nts = 0;
  LR_NT* n = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &n); q != nullptr; q = x_tree_do_next(q, &n)) {
    n->nts = nts++;
  }
  lr__apply_properties(lr);
  lr__collapse_section(lr);
  lr__apply_forms(lr);
  size_t bytes = static_cast<size_t>(lr->NTS) * sizeof(int32_t);
  if (bytes > static_cast<size_t>(INT32_MAX)) m_fatal_out_of_memory();
  lr->reuses = static_cast<int32_t>(bytes);
  lr->reuse = static_cast<int32_t*>(m_alloc_area(bytes));
}

void lr_create_rcs(LR* lr) {
  lr_status = lr_status_create_rcs_text;
  try {
    lr__create_rcs(lr);
  } catch (const std::bad_alloc&) {
    m_fatal_out_of_memory();
  }
  lr__collapse_strings(lr);
  if (lr->reuse != nullptr) m_free_area(lr->reuse);
  lr->reuse = nullptr;
  lr->reuses = 0;
}

}  // namespace tavo
