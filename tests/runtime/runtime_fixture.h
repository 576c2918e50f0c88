// Helpers of the parse runtime tests: a scratch directory that is the current directory while a
// test runs (default report names land there), grammars compiled into loaded tables, parses
// that free themselves, file reading and the golden reports of tests/runtime/golden/.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "runtime/lr_bp.h"
#include "runtime/lr_parse.h"
#include "test_files.h"
#include "test_grammars.h"

namespace rt_test {

using ScratchDir = test_files::WorkDir;
using test_files::write_file;

// A missing file reads as a marker naming it, so that no report compares equal to a missing one.
inline std::string read_file(const std::string& path) {
  return test_files::read_file_or_marker(path);
}

inline bool file_exists(const std::string& path) { return test_files::exists(path); }

// The path of the golden report `name` under tests/runtime/golden/ of the source tree.
inline std::string golden_path(const std::string& name) {
  return std::string(TAVO_SOURCE_DIR) + "/tests/runtime/golden/" + name;
}

// Whether `got` is the golden report `name` byte for byte; a difference names the first byte
// and line that differ and shows both. With TAVO_UPDATE_GOLDEN=1 in the environment the file is
// written with `got` instead (review the change with git diff before committing it).
inline testing::AssertionResult matches_golden(const std::string& name, const std::string& got) {
  const std::string path = golden_path(name);
  const char* update = std::getenv("TAVO_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    write_file(path, got);
    return testing::AssertionSuccess() << "wrote " << path;
  }
  const std::string want = read_file(path);
  if (got == want) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const long line = 1 + std::count(got.begin(), got.begin() + static_cast<long>(at), '\n');
  return testing::AssertionFailure()
         << "differs from " << path << " at byte " << at << " (line " << line << ")\n--- got:\n"
         << got << "\n--- golden:\n"
         << want;
}

struct TableFree {
  void operator()(tavo::LR2* t) const { tavo::lr2_free(t); }
};
using TablePtr = std::unique_ptr<tavo::LR2, TableFree>;

struct ParseFree {
  void operator()(tavo::LR_P* p) const { tavo::lr_parse_free(p); }
};
using ParsePtr = std::unique_ptr<tavo::LR_P, ParseFree>;

// Compiles the grammar `text` (its table lands in the current directory) and loads the table;
// null when the compile has severe errors or the table does not load.
inline TablePtr compile(const std::string& text, std::string* table_file = nullptr) {
  std::vector<char> g(text.begin(), text.end());
  g.push_back('\0');
  tavo::LR* lr = nullptr;
  tavo::lr_open("G", g.data(), &lr);
  if (lr == nullptr) return nullptr;
  tavo::LR2* t = nullptr;
  std::string save = lr->save_file ? lr->save_file : "";
  bool ok = lr->errors.severe == 0 && tavo::lr2_open(&t, save.c_str()) == tavo::LR2_OK;
  tavo::lr_free(lr);
  if (table_file != nullptr) *table_file = save;
  return ok ? TablePtr(t) : nullptr;
}

// The grammar of the state expansion example: S = A B, A = x, B = y.
inline const char* kExampleGrammar = "LR (NAME (EX) RULES (S (A B) A ('x') B ('y')))";

// Sums of decimal numbers (the sample grammar of the project).
inline const std::string kSumsGrammar = test_grammars::sums(test_grammars::kSumsDescribe);

// Items of two kinds: WORD, a string of the letters a b c from the primary table, and ANY, one
// letter of a b c x y z from the secondary table.
inline const char* kSecondaryGrammar =
    "LR (NAME (PS) RULES (S (ITEM (REPEAT)) ITEM 'word' (WORD) 'other' (ANY (SECONDARY))"
    " WORD (LETTER (REPEAT)) LETTER ('abc' (CHOICE)) ANY ('abcxyz' (CHOICE)))"
    " STRING (WORD))";

// Parses `text` (all `length` bytes) with reports in the current directory; after a success
// the node vector and the string tree are built too.
inline ParsePtr parse(tavo::LR2* t, const std::string& text) {
  tavo::LR_P* p = nullptr;
  tavo::lr_parse_open_n(&p, t, text.data(), text.size(), nullptr, tavo::LR_STACK_SIZE);
  if (p->errors == 0) {
    (void)tavo::lr_linearize_tree(p);
    tavo::lr_parse_strings(p);
  }
  return ParsePtr(p);
}

// The tree drawing of a node as the parse report draws it.
inline std::string draw(tavo::LR_P* p, tavo::LR_PT* pt) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = ::open_memstream(&buf, &size);
  tavo::lr_print_parse_tree(p, pt, f);
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

// The tokens below a node as lr_print_terminals writes them.
inline std::string terminals(tavo::LR_PT* pt) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = ::open_memstream(&buf, &size);
  tavo::lr_print_terminals(pt, f);
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

// Box bytes and tree lines written from the drawing rules: `prefix` holds the branch columns
// (B = vertical, T = tee, L = corner, - = horizontal, ' ' = blank), then the name; a string
// node's leader runs from the name to the text column, where its text follows.
inline std::string line(const std::string& prefix, const std::string& name, int depth,
                        const std::string& text = "", bool string_node = false) {
  int K = 10 * (2 * depth / 10) + 36;
  std::string s;
  for (char ch : prefix) {
    switch (ch) {
      case 'B':
        s += '\xB3';
        break;
      case 'T':
        s += '\xC3';
        break;
      case 'L':
        s += '\xC0';
        break;
      case '-':
        s += '\xC4';
        break;
      default:
        s += ch;
        break;
    }
  }
  s += name;
  while (static_cast<int>(s.size()) < K) s += string_node ? '\xC4' : ' ';
  s.resize(K);
  return s + text + "\n";
}

}  // namespace rt_test
