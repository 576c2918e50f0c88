// A client of the TAVO library: reads a settings file with the compiled CONF grammar and prints
// its sections and settings while the parse runs.
//
//   client CONF.LRS SETTINGS.TXT
//
// It steps through the parse with break points on three non terminals:
//  - HEADER  (procedure, parse goes on): prints the section's name as soon as it is read;
//  - SETTING (procedure, parse goes on): prints the setting as soon as it is read;
//  - SECTION (procedure and stop_here): the parse returns to main after each whole section,
//    which prints what the procedure gathered and resumes with lr_bp_next.
// Each procedure fills the structures generated for the grammar (CONF.STR) with the load
// procedures generated into CONF.CC and reads the nodes from the structure's fields. After a
// successful parse, main walks the whole tree the same way to count sections and settings.
//
// Exit codes: 0 the text was read; 1 the text has an error (the error report names it);
// 2 wrong arguments, or a file that cannot be read; 3 the table is not the CONF grammar the
// generated files were made from.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/lr_bp.h"

// The generated structure file needs the runtime types and macros of "lrx.inc" before it.
// clang-format off
#include "lrx.inc"
#include "CONF.STR"  // generated: the pointer set, the access macros, the structures
// clang-format on

namespace {

using tavo::LR_BP;
using tavo::LR_BPT;

// The client's datum, reached from every procedure through LR_BP::user.
struct Client {
  std::string section;   // name of the section being read
  int32_t settings = 0;  // settings of that section, as its SECTION node holds them
};

// The text of a string node ("-" for none).
const char* text_of(const LR_PT* pt) {
  const char* t = pt != nullptr ? lr_pt_text(pt) : nullptr;
  return t != nullptr ? t : "-";
}

// The node that a break point reports for the reduction just made. A repeated non terminal
// (SECTION in CONF, SETTING in SECTION) reaches its break point with the list that gathers its
// occurrences; the occurrence just read is the list's last child, which the top stack entry
// (holding the list) keeps.
LR_PT* reduced(const LR_BPT* b) {
  LR_PT* pt = b->pt;
  if (pt != nullptr && pt->rc != nullptr && pt->rc->repeat) {
    LR_PT* last = b->bp->lp->current->last;
    if (last != nullptr) return last;
  }
  return pt;
}

// The number of children of a node (the occurrences, for a repetition list); 0 for null.
int32_t children(LR_PT* pt) {
  int32_t n = 0;
  if (pt == nullptr) return n;
  Xl* l;
  LR_PT* item;
  lrx_list_do(pt, l, item) {
    (void)item;
    ++n;
  }
  return n;
}

// Prints a value as its kind and its text; a text loses its quotes.
void print_value(LR_PT* value) {
  CONF_NT_VALUE v{};
  CONF_LOAD_NT_VALUE(&v, value);
  if (v.NUMBER != nullptr) {
    std::printf("number %s\n", text_of(v.NUMBER));
  } else if (v.TEXT != nullptr) {
    std::string t = text_of(v.TEXT);
    if (t.size() >= 2) t = t.substr(1, t.size() - 2);
    std::printf("text '%s'\n", t.c_str());
  } else if (v.YES != nullptr) {
    std::printf("switch on\n");
  } else if (v.NO != nullptr) {
    std::printf("switch off\n");
  } else {
    std::printf("(none)\n");
  }
}

// HEADER: "[" NAME "]".
void on_header(LR_BPT* b) {
  CONF_NT_HEADER h{};
  CONF_LOAD_NT_HEADER(&h, reduced(b));
  Client* client = static_cast<Client*>(b->bp->user);
  client->section = text_of(h.NAME);
  std::printf("section %s\n", client->section.c_str());
}

// SETTING: NAME "=" VALUE.
void on_setting(LR_BPT* b) {
  CONF_NT_SETTING s{};
  CONF_LOAD_NT_SETTING(&s, reduced(b));
  std::printf("  %-12s = ", text_of(s.NAME));
  print_value(s.VALUE);
}

// SECTION: HEADER and its SETTING list (null when the section has no settings).
void on_section(LR_BPT* b) {
  CONF_NT_SECTION s{};
  CONF_LOAD_NT_SECTION(&s, reduced(b));
  static_cast<Client*>(b->bp->user)->settings = children(s.SETTING);
}

// The standard error procedure writes the error report; this one also says where.
void on_error(LR_BPT* b) {
  tavo::lr_bp_error(b);
  const LR_P* p = b->bp->lp;
  int64_t line = 1, column = 1;
  for (const char* c = p->text; c < b->c; ++c) {
    if (*c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  std::printf("%s: error at line %lld, column %lld; ", b->bp->file, static_cast<long long>(line),
              static_cast<long long>(column));
  if (p->report == 0) {
    std::printf("report in %s\n", p->error);
  } else {
    std::printf("the report %s could not be written\n", p->error);
  }
}

// After the parse: every section of the tree and the settings in each.
void print_totals(const char* file, LR_PT* root) {
  CONF_NT_CONF conf{};
  CONF_LOAD_NT_CONF(&conf, root);
  int32_t sections = 0, settings = 0;
  Xl* l;
  LR_PT* section;
  if (conf.SECTION != nullptr) {
    lrx_list_do(conf.SECTION, l, section) {
      CONF_NT_SECTION s{};
      CONF_LOAD_NT_SECTION(&s, section);
      ++sections;
      settings += children(s.SETTING);
    }
  }
  std::printf("%s: sections %d, settings %d\n", file, sections, settings);
}

// True when non terminal `i` of the table is called `name`: the generated numbers
// (CONF_{X}_n) index the table's break points only for the table of the same grammar.
bool nt_is(const LR_BP* bp, int32_t i, const char* name) {
  return i >= 0 && i < bp->bpts && std::strcmp(bp->lr->NT[i].name, name) == 0;
}

bool read_file(const char* name, std::string* text) {
  std::ifstream f(name, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  *text = s.str();
  return !f.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: client TABLE.LRS TEXT\n");
    return 2;
  }
  std::string text;  // must outlive the parse: the stepping interface does not copy it
  if (!read_file(argv[2], &text)) {
    std::printf("client: cannot read %s\n", argv[2]);
    return 2;
  }
  int32_t result = 0;
  const char* reason = nullptr;
  LR_BP* bp = tavo::lr_bp_init(argv[1], &result, &reason);
  if (bp == nullptr) {
    std::printf("client: cannot load the table %s (%s)\n", argv[1],
                reason != nullptr ? reason : "cannot be opened");
    return 2;
  }
  if (bp->bpts + 1 != CONF_n || !nt_is(bp, CONF_HEADER_n, "HEADER") ||
      !nt_is(bp, CONF_SETTING_n, "SETTING") || !nt_is(bp, CONF_SECTION_n, "SECTION")) {
    std::printf("client: %s is not a table of the CONF grammar\n", argv[1]);
    tavo::lr_bp_free(bp);
    return 3;
  }

  Client client;
  bp->user = &client;
  bp->file = argv[2];  // the error report goes beside the text
  bp->bpt_err->cmd = on_error;
  LR_BPT* header = &bp->bpt_set[CONF_HEADER_n];
  header->cmd = on_header;
  header->isactive = 1;
  LR_BPT* setting = &bp->bpt_set[CONF_SETTING_n];
  setting->cmd = on_setting;
  setting->isactive = 1;
  LR_BPT* section = &bp->bpt_set[CONF_SECTION_n];
  section->cmd = on_section;
  section->isactive = 1;
  section->stop_here = 1;

  LR_BPT* b = tavo::lr_bp_start(bp, text.data(), text.size());
  while (!b->iseof && !b->iserr) {
    if (b == section) {
      std::printf("end of section %s, settings: %d\n", client.section.c_str(), client.settings);
    }
    b = tavo::lr_bp_next(b);
  }
  int code = 1;
  if (b->iseof && bp->lp->parse_tree != nullptr) {
    print_totals(argv[2], bp->lp->parse_tree);
    code = 0;
  }
  tavo::lr_bp_free(bp);
  return code;
}
