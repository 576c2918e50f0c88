// A table's image: compile, load and from_image keep the bytes the table came from, the image
// of a compiled table is the one its file holds, a table rebuilt from it parses alike, and
// bytes that are no image are refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "tavo/tavo.hpp"
#include "test_files.h"
#include "test_grammars.h"

namespace {

using test_files::read_file;
using test_files::WorkDir;

TEST(Image, CompiledLoadedAndRebuiltAgree) {
  WorkDir dir;
  tavo::CompileOptions files;
  files.write_files = true;
  auto compiled = tavo::Table::compile(test_grammars::sums(test_grammars::kSumsDescribe), files);
  ASSERT_TRUE(compiled) << compiled.error;
  auto loaded = tavo::Table::load("SUMS.LRS");
  ASSERT_TRUE(loaded) << loaded.error;
  const std::string file = read_file("SUMS.LRS");
  ASSERT_GT(file.size(), compiled.table->image().size());
  EXPECT_EQ(compiled.table->image(), loaded.table->image());
  EXPECT_EQ(file.substr(file.size() - loaded.table->image().size()), loaded.table->image());

  auto rebuilt = tavo::Table::from_image(std::string(compiled.table->image()));
  ASSERT_TRUE(rebuilt) << rebuilt.error;
  EXPECT_EQ(rebuilt.table->image(), compiled.table->image());
  EXPECT_EQ(rebuilt.table->name(), "SUMS");
  for (const char* text : {"1+22;\n;333;", "1+;"}) {
    tavo::Tree a = compiled.table->parse(text);
    tavo::Tree b = rebuilt.table->parse(text);
    EXPECT_EQ(a.ok(), b.ok()) << text;
    EXPECT_EQ(a.size(), b.size()) << text;
    EXPECT_EQ(a.error().offset, b.error().offset) << text;
  }
}

TEST(Image, RefusesWhatIsNoImage) {
  auto good = tavo::Table::compile(test_grammars::sums(""));
  ASSERT_TRUE(good) << good.error;
  const std::string image(good.table->image());
  for (const std::string& bytes :
       {std::string(), std::string("not a table"), image.substr(0, image.size() / 2),
        image.substr(0, 40) + std::string(image.size() - 40, '\xff')}) {
    auto r = tavo::Table::from_image(bytes);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.failure, tavo::Failure::invalid_table);
    EXPECT_EQ(r.error.rfind("the image is not a valid compiled grammar: ", 0), 0u) << r.error;
  }
}

}  // namespace
