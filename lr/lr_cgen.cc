// Generated C interface: structure file, number file and code file of a grammar.
#include "lr/lr_cgen.h"

#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "support/m.h"
#include "support/u.h"
#include "support/x.h"

namespace tavo {

namespace {

constexpr int kNameWidth = 32;   // width of the macro and count names in their define lines
constexpr int kFieldWidth = 16;  // width of names in the load procedures and declarations
const char kBar[] =
    "________________________________________________________________________________";

// note [C names]: the generated files name things after the grammar ({G}) and its non
// terminals ({X}), whose names may be any word of the grammar's notation. A name is turned into
// a C identifier by a fixed change that leaves every ordinary identifier as it is:
//  1. every byte that is not an ASCII letter, digit or "_" becomes "_" and its two upper-case
//     hex digits ("a-b" gives a_2Db);
//  2. an identifier that begins with a digit gets a "_" in front;
//  3. an identifier that is a C or C++ keyword, a macro or name of the C library that the
//     generated files can see (NULL, EOF, errno, SIZE_MAX, stdin, offsetof, ...), a name of
//     "lrx.inc" (lrx_add, lrx_list_do, ...) or a name kept for the compiler (beginning with
//     "__" or "_" and an upper-case letter) gets a "_" behind (a member NULL is the field
//     NULL_).
// Each generated identifier as a whole goes through the change: {G}_NPS, the access macro
// {G}_{X} (its count macro is that name with "_n" behind), {G}_NT_{X}, {G}_LOAD_NT_{X},
// {G}_cmd, the include guards and the field name of a member. The names in the table, the
// listing and the reports stay as the grammar writes them.
constexpr const char* kReservedNames[] = {
    // C++ keywords and alternative tokens
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    // C keywords beyond C++ and their macro spellings
    "restrict", "noreturn", "complex", "imaginary",
    // <stddef.h>, <stdio.h>, <stdlib.h>, <string.h>
    "NULL", "offsetof", "BUFSIZ", "EOF", "FILENAME_MAX", "FOPEN_MAX", "L_ctermid", "L_cuserid",
    "L_tmpnam", "P_tmpdir", "SEEK_CUR", "SEEK_DATA", "SEEK_END", "SEEK_HOLE", "SEEK_SET",
    "TMP_MAX", "RENAME_EXCHANGE", "RENAME_NOREPLACE", "RENAME_WHITEOUT", "stdin", "stdout",
    "stderr", "getc", "putc", "getchar", "putchar", "EXIT_FAILURE", "EXIT_SUCCESS",
    "MB_CUR_MAX", "RAND_MAX", "WEXITSTATUS", "WIFEXITED", "WIFSIGNALED", "WIFSTOPPED",
    "WTERMSIG", "WSTOPSIG", "WNOHANG", "WUNTRACED", "strdupa", "strndupa", "alloca",
    // <stdint.h>
    "INT8_MIN", "INT16_MIN", "INT32_MIN", "INT64_MIN", "INT8_MAX", "INT16_MAX", "INT32_MAX",
    "INT64_MAX", "UINT8_MAX", "UINT16_MAX", "UINT32_MAX", "UINT64_MAX", "INT8_WIDTH",
    "INT16_WIDTH", "INT32_WIDTH", "INT64_WIDTH", "UINT8_WIDTH", "UINT16_WIDTH", "UINT32_WIDTH",
    "UINT64_WIDTH", "INT_LEAST8_MIN", "INT_LEAST16_MIN", "INT_LEAST32_MIN", "INT_LEAST64_MIN",
    "INT_LEAST8_MAX", "INT_LEAST16_MAX", "INT_LEAST32_MAX", "INT_LEAST64_MAX",
    "UINT_LEAST8_MAX", "UINT_LEAST16_MAX", "UINT_LEAST32_MAX", "UINT_LEAST64_MAX",
    "INT_LEAST8_WIDTH", "INT_LEAST16_WIDTH", "INT_LEAST32_WIDTH", "INT_LEAST64_WIDTH",
    "UINT_LEAST8_WIDTH", "UINT_LEAST16_WIDTH", "UINT_LEAST32_WIDTH", "UINT_LEAST64_WIDTH",
    "INT_FAST8_MIN", "INT_FAST16_MIN", "INT_FAST32_MIN", "INT_FAST64_MIN", "INT_FAST8_MAX",
    "INT_FAST16_MAX", "INT_FAST32_MAX", "INT_FAST64_MAX", "UINT_FAST8_MAX", "UINT_FAST16_MAX",
    "UINT_FAST32_MAX", "UINT_FAST64_MAX", "INT_FAST8_WIDTH", "INT_FAST16_WIDTH",
    "INT_FAST32_WIDTH", "INT_FAST64_WIDTH", "UINT_FAST8_WIDTH", "UINT_FAST16_WIDTH",
    "UINT_FAST32_WIDTH", "UINT_FAST64_WIDTH", "INTPTR_MIN", "INTPTR_MAX", "INTPTR_WIDTH",
    "UINTPTR_MAX", "UINTPTR_WIDTH", "INTMAX_MIN", "INTMAX_MAX", "INTMAX_WIDTH", "UINTMAX_MAX",
    "UINTMAX_WIDTH", "PTRDIFF_MIN", "PTRDIFF_MAX", "PTRDIFF_WIDTH", "SIG_ATOMIC_MIN",
    "SIG_ATOMIC_MAX", "SIG_ATOMIC_WIDTH", "SIZE_MAX", "SIZE_WIDTH", "WCHAR_MIN", "WCHAR_MAX",
    "WCHAR_WIDTH", "WINT_MIN", "WINT_MAX", "WINT_WIDTH", "INT8_C", "INT16_C", "INT32_C",
    "INT64_C", "UINT8_C", "UINT16_C", "UINT32_C", "UINT64_C", "INTMAX_C", "UINTMAX_C",
    // <limits.h>
    "CHAR_BIT", "CHAR_MIN", "CHAR_MAX", "SCHAR_MIN", "SCHAR_MAX", "UCHAR_MAX", "SHRT_MIN",
    "SHRT_MAX", "USHRT_MAX", "INT_MIN", "INT_MAX", "UINT_MAX", "LONG_MIN", "LONG_MAX",
    "ULONG_MAX", "LLONG_MIN", "LLONG_MAX", "ULLONG_MAX", "MB_LEN_MAX", "PATH_MAX",
    // <errno.h> (C and POSIX)
    "errno", "EDOM", "ERANGE", "EILSEQ", "E2BIG", "EACCES", "EADDRINUSE", "EADDRNOTAVAIL",
    "EAFNOSUPPORT", "EAGAIN", "EALREADY", "EBADF", "EBADMSG", "EBUSY", "ECANCELED", "ECHILD",
    "ECONNABORTED", "ECONNREFUSED", "ECONNRESET", "EDEADLK", "EDESTADDRREQ", "EDQUOT",
    "EEXIST", "EFAULT", "EFBIG", "EHOSTUNREACH", "EIDRM", "EINPROGRESS", "EINTR", "EINVAL",
    "EIO", "EISCONN", "EISDIR", "ELOOP", "EMFILE", "EMLINK", "EMSGSIZE", "EMULTIHOP",
    "ENAMETOOLONG", "ENETDOWN", "ENETRESET", "ENETUNREACH", "ENFILE", "ENOBUFS", "ENODATA",
    "ENODEV", "ENOENT", "ENOEXEC", "ENOLCK", "ENOLINK", "ENOMEM", "ENOMSG", "ENOPROTOOPT",
    "ENOSPC", "ENOSR", "ENOSTR", "ENOSYS", "ENOTCONN", "ENOTDIR", "ENOTEMPTY",
    "ENOTRECOVERABLE", "ENOTSOCK", "ENOTSUP", "ENOTTY", "ENXIO", "EOPNOTSUPP", "EOVERFLOW",
    "EOWNERDEAD", "EPERM", "EPIPE", "EPROTO", "EPROTONOSUPPORT", "EPROTOTYPE", "EROFS",
    "ESPIPE", "ESRCH", "ESTALE", "ETIME", "ETIMEDOUT", "ETXTBSY", "EWOULDBLOCK", "EXDEV",
    // <assert.h>, <stdarg.h>, <setjmp.h>, <stdbool.h>
    "assert", "NDEBUG", "va_arg", "va_copy", "va_end", "va_start", "setjmp",
    // <float.h>, <math.h>
    "FLT_RADIX", "FLT_MANT_DIG", "DBL_MANT_DIG", "LDBL_MANT_DIG", "FLT_DIG", "DBL_DIG",
    "LDBL_DIG", "FLT_MIN", "DBL_MIN", "LDBL_MIN", "FLT_MAX", "DBL_MAX", "LDBL_MAX",
    "FLT_EPSILON", "DBL_EPSILON", "LDBL_EPSILON", "DECIMAL_DIG", "HUGE_VAL", "HUGE_VALF",
    "HUGE_VALL", "INFINITY", "NAN", "FP_INFINITE", "FP_NAN", "FP_NORMAL", "FP_SUBNORMAL",
    "FP_ZERO", "MATH_ERRNO", "MATH_ERREXCEPT", "math_errhandling",
    // <signal.h>, <time.h>, <locale.h>, <wchar.h>
    "SIG_DFL", "SIG_ERR", "SIG_IGN", "SIGABRT", "SIGFPE", "SIGILL", "SIGINT", "SIGSEGV",
    "SIGTERM", "CLOCKS_PER_SEC", "TIME_UTC", "LC_ALL", "LC_COLLATE", "LC_CTYPE",
    "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "WEOF",
    // the generated files' own support (runtime/lrx.inc)
    "lrx_list_do", "lrx_add", "lrx_add_children", "LRX_STRUCT", "TAVO_LRX_INC", "memset",
    "lrx_nth", "lrx_nth_child", "lrx_nth_among",
};

bool lr__reserved(const std::string& id) {
  if (id.size() >= 2 && id[0] == '_' && (id[1] == '_' || (id[1] >= 'A' && id[1] <= 'Z'))) {
    return true;
  }
  for (const char* r : kReservedNames) {
    if (id == r) return true;
  }
  return false;
}

// Step 1 of note [C names].
std::string lr__c_part(const char* name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                 (*c >= '0' && *c <= '9') || *c == '_';
    if (plain) {
      s += static_cast<char>(*c);
    } else {
      s += '_';
      s += kHex[*c >> 4];
      s += kHex[*c & 15];
    }
  }
  return s;
}

// Step 2 of note [C names].
std::string lr__c_lead(std::string id) {
  if (!id.empty() && id[0] >= '0' && id[0] <= '9') id.insert(id.begin(), '_');
  return id;
}

// Steps 2 and 3 of note [C names], on an identifier made of lr__c_part pieces.
std::string lr__c_id(const std::string& id) {
  std::string s = lr__c_lead(id);
  if (s.empty() || lr__reserved(s)) s += '_';
  return s;
}

// The identifier {G}`suffix`.
std::string lr__g_id(const LR* lr, const char* suffix) {
  return lr__c_id(lr__c_part(lr->name) + suffix);
}

// The access macro {G}_{X}.
std::string lr__macro_name(const LR* lr, const LR_NT* x) {
  return lr__c_id(lr__c_part(lr->name) + "_" + lr__c_part(x->name));
}

// Visits the non terminals in name order (the order of their numbers).
template <typename Visit>
void lr__each_nt(LR* lr, Visit visit) {
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q != nullptr; q = x_tree_do_next(q, &nt)) visit(nt);
}

