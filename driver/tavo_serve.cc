// The grammar playground (driver/tavo_serve.h).
//
// note [serve worker]: every change of the page is compiled and parsed in a worker process, the
// program itself started again as `tavo serve --worker MB` in a process group of its own, that
// reads the request on standard input and writes the result on a copy of standard output (its
// standard output proper goes to /dev/null, so that nothing the compile prints can spoil the
// JSON). The worker sets the library's memory budget (m_set_limit) to MB: a grammar that asks
// for more ends the worker with the out-of-memory exit code, which the server turns into the
// budget's message. The server ends a worker (and the Graphviz process under it) that runs past
// the time budget. A process of its own is the only way that ends a runaway compile at once and
// leaves the server whole: the compile has no point at which it could be stopped from outside,
// and the out-of-memory path ends the process it runs in.
#include "driver/tavo_serve.h"

#ifdef TAVO_SERVE_BUILT

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/tavo.h"
#include "driver/tavo_talk.h"
#include "lr/lr.h"
#include "lr/lr_dot.h"
#include "lr/lr_state.h"
#include "support/m.h"
#include "support/u.h"
#include "tavo/tavo.hpp"

extern char** environ;

namespace tavo {

namespace {

using json = nlohmann::json;

// The largest grammar or text the page may send, and the largest request body (both with room
// for JSON's escapes).
constexpr size_t TAVO_SERVE_TEXT_MAX = 1u << 20;
constexpr size_t TAVO_SERVE_BODY_MAX = 6u << 20;
// The nodes of the tree sent to the page; a larger tree is cut with a note.
constexpr size_t TAVO_SERVE_NODES_MAX = 20000;
constexpr int64_t TAVO_SERVE_ERRORS_MAX = 50;  // errors of a text shown at most
// Pictures are drawn for state machines of at most this many states.
constexpr int32_t TAVO_SERVE_STATES_MAX = 150;
// The largest picture (SVG bytes) and the largest worker answer taken.
constexpr size_t TAVO_SERVE_SVG_MAX = 8u << 20;
constexpr size_t TAVO_SERVE_ANSWER_MAX = 64u << 20;
// Workers that may run at once; a change beyond them is refused as busy.
constexpr int TAVO_SERVE_WORKERS_MAX = 4;

struct TAVO_SERVE {
  std::string host = "127.0.0.1";
  int port = 8080;
  size_t memory_mb = 512;    // the library's memory budget of one worker
  int seconds = 10;          // the time budget of one worker
  std::string grammar_file;  // the named files; empty when not named
  std::string text_file;
  std::string self;             // the program, for the workers
  std::string dot;              // the Graphviz program, empty when there is none
  std::set<std::string> hosts;  // the Host header values a request may carry
  bool any_host = false;        // listening on every address: any Host header is taken
  std::mutex lock;              // guards `workers` and `running`
  std::set<pid_t> workers;      // the running workers' process groups
  int running = 0;              // changes being worked on (at most TAVO_SERVE_WORKERS_MAX)
};

std::string tavo__dump(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool tavo__digits(const char* s, long min, long max, long* out) {
  if (s == nullptr || *s == 0) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno != 0 || *end != 0 || v < min || v > max) return false;
  *out = v;
  return true;
}

// A program found on the PATH, or empty.
std::string tavo__on_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= p.size()) {
    size_t to = p.find(':', from);
    if (to == std::string::npos) to = p.size();
    std::string dir = p.substr(from, to - from);
    if (dir.empty()) dir = ".";
    std::string f = dir + "/" + name;
    if (access(f.c_str(), X_OK) == 0) return f;
    from = to + 1;
  }
  return "";
}

