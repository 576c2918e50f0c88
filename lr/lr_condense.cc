// Condensing: the pruned state machine of a compile laid out as the file image of the compact
// table, in a one-block set sized exactly, and the native table derived from that image.
//
// The compile records are only read. A compile record is translated to its compact copy
// through a map from the record's address to the copy's set offset (rather than through the
// data of the records' own links), so the lists stay usable, e.g. for a listing written after
// a failed save.

#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "lr/lr_state.h"

namespace tavo {

// The compile's reduce kinds are the table's (LR2_NT::reduce_action is copied as it is).
static_assert(LR_REDUCE_NORMAL == LR2_REDUCE_NODE && LR_REDUCE_STRING == LR2_REDUCE_STRING &&
              LR_REDUCE_SUBSTR == LR2_REDUCE_SUBSTRING);

namespace {

constexpr int64_t kS = lr2_file_size<LR2_FILE_S>;
constexpr int64_t kA = lr2_file_size<LR2_FILE_A>;
constexpr int64_t kAt = lr2_file_size<LR2_FILE_At>;
constexpr int64_t kR = lr2_file_size<LR2_FILE_R>;
constexpr int64_t kRC = lr2_file_size<LR2_FILE_RC>;
constexpr int64_t kNT = lr2_file_size<LR2_FILE_NT>;

int64_t lr__text_size(const char* s) { return lr2_file_text_size(s); }

// The data of the nodes of every state's trees (NT, t[0], t[1], REACTION, in the order of the
// layout) one after the other, and the number of nodes of each tree: the trees are walked once,
// for both the size of the image and its vectors.
struct lr__slots {
  std::vector<const void*> data;
  std::vector<uint32_t> runs;
};

int64_t lr__vector_size(lr__slots* slots, const XT* t) {
  uint32_t n = 0;
  void* rec = nullptr;
  for (Xt* q = x_tree_do_first(t, &rec); q; q = x_tree_do_next(q, &rec)) {
    slots->data.push_back(rec);
    n++;
  }
  slots->runs.push_back(n);
  return n > 0 ? lr2_file_vector_size(n) : 0;
}

// The bytes of the states [from, to) of `S` and their vectors, their trees' data into `slots`.
int64_t lr__states_size(LR_S* const* S, size_t from, size_t to, lr__slots* slots) {
  int64_t n = 0;
  for (size_t i = from; i < to; i++) {
    const LR_S* s = S[i];
    n += kS + lr__vector_size(slots, s->NT) + lr__vector_size(slots, s->t[LR2_PRIMARY]) +
         lr__vector_size(slots, s->t[LR2_SECONDARY]) + lr__vector_size(slots, s->REACTION);
  }
  return n;
}

constexpr size_t LR__WALKERS = 4;            // threads that walk the trees of a large machine
constexpr size_t LR__WALKER_STATES = 16384;  // states from which the walk is shared

// note [shared tree walk]: the trees of a large machine's states hold millions of nodes spread
// over the compile area, and walking them is a chain of cache misses; nothing changes them any
// more, so a large machine's states are walked in parts on threads, each part into its own
// slots, which are then put one after the other in state order. Without a thread to be had the
// part is walked here.
int64_t lr__all_states_size(LR* lr, lr__slots* slots) {
  std::vector<LR_S*> S;
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) S.push_back(s);
  const size_t parts = S.size() >= LR__WALKER_STATES ? LR__WALKERS : 1;
  std::vector<lr__slots> part(parts);
  std::vector<int64_t> bytes(parts, 0);
  std::vector<std::thread> walkers;
  walkers.reserve(parts);
  // A walker's refused memory is handed to this thread, which ends it as its own would (the
  // walkers belong to this thread's library call, if any: note [one out-of-memory path]).
  std::vector<std::exception_ptr> failed(parts);
  M_CALL::state* call = m_call_current();
  const auto walk = [&](size_t k) {
    M_CALL_JOIN join(call);
    try {
      bytes[k] =
          lr__states_size(S.data(), S.size() * k / parts, S.size() * (k + 1) / parts, &part[k]);
    } catch (const std::bad_alloc&) {
      failed[k] = std::current_exception();
    }
  };
  for (size_t k = 1; k < parts; k++) {
    try {
      walkers.emplace_back(walk, k);
    } catch (const std::system_error&) {
      walk(k);
    }
  }
  walk(0);
  for (std::thread& w : walkers) w.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
  int64_t n = 0;
  for (size_t k = 0; k < parts; k++) {
    n += bytes[k];
    slots->data.insert(slots->data.end(), part[k].data.begin(), part[k].data.end());
    slots->runs.insert(slots->runs.end(), part[k].runs.begin(), part[k].runs.end());
  }
  return n;
}

// Exact byte count of the image (from set offset 64 on).
int64_t lr__image_size(LR* lr, lr__slots* slots) {
  int64_t n = static_cast<int64_t>(sizeof(LR2_FILE_LR2)) + lr__text_size(lr->name);
  if (lr->title) n += lr__text_size(lr->title);
  n += lr__all_states_size(lr, slots);
  n += kA * x_list_count(&lr->LR_A) + kAt * x_list_count(&lr->LR_At) +
       kRC * x_list_count(&lr->LR_RC);
  for (LR_R* r : x_list_items<LR_R>(&lr->LR_R)) n += kR + lr__text_size(r->rule_name);
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q; q = x_tree_do_next(q, &nt)) {
    n += kNT + lr__text_size(nt->name);
    if (nt->describe) n += lr__text_size(nt->describe);
  }
  return n;
}

