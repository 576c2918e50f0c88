// The C++ interface (tavo/tavo.hpp) over the compact table (table/lr2.h), the compile (lr/lr.h),
// and the parse engine with its tree (runtime/lr_parse.h).
#include "tavo/tavo.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "table/lr2_codec.h"
#include "table/lr2_skip.h"
#include "lr/lr_print.h"
#include "runtime/lr_bp.h"
#include "runtime/lr_expect.h"
#include "runtime/lr_parse.h"
#include "support/m.h"
#include "support/u.h"
#include "support/x.h"

namespace tavo {

namespace detail {

// note [position table]: the spans of all nodes, computed on the first request in one walk
// over the tree and kept beside it, so that the node record does not grow and a parse that
// never asks pays nothing. An open-addressing table keyed by the node's address, at most three
// quarters full; a slot holds the key and six 32-bit numbers, or six 64-bit ones for a text
// of 4 GiB or more (lines, columns and offsets are at most the text's length + 1).
struct NodeSpan {
  LR_POS begin{0, 0};       // where the node's text begins
  LR_POS end{0, 0};         // the place after its last byte (its begin when it has no string)
  uint64_t offset = 0;      // byte offset of `begin` in the text
  uint64_t end_offset = 0;  // byte offset of `end`
};

template <class Int>
struct PositionSlot {
  const LR_PT* key;  // null: a free slot
  Int line, column, offset;
  Int end_line, end_column, end_offset;
};

template <class Int>
struct PositionTable {
  std::vector<PositionSlot<Int>> slots;

  uint64_t slot_of(const LR_PT* pt) const {
    uint64_t h = reinterpret_cast<uintptr_t>(pt);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(h) * slots.size()) >> 64);
  }
  uint64_t next(uint64_t i) const { return i + 1 == slots.size() ? 0 : i + 1; }

  // The slot of `pt`, claimed when it has none yet.
  PositionSlot<Int>& at(const LR_PT* pt) {
    uint64_t i = slot_of(pt);
    while (slots[i].key != nullptr && slots[i].key != pt) i = next(i);
    slots[i].key = pt;
    return slots[i];
  }

  void put_begin(const LR_PT* pt, LR_POS q, uint64_t offset) {
    PositionSlot<Int>& s = at(pt);
    s.line = s.end_line = static_cast<Int>(q.line);
    s.column = s.end_column = static_cast<Int>(q.column);
    s.offset = s.end_offset = static_cast<Int>(offset);
  }

  void put_end(const LR_PT* pt, LR_POS q, uint64_t offset) {
    PositionSlot<Int>& s = at(pt);
    s.end_line = static_cast<Int>(q.line);
    s.end_column = static_cast<Int>(q.column);
    s.end_offset = static_cast<Int>(offset);
  }

  bool find(const LR_PT* pt, NodeSpan* out) const {
    if (slots.empty()) return false;
    for (uint64_t i = slot_of(pt); slots[i].key != nullptr; i = next(i)) {
      if (slots[i].key == pt) {
        const PositionSlot<Int>& s = slots[i];
        out->begin = {static_cast<int64_t>(s.line), static_cast<int64_t>(s.column)};
        out->end = {static_cast<int64_t>(s.end_line), static_cast<int64_t>(s.end_column)};
        out->offset = s.offset;
        out->end_offset = s.end_offset;
        return true;
      }
    }
    return false;
  }
};

struct TreeData : TreeView {
  std::shared_ptr<LR2> table;              // keeps the table alive: the nodes point into it
  char* file = nullptr;                    // the text read by parse_file (a data string of
                                           // u_load_ds); null when the text is elsewhere
  LR_P* p = nullptr;                       // the parse record; its `text` is the text parsed
  std::vector<ParseError> errors;          // filled after a failed parse, in text order
  mutable std::once_flag placed;           // the position table is built once
  mutable PositionTable<uint32_t> narrow;  // spans are at most the length + 1
  mutable PositionTable<int64_t> wide;     // used instead for a text of 4 GiB or more

  ~TreeData() {
    lr_parse_free(p);
    u_free_ds(file);
  }

  void put_begin(const LR_PT* pt, LR_POS q, uint64_t offset) const {
    if (wide.slots.empty()) {
      narrow.put_begin(pt, q, offset);
    } else {
      wide.put_begin(pt, q, offset);
    }
  }