// Writes `in` to `fd_in` and reads `fd_out` until it ends, at most `max` bytes, until `deadline`.
// Result: false when the deadline passed or the output was longer than `max`.
bool tavo__pump(int fd_in, const std::string& in, int fd_out, std::string* out, size_t max,
                std::chrono::steady_clock::time_point deadline) {
  size_t sent = 0;
  if (in.empty() && fd_in >= 0) {
    close(fd_in);
    fd_in = -1;
  }
  char buf[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    pollfd f[2];
    int n = 0;
    f[n++] = pollfd{fd_out, POLLIN, 0};
    if (fd_in >= 0) f[n++] = pollfd{fd_in, POLLOUT, 0};
    int r = poll(f, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left, 1000)));
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    if (n == 2 && (f[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t w = write(fd_in, in.data() + sent, std::min<size_t>(in.size() - sent, 65536));
      if (w > 0) sent += static_cast<size_t>(w);
      if (w < 0 && errno != EINTR && errno != EAGAIN) sent = in.size();
      if (sent == in.size()) {
        close(fd_in);
        fd_in = -1;
      }
    }
    if ((f[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      ssize_t got = read(fd_out, buf, sizeof buf);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        if (fd_in >= 0) close(fd_in);
        return true;
      }
      if (out->size() + static_cast<size_t>(got) > max) break;
      out->append(buf, static_cast<size_t>(got));
    }
  }
  if (fd_in >= 0) close(fd_in);
  return false;
}

// Starts `argv` with pipes on its standard input and output, with every signal at its default
// and none blocked; with `own_group` in a process group of its own (a worker), else in the
// caller's (the Graphviz program, which then ends with its worker). Result: the process, or -1.
pid_t tavo__spawn(const std::vector<std::string>& args, bool own_group, int* to, int* from) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&at, &none);
  posix_spawnattr_setsigdefault(&at, &all);
  posix_spawnattr_setpgroup(&at, 0);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                    (own_group ? POSIX_SPAWN_SETPGROUP : 0));
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &fa, &at, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    return -1;
  }
  *to = in[1];
  *from = out[0];
  return pid;
}