// The field of a member: its name with the first ASCII letter upper case, as a C name.
std::string lr__field_name(const char* name) {
  std::string s = name;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return lr__c_id(lr__c_part(s.c_str()));
}

// Steps shared by the structure and the number file: the box and the pointer set {G}_NPS.
void lr__pointer_set(FILE* f, const LR* lr, long n) {
  std::string nps = lr__g_id(lr, "_NPS");
  lr_comment(f, "Non terminal parse items for ", lr->name, nullptr);
  std::fprintf(f, "typedef struct %s\n", nps.c_str());
  std::fputs(" {LR_PT *l;\n", f);
  std::fputs("  LR_P  *p;\n", f);
  std::fprintf(f, "  LR_PT *key[%ld];\n", n);
  std::fprintf(f, " } %s;\n", nps.c_str());
}

// "#define {name}_n ..." with `name` right-aligned in 32 positions.
void lr__count_define(FILE* f, const std::string& name, long n) {
  std::fprintf(f, "#define %*s_n                      %ld  \n", kNameWidth, name.c_str(), n);
}

void lr__write_structure(LR* lr, FILE* f) {
  long n = lr->NTS;
  std::fprintf(f, "#ifndef %s\n", lr__g_id(lr, "_NPS_INC").c_str());
  std::fprintf(f, "#define %s\n", lr__g_id(lr, "_NPS_INC").c_str());
  lr__pointer_set(f, lr, n);
  lr_comment(f, "Macros to address non terminals in Non terminal Pointer Set", nullptr);
  long i = 0;
  lr__each_nt(lr, [&](LR_NT* nt) {
    if (!nt->ignore) {
      std::string macro = " " + lr__macro_name(lr, nt);
      std::fprintf(f, "#define %*s(_T) ((_T).l = (_T).key[%ld])\n", kNameWidth, macro.c_str(), i);
      lr__count_define(f, macro, i);
    }
    ++i;
  });
  lr__count_define(f, lr__c_lead(lr__c_part(lr->name)), n + 1);
  std::fputs("\n#endif\n", f);
}