  void put_end(const LR_PT* pt, LR_POS q, uint64_t offset) const {
    if (wide.slots.empty()) {
      narrow.put_end(pt, q, offset);
    } else {
      wide.put_end(pt, q, offset);
    }
  }

  // The span of `pt`; false for a node that is not in the tree.
  bool find(const LR_PT* pt, NodeSpan* out) const {
    std::call_once(placed, [this] { place(); });
    return wide.slots.empty() ? narrow.find(pt, out) : wide.find(pt, out);
  }

  // note [positions]: a string node's white-space counters say what was skipped before it:
  // `lines` line feeds, then `chars` characters after the last of them (all the characters
  // when there was none). So its line is 1 + every line feed before it (the counters of the
  // string nodes up to it and the line feeds inside the earlier strings), and its column is
  // chars + 1 after a line feed, else the end column of the previous string + chars. Any other
  // node starts where its first string descendant starts; one without strings stands where the
  // next string of the text begins, or at the end of the text when none follows (as --tree
  // places it, note [node positions] in driver/tavo_tree.cc). A node ends after its last
  // string; one without strings ends where it begins. Byte offsets are read off the text from
  // line and column: the walk keeps where the current line begins, moving through the text
  // once. The walk goes in pre-order; the ancestors are on a stack with the number of strings
  // placed when they were entered, and the nodes waiting for the next string on a list. A text
  // too long for the counters is placed from the text itself (note [exact positions] in
  // runtime/lr_parse.h).
  void place() const {
    LR_PT* root = p != nullptr ? p->parse_tree : nullptr;
    if (root == nullptr) return;
    const uint64_t length = static_cast<uint64_t>(p->end - p->text);
    uint64_t nodes = static_cast<uint64_t>(p->pts > 0 ? p->pts : 1);
    uint64_t slots = nodes + nodes / 3 + 1;
    if (length < UINT32_MAX) {
      narrow.slots.assign(slots, {nullptr, 0, 0, 0, 0, 0, 0});
    } else {
      wide.slots.assign(slots, {nullptr, 0, 0, 0, 0, 0, 0});
    }
    int64_t line = 1;         // the line the walk through the text stands on
    uint64_t line_start = 0;  // the offset where it begins
    auto offset_of = [&](LR_POS q) {
      while (line < q.line && line_start < length) {
        const void* lf = std::memchr(p->text + line_start, '\n', length - line_start);
        line_start = lf != nullptr
                         ? static_cast<uint64_t>(static_cast<const char*>(lf) - p->text) + 1
                         : length;
        ++line;
      }
      uint64_t column = q.column > 1 ? static_cast<uint64_t>(q.column - 1) : 0;
      return column < length - line_start ? line_start + column : length;
    };
    LR_PLACE place = lr_place_start(p);  // note [exact positions]
    const LR_POS& end = place.end;       // where the next character after the last string stands
    uint64_t end_offset = 0;             // its offset
    uint64_t strings = 0;                // strings placed so far
    std::vector<std::pair<const LR_PT*, uint64_t>> open;  // ancestors, strings before them
    std::vector<const LR_PT*> waiting;                    // nodes before the next string
    LR_PT* pt = root;
    for (;;) {
      open.emplace_back(pt, strings);
      if (lr_pt_text(pt) != nullptr) {
        LR_POS begin = lr_place_string(&place, pt);
        uint64_t offset = offset_of(begin);
        for (const LR_PT* w : waiting) put_begin(w, begin, offset);
        waiting.clear();
        put_begin(pt, begin, offset);
        const uint64_t n = lr_pt_text_size(pt);
        end_offset = n < length - offset ? offset + n : length;
        ++strings;
      } else {
        waiting.push_back(pt);
      }
      if (LR_PT* first = lr_pt_first(pt)) {
        pt = first;
        continue;
      }
      // Leave the node and every ancestor whose last child it closes.
      for (;;) {
        if (open.back().second < strings) put_end(pt, end, end_offset);
        open.pop_back();
        if (pt == root) {
          if (!waiting.empty()) {
            LR_POS last = lr_pos_after(LR_POS{1, 1}, p->text, p->end);
            for (const LR_PT* w : waiting) put_begin(w, last, length);
          }
          return;
        }
        if (LR_PT* next = lr_pt_next(pt)) {
          pt = next;
          break;
        }
        pt = lr_pt_up(pt);  // pt is the last child: its sibling word holds the parent
      }
    }
  }
};

}  // namespace detail

