// The C++ interface of the TAVO library: a parse table (loaded from its ".LRS" file or compiled
// from a grammar in memory), the parse of a text into a tree that owns it, and cheap views of
// the tree's nodes with their line and column. See docs/library.md.
//
//   auto r = tavo::Table::load("JSON.LRS");
//   if (!r) { std::fprintf(stderr, "%s\n", r.error.c_str()); return 1; }
//   tavo::Tree tree = r.table->parse(text);
//   if (!tree.ok()) { auto& e = tree.error(); ... e.line, e.column, e.expected ... }
//   for (tavo::Node n : tree.nodes()) { ... n.name(), n.text(), n.line(), n.column() ... }
//
// Ownership. A Table shares one read-only compact table between its copies and every Tree
// parsed with it: the table lives until the last of them is gone. A Tree owns its parse (the
// nodes, the interned strings, a copy of the text unless it was parsed in place) and releases
// it in its destructor. A Node is a view (two pointers) that is valid while its Tree lives.
//
// Threads. Table::parse may be called by any number of threads at once on one Table (or on
// copies of it). A Tree may be read by several threads at once; the positions are computed once
// for the whole tree on the first request, under a once flag.
//
// Failures are results, not exceptions: Table::load and Table::compile return a Result that
// holds the table or the reason why not; a failed parse is a Tree with ok() false and an
// error(). Refused memory is such a result too (Failure::out_of_memory,
// ParseError::out_of_memory): whatever the call had obtained is returned, the process goes on,
// and the process's new handler is never changed (note [one out-of-memory path] in
// support/m.h). Nothing here throws except std::bad_alloc when the C++ side outside those calls
// cannot get memory (the Tree record itself, the position table, the strings of a result), and
// std::bad_optional_access from Result::table.value() on a failed result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The node record and its accessors, which the node views below read inline.
#include "runtime/lr_parse.h"

namespace tavo {

namespace detail {
// The part of a tree's data that the inline views read (TreeData in tavo/tavo.cc is one).
struct TreeView {
  // Whether a node of the tree can collapse: its table has a component with the collapse bit
  // (every node's component is a copy of one of the table's). Without one the views never test
  // a node for lr_pt_collapses.
  bool collapses = false;
};
struct TreeData;

// note [shown nodes]: the views show every node but the collapsing ones (lr_pt_collapses,
// note [collapse] in table/lr2_codec.h), each replaced by the node shown in its place below it;
// a table without COLLAPSE shows every node. The node shown in the place of `pt` (null for
// null).
inline LR_PT* shown(const TreeView* tree, LR_PT* pt) noexcept {
  return tree->collapses ? lr_pt_shown(pt) : pt;
}
// The next node shown beside `pt` (a node shown) below the same shown parent: the next sibling
// of `pt`, else of the collapsing nodes that `pt` stands in for; null when there is none. The
// climb ends at the root at the latest, which has no sibling and no parent.
inline LR_PT* next_shown(const TreeView* tree, const LR_PT* pt) noexcept {
  if (!tree->collapses) return lr_pt_next(pt);
  for (;;) {
    if (LR_PT* next = lr_pt_next(pt)) return lr_pt_shown(next);
    const LR_PT* up = lr_pt_up(pt);
    if (up == nullptr || !lr_pt_collapses(up)) return nullptr;
    pt = up;
  }
}
}  // namespace detail

class Node;
class Tree;
class Stepping;
struct LR_BP;   // the C-level stepping record (runtime/lr_bp.h)
struct LR_BPT;  // one of its break points

// One message of a compile, as its line in the listing reads: "Line 12  : 0013 Undefined non
// terminal 'X'" is number 13, line 12 and the text "Undefined non terminal 'X'".
struct Message {
  int32_t number = 0;  // 1 to 36 severe (1 to 3 from the grammar's notation), 101 to 112 not
  int32_t line = 0;    // the grammar line it names, from 1; 0 for a global message
  std::string text;    // the message text (a message of several lines keeps its line feeds)
  bool severe() const noexcept { return number < 100; }
};

// A place in a text: line and column, both from 1.
struct Position {
  int64_t line = 0;
  int64_t column = 0;
};

// Why a table could not be had.
enum class Failure {
  none,            // the table is there
  cannot_open,     // the table file cannot be opened or read
  invalid_table,   // the file is not a valid compiled grammar
  invalid_input,   // the grammar or the file name holds a NUL byte
  grammar_errors,  // the grammar has severe messages (or its table could not be saved)
  out_of_memory,   // the memory budget (m_set_limit) or the system refused memory on the way
};

// How Table::compile works.
struct CompileOptions {
  // The grammar's name when it has no NAME section (a file name's base name, for instance).
  std::string name = "GRAMMAR";
  // false: nothing is written. true: the compile writes what the grammar asks for, as the
  // program does (the table ".LRS", the listing with PRINT or on severe errors, the C files
  // with STRUCT and CODE), named after the grammar in its PATH or the current directory.
  bool write_files = false;
};

// How Table::parse works.
struct ParseOptions {
  // Errors reported at most: after each error but the last the parse skips what does not fit
  // and goes on (docs/library.md, "Errors"); 1 stops at the first, as without options; 0 has
  // no limit.
  int64_t max_errors = 1;
};

// Where and why a parse stopped.
struct ParseError {
  int64_t line = 0;    // line of the stop position, from 1 (line feeds before it + 1)
  int64_t column = 0;  // column, from 1: bytes since the last line feed before it + 1
  size_t offset = 0;   // byte offset of the stop position in the text (the text's length
                       // when the parse stopped at its end)
  // The non terminals that could have come next, in byte order of their names; empty when
  // only the end of the text could have come.
  std::vector<std::string_view> expected;
  std::string_view characters;  // the characters that could have come next, ascending
  std::string_view fault;       // what stopped a parse on a faulty table, or "over the memory
                                // budget"; empty otherwise
  // The parse was refused memory (the budget of m_set_limit or the system's): the tree holds
  // nothing else, line and column are 0.
  bool out_of_memory = false;
  // With a WORDS section: the keyword that stands where a name was expected (a reserved word
  // used as a name, as in `if = 1`); empty otherwise. `name` is then the non terminal of names.
  std::string_view keyword;
  std::string_view name;

