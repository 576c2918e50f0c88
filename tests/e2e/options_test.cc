// The command line options of the real binary: help and version, bad options, --check with its
// FILE:LINE:COLUMN lines, many texts and -j, --tree=json/sexp/dot with node positions, --utf8
// drawings and the --dot state machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// Help prints this line first on standard output; a bad command line gets it on standard error
// after the message.
const std::string kUsageLine = "Usage: tavo [OPTION]... <grammar|compiled_grammar> [text]...\n";
// The message names no file, so only its place among the other lines tells which file was missing.
const std::string kNotFound = "Fatal error: file not found\n";

// E = ( E ) | x: one node level per parenthesis pair.
const char kDeep[] =
    "LR (NAME (DEEP) RULES\n"
    " (E 'paren' (OPEN E CLOSE)\n"
    "    'x'     (X)\n"
    "  OPEN ('(')\n"
    "  CLOSE (')')\n"
    "  X ('x')\n"
    " ))\n";

// Words after a hidden mark: the mark is text of the item but no node of the output.
const char kMarks[] =
    "LR (NAME (Q) RULES\n"
    " (LIST (ITEM (REPEAT))\n"
    "  ITEM (MARK WORD)\n"
    "  MARK ('#')\n"
    "  WORD (LETTER (REPEAT))\n"
    "  LETTER ('abcdefghijklmnopqrstuvwxyz' (CHOICE))\n"
    " )\n"
    " STRING (WORD)\n"
    " IGNORE (MARK)\n"
    ")\n";

std::string example(const std::string& name) {
  return read_file(std::string(TAVO_SOURCE_DIR) + "/examples/" + name);
}

// A directory with the compiled tables SUMS.LRS (the sums grammar), CALC.LRS and JSON.LRS (the
// examples), DEEP.LRS and Q.LRS.
class Tables {
 public:
  // The check here is EXPECT, since ASSERT returns from the function and cannot be used in a
  // constructor. After a failed compile the test goes on without that table.
  Tables() {
    write_file(d / "SUMS.GR", sums_grammar());
    write_file(d / "CALC.GR", example("CALC.GR"));
    write_file(d / "JSON.GR", example("JSON.GR"));
    write_file(d / "DEEP.GR", kDeep);
    write_file(d / "Q.GR", kMarks);
    for (const char* g : {"SUMS.GR", "CALC.GR", "JSON.GR", "DEEP.GR", "Q.GR"}) {
      RunResult r = run_tavo(d.path(), {g});
      EXPECT_EQ(r.code, 0) << r.out;
    }
  }
  // Made before the constructor's body runs and kept for the whole test: texts and reports go here
  // beside the tables.
  TempDir d;
};

// --- A JSON checker without recursion: true when `s` is one JSON value per line ---

struct Json {
  // Only a reference, so the string has to outlive the checker. Reading s[i] at i == s.size()
  // gives a zero byte, which is why several steps below do without a bounds check.
  const std::string& s;
  // The reading position, shared by all methods. A method that finds the wrong first byte leaves
  // it alone, so value() can try string, number and the three words in turn at the same place.
  size_t i = 0;
  // The line feed is not skipped: it ends a value in this format, so a value broken over two lines
  // fails.
  void space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
  }
  // compare() takes at most the bytes that are left, so a text cut off in mid-word, such as tru at
  // the end, just differs from true.
  bool lit(const char* w) {
    size_t n = std::strlen(w);
    if (s.compare(i, n, w) != 0) return false;
    i += n;
    return true;
  }
  // Checks the bytes as well as the quotes: no raw control byte, and UTF-8 lead bytes followed by
  // the right number of continuation bytes. valid_utf8 relies on the latter.
  bool string() {
    if (s[i] != '"') return false;
    for (++i; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      // Steps past the closing quote before it returns, so the caller goes on with the byte after
      // the string.
      if (c == '"') return ++i, true;
      if (c < 0x20) return false;
      if (c == '\\') {
        ++i;
        if (i >= s.size()) return false;
        if (s[i] == 'u') {
          for (int k = 1; k <= 4; ++k) {
            if (i + k >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + k])))
              return false;
          }
          // Leaves i on the last digit; the step of the for loop then moves past it.
          i += 4;
        } else if (std::strchr("\"\\/bfnrt", s[i]) == nullptr) {
          return false;
        }
      } else if (c >= 0x80) {
        // Length by lead byte: E2 gives 3, D0 gives 2. The bytes 80 to BF (continuations), C0 and
        // C1 give 0 and are refused, as is a lead byte above F4 or a character cut off by the end.
        size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || c > 0xF4 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
          if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        // For E2 82 AC this adds 2, and the loop's own step makes it 3.
        i += n - 1;
      }
    }
    return false;
  }
  // Whole numbers, with no fraction or exponent: line and column are the only numbers in the tree
  // output.
  bool number() {
    size_t b = i;
    if (s[i] == '-') ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i > b;
  }
  // One value; containers on an explicit stack of their closing brackets.
  bool value() {
    // Kept on the heap, so a tree of a million levels does not use up the call stack. For
    // {"a":[1]} it grows to } and ], then shrinks again; the value is whole when it is empty.
    std::vector<char> open;
    // Each turn reads the start of one value; the inner loop then deals with what may follow a
    // finished one.
    for (;;) {
      space();
      if (i >= s.size()) return false;
      char c = s[i];
      if (c == '{' || c == '[') {
        open.push_back(c == '{' ? '}' : ']');
        ++i;
        space();
        // An empty container is finished at once and goes on to the inner loop like a number or a
        // string.
        if (s[i] == open.back()) {
          ++i;
          open.pop_back();
        } else {
          // An object needs its first key and colon before the value; the comma operator skips
          // blanks between the two. The next turn then reads the first member.
          if (c == '{' && !(string() && (space(), s[i++] == ':'))) return false;
          continue;
        }
      } else if (!(string() || number() || lit("true") || lit("false") || lit("null"))) {
        return false;
      }
      // Here a value has just ended. Closing brackets are taken one after another, as each makes
      // its container a finished value in turn; in [[1]] both are closed here.
      for (;;) {
        space();
        if (open.empty()) return true;
        if (s[i] == open.back()) {
          ++i;
          open.pop_back();
          continue;
        }
        if (s[i] != ',') return false;
        ++i;
        space();
        // After a comma an object needs another key. A closing bracket is refused at this point: }
        // is no key, and ] is no start of a value, so [1,] fails in the next turn.
        if (open.back() == '}' && !(string() && (space(), s[i++] == ':'))) return false;
        break;
      }
    }
  }
};

