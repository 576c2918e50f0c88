// Generated C interface: structure file, number file and code file of a grammar.
#include "runtime/lr_cgen.h"

#include <cstdarg>
#include <cstring>
#include <string>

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

// Visits the non terminals in name order (the order of their numbers).
template <typename Visit>
void lr__each_nt(LR* lr, Visit visit) {
  // The next item is fetched only after `visit` returns, so a visitor must leave the tree `NT` as
  // it is.
  LR_NT* nt = nullptr;
  for (Xt* q = x_tree_do_first(&lr->NT, &nt); q != nullptr; q = x_tree_do_next(q, &nt)) visit(nt);
}

// Raises only a leading ASCII lower-case letter: "expr" gives "Expr", while "_x" and "Expr" stay
// as they are. The macros keep the name unchanged, so a member and its macro can differ in that
// letter.
std::string lr__field_name(const char* name) {
  std::string s = name;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// Steps shared by the structure and the number file: the box and the pointer set {G}_NPS.
void lr__pointer_set(FILE* f, const char* g, long n) {
  lr_comment(f, "Non terminal parse items for ", g, nullptr);
  std::fprintf(f, "typedef struct %s%s\n", g, "_NPS");
  std::fputs(" {LR_PT *l;\n", f);
  std::fputs("  LR_P  *p;\n", f);
  std::fprintf(f, "  LR_PT *key[%ld];\n", n);
  std::fprintf(f, " } %s%s;\n", g, "_NPS");
}

// The name is padded on the left, which keeps the suffix `_n` attached to it; padding on the right
// would put blanks between them. The width is a minimum, so a longer name is written whole.
void lr__count_define(FILE* f, const char* name, long n) {
  std::fprintf(f, "#define %*s_n                      %ld  \n", kNameWidth, name, n);
}

void lr__write_structure(LR* lr, FILE* f) {
  const char* g = lr->name;
  long n = lr->NTS;
  std::fprintf(f, "#ifndef %s%s_INC\n", g, "_NPS");
  std::fprintf(f, "#define %s%s_INC\n", g, "_NPS");
  lr__pointer_set(f, g, n);
  lr_comment(f, "Macros to address non terminals in Non terminal Pointer Set", nullptr);
  long i = 0;
  lr__each_nt(lr, [&](LR_NT* nt) {
    if (!nt->ignore) {
      std::string macro = std::string(" ") + g + "_" + nt->name;
      // The macro is an assignment expression: it stores the key in `l` and also yields it, which
      // is how the load procedures use it. Padding on the left matters here too, since a blank
      // before the "(" would make it a macro without parameters.
      std::fprintf(f, "#define %*s(_T) ((_T).l = (_T).key[%ld])\n", kNameWidth, macro.c_str(), i);
      lr__count_define(f, macro.c_str(), i);
    }
    // Ignored non terminals are counted although they get no macro, so an index stays equal to the
    // place in name order. With a, b and c, where b is ignored, a gets 0 and c gets 2.
    ++i;
  });
  // One more than the length of `key`, and the same size as the `pre` and `post` arrays of
  // lr__write_commands: 4 non terminals give 5 here.
  lr__count_define(f, g, n + 1);
  std::fputs("\n#endif\n", f);
}

void lr__write_number(LR* lr, FILE* f) {
  const char* g = lr->name;
  std::fprintf(f, "#ifndef %s%s_N\n", g, "_NPS");
  std::fprintf(f, "#define %s%s_N\n", g, "_NPS");
  lr__pointer_set(f, g, lr->NTS);
  std::fputs("\n", f);
  lr__count_define(f, g, lr->NTS);
  std::fputs("\n#endif\n", f);
}

// note [structure members]
// The members of X are the non-ignored non terminals used in X's rules, each once, in the order
// of first use over X's rule list (copies for optional components first). The scratch counters
// in `lr->reuse`, one per non-terminal number, mark the members already seen.
template <typename Visit>
void lr__each_member(LR* lr, LR_NT* x, Visit visit) {
  // `reuses` is a size in bytes, not a number of counters. The counters are shared, so `visit`
  // must not start another member walk, and they exist only while lr_load runs.
  std::memset(lr->reuse, 0, static_cast<size_t>(lr->reuses));
  for (LR_R* r : x_list_items<LR_R>(&x->R)) {
    for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
      LR_NT* m = rc->nt;
      if (m != nullptr && !m->ignore && lr->reuse[m->nts]++ == 0) visit(m);
    }
  }
}

// The first two tests are needed beside `write`: lr__mark_writes skips ignored non terminals and
// those without non-terminal components, and leaves their `write` unchanged.
bool lr__has_structure(const LR_NT* nt) { return !nt->ignore && nt->rc_nts != 0 && nt->write; }

// Sets `write` on every non-ignored non terminal with non-terminal components that uses at
// least one non-ignored non terminal; clears it on the other such non terminals.
void lr__mark_writes(LR* lr) {
  lr__each_nt(lr, [](LR_NT* nt) {
    if (nt->ignore || nt->rc_nts == 0) return;
    nt->write = 0;
    for (LR_R* r : x_list_items<LR_R>(&nt->R)) {
      for (LR_RC* rc : x_list_items<LR_RC>(&r->RC)) {
        // This is the same condition by which lr__each_member picks members, so a non terminal
        // marked here has at least one and its structure is never empty.
        if (rc->nt != nullptr && !rc->nt->ignore) nt->write = 1;
      }
    }
  });
}

