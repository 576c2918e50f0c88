// `tavo serve`: the grammar playground, a web server on the loopback interface with one page (its
// HTML, script and style built into the program) and a small JSON interface. Every change on the
// page compiles the grammar in memory and parses the text in a worker process of its own, which
// a memory and a time budget bound: a compile that runs away ends with a message and the server
// goes on. The server reads and writes no file but the grammar and the text named on its command
// line. See README.md, "The playground".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// Whether this build has the server (its libraries were found when it was configured).
bool tavo_serve_built();

// `tavo serve [OPTION]... [GRAMMAR.GR [TEXT]]`, `av[0]` being the word "serve". Runs until the
// process is told to end (SIGINT, SIGTERM) and returns the exit code: 0 after such an end, 16 for
// a bad command line, 12 when a named file cannot be read or the address cannot be had.
int tavo_serve_main(int ac, char** av);

// The work of one change of the page, as the worker process does it: `request` is the JSON object
// {"grammar": TEXT, "text": TEXT, "name": NAME}; the result is the JSON object the page shows
// (the compile's messages, the parse's tree or errors, the state machine's picture or a note).
// Reads and writes no file; `dot` is the Graphviz program run for the picture (empty: none).
std::string tavo_serve_work(std::string_view request, const std::string& dot);

// The page's own files, built into the program from driver/serve/ (cmake/tavo_embed.cmake).
struct TAVO_ASSET {
  const char* path;  // on the server: "/index.html", "/app.js", "/app.css"
  const char* type;  // its media type
  const char* data;  // its bytes
  size_t size;
};
extern const TAVO_ASSET tavo_serve_assets[];
extern const size_t tavo_serve_assets_count;

}  // namespace tavo
