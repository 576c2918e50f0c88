// Inputs the fuzz targets of fuzz/ found faults with, replayed through the C++ interface.
#include <gtest/gtest.h>

#include <string>

#include "tavo/tavo.hpp"

namespace {

// The api target: a NAME section whose item holds no name (an empty text, or a list in place
// of the name) gave a grammar without a name, so a table named "" and output files named
// ".LRS" and ".LR". Such a NAME counts as none: the name is the caller's.
TEST(FuzzFindings, NameSectionWithoutANameKeepsTheCallersName) {
  for (const char* name : {"('')", "(('a'))", "(('a')SUMS)"}) {
    std::string g = std::string("LR\n(NAME ") + name + "\n RULES (S (A) A ('a')))\n";
    tavo::CompileOptions o;
    o.name = "FALLBACK";
    auto r = tavo::Table::compile(g, o);
    ASSERT_TRUE(r) << name << ": " << r.error;
    EXPECT_EQ(r.table->name(), "FALLBACK") << name;
    EXPECT_TRUE(r.table->parse("a").ok()) << name;
  }
  auto r = tavo::Table::compile("LR\n(NAME ('Q')\n RULES (S (A) A ('a')))\n");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.table->name(), "Q");  // a quoted name stays a name
}

}  // namespace
