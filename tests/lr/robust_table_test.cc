// Damaged compact tables through the library: the saved table of the sums sample, cut at every
// length, with single bytes changed at every position, and with every 32-bit word replaced by
// values that point elsewhere in the image or nowhere. Each damaged file must be refused by
// lr2_open, or load into a table that parses texts to an end: no sanitizer report, no crash,
// no hang. Every case runs in a child process with a time limit, so that one fault is reported
// with its case and the others still run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lr/lr.h"
#include "table/lr2.h"
#include "runtime/lr_parse.h"
#include "test_files.h"

namespace tavo {
namespace {

using test_files::read_file;
using test_files::write_file;

// The sums sample compiled in the current directory; its table file's bytes.
std::string sums_table() {
  std::string g = read_file(std::string(TAVO_SOURCE_DIR) + "/examples/SUMS.GR");
  std::vector<char> text(g.begin(), g.end());
  text.push_back('\0');
  LR* lr = nullptr;
  lr_open("SUMS", text.data(), &lr);
  if (lr != nullptr) lr_free(lr);
  return read_file("SUMS.LRS");
}

const char* const kTexts[] = {"12+3;\n1;;", "", "1+", "+;", "12 + 3 ; 4 ;", "\x80\xff;;1"};

// What a child does with one damaged file: load it and, when it loads, parse every text.
void load_and_parse(const std::string& file) {
  LR2* t = nullptr;
  const char* reason = nullptr;
  if (lr2_open(&t, file.c_str(), &reason) != LR2_OK) return;
  for (const char* text : kTexts) {
    LR_P* p = nullptr;
    lr_parse_open(&p, t, text, nullptr, 1000);
    if (p != nullptr) {
      (void)lr_linearize_tree(p);
      lr_parse_free(p);
    }
  }
  lr2_free(t);
}

// Runs `cases` damaged images: each is loaded here (a refusal ends the case); one that loads
// is parsed in a child with a time limit (3 s, ample for these few short texts), at most four
// at a time. Returns the names of the cases whose child did not end cleanly.
std::vector<std::string> run_cases(const std::vector<std::pair<std::string, std::string>>& cases) {
  struct Child {
    pid_t pid;
    size_t index;
    std::chrono::steady_clock::time_point start;
  };
  std::vector<std::string> bad;
  std::vector<Child> running;
  auto reap = [&](size_t keep) {
    while (running.size() > keep) {
      for (size_t i = 0; i < running.size();) {
        int status = 0;
        pid_t r = ::waitpid(running[i].pid, &status, WNOHANG);
        bool late = std::chrono::steady_clock::now() - running[i].start > std::chrono::seconds(3);
        if (r == 0 && late) {
          ::kill(running[i].pid, SIGKILL);
          ::waitpid(running[i].pid, &status, 0);
          bad.push_back(cases[running[i].index].first + ": no end within 3 s (hang)");
        } else if (r == 0) {
          ++i;
          continue;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          bad.push_back(cases[running[i].index].first + ": child status " + std::to_string(status));
        }
        std::remove((std::to_string(running[i].index) + ".LRS").c_str());
        running.erase(running.begin() + static_cast<long>(i));
      }
      if (running.size() > keep) ::usleep(500);
    }
  };
  for (size_t next = 0; next < cases.size(); ++next) {
    std::string file = std::to_string(next) + ".LRS";
    write_file(file, cases[next].second);
    LR2* t = nullptr;
    if (lr2_open(&t, file.c_str()) != LR2_OK) {
      std::remove(file.c_str());
      continue;
    }
    lr2_free(t);
    reap(3);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      // Reports of failed parses go to the default names in a directory of the child's own.
      std::string dir = "c" + std::to_string(next);
      std::filesystem::create_directory(dir);
      std::filesystem::current_path(dir);
      load_and_parse("../" + file);
      std::filesystem::current_path("..");
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
      ::_exit(0);
    }
    running.push_back({pid, next, std::chrono::steady_clock::now()});
  }
  reap(0);
  return bad;
}

std::string first_of(const std::vector<std::string>& bad) {
  std::string s;
  for (size_t i = 0; i < bad.size() && i < 20; ++i) s += bad[i] + "\n";
  return s;
}

class RobustTable : public ::testing::Test {
 protected:
  test_files::WorkDir here;
  std::string table = sums_table();
};

TEST_F(RobustTable, EveryTruncationIsRefused) {
  ASSERT_GT(table.size(), 100u);
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t n = 0; n < table.size(); ++n) {
    cases.push_back({"length " + std::to_string(n), table.substr(0, n)});
  }
  std::vector<std::string> bad = run_cases(cases);
  EXPECT_TRUE(bad.empty()) << bad.size() << " faults, first:\n" << first_of(bad);
  // A cut file never loads.
  for (size_t n = 0; n < table.size(); n += 7) {
    write_file("cut.LRS", table.substr(0, n));
    LR2* t = nullptr;
    EXPECT_NE(lr2_open(&t, "cut.LRS"), LR2_OK) << "length " << n;
  }
}