namespace {

using detail::TreeData;

// The parts of the one-line message (runtime/lr_expect.h) in the error.
void tavo__error_line(const LR_P* p, const LR_ERROR_LINE& l, ParseError* e) {
  e->place = {l.pos.line, l.pos.column};
  e->place_offset = static_cast<size_t>((l.at != nullptr ? l.at : p->end) - p->text);
  e->items = l.items;
  e->found = l.found;
  e->found_char = l.found_char;
  if (l.began != nullptr) {
    e->began = {l.began_pos.line, l.began_pos.column};
    e->began_what = l.began_what;
  }
}

// The error line of `e` as lr_error_text writes it.
LR_ERROR_LINE tavo__line_of(const ParseError& e) {
  LR_ERROR_LINE l;
  l.pos = {e.place.line, e.place.column};
  l.items = e.items;
  l.found = e.found;
  l.found_char = e.found_char;
  if (e.began.line > 0) {
    l.began = "";  // only tested for null
    l.began_pos = {e.began.line, e.began.column};
    l.began_what = e.began_what.c_str();
  }
  return l;
}

// Records the failure of a Tree's parse where the parse stopped (`r`: state, string start and
// position) as the engine does and fills the expected symbols, but writes no report; then the
// error's description, appended to the Tree's errors.
void tavo__failed(TreeData* d, const LR_RUN& r) {
  LR_P* p = d->p;
  lr_parse_record_failure(p, r.S, r.c);
  ParseError e;
  const char* at = p->error_text != nullptr ? p->error_text : p->text;
  e.offset = static_cast<size_t>(at - p->text);
  const LR_POS q = lr_error_pos(p, at);
  e.line = q.line;
  e.column = q.column;
  LR2_NT* nt = nullptr;
  for (Xt* t = x_tree_do_first(&p->EXPECTED, &nt); t != nullptr; t = x_tree_do_next(t, &nt)) {
    e.expected.emplace_back(nt->name);
  }
  if (p->next != nullptr) e.characters = p->next;
  if (p->fault != nullptr) e.fault = p->fault;
  if (p->word_at != nullptr && p->lr->words != nullptr) {
    e.keyword = std::string_view(p->word_at, static_cast<size_t>(p->word_end - p->word_at));
    e.name = p->lr->NT[p->lr->words->name].name;
  }
  LR_ERROR_LINE line;
  lr_error_line(p, r.S, r.c, r.C, &line);
  tavo__error_line(p, line, &e);
  d->errors.push_back(std::move(e));
}

// note [recovery]: the parse goes on after an error until the text is parsed or the limit of
// errors (0: none) is reached; each further failure is recorded.
void tavo__recover(TreeData* d, int64_t max_errors, LR_RUN r) {
  LR_P* p = d->p;
  for (;;) {
    if (max_errors != 0 && p->errors >= max_errors) return;
    const char* last = r.c;  // a recovery must get past the error before
    if (!lr_parse_recover(p, &r) || lr_parse_resume(p, &r) || r.c == last) return;
    tavo__failed(d, r);
  }
}

std::shared_ptr<LR2> tavo__share(LR2* t) { return std::shared_ptr<LR2>(t, lr2_free); }

// Whether a node that a parse with the ready table `lr` makes can collapse (TreeView): a
// node's component is one of the named copies of the engine form (the reactions' `node` and
// the list nodes' `list`), made from the table's components, or that of an error node, which
// never collapses. The components and their copies are both looked at, so the answer holds
// whichever of them a node's bit came from.
bool tavo__collapses(const LR2* lr) {
  if (lr == nullptr) return false;
  for (int32_t i = 0; i < lr->RCs; ++i) {
    if (lr->RC[i].collapse) return true;
  }
  for (int32_t i = 0; i < lr->Ss; ++i) {
    const LR2_S& s = lr->S[i];
    for (int32_t k = 0; s.rx != nullptr && k < s.rxs; ++k) {
      const LR2_RC* node = s.rx[k].node;
      if (node == nullptr) continue;
      const LR2_RC* list = reinterpret_cast<const LR2_RCK*>(node)->list;
      if (node->collapse || (list != nullptr && list->collapse)) return true;
    }
  }
  return false;
}

// The compile's messages, from its message records (no listing is printed and read back).
std::vector<Message> tavo__messages(LR* lr) {
  std::vector<Message> out;
  for (LR_MESSAGE& m : lr_messages(lr)) out.push_back({m.number, m.line, std::move(m.text)});
  return out;
}

const char* const tavo__over_budget = "over the memory budget";

// The result of a call that was refused memory; its sentence is left empty when even that
// cannot be had.
Table::Result tavo__refused(std::string_view about) noexcept {
  Table::Result r;
  r.failure = Failure::out_of_memory;
  try {
    r.error = std::string(about) + ": " + tavo__over_budget;
  } catch (const std::bad_alloc&) {
    r.error.clear();
  }
  return r;
}

Table::Result tavo__failure(Failure why, std::string error) {
  Table::Result r;
  r.failure = why;
  r.error = std::move(error);
  return r;
}

// The whole parse of the `length` bytes at `text` (a NUL follows them) into `d`, the text
// copied into the parse area when `copy`. With `max_errors` other than 1 the parse recovers
// after an error (note [recovery]).
void tavo__parse(TreeData* d, const char* text, size_t length, bool copy, int64_t max_errors) {
  d->p = lr_parse_create(d->table.get(), text, length, copy, LR_STACK_SIZE);
  LR_RUN r{};
  if (!lr_parse_whole(d->p, &r)) {
    tavo__failed(d, r);
    tavo__recover(d, max_errors < 0 ? 1 : max_errors, r);
    if (d->p->errors != 0) lr_parse_recovered(d->p);
  }
}

// tavo__parse in a memory call (note [one out-of-memory path]): refused memory ends the parse
// with a tree that says so, and what the parse had obtained is returned. `file` is the data
// string that holds the text (or null), handed to the Tree.
std::unique_ptr<TreeData> tavo__parse_in_call(const std::shared_ptr<LR2>& table, bool collapses,
                                               const char* text, size_t length, bool copy,
                                               char* file, int64_t max_errors) {
  std::unique_ptr<TreeData> d(new (std::nothrow) TreeData());
  if (d == nullptr) {
    u_free_ds(file);
    return nullptr;  // a tree without data: error() says out of memory
  }
  d->collapses = collapses;
  d->table = table;
  d->file = file;
  M_CALL call;
  try {
    tavo__parse(d.get(), text, length, copy, max_errors);
    call.keep();
  } catch (const std::bad_alloc&) {
    // The parse and its threads end here; the call returns whatever else it had obtained.
    lr_parse_free(d->p);
    d->p = nullptr;
    d->errors.clear();
    ParseError e;
    e.out_of_memory = true;
    e.fault = tavo__over_budget;
    try {
      d->errors.push_back(std::move(e));
    } catch (const std::bad_alloc&) {
    }
  }
  return d;
}

}  // namespace

