// Output file names of a compile and of a parse (table/lr_files.h). They belong to the table
// layer so that a program that only loads tables and parses links no part of the compile.
#include "table/lr_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavo {

namespace {

// Concatenates up to three texts into the area.
char* lr__concat(M* m, const char* a, const char* b, const char* c) {
  size_t la = std::strlen(a), lb = std::strlen(b), lc = std::strlen(c);
  char* o = static_cast<char*>(m_alloc(m, static_cast<int64_t>(la + lb + lc + 1)));
  std::memcpy(o, a, la);
  std::memcpy(o + la, b, lb);
  std::memcpy(o + la + lb, c, lc);
  o[la + lb + lc] = '\0';
  return o;
}

}  // namespace

char* lr_file_path(const char* i, char** o, M* m) {
  if (i != nullptr) {
    *o = lr__concat(m, i, "/", "");
  } else {
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr && errno == ENOMEM) m_fatal_out_of_memory();
    *o = lr__concat(m, cwd != nullptr ? cwd : ".", "/", "");
    std::free(cwd);
  }
  return *o;
}

char* lr_file_name(const char* i, const char* p, const char* n, const char* s, char** o, M* m) {
  *o = i != nullptr ? const_cast<char*>(i) : lr__concat(m, p, n, s);
  return *o;
}

char* lr_file_name_n(const char* i, char** o, M* m) {
  const char* slash = std::strrchr(i, '/');
  const char* base = slash != nullptr ? slash + 1 : i;
  const char* dot = std::strrchr(base, '.');
  if (dot == nullptr || dot == base) {
    *o = lr__concat(m, i, ".N", "");
    return *o;
  }
  size_t stem = static_cast<size_t>(dot - i);
  char* r = static_cast<char*>(m_alloc(m, static_cast<int64_t>(stem + 3)));
  std::memcpy(r, i, stem);
  r[stem] = '.';
  r[stem + 1] = 'N';
  r[stem + 2] = '\0';
  *o = std::strcmp(r, i) == 0 ? lr__concat(m, i, ".N", "") : r;
  return *o;
}

}  // namespace tavo
