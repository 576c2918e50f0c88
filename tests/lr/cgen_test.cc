// The generated C interface: the structure, number and code files of the SUMS grammar checked
// line by line against golden files, the numbering and naming rules, the append to an existing
// structure file, and the generated files compiled with the compiler of this build against
// "lrx.inc".
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "lr/open_util.h"
#include "lr/lr_cgen.h"
#include "test_grammars.h"

namespace {

using tavo_test::compile;
using tavo_test::golden;
using tavo_test::read_file;
using tavo_test::ScratchDir;

// The sample sums grammar with STRUCT and CODE added, the two sections that ask for generated
// files. Three tests compile it and read SUMS.STR, SUMS.N or SUMS.CC, so a change here also
// changes what the golden files must hold.
const std::string kSums =
    test_grammars::sums(std::string(test_grammars::kSumsDescribe) + " STRUCT\n CODE\n");

// std::getline drops the line feed, so "a\n" and "a" both give one line. A caller that cares about
// the last line feed has to compare the strings themselves.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Compares line by line, so that a difference names its line.
void expect_same_lines(const std::string& actual, const std::string& expected) {
  std::vector<std::string> a = lines_of(actual);
  std::vector<std::string> e = lines_of(expected);
  // Stops at the end of the shorter text; the checks after the loop report surplus lines.
  for (size_t i = 0; i < a.size() && i < e.size(); ++i) {
    EXPECT_EQ(a[i], e[i]) << "line " << i + 1;
  }
  EXPECT_EQ(a.size(), e.size());
  // Catches what the split hides, such as a missing line feed at the very end.
  EXPECT_EQ(actual, expected);
}

TEST(Cgen, SumsGeneratedFiles) {
  ScratchDir dir;
  // compile() is given no directory, yet its files are read from `dir`, so the ScratchDir has to
  // be made first. "X" does not appear in the file names: SUMS is used instead.
  auto lr = compile("X", kSums);
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  for (const char* f : {"SUMS.STR", "SUMS.N", "SUMS.CC"}) {
    SCOPED_TRACE(f);
    expect_same_lines(read_file(dir.file(f)), read_file(golden(std::string("sums/") + f)));
  }
}

// "#define", a blank, the name right-aligned in 32 positions, then `rest`.
std::string define_line(const std::string& name, const std::string& rest) {
  // The size test comes first because 32 - name.size() is unsigned and would wrap to a huge count
  // for a longer name. Callers pass the blank before the identifier as part of the name: " G_A"
  // has 4 characters and gets 28 blanks.
  std::string pad = name.size() < 32 ? std::string(32 - name.size(), ' ') : "";
  return "#define " + pad + name + rest;
}

// The line of a number macro: "_n" is glued to the name, and two blanks follow the number. It
// serves for the number of one non terminal (" G_b", 2) and for the total of the grammar ("G", 4).
std::string count_line(const std::string& name, long n) {
  return define_line(name, "_n                      " + std::to_string(n) + "  \n");
}

// A, C and b take the numbers 0, 1 and 2. C is ignored but still uses up its number, so b is
// key[2] and the array has 3 elements, with a gap in the macros at 1.
TEST(Cgen, IgnoredNonTerminalsAreCountedButGetNoMacro) {
  ScratchDir dir;
  auto lr = compile("G", "LR (TITLE ('t') RULES (A (C b) C ('c') b ('b')) IGNORE (C) STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("G.STR"));
  EXPECT_NE(st.find("  LR_PT *key[3];\n"), std::string::npos);
  // The pieces are searched as one unbroken string, so nothing may stand between the lines of A
  // and those of b, where a macro for C would be. The total here is 4, one more than the three non
  // terminals.
  EXPECT_NE(st.find(define_line(" G_A", "(_T) ((_T).l = (_T).key[0])\n") + count_line(" G_A", 0) +
                    define_line(" G_b", "(_T) ((_T).l = (_T).key[2])\n") + count_line(" G_b", 2) +
                    count_line("G", 4) + "\n#endif\n"),
            std::string::npos)
      << st;
  EXPECT_EQ(st.find("G_C"), std::string::npos);
  // The structure of A holds b only (C is ignored), under the field name B.
  EXPECT_NE(st.find("typedef struct G_NT_A {\n  LR_PT *B;\n } G_NT_A;\n"), std::string::npos);
  // The number file counts the same three non terminals but gives G_n as 3, where the structure
  // file gives 4.
  std::string n = read_file(dir.file("G.N"));
  EXPECT_NE(n.find("  LR_PT *key[3];\n"), std::string::npos);
  EXPECT_NE(n.find("\n" + count_line("G", 3) + "\n#endif\n"), std::string::npos) << n;
  std::string cc = read_file(dir.file("G.CC"));
  EXPECT_NE(cc.find("  S->B                =   G_b(NPS);\n  return S;\n"), std::string::npos) << cc;
}

// Only terminals, or only ignored non terminals: no structure and no load procedure.
TEST(Cgen, NoStructureWithoutNonIgnoredMembers) {
  // D has only the ignored C as members and C has only a terminal, so neither gets a structure. A
  // holds D, which is not ignored, and shows that the others are left out by choice and not
  // because nothing was written. CODE alone is enough to get the structure file.
  ScratchDir dir;
  auto lr = compile("G", "LR (TITLE ('t') RULES (A (D) D (C C) C ('c')) IGNORE (C) CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("G.STR"));
  EXPECT_NE(st.find("typedef struct G_NT_A {\n  LR_PT *D;\n } G_NT_A;\n"), std::string::npos) << st;
  EXPECT_EQ(st.find("G_NT_D"), std::string::npos);
  EXPECT_EQ(st.find("G_NT_C"), std::string::npos);
  std::string cc = read_file(dir.file("G.CC"));
  EXPECT_NE(cc.find("G_LOAD_NT_A"), std::string::npos);
  EXPECT_EQ(cc.find("G_LOAD_NT_D"), std::string::npos);
}

// Both alternatives of top use the same two members in opposite order. The structure must list
// each one once, in the order of the first alternative: expr, then the long name.
TEST(Cgen, MembersOnceInFirstUseOrderAndLongNames) {
  ScratchDir dir;
  const std::string longname(40, 'q');
  auto lr = compile("G", "LR (TITLE ('t') RULES (top (expr " + longname + ") (" + longname +
                             " expr) expr ('e') " + longname + " ('l')) STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("G.STR"));
  // The first letter becomes upper case in a field name, so the 40 q's turn into one Q and the
  // remaining 39 q's from substr(1).
  EXPECT_NE(st.find("typedef struct G_NT_top {\n  LR_PT *Expr;\n  LR_PT *Q" + longname.substr(1) +
                    ";\n } G_NT_top;\n"),
            std::string::npos)
      << st;
  // A name of 32 characters or more gets no blanks before it.
  EXPECT_NE(st.find("#define  G_" + longname + "(_T) ((_T).l = (_T).key[1])\n"), std::string::npos);
  // The number is 1 although the grammar writes top and expr before this name, so numbers do not
  // follow the order of the rules. Byte order of the names fits: expr 0, the long name 1, top 2.
  EXPECT_NE(st.find("#define  G_" + longname + "_n                      1  \n"), std::string::npos);
  std::string cc = read_file(dir.file("G.CC"));
  // Short field names are padded so that the equals signs line up; a name too long for the column
  // still keeps one blank before the sign.
  EXPECT_NE(cc.find("  S->Expr             =   G_expr(NPS);\n  S->Q" + longname.substr(1) +
                    " =   G_" + longname + "(NPS);\n  return S;\n"),
            std::string::npos)
      << cc;
}

// Runs with and without an earlier G.STR. The old bytes must stay in front of the new
// declarations, and a missing file must simply be created.
TEST(Cgen, CodeAloneAppendsToTheStructureFile) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing);
    ScratchDir dir;
    if (existing) tavo_test::write_file(dir.file("G.STR"), "/* kept */\n");
    auto lr = compile("G", "LR (TITLE ('t') RULES (S (A) A ('a')) CODE)");
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->errors.severe, 0);
    std::string st = read_file(dir.file("G.STR"));
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the text.
    EXPECT_EQ(st.rfind(std::string(existing ? "/* kept */\n" : "") + "#ifndef G_STRUCT\n", 0), 0u)
        << st;
    // The number file belongs to STRUCT, which this grammar does not have.
    EXPECT_FALSE(tavo_test::file_exists(dir.file("G.N")));
    EXPECT_EQ(read_file(dir.file("G.CC")).rfind("#include \"lrx.inc\"\n", 0), 0u);
  }
}