// Ends the process `pid` (its process group with `group`) when `kill_it`, and collects it; its
// wait status.
int tavo__reap(pid_t pid, bool group, bool kill_it) {
  if (kill_it) (void)kill(group ? -pid : pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (group && !kill_it) (void)kill(-pid, SIGKILL);  // whatever the worker left in its group
  return status;
}

// The picture of a state machine: `dot -Tsvg` run on its digraph. Empty with `*note` set when
// it cannot be had.
std::string tavo__svg(const std::string& dot, const std::string& digraph, std::string* note) {
  int to = -1, from = -1;
  pid_t pid = tavo__spawn({dot, "-Tsvg"}, false, &to, &from);
  if (pid < 0) {
    *note = "Graphviz's dot program could not be started.";
    return "";
  }
  std::string svg;
  bool done = tavo__pump(to, digraph, from, &svg, TAVO_SERVE_SVG_MAX,
                         std::chrono::steady_clock::now() + std::chrono::hours(1));
  close(from);
  int status = tavo__reap(pid, false, !done);
  if (!done || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || svg.empty()) {
    *note = "Graphviz's dot program could not draw the state machine.";
    return "";
  }
  return svg;
}

// The compile's messages as the page lists them: from the lines of tavo_talk_messages,
// "G:LINE: error: NNNN TEXT" or "G: warning: NNNN TEXT".
json tavo__messages(LR* lr) {
  json list = json::array();
  for (const std::string& m : tavo_talk_messages(lr, "G")) {
    size_t at = 1;
    long line = 0;
    if (at < m.size() && m[at] == ':') {
      size_t d = at + 1;
      while (d < m.size() && m[d] >= '0' && m[d] <= '9' && d - at < 10)
        line = line * 10 + (m[d++] - '0');
      if (d > at + 1 && d < m.size() && m[d] == ':')
        at = d;
      else
        line = 0;
    }
    std::string rest = m.substr(std::min(at + 1, m.size()));
    while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::string severity = "error";
    for (const char* s : {"error: ", "warning: "}) {
      if (rest.rfind(s, 0) == 0) {
        severity = std::string(s, std::strlen(s) - 2);
        rest.erase(0, std::strlen(s));
      }
    }
    int number = 0;
    size_t d = 0;
    while (d < rest.size() && d < 4 && rest[d] >= '0' && rest[d] <= '9')
      number = number * 10 + (rest[d++] - '0');
    while (!rest.empty() && rest.back() == '\n') rest.pop_back();
    list.push_back({{"line", line},
                    {"column", 0},
                    {"severity", severity},
                    {"number", number},
                    {"message", rest}});
  }
  return list;
}

// UTF-16 offsets of a text's bytes (the page's strings count UTF-16 units): `u[i]` for the byte
// offset i, from 0 to the text's length; a byte inside a character counts as its start.
std::vector<uint32_t> tavo__utf16(std::string_view t) {
  std::vector<uint32_t> u(t.size() + 1);
  uint32_t n = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    u[i] = n;
    unsigned char c = static_cast<unsigned char>(t[i]);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  u[t.size()] = n;
  return u;
}

// The tree as a list in pre-order: each node with its depth, name, text, line, column and span
// (UTF-16 offsets from, to). Ignored nodes are left out with what lies below them.
json tavo__tree(const Tree& tree, std::string_view text, bool* cut) {
  std::vector<uint32_t> u = tavo__utf16(text);
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  auto offset = [&](int64_t line, int64_t column) -> size_t {
    if (line < 1 || static_cast<size_t>(line) > starts.size() || column < 1) return text.size();
    return std::min(text.size(),
                    starts[static_cast<size_t>(line - 1)] + static_cast<size_t>(column - 1));
  };
  json list = json::array();
  std::vector<size_t> path;  // the open nodes: index in `list` (their depths rise by one)
  std::vector<size_t> ends;  // byte end of each open node so far
  auto close_to = [&](size_t depth) {
    while (path.size() > depth) {
      size_t i = path.back();
      size_t e = ends.back();
      path.pop_back();
      ends.pop_back();
      list[i]["to"] = u[e];
      if (!ends.empty()) ends.back() = std::max(ends.back(), e);
    }
  };
  int64_t skip_below = -1;
  Preorder all = tree.nodes();
  for (auto it = all.begin(); it != all.end(); ++it) {
    Node n = *it;
    int64_t depth = it.depth();
    if (skip_below >= 0) {
      if (depth > skip_below) continue;
      skip_below = -1;
    }
    if (n.ignored()) {
      skip_below = depth;
      continue;
    }
    if (list.size() >= TAVO_SERVE_NODES_MAX) {
      *cut = true;
      break;
    }
    size_t d = std::min(path.size(), static_cast<size_t>(depth));
    close_to(d);
    size_t from = offset(n.line(), n.column());
    size_t to = n.is_string() ? std::min(text.size(), from + n.text().size()) : from;
    if (!ends.empty()) ends.back() = std::max(ends.back(), to);
    json node = {{"depth", d},           {"name", n.name()}, {"line", n.line()},
                 {"column", n.column()}, {"from", u[from]},  {"to", u[to]}};
    if (n.is_string()) node["text"] = n.text();
    path.push_back(list.size());
    ends.push_back(to);
    list.push_back(std::move(node));
  }
  close_to(0);
  return list;
}

int32_t tavo__states(LR* lr) {
  int32_t n = 0;
  for (LR_S* s : x_list_items<LR_S>(&lr->STATE)) {
    (void)s;
    ++n;
  }
  return n;
}

// `tavo serve --worker MB`: one change of the page (note [serve worker]).
int tavo__worker(const char* mb) {
  long limit = 0;
  if (!tavo__digits(mb, 1, 1 << 20, &limit)) return TAVO_EXIT_BAD_NAME;
  int out = fcntl(1, F_DUPFD_CLOEXEC, 3);  // not inherited by the Graphviz program
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (out < 0 || null < 0 || dup2(null, 1) < 0) return TAVO_EXIT_NOT_FOUND;
  close(null);
  m_set_limit(static_cast<size_t>(limit) << 20);
  std::string request;
  char buf[65536];
  for (;;) {
    ssize_t got = read(0, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    request.append(buf, static_cast<size_t>(got));
    if (request.size() > TAVO_SERVE_BODY_MAX) return TAVO_EXIT_BAD_NAME;
  }
  const char* dot = std::getenv("TAVO_SERVE_DOT");
  std::string answer = tavo_serve_work(request, dot != nullptr ? dot : "");
  size_t sent = 0;
  while (sent < answer.size()) {
    ssize_t w = write(out, answer.data() + sent, answer.size() - sent);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return TAVO_EXIT_NOT_FOUND;
    sent += static_cast<size_t>(w);
  }
  close(out);
  return TAVO_EXIT_OK;
}

// The answer of a change that the worker did not give: {"failed": why}.
std::string tavo__failed(const std::string& why) { return tavo__dump(json{{"failed", why}}); }

std::string tavo__work_in_worker(TAVO_SERVE* s, const std::string& grammar,
                                 const std::string& text);

// One change of the page, in a worker under the budgets.
std::string tavo__run(TAVO_SERVE* s, const std::string& grammar, const std::string& text) {
  {
    std::lock_guard<std::mutex> hold(s->lock);
    if (s->running >= TAVO_SERVE_WORKERS_MAX) {
      return tavo__failed("The server is busy with other compiles; the next change tries again.");
    }
    ++s->running;
  }
  std::string answer = tavo__work_in_worker(s, grammar, text);
  std::lock_guard<std::mutex> hold(s->lock);
  --s->running;
  return answer;
}

std::string tavo__work_in_worker(TAVO_SERVE* s, const std::string& grammar,
                                 const std::string& text) {
  std::string name = s->grammar_file.empty() ? "GRAMMAR" : s->grammar_file;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find('.', 1);
  if (dot != std::string::npos) name.resize(dot);
  std::string request = tavo__dump(json{{"grammar", grammar}, {"text", text}, {"name", name}});
  int to = -1, from = -1;
  pid_t pid =
      tavo__spawn({s->self, "serve", "--worker", std::to_string(s->memory_mb)}, true, &to, &from);
  if (pid < 0) return tavo__failed("The compile could not be started (no process could be made).");
  {
    std::lock_guard<std::mutex> hold(s->lock);
    s->workers.insert(pid);
  }
  std::string answer;
  bool done = tavo__pump(to, request, from, &answer, TAVO_SERVE_ANSWER_MAX,
                         std::chrono::steady_clock::now() + std::chrono::seconds(s->seconds));
  close(from);
  int status = tavo__reap(pid, true, !done);
  {
    std::lock_guard<std::mutex> hold(s->lock);
    s->workers.erase(pid);
  }
  if (!done) {
    if (answer.size() > TAVO_SERVE_ANSWER_MAX / 2) {
      return tavo__failed("The result was too large to show.");
    }
    return tavo__failed("The compile and parse ran past their time budget (" +
                        std::to_string(s->seconds) + " s) and were ended.");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == M_EXIT_OUT_OF_MEMORY) {
    return tavo__failed("The compile ran past its memory budget (" + std::to_string(s->memory_mb) +
                        " MiB) and was ended: the grammar asks for too many states. See "
                        "\"Grammars that grow too large\" in the README.");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) {
    return tavo__failed("The compile ended without a result (" +
                        (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                             : "exit code " + std::to_string(WEXITSTATUS(status))) +
                        ").");
  }
  return answer;
}

// A named file's content, or false when it cannot be read (a file that does not exist yet reads
// as empty: the page starts empty and Save makes it).
bool tavo__read(const std::string& file, std::string* out, std::string* why) {
  out->clear();
  if (file.empty()) return true;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) {
    if (errno == ENOENT) return true;
    *why = file + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  char buf[65536];
  size_t got = 0;
  bool ok = true;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    out->append(buf, got);
    if (out->size() > TAVO_SERVE_TEXT_MAX) {
      *why = file + ": larger than the playground takes (" +
             std::to_string(TAVO_SERVE_TEXT_MAX >> 20) + " MiB)";
      ok = false;
      break;
    }
  }
  if (ok && std::ferror(f)) {
    *why = file + ": cannot be read";
    ok = false;
  }
  std::fclose(f);
  return ok;
}

bool tavo__write(const std::string& file, const std::string& content) {
  U_OUT o;
  if (u_out_open(&o, file.c_str(), false) != 0) return false;
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), o.f) != content.size()) {
    u_out_discard(&o);
    return false;
  }
  return u_out_close(&o) == 0;
}