// Each value must be followed by a line feed, the last one too. An empty string passes, having no
// line to check, so a caller that expects output must compare it as well.
bool valid_json_lines(const std::string& s) {
  Json j{s};
  while (j.i < s.size()) {
    if (!j.value()) return false;
    j.space();
    if (j.i >= s.size() || s[j.i] != '\n') return false;
    ++j.i;
  }
  return true;
}

// Runs tavo with `args` in `dir`, standard output into the file `out`; the exit code.
int run_to_file(const std::string& dir, const std::vector<std::string>& args,
                const std::string& out) {
  std::vector<char*> argv = argv_of(args);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Opened before chdir, so a relative name is taken from the test's own directory. Exit code
    // 127 marks a child whose set-up or exec failed.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || in < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(fd, 1);
    ::dup2(in, 0);
    ::execv(TAVO_BIN, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return exit_code(status);
}

// Asks the shell for a dot program in the path. The tests call it after their other checks, so a
// machine without Graphviz skips the pictures only.
bool have_dot() { return std::system("command -v dot >/dev/null 2>&1") == 0; }

// --- Help, version, bad command lines ---

TEST(Options, HelpAndVersion) {
  TempDir d;
  for (const char* h : {"-h", "--help"}) {
    RunResult r = run_tavo(d.path(), {h});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with(kUsageLine)) << r.out;
    for (const char* o : {"-h, --help", "--version", "--utf8", "--check", "--tree=FORMAT", "--dot",
                          "-j, --jobs=N", "\"--\""}) {
      EXPECT_NE(r.out.find(o), std::string::npos) << o;
    }
  }
  RunResult r = run_tavo(d.path(), {"--version"});
  EXPECT_EQ(r.code, 0);
  // regex_match covers the whole output, so exactly one line with three numbers is allowed.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("tavo [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
  EXPECT_EQ(files_in(d.path()), std::set<std::string>{});
}

TEST(Options, BadCommandLines) {
  struct Case {
    // The source line of the row; SCOPED_TRACE shows it, so a failure leads back to its case.
    int line;
    std::vector<std::string> args;
    std::string err;  // the message after "tavo: "
  };
  // No file named here exists in the directory, so code 16 instead of 12 shows that options are
  // judged before files are opened. --tree does not take the next word as its format, whereas -j
  // takes the next word or the rest of its own. The long row of nines must be quoted as given, not
  // wrapped round by overflow.
  const Case cases[] = {
      {__LINE__, {"--x"}, "unknown option '--x'"},
      {__LINE__, {"--x", "SUMS.LRS", "T.TXT"}, "unknown option '--x'"},
      {__LINE__, {"-x", "SUMS.GR"}, "unknown option '-x'"},
      {__LINE__, {"--check", "--utf8", "--bogus", "SUMS.LRS"}, "unknown option '--bogus'"},
      {__LINE__, {"--tree=xml", "SUMS.LRS"}, "unknown tree format 'xml' (json, sexp or dot)"},
      {__LINE__,
       {"--tree", "SUMS.LRS"},
       "option '--tree' needs a format: --tree=json, --tree=sexp or --tree=dot"},
      {__LINE__, {"-j"}, "option '-j' needs a number of jobs"},
      {__LINE__, {"--jobs"}, "option '--jobs' needs a number of jobs"},
      {__LINE__,
       {"-j", "x", "SUMS.LRS"},
       "bad number of jobs 'x' (0 to 1024; 0 = one per processor)"},
      {__LINE__,
       {"-j-1", "SUMS.LRS"},
       "bad number of jobs '-1' (0 to 1024; 0 = one per processor)"},
      {__LINE__,
       {"--jobs=1025", "SUMS.LRS"},
       "bad number of jobs '1025' (0 to 1024; 0 = one per processor)"},
      {__LINE__,
       {"-j", "99999999999999999999", "SUMS.LRS"},
       "bad number of jobs '99999999999999999999' (0 to 1024; 0 = one per processor)"},
      {__LINE__, {"--utf8"}, "no grammar or compiled grammar named"},
      {__LINE__, {"--check", "--"}, "no grammar or compiled grammar named"},
      {__LINE__,
       {"--dot", "SUMS.LRS", "T.TXT"},
       "--dot draws the state machine of a compile: 'SUMS.LRS' is no grammar (.GR)"},
  };
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE("case at line " + std::to_string(c.line));
    RunResult r = run_tavo(d.path(), c.args);
    EXPECT_EQ(r.code, 16);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavo: " + c.err + "\n" + kUsageLine);
    EXPECT_EQ(files_in(d.path()), std::set<std::string>{});
  }
}