// --- Table ---

Table::Table(std::shared_ptr<LR2> table, std::shared_ptr<const std::string> image) noexcept
    : table_(std::move(table)),
      image_(std::move(image)),
      collapses_(tavo__collapses(table_.get())) {}

// A table built from a copy of `image` (lr2_build's checks), ready as lr2_open leaves a loaded
// one; on failure an empty result and `*reason` set.
Table::Result Table::build_from_image(std::string_view image, const char** reason) {
  auto kept = std::make_shared<const std::string>(image);
  LR2* t = nullptr;
  if (lr2_build(&t, kept->data(), static_cast<int64_t>(kept->size()), reason) != LR2_OK) {
    return Result();
  }
  lr2_ready(t);
  Result r;
  r.table = Table(tavo__share(t), std::move(kept));
  return r;
}

// note [one out-of-memory path]: each call runs in an M_CALL; refused memory on the way is its
// result, and what it had obtained is returned. A table the result holds is kept.
Table::Result Table::load(const std::string& path) {
  M_CALL call;
  try {
    Result r = load_in_call(path);
    if (r.table) call.keep();
    return r;
  } catch (const std::bad_alloc&) {
    return tavo__refused(path);
  }
}

Table::Result Table::compile(std::string_view grammar, const CompileOptions& options) {
  M_CALL call;
  try {
    Result r = compile_in_call(grammar, options);
    if (r.table) call.keep();
    return r;
  } catch (const std::bad_alloc&) {
    return tavo__refused("the compile of the grammar");
  }
}

