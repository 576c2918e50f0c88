// Output files of the compile: written through a temporary file beside the target, replacing it
// only when every write succeeded, never leaving a temporary or half-written file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>
#include <string>

#include "lr/lr_print.h"
#include "lr/open_util.h"

namespace {

using tavo::LR_OUT;
using tavo_test::dir_names;
using tavo_test::read_file;
using tavo_test::ScratchDir;
using tavo_test::write_file;

TEST(OpenOutput, CommitReplacesTheTargetWholeAndLeavesNothingElse) {
  ScratchDir dir;
  std::string t = dir.file("out.txt");
  write_file(t, "old content that is longer than the new one\n");
  LR_OUT o;
  ASSERT_EQ(tavo::lr_out_open(&o, t.c_str(), false), 0);
  std::fputs("new\n", o.f);
  // Until the commit the target keeps its old content.
  EXPECT_EQ(read_file(t), "old content that is longer than the new one\n");
  EXPECT_EQ(tavo::lr_out_close(&o), 0);
  EXPECT_EQ(o.f, nullptr);
  EXPECT_EQ(read_file(t), "new\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"out.txt"}));
}

TEST(OpenOutput, NewFilesGetTheUsualPermissions) {
  ScratchDir dir;
  mode_t old = ::umask(022);
  LR_OUT o;
  ASSERT_EQ(tavo::lr_out_open(&o, dir.file("p").c_str(), false), 0);
  EXPECT_EQ(tavo::lr_out_close(&o), 0);
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("p").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(OpenOutput, AppendStartsFromTheCurrentContent) {
  ScratchDir dir;
  std::string t = dir.file("s.STR");
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing);
    ::unlink(t.c_str());
    if (existing) write_file(t, "first\n");
    LR_OUT o;
    ASSERT_EQ(tavo::lr_out_open(&o, t.c_str(), true), 0);
    std::fputs("second\n", o.f);
    EXPECT_EQ(tavo::lr_out_close(&o), 0);
    EXPECT_EQ(read_file(t), existing ? "first\nsecond\n" : "second\n");
    EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"s.STR"}));
  }
}

TEST(OpenOutput, DiscardKeepsTheTarget) {
  ScratchDir dir;
  std::string t = dir.file("keep");
  write_file(t, "kept\n");
  LR_OUT o;
  ASSERT_EQ(tavo::lr_out_open(&o, t.c_str(), false), 0);
  std::fputs("lost\n", o.f);
  tavo::lr_out_discard(&o);
  EXPECT_EQ(read_file(t), "kept\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"keep"}));
}

TEST(OpenOutput, TargetsThatCannotBeWritten) {
  ScratchDir dir;
  write_file(dir.file("plain"), "x");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  LR_OUT o;
  // No such directory, a directory that is a regular file, no name at all: refused at open.
  EXPECT_EQ(tavo::lr_out_open(&o, dir.file("none/x").c_str(), false), 2);
  EXPECT_EQ(tavo::lr_out_open(&o, dir.file("plain/x").c_str(), false), 2);
  EXPECT_EQ(tavo::lr_out_open(&o, "", false), 2);
  EXPECT_EQ(tavo::lr_out_open(&o, nullptr, false), 2);
  // A directory in the target's place: refused when committing, nothing left behind.
  ASSERT_EQ(tavo::lr_out_open(&o, dir.file("sub").c_str(), false), 0);
  std::fputs("text\n", o.f);
  EXPECT_EQ(tavo::lr_out_close(&o), 2);
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"plain", "sub"}));
  EXPECT_TRUE(dir_names(dir.file("sub")).empty());
}

// A write that fails half-way (the file-size limit stands in for a full disk) is detected: the
// old target stays as it was and no temporary file is left.
TEST(OpenOutput, WriteErrorKeepsTheOldTarget) {
  ScratchDir dir;
  std::string t = dir.file("big");
  write_file(t, "previous\n");
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  LR_OUT o;
  int32_t opened = tavo::lr_out_open(&o, t.c_str(), false);
  int32_t closed = 2;
  if (opened == 0) {
    for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", o.f);
    closed = tavo::lr_out_close(&o);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(read_file(t), "previous\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"big"}));
}

}  // namespace