  // The error as the grammar's author would read it (see docs/library.md, "Errors"):
  // `place` is the character that does not fit, after the white space and comments the parse
  // skipped before it (`place_offset` its byte offset), `items` what could have come there,
  // named as the one-line message names them ("a number", "','", "'0'-'9'", "end of text"),
  // `found` what stands there ("'\"'", "'\\n'", "end of text") and `found_char` its byte (-1
  // at the end of the text).
  Position place;
  size_t place_offset = 0;
  std::vector<std::string> items;
  std::string found;
  int32_t found_char = -1;
  // Where an unfinished string or comment began, when the text ends inside one; line 0 when
  // not. `began_what` is "string" or "comment".
  Position began;
  std::string began_what;

  // "LINE:COLUMN: error: expected A, B or C, found X", with "FILE:" in front when `file` is
  // given; at most eight items are named, then "or one of N more". Empty after a successful
  // parse.
  std::string message(std::string_view file = {}) const;
  // "LINE:COLUMN: note: the string began here" (with "FILE:" in front when given), or an empty
  // text when the text does not end inside a string or a comment.
  std::string note(std::string_view file = {}) const;
};

// Pre-order over a subtree: the node itself, then each child's subtree in text order. The
// iterator keeps the depth of the node it stands on (0 for the node the range starts from).
class Preorder {
 public:
  class iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Node;
    using reference = Node;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    Node operator*() const noexcept;
    // Down to the first child, else on to the next sibling of the nearest node up to the start
    // node that has one. The climb asks only last children for their parent, which costs no
    // walk over siblings. Collapsing nodes are passed over (note [shown nodes]): going down and
    // along, to the node shown in their place; going up, a collapsing node stands at the depth
    // of the node it stands in for, so only the others count a level.
    iterator& operator++() noexcept {
      if (LR_PT* first = lr_pt_first(pt_)) {
        pt_ = detail::shown(tree_, first);
        ++depth_;
        return *this;
      }
      while (pt_ != top_) {
        if (LR_PT* next = lr_pt_next(pt_)) {
          pt_ = detail::shown(tree_, next);
          return *this;
        }
        pt_ = lr_pt_up(pt_);  // the last child: its sibling word holds the parent
        if (!tree_->collapses || !lr_pt_collapses(pt_)) --depth_;
      }
      pt_ = nullptr;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& o) const noexcept { return pt_ == o.pt_; }
    int64_t depth() const noexcept { return depth_; }  // levels below the range's start node

   private:
    friend class Preorder;
    iterator(const detail::TreeView* tree, LR_PT* top, LR_PT* pt) noexcept
        : tree_(tree), top_(top), pt_(pt) {}
    const detail::TreeView* tree_ = nullptr;
    LR_PT* top_ = nullptr;  // the start node
    LR_PT* pt_ = nullptr;   // the current node; null at the end
    int64_t depth_ = 0;
  };

