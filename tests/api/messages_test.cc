// The messages of a compile keep their own text: the listing's headers between them ("Severe
// errors", "Informational messages", ...) are no part of the message before them.
#include <gtest/gtest.h>

#include <string>

#include "tavo/tavo.hpp"

namespace {

TEST(Messages, HeadersOfTheListingStayOut) {
  auto r = tavo::Table::compile("LR\n( nonsense\n");
  ASSERT_FALSE(r);
  ASSERT_GE(r.messages.size(), 3u);
  for (const tavo::Message& m : r.messages) {
    EXPECT_EQ(m.text.find("messages"), std::string::npos) << m.number << " " << m.text;
    EXPECT_EQ(m.text.find("errors"), std::string::npos) << m.number << " " << m.text;
  }
  EXPECT_EQ(r.messages[1].number, 5);
  EXPECT_EQ(r.messages[1].text, "RULES missing");
  EXPECT_EQ(r.messages.back().number, 101);
}

}  // namespace
