/*
 * Tests the text helpers of support/u.h: loading a whole file with its line ends converted,
 * removing comment lines and quotes in place, and starting the editor on a file name. The loading
 * tests send bytes through a temporary file or a pipe and compare the text and its length. The
 * in-place tests run tables of inputs and wanted results on writable copies. The editor test puts
 * a script named vi on PATH and reads back the arguments it got.
 */
#include "support/u.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support_tmp.h"

namespace tavo {
namespace {

using test::read_file;
using test::TempDir;

// Loads `bytes` through a file; the text and its length.
std::string load(const TempDir& dir, const std::string& bytes) {
  std::string f = dir.write("in", bytes);
  // No row has this length, so a length that was not set does not pass for a right one.
  size_t n = 12345;
  char* t = u_load_ds(f.c_str(), &n);
  EXPECT_NE(t, nullptr);
  if (!t) return "<none>";
  EXPECT_EQ(t[n], '\0');
  // Building the string from the length keeps zero bytes inside the text, where a plain C string
  // would end.
  std::string s(t, n);
  u_free_ds(t);
  return s;
}

TEST(Load, LineEndsAndBytes) {
  TempDir dir;
  struct Row {
    int line;
    std::string in, want;
  };
  const Row rows[] = {
      {__LINE__, "", ""},
      {__LINE__, "a\r\nb\r\n", "a\nb\n"},
      {__LINE__, "a\rb\r", "a\rb\r"},    // a lone carriage return stays
      {__LINE__, "a\r\r\nb", "a\r\nb"},  // only the one right before the line feed goes
      {__LINE__, "\r\n\r\n\n\r", "\n\n\n\r"},
      {__LINE__, std::string("x\0y\r\n", 5), std::string("x\0y\n", 4)},
      {__LINE__, "\xff\x80\x1a", "\xff\x80\x1a"},  // nothing else is translated
  };
  // Each row overwrites the same file, so the rows also run from longer to shorter contents.
  for (const Row& row : rows) EXPECT_EQ(load(dir, row.in), row.want) << "line " << row.line;
  std::string big(300000, 'q');
  EXPECT_EQ(load(dir, big), big);
}

TEST(Load, UnopenableFiles) {
  TempDir dir;
  EXPECT_EQ(u_load_ds(dir.file("missing").c_str()), nullptr);
  EXPECT_EQ(u_load_ds(dir.path().c_str()), nullptr);  // a directory
  u_free_ds(nullptr);
}

TEST(Load, StreamOfUnknownLength) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\r\n";
  // The text is 228890 bytes, more than a pipe holds by default on Linux, so the writer must run
  // while the load reads. It closes the write end when done, since the reader sees the end of the
  // stream only then.
  std::thread writer([&] {
    for (size_t at = 0; at < text.size();) {
      ssize_t w = ::write(fds[1], text.data() + at, text.size() - at);
      if (w <= 0) break;
      at += static_cast<size_t>(w);
    }
    ::close(fds[1]);
  });
  size_t n = 0;
  char* t = u_load_ds(("/proc/self/fd/" + std::to_string(fds[0])).c_str(), &n);
  writer.join();
  ::close(fds[0]);
  ASSERT_NE(t, nullptr);
  std::string want;
  for (int i = 0; i < 20000; ++i) want += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(std::string(t, n), want);
  u_free_ds(t);
  char* empty = u_load_ds("/dev/null");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  u_free_ds(empty);
}

TEST(Text, StripComments) {
  struct Row {
    int line;
    const char* in;
    const char* want;
  };
  // Only a star in the first column starts a comment. It runs up to the line feed, which stays, so
  // later lines keep their numbers: "*a\nb\n*c" becomes "\nb\n".
  const Row rows[] = {
      {__LINE__, "*a\nb\n*c", "\nb\n"},
      {__LINE__, " *x\n", " *x\n"},
      {__LINE__, "a*b\n*\n", "a*b\n\n"},
      {__LINE__, "", ""},
      {__LINE__, "*", ""},
      {__LINE__, "**\n\n*x\ny", "\n\n\ny"},
      {__LINE__, "x\n*comment (LR\n(RULES))\nz", "x\n\n(RULES))\nz"},
  };
  for (const Row& row : rows) {
    std::string s = row.in;
    EXPECT_EQ(u_strip_comments(s.data()), s.data());
    EXPECT_STREQ(s.c_str(), row.want) << "line " << row.line;
  }
}

TEST(Text, StripQuote) {
  struct Row {
    int line;
    const char* in;
    const char* want;
  };
  // Only text that begins with a quote changes: a doubled quote becomes one and a lone quote goes.
  // That holds from the first character on, so two quotes alone give one quote and not an empty
  // text.
  const Row rows[] = {
      {__LINE__, "'it''s'", "it's"},
      {__LINE__, "'abc'", "abc"},
      {__LINE__, "'ab'cd", "abcd"},
      {__LINE__, "''", "'"},
      {__LINE__, "'", ""},
      {__LINE__, "a'b'", "a'b'"},
      {__LINE__, "", ""},
      {__LINE__, "'a''", "a'"},
  };
  for (const Row& row : rows) {
    std::string s = row.in;
    EXPECT_EQ(u_strip_quote1(s.data()), s.data());
    // The text shrinks in place and s keeps its old size, so the comparison must stop at the
    // terminator.
    EXPECT_STREQ(s.c_str(), row.want) << "line " << row.line;
  }
}

TEST(Text, EditorGetsTheNameAsOneArgument) {
  TempDir dir;
  // A stand-in editor that records its arguments, one per line.
  std::string log = dir.file("args");
  std::string vi = dir.write(
      "vi", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log + "'\n");
  ASSERT_EQ(::chmod(vi.c_str(), 0700), 0);
  const char* old = std::getenv("PATH");
  // Copied before PATH is changed, because setenv may invalidate the pointer from getenv.
  std::string saved = old ? old : "";
  ::setenv("PATH", dir.path().c_str(), 1);
  u_edit_ds("a b; rm -rf x $(echo y)");
  // A name starting with a dash arrives as ./-R, so the editor takes it for a file and not for an
  // option.
  u_edit_ds("-R");
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(read_file(log), "a b; rm -rf x $(echo y)\n./-R\n");
}

}  // namespace
}  // namespace tavo
