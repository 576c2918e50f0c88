// The WORDS section: which bytes make up a word, which non terminal holds the names, and the
// keywords that follow from them. Read in setup, completed in phases 0203 to 0205, written into
// the table image after its SKIP part (note [word part] in table/lr2_codec.h).
//
//   WORDS ('abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789' NAME)
//
// Every rule of a non terminal of terminals only (other than the names and their parts) whose
// text is made of word characters is a keyword: at parse time it matches only as a whole word,
// and a name that is spelt like a keyword is refused (note [words] in runtime/lr_engine.h).
#include <cstring>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/lr_print.h"
#include "lr/lr_state.h"

namespace tavo {

namespace {

void lr__words_form(LR* lr, VOID_ITEM* v) {
  if (lr->errors.words_forms != 0) return;  // one message for the section
  lr->PERROR->words.form = v;
  lr_error_record(lr, &lr->errors.words_forms, v->line_number);
}

// The text of a rule of terminals only when each of its components is one character of a
// sequence (no CHOICE or NOT set); else empty. `mixed` tells whether a terminal is MIXED.
std::string lr__sequence_text(const LR_R* r, bool* mixed) {
  std::string text;
  *mixed = false;
  for (const LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
    if (rc->t == nullptr || rc->t->ts == nullptr) return {};
    const LR_TS* ts = rc->t->ts;
    if (ts->choice || ts->not_) return {};
    text += ts->value[rc->t->position];
    *mixed = *mixed || ts->mixed;
  }
  return text;
}

bool lr__word_like(const std::string& s) {
  if (s.size() < 2) return false;
  bool letter = false;
  for (unsigned char c : s) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alpha && c != '_' && !(c >= '0' && c <= '9')) return false;
    letter = letter || alpha;
  }
  return letter;
}

// Whether 0115 was recorded for this pair already.
bool lr__hinted(LR* lr, const LR_NT* keyword, const LR_NT* characters) {
  for (const LR_ERROR* e : x_list_items<LR_ERROR>(&lr->ERROR)) {
    if (e->words.keyword == keyword && e->words.characters == characters) return true;
  }
  return false;
}

}  // namespace

void lr_create_words(LR* lr) {
  VOID_ITEM* s = lr->words;
  if (s == nullptr) return;
  LR_WORDS* w = m_new<LR_WORDS>(lr->m);
  w->line_number = s->line_number;
  lr->words_def = w;
  const VOID_ITEM* text = nullptr;
  const VOID_ITEM* name = nullptr;
  for (VOID_ITEM* v : x_list_items<VOID_ITEM>(&s->ITEM)) {
    const VOID_ITEM** slot = void_is_string(v) ? &text : &name;
    if (*slot != nullptr || v->ITEM.f != nullptr || v->k[0] == '\0') {
      lr__words_form(lr, s);
      return;
    }
    *slot = v;
  }
  if (text == nullptr || name == nullptr) {
    lr__words_form(lr, s);
    return;
  }
  for (const char* c = text->k; *c != '\0'; ++c) w->word[static_cast<unsigned char>(*c)] = 1;
  w->name_text = name->k;
}

void lr_words_name(LR* lr) {
  LR_WORDS* w = lr->words_def;
  if (w == nullptr || w->name_text == nullptr) return;
  w->name = x_tree_get<LR_NT>(&lr->NT, w->name_text);
  if (w->name == nullptr) {
    lr->PERROR->words.name = w->name_text;
    lr_error_record(lr, &lr->errors.words_names, w->line_number);
    return;
  }
  w->name->string = 1;
  w->name->reduce_action = LR_REDUCE_STRING;
}

void lr_words_secondary(LR* lr) {
  const LR_WORDS* w = lr->words_def;
  if (w == nullptr || w->name == nullptr) return;
  std::vector<bool> seen(static_cast<size_t>(lr->NTS), false);
  std::vector<LR_NT*> todo{w->name};
  seen[static_cast<size_t>(w->name->nts)] = true;
  while (!todo.empty()) {
    LR_NT* N = todo.back();
    todo.pop_back();
    for (LR_R* r : x_list_items<LR_R>(&N->R)) {
      for (LR_RC* c : x_list_items<LR_RC>(&r->RC)) {
        LR_NT* M = c->nt;
        if (M == nullptr) continue;
        if (M->rc_nts == 0) {
          c->secondary = 1;
        } else if (!seen[static_cast<size_t>(M->nts)]) {
          seen[static_cast<size_t>(M->nts)] = true;
          todo.push_back(M);
        }
      }
    }
  }
}