Table::Result Table::load_in_call(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return tavo__failure(Failure::invalid_input, "the table file name holds a NUL byte");
  }
  // The file is read once, as lr2_open reads it, and the table is built from the image read,
  // so that image() holds the very bytes the table came from.
  M* set = nullptr;
  void* root = nullptr;
  int32_t rc = m_get(&set, &root, path.c_str());
  if (rc == M_CANNOT_OPEN) return tavo__failure(Failure::cannot_open, path + ": cannot be read");
  std::unique_ptr<M, void (*)(M*)> hold(set, m_close);
  const char* reason = nullptr;
  int64_t n = 0;
  if (rc != M_OK) {
    reason = "the file is shorter than its header says, or its header is impossible";
  } else if (m_offset(set, root) != LR2_FILE_ROOT) {
    reason = "the table record is not at offset 64";
  } else {
    n = m_offset(set, set->first.at) - M_RECORDS;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size != static_cast<off_t>(lr2_file_bytes(n))) {
      reason = "the file is longer than its table";
    }
  }
  if (reason == nullptr) {
    Result r = build_from_image(std::string_view(static_cast<const char*>(root), static_cast<size_t>(n)),
                           &reason);
    if (r) return r;
  }
  return tavo__failure(Failure::invalid_table, path + ": not a valid compiled grammar: " +
                                                   (reason != nullptr ? reason : "unreadable"));
}

Table::Result Table::from_image(std::string_view image) {
  const char* reason = nullptr;
  Result r = build_from_image(image, &reason);
  if (r) return r;
  return tavo__failure(Failure::invalid_table, std::string("the image is not a valid compiled "
                                                           "grammar: ") +
                                                   (reason != nullptr ? reason : "unreadable"));
}

Table::Result Table::compile_in_call(std::string_view grammar, const CompileOptions& options) {
  if (grammar.find('\0') != std::string_view::npos) {
    return tavo__failure(Failure::invalid_input, "the grammar text holds a NUL byte at offset " +
                                                     std::to_string(grammar.find('\0')));
  }
  if (options.name.find('\0') != std::string::npos) {
    return tavo__failure(Failure::invalid_input, "the grammar's name holds a NUL byte");
  }
  // As the program reads a grammar file: no carriage return before a line feed, comment
  // lines blanked.
  std::string text;
  text.reserve(grammar.size());
  for (size_t i = 0; i < grammar.size(); ++i) {
    if (grammar[i] == '\r' && i + 1 < grammar.size() && grammar[i + 1] == '\n') continue;
    text.push_back(grammar[i]);
  }
  u_strip_comments(text.data());
  LR* lr = nullptr;
  if (options.write_files) {
    lr_open(options.name.c_str(), text.data(), &lr);
  } else {
    lr_open_in_memory(options.name.c_str(), text.data(), &lr);
  }
  std::unique_ptr<LR, void (*)(LR*)> hold(lr, lr_free);
  Result r;
  r.messages = tavo__messages(lr);
  if (lr->errors.severe != 0 || lr->lr2 == nullptr || lr->lr2->image == nullptr) {
    r.failure = Failure::grammar_errors;
    r.error = "the grammar " + std::string(lr->name != nullptr ? lr->name : "") + " has " +
              std::to_string(lr->errors.severe) + " severe error" +
              (lr->errors.severe == 1 ? "" : "s");
    for (const Message& m : r.messages) {
      if (m.severe()) {
        r.error +=
            "; the first: " + m.text + (m.line > 0 ? " (line " + std::to_string(m.line) + ")" : "");
        break;
      }
    }
    return r;
  }
  // The table is rebuilt from its file image, so that it does not depend on the compile's
  // records (which are released here) and is the table its file would load.
  const M* image = lr->lr2->image;
  LR2* t = nullptr;
  const char* reason = nullptr;
  if (lr2_build(&t, m_base(image) + LR2_FILE_ROOT, image->alloc_used - M_RECORDS, &reason) !=
      LR2_OK) {
    r.failure = Failure::invalid_table;
    r.error = std::string("the compiled table is not valid: ") +
              (reason != nullptr ? reason : "unknown fault");
    return r;
  }
  lr2_ready(t);  // as lr2_open leaves a loaded table
  r.table = Table(tavo__share(t),
                  std::make_shared<const std::string>(
                      m_base(image) + LR2_FILE_ROOT, static_cast<size_t>(image->alloc_used - M_RECORDS)));
  return r;
}

Tree Table::parse(std::string_view text) const { return parse(text, ParseOptions{}); }

Tree Table::parse(std::string_view text, const ParseOptions& options) const {
  return Tree(tavo__parse_in_call(table_, collapses_, text.empty() ? "" : text.data(),
                                  text.size(), true, nullptr, options.max_errors));
}

