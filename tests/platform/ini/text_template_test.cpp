// Line templates: names in braces filled once, everything else as it stands.
#include "platform/ini/text_template.h"

#include <gtest/gtest.h>

namespace tolvana {
namespace {

TEST(TextTemplateTest, NamesInBracesAreFilledOnce) {
  const TemplateValues values = {{"work", "/w/"}, {"source", "{work}a.avi"}, {"fps", ""}};
  const struct {
    std::string text, filled;
  } cases[] = {
      {"{work}movie.avs", "/w/movie.avs"},
      {"-i \"{source}\" -r {fps}", "-i \"{work}a.avi\" -r "},  // a value's own braces stay
      {"{unknown} {work", "{unknown} {work"},                  // unknown or unclosed names stay
      {"{{work}}", "{/w/}"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillTemplate(c.text, values), c.filled) << c.text;
}

}  // namespace
}  // namespace tolvana