TEST_F(RobustTable, ChangedBytesAreRefusedOrParse) {
  ASSERT_GT(table.size(), 100u);
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t i = 0; i < table.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(table[i]);
    for (unsigned v : {0u, 0xffu, b ^ 1u, b ^ 0x80u, (b + 4u) & 0xffu, (b - 4u) & 0xffu}) {
      if (v == b) continue;
      std::string damaged = table;
      damaged[i] = static_cast<char>(v);
      char name[64];
      std::snprintf(name, sizeof name, "byte %zu: %#04x -> %#04x", i, b, v);
      cases.push_back({name, damaged});
    }
  }
  std::vector<std::string> bad = run_cases(cases);
  EXPECT_TRUE(bad.empty()) << bad.size() << " faults, first:\n" << first_of(bad);
}

TEST_F(RobustTable, ReplacedWordsAreRefusedOrParse) {
  ASSERT_GT(table.size(), 100u);
  std::vector<std::pair<std::string, std::string>> cases;
  uint64_t seed = 7;
  auto rnd = [&seed](uint64_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return (seed >> 33) % n;
  };
  const int64_t L = static_cast<int64_t>(table.size());
  for (int64_t i = 0; i + 4 <= L; i += 4) {
    int32_t w;
    std::memcpy(&w, table.data() + i, 4);
    // Offsets count from the set's base, which lies 28 bytes before the file's start.
    const int64_t inside = 36 + static_cast<int64_t>(rnd(static_cast<uint64_t>(L - 8)));
    for (int64_t v :
         {int64_t{0}, int64_t{64}, int64_t{w} + 4, int64_t{w} - 4, int64_t{w} + 8, int64_t{w} + 24,
          int64_t{w} - 16, int64_t{INT32_MAX}, int64_t{-1}, inside, int64_t{1}, int64_t{L + 28}}) {
      int32_t x = static_cast<int32_t>(static_cast<uint32_t>(v));
      if (x == w) continue;
      std::string damaged = table;
      std::memcpy(damaged.data() + i, &x, 4);
      cases.push_back(
          {"word at " + std::to_string(i) + ": " + std::to_string(w) + " -> " + std::to_string(x),
           damaged});
    }
  }
  std::vector<std::string> bad = run_cases(cases);
  EXPECT_TRUE(bad.empty()) << bad.size() << " faults, first:\n" << first_of(bad);
}

TEST_F(RobustTable, RandomFilesAreRefused) {
  uint64_t seed = 11;
  auto rnd = [&seed]() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(seed >> 33);
  };
  std::vector<std::pair<std::string, std::string>> cases;
  for (int k = 0; k < 200; ++k) {
    std::string f(static_cast<size_t>(rnd() % 3000), '\0');
    for (auto& c : f) c = static_cast<char>(rnd());
    // Half of them with a plausible area-file header: root 64 and the true image length.
    if (k % 2 == 0 && f.size() >= 8) {
      int32_t root = 64, n = static_cast<int32_t>(f.size()) - 8;
      std::memcpy(f.data(), &root, 4);
      std::memcpy(f.data() + 4, &n, 4);
    }
    cases.push_back({"random file " + std::to_string(k), f});
  }
  std::vector<std::string> bad = run_cases(cases);
  EXPECT_TRUE(bad.empty()) << bad.size() << " faults, first:\n" << first_of(bad);
}

}  // namespace
}  // namespace tavo