Tree Table::parse_in_place(const std::string& text) const {
  return Tree(
      tavo__parse_in_call(table_, collapses_, text.c_str(), text.size(), false, nullptr, 1));
}

std::optional<Tree> Table::parse_file(const std::string& path) const {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  size_t length = 0;
  std::unique_ptr<char, void (*)(char*)> file(u_load_ds(path.c_str(), &length), u_free_ds);
  if (file == nullptr) return std::nullopt;
  const char* text = file.get();
  return Tree(tavo__parse_in_call(table_, collapses_, text, length, false, file.release(), 1));
}

std::string_view Table::name() const noexcept {
  return table_->name != nullptr ? table_->name : "";
}

std::string_view Table::title() const noexcept {
  return table_->title != nullptr ? table_->title : "";
}

int32_t Table::symbols() const noexcept { return table_->NTs; }

std::string_view Table::symbol(int32_t id) const noexcept {
  if (id < 0 || id >= table_->NTs) return {};
  return table_->NT[id].name;
}

// --- ParseError ---

std::string ParseError::message(std::string_view file) const {
  if (found.empty()) return std::string();  // no failure
  std::string name(file);
  return lr_error_text(file.empty() ? nullptr : name.c_str(), tavo__line_of(*this));
}

std::string ParseError::note(std::string_view file) const {
  std::string name(file);
  return lr_error_note(file.empty() ? nullptr : name.c_str(), tavo__line_of(*this));
}

// --- Tree ---

Tree::Tree(std::unique_ptr<detail::TreeData> data) noexcept : data_(std::move(data)) {}
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;
Tree::~Tree() = default;

bool Tree::ok() const noexcept {
  return data_ != nullptr && data_->p != nullptr && data_->p->errors == 0;
}

Node Tree::root() const noexcept {
  return data_ != nullptr && data_->p != nullptr && data_->p->parse_tree != nullptr
             ? Node(data_.get(), lr_pt_shown(data_->p->parse_tree))
             : Node();
}

Preorder Tree::nodes() const noexcept { return root().preorder(); }

size_t Tree::size() const noexcept {
  return data_ != nullptr && data_->p != nullptr ? static_cast<size_t>(data_->p->pts) : 0;
}

std::string_view Tree::text() const noexcept {
  if (data_ == nullptr || data_->p == nullptr) return "";
  const LR_P* p = data_->p;
  return std::string_view(p->text, static_cast<size_t>(p->end - p->text));
}

const ParseError& Tree::error() const noexcept {
  // Only a parse that could not even get its record, or a moved-from tree, has no data.
  static const ParseError refused = [] {
    ParseError e;
    e.out_of_memory = true;
    e.fault = tavo__over_budget;
    return e;
  }();
  static const ParseError none;
  if (data_ == nullptr) return refused;
  return !data_->errors.empty() ? data_->errors.front() : none;
}

const std::vector<ParseError>& Tree::errors() const noexcept {
  static const std::vector<ParseError> none;
  return data_ != nullptr ? data_->errors : none;
}

bool Tree::write_report(const std::string& path) {
  if (data_ == nullptr || data_->p == nullptr || path.find('\0') != std::string::npos) {
    return false;
  }
  LR_P* p = data_->p;
  M_CALL call;  // note [one out-of-memory path]: a refusal is a report not written
  try {
    bool written = false;
    if (ok()) {
      p->parse = m_text(p->m, path.c_str());
      written = lr_print_parse(p) == 0;
    } else {
      p->error = m_text(p->m, path.c_str());
      written = lr_print_stack(p) == 0;
    }
    call.keep();  // the report's names are in the parse area, which the tree owns
    return written;
  } catch (const std::bad_alloc&) {
    return false;  // the call returns only what it obtained itself, never the tree's areas
  }
}

LR_P* Tree::raw() const noexcept { return data_ != nullptr ? data_->p : nullptr; }

// --- Node ---

std::string_view Node::symbol() const noexcept {
  const LR2_RC* rc = pt_ != nullptr ? lr_pt_rc(pt_) : nullptr;
  return rc != nullptr && rc->nt != nullptr ? rc->nt->name : "";
}

bool Node::is_error() const noexcept { return pt_ != nullptr && lr_pt_is_error(pt_); }