  iterator begin() const noexcept { return iterator(tree_, top_, top_); }
  iterator end() const noexcept { return iterator(tree_, top_, nullptr); }

 private:
  friend class Node;
  friend class Tree;
  Preorder(const detail::TreeView* tree, LR_PT* top) noexcept : tree_(tree), top_(top) {}
  const detail::TreeView* tree_ = nullptr;
  LR_PT* top_ = nullptr;
};

// The children of a node in text order.
class Children {
 public:
  class iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Node;
    using reference = Node;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    Node operator*() const noexcept;
    // The iterator stands on a child of the parent in the tree itself and shows the node
    // shown in its place (note [shown nodes]): each child shown stands in the place of one
    // such child, so a step is the sibling link alone.
    iterator& operator++() noexcept {
      pt_ = lr_pt_next(pt_);
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& o) const noexcept { return pt_ == o.pt_; }

   private:
    friend class Children;
    iterator(const detail::TreeView* tree, LR_PT* pt) noexcept : tree_(tree), pt_(pt) {}
    const detail::TreeView* tree_ = nullptr;
    LR_PT* pt_ = nullptr;  // a child of the parent in the tree itself; null at the end
  };

  iterator begin() const noexcept {
    return iterator(tree_, parent_ != nullptr ? lr_pt_first(parent_) : nullptr);
  }
  iterator end() const noexcept { return iterator(tree_, nullptr); }
  bool empty() const noexcept { return begin() == end(); }

 private:
  friend class Node;
  Children(const detail::TreeView* tree, LR_PT* parent) noexcept : tree_(tree), parent_(parent) {}
  const detail::TreeView* tree_ = nullptr;
  LR_PT* parent_ = nullptr;
};

// A view of one node of a Tree: two pointers, cheap to copy, valid while the Tree lives. A
// default-made Node is null (false); its accessors then give empty names, -1, 0 and null views.
// With a grammar's COLLAPSE section the views (root, children, siblings, parent, pre-order)
// pass over the nodes of the named non terminals that have a single child, showing that child
// in their place (docs/library.md, "Collapsed nodes"); raw() and the C-level functions still
// reach every node.
class Node {
 public:
  Node() = default;
  explicit operator bool() const noexcept { return pt_ != nullptr; }
  bool operator==(const Node& o) const noexcept { return pt_ == o.pt_; }

  // The node's name: the rule that was reduced (a rule is named after its non terminal unless
  // the grammar names it); for the list node of a repetition, the non terminal's name.
  std::string_view name() const noexcept {
    return pt_ != nullptr ? std::string_view(lr_pt_name(pt_) ? lr_pt_name(pt_) : "",
                                             lr_pt_name_size(pt_))
                          : std::string_view("");
  }
  // The node's non terminal.
  std::string_view symbol() const noexcept;
  // The non terminal's number (its index in byte order of the names, as the generated
  // {G}_{X}_n); -1 for a null node.
  int32_t symbol_id() const noexcept {
    const LR2_RC* rc = pt_ != nullptr ? lr_pt_rc(pt_) : nullptr;
    return rc != nullptr && rc->nt != nullptr ? rc->nt->nts : -1;
  }
  // A string node's matched characters; empty for every other node.
  std::string_view text() const noexcept {
    const char* t = pt_ != nullptr ? lr_pt_text(pt_) : nullptr;
    return t != nullptr ? std::string_view(t, lr_pt_text_size(pt_)) : std::string_view("");
  }
  bool is_string() const noexcept { return pt_ != nullptr && lr_pt_text(pt_) != nullptr; }
  // True when the grammar ignores the node's non terminal (reports do not show it).
  bool ignored() const noexcept {
    const LR2_RC* rc = pt_ != nullptr ? lr_pt_rc(pt_) : nullptr;
    return rc == nullptr || rc->ignore;
  }
  // True for an error node of a parse that recovered: a string node named "error" without a
  // non terminal, whose text is the text skipped there (empty when nothing was skipped).
  bool is_error() const noexcept;

  // Line and column of the node's first character, both from 1 (see docs/library.md,
  // "Positions"); a node without any string below it stands where the next string of the text
  // begins, or at the end of the text when none follows. The first call on a Tree computes the
  // spans of all its nodes.
  int64_t line() const;
  int64_t column() const;
  Position position() const;  // both at the cost of one
  // The node's span: the byte offset where its text begins (the place line() and column()
  // name), and the place after its last byte: the end of its last string, or the node's own
  // place when it has none. Lines and columns are counted as line() and column() count them.
  size_t offset() const;
  size_t end_offset() const;
  int64_t end_line() const;
  int64_t end_column() const;