void tavo__json(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

// A request the server answers: its Host is one of the server's own names (a page of another
// site that a name of its own leads here is refused), and a POST is JSON from the server's own
// page (a browser asks before it sends JSON to another site, and the server never agrees).
bool tavo__allowed(TAVO_SERVE* s, const httplib::Request& req, httplib::Response& res) {
  std::string host = req.get_header_value("Host");
  if (!s->any_host && s->hosts.count(host) == 0) {
    tavo__json(res, 403, tavo__failed("This server answers requests for its own address only."));
    return false;
  }
  if (req.method == "POST") {
    std::string type = req.get_header_value("Content-Type");
    std::string origin = req.get_header_value("Origin");
    if (type.rfind("application/json", 0) != 0 || (!origin.empty() && origin != "http://" + host)) {
      tavo__json(res, 403, tavo__failed("Requests come from the playground's own page only."));
      return false;
    }
  }
  return true;
}

json tavo__body(const httplib::Request& req) {
  json j = json::parse(req.body, nullptr, false);
  return j.is_object() ? j : json();
}

void tavo__routes(httplib::Server& srv, TAVO_SERVE* s) {
  srv.set_payload_max_length(TAVO_SERVE_BODY_MAX);
  srv.set_read_timeout(30, 0);
  srv.set_pre_routing_handler([s](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-store");
    return tavo__allowed(s, req, res) ? httplib::Server::HandlerResponse::Unhandled
                                      : httplib::Server::HandlerResponse::Handled;
  });
  for (size_t i = 0; i < tavo_serve_assets_count; ++i) {
    const TAVO_ASSET* a = &tavo_serve_assets[i];
    auto send = [a](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Security-Policy",
                     "default-src 'self'; img-src 'self' blob:; style-src 'self'; "
                     "script-src 'self'; object-src 'none'; base-uri 'none'");
      res.set_content(std::string(a->data, a->size), a->type);
    };
    srv.Get(a->path, send);
    if (std::strcmp(a->path, "/index.html") == 0) srv.Get("/", send);
  }
  srv.Get("/api/start", [s](const httplib::Request&, httplib::Response& res) {
    std::string g, t, why;
    if (!tavo__read(s->grammar_file, &g, &why) || !tavo__read(s->text_file, &t, &why)) {
      tavo__json(res, 500, tavo__failed(why));
      return;
    }
    tavo__json(res, 200,
               tavo__dump(json{{"grammar", g},
                               {"text", t},
                               {"grammar_file", s->grammar_file},
                               {"text_file", s->text_file},
                               {"memory_mb", s->memory_mb},
                               {"seconds", s->seconds},
                               {"text_max", TAVO_SERVE_TEXT_MAX},
                               {"states_max", TAVO_SERVE_STATES_MAX}}));
  });
  srv.Post("/api/run", [s](const httplib::Request& req, httplib::Response& res) {
    json j = tavo__body(req);
    if (!j.is_object() || !j.value("grammar", json()).is_string() ||
        !j.value("text", json()).is_string()) {
      tavo__json(res, 400, tavo__failed("A change is {\"grammar\": TEXT, \"text\": TEXT}."));
      return;
    }
    std::string g = j["grammar"], t = j["text"];
    if (g.size() > TAVO_SERVE_TEXT_MAX || t.size() > TAVO_SERVE_TEXT_MAX) {
      tavo__json(res, 413,
                 tavo__failed("The grammar and the text may have " +
                              std::to_string(TAVO_SERVE_TEXT_MAX >> 20) + " MiB each at most."));
      return;
    }
    tavo__json(res, 200, tavo__run(s, g, t));
  });
  srv.Post("/api/save", [s](const httplib::Request& req, httplib::Response& res) {
    json j = tavo__body(req);
    if (!j.is_object()) {
      tavo__json(res, 400, tavo__failed("A save is {\"grammar\": TEXT, \"text\": TEXT}."));
      return;
    }
    json saved = json::array(), failed = json::array();
    for (const char* field : {"grammar", "text"}) {
      if (!j.contains(field)) continue;
      const std::string& file = field[0] == 'g' ? s->grammar_file : s->text_file;
      if (!j[field].is_string()) {
        failed.push_back(std::string(field) + ": not a text");
      } else if (file.empty()) {
        failed.push_back(std::string("no ") + field + " file was named when the server started");
      } else if (j[field].get_ref<const std::string&>().size() > TAVO_SERVE_TEXT_MAX) {
        failed.push_back(file + ": too large to save");
      } else if (!tavo__write(file, j[field])) {
        failed.push_back(file + ": cannot be written");
      } else {
        saved.push_back(file);
      }
    }
    tavo__json(res, failed.empty() ? 200 : 500,
               tavo__dump(json{{"saved", saved}, {"failed", failed}}));
  });
}

