// `tavo serve`, the grammar playground, through its JSON interface: the real program on a free
// loopback port in a private directory, asked as the page asks.
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_util.h"

namespace {

using json = nlohmann::json;
using tavo_e2e::files_in;
using tavo_e2e::read_file;
using tavo_e2e::TempDir;
using tavo_e2e::write_file;

const std::string kCalc = read_file(TAVO_SOURCE_DIR "/examples/CALC.GR");

// The expression grammar of 40 precedence levels of 45 operators each: about two million
// states, far beyond the budgets the tests give.
std::string levels_grammar() {
  std::string g = "LR\n(NAME (G)\n TITLE ('levels')\n RULES\n (S (E0 SEMI)\n";
  const char* sym = "+-<>=!&|^~@#$?%";
  std::string ops;
  for (int lv = 0, k = 0; lv < 40; ++lv) {
    g += "  E" + std::to_string(lv) + " (E" + std::to_string(lv + 1) + " T" + std::to_string(lv) +
         " (ZERO))\n";
    for (int j = 0; j < 45; ++j, ++k) {
      std::string name = "O" + std::to_string(lv) + "_" + std::to_string(j);
      g += "  T" + std::to_string(lv) + " (" + name + " E" + std::to_string(lv + 1) + ")\n";
      ops += "  " + name + " ('" + sym[k % 15] + sym[k / 15 % 15] + sym[k / 225 % 15] + "')\n";
    }
  }
  g += "  E40 (NUMBER)\n      (OPEN E0 CLOSE)\n  NUMBER (DIGIT (REPEAT))\n";
  g += "  DIGIT ('0123456789' (CHOICE))\n  OPEN ('(')\n  CLOSE (')')\n  SEMI (';')\n" + ops;
  g += " )\n STRING (NUMBER)\n)\n";
  return g;
}

// The server, started in `dir` with `args` after "serve --port 0"; ended with SIGTERM.
class Server {
 public:
  Server(const std::string& dir, const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> all{"serve", "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv = tavo_e2e::argv_of(all);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      ::execv(TAVO_BIN, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    size_t at = line.find("http://127.0.0.1:");
    if (at != std::string::npos) port_ = std::stoi(line.substr(at + 17));
  }
  ~Server() { (void)stop(); }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Ends the server as Ctrl+C would; its exit code, or -1 when it does not end in time.
  int stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(60, 0);
    return c;
  }
  json post(const std::string& path, const json& body, int* status = nullptr) const {
    auto r = client().Post(path.c_str(), body.dump(), "application/json");
    if (!r) return json();
    if (status != nullptr) *status = r->status;
    return json::parse(r->body, nullptr, false);
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

TEST(Serve, RunShowsTreeErrorsMessagesAndPicture) {
  TempDir t;
  Server s(t.path(), {});
  ASSERT_GT(s.port(), 0);
  json r = s.post("/api/run", {{"grammar", kCalc}, {"text", "1 + 23;\n"}});
  ASSERT_TRUE(r.is_object());
  EXPECT_TRUE(r["compiled"]);
  EXPECT_TRUE(r["parsed"]);
  EXPECT_EQ(r["messages"].size(), 0u);
  ASSERT_TRUE(r["picture"].is_string());
  EXPECT_EQ(r["picture"].get<std::string>().rfind("<svg", 0), 0u);
  const json& tree = r["tree"];
  ASSERT_GT(tree.size(), 3u);
  EXPECT_EQ(tree[0]["name"], "CALC");
  EXPECT_EQ(tree[0]["depth"], 0);
  EXPECT_EQ(tree[0]["from"], 0);
  EXPECT_EQ(tree[0]["to"], 7);  // "1 + 23;" without the line feed
  bool found = false;
  for (const json& n : tree) {
    if (n.value("text", "") == "23") {
      found = true;
      EXPECT_EQ(n["line"], 1);
      EXPECT_EQ(n["column"], 5);
      EXPECT_EQ(n["from"], 4);
      EXPECT_EQ(n["to"], 6);
    }
  }
  EXPECT_TRUE(found);

  // A rejected text: its error with line, column, message and the span marked (UTF-16 offsets:
  // the two bytes of "é" are one unit).
  r = s.post("/api/run", {{"grammar", kCalc}, {"text", "1;\n\xC3\xA9 2 * ;\n"}});
  EXPECT_TRUE(r["compiled"]);
  EXPECT_FALSE(r["parsed"]);
  ASSERT_EQ(r["errors"].size(), 1u);
  const json& e = r["errors"][0];
  EXPECT_EQ(e["line"], 2);
  EXPECT_EQ(e["column"], 1);
  EXPECT_EQ(e["from"], 3);
  EXPECT_EQ(e["to"], 4);
  EXPECT_NE(e["message"].get<std::string>().find("expected "), std::string::npos);

  // A grammar with a severe message on a line, and one without TITLE (a global warning).
  std::string bad = "LR\n(NAME (B)\n TITLE ('b')\n RULES\n (B (X Y))\n X ('x')\n)\n";
  r = s.post("/api/run", {{"grammar", bad}, {"text", "x"}});
  EXPECT_FALSE(r["compiled"]);
  ASSERT_GE(r["messages"].size(), 1u);
  EXPECT_EQ(r["messages"][0]["severity"], "error");
  EXPECT_GT(r["messages"][0]["line"].get<int>(), 0);
  EXPECT_FALSE(r.contains("picture"));
  r = s.post("/api/run", {{"grammar", "LR\n(NAME (A)\n RULES\n (A ('a'))\n)\n"}, {"text", "a"}});
  EXPECT_TRUE(r["parsed"]);
  ASSERT_EQ(r["messages"].size(), 1u);
  EXPECT_EQ(r["messages"][0]["severity"], "warning");
  EXPECT_EQ(r["messages"][0]["number"], 101);
  EXPECT_EQ(s.stop(), 0);
}

// A compile past the memory budget, and one past the time budget, end with their message; the
// server then answers the next change as before.
TEST(Serve, BudgetsEndARunawayCompile) {
  TempDir t;
  struct Case {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {{{"--memory", "64"}, "memory budget (64 MiB)"},
               {{"--memory", "100000", "--seconds", "1"}, "time budget (1 s)"}};
  for (const Case& c : cases) {
    Server s(t.path(), c.args);
    ASSERT_GT(s.port(), 0);
    auto began = std::chrono::steady_clock::now();
    json r = s.post("/api/run", {{"grammar", levels_grammar()}, {"text", "1;"}});
    ASSERT_TRUE(r.is_object()) << c.said;
    EXPECT_NE(r.value("failed", "").find(c.said), std::string::npos) << r.dump();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60));
    r = s.post("/api/run", {{"grammar", kCalc}, {"text", "2;"}});
    EXPECT_TRUE(r["parsed"]) << r.dump();
    EXPECT_EQ(s.stop(), 0);
  }
  EXPECT_TRUE(files_in(t.path()).empty());
}

// The processes whose parent is `pid`, from /proc.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> found;
  DIR* d = ::opendir("/proc");
  if (d == nullptr) return found;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    std::string stat = read_file(std::string("/proc/") + e->d_name + "/stat");
    size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream rest(stat.substr(end + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == pid) found.push_back(static_cast<pid_t>(std::atol(e->d_name)));
  }
  ::closedir(d);
  return found;
}

// Ended while a compile runs, the server ends its worker with it and leaves nothing behind.
TEST(Serve, EndsWithItsWorkers) {
  TempDir t;
  Server s(t.path(), {"--memory", "100000", "--seconds", "120"});
  ASSERT_GT(s.port(), 0);
  std::thread change([&s] {
    (void)s.post("/api/run", {{"grammar", levels_grammar()}, {"text", ""}});
  });
  std::vector<pid_t> workers;
  for (int i = 0; i < 100 && workers.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    workers = children_of(s.pid());
  }
  if (workers.empty()) {
    (void)s.stop();
    change.join();
    FAIL() << "no worker seen";
  }
  auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(s.stop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  change.join();
  for (pid_t w : workers) {
    std::string stat = read_file("/proc/" + std::to_string(w) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.find(") Z") != std::string::npos) << stat;
  }
  EXPECT_TRUE(files_in(t.path()).empty());
}

TEST(Serve, RefusesLargeForeignAndMalformedRequests) {
  TempDir t;
  Server s(t.path(), {});
  ASSERT_GT(s.port(), 0);
  int status = 0;
  s.post("/api/run", {{"grammar", std::string(7u << 20, 'x')}, {"text", ""}}, &status);
  EXPECT_EQ(status, 413);
  s.post("/api/run", {{"grammar", std::string((1u << 20) + 1, 'x')}, {"text", ""}}, &status);
  EXPECT_EQ(status, 413);
  s.post("/api/run", {{"grammar", 12}}, &status);
  EXPECT_EQ(status, 400);
  httplib::Client c = s.client();
  auto r = c.Post("/api/run", "{\"grammar\":\"\",\"text\":\"\"}", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);  // a form another site could send without asking
  httplib::Headers foreign{{"Origin", "http://example.test"}};
  r = c.Post("/api/save", foreign, "{\"grammar\":\"x\"}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  httplib::Headers rebound{{"Host", "attacker.test:" + std::to_string(s.port())}};
  r = c.Get("/api/start", rebound);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  r = c.Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("/app.js"), std::string::npos);
  for (const char* path : {"/../CALC.GR", "/api/file?name=/etc/passwd", "/driver/serve/app.js"}) {
    r = c.Get(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << path;
  }
}

// The named files are loaded at start and saved back; nothing else is read or written, and a
// server without named files saves nothing.
TEST(Serve, SavesOnlyTheNamedFiles) {
  TempDir t;
  write_file(t.file("CALC.GR"), kCalc);
  write_file(t.file("other.txt"), "keep");
  {
    Server s(t.path(), {"CALC.GR", "new.txt"});
    ASSERT_GT(s.port(), 0);
    auto r = s.client().Get("/api/start");
    ASSERT_TRUE(r);
    json j = json::parse(r->body);
    EXPECT_EQ(j["grammar"], kCalc);
    EXPECT_EQ(j["text"], "");  // not there yet: Save makes it
    EXPECT_EQ(j["text_file"], "new.txt");
    int status = 0;
    j = s.post("/api/save", {{"grammar", "G"}, {"text", "T"}, {"other.txt", "x"}}, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(j["saved"], json::array({"CALC.GR", "new.txt"}));
    EXPECT_EQ(s.stop(), 0);
  }
  EXPECT_EQ(read_file(t.file("CALC.GR")), "G");
  EXPECT_EQ(read_file(t.file("new.txt")), "T");
  EXPECT_EQ(read_file(t.file("other.txt")), "keep");
  EXPECT_EQ(files_in(t.path()), (std::set<std::string>{"CALC.GR", "new.txt", "other.txt"}));
  Server s(t.path(), {});
  int status = 0;
  json j = s.post("/api/save", {{"grammar", "X"}}, &status);
  EXPECT_EQ(status, 500);
  EXPECT_EQ(j["saved"].size(), 0u);
  EXPECT_EQ(j["failed"].size(), 1u);
  EXPECT_EQ(read_file(t.file("CALC.GR")), "G");
}

TEST(Serve, CommandLine) {
  TempDir t;
  write_file(t.file("A.GR"), kCalc);
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* said;
  } cases[] = {
      {{"serve", "--port", "70000"}, 16, "--port takes"},
      {{"serve", "--bogus"}, 16, "unknown option '--bogus'"},
      {{"serve", "A.TXT"}, 16, "A.TXT should be a grammar (.GR)"},
      {{"serve", "A.GR", "b", "c"}, 16, "at most a grammar and a text"},
      {{"serve", "A.GR", "A.GR"}, 16, "one file"},
      {{"serve", "--memory", "1"}, 16, "--memory takes"},
      {{"serve", "A.GR", "."}, 12, "cannot be read"},
  };
  for (const Case& c : cases) {
    tavo_e2e::RunResult r = tavo_e2e::run_tavo(t.path(), c.args);
    EXPECT_EQ(r.code, c.code) << c.said;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