// Set offsets of the copies by the address of the compile record: open addressing with linear
// probing in a table at least twice as large as the records it holds.
class lr__offsets {
 public:
  // Room for `n` records without growing.
  void reserve(size_t n) {
    size_t slots = 1024;
    while (slots < 2 * (n + 1)) slots *= 2;
    if (slots > slots_.size()) rehash(slots);
  }
  uint32_t& operator[](const void* r) {
    if (2 * (n_ + 1) > slots_.size()) grow();
    slot& s = slots_[find(r)];
    if (s.key != r) {
      s.key = r;
      n_++;
    }
    return s.value;
  }
  // The offset of `r`; 0 for null or a record never copied.
  uint32_t get(const void* r) const {
    if (!r || slots_.empty()) return 0;
    const slot& s = slots_[find(r)];
    return s.key == r ? s.value : 0;
  }

 private:
  struct slot {  // key and value side by side: a lookup reads one cache line
    const void* key = nullptr;
    uint32_t value = 0;
  };
  size_t find(const void* r) const {
    const size_t mask = slots_.size() - 1;
    size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(r) >> 3) * 0x9e3779b97f4a7c15u >>
                                   17) & mask;
    while (slots_[i].key && slots_[i].key != r) i = (i + 1) & mask;
    return i;
  }
  void grow() { rehash(slots_.empty() ? 1024 : slots_.size() * 2); }
  void rehash(size_t n) {
    std::vector<slot> old(n);
    old.swap(slots_);
    for (const slot& s : old) {
      if (s.key) slots_[find(s.key)] = s;
    }
  }
  std::vector<slot> slots_;
  size_t n_ = 0;
};

// The image being written: `p` is the byte at set offset 64; `cur` the set offset of the next
// item of the layout; `at` maps each copied compile record to its copy's set offset; `slot`
// the next tree of `slots` and `data` its first datum.
struct lr__image {
  unsigned char* p;
  int64_t cur;
  lr__offsets at;
  const lr__slots* slots;
  size_t slot;
  size_t data;

  void put(int64_t off, uint32_t v) { lr2_file_set_word(p, off, v); }
  template <class T>
  void record(int64_t off, const T& r) {
    lr2_file_put(p, off, r);
  }
  uint32_t ref(const void* r) const { return at.get(r); }
  // Reserves `n` bytes at the cursor; returns their set offset.
  uint32_t take(int64_t n) {
    int64_t off = cur;
    cur += n;
    return static_cast<uint32_t>(off);
  }
  uint32_t text(const char* s) {
    uint32_t off = take(lr__text_size(s));
    lr2_file_put_text(p, off, s);
    return off;
  }
  // A vector of the translated data of the next tree's nodes (the next run of `slots`, in key
  // order); 0 for an empty tree.
  uint32_t vector() {
    const int64_t n = slots->runs[slot++];
    const void* const* run = slots->data.data() + data;
    data += static_cast<size_t>(n);
    if (n == 0) return 0;
    uint32_t off = take(lr2_file_vector_size(n));
    record(off, LR2_FILE_XV{static_cast<uint32_t>(n), 0});
    for (int64_t i = 0; i < n; i++) put(lr2_file_slot(off, i), ref(run[i]));
    return off;
  }
};

// Places the records of a list as an array at the cursor; returns the number placed.
template <class T>
int32_t lr__place(lr__image& im, const XL* list, int64_t size, uint32_t* array) {
  *array = static_cast<uint32_t>(im.cur);
  int32_t n = 0;
  for (T* r : x_list_items<T>(list)) {
    im.at[r] = im.take(size);
    ++n;
  }
  return n;
}

void lr__states(lr__image& im, LR* lr, uint32_t S) {
  int64_t off = S;
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) {
    LR2_FILE_S f{};
    f.states = static_cast<uint32_t>(s->states);
    f.reduce = im.ref(s->reduce);
    f.NT = im.vector();  // the vectors in the order of the layout
    f.t[LR2_PRIMARY] = im.vector();
    f.t[LR2_SECONDARY] = im.vector();
    f.REACTION = im.vector();
    im.record(off, f);
    off += kS;
  }
}

void lr__actions(lr__image& im, LR* lr, uint32_t A, uint32_t At) {
  int64_t off = A;
  for (LR_A* a : x_list_items<LR_A>(&lr->LR_A)) {
    im.record(off, LR2_FILE_A{static_cast<uint32_t>(a->k), lr2_pack_action(*a), im.ref(a->rc),
                              im.ref(a->to)});
    off += kA;
  }
  off = At;
  for (LR_At* t : x_list_items<LR_At>(&lr->LR_At)) {
    im.record(off, LR2_FILE_At{static_cast<uint32_t>(t->k), im.ref(t->to)});
    off += kAt;
  }
}

