// The progress and abort monitor through a pseudo-terminal: "?" and the phase, keys that do
// nothing, ESC, a compile that ends first, signals, and the terminal's settings afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "e2e/e2e_util.h"

namespace tavo_e2e {
namespace {

// The question mark is escaped because wait_for takes a pattern; the expected lines further down
// hold the same text with a plain one.
const char* const kPrompt = "\nPress \\? to obtain current status, <ESC> to stop\n\n";
// Only the codes 0201 to 0209 fit, so neither 0211 Finished nor 0212 Aborted by user can pass for
// the answer to a ?.
const char* const kPhaseStamp = "[0-9][0-9]:[0-9][0-9]\\.[0-9][0-9] 020[1-9] [A-Za-z]";

// Enough alternatives that the compile is still running while the test types (it takes
// seconds); the tests never depend on how long exactly.
constexpr int kBigGrammar = 20000;

// Compares line mode, echo, the signal keys and the read limits VMIN and VTIME with the settings
// taken before the run; other settings are not compared.
void expect_terminal_restored(const PtyRun& run) {
  termios now = run.now();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), run.before().c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(now.c_cc[VMIN], run.before().c_cc[VMIN]);
  EXPECT_EQ(now.c_cc[VTIME], run.before().c_cc[VTIME]);
}

TEST(Monitor, StatusKeyShowsThePhaseOtherKeysDoNothingEscAborts) {
  TempDir d;
  write_file(d / "BIG.GR", big_grammar(kBigGrammar));
  PtyRun run(d.path(), {"BIG.GR"});
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_TRUE(run.wait_for(kPrompt)) << run.text();

  // The mark is taken before the key is sent, and the search starts there, so older text cannot
  // count as the answer.
  size_t mark = run.text().size();
  run.send("?");
  ASSERT_TRUE(run.wait_for(kPhaseStamp, mark)) << run.text();

  // An arrow key, a letter, a function key and Alt+x: nothing; the monitor still answers "?".
  mark = run.text().size();
  // Four of these keys begin with the ESC byte, so the monitor has to read each as one key; taking
  // the first byte alone would abort the compile.
  run.send("\x1b[A");
  run.send("x");
  run.send("\x1bOP");
  run.send("\x1bx");
  run.send("\x1b[15~");
  run.send("?");
  ASSERT_TRUE(run.wait_for(kPhaseStamp, mark)) << run.text();
  EXPECT_EQ(run.text().find("Aborted"), std::string::npos);

  run.send("\x1b");
  // The exit code is 0 despite the abort, since no text was waiting to be parsed; with a text it
  // is 14.
  EXPECT_EQ(run.finish(), 0);
  std::string out = normalize(run.text(), d.path());
  // match_lines gives an empty string when the lines fit. The two 02 lines answer the two ? keys;
  // the five keys between them add none.
  EXPECT_EQ(match_lines("@ *\n\nPress ? to obtain current status, <ESC> to stop\n\n"
                        "@ 02*\n@ 02*\n@ 0212 Aborted by user\n",
                        out),
            "")
      << out;
  EXPECT_EQ(files_in(d.path()), std::set<std::string>{"BIG.GR"});
  expect_terminal_restored(run);
}

// A sequence that never gets its final byte ends at the pause after it, and an ESC inside one
// starts anew: neither swallows the keys that follow.
TEST(Monitor, ACutShortSequenceLeavesTheNextKeysAlone) {
  TempDir d;
  write_file(d / "BIG.GR", big_grammar(kBigGrammar));
  PtyRun run(d.path(), {"BIG.GR"});
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_TRUE(run.wait_for(kPrompt)) << run.text();

  size_t mark = run.text().size();
  run.send("\x1b[");
  // A ? may itself belong to an ESC [ sequence, so sent at once it could be taken as part of it.
  // The pause has to be longer than the monitor's wait for the next byte.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  run.send("?");
  ASSERT_TRUE(run.wait_for(kPhaseStamp, mark)) << run.text();

  // The second ESC drops the unfinished sequence and, as no byte follows it, counts as the abort
  // key.
  run.send("\x1b[\x1b");
  EXPECT_EQ(run.finish(), 0);
  std::string out = normalize(run.text(), d.path());
  EXPECT_NE(out.find(" 0212 Aborted by user\n"), std::string::npos) << out;
  EXPECT_EQ(files_in(d.path()), std::set<std::string>{"BIG.GR"});
  expect_terminal_restored(run);
}

TEST(Monitor, EscWithATextFileSaysParsingAbortedAndExits14) {
  TempDir d;
  write_file(d / "BIG.GR", big_grammar(kBigGrammar));
  write_file(d / "T.TXT", "k000001aaax");
  PtyRun run(d.path(), {"BIG.GR", "T.TXT"});
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_TRUE(run.wait_for(kPrompt)) << run.text();
  run.send("\x1b");
  EXPECT_EQ(run.finish(), 14);
  std::string out = normalize(run.text(), d.path());
  EXPECT_EQ(match_lines("@ *\n\nPress ? to obtain current status, <ESC> to stop\n\n"
                        "@ 0212 Aborted by user\nT.TXT parsing aborted\n",
                        out),
            "")
      << out;
  // The text is named as aborted but gets no report, neither T.PRS nor T.ERR.
  EXPECT_EQ(files_in(d.path()), (std::set<std::string>{"BIG.GR", "T.TXT"}));
  expect_terminal_restored(run);
}

TEST(Monitor, ACompileThatEndsFirstEndsTheMonitorQuietly) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  PtyRun run(d.path(), {"SUMS.GR"});
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  // There is no wait for the prompt here: this small grammar may be done at any moment.
  EXPECT_EQ(run.finish(), 0);
  std::string out = normalize(run.text(), d.path());
  EXPECT_EQ(match_lines("@ *\n\nPress ? to obtain current status, <ESC> to stop\n\n"
                        "@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n",
                        out),
            "")
      << out;
  expect_terminal_restored(run);
}

