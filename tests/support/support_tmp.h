// A private temporary directory for a test, removed with everything in it at the end, with the
// writing and listing the support tests use.
#pragma once

#include <string>

#include "test_files.h"

namespace tavo::test {

class TempDir : public test_files::TempDir {
 public:
  // Writes `bytes` as the file `name` of the directory; its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string f = file(name);
    test_files::write_file(f, bytes);
    return f;
  }

  // Names of the entries in the directory, sorted, one a line.
  std::string listing() const {
    std::string out;
    for (const std::string& n : test_files::dir_names(path())) out += n + "\n";
    return out;
  }
};

using test_files::read_file;

}  // namespace tavo::test