TEST(Cgen, CommentBoxAndStructName) {
  char buf[256];
  FILE* f = fmemopen(buf, sizeof buf, "w");
  ASSERT_NE(f, nullptr);
  // The parts are a variable argument list, and the null pointer marks its end. The box takes 183
  // bytes here, which fits in `buf`.
  tavo::lr_comment(f, "Load ", "two", " parts", nullptr);
  // Closing flushes the stream into `buf` and, as there is room, adds the terminating NUL; before
  // this the string cannot be read.
  std::fclose(f);
  std::string bar(80, '_');
  EXPECT_EQ(std::string(buf), "/*\n" + bar + "\nLoad two parts\n" + bar + "\n*/\n");

  tavo::LR_NT nt{};
  nt.name = "expr";
  // Counter for the made-up names of ignored non terminals. It belongs to the caller and is
  // carried from call to call; the ordinary name "Expr" leaves it at 0.
  int32_t i = 0;
  char name[8];
  EXPECT_STREQ(tavo::lr_struct_name(&nt, name, sizeof name, &i), "Expr");
  nt.ignore = 1;
  // "Ignore_1" needs 9 bytes with its NUL, so a buffer of 8 loses the digit. The counter still
  // moves on to 1, which is why the next call gives "Ignore_2".
  EXPECT_STREQ(tavo::lr_struct_name(&nt, name, sizeof name, &i), "Ignore_");  // cut, terminated
  EXPECT_EQ(i, 1);
  EXPECT_STREQ(tavo::lr_struct_name(&nt, buf, sizeof buf, &i), "Ignore_2");
}