void lr__write_number(LR* lr, FILE* f) {
  std::fprintf(f, "#ifndef %s\n", lr__g_id(lr, "_NPS_N").c_str());
  std::fprintf(f, "#define %s\n", lr__g_id(lr, "_NPS_N").c_str());
  lr__pointer_set(f, lr, lr->NTS);
  std::fputs("\n", f);
  lr__count_define(f, lr__c_lead(lr__c_part(lr->name)), lr->NTS);
  std::fputs("\n#endif\n", f);
}

// note [structure members]
// The members of X are the non-ignored non terminals used in X's rules, each once, in the order
// of first use over X's rule list (copies for optional components first). The scratch counters
// in `lr->reuse`, one per non-terminal number, mark the members already seen.
template <typename Visit>
void lr__each_member(LR* lr, LR_NT* x, Visit visit) {
  std::memset(lr->reuse, 0, static_cast<size_t>(lr->reuses));
  for (LR_R* r : x_list_items<LR_R>(&x->R)) {
    for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
      LR_NT* m = rc->nt;
      if (m != nullptr && !m->ignore && lr->reuse[m->nts]++ == 0) visit(m);
    }
  }
}

// note [repeated members]: a member listed in REUSE may stand more than once in one rule of X;
// X's structure then has a field for each of its places, as many as the rule that uses it most
// has: the member's field for the first child with its non terminal (as the access macro gives
// it), then {Field}_2, {Field}_3, ... for the second, third, ... (lrx_nth of "lrx.inc"), each
// with "_" added until it is the name of no other field of X. A grammar without REUSE has none.