// The node's span; all zero for a null node or one that is not in the tree.
static detail::NodeSpan tavo__span(const detail::TreeView* tree, const LR_PT* pt) {
  detail::NodeSpan s;
  if (pt != nullptr) (void)static_cast<const TreeData*>(tree)->find(pt, &s);
  return s;
}

Position Node::position() const {
  detail::NodeSpan s = tavo__span(tree_, pt_);
  return {s.begin.line, s.begin.column};
}

int64_t Node::line() const { return position().line; }

int64_t Node::column() const { return position().column; }

size_t Node::offset() const { return static_cast<size_t>(tavo__span(tree_, pt_).offset); }

size_t Node::end_offset() const { return static_cast<size_t>(tavo__span(tree_, pt_).end_offset); }

int64_t Node::end_line() const { return tavo__span(tree_, pt_).end.line; }

int64_t Node::end_column() const { return tavo__span(tree_, pt_).end.column; }

// Up past the collapsing nodes that the node stands in for (note [shown nodes]).
Node Node::parent() const noexcept {
  if (pt_ == nullptr) return Node();
  const LR_PT* root = static_cast<const TreeData*>(tree_)->p->parse_tree;
  LR_PT* q = pt_;
  for (;;) {
    if (q == root) return Node();
    q = lr_pt_parent(q);
    if (q == nullptr) return Node();
    if (!lr_pt_collapses(q)) return Node(tree_, q);
  }
}

// --- Stepping ---

Stepping Table::step(std::string text) const { return Stepping(table_, std::move(text)); }

Stepping::Stepping(std::shared_ptr<LR2> table, std::string text)
    : table_(std::move(table)), text_(std::make_unique<std::string>(std::move(text))) {
  bp_ = lr_bp_create(table_.get());
}

Stepping::Stepping(Stepping&& o) noexcept
    : table_(std::move(o.table_)), text_(std::move(o.text_)), bp_(o.bp_), at_(o.at_) {
  o.bp_ = nullptr;
  o.at_ = nullptr;
}

Stepping& Stepping::operator=(Stepping&& o) noexcept {
  if (this != &o) {
    lr_bp_release(bp_);
    table_ = std::move(o.table_);
    text_ = std::move(o.text_);
    bp_ = o.bp_;
    at_ = o.at_;
    o.bp_ = nullptr;
    o.at_ = nullptr;
  }
  return *this;
}

Stepping::~Stepping() { lr_bp_release(bp_); }

bool Stepping::stop_at(std::string_view symbol) {
  if (bp_ == nullptr) return false;
  for (int32_t i = 0; i < bp_->bpts; ++i) {
    const char* name = bp_->lr->NT[i].name;
    if (name != nullptr && symbol == name) {
      bp_->bpt_set[i].isactive = 1;
      bp_->bpt_set[i].stop_here = 1;
      return true;
    }
  }
  return false;
}

Stepping::Stop Stepping::next() {
  if (bp_ == nullptr) return Stop::error;
  if (at_ == nullptr || !(at_->iseof || at_->iserr)) {
    at_ = at_ == nullptr ? lr_bp_start(bp_, text_->data(), text_->size()) : lr_bp_next(at_);
  }
  if (at_ == nullptr || at_->iserr) return Stop::error;
  return at_->iseof ? Stop::end : Stop::node;
}

LR_PT* Stepping::raw_node() const noexcept {
  return at_ != nullptr && !at_->iseof && !at_->iserr ? at_->pt : nullptr;
}

std::string_view Stepping::name() const noexcept {
  const LR_PT* pt = raw_node();
  return pt != nullptr && lr_pt_name(pt) != nullptr
             ? std::string_view(lr_pt_name(pt), lr_pt_name_size(pt))
             : std::string_view("");
}

std::string_view Stepping::symbol() const noexcept {
  const LR_PT* pt = raw_node();
  const LR2_RC* rc = pt != nullptr ? lr_pt_rc(pt) : nullptr;
  return rc != nullptr && rc->nt != nullptr ? rc->nt->name : "";
}

std::string_view Stepping::text() const noexcept {
  const LR_PT* pt = raw_node();
  const char* t = pt != nullptr ? lr_pt_text(pt) : nullptr;
  return t != nullptr ? std::string_view(t, lr_pt_text_size(pt)) : std::string_view("");
}

size_t Stepping::offset() const noexcept {
  if (at_ == nullptr || at_->c == nullptr || text_ == nullptr) return 0;
  return static_cast<size_t>(at_->c - text_->data());
}

}  // namespace tavo
