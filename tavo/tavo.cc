// The C++ interface (tavo/tavo.hpp) over the compact table (lr/lr2.h), the compile (lr/lr.h),
// the stepping interface (runtime/lr_bp.h) and the parse tree (runtime/lr_parse.h).
#include "tavo/tavo.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "lr/lr.h"
#include "lr/lr2.h"
#include "lr/lr2_skip.h"
#include "lr/lr_print.h"
#include "runtime/lr_bp.h"
#include "runtime/lr_parse.h"
#include "support/m.h"
#include "support/u.h"
#include "support/x.h"

namespace tavo {

namespace detail {

// note [position table]: the positions of all nodes, computed on the first request in one walk
// over the tree and kept beside it, so that the node record does not grow and a parse that
// never asks pays nothing. An open-addressing table keyed by the node's address, at most three
// quarters full; a slot holds the key and two 32-bit numbers, or two 64-bit ones for a text
// of 4 GiB or more.
template <class Int>
struct PositionSlot {
  const LR_PT* key;  // null: a free slot
  Int line;
  Int column;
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

  void put(const LR_PT* pt, int64_t line, int64_t column) {
    uint64_t i = slot_of(pt);
    while (slots[i].key != nullptr && slots[i].key != pt) i = next(i);
    slots[i] = {pt, static_cast<Int>(line), static_cast<Int>(column)};
  }

  bool find(const LR_PT* pt, int64_t* line, int64_t* column) const {
    if (slots.empty()) return false;
    for (uint64_t i = slot_of(pt); slots[i].key != nullptr; i = next(i)) {
      if (slots[i].key == pt) {
        *line = slots[i].line;
        *column = slots[i].column;
        return true;
      }
    }
    return false;
  }
};

struct TreeData {
  std::shared_ptr<LR2> table;              // keeps the table alive: the nodes point into it
  std::unique_ptr<char[]> text;            // the text parsed (NUL-terminated copy)
  size_t length = 0;                       // its bytes before the terminating NUL
  LR_P* p = nullptr;                       // the parse record
  ParseError error;                        // filled after a failed parse
  mutable std::once_flag placed;           // the position table is built once
  mutable PositionTable<uint32_t> narrow;  // lines and columns are at most the length + 1
  mutable PositionTable<int64_t> wide;     // used instead for a text of 4 GiB or more

  ~TreeData() { lr_parse_free(p); }

  void put(const LR_PT* pt, int64_t line, int64_t column) const {
    if (wide.slots.empty()) {
      narrow.put(pt, line, column);
    } else {
      wide.put(pt, line, column);
    }
  }

  // Line and column of `pt`; false for a node that is not in the tree.
  bool find(const LR_PT* pt, int64_t* line, int64_t* column) const {
    std::call_once(placed, [this] { place(); });
    return wide.slots.empty() ? narrow.find(pt, line, column) : wide.find(pt, line, column);
  }