// The generated files of SUMS compile with the compiler of this build against the project's
// "lrx.inc".
TEST(Cgen, GeneratedCodeCompiles) {
  ScratchDir dir;
  auto lr = compile("X", kSums);
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  tavo_test::write_file(dir.file("use.cc"),
                        "#include \"lrx.inc\"\n"
                        "#include \"SUMS.STR\"\n"
                        "#include \"SUMS.CC\"\n"
                        "static_assert(SUMS_SUM_n == 5 && SUMS_n == 8);\n"
                        "int main() { SUMS_cmd c{}; (void)c; SUMS_NT_SUM s{}; "
                        "return s.NUMBER == nullptr ? 0 : 1; }\n");
  // With -fsyntax-only nothing is linked or run. The static_assert on the numbers is still
  // evaluated, and main only has to show that the types and the field NUMBER exist.
  EXPECT_EQ(test_files::run_cxx(dir.path(), {"-fsyntax-only", "use.cc"}, "use.out"), 0)
      << read_file(dir.file("use.out"));
  // The code file compiled on its own, with the structure file named by LRX_STRUCT.
  EXPECT_EQ(test_files::run_cxx(
                dir.path(), {"-fsyntax-only", "-DLRX_STRUCT=\"SUMS.STR\"", "-x", "c++", "SUMS.CC"},
                "code.out"),
            0)
      << read_file(dir.file("code.out"));
}