// Options end at the first file name and at "--"; "-" is a file name.
TEST(Options, FileNamesThatLookLikeOptions) {
  TempDir d;
  // The table is called after the NAME in the grammar, not after the file: -S.GR with NAME (S)
  // gives S.LRS, which the last step loads.
  write_file(d / "-S.GR", sums_grammar("", " (NAME (S)\n"));
  write_file(d / "T.TXT", "1+2;");
  RunResult r = run_tavo(d.path(), {"--", "-S.GR", "T.TXT"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\n-S loaded to $D/S.LRS, printed to NUL\n"
                        "T.TXT printed to $D/T.PRS\n",
                        normalize(r.out, d.path())),
            "");
  // A single - does not mean standard input. It fails as a name without a fitting extension, with
  // a message on standard output and no usage line.
  r = run_tavo(d.path(), {"-"});
  EXPECT_EQ(r.code, 16);
  EXPECT_EQ(r.out, "- should be .GR or .LRS file\n");
  // After the first file name an option word is a text file name.
  r = run_tavo(d.path(), {"S.LRS", "--check"});
  // Code 12 is for the missing text file called --check; the table S.LRS is there from the first
  // step.
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.out, kNotFound);
}

// --- --check ---

TEST(Options, CheckLines) {
  struct Case {
    int line;
    const char* table;
    std::string text;
    std::string err;  // after "T.TXT:"; empty when accepted
  };
  const Case cases[] = {
      {__LINE__, "SUMS.LRS", "12+3;\n/* a comment */ 4 ;\n", ""},
      {__LINE__, "SUMS.LRS", "12+;", "1:4: error: expected '0'-'9', found ';'"},
      {__LINE__, "DEEP.LRS", "(x))", "1:4: error: expected end of text, found ')'"},
      {__LINE__, "DEEP.LRS", "(x", "1:3: error: expected ')', found end of text"},
      {__LINE__, "DEEP.LRS", "", "1:1: error: expected '(' or 'x', found end of text"},
      // Lines from 1, columns in bytes from the line start (a tab and UTF-8 count as bytes).
      {__LINE__, "DEEP.LRS", "((\n  y))", "2:3: error: expected '(' or 'x', found 'y'"},
      {__LINE__, "DEEP.LRS", "/* \xc3\xa9\n\n */\t(\xe2\x82\xac",
       "3:6: error: expected '(' or 'x', found '\\xe2'"},
      {__LINE__, "DEEP.LRS", "((x)\r\n\r\n)\r\n)",
       "4:1: error: expected end of text, found ')'"},  // a CR before a LF is dropped on reading
      {__LINE__, "CALC.LRS", "1 + ;",
       "1:5: error: expected a number, a group in parentheses or a negated factor, found ';'"},
      {__LINE__, "CALC.LRS", "1 + 2",
       "1:6: error: expected \";\" at the end of an expression, found end of text"},
      {__LINE__, "Q.LRS", "#a #", "1:5: error: expected 'a'-'z', found end of text"},
  };
  Tables t;
  for (const Case& c : cases) {
    SCOPED_TRACE("case at line " + std::to_string(c.line));
    write_file(t.d / "T.TXT", c.text);
    std::set<std::string> before = files_in(t.d.path());
    RunResult r = run_tavo(t.d.path(), {"--check", c.table, "T.TXT"});
    EXPECT_EQ(r.code, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err.empty() ? "" : "T.TXT:" + c.err + "\n");
    EXPECT_EQ(files_in(t.d.path()), before);  // no report file
  }
}

