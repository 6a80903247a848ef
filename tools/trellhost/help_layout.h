#pragma once
// How trellhost lays out its help: each option's words on one line with its description
// beside it, the range of a number in the description, and descriptions wrapped to a width
// a terminal shows.
#include <CLI/CLI.hpp>

#include <string>

namespace trellhost {

class HelpLayout : public CLI::Formatter {
 public:
  HelpLayout();
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
};

}  // namespace trellhost