// note [C names] in lr/lr_cgen.cc: names that are no plain C identifiers change in the
// generated identifiers only, and the files compile.
TEST(Cgen, NamesThatAreNoPlainIdentifiers) {
  struct Row {
    int line;
    std::string nt;     // the non terminal's name
    std::string field;  // its field in the structure of S
    std::string macro;  // its access macro
  };
  // Bytes that cannot stand in an identifier become an underscore and two hex digits: '-' is 2D,
  // so a-b gives a_2Db. Fields then get a capital first letter, which already sets "int" apart as
  // Int; NULL has nothing to capitalise and gets an underscore at the end. Access macros start
  // with G_, so NULL and 9x need no further change there.
  const Row rows[] = {
      {__LINE__, "NULL", "NULL_", "G_NULL"},
      {__LINE__, "EOF", "EOF_", "G_EOF"},
      {__LINE__, "errno", "Errno", "G_errno"},
      {__LINE__, "int", "Int", "G_int"},
      {__LINE__, "class", "Class", "G_class"},
      {__LINE__, "SIZE_MAX", "SIZE_MAX_", "G_SIZE_MAX"},
      {__LINE__, "__LINE__", "__LINE___", "G___LINE__"},
      {__LINE__, "_Bool", "_Bool_", "G__Bool"},
      {__LINE__, "a-b", "A_2Db", "G_a_2Db"},
      {__LINE__, "9x", "_9x", "G_9x"},
      {__LINE__, "x.y'z", "X_2Ey_27z", "G_x_2Ey_27z"},
      {__LINE__, "\xC3\xA9", "_C3_A9_", "G__C3_A9"},
      {__LINE__, "plain", "Plain", "G_plain"},
  };
  std::string rule, terminals;
  // All names go into one sequence, so S has a field for each of them. Their common terminal 'x'
  // causes no conflict, because the position in the sequence tells which one is next.
  for (const Row& row : rows) {
    rule += " " + row.nt;
    terminals += row.nt + " ('x')\n";
  }
  ScratchDir dir;
  auto lr = compile("G", "LR (TITLE ('t') RULES (S (" + rule + ")\n" + terminals + ") STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("G.STR"));
  std::string cc = read_file(dir.file("G.CC"));
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    // The text around the name, here "*" and ";", pins the whole identifier; a longer name that
    // merely contains it does not match. The searches below use blanks and "(_T)" in the same way.
    EXPECT_NE(st.find("  LR_PT *" + row.field + ";\n"), std::string::npos) << st;
    EXPECT_NE(st.find(" " + row.macro + "(_T) ((_T).l"), std::string::npos);
    EXPECT_NE(st.find(" " + row.macro + "_n "), std::string::npos);
    EXPECT_NE(cc.find("  S->" + row.field + " "), std::string::npos) << cc;
    EXPECT_NE(cc.find("=   " + row.macro + "(NPS);\n"), std::string::npos);
  }
  tavo_test::write_file(dir.file("use.cc"),
                        "#include \"lrx.inc\"\n#include \"G.STR\"\n#include \"G.CC\"\n"
                        "int main() { G_NT_S s{}; return s.NULL_ == nullptr ? 0 : 1; }\n");
  // The number file gets a source of its own: it and the structure file both define G_n, with
  // different values, so one source cannot include both.
  tavo_test::write_file(dir.file("n.cc"), "#include \"lrx.inc\"\n#include \"G.N\"\n");
  for (const char* f : {"use.cc", "n.cc"}) {
    EXPECT_EQ(test_files::run_cxx(dir.path(), {"-fsyntax-only", f}, "cc.out"), 0)
        << f << "\n" << read_file(dir.file("cc.out"));
  }
}