int tavo__serve_line(const std::string& why) {
  std::fprintf(stderr, "tavo serve: %s\n", why.c_str());
  std::fputs(
      "Usage: tavo serve [--port N] [--host H] [--memory MB] [--seconds S] "
      "[GRAMMAR.GR [TEXT]]\n",
      stderr);
  return TAVO_EXIT_BAD_NAME;
}

}  // namespace

bool tavo_serve_built() { return true; }

std::string tavo_serve_work(std::string_view request, const std::string& dot) {
  json j = json::parse(request, nullptr, false);
  if (!j.is_object() || !j.value("grammar", json()).is_string() ||
      !j.value("text", json()).is_string()) {
    return tavo__failed("A change is {\"grammar\": TEXT, \"text\": TEXT}.");
  }
  const std::string& grammar = j["grammar"].get_ref<const std::string&>();
  const std::string& text = j["text"].get_ref<const std::string&>();
  std::string name =
      j.value("name", json("GRAMMAR")).is_string() ? j.value("name", "GRAMMAR") : "GRAMMAR";
  json r = json::object();
  if (grammar.find('\0') != std::string::npos || name.find('\0') != std::string::npos) {
    r["messages"] = json::array({{{"line", 0},
                                  {"column", 0},
                                  {"severity", "error"},
                                  {"number", 0},
                                  {"message", "the grammar holds a NUL byte"}}});
    r["compiled"] = false;
    return tavo__dump(r);
  }
  // The messages in the grammar's words and the picture come from the compile record; the table
  // from the library's own compile, which gives the table its file would load.
  std::string g;
  g.reserve(grammar.size());
  for (size_t i = 0; i < grammar.size(); ++i) {
    if (grammar[i] == '\r' && i + 1 < grammar.size() && grammar[i + 1] == '\n') continue;
    g.push_back(grammar[i]);
  }
  u_strip_comments(g.data());
  LR* lr = nullptr;
  lr_open_in_memory(name.c_str(), g.data(), &lr);
  r["messages"] = tavo__messages(lr);
  bool sound = lr->errors.severe == 0;
  int32_t states = tavo__states(lr);
  r["states"] = states;
  if (!sound) {
    r["picture_note"] = "No state machine: the grammar has severe errors.";
  } else if (states > TAVO_SERVE_STATES_MAX) {
    r["picture_note"] = "The state machine has " + std::to_string(states) +
                        " states; it is drawn for at most " +
                        std::to_string(TAVO_SERVE_STATES_MAX) + ".";
  } else if (dot.empty()) {
    r["picture_note"] = "Graphviz's dot program is not installed: no picture.";
  } else {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    if (f != nullptr) {
      lr_dot_print(lr, f);
      std::fclose(f);
      std::string note;
      std::string svg = tavo__svg(dot, std::string(buf, size), &note);
      std::free(buf);
      if (svg.empty()) {
        r["picture_note"] = note;
      } else {
        size_t at = svg.find("<svg");
        r["picture"] = at == std::string::npos ? svg : svg.substr(at);
      }
    }
  }
  lr_free(lr);
  r["compiled"] = false;
  if (!sound) return tavo__dump(r);
  CompileOptions o;
  o.name = name;
  Table::Result t = Table::compile(grammar, o);
  if (!t) {
    r["messages"].push_back(
        {{"line", 0}, {"column", 0}, {"severity", "error"}, {"number", 0}, {"message", t.error}});
    return tavo__dump(r);
  }
  r["compiled"] = true;
  // Every error of the text, up to a bound (the parse recovers after each, note [recovery]);
  // the tree, with its error nodes, when the parse got to the end.
  ParseOptions options;
  options.max_errors = TAVO_SERVE_ERRORS_MAX;
  Tree tree = t.table->parse(text, options);
  r["parsed"] = tree.ok();
  r["errors"] = json::array();
  if (tree.root()) {
    bool cut = false;
    r["tree"] = tavo__tree(tree, tree.text(), &cut);
    if (cut) {
      r["tree_note"] =
          "The tree is shown up to its first " + std::to_string(TAVO_SERVE_NODES_MAX) + " nodes.";
    }
  }
  std::vector<uint32_t> u = tavo__utf16(tree.text());
  for (const ParseError& e : tree.errors()) {
    const bool placed = e.place.line > 0;
    size_t at = std::min(placed ? e.place_offset : e.offset, tree.text().size());
    size_t end = at;
    if (end < tree.text().size() && tree.text()[end] != '\n') {
      ++end;
      while (end < tree.text().size() &&
             (static_cast<unsigned char>(tree.text()[end]) & 0xC0) == 0x80)
        ++end;
    }
    std::string message = e.message();
    size_t head = message.find(" error: ");
    message = head == std::string::npos ? std::string(e.fault) : message.substr(head + 8);
    if (message.empty()) message = "the text does not fit the grammar";
    r["errors"].push_back({{"line", placed ? e.place.line : e.line},
                           {"column", placed ? e.place.column : e.column},
                           {"message", message},
                           {"from", u[at]},
                           {"to", u[end]}});
  }
  return tavo__dump(r);
}

