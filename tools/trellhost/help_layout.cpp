#include "help_layout.h"

namespace trellhost {
namespace {

constexpr size_t kOptionColumn = 30;
constexpr size_t kDescriptionWidth = 62;

// CLI11 joins an option's validators to its type name as "TYPE:RANGE".
std::string TypeOf(const CLI::Option* o) { return o->get_type_name().substr(0, o->get_type_name().find(':')); }

std::string RangeOf(const CLI::Option* o) {
  const std::string name = o->get_type_name();
  const size_t colon = name.find(':');
  return colon == std::string::npos ? "" : name.substr(colon + 1);
}

// Words wrapped at the width; the layout indents every line after the first.
std::string Wrapped(const std::string& text) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > kDescriptionWidth) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

}  // namespace

HelpLayout::HelpLayout() { column_width(kOptionColumn); }

// The words an option takes; what it needs or excludes is told when a command line breaks it.
std::string HelpLayout::make_option_opts(const CLI::Option* o) const {
  if (o->get_type_size() == 0) return "";
  std::string out;
  if (!TypeOf(o).empty()) out += " " + TypeOf(o);
  if (o->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
  if (o->get_required()) out += " (required)";
  return out;
}

std::string HelpLayout::make_option_desc(const CLI::Option* o) const {
  const std::string range = RangeOf(o);
  std::string text = o->get_description();
  if (!range.empty()) {
    // One aside, not two: "(e.g. 27500; 1000 to 45000 ksym/s)".
    if (!text.empty() && text.back() == ')') {
      text.back() = ';';
      text += " " + range + ")";
    } else {
      text += " (" + range + ")";
    }
  }
  return Wrapped(text);
}

}  // namespace trellhost