// The most uses of `m` in one rule of `x` (1 for a member not in REUSE).
int32_t lr__member_uses(const LR_NT* x, const LR_NT* m) {
  if (!m->reusable) return 1;
  int32_t most = 1;
  for (LR_R* r : x_list_items<LR_R>(&x->R)) {
    int32_t uses = 0;
    for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) uses += rc->nt == m ? 1 : 0;
    most = uses > most ? uses : most;
  }
  return most;
}

// The fields of the further places of the members of `x`: (member, place from 2, field name), in
// member order.
struct LR__PLACE {
  LR_NT* m;
  int32_t place;
  std::string field;
};

std::vector<LR__PLACE> lr__places(LR* lr, LR_NT* x) {
  std::vector<LR__PLACE> places;
  std::set<std::string> taken;
  std::vector<LR_NT*> more;
  lr__each_member(lr, x, [&](LR_NT* m) {
    taken.insert(lr__field_name(m->name));
    if (m->reusable) more.push_back(m);
  });
  for (LR_NT* m : more) {
    const int32_t uses = lr__member_uses(x, m);
    for (int32_t k = 2; k <= uses; ++k) {
      std::string f = lr__field_name(m->name) + "_" + std::to_string(k);
      while (taken.count(f) != 0) f += "_";
      taken.insert(f);
      places.push_back(LR__PLACE{m, k, f});
    }
  }
  return places;
}

