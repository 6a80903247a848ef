// The SVG writer: names in any script kept as UTF-8 with XML's specials escaped, numbers the
// same whatever the locale, and axes that cover their range in round steps.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tools/picture/axis.h"
#include "tools/picture/svg_writer.h"

namespace {

using tools::picture::Number;
using tools::picture::XmlText;

TEST(SvgWriter, TextKeepsUtf8AndEscapesXmlsSpecials) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Первый канал", "Первый канал"},
      {"<&>", "&lt;&amp;&gt;"},
      {"say \"Tél\xC3\xA9\"", "say &quot;Tél\xC3\xA9&quot;"},
      {"A\x01" "B\tC\nD\x1F", "ABCD"},  // XML 1.0 has no room for C0 controls
      {"&amp;", "&amp;amp;"},           // escaped once more, not taken as already escaped
      {"日本語 (BS)", "日本語 (BS)"},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlText(c.in), c.out) << c.in;
}

TEST(SvgWriter, NamesInTextAndAttributesComeOutEscaped) {
  tools::picture::SvgWriter svg(100, 50);
  svg.Open("g", {{"class", "a<&>b"}});
  svg.AddText({{"x", 1.5}, {"y", 10.0}}, "Первый <&> канал");
  std::string doc = svg.Document();  // closes the group itself
  EXPECT_NE(doc.find("class=\"a&lt;&amp;&gt;b\""), std::string::npos) << doc;
  EXPECT_NE(doc.find("<text x=\"1.5\" y=\"10\">Первый &lt;&amp;&gt; канал</text>"), std::string::npos) << doc;
  EXPECT_NE(doc.find("</g>\n</svg>\n"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("<script"), std::string::npos);
}

TEST(SvgWriter, NumbersAreTheSameInEveryLocale) {
  // A locale whose decimal point is a comma, where it is installed: printf's %g would follow it.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const struct {
    double in;
    const char* out;
  } cases[] = {{12, "12"},       {0.5, "0.5"},        {-3.25, "-3.25"},  {1234.567, "1234.57"},
               {0.004, "0"},     {-0.004, "0"},       {1e6, "1000000"},  {11778.0, "11778"},
               {0.1 + 0.2, "0.3"}, {-0.05, "-0.05"}};
  for (const auto& c : cases) EXPECT_EQ(Number(c.in), c.out) << c.in;
  std::setlocale(LC_NUMERIC, "C");
  if (!comma) GTEST_LOG_(INFO) << "no de_DE locale here: checked in the C locale only";
}

TEST(SvgAxis, CoversItsRangeInRoundSteps) {
  const struct {
    double low, high;
    double step, from, to;
  } cases[] = {{0, 3.02, 1, 0, 4}, {10871, 12703, 500, 10500, 13000}, {0, 41.3, 10, 0, 50}, {3740, 3940, 50, 3700, 3950}};
  for (const auto& c : cases) {
    const tools::picture::Axis a = tools::picture::AxisOver(c.low, c.high, 6);
    EXPECT_DOUBLE_EQ(a.step, c.step) << c.low << ".." << c.high;
    EXPECT_DOUBLE_EQ(a.low, c.from);
    EXPECT_DOUBLE_EQ(a.high, c.to);
    ASSERT_FALSE(a.ticks.empty());
    EXPECT_DOUBLE_EQ(a.ticks.front(), a.low);
    EXPECT_DOUBLE_EQ(a.ticks.back(), a.high);
  }
}

}  // namespace