void lr__components(lr__image& im, LR* lr, uint32_t RC) {
  int64_t off = RC;
  for (LR_RC* rc : x_list_items<LR_RC>(&lr->LR_RC)) {
    const uint32_t collapse = rc->nt != nullptr && rc->nt->collapse ? LR2_FILE_RC_COLLAPSE : 0;
    im.record(off, LR2_FILE_RC{lr2_pack_component(*rc) | collapse, im.ref(rc->nt)});
    off += kRC;
  }
}

void lr__texts(lr__image& im, LR* lr, uint32_t R, uint32_t NT) {
  int64_t off = R;
  for (LR_R* r : x_list_items<LR_R>(&lr->LR_R)) {
    im.record(off, LR2_FILE_R{im.text(r->rule_name), static_cast<uint32_t>(r->nt)});
    off += kR;
  }
  off = NT;
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q; q = x_tree_do_next(q, &nt)) {
    LR2_FILE_NT f{};
    f.name = im.text(nt->name);  // the name before the description, as the layout puts them
    f.describe = nt->describe ? im.text(nt->describe) : 0;
    f.nts = static_cast<uint32_t>(nt->nts);
    f.reduce_action = static_cast<uint32_t>(nt->reduce_action);
    im.record(off, f);
    off += kNT;
  }
}

// Lays out the whole image at `p` (set offset 64) in the order of the file layout.
void lr__layout(lr__image& im, LR* lr) {
  LR2_FILE_LR2 h{};
  im.cur = LR2_FILE_ROOT + static_cast<int64_t>(sizeof h);
  h.name = im.text(lr->name);
  h.title = lr->title ? im.text(lr->title) : 0;
  h.STATES = static_cast<uint32_t>(lr->STATES);
  h.NTS = static_cast<uint32_t>(lr->NTS);
  h.ACTIONS = static_cast<uint32_t>(lr->ACTIONS);
  h.Ss = lr__place<LR_S>(im, &lr->STATE, kS, &h.S);
  h.As = lr__place<LR_A>(im, &lr->LR_A, kA, &h.A);
  h.Ats = lr__place<LR_At>(im, &lr->LR_At, kAt, &h.At);
  h.Rs = lr__place<LR_R>(im, &lr->LR_R, kR, &h.R);
  h.RCs = lr__place<LR_RC>(im, &lr->LR_RC, kRC, &h.RC);
  h.NT = static_cast<uint32_t>(im.cur);
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q; q = x_tree_do_next(q, &nt)) {
    im.at[nt] = im.take(kNT);
    ++h.NTs;
  }
  h.start_state = im.ref(lr->start_state);
  h.end_state = im.ref(lr->end_state);
  lr__states(im, lr, h.S);
  lr__actions(im, lr, h.A, h.At);
  lr__components(im, lr, h.RC);
  lr__texts(im, lr, h.R, h.NT);
  im.record(LR2_FILE_ROOT, h);
}

// The native form of an image that fails its own validation (a fault of the compile records):
// the header with the name only, which is never saved (lr_save_table).
LR2* lr__empty_table(LR* lr) {
  M* mc = m_open(static_cast<int64_t>(sizeof(LR2)) + lr__text_size(lr->name));
  LR2* t = m_new<LR2>(mc);
  t->mc = mc;
  t->name = m_text(mc, lr->name ? lr->name : "");
  return t;
}

}  // namespace

LR2* lr_condense(LR* lr) {
  lr__slots slots;
  int64_t n = lr__image_size(lr, &slots) + lr_skip_image_size(lr) + lr_words_image_size(lr);
  M* image = m_open(n);
  lr__image im{static_cast<unsigned char*>(m_alloc(image, n)), LR2_FILE_ROOT, {}, &slots, 0, 0};
  // The records the lists hold after pruning, from the counts kept beside them.
  im.at.reserve(static_cast<size_t>(lr->STATES - lr->eS) + static_cast<size_t>(lr->listed_actions) +
                static_cast<size_t>(lr->ACTIONS_T - lr->eAt) + x_list_count(&lr->LR_R) +
                x_list_count(&lr->LR_RC) + static_cast<size_t>(lr->NTS));
  lr__layout(im, lr);
  lr_skip_image(lr, im.p, im.cur);  // after the last text, when the grammar has a SKIP part
  lr_words_image(lr, im.p, im.cur + lr_skip_image_size(lr));  // then a WORDS part
  LR2* t = nullptr;
  const char* fault = nullptr;
  lr->table_fault = nullptr;
  if (lr2_build(&t, im.p, n, &fault) != LR2_OK) {
    t = lr__empty_table(lr);
    lr->table_fault = fault != nullptr ? fault : "the table is not sound";
  }
  t->image = image;
  lr->mc = t->mc;
  return t;
}

}  // namespace tavo