int tavo_serve_main(int ac, char** av) {
  if (ac >= 2 && std::strcmp(av[1], "--worker") == 0) {
    return ac == 3 ? tavo__worker(av[2]) : TAVO_EXIT_BAD_NAME;
  }
  TAVO_SERVE s;
  bool host_given = false;
  std::vector<std::string> files;
  for (int i = 1; i < ac; ++i) {
    std::string a = av[i];
    auto value = [&](const char* opt, std::string* v) {
      std::string o = opt;
      if (a == o) {
        if (i + 1 >= ac) return false;
        *v = av[++i];
        return true;
      }
      if (a.rfind(o + "=", 0) == 0) {
        *v = a.substr(o.size() + 1);
        return true;
      }
      return false;
    };
    std::string v;
    long n = 0;
    if (a == "--" && files.empty()) {
      for (++i; i < ac; ++i) files.push_back(av[i]);
      break;
    } else if (!files.empty() || a == "-" || a[0] != '-') {
      files.push_back(a);
    } else if (value("--port", &v)) {
      if (!tavo__digits(v.c_str(), 0, 65535, &n))
        return tavo__serve_line("--port takes 0 to 65535");
      s.port = static_cast<int>(n);
    } else if (value("--host", &v)) {
      if (v.empty()) return tavo__serve_line("--host takes an address");
      s.host = v;
      host_given = true;
    } else if (value("--memory", &v)) {
      if (!tavo__digits(v.c_str(), 16, 1 << 20, &n))
        return tavo__serve_line("--memory takes 16 to 1048576 (MiB)");
      s.memory_mb = static_cast<size_t>(n);
    } else if (value("--seconds", &v)) {
      if (!tavo__digits(v.c_str(), 1, 86400, &n))
        return tavo__serve_line("--seconds takes 1 to 86400");
      s.seconds = static_cast<int>(n);
    } else {
      return tavo__serve_line("unknown option '" + a + "'");
    }
  }
  if (files.size() > 2) return tavo__serve_line("at most a grammar and a text are named");
  if (!files.empty()) {
    const std::string& g = files[0];
    size_t dot = g.rfind('.');
    size_t slash = g.rfind('/');
    std::string ext =
        dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash)
            ? ""
            : g.substr(dot);
    if (ext.size() != 3 || (ext[1] | 0x20) != 'g' || (ext[2] | 0x20) != 'r') {
      return tavo__serve_line(g + " should be a grammar (.GR)");
    }
    s.grammar_file = g;
    if (files.size() == 2) s.text_file = files[1];
    if (s.text_file == s.grammar_file)
      return tavo__serve_line("the grammar and the text are one file");
  }
  for (const std::string* f : {&s.grammar_file, &s.text_file}) {
    std::string content, why;
    if (!tavo__read(*f, &content, &why)) {
      std::fprintf(stderr, "tavo serve: %s\n", why.c_str());
      return TAVO_EXIT_NOT_FOUND;
    }
    struct stat st {};
    if (!f->empty() && stat(f->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "tavo serve: %s is no regular file\n", f->c_str());
      return TAVO_EXIT_NOT_FOUND;
    }
  }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fputs("tavo serve: the program's own file cannot be found (/proc/self/exe)\n", stderr);
    return TAVO_EXIT_NOT_FOUND;
  }
  s.self.assign(self, static_cast<size_t>(n));
  s.dot = tavo__on_path("dot");
  if (s.dot.empty()) {
    std::fputs(
        "tavo serve: Graphviz's dot program is not on the PATH: the page draws no state "
        "machine\n",
        stderr);
  } else {
    setenv("TAVO_SERVE_DOT", s.dot.c_str(), 1);
  }

  // SIGINT and SIGTERM end the server: they are taken by one thread, and every other thread
  // (the server's own among them) runs with them blocked.
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGINT);
  sigaddset(&ends, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ends, nullptr);
  httplib::Server srv;
  tavo__routes(srv, &s);
  int port = s.port;
  bool bound =
      port == 0 ? (port = srv.bind_to_any_port(s.host)) > 0 : srv.bind_to_port(s.host, port);
  if (!bound) {
    std::fprintf(stderr, "tavo serve: cannot listen on %s port %d (in use, or no such address)\n",
                 s.host.c_str(), s.port);
    return TAVO_EXIT_NOT_FOUND;
  }
  std::string shown = s.host.find(':') != std::string::npos ? "[" + s.host + "]" : s.host;
  std::string p = ":" + std::to_string(port);
  s.hosts = {"127.0.0.1" + p, "localhost" + p, "[::1]" + p, shown + p};
  s.any_host = s.host == "0.0.0.0" || s.host == "::";
  if (host_given && s.host != "127.0.0.1" && s.host != "localhost" && s.host != "::1") {
    std::fprintf(stderr,
                 "tavo serve: listening on %s, not on the loopback interface only: whoever reaches "
                 "this address can compile on this machine and save the named files\n",
                 shown.c_str());
  }
  std::printf("TAVO playground at http://%s%s/ (Ctrl+C ends it)\n", shown.c_str(), p.c_str());
  if (!s.grammar_file.empty()) {
    std::printf("Grammar %s%s%s\n", s.grammar_file.c_str(), s.text_file.empty() ? "" : ", text ",
                s.text_file.c_str());
  }
  std::fflush(stdout);
  std::atomic<bool> told{false};
  auto end_workers = [&s] {
    std::lock_guard<std::mutex> hold(s.lock);
    for (pid_t w : s.workers) (void)kill(-w, SIGKILL);
  };
  std::atomic<bool> over{false};  // the server's loop has returned
  std::thread waiter([&srv, &ends, &told, &over, &end_workers] {
    int sig = 0;
    while (sigwait(&ends, &sig) != 0) {
    }
    told = true;
    // A signal right at the start waits for the loop to run, which a stop before it would miss.
    while (!srv.is_running() && !over) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    srv.stop();
    end_workers();  // their requests then answer at once and the server's threads can end
  });
  srv.listen_after_bind();
  over = true;
  if (!told) pthread_kill(waiter.native_handle(), SIGTERM);  // the server ended of itself
  waiter.join();
  end_workers();
  return TAVO_EXIT_OK;
}

}  // namespace tavo

#else  // a build without the server's libraries (note [serve build] in CMakeLists.txt)

#include <cstdio>

#include "driver/tavo.h"

namespace tavo {

bool tavo_serve_built() { return false; }

int tavo_serve_main(int, char**) {
  std::fputs(
      "tavo: this build has no 'serve': it needs cpp-httplib and nlohmann-json when it is "
      "configured (Debian: libcpp-httplib-dev nlohmann-json3-dev)\n",
      stderr);
  return TAVO_EXIT_BAD_NAME;
}

}  // namespace tavo

#endif
