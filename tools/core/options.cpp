/*
 * Sorts command-line words into named options and positional words by a table of rules, and stops
 * at the first word that breaks them. The caller has to look at ok before using the result, as an
 * error leaves behind whatever was parsed up to then.
 */
#include "core/options.h"

#include "common/number.h"

namespace hostcore {

// The fallback stands in only for an absent option; a flag that was given yields "".
std::string ParsedOptions::Get(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, const std::vector<OptionRule>& rules) {
  ParsedOptions parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A bare "--" and single-dash words such as "-x" count as positional.
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
      parsed.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2);
    std::string value;
    // Only the first '=' splits, so "--a=b=c" is option a with the value "b=c".
    const size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& s : rules) {
      if (name == s.name) rule = &s;
    }
    if (!rule) {
      parsed.error = "unknown option --" + name;
      return parsed;
    }
    if (rule->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        parsed.error = "option --" + name + " needs a value";
        return parsed;
      }
      // The next word is taken whatever it looks like, even if it starts with "--"; advancing i
      // keeps the loop from reading it again.
      value = args[++i];
    } else if (!rule->takesValue && inlineValue) {
      parsed.error = "option --" + name + " takes no value";
      return parsed;
    }
    // A repeated option keeps its last value.
    parsed.values[name] = value;
  }
  parsed.ok = true;
  return parsed;
}

bool ParseUnsigned(const std::string& text, unsigned long low, unsigned long high, unsigned long* out) {
  return common::ParseNumberAs(text, low, high, out) == common::NumberStatus::kOk;
}

}  // namespace hostcore
