// Helpers for the reader's tests: an owning handle for a read and a compact dump of its tree.
#pragma once

#include <string>
#include <vector>

#include "void/void.h"

namespace tavo::void_test {

// Owns one read; releases it at the end of the scope.
struct Read {
  VOID_PARSE* V;
  explicit Read(const char* text) : V(void_parse(text)) {}
  explicit Read(const std::string& text) : V(void_parse(text.c_str())) {}
  ~Read() { void_free(V); }
  Read(const Read&) = delete;
  Read& operator=(const Read&) = delete;
  VOID_ITEM* top() const { return V->top; }
  const VOID_ERRORS& errors() const { return V->errors; }
};

inline std::vector<VOID_ITEM*> children(const VOID_ITEM* v) {
  std::vector<VOID_ITEM*> r;
  for (VOID_ITEM* w : x_list_items<VOID_ITEM>(&v->ITEM)) r.push_back(w);
  return r;
}

// The items under `v` as "<key>" each, children in "(...)", siblings separated by one blank;
// with `lines`, each key is followed by "@" and its line number. For small trees only.
inline std::string dump(const VOID_ITEM* v, bool lines = false) {
  std::string r;
  for (VOID_ITEM* w : x_list_items<VOID_ITEM>(&v->ITEM)) {
    if (!r.empty()) r += ' ';
    r += '<';
    r += w->k;
    r += '>';
    if (lines) r += "@" + std::to_string(w->line_number);
    if (w->ITEM.f) r += "(" + dump(w, lines) + ")";
  }
  return r;
}

}  // namespace tavo::void_test