bool lr__has_structure(const LR_NT* nt) { return !nt->ignore && nt->rc_nts != 0 && nt->write; }

// Sets `write` on every non-ignored non terminal with non-terminal components that uses at
// least one non-ignored non terminal; clears it on the other such non terminals.
void lr__mark_writes(LR* lr) {
  lr__each_nt(lr, [](LR_NT* nt) {
    if (nt->ignore || nt->rc_nts == 0) return;
    nt->write = 0;
    for (LR_R* r : x_list_items<LR_R>(&nt->R)) {
      for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
        if (rc->nt != nullptr && !rc->nt->ignore) nt->write = 1;
      }
    }
  });
}

std::string lr__type_name(const LR* lr, const LR_NT* x) {
  return lr__c_id(lr__c_part(lr->name) + "_NT_" + lr__c_part(x->name));
}

std::string lr__proc_name(const LR* lr, const LR_NT* x) {
  return lr__c_id(lr__c_part(lr->name) + "_LOAD_NT_" + lr__c_part(x->name));
}

void lr__write_types(LR* lr, FILE* s) {
  lr__each_nt(lr, [&](LR_NT* x) {
    if (!lr__has_structure(x)) return;
    std::string type = lr__type_name(lr, x);
    lr_comment(s, "Declare structure ", type.c_str(), nullptr);
    std::fprintf(s, "typedef struct %s {\n", type.c_str());
    const std::vector<LR__PLACE> places = lr__places(lr, x);
    lr__each_member(lr, x, [&](LR_NT* m) {
      std::fprintf(s, "  LR_PT *%s;\n", lr__field_name(m->name).c_str());
      for (const LR__PLACE& p : places) {
        if (p.m == m) std::fprintf(s, "  LR_PT *%s;\n", p.field.c_str());
      }
    });
    std::fprintf(s, " } %s;\n", type.c_str());
  });
}

void lr__write_procedure(LR* lr, LR_NT* x, FILE* c) {
  std::string nps = lr__g_id(lr, "_NPS");
  std::string type = lr__type_name(lr, x);
  std::string proc = lr__proc_name(lr, x);
  lr_comment(c, "Load structure ", type.c_str(), nullptr);
  std::fprintf(c, "%s *%s(%s *S, LR_PT *PT)\n", type.c_str(), proc.c_str(), type.c_str());
  std::fprintf(c, " {%s NPS;\n", nps.c_str());
  std::fputs("  LR_PT *pt;\n", c);
  std::fputs("  Xl    *l; \n\n", c);
  std::fprintf(c, "  memset(&NPS, 0, sizeof(%s));\n", nps.c_str());
  std::fputs("  if (PT->rc->choice)\n", c);
  std::fputs("   {lrx_list_do(PT, l, pt)\n", c);
  std::fputs("     {lrx_add(NPS, pt);\n", c);
  std::fputs("     }\n", c);
  std::fputs("   }\n", c);
  std::fputs("  else lrx_add(NPS, PT);\n", c);
  const std::vector<LR__PLACE> places = lr__places(lr, x);
  lr__each_member(lr, x, [&](LR_NT* m) {
    std::string macro = "  " + lr__macro_name(lr, m);
    std::fprintf(c, "  S->%-*s = %s(NPS);\n", kFieldWidth, lr__field_name(m->name).c_str(),
                 macro.c_str());
    for (const LR__PLACE& p : places) {
      if (p.m != m) continue;
      std::fprintf(c, "  S->%-*s =   lrx_nth(PT, %s_n, %d);\n", kFieldWidth, p.field.c_str(),
                   lr__macro_name(lr, m).c_str(), static_cast<int>(p.place));
    }
  });
  std::fputs("  return S;\n", c);
  std::fputs(" }\n", c);
}