// Grammar names go through the same change: every identifier made from them is one.
TEST(Cgen, GrammarNamesThatAreNoPlainIdentifiers) {
  struct Row {
    int line;
    std::string name;   // the grammar's NAME
    std::string nps;    // its pointer set type
    std::string macro;  // the access macro of its non terminal C
    std::string count;  // its count macro
  };
  // Here the changed name is the prefix of each identifier, so no G_ protects it. INT8 is a plain
  // name, but with the non terminal C it would give INT8_C, a macro of <stdint.h>, and so that
  // macro alone gets an underscore at the end. In "2nd" the leading digit needs an underscore in
  // front.
  const Row rows[] = {
      {__LINE__, "INT8", "INT8_NPS", "INT8_C_", "INT8_n"},
      {__LINE__, "my-lang", "my_2Dlang_NPS", "my_2Dlang_C", "my_2Dlang_n"},
      {__LINE__, "2nd", "_2nd_NPS", "_2nd_C", "_2nd_n"},
      {__LINE__, "lrx", "lrx_NPS", "lrx_C", "lrx_n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    ScratchDir dir;
    auto lr = compile("X", "LR (NAME (" + row.name +
                               ") TITLE ('t') RULES (S (C add) C ('c') add ('a')) STRUCT CODE)");
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->errors.severe, 0);
    // File names keep the grammar's NAME as written (my-lang.STR); only the identifiers inside are
    // changed. The NAME also takes precedence over the "X" given to compile().
    std::string st = read_file(dir.file(row.name + ".STR"));
    EXPECT_NE(st.find("typedef struct " + row.nps + "\n"), std::string::npos) << st;
    EXPECT_NE(st.find(" " + row.macro + "(_T)"), std::string::npos) << st;
    // The total is 4 for the three non terminals S, C and add.
    EXPECT_NE(st.find(" " + row.count + "                      4  \n"), std::string::npos) << st;
    tavo_test::write_file(dir.file("use.cc"), "#include \"lrx.inc\"\n#include \"" + row.name +
                                                  ".STR\"\n#include \"" + row.name + ".CC\"\n");
    tavo_test::write_file(dir.file("n.cc"),
                          "#include \"lrx.inc\"\n#include \"" + row.name + ".N\"\n");
    for (const char* f : {"use.cc", "n.cc"}) {
      EXPECT_EQ(test_files::run_cxx(dir.path(), {"-fsyntax-only", f}, "cc.out"), 0)
          << f << "\n" << read_file(dir.file("cc.out"));
    }
  }
}

// Every macro that the generated files can see, as a member name: upper-case ones keep their
// spelling as fields, so each must be changed; the files still compile.
TEST(Cgen, MacrosVisibleToGeneratedCodeAsNames) {
  ScratchDir dir;
  tavo_test::write_file(dir.file("m.cc"), "#include \"lrx.inc\"\n");
  // -dM with -E prints the macros in force at the end of the source, predefined ones included, one
  // #define to a line. The list therefore follows the compiler and headers of this build.
  ASSERT_EQ(test_files::run_cxx(dir.path(), {"-dM", "-E", "-o", "macros.txt", "m.cc"}, "m.out"), 0)
      << read_file(dir.file("m.out"));
  std::istringstream in(read_file(dir.file("macros.txt")));
  std::string rule, terminals;
  int names = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string define, name;
    words >> define >> name;
    // Cuts off a parameter list: "INT8_C(c)" becomes INT8_C. Without a parenthesis find() gives
    // npos and substr keeps the whole name.
    name = name.substr(0, name.find('('));
    // Names that begin with a lower-case letter or an underscore are passed over.
    if (define != "#define" || name.empty() || !(name[0] >= 'A' && name[0] <= 'Z')) continue;
    rule += " " + name;
    terminals += name + " ('x')\n";
    ++names;
  }
  // Without this check an empty or misread macro list would let the test pass with nothing tried.
  ASSERT_GT(names, 50);
  auto lr = compile("G", "LR (TITLE ('t') RULES (S (" + rule + ")\n" + terminals + ") STRUCT CODE)");
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  tavo_test::write_file(dir.file("use.cc"), "#include \"lrx.inc\"\n#include \"G.STR\"\n"
                                            "#include \"G.CC\"\n");
  // A field still spelled like a macro would be expanded inside the structure, which is what this
  // compile is there to show.
  EXPECT_EQ(test_files::run_cxx(dir.path(), {"-fsyntax-only", "use.cc"}, "cc.out"), 0)
      << read_file(dir.file("cc.out"));
}

// A client program built from the generated files and the library loads the saved table, parses
// a text and fills the structures of SUM and SUMS from the tree.
const char kClient[] = R"(#include "lrx.inc"
#include "SUMS.STR"
#include "SUMS.CC"
#include <cstdio>
#include <cstring>
#include "table/lr2.h"

static const char* text_of(const LR_PT* pt) {
  return pt != nullptr && tavo::lr_pt_text(pt) ? tavo::lr_pt_text(pt) : "-";
}