  // note [positions]: a string node's white-space counters say what was skipped before it:
  // `lines` line feeds, then `chars` characters after the last of them (all the characters
  // when there was none). So its line is 1 + every line feed before it (the counters of the
  // string nodes up to it and the line feeds inside the earlier strings), and its column is
  // chars + 1 after a line feed, else the end column of the previous string + chars. Any other
  // node starts where its first string descendant starts; one without strings stands where the
  // text before it ends. The walk goes in pre-order; nodes waiting for their first string are
  // the ancestors on a stack. A text too long for the counters is placed from the text itself
  // (note [exact positions] in runtime/lr_parse.h).
  void place() const {
    LR_PT* root = p != nullptr && p->errors == 0 ? p->parse_tree : nullptr;
    if (root == nullptr) return;
    uint64_t nodes = static_cast<uint64_t>(p->pts > 0 ? p->pts : 1);
    uint64_t slots = nodes + nodes / 3 + 1;
    if (length < UINT32_MAX) {
      narrow.slots.assign(slots, {nullptr, 0, 0});
    } else {
      wide.slots.assign(slots, {nullptr, 0, 0});
    }
    LR_PLACE place = lr_place_start(p);  // note [exact positions]
    const LR_POS& end = place.end;      // where the next character after the last string stands
    std::vector<const LR_PT*> waiting;
    LR_PT* pt = root;
    for (;;) {
      if (lr_pt_text(pt) != nullptr) {
        LR_POS begin = lr_place_string(&place, pt);
        for (const LR_PT* w : waiting) put(w, begin.line, begin.column);
        waiting.clear();
        put(pt, begin.line, begin.column);
      } else {
        waiting.push_back(pt);
      }
      if (LR_PT* first = lr_pt_first(pt)) {
        pt = first;
        continue;
      }
      // Leave the node and every ancestor whose last child it closes.
      for (;;) {
        if (!waiting.empty() && waiting.back() == pt) {
          put(pt, end.line, end.column);
          waiting.pop_back();
        }
        if (pt == root) return;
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

// The error procedure of a Tree's parse: records the failure as lr_bp_error does and fills the
// expected symbols, but writes no report.
void tavo__failed(LR_BPT* bpt) {
  LR_P* p = bpt->bp->lp;
  if (p == nullptr) return;
  p->error_state = bpt->S;
  ++p->errors;
  p->error_text = bpt->c;
  lr_expected(p);
}

void tavo__describe_error(TreeData* d) {
  const LR_P* p = d->p;
  ParseError& e = d->error;
  const char* at = p->error_text != nullptr ? p->error_text : p->text;
  e.offset = static_cast<size_t>(at - p->text);
  const LR_POS q = lr_pos_after(LR_POS{1, 1}, p->text, at);
  e.line = q.line;
  e.column = q.column;
  LR2_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&p->EXPECTED, &nt); q != nullptr; q = x_tree_do_next(q, &nt)) {
    e.expected.emplace_back(nt->name);
  }
  if (p->next != nullptr) e.characters = p->next;
  if (p->fault != nullptr) e.fault = p->fault;
}

std::shared_ptr<LR2> tavo__share(LR2* t) { return std::shared_ptr<LR2>(t, lr2_free); }

// "Line 12  : 0013 text" or "Global   : 0101 text"; other lines are headers, or continue the
// message before them.
void tavo__add_message(std::vector<Message>* out, std::string_view line) {
  int32_t where = -1;
  std::string_view rest;
  if (line.substr(0, 5) == "Line ") {
    size_t colon = line.find(": ");
    if (colon != std::string_view::npos) {
      where = std::atoi(std::string(line.substr(5, colon - 5)).c_str());
      rest = line.substr(colon + 2);
    }
  } else if (line.substr(0, 11) == "Global   : ") {
    where = 0;
    rest = line.substr(11);
  }
  bool numbered = where >= 0 && rest.size() >= 5 && rest[4] == ' ';
  for (size_t i = 0; numbered && i < 4; ++i) numbered = rest[i] >= '0' && rest[i] <= '9';
  if (numbered) {
    out->push_back(
        {std::atoi(std::string(rest.substr(0, 4)).c_str()), where, std::string(rest.substr(5))});
  } else if (!out->empty() && !line.empty()) {
    out->back().text.append("\n").append(line);
  }
}

std::vector<Message> tavo__messages(LR* lr) {
  std::vector<Message> out;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  if (f == nullptr) throw std::bad_alloc();
  lr_print_messages(lr, f);
  std::fclose(f);
  std::string_view all(buffer, size);
  while (!all.empty()) {
    size_t end = all.find('\n');
    std::string_view line = all.substr(0, end);
    tavo__add_message(&out, line);
    all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
  }
  std::free(buffer);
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

}  // namespace

// --- Table ---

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
  LR2* t = nullptr;
  const char* reason = nullptr;
  int32_t rc = lr2_open(&t, path.c_str(), &reason);
  if (rc == LR2_CANNOT_OPEN) return tavo__failure(Failure::cannot_open, path + ": cannot be read");
  if (rc != LR2_OK) {
    return tavo__failure(Failure::invalid_table, path + ": not a valid compiled grammar: " +
                                                     (reason != nullptr ? reason : "unreadable"));
  }
  Result r;
  r.table = Table(tavo__share(t));
  return r;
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
  r.table = Table(tavo__share(t));
  return r;
}

Tree Table::parse(std::string_view text) const {
  std::unique_ptr<TreeData> d(new (std::nothrow) TreeData());
  if (d == nullptr) return Tree(nullptr);  // a tree without data: error() says out of memory
  d->table = table_;
  LR_BP* bp = nullptr;
  M_CALL call;  // note [one out-of-memory path]
  try {
    d->text.reset(new char[text.size() + 1]);
    d->length = text.size();
    if (!text.empty()) std::memcpy(d->text.get(), text.data(), text.size());
    d->text[text.size()] = '\0';
    // The stepping interface with an error procedure of its own: the engine's whole parse
    // would write the error report of a failed parse.
    bp = lr_bp_create(table_.get());
    bp->bpt_err->cmd = tavo__failed;
    LR_BPT* b = lr_bp_start(bp, d->text.get(), d->length);
    while (!b->iseof && !b->iserr) b = lr_bp_next(b);
    d->p = bp->lp;
    bp->lp = nullptr;
    m_free_area(bp);  // the record's block only: the table stays with its owners
    bp = nullptr;
    if (d->p->errors != 0) tavo__describe_error(d.get());
    call.keep();
  } catch (const std::bad_alloc&) {
    // The parse and its threads end here; the call returns whatever else it had obtained.
    if (bp != nullptr) {
      lr_parse_free(bp->lp);
      m_free_area(bp);
    }
    lr_parse_free(d->p);
    d->p = nullptr;
    d->text.reset();
    d->length = 0;
    d->error = ParseError{};
    d->error.out_of_memory = true;
    d->error.fault = tavo__over_budget;
  }
  return Tree(std::move(d));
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

// --- Tree ---

Tree::Tree(std::unique_ptr<detail::TreeData> data) noexcept : data_(std::move(data)) {}
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;
Tree::~Tree() = default;

bool Tree::ok() const noexcept {
  return data_ != nullptr && data_->p != nullptr && data_->p->errors == 0;
}

Node Tree::root() const noexcept { return ok() ? Node(data_.get(), data_->p->parse_tree) : Node(); }

Preorder Tree::nodes() const noexcept { return root().preorder(); }

size_t Tree::size() const noexcept {
  return data_ != nullptr && data_->p != nullptr ? static_cast<size_t>(data_->p->pts) : 0;
}

std::string_view Tree::text() const noexcept {
  return data_ != nullptr && data_->text != nullptr
             ? std::string_view(data_->text.get(), data_->length)
             : "";
}

const ParseError& Tree::error() const noexcept {
  // Only a parse that could not even get its record, or a moved-from tree, has no data.
  static const ParseError refused = [] {
    ParseError e;
    e.out_of_memory = true;
    e.fault = tavo__over_budget;
    return e;
  }();
  return data_ != nullptr ? data_->error : refused;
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

std::string_view Node::name() const noexcept {
  const char* k = pt_ != nullptr ? lr_pt_name(pt_) : nullptr;
  return k != nullptr ? k : "";
}

std::string_view Node::symbol() const noexcept {
  const LR2_RC* rc = pt_ != nullptr ? lr_pt_rc(pt_) : nullptr;
  return rc != nullptr && rc->nt != nullptr ? rc->nt->name : "";
}

int32_t Node::symbol_id() const noexcept {
  const LR2_RC* rc = pt_ != nullptr ? lr_pt_rc(pt_) : nullptr;
  return rc != nullptr && rc->nt != nullptr ? rc->nt->nts : -1;
}

std::string_view Node::text() const noexcept {
  const char* t = pt_ != nullptr ? lr_pt_text(pt_) : nullptr;
  return t != nullptr ? t : "";
}

bool Node::is_string() const noexcept { return pt_ != nullptr && lr_pt_text(pt_) != nullptr; }

bool Node::ignored() const noexcept {
  const LR2_RC* rc = pt_ != nullptr ? lr_pt_rc(pt_) : nullptr;
  return rc == nullptr || rc->ignore;
}

Position Node::position() const {
  Position q;
  if (pt_ != nullptr) (void)tree_->find(pt_, &q.line, &q.column);
  return q;
}

int64_t Node::line() const { return position().line; }

int64_t Node::column() const { return position().column; }

Node Node::parent() const noexcept {
  if (pt_ == nullptr || pt_ == tree_->p->parse_tree) return Node();
  return Node(tree_, lr_pt_parent(pt_));
}

Node Node::first_child() const noexcept {
  return pt_ != nullptr ? Node(tree_, lr_pt_first(pt_)) : Node();
}

Node Node::next_sibling() const noexcept {
  if (pt_ == nullptr || pt_ == tree_->p->parse_tree) return Node();
  LR_PT* n = lr_pt_next(pt_);
  return n != nullptr ? Node(tree_, n) : Node();
}

// --- Ranges ---

Node Children::iterator::operator*() const noexcept { return Node(tree_, pt_); }

Children::iterator& Children::iterator::operator++() noexcept {
  pt_ = lr_pt_next(pt_);
  return *this;
}

Children::iterator Children::begin() const noexcept {
  return iterator(tree_, parent_ != nullptr ? lr_pt_first(parent_) : nullptr);
}

Node Preorder::iterator::operator*() const noexcept { return Node(tree_, pt_); }

// Down to the first child, else on to the next sibling of the nearest node up to the start
// node that has one. The climb asks only last children for their parent, which costs no walk
// over siblings.
Preorder::iterator& Preorder::iterator::operator++() noexcept {
  if (LR_PT* first = lr_pt_first(pt_)) {
    pt_ = first;
    ++depth_;
    return *this;
  }
  while (pt_ != top_) {
    if (LR_PT* next = lr_pt_next(pt_)) {
      pt_ = next;
      return *this;
    }
    pt_ = lr_pt_up(pt_);  // the last child: its sibling word holds the parent
    --depth_;
  }
  pt_ = nullptr;
  return *this;
}

}  // namespace tavo