void lr_words_keywords(LR* lr) {
  LR_WORDS* w = lr->words_def;
  if (w == nullptr || w->name == nullptr) return;
  std::vector<LR_KEYWORD> found;
  LR_NT* n = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &n); q != nullptr; q = x_tree_do_next(q, &n)) {
    if (n == w->name || n->rc_nts != 0 || n->rc_ts == 0 || n->reduce_action == LR_REDUCE_SUBSTR) {
      continue;
    }
    for (const LR_R* r : x_list_items<LR_R>(&n->R)) {
      bool mixed = false;
      std::string text = lr__sequence_text(r, &mixed);
      bool word = !text.empty();
      for (unsigned char c : text) word = word && w->word[c];
      if (!word) continue;
      LR_KEYWORD k{};
      k.nt = n;
      k.text = m_text(lr->m, text.c_str());
      k.mixed = mixed ? 1 : 0;
      found.push_back(k);
    }
  }
  w->keywords = static_cast<int32_t>(found.size());
  if (found.empty()) return;
  w->keyword = m_new_array<LR_KEYWORD>(lr->m, found.size());
  std::copy(found.begin(), found.end(), w->keyword);
}

void lr_words_hint(LR* lr, const LR_RC* rc, const LR_RC* other) {
  if (lr->words_def != nullptr || other == nullptr || other->t == nullptr || other == rc) return;
  const LR_R* r = lr_rc_rule(other);
  LR_NT* keyword = lr_rule_nt(r);
  LR_NT* characters = lr_rule_nt(lr_rc_rule(rc));
  if (keyword == nullptr || characters == nullptr || keyword == characters) return;
  bool mixed = false;
  std::string text = lr__sequence_text(r, &mixed);
  if (!lr__word_like(text) || lr__hinted(lr, keyword, characters)) return;
  lr->PERROR->words.text = m_text(lr->m, text.c_str());
  lr->PERROR->words.keyword = keyword;
  lr->PERROR->words.characters = characters;
  lr_error_record(lr, &lr->errors.words_hints, other->line_number);
}

int64_t lr_words_image_size(const LR* lr) {
  const LR_WORDS* w = lr->words_def;
  if (w == nullptr || w->name == nullptr) return 0;
  int64_t n = lr2_file_size<LR2_FILE_WORD> + w->keywords * lr2_file_size<LR2_FILE_KEYWORD>;
  for (int32_t i = 0; i < w->keywords; ++i) n += lr2_file_text_size(w->keyword[i].text);
  return n;
}

void lr_words_image(const LR* lr, unsigned char* p, int64_t at) {
  if (lr_words_image_size(lr) == 0) return;
  const LR_WORDS* w = lr->words_def;
  const uint32_t nts = lr2_file_get<LR2_FILE_LR2>(p, LR2_FILE_ROOT).NT;
  auto nt_at = [nts](const LR_NT* n) {
    return static_cast<uint32_t>(nts + static_cast<int64_t>(n->nts) * lr2_file_size<LR2_FILE_NT>);
  };
  const int64_t array = at + lr2_file_size<LR2_FILE_WORD>;
  LR2_FILE_WORD h{};
  h.tag = LR2_FILE_WORD_TAG;
  lr2_pack_white(w->word, h.chars);
  h.name = nt_at(w->name);
  h.keywords = static_cast<uint32_t>(w->keywords);
  h.keyword = w->keywords ? static_cast<uint32_t>(array) : 0;
  lr2_file_put(p, at, h);
  int64_t text = array + w->keywords * lr2_file_size<LR2_FILE_KEYWORD>;
  for (int32_t i = 0; i < w->keywords; ++i) {
    LR2_FILE_KEYWORD k{};
    k.nt = nt_at(w->keyword[i].nt);
    k.text = static_cast<uint32_t>(text);
    k.bits = w->keyword[i].mixed ? LR2_FILE_KEYWORD_MIXED : 0;
    text = lr2_file_put_text(p, text, w->keyword[i].text);
    lr2_file_put(p, array + i * lr2_file_size<LR2_FILE_KEYWORD>, k);
  }
}

void lr_print_words(const LR_WORDS* w, FILE* f) {
  std::fputs("\nWords\n  Characters   '", f);
  for (int c = 1; c < 256; ++c) {
    if (!w->word[c]) continue;
    if (c == '\'' || c == '\\') {
      std::fprintf(f, "\\%c", c);
    } else if (c < 32 || c >= 127) {
      std::fprintf(f, "\\x%02x", c);
    } else {
      std::fputc(c, f);
    }
  }
  std::fprintf(f, "'\n  Names        %s\n", w->name != nullptr ? w->name->name : "");
  for (int32_t i = 0; i < w->keywords; ++i) {
    const LR_KEYWORD& k = w->keyword[i];
    std::fprintf(f, "  Keyword      %-16s %s%s\n", k.text, k.nt->name, k.mixed ? "  Mixed" : "");
  }
}

}  // namespace tavo