std::string lr__type_name(const char* g, const LR_NT* x) {
  return std::string(g) + "_NT_" + x->name;
}

std::string lr__proc_name(const char* g, const LR_NT* x) {
  return std::string(g) + "_LOAD_NT_" + x->name;
}

void lr__write_types(LR* lr, FILE* s) {
  const char* g = lr->name;
  lr__each_nt(lr, [&](LR_NT* x) {
    if (!lr__has_structure(x)) return;
    std::string type = lr__type_name(g, x);
    lr_comment(s, "Declare structure ", type.c_str(), nullptr);
    std::fprintf(s, "typedef struct %s {\n", type.c_str());
    lr__each_member(lr, x, [&](LR_NT* m) {
      std::fprintf(s, "  LR_PT *%s;\n", lr__field_name(m->name).c_str());
    });
    std::fprintf(s, " } %s;\n", type.c_str());
  });
}

// Writes a C function that gathers parse nodes in a zeroed local pointer set and then copies one
// key per member into `S`. For a node whose component has `choice` set it adds the nodes listed
// under `PT`, otherwise `PT` itself. A key that nothing fills stays null, and so does its member.
void lr__write_procedure(LR* lr, LR_NT* x, FILE* c) {
  const char* g = lr->name;
  std::string nps = std::string(g) + "_NPS";
  std::string type = lr__type_name(g, x);
  std::string proc = lr__proc_name(g, x);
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
  lr__each_member(lr, x, [&](LR_NT* m) {
    std::string macro = std::string("  ") + g + "_" + m->name;
    // For grammar G and member expr this writes an assignment of `G_expr(NPS)` to `S->Expr`.
    std::fprintf(c, "  S->%-*s = %s(NPS);\n", kFieldWidth, lr__field_name(m->name).c_str(),
                 macro.c_str());
  });
  std::fputs("  return S;\n", c);
  std::fputs(" }\n", c);
}

void lr__write_declarations(LR* lr, FILE* s) {
  const char* g = lr->name;
  lr_comment(s, "Load procedure declarations", nullptr);
  lr__each_nt(lr, [&](LR_NT* x) {
    if (!lr__has_structure(x)) return;
    std::string type = lr__type_name(g, x);
    // Type and procedure names come from the same helpers as in lr__write_procedure, which keeps
    // declaration and definition in step.
    std::fprintf(s, "%-*s *%-*s(%-*s *S, LR_PT *PT);\n", kFieldWidth, type.c_str(), kFieldWidth,
                 lr__proc_name(g, x).c_str(), kFieldWidth, type.c_str());
  });
}

// Has to be the last writer on the structure file: its final `#endif` closes the `{G}_STRUCT`
// guard that lr_load opens.
void lr__write_commands(LR* lr, FILE* s) {
  const char* g = lr->name;
  long n = lr->NTS + 1;
  lr_comment(s, "Command procedure pointers", nullptr);
  std::fprintf(s, "typedef struct %s_cmd\n", g);
  std::fprintf(s, " {void (*pre [%ld])();\n", n);
  std::fprintf(s, "  void (*post[%ld])();\n", n);
  std::fprintf(s, " } %s_cmd;\n", g);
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

// The strings after `comment` are written without separators until a null pointer, so each call
// must end its arguments with one.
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

// `*i` is raised before use, so a counter starting at 0 gives "Ignore_1" first; other non
// terminals leave it alone. A name that does not fit is cut to `size` - 1 characters. With `size`
// 0 neither the buffer nor the counter is touched.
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
  // The number file is begun only once the structure file has closed without error.
  if (u_out_close(&o) != 0) return;
  if (u_out_open(&o, lr->struct_file_n, false) != 0) return;
  lr__write_number(lr, o.f);
  (void)u_out_close(&o);
}

// The generated procedures use the `{G}_NPS` type and the macros that lr_struct writes.
void lr_load(LR* lr) {
  U_OUT code;
  U_OUT st;
  if (u_out_open(&code, lr->code_file, false) != 0) return;
  if (u_out_open(&st, lr->struct_file, true) != 0) {
    u_out_discard(&code);
    return;
  }
  // At least one counter is allocated, even for a grammar without non terminals; 3 non terminals
  // take 12 bytes.
  size_t bytes = static_cast<size_t>(lr->NTS > 0 ? lr->NTS : 1) * sizeof(int32_t);
  lr->reuses = static_cast<int32_t>(bytes);
  lr->reuse = static_cast<int32_t*>(m_alloc_area(bytes));
  const char* g = lr->name;
  std::fprintf(st.f, "#ifndef %s_STRUCT\n", g);
  std::fprintf(st.f, "#define %s_STRUCT\n", g);
  std::fputs("#include \"lrx.inc\"\n", code.f);
  // Must come before the writers below, which all choose their non terminals by `write` through
  // lr__has_structure.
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
    // The writers ignore the results of their prints; a failed one still leads here, because a
    // stream's error flag stays set.
    u_out_discard(&st);
    u_out_discard(&code);
  } else if (u_out_close(&st) == 0) {
    (void)u_out_close(&code);
  } else {
    // The structure file failed to close, so the code file is dropped as well.
    u_out_discard(&code);
  }
  m_free_area(lr->reuse);
  lr->reuse = nullptr;
  lr->reuses = 0;
}

}  // namespace tavo
