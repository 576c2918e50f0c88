// Setup of a compile: the grammar's sections, its output directory and file names (made by
// table/lr_files.cc), and the record with its message list.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lr/lr.h"

namespace tavo {

namespace {

// Passes a missing item on as null, which lr_file_path and lr_file_name take as "use the default".
const char* lr__text(const VOID_ITEM* v) { return v != nullptr ? v->k : nullptr; }

}  // namespace

void lr_find_sections(VOID_ITEM* top, LR_SECTIONS* s) {
  s->name = void_find(top, "LR NAME (1)");
  s->title = void_find(top, "LR TITLE(1)");
  s->rules = void_find(top, "LR RULES");
  s->zero = void_find(top, "LR ZERO");
  s->optional = void_find(top, "LR OPTIONAL");
  s->ignore = void_find(top, "LR IGNORE");
  s->repeat = void_find(top, "LR REPEAT");
  s->choice = void_find(top, "LR CHOICE");
  s->secondary = void_find(top, "LR SECONDARY");
  s->string = void_find(top, "LR STRING");
  s->describe = void_find(top, "LR DESCRIBE");
  s->path = void_find(top, "LR PATH(1)");
  s->save = void_find(top, "LR SAVE");
  s->save_1 = void_find(top, "LR SAVE(1)");
  s->print = void_find(top, "LR PRINT");
  s->print_1 = void_find(top, "LR PRINT(1)");
  s->structs = void_find(top, "LR STRUCT");
  s->structs_1 = void_find(top, "LR STRUCT(1)");
  s->code = void_find(top, "LR CODE");
  s->code_1 = void_find(top, "LR CODE(1)");
  s->skip = void_find(top, "LR SKIP");
  s->words = void_find(top, "LR WORDS");
  s->collapse = void_find(top, "LR COLLAPSE");
}

LR* lr_setup(const char* NAME, VOID_PARSE* vp) {
  LR_SECTIONS s{};
  lr_find_sections(vp->top, &s);
  M* m = vp->m;
  LR* lr = m_new<LR>(m);
  lr->m = m;
  lr->vp = vp;
  if (vp->errors.count != 0) lr->errors.parse += 1;
  // A NAME without a name (an empty text, a list in its place) counts as none: an empty name
  // would name the outputs ".LRS" and ".LR".
  bool named = s.name != nullptr && s.name->k != nullptr && s.name->k[0] != '\0';
  lr->name = named ? s.name->k : m_text(m, NAME != nullptr ? NAME : "");
  if (s.title != nullptr) {
    lr->title = s.title->k;
  } else {
    lr->errors.title += 1;
  }
  if (s.rules != nullptr) {
    lr->rules = s.rules;
  } else {
    lr->errors.rules += 1;
  }
  lr->zero = s.zero;
  lr->optional = s.optional;
  lr->ignore = s.ignore;
  lr->repeat = s.repeat;
  lr->choice = s.choice;
  lr->secondary = s.secondary;
  lr->string = s.string;
  lr->describe = s.describe;
  lr->save = s.save;
  lr->print = s.print;
  lr->structs = s.structs;
  lr->code = s.code;
  lr->skip = s.skip;
  lr->words = s.words;
  lr->collapse = s.collapse;

  char* o = nullptr;
  const char* p = lr->path = lr_file_path(lr__text(s.path), &o, m);
  const char* n = lr->name;
  lr->save_file = lr_file_name(s.save ? lr__text(s.save_1) : nullptr, p, n, ".LRS", &o, m);
  lr->print_file = lr_file_name(s.print ? lr__text(s.print_1) : nullptr, p, n, ".LR", &o, m);
  const char* structs = s.structs ? lr__text(s.structs_1) : nullptr;
  lr->struct_file = lr_file_name(structs, p, n, ".STR", &o, m);
  // A named structure file gives the number file a name of its own beside it.
  lr->struct_file_n = structs != nullptr ? lr_file_name_n(structs, &o, m)
                                         : lr_file_name(nullptr, p, n, ".N", &o, m);
  lr->code_file = lr_file_name(s.code ? lr__text(s.code_1) : nullptr, p, n, ".CC", &o, m);

  lr_error_list(lr);
  lr_create_skip(lr);
  lr_create_words(lr);
  return lr;
}

}  // namespace tavo
