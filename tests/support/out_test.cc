// Output files: written through a temporary file beside the target, replacing it only when every
// write succeeded, never leaving a temporary or half-written file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>

#include "support/u.h"
#include "test_files.h"

namespace {

using tavo::U_OUT;
using test_files::dir_names;
using test_files::write_file;
using ScratchDir = test_files::WorkDir;

std::string read_file(const std::string& path) { return test_files::read_file_or_marker(path); }

TEST(Output, CommitReplacesTheTargetWholeAndLeavesNothingElse) {
  ScratchDir dir;
  std::string t = dir.file("out.txt");
  write_file(t, "old content that is longer than the new one\n");
  U_OUT o;
  ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), false), 0);
  std::fputs("new\n", o.f);
  // Until the commit the target keeps its old content.
  EXPECT_EQ(read_file(t), "old content that is longer than the new one\n");
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  EXPECT_EQ(o.f, nullptr);
  EXPECT_EQ(read_file(t), "new\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"out.txt"}));
}

TEST(Output, NewFilesGetTheUsualPermissionsReplacedOnesKeepTheirs) {
  ScratchDir dir;
  mode_t old = ::umask(022);
  U_OUT o;
  ASSERT_EQ(tavo::u_out_open(&o, dir.file("p").c_str(), false), 0);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  ::umask(old);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("p").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // A replaced file keeps its own permissions.
  ASSERT_EQ(::chmod(dir.file("p").c_str(), 0640), 0);
  ASSERT_EQ(tavo::u_out_open(&o, dir.file("p").c_str(), false), 0);
  EXPECT_EQ(tavo::u_out_close(&o), 0);
  ASSERT_EQ(::stat(dir.file("p").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A write-protected file is not replaced. The check needs a user that permissions bind, so the
// child drops to "nobody" when it runs as root, in a directory of its own under /tmp.
TEST(OutputDeathTest, AWriteProtectedTargetIsRefused) {
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
        char tmpl[] = "/tmp/tavo-out-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::exit(3);
        std::string t = std::string(tmpl) + "/ro";
        write_file(t, "kept\n");
        ::chmod(t.c_str(), 0444);
        U_OUT o;
        bool refused = tavo::u_out_open(&o, t.c_str(), false) == 2;
        bool kept = read_file(t) == "kept\n";
        ::unlink(t.c_str());
        ::rmdir(tmpl);
        std::exit(refused && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Output, AppendStartsFromTheCurrentContent) {
  ScratchDir dir;
  std::string t = dir.file("s.STR");
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing);
    ::unlink(t.c_str());
    if (existing) write_file(t, "first\n");
    U_OUT o;
    ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), true), 0);
    std::fputs("second\n", o.f);
    EXPECT_EQ(tavo::u_out_close(&o), 0);
    EXPECT_EQ(read_file(t), existing ? "first\nsecond\n" : "second\n");
    EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"s.STR"}));
  }
}

TEST(Output, DiscardKeepsTheTarget) {
  ScratchDir dir;
  std::string t = dir.file("keep");
  write_file(t, "kept\n");
  U_OUT o;
  ASSERT_EQ(tavo::u_out_open(&o, t.c_str(), false), 0);
  std::fputs("lost\n", o.f);
  tavo::u_out_discard(&o);
  EXPECT_EQ(read_file(t), "kept\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"keep"}));
}

TEST(Output, TargetsThatCannotBeWritten) {
  ScratchDir dir;
  write_file(dir.file("plain"), "x");
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  U_OUT o;
  // No such directory, a directory that is a regular file, no name at all: refused at open.
  EXPECT_EQ(tavo::u_out_open(&o, dir.file("none/x").c_str(), false), 2);
  EXPECT_EQ(tavo::u_out_open(&o, dir.file("plain/x").c_str(), false), 2);
  EXPECT_EQ(tavo::u_out_open(&o, "", false), 2);
  EXPECT_EQ(tavo::u_out_open(&o, nullptr, false), 2);
  // A directory in the target's place: refused when committing, nothing left behind.
  ASSERT_EQ(tavo::u_out_open(&o, dir.file("sub").c_str(), false), 0);
  std::fputs("text\n", o.f);
  EXPECT_EQ(tavo::u_out_close(&o), 2);
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"plain", "sub"}));
  EXPECT_TRUE(dir_names(dir.file("sub")).empty());
}

// A write that fails half-way (the file-size limit stands in for a full disk) is detected: the
// old target stays as it was and no temporary file is left.
TEST(Output, WriteErrorKeepsTheOldTarget) {
  ScratchDir dir;
  std::string t = dir.file("big");
  write_file(t, "previous\n");
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  U_OUT o;
  int32_t opened = tavo::u_out_open(&o, t.c_str(), false);
  int32_t closed = 2;
  if (opened == 0) {
    for (int i = 0; i < 1000; ++i) std::fputs("0123456789\n", o.f);
    closed = tavo::u_out_close(&o);
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(opened, 0);
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(read_file(t), "previous\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"big"}));
}

// A process that gives up its writes (the user's abort) removes its temporary files: an open
// file then never reaches its target, and nothing new can be opened. The process-wide effect
// runs in a child of its own.
TEST(OutputDeathTest, RemovingTheTemporariesEndsEveryWrite) {
  ScratchDir dir;
  std::string t = dir.file("out.txt");
  write_file(t, "before\n");
  EXPECT_EXIT(
      {
        U_OUT o;
        bool ok = tavo::u_out_open(&o, t.c_str(), false) == 0;
        std::fputs("after\n", o.f);
        tavo::u_out_remove_temporaries();
        ok = ok && tavo::u_out_close(&o) == 2;
        U_OUT later;
        ok = ok && tavo::u_out_open(&later, dir.file("new.txt").c_str(), false) == 2;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(t), "before\n");
  EXPECT_EQ(dir_names(dir.path()), (std::set<std::string>{"out.txt"}));
}

}  // namespace
