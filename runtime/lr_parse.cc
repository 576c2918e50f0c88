// Parse engine: white space, terminal strings, reductions, the look-ahead, nodes, and the one
// parse loop that lr_parse_open and the stepping interface both run (lr_parse_run).
//
// The engine reads the table's engine form (table/lr2.h, lr2_prepare): byte classes and dense
// terminal rows instead of the sorted terminal vectors, reactions with the named components of
// the nodes they make, and the string scanner of note [string scanner]. Every answer is the one
// the records of the table give.
#include "runtime/lr_parse.h"


#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <cstring>
#include <strings.h>
#include <vector>

#include "runtime/lr_engine.h"
#include "runtime/lr_prefault.h"
#include "runtime/lr_string_index.h"
#include "table/lr_files.h"

namespace tavo {


LR_POS lr_place_string(LR_PLACE* w, const LR_PT* pt) {
  const char* t = lr_pt_text(pt);
  const size_t n = lr_pt_text_size(pt);
  LR_POS begin = lr_pt_begin(pt, w->end);
  if (w->exact) {
    LR_SPACE space{};
    const char* s = lr_skip(w->p, &space, w->at);
    if (s >= w->at && s <= w->p->end && static_cast<size_t>(w->p->end - s) >= n &&
        (n == 0 || std::memcmp(s, t, n) == 0)) {
      begin = space.lines > 0 ? LR_POS{w->end.line + space.lines, space.chars + 1}
                              : LR_POS{w->end.line, w->end.column + space.chars};
      w->at = s + n;
    } else {
      w->exact = false;  // note [exact positions]
    }
  }
  w->end = lr_pos_after(begin, t, t + n);
  return begin;
}

// A client's skipper may end anywhere: a result outside the rest of the text ends the text.
const char* lr_skip(const LR_P* p, LR_SPACE* space, const char* a) {
  const LR2* t = p->lr;
  const char* r = t->separator ? t->separator(space, a)
                  : t->skip    ? t->skip(t, a, p->end, &space->chars, &space->lines)
                               : lr_separator(space, a);
  return r >= a && r <= p->end ? r : p->end;
}

LR_P* lr_parse_create(LR2* lr, const char* text, size_t length, bool copy, int64_t stack_size) {
  lr2_prepare(lr);
  if (length == LR_TEXT_NUL) length = std::strlen(text);
  // The first block: a node per non terminal, the record and the text (copied or not, the
  // nodes of a text take at least that much).
  if (length > static_cast<size_t>(INT64_MAX / 4)) m_fatal_out_of_memory();
  int64_t size =
      static_cast<int64_t>(lr->NTS > 0 ? lr->NTS : 0) * static_cast<int64_t>(sizeof(LR_PT)) +
      static_cast<int64_t>(sizeof(LR_P)) + static_cast<int64_t>(length) + 1;
  M* m = m_open(size);
  LR_P* p = m_new<LR_P>(m);
  p->m = m;
  p->text = copy ? m_text(m, text, length) : text;
  p->end = p->text + length;
  p->T.d = p;
  p->EXPECTED.d = p;
  p->lr = lr;
  if (stack_size < 1) stack_size = 1;
  if (stack_size > INT64_MAX / 4 / static_cast<int64_t>(sizeof(LR_PS))) m_fatal_out_of_memory();
  p->stack_size = stack_size;
  p->sm = m_open(stack_size * static_cast<int64_t>(sizeof(LR_PS)));
  p->stack = m_new_array<LR_PS>(p->sm, static_cast<size_t>(stack_size));
  p->base = p->current = p->stack;
  p->top = p->base + stack_size;
  p->base->state = lr->start_state;
  p->base->c = p->text;
  p->idle_limit = lr__idle_limit(lr);
  return p;
}

void lr_parse_free(LR_P* p) {
  if (p == nullptr) return;
  lr__prefault_end(p);
  m_free_area(p->strings);
  m_close(p->sm);
  m_close(p->m);
}

bool lr_parse_accepted(const LR_P* p, const char* c) {
  return p->fault == nullptr && p->word_at == nullptr && c == p->end &&
         p->current->state == p->lr->end_state;
}

void lr_parse_record_failure(LR_P* p, LR2_S* S, const char* c) {
  p->error_state = S;
  ++p->errors;
  p->error_text = c;
  p->EXPECTED.td = nullptr;  // this failure's symbols only (the nodes stay in the area)
  lr_expected(p);
}

void lr_parse_failed(LR_P* p, LR2_S* S, const char* c) {
  lr_parse_record_failure(p, S, c);
  (void)lr_print_stack(p);
}

XV* lr_linearize_tree(LR_P* p) {
  if (p->V != nullptr) return p->V;
  if (p->pts > INT32_MAX) m_fatal_out_of_memory();
  XV* V = x_vector_new(p->m, static_cast<int32_t>(p->pts));
  p->V = V;
  LR_PT* root = p->parse_tree;
  if (root == nullptr) return V;
  for (LR_PT* pt = lr_pt_first(root); pt != nullptr && V->count < p->pts;
       pt = lr_pt_preorder_next(pt, root)) {
    V->d[V->count++] = pt;
  }
  return V;
}

namespace {

// The one parse loop of lr_parse_run; W as for lr__locate.
template <bool W>
LR_PT* lr__run(LR_P* p, LR_RUN* r, const LR_HOOK* hook) {
  lr__eng e(p);
  lr__later later;
  e.later = &later;
  LR2_S* S = r->S;
  const char* C = r->C;
  const char* c = r->c;
  int32_t phase = r->phase;
  int64_t n = r->n;
  bool retry = r->retry;
  const char* const end = p->end;
  bool sound = p->fault == nullptr;  // no table fault has stopped the parse
  // One reduction that resumes in phase `s` with `k` reductions left; true when the hook
  // stopped the parse there (note [engine registers]: the hook sees the parse record).
  auto reduce = [&](int32_t s, int64_t k) __attribute__((always_inline)) -> bool {
    if (!lr__reduce<W, true>(e, &S, &C, &c)) {
      sound = false;
      return false;
    }
    if (hook == nullptr) return false;
    LR_PT* pt = e.cur->pt;
    if (pt == nullptr || pt->rc == nullptr || pt->rc->nt == nullptr) return false;
    *r = {S, C, c, s, k, retry, false};
    e.store();
    lr__later_flush(p, &later);
    bool stop = hook->reached(hook->ctx, r, pt);
    e.load();
    return stop;
  };
  while (c != end && phase != bp_default && sound) {
    switch (phase) {
      case bp_shift_primary:
        if (S->scan != 0) (void)lr__scan(e, &S, C, &c);
        if (c != end && lr__locate<W>(e, &S, &c, 0)) {
          if (reduce(bp_shift_primary, 0)) return p->current->pt;
          phase = bp_shift_primary;
        } else {
          phase = bp_reduction_primary;
        }
        break;
      case bp_shift_secondary:
        if (lr__locate<W>(e, &S, &c, 1)) {
          if (reduce(bp_shift_primary, 0)) return p->current->pt;
          phase = bp_shift_primary;
        } else {
          phase = bp_reduction_secondary;
        }
        break;
      case bp_reduction_primary:
        n = lr__search<W>(e, S, c, 0);
        phase = n == 0 ? bp_shift_secondary : bp_reduction_primary_n;
        break;
      case bp_reduction_secondary:
        n = lr__search<W>(e, S, c, 1);
        if (n != 0) {
          phase = bp_reduction_secondary_n;
        } else if (!retry) {
          retry = true;
          phase = bp_shift_primary;
        } else {
          phase = bp_default;
        }
        break;
      case bp_reduction_primary_n:
      case bp_reduction_secondary_n: {
        int32_t run = phase;
        while (n > 0 && sound) {
          --n;
          if (reduce(n > 0 ? run : bp_shift_primary, n)) return p->current->pt;
        }
        if (run == bp_reduction_secondary_n) retry = true;
        phase = bp_shift_primary;
        break;
      }
      default:
        phase = bp_default;
        break;
    }
  }
  // The end: final reductions when only white space is left, then the end test is the
  // caller's.
  phase = bp_default;
  if (sound && lr__skip(p, &p->space2, c, e.plain) == end) {
    while (S->reduce != nullptr) {
      if (reduce(bp_default, 0)) return p->current->pt;
      if (!sound) break;
    }
  }
  e.store();
  lr__later_flush(p, &later);
  if constexpr (W) lr__word_failure(p, &S, &c);
  *r = {S, C, c, bp_default, 0, retry, true};
  lr__prefault_end(p);
  return nullptr;
}

}  // namespace

// The one parse loop. It runs the phases of LR_BPTS from `r` and, after every reduction that
// makes a node, asks `hook` (when given) whether to stop there.
LR_PT* lr_parse_run(LR_P* p, LR_RUN* r, const LR_HOOK* hook) {
  lr2_prepare(p->lr);
  return p->lr->words != nullptr ? lr__run<true>(p, r, hook) : lr__run<false>(p, r, hook);
}

void lr_parse_open(LR_P** P, LR2* lr, const char* text, const char* path, int64_t stack_size) {
  lr_parse_open_n(P, lr, text, LR_TEXT_NUL, path, stack_size);
}

void lr_parse_open_n(LR_P** P, LR2* lr, const char* text, size_t length, const char* path,
                     int64_t stack_size) {
  LR_P* p = lr_parse_create(lr, text, length, true, stack_size);
  *P = p;
  lr_file_path(path, &p->path, p->m);
  lr_file_name(nullptr, p->path, lr->name, ".PRS", &p->parse, p->m);
  lr_file_name(nullptr, p->path, lr->name, ".ERR", &p->error, p->m);
  LR_RUN r{};
  if (!lr_parse_whole(p, &r)) lr_parse_failed(p, r.S, r.c);
}

bool lr_parse_whole(LR_P* p, LR_RUN* r) {
  const LR2* lr = p->lr;
  const char* at = lr__skip(p, &p->space, p->text, lr__plain(lr));
  *r = LR_RUN{lr->start_state, at, at, bp_shift_primary, 0, true, false};
  (void)lr_parse_run(p, r, nullptr);
  if (!lr_parse_accepted(p, r->c)) return false;
  p->parse_tree = p->current->pt;
  return true;
}

}  // namespace tavo
