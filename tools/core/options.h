#pragma once
// Command-line options of the form --name VALUE or --name, and positional words.
#include <map>
#include <string>
#include <vector>

namespace hostcore {

struct OptionRule {
  const char* name;  // without the leading "--"
  bool takesValue;
};

struct ParsedOptions {
  bool ok = false;
  std::string error;
  std::map<std::string, std::string> values;  // flags map to ""
  std::vector<std::string> positional;

  bool Has(const std::string& name) const { return values.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::vector<OptionRule>& rules);

// Whole decimal numbers only ("12", not "12x" or ""), within [low, high].
bool ParseUnsigned(const std::string& text, unsigned long low, unsigned long high, unsigned long* out);

}  // namespace hostcore
