/*
 * Redraws one console line with carriage returns, using shown_ to know how many old characters to
 * blank out.
 */
#include "progress_line.h"

#include "common/program_text.h"

namespace trellhost {
namespace {

constexpr size_t kColumns = 79;

}  // namespace

void ProgressLine::Show(const std::string& text) {
  if (!on_) return;
  const std::string line = text.size() > kColumns ? text.substr(0, kColumns - 3) + "..." : text;
  // Going from 50 characters to 30 writes 20 blanks, then the text again to bring the cursor back
  // to its end.
  const size_t pad = shown_ > line.size() ? shown_ - line.size() : 0;
  common::Print(stdout, "\r%s%s", line.c_str(), std::string(pad, ' ').c_str());
  if (pad) common::Print(stdout, "\r%s", line.c_str());
  fflush(stdout);
  shown_ = line.size();
}

void ProgressLine::Clear() {
  if (!on_ || shown_ == 0) return;
  common::Print(stdout, "\r%s\r", std::string(shown_, ' ').c_str());
  fflush(stdout);
  shown_ = 0;
}

}  // namespace trellhost