  // The parent, or a null Node for the root. Costs a walk over the node's later siblings.
  Node parent() const noexcept;
  Node first_child() const noexcept {
    return pt_ != nullptr ? Node(tree_, detail::shown(tree_, lr_pt_first(pt_))) : Node();
  }
  Node next_sibling() const noexcept {
    return pt_ != nullptr ? Node(tree_, detail::next_shown(tree_, pt_)) : Node();
  }
  Children children() const noexcept { return Children(tree_, pt_); }
  // The subtree of this node in pre-order, this node first.
  Preorder preorder() const noexcept { return Preorder(tree_, pt_); }

  // The C-level node, for the reports, the stepping interface and the generated load
  // procedures (runtime/lr_parse.h).
  LR_PT* raw() const noexcept { return pt_; }

 private:
  friend class Tree;
  friend class Children;
  friend class Preorder;
  Node(const detail::TreeView* tree, LR_PT* pt) noexcept : tree_(tree), pt_(pt) {}
  const detail::TreeView* tree_ = nullptr;
  LR_PT* pt_ = nullptr;
};

inline Node Children::iterator::operator*() const noexcept {
  return Node(tree_, detail::shown(tree_, pt_));
}
inline Node Preorder::iterator::operator*() const noexcept { return Node(tree_, pt_); }

// The parse of one text: the tree after a successful parse, else where and why it stopped.
class Tree {
 public:
  // A moved-from Tree holds nothing: not ok(), and its error() is that of a refused parse.
  Tree(Tree&&) noexcept;
  Tree& operator=(Tree&&) noexcept;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree();

  // True when the text was parsed without an error.
  bool ok() const noexcept;
  // The root after a successful parse, or after a parse that recovered from each of its
  // errors (then with error nodes); a null Node otherwise.
  Node root() const noexcept;
  // Every node in pre-order, the root first (empty when there is no root).
  Preorder nodes() const noexcept;
  // The nodes made by the parse (after a success: the nodes of the tree, the collapsed ones
  // included).
  size_t size() const noexcept;
  // The text parsed: the tree's own copy (parse, parse_file) or the caller's string
  // (parse_in_place).
  std::string_view text() const noexcept;
  // Where and why the parse stopped; all zero and empty after a successful parse. With
  // ParseOptions::max_errors other than 1: the first error.
  const ParseError& error() const noexcept;
  // Every error reported, in the order of the text (empty after a successful parse).
  const std::vector<ParseError>& errors() const noexcept;

  // Writes the report the program writes to `path`: the parse report (".PRS" format) after a
  // success, the error report (".ERR" format) after a failure. The file is replaced as a whole.
  // Result: true when written.
  bool write_report(const std::string& path);

  // The C-level parse record (runtime/lr_parse.h).
  LR_P* raw() const noexcept;

 private:
  friend class Table;
  explicit Tree(std::unique_ptr<detail::TreeData> data) noexcept;
  std::unique_ptr<detail::TreeData> data_;
};

// A compact parse table. Copies share the same table; every member is const and may be used by
// several threads at once.
class Table {
 public:
  struct Result;

  // Loads a table file written by a compile (".LRS"). Nothing else is read or written.
  static Result load(const std::string& path);
  // Compiles a grammar text (lines that begin with "*" are comments; a carriage return before
  // a line feed is dropped, as when the program reads a grammar file). Without
  // `options.write_files` nothing is written; the messages are in the result either way.
  static Result compile(std::string_view grammar, const CompileOptions& options = {});
  // Builds a table from an image that image() gave (checked as load checks a table file), so
  // that another process, given the bytes, parses with the same table.
  static Result from_image(std::string_view image);

  // Parses `text` (any bytes; a NUL byte is an ordinary character on which the parse fails).
  // The Tree keeps a copy of the text. Writes no file. Thread-safe.
  Tree parse(std::string_view text) const;
  // The same with options: with `max_errors` other than 1 the parse recovers after an error
  // and reports the further ones.
  Tree parse(std::string_view text, const ParseOptions& options) const;
  // Parses the caller's string where it stands, without a copy: the Tree, its Nodes and every
  // view taken from them read the string's bytes, so the string must outlive the Tree and must
  // not be changed (nor assigned, appended to or moved from) while the Tree lives. (A string,
  // because the engine reads the NUL after the text.)
  Tree parse_in_place(const std::string& text) const;
  Tree parse_in_place(std::string&&) const = delete;  // a temporary would not outlive the Tree
  // Reads the file at `path` into the Tree and parses it, without a further copy: the text is
  // read as the program reads a text file (a carriage return before a line feed is dropped).
  // No value when the file cannot be opened or read, or when the name holds a NUL
  // byte. Thread-safe.
  std::optional<Tree> parse_file(const std::string& path) const;
  // A parse of `text` (kept in the Stepping) that stops where the caller asks: see Stepping.
  // Writes no file.
  Stepping step(std::string text) const;