// The expected items are named as the grammar's author would name them, the place is the
// character that does not fit (after the white space the parse skipped), and a text that ends
// inside a string or a comment gets a note line where it began.
TEST(Options, CheckNamesWhatTheAuthorWould) {
  Tables t;
  const std::tuple<int, const char*, std::string, std::string> cases[] = {
      // A missing comma after a number: the place is the next value, not the end of the number.
      {__LINE__, "JSON.LRS", "[1 \"a\"]", "1:4: error: expected ',' or ']', found '\"'"},
      {__LINE__, "JSON.LRS", "[1,\n2\n3]", "3:1: error: expected ',' or ']', found '3'"},
      {__LINE__, "JSON.LRS", "{\"a\":1 \"b\":2}", "1:8: error: expected ',' or '}', found '\"'"},
      {__LINE__, "JSON.LRS", "{\"a\" 1}", "1:6: error: expected ':', found '1'"},
      // A DESCRIBE text stands for everything its non terminal begins with.
      {__LINE__, "JSON.LRS", "[1,,2]",
       "1:4: error: expected an object, an array, a string, a number, true, false or null, "
       "found ','"},
      // A keyword that breaks off: the character where it does.
      {__LINE__, "JSON.LRS", "{\"a\":tru}", "1:9: error: expected 'e', found '}'"},
      {__LINE__, "JSON.LRS", "[nul, 1]", "1:5: error: expected 'l', found ','"},
      // Sets by ranges; what a number may go on with.
      {__LINE__, "JSON.LRS", "[1e]", "1:4: error: expected '+', '-' or '0'-'9', found ']'"},
      {__LINE__, "JSON.LRS", "[1] 2", "1:5: error: expected end of text, found '2'"},
      // The end of the text inside a string (a NOT set by its exclusions) or a comment.
      {__LINE__, "JSON.LRS", "[\"ab",
       "1:5: error: expected any character except '\"' or '\\', '\"' or '\\', found end of text\n"
       "T.TXT:1:2: note: the string began here"},
      {__LINE__, "JSON.LRS", "[1,\n /* open",
       "2:9: error: expected an object, an array, a string, a number, true, false or null, "
       "found end of text\nT.TXT:2:2: note: the comment began here"},
      {__LINE__, "CALC.LRS", "(1+2", "1:5: error: expected ')', found end of text"},
      {__LINE__, "CALC.LRS", "1 2;", "1:3: error: expected '*', '+', '-', '/' or \";\" at the end of an expression, "
       "found '2'"},
      {__LINE__, "SUMS.LRS", "+", "1:1: error: expected '0'-'9' or ';', found '+'"},
      {__LINE__, "SUMS.LRS", "1;2\x01", "1:4: error: expected '+', '0'-'9' or ';', found '\\x01'"},
  };
  for (const auto& [at, table, text, err] : cases) {
    SCOPED_TRACE("case at line " + std::to_string(at));
    write_file(t.d / "T.TXT", text);
    RunResult r = run_tavo(t.d.path(), {"--check", table, "T.TXT"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "T.TXT:" + err + "\n");
  }
}

// More than eight items: eight, then how many more.
TEST(Options, CheckNamesEightItemsAtMost) {
  Tables t;
  write_file(t.d / "W.GR",
             "LR (NAME (W) RULES\n"
             " (S (A) (B) (C) (D) (E) (F) (G) (H) (I) (J)\n"
             "  A ('a') B ('c') C ('e') D ('g') E ('i') F ('k') G ('m') H ('o') I ('q') J ('s')\n"
             " ))\n");
  ASSERT_EQ(run_tavo(t.d.path(), {"W.GR"}).code, 0);
  write_file(t.d / "T.TXT", "z");
  RunResult r = run_tavo(t.d.path(), {"--check", "W.LRS", "T.TXT"});
  EXPECT_EQ(r.err,
            "T.TXT:1:1: error: expected 'a', 'c', 'e', 'g', 'i', 'k', 'm', 'o' or one of 2 more, "
            "found 'z'\n");
}

// --- Many texts and -j ---

TEST(Options, ManyTextsInOrder) {
  Tables t;
  write_file(t.d / "A.TXT", "1+2;");
  write_file(t.d / "B.TXT", "1+;");
  write_file(t.d / "C.TXT", "3;");
  std::string D = t.d.path();
  // A missing text does not stop the run: its message stands in its place and C.TXT is still
  // parsed. Code 12 stays although the last text is fine.
  RunResult r = run_tavo(D, {"SUMS.LRS", "A.TXT", "B.TXT", "MISSING.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.out, "A.TXT printed to " + D + "/A.PRS\nB.TXT errors in " + D + "/B.ERR\n" +
                       kNotFound + "C.TXT printed to " + D + "/C.PRS\n");
  r = run_tavo(D, {"SUMS.LRS", "A.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 0);
  // A compile and then its texts; a failed compile names every text.
  r = run_tavo(D, {"SUMS.GR", "A.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n"
                        "A.TXT printed to $D/A.PRS\nC.TXT printed to $D/C.PRS\n",
                        normalize(r.out, D)),
            "");
  write_file(t.d / "BAD.GR", broken_grammar());
  r = run_tavo(D, {"BAD.GR", "A.TXT", "C.TXT"});
  // With texts waiting, a failed compile ends with 14; the same grammar without a text ends with 0
  // in StateMachinePicture.
  EXPECT_EQ(r.code, 14);
  EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\nBAD errors in $D/BAD.LR\nA.TXT parsing aborted\n"
                        "C.TXT parsing aborted\n",
                        normalize(r.out, D)),
            "");
  // A table that cannot be loaded: texts that cannot be read first, then one message.
  write_file(t.d / "R.LRS", "not a table");
  r = run_tavo(D, {"R.LRS", "MISSING.TXT", "A.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 12);
  EXPECT_TRUE(r.out.starts_with(kNotFound + "Fatal error: R.LRS is not a valid compiled grammar: "))
      << r.out;
  // Two lines in all: one for the missing text and one for the table, not one for each text that
  // could be read.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
  r = run_tavo(D, {"NONE.LRS", "A.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.out, kNotFound);
  // --check over many texts: the worst outcome decides.
  r = run_tavo(D, {"--check", "SUMS.LRS", "A.TXT", "B.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  r = run_tavo(D, {"--check", "SUMS.LRS", "B.TXT", "MISSING.TXT"});
  // A missing file (12) outweighs a rejected text (1).
  EXPECT_EQ(r.code, 12);
  // This message goes to standard output even with --check, whose error lines go to standard
  // error.
  EXPECT_EQ(r.out, kNotFound);
}

// -j N gives the output, the reports and the exit code of -j 1, whatever the mix of texts.
TEST(Options, JobsChangeNothingButTheSpeed) {
  Tables t;
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) {
    // Remainders of i pick the kind of text: .DAT for 3, 10, 17 and so on, missing for 5, 16, 27
    // and 38.
    std::string name = "t/T" + std::to_string(i) + (i % 7 == 3 ? ".DAT" : ".TXT");
    texts.push_back(name);
    if (i % 11 == 5) continue;  // missing
    std::string text;
    // From 200 up to 1000 numbers, so the texts take different times and several jobs can finish
    // out of order.
    for (int k = 0; k < 200 * (i % 5 + 1); ++k) text += std::to_string(k) + (k % 4 ? "+" : ";\n");
    if (i % 3 == 1) text += "+";  // rejected
    write_file(t.d / name, text + ";");
  }
  texts.push_back("t/T3.TXT");  // the same report names as t/T3.DAT: the last one wins
  write_file(t.d / "t/T3.TXT", "1;");
  texts.push_back("t/T10.TXT");  // the same text twice
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"--check"}, {"--tree=json"}, {"--utf8"}}) {
    std::map<std::string, std::string> first;
    RunResult one;
    // 1 has to come first, as it sets the results the others are compared with. 0 means one job
    // per processor, and 64 is more than the 42 texts named.
    for (const char* jobs : {"1", "3", "0", "64"}) {
      SCOPED_TRACE(std::string("-j ") + jobs + " " + (options.empty() ? "" : options[0]));
      // Reports of the previous round are removed, or one that this run failed to write would
      // still be found and compare equal.
      for (const std::string& f : files_in(t.d / "t")) {
        if (f.ends_with(".PRS") || f.ends_with(".ERR")) std::filesystem::remove(t.d / ("t/" + f));
      }
      std::vector<std::string> args = options;
      args.insert(args.end(), {"-j", jobs, "SUMS.LRS"});
      args.insert(args.end(), texts.begin(), texts.end());
      RunResult r = run_tavo(t.d.path(), args);
      std::map<std::string, std::string> reports;
      for (const std::string& f : files_in(t.d / "t")) {
        if (f.ends_with(".PRS") || f.ends_with(".ERR")) reports[f] = read_file(t.d / ("t/" + f));
      }
      if (std::string(jobs) == "1") {
        one = r;
        first = reports;
        EXPECT_EQ(r.code, 12);
        continue;
      }
      EXPECT_EQ(r.code, one.code);
      EXPECT_EQ(r.out, one.out);
      EXPECT_EQ(r.err, one.err);
      EXPECT_EQ(reports, first);
    }
  }
}

// --- --tree ---

// A JSON node as tavo prints it.
std::string node(const std::string& name, const std::string& symbol, int line, int column,
                 const std::string& children, const char* text = nullptr) {
  // The keys stand in the order tavo prints them, as the tests compare plain text. The text
  // argument is a JSON literal with its quotes, left out when null; children are nodes already
  // joined by commas. A leaf X at 2:3 gives
  // {"name":"X","symbol":"X","line":2,"column":3,"text":"x","children":[]}.
  std::string s = "{\"name\":\"" + name + "\",\"symbol\":\"" + symbol +
                  "\",\"line\":" + std::to_string(line) + ",\"column\":" + std::to_string(column);
  if (text != nullptr) s += std::string(",\"text\":") + text;
  return s + ",\"children\":[" + children + "]}";
}

TEST(Options, TreeJsonPositionsAndEscapes) {
  Tables t;
  // Hand-computed positions: white space and comments before strings, line feeds inside a
  // string, a hidden first string, bytes that are not UTF-8.
  struct Case {
    int line;
    const char* table;
    std::string text;
    std::string tree;
  };
  const Case cases[] = {
      {__LINE__, "DEEP.LRS", "( \n (x)/**/)",
       node("paren", "E", 1, 1,
            node("OPEN", "OPEN", 1, 1, "", "\"(\"") + "," +
                node("paren", "E", 2, 2,
                     node("OPEN", "OPEN", 2, 2, "", "\"(\"") + "," +
                         node("x", "E", 2, 3, node("X", "X", 2, 3, "", "\"x\"")) + "," +
                         node("CLOSE", "CLOSE", 2, 4, "", "\")\"")) +
                "," + node("CLOSE", "CLOSE", 2, 9, "", "\")\""))},
      {__LINE__, "Q.LRS", "  #ab\n # cd",
       node("LIST", "LIST", 1, 3,
            node("ITEM", "ITEM", 1, 3,
                 node("ITEM", "ITEM", 1, 3, node("WORD", "WORD", 1, 4, "", "\"ab\"")) + "," +
                     node("ITEM", "ITEM", 2, 2, node("WORD", "WORD", 2, 4, "", "\"cd\""))))},
      {__LINE__, "JSON.LRS", "[\"a\n\tb\", \"\\\"\xff\xc3\xa9\x01\" ,\n 7]", [] {
         std::string first =
             node("string", "VALUE", 1, 2, node("TEXT", "TEXT", 1, 2, "", "\"\\\"a\\n\\tb\\\"\""));
         std::string second = node(
             "string", "VALUE", 2, 6,
             node("TEXT", "TEXT", 2, 6, "", "\"\\\"\\\\\\\"\\udcff\xc3\xa9\\u0001\\\"\""));
         std::string third =
             node("number", "VALUE", 3, 2, node("NUMBER", "NUMBER", 3, 2, "", "\"7\""));
         std::string list = node(
             "NEXT_VALUE", "NEXT_VALUE", 2, 4,
             node("NEXT_VALUE", "NEXT_VALUE", 2, 4,
                  node("COMMA", "COMMA", 2, 4, "", "\",\"") + "," + second) +
                 "," +
                 node("NEXT_VALUE", "NEXT_VALUE", 2, 15,
                      node("COMMA", "COMMA", 2, 15, "", "\",\"") + "," + third));
         std::string items = node("LBRACKET", "LBRACKET", 1, 1, "", "\"[\"") + "," + first + "," +
                             list + "," + node("RBRACKET", "RBRACKET", 3, 3, "", "\"]\"");
         return node("JSON", "JSON", 1, 1,
                     node("array", "VALUE", 1, 1, node("items", "ARRAY", 1, 1, items)));
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("case at line " + std::to_string(c.line));
    // The file name holds a byte that is not UTF-8 too; it must come out escaped in the same way.
    write_file(t.d / "T\xff.TXT", c.text);
    std::set<std::string> before = files_in(t.d.path());
    RunResult r = run_tavo(t.d.path(), {"--tree=json", c.table, "T\xff.TXT"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "{\"file\":\"T\\udcff.TXT\",\"tree\":" + c.tree + "}\n");
    EXPECT_TRUE(valid_json_lines(r.out));
    EXPECT_EQ(files_in(t.d.path()), before);  // no .PRS
  }
}

TEST(Options, TreeForTools) {
  Tables t;
  write_file(t.d / "B.TXT", "(x");
  write_file(t.d / "C.TXT", "x");
  write_file(t.d / "E.TXT", "[\"a\\\"\x01\xff\", true]");
  // S-expressions: a comment line naming the text, then the tree on one line.
  RunResult r = run_tavo(t.d.path(), {"--tree=sexp", "DEEP.LRS", "C.TXT", "B.TXT", "C.TXT"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "; \"C.TXT\"\n(x (X \"x\"))\n; \"C.TXT\"\n(x (X \"x\"))\n");
  EXPECT_EQ(r.err, "B.TXT:1:3: error: expected ')', found end of text\n");
  r = run_tavo(t.d.path(), {"--tree=sexp", "JSON.LRS", "E.TXT"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "; \"E.TXT\"\n(JSON (array (items (LBRACKET \"[\") (string (TEXT "
            "\"\\\"a\\\\\\\"\\001\\377\\\"\")) (NEXT_VALUE (NEXT_VALUE (COMMA \",\") (true (TRUE "
            "\"true\")))) (RBRACKET \"]\"))))\n");
  // With a compile, standard output holds the trees only; the compile's lines go to standard
  // error.
  r = run_tavo(t.d.path(), {"--tree=json", "DEEP.GR", "C.TXT"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "{\"file\":\"C.TXT\",\"tree\":" +
                       node("x", "E", 1, 1, node("X", "X", 1, 1, "", "\"x\"")) + "}\n");
  EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\nDEEP loaded to $D/DEEP.LRS, printed to NUL\n",
                        normalize(r.err, t.d.path())),
            "");
  r = run_tavo(t.d.path(), {"--tree=json", "DEEP.LRS", "MISSING.TXT"});
  EXPECT_EQ(r.code, 12);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kNotFound);
  // Graphviz.
  r = run_tavo(t.d.path(), {"--tree=dot", "JSON.LRS", "E.TXT"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.starts_with("digraph \"E.TXT\" {\n")) << r.out;
  EXPECT_NE(r.out.find("[label=\"TEXT\\n\\\"\\\"a\\\\\\\"\\\\x01\\\\xff\\\"\\\"\""),
            std::string::npos)
      << r.out;
  if (!have_dot()) GTEST_SKIP() << "Graphviz is not installed";
  write_file(t.d / "TREE.DOT", r.out);
  EXPECT_EQ(std::system(("dot -Tsvg " + (t.d / "TREE.DOT") + " -o " + (t.d / "TREE.svg")).c_str()),
            0);
  EXPECT_NE(read_file(t.d / "TREE.svg").find("<svg"), std::string::npos);
}

// A tree 1,000,000 levels deep is printed whole in every format. The parentheses are hidden, so
// that the output holds one node per level (and the positions still count them).
TEST(Options, TreeOfAMillionLevels) {
  TempDir d;
  write_file(d / "H.GR",
             "LR (NAME (H) RULES\n"
             " (E 'paren' (OPEN E CLOSE)\n"
             "    'x'     (X)\n"
             "  OPEN ('(')\n"
             "  CLOSE (')')\n"
             "  X ('x')\n"
             " )\n"
             " IGNORE (OPEN CLOSE))\n");
  ASSERT_EQ(run_tavo(d.path(), {"H.GR"}).code, 0);
  const size_t n = 1000000;
  // One line of 2,000,001 bytes: the k-th ( is at column k and x at 1,000,001.
  write_file(d / "DEEP.TXT", std::string(n, '(') + "x" + std::string(n, ')'));
  ASSERT_EQ(run_to_file(d.path(), {"--tree=json", "H.LRS", "DEEP.TXT"}, d / "out"), 0);
  std::string json = read_file(d / "out");
  EXPECT_TRUE(valid_json_lines(json));
  std::string deepest = node("paren", "E", 1, static_cast<int>(n), "");
  deepest.resize(deepest.size() - 2);  // open: its children follow
  EXPECT_NE(json.find(deepest +
                      node("x", "E", 1, static_cast<int>(n + 1),
                           node("X", "X", 1, static_cast<int>(n + 1), "", "\"x\"")) +
                      "]}]}"),
            std::string::npos);
  size_t count = 0;
  // Going on one byte after a match finds the next one and not the same again. The x and X nodes
  // have other names, so the count is n.
  for (size_t at = 0; (at = json.find("{\"name\":\"paren\"", at)) != std::string::npos; ++at) {
    ++count;
  }
  EXPECT_EQ(count, n);
  std::string closing;
  // Each of the n + 2 nodes (n pairs, x and X) ends with ]}, and as each is the last child of its
  // parent, all of these stand together at the end.
  for (size_t k = 0; k < n + 2; ++k) closing += "]}";
  EXPECT_TRUE(json.ends_with(closing + "}\n"));
  json.clear();
  ASSERT_EQ(run_to_file(d.path(), {"--tree=sexp", "H.LRS", "DEEP.TXT"}, d / "out"), 0);
  std::string sexp = read_file(d / "out");
  EXPECT_EQ(std::count(sexp.begin(), sexp.end(), '('), n + 2);  // one per node
  EXPECT_EQ(std::count(sexp.begin(), sexp.end(), ')'), n + 2);
  EXPECT_TRUE(sexp.ends_with("(x (X \"x\"))" + std::string(n, ')') + "\n"));
  sexp.clear();
  ASSERT_EQ(run_to_file(d.path(), {"--tree=dot", "H.LRS", "DEEP.TXT"}, d / "out"), 0);
  std::string dot = read_file(d / "out");
  // Three lines before the nodes, a line per node and per edge, the closing line.
  EXPECT_EQ(std::count(dot.begin(), dot.end(), '\n'), 3 + (n + 2) + (n + 1) + 1);
}

// --- --utf8 ---

// The code page 437 drawing with its four box bytes as UTF-8 characters.
std::string as_utf8(const std::string& s) {
  // Works only on text without these four byte values of its own: é is C3 A9, and its C3 would
  // turn into a box character.
  std::string t;
  // Unsigned, because a signed char would never equal 0xC4.
  for (unsigned char c : s) {
    if (c == 0xC4) {
      t += "\u2500";
    } else if (c == 0xB3) {
      t += "\u2502";
    } else if (c == 0xC3) {
      t += "\u251C";
    } else if (c == 0xC0) {
      t += "\u2514";
    } else {
      t += static_cast<char>(c);
    }
  }
  return t;
}

bool valid_utf8(const std::string& s) {
  // Turns the text into one JSON string, so that the byte checks of Json::string do the work. What
  // JSON does not allow raw is escaped or replaced first, else a line feed alone would fail it.
  std::string quoted = "\"";
  for (char c : s) {
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '"' || c == '\\') {
      quoted += '\\', quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // The cast keeps bytes from 80 up out of this branch; as negative chars they would become
      // blanks and escape the check.
      quoted += ' ';
    } else {
      quoted += c;
    }
  }
  return valid_json_lines(quoted + "\"\n");
}

TEST(Options, Utf8Drawings) {
  Tables t;
  // UTF-8 in the text (none of its bytes is a box byte of code page 437), in strings and in
  // white space.
  write_file(t.d / "T.TXT",
             "[\"\xd0\xb6\xe2\x82\xac\", /* \xe6\x97\xa5 */ {\"k\xd0\xb6\": [1, 2]}]");
  write_file(t.d / "F.TXT", "[\"\xd0\xb6\xe2\x82\xac\", {\"k\" 1}]");
  // F.TXT lacks a colon and is rejected, yet the code is 0: a plain parse puts the error into
  // F.ERR.
  ASSERT_EQ(run_tavo(t.d.path(), {"JSON.LRS", "T.TXT", "F.TXT"}).code, 0);
  // Read now, since the second run writes to the same two names.
  std::string prs = read_file(t.d / "T.PRS");
  std::string err = read_file(t.d / "F.ERR");
  // The box bytes make the plain drawing invalid UTF-8, which also shows that the check can fail.
  EXPECT_FALSE(valid_utf8(prs));
  RunResult r = run_tavo(t.d.path(), {"--utf8", "JSON.LRS", "T.TXT", "F.TXT"});
  EXPECT_EQ(r.code, 0);
  std::string prs8 = read_file(t.d / "T.PRS");
  std::string err8 = read_file(t.d / "F.ERR");
  EXPECT_TRUE(valid_utf8(prs8));
  EXPECT_TRUE(valid_utf8(err8));
  EXPECT_EQ(prs8, as_utf8(prs));  // the same tree: every box byte is one box character
  EXPECT_EQ(err8, as_utf8(err));
  // The comparisons above would hold for a drawing without branches as well, so at least one
  // branch must be there.
  EXPECT_NE(prs8.find("\u2514\u2500"), std::string::npos);
}

// --- --dot ---

TEST(Options, StateMachinePicture) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  write_file(d / "O.GR", sums_grammar(" SAVE ('out/O.V1.LRS')\n", " (NAME (O)\n"));
  std::filesystem::create_directories(d / "out");
  RunResult r = run_tavo(d.path(), {"--dot", "SUMS.GR"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n"
                        "State machine drawn in $D/SUMS.DOT\n",
                        normalize(r.out, d.path())),
            "");
  std::string dot = read_file(d / "SUMS.DOT");
  std::string listing = read_file(d / "SUMS.LR");
  // One node per state of the listing, each reducing state marked.
  std::regex total("States: Total of ([0-9]+)");
  std::smatch m;
  // The numbers below come from m, which points into the listing, so that string must stay
  // unchanged until then.
  ASSERT_TRUE(std::regex_search(listing, m, total));
  size_t states = 0, reducing = 0, listed_reducing = 0;
  for (size_t at = 0; (at = dot.find(" [label=\"State ", at)) != std::string::npos; ++at) ++states;
  for (size_t at = 0; (at = dot.find("peripheries=2", at)) != std::string::npos; ++at) ++reducing;
  for (size_t at = 0; (at = listing.find("  Reduce by ", at)) != std::string::npos; ++at) {
    ++listed_reducing;
  }
  EXPECT_EQ(states, std::stoul(m[1]));
  EXPECT_EQ(reducing, listed_reducing);
  // Samples of the picture: the digits share one edge label [0-9], arrow and dot are UTF-8, and
  // peripheries=2 gives a reducing state its double outline.
  for (const char* part :
       {"digraph \"SUMS\" {\n", "  s0 [label=\"State 0 START\\l\"];\n",
        "  s1 [label=\"State 1 FINAL\\l\", style=bold];\n",
        "  s3 [label=\"State 3\\lplain: SUM \xE2\x86\x92 NUMBER \xE2\x80\xA2 PLUS_TERM END\\l",
        "  s7 [label=\"State 7\\lreduce DIGIT(8): DIGIT \xE2\x86\x92 [0-9]\\l\", peripheries=2];\n",
        "  s0 -> s1 [label=\"SUMS\"];\n", "  s0 -> s5 [label=\"';'\"];\n",
        "  s0 -> s7 [label=\"[0-9]\"];\n"}) {
    EXPECT_NE(dot.find(part), std::string::npos) << part;
  }
  // Beside the table, whatever its name; not for a compile with severe errors.
  r = run_tavo(d.path(), {"--dot", "O.GR"});
  EXPECT_EQ(r.code, 0);
  // Only the last extension is replaced: O.V1.LRS becomes O.V1.DOT.
  EXPECT_TRUE(exists(d / "out/O.V1.DOT"));
  write_file(d / "BAD.GR", broken_grammar());
  r = run_tavo(d.path(), {"--dot", "BAD.GR"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find("State machine"), std::string::npos);
  EXPECT_FALSE(exists(d / "BAD.DOT"));
  // A state machine file that cannot be written is said, and the exit code shows it.
  std::filesystem::create_directories(d / "SUMS.DOT.dir");
  // The file is swapped for an empty directory of the same name, which cannot be opened for
  // writing whatever rights the user has.
  std::filesystem::remove(d / "SUMS.DOT");
  std::filesystem::rename(d / "SUMS.DOT.dir", d / "SUMS.DOT");
  r = run_tavo(d.path(), {"--dot", "SUMS.GR"});
  EXPECT_EQ(r.code, 12);
  EXPECT_NE(r.out.find("Fatal error: " + d.path() + "/SUMS.DOT cannot be written\n"),
            std::string::npos);
  if (!have_dot()) GTEST_SKIP() << "Graphviz is not installed";
  for (const char* f : {"out/O.V1.DOT"}) {
    EXPECT_EQ(std::system(("dot -Tsvg " + (d / f) + " -o " + (d / "M.svg")).c_str()), 0);
    EXPECT_NE(read_file(d / "M.svg").find("<svg"), std::string::npos);
  }
  // Uses the text read after the first run, as SUMS.DOT itself is a directory by now.
  write_file(d / "S.DOT", dot);
  EXPECT_EQ(std::system(("dot -Tsvg " + (d / "S.DOT") + " -o " + (d / "S.svg")).c_str()), 0);
  EXPECT_NE(read_file(d / "S.svg").find("State 0 START"), std::string::npos);
}

}  // namespace
}  // namespace tavo_e2e
