#pragma once
// A line the scan rewrites in place while an entry is tuned and its tables read: on a
// terminal only; elsewhere it writes nothing, each entry's result lines being the record.
#include <stdio.h>

#include <string>

namespace trellhost {

class ProgressLine {
 public:
  explicit ProgressLine(bool on) : on_(on) {}
  // Replaces what the line shows; cut to the console's usual 79 columns so it never wraps.
  void Show(const std::string& text);
  // Blanks the line, for the result lines that follow.
  void Clear();

 private:
  bool on_;
  size_t shown_ = 0;
};

}  // namespace trellhost