  std::string_view name() const noexcept;   // the grammar's name
  std::string_view title() const noexcept;  // its title; empty when it has none
  // The non terminals: their number and, by number, their names (byte order).
  int32_t symbols() const noexcept;
  std::string_view symbol(int32_t id) const noexcept;  // empty for a number out of range

  // The table's image: the bytes of its table file from offset 64 on (the records that
  // load reads), kept beside the table by load, compile and from_image.
  std::string_view image() const noexcept { return image_ ? std::string_view(*image_) : ""; }

  // The C-level table (table/lr2.h), e.g. for the stepping interface (runtime/lr_bp.h). Do not
  // free it, and do not use lr_bp_free on a stepping record made for it (lr_bp_release).
  LR2* raw() const noexcept { return table_.get(); }

 private:
  static Result build_from_image(std::string_view image, const char** reason);  // or empty
  Table(std::shared_ptr<LR2> table, std::shared_ptr<const std::string> image) noexcept;
  // load and compile inside their memory call (tavo/tavo.cc)
  static Result load_in_call(const std::string& path);
  static Result compile_in_call(std::string_view grammar, const CompileOptions& options);
  std::shared_ptr<LR2> table_;
  std::shared_ptr<const std::string> image_;
  bool collapses_ = false;  // a node of the table's parses can collapse (detail::TreeView)
};

// A parse that stands still at break points: after every node of the non terminals chosen with
// stop_at, at the end of the text and at a failure. Made by Table::step, it keeps its table and
// its text; the destructor releases its parse (the C-level record, runtime/lr_bp.h, with
// lr_bp_release). Move-only; one thread at a time.
//
//   tavo::Stepping s = table.step("12+3;");
//   s.stop_at("NUMBER");
//   while (s.next() == tavo::Stepping::Stop::node) use(s.name(), s.text(), s.offset());
class Stepping {
 public:
  enum class Stop { node, end, error };

  Stepping(Stepping&& o) noexcept;
  Stepping& operator=(Stepping&& o) noexcept;
  Stepping(const Stepping&) = delete;
  Stepping& operator=(const Stepping&) = delete;
  ~Stepping();

  // Stops the parse after every node of the non terminal `symbol` from now on; false when the
  // grammar has no such non terminal (a string part never stops: it makes no node).
  bool stop_at(std::string_view symbol);
  // Starts the parse (the first call) or resumes it, and runs it to the next stop: `node` after
  // a node of a chosen non terminal, `end` when the text was accepted, `error` when it was not.
  // After `end` or `error` it returns the same again.
  Stop next();

  // At a `node` stop, the node just made: its name and non terminal as Node::name() and
  // Node::symbol() give them, and a string node's text; empty at other stops. Its place in
  // the tree is not final until the parse ends, so no Node is handed out.
  std::string_view name() const noexcept;
  std::string_view symbol() const noexcept;
  std::string_view text() const noexcept;
  // The byte offset in the text where the parse stands (at `error`: where it failed).
  size_t offset() const noexcept;

  // The C-level node just made (null at other stops) and the stepping record.
  LR_PT* raw_node() const noexcept;
  LR_BP* raw() const noexcept { return bp_; }

 private:
  friend class Table;
  Stepping(std::shared_ptr<LR2> table, std::string text);
  std::shared_ptr<LR2> table_;         // the record's table stays alive while it is used
  std::unique_ptr<std::string> text_;  // not copied by the engine: its place must not move
  LR_BP* bp_ = nullptr;
  LR_BPT* at_ = nullptr;               // the last stop; null before the first next()
};

// The result of Table::load and Table::compile: the table, or the failure and its reason.
struct Table::Result {
  std::optional<Table> table;       // set on success
  Failure failure = Failure::none;  // none on success
  std::string error;                // why not: a sentence naming the file or the first severe
                                    // message; empty on success
  std::vector<Message> messages;    // the compile's messages in listing order (empty for load)
  explicit operator bool() const noexcept { return table.has_value(); }
};

}  // namespace tavo