int main(int, char** argv) {
  tavo::LR2* table = nullptr;
  if (tavo::lr2_open(&table, argv[1]) != 0) return 2;
  tavo::LR_P* p = nullptr;
  tavo::lr_parse_open(&p, table, "12+3;\n;", nullptr, 1000);
  if (p->errors != 0 || p->parse_tree == nullptr) return 3;
  SUMS_NT_SUMS sums{};
  SUMS_LOAD_NT_SUMS(&sums, p->parse_tree);
  std::printf("SUMS.SUM %s\n", sums.SUM != nullptr ? "set" : "null");
  tavo::XV* V = tavo::lr_linearize_tree(p);
  for (int32_t i = 0; i < V->count; ++i) {
    LR_PT* pt = static_cast<LR_PT*>(V->d[i]);
    if (pt->rc == nullptr || pt->rc->nt == nullptr || std::strcmp(pt->rc->nt->name, "SUM") != 0 ||
        std::strcmp(tavo::lr_pt_name(pt), "SUM") == 0) {
      continue;  // not a SUM node (a repetition list node is named after its non terminal)
    }
    SUMS_NT_SUM sum{};
    SUMS_LOAD_NT_SUM(&sum, pt);
    std::printf("%s NUMBER %s END %s PLUS_TERM %s\n", tavo::lr_pt_name(pt), text_of(sum.NUMBER), text_of(sum.END),
                sum.PLUS_TERM != nullptr ? "set" : "null");
  }
  tavo::lr_parse_free(p);
  tavo::lr2_free(table);
  return 0;
}
)";

// Goes the whole way: compile() leaves the generated sources and the saved table SUMS.LRS in
// `dir`, the client is built from the sources, and the table is its only argument.
TEST(Cgen, GeneratedCodeFillsStructuresFromAParsedTree) {
  std::string lib = std::string(TAVO_BINARY_DIR) + "/libtavo.a";
  if (!tavo_test::file_exists(lib)) GTEST_SKIP() << "no library at " << lib;
  ScratchDir dir;
  auto lr = compile("X", kSums);
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  tavo_test::write_file(dir.file("client.cc"), kClient);
  // The library stands after client.cc because a linker usually takes from an archive only what
  // earlier inputs still need; -lpthread follows the library for the same reason.
  ASSERT_EQ(
      test_files::run_cxx(dir.path(), {"-o", "client", "client.cc", lib, "-lpthread"}, "link.out"),
      0)
      << read_file(dir.file("link.out"));
  std::string cmd =
      "'" + dir.file("client") + "' '" + dir.file("SUMS.LRS") + "' > '" + dir.file("out") + "'";
  // The client returns 2 when the table does not open and 3 when the parse has errors or no tree,
  // so either one stops the test here.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // The client's text "12+3;\n;" holds two sums. In the first, NUMBER is 12 and "+3" fills
  // PLUS_TERM; the second is a lone ";", so NUMBER stays null and prints as "-". "plain" and
  // "empty" are the names lr_pt_name gives for the two nodes.
  EXPECT_EQ(read_file(dir.file("out")),
            "SUMS.SUM set\n"
            "plain NUMBER 12 END ; PLUS_TERM set\n"
            "empty NUMBER - END ; PLUS_TERM null\n");
}

// A range uses `number` twice, a list of ranges repeats it; REUSE lets both. The member's field
// for its second place gets "_2", and more "_" where a member already has that name.
const char kRanges[] =
    "LR (NAME (R) TITLE ('t') RULES (\n"
    " ranges (range (REPEAT))\n"
    " range (number dots number number_2 (OPTIONAL))\n"
    " number (digit (REPEAT))\n"
    " digit ('0123456789' (CHOICE))\n"
    " number_2 ('#')\n"
    " dots ('..'))\n"
    " STRING (number) REUSE (number) STRUCT CODE)";

