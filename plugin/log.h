#pragma once
// The diagnostic log: why opening the card failed, one time-stamped line per event.

namespace trell {

// Appends one line to "\Kavelo_Trell.log" in the current directory of the moment. A line
// whose file cannot be opened, or whose path does not fit, is lost without notice.
void WriteLog(const char* format, ...);

}  // namespace trell