TEST(Monitor, SignalsRestoreTheTerminal) {
  struct Row {
    int line;
    bool by_key;  // the terminal's interrupt character, else kill()
    int sig;
  };
  const Row rows[] = {
      {__LINE__, true, SIGINT}, {__LINE__, false, SIGTERM}, {__LINE__, false, SIGHUP}};
  for (const Row& row : rows) {
    SCOPED_TRACE("row at line " + std::to_string(row.line));
    TempDir d;
    write_file(d / "BIG.GR", big_grammar(kBigGrammar));
    PtyRun run(d.path(), {"BIG.GR"});
    if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    ASSERT_TRUE(run.wait_for(kPrompt)) << run.text();
    if (row.by_key) {
      // Byte 3 is Ctrl+C. The terminal turns it into SIGINT only while ISIG is set, so this row
      // also shows that the monitor keeps the signal keys working.
      run.send("\x03");
    } else {
      ::kill(run.pid(), row.sig);
    }
    // An end by signal n reads as 128 + n: 130 for SIGINT (2), 143 for SIGTERM (15), 129 for
    // SIGHUP (1).
    EXPECT_EQ(run.finish(), 128 + row.sig);
    expect_terminal_restored(run);
    EXPECT_EQ(files_in(d.path()), std::set<std::string>{"BIG.GR"});
  }
}

TEST(Monitor, AStoppedCompileGivesTheTerminalBackAndTakesItAgainWhenContinued) {
  TempDir d;
  write_file(d / "BIG.GR", big_grammar(kBigGrammar));
  PtyRun run(d.path(), {"BIG.GR"}, Seat::job);
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_TRUE(run.wait_for(kPrompt)) << run.text();
  EXPECT_EQ(run.now().c_lflag & (ICANON | ECHO), 0u);
  run.send("\x1a");  // the terminal's suspend character
  ASSERT_TRUE(run.wait_for("\\[stopped\\]\n")) << run.text();
  expect_terminal_restored(run);
  // Taken while the job is stopped, so a stamp found after it comes from the continued compile.
  size_t mark = run.text().size();
  ::kill(run.pid(), SIGUSR1);
  run.send("?");  // read only when the monitor's settings are back: no line feed follows
  ASSERT_TRUE(run.wait_for(kPhaseStamp, mark)) << run.text();
  run.send("\x1b");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_NE(run.text().find(" 0212 Aborted by user\n"), std::string::npos) << run.text();
  EXPECT_EQ(files_in(d.path()), std::set<std::string>{"BIG.GR"});
  expect_terminal_restored(run);
}

TEST(Monitor, InTheBackgroundTheTerminalIsLeftAlone) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  PtyRun run(d.path(), {"SUMS.GR"}, Seat::background);
  if (!run.started()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  EXPECT_EQ(run.finish(), 0);
  std::string out = normalize(run.text(), d.path());
  // The prompt lines are absent, unlike in the foreground run of the same grammar.
  EXPECT_EQ(
      match_lines("@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n", out),
      "")
      << out;
  expect_terminal_restored(run);
}

TEST(Monitor, WithoutATerminalOnlyTheFirstStampLineAndKeysAreNotRead) {
  TempDir d;
  write_file(d / "SUMS.GR", sums_grammar());
  // If these bytes were read as keys, the first ESC would abort the compile; the expected 0211
  // Finished shows that they are not.
  write_file(d / "KEYS", "?\x1b?\x1b");
  RunResult r = run_tavo(d.path(), {"SUMS.GR"}, d / "KEYS");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(match_lines("@ *\n@ 0211 Finished\nSUMS loaded to $D/SUMS.LRS, printed to $D/SUMS.LR\n",
                        normalize(r.out, d.path())),
            "")
      << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace tavo_e2e