void lr__write_declarations(LR* lr, FILE* s) {
  lr_comment(s, "Load procedure declarations", nullptr);
  lr__each_nt(lr, [&](LR_NT* x) {
    if (!lr__has_structure(x)) return;
    std::string type = lr__type_name(lr, x);
    std::fprintf(s, "%-*s *%-*s(%-*s *S, LR_PT *PT);\n", kFieldWidth, type.c_str(), kFieldWidth,
                 lr__proc_name(lr, x).c_str(), kFieldWidth, type.c_str());
  });
}

void lr__write_commands(LR* lr, FILE* s) {
  std::string cmd = lr__g_id(lr, "_cmd");
  long n = lr->NTS + 1;
  lr_comment(s, "Command procedure pointers", nullptr);
  std::fprintf(s, "typedef struct %s\n", cmd.c_str());
  std::fprintf(s, " {void (*pre [%ld])();\n", n);
  std::fprintf(s, "  void (*post[%ld])();\n", n);
  std::fprintf(s, " } %s;\n", cmd.c_str());
  std::fputs("#endif\n", s);
}

}  // namespace

void lr_comment_start(FILE* f) {
  std::fputs("/*\n", f);
  std::fputs(kBar, f);
  std::fputs("\n", f);
}

void lr_comment_end(FILE* f) {
  std::fputs(kBar, f);
  std::fputs("\n*/\n", f);
}

void lr_comment(FILE* f, const char* comment, ...) {
  lr_comment_start(f);
  std::fputs(comment, f);
  va_list ap;
  va_start(ap, comment);
  for (const char* t = va_arg(ap, const char*); t != nullptr; t = va_arg(ap, const char*)) {
    std::fputs(t, f);
  }
  va_end(ap);
  std::fputs("\n", f);
  lr_comment_end(f);
}

char* lr_struct_name(const LR_NT* nt, char* name, size_t size, int32_t* i) {
  if (size == 0) return name;
  if (nt->ignore) {
    ++*i;
    std::snprintf(name, size, "Ignore_%d", static_cast<int>(*i));
  } else {
    std::snprintf(name, size, "%s", lr__field_name(nt->name).c_str());
  }
  return name;
}

void lr_struct(LR* lr) {
  U_OUT o;
  if (u_out_open(&o, lr->struct_file, false) != 0) return;
  lr__write_structure(lr, o.f);
  if (u_out_close(&o) != 0) return;
  if (u_out_open(&o, lr->struct_file_n, false) != 0) return;
  lr__write_number(lr, o.f);
  (void)u_out_close(&o);
}

void lr_load(LR* lr) {
  U_OUT code;
  U_OUT st;
  if (u_out_open(&code, lr->code_file, false) != 0) return;
  if (u_out_open(&st, lr->struct_file, true) != 0) {
    u_out_discard(&code);
    return;
  }
  size_t bytes = static_cast<size_t>(lr->NTS > 0 ? lr->NTS : 1) * sizeof(int32_t);
  lr->reuses = static_cast<int32_t>(bytes);
  lr->reuse = static_cast<int32_t*>(m_alloc_area(bytes));
  std::string guard = lr__g_id(lr, "_STRUCT");
  std::fprintf(st.f, "#ifndef %s\n", guard.c_str());
  std::fprintf(st.f, "#define %s\n", guard.c_str());
  std::fputs("#include \"lrx.inc\"\n", code.f);
  lr__mark_writes(lr);
  lr__write_types(lr, st.f);
  lr__each_nt(lr, [&](LR_NT* x) {
    if (lr__has_structure(x)) lr__write_procedure(lr, x, code.f);
  });
  lr__write_declarations(lr, st.f);
  lr__write_commands(lr, st.f);
  // Both files or neither: the code file is only useful with the declarations it relies on.
  if (std::fflush(st.f) != 0 || std::ferror(st.f) || std::fflush(code.f) != 0 ||
      std::ferror(code.f)) {
    u_out_discard(&st);
    u_out_discard(&code);
  } else if (u_out_close(&st) == 0) {
    (void)u_out_close(&code);
  } else {
    u_out_discard(&code);
  }
  m_free_area(lr->reuse);
  lr->reuse = nullptr;
  lr->reuses = 0;
}

}  // namespace tavo