TEST(Cgen, MembersUsedTwiceInOneRuleGetAFieldEach) {
  ScratchDir dir;
  std::string g = kRanges;
  auto lr = compile("X", g);
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(lr->errors.severe, 0);
  std::string st = read_file(dir.file("R.STR"));
  EXPECT_NE(st.find("typedef struct R_NT_range {\n  LR_PT *Number;\n  LR_PT *Number_2_;\n"
                    "  LR_PT *Dots;\n  LR_PT *Number_2;\n } R_NT_range;\n"),
            std::string::npos)
      << st;
  std::string cc = read_file(dir.file("R.CC"));
  EXPECT_NE(cc.find("  S->Number           =   R_number(NPS);\n"
                    "  S->Number_2_        =   lrx_nth(PT, R_number_n, 2);\n"
                    "  S->Dots             =   R_dots(NPS);\n"
                    "  S->Number_2         =   R_number_2(NPS);\n  return S;\n"),
            std::string::npos)
      << cc;
  // Without REUSE nothing of it: the grammar is refused with 0020.
  g.replace(g.find(" REUSE (number)"), std::string(" REUSE (number)").size(), "");
  auto refused = compile("X", g);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->errors.reuses, 1);
}

// The load procedure of a range fills both places from a parsed tree, in text order.
const char kRangeClient[] = R"(#include "lrx.inc"
#include "R.STR"
#include "R.CC"
#include <cstdio>
#include "table/lr2.h"

static const char* text_of(const LR_PT* pt) {
  return pt != nullptr && tavo::lr_pt_text(pt) ? tavo::lr_pt_text(pt) : "-";
}

int main(int, char** argv) {
  tavo::LR2* table = nullptr;
  if (tavo::lr2_open(&table, argv[1]) != 0) return 2;
  tavo::LR_P* p = nullptr;
  tavo::lr_parse_open(&p, table, "1..5 # 20 .. 3", nullptr, 1000);
  if (p->errors != 0 || p->parse_tree == nullptr) return 3;
  LR_PT* list = tavo::lr_pt_first(p->parse_tree);
  R_NT_range all{};
  R_LOAD_NT_range(&all, list);  // a list of a choice: the fields come from its items' children
  std::printf("list %s %s\n", text_of(all.Number), text_of(all.Number_2_));
  for (LR_PT* pt = tavo::lr_pt_first(list); pt != nullptr; pt = tavo::lr_pt_next(pt)) {
    R_NT_range r{};
    R_LOAD_NT_range(&r, pt);
    std::printf("%s %s %s %s\n", text_of(r.Number), text_of(r.Number_2_), text_of(r.Dots),
                r.Number_2 != nullptr ? "#" : "-");
  }
  tavo::lr_parse_free(p);
  tavo::lr2_free(table);
  return 0;
}
)";

TEST(Cgen, GeneratedCodeFillsBothPlacesOfAMember) {
  std::string lib = std::string(TAVO_BINARY_DIR) + "/libtavo.a";
  if (!tavo_test::file_exists(lib)) GTEST_SKIP() << "no library at " << lib;
  struct Row {
    int line;
    const char* list;  // the option of `range` in `ranges`
    const char* out;
  };
  const Row rows[] = {
      {__LINE__, "REPEAT", "list - -\n1 5 .. #\n20 3 .. -\n"},
      // The items of a choice list carry its component: only the list itself loads, from the
      // children of all its items in text order, as lrx_add enters them.
      {__LINE__, "CHOICE", "list 1 5\n- - - -\n- - - -\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    ScratchDir dir;
    std::string g = kRanges;
    g.replace(g.find("REPEAT"), 6, row.list);
    auto lr = compile("X", g);
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->errors.severe, 0);
    tavo_test::write_file(dir.file("client.cc"), kRangeClient);
    ASSERT_EQ(test_files::run_cxx(dir.path(), {"-o", "client", "client.cc", lib, "-lpthread"},
                                  "link.out"),
              0)
        << read_file(dir.file("link.out"));
    std::string cmd =
        "'" + dir.file("client") + "' '" + dir.file("R.LRS") + "' > '" + dir.file("out") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(read_file(dir.file("out")), row.out);
  }
}

}  // namespace
