#pragma once
// The recordings a sky's tp-file lines name, opened once the sky is read: each file is checked
// and measured, and one that cannot be played is said and leaves its transponder dark (no
// carrier to lock to), the rest of the sky as it was.
#include <string>
#include <vector>

#include "transponder_table.h"

namespace sim::satellite {

// skyFolder: the folder of the sky's file, with its separator ("" for the current folder),
// which relative paths start from. Returns one entry per recording that cannot be played.
std::vector<common::Fault> OpenRecordings(SatelliteTable& sky, const std::string& skyFolder);

// The folder part of a file's path, with its separator: "" when the path has none.
std::string FolderOf(const std::string& path);

// True for a tp-file transponder whose file could not be opened: nothing is sent on it.
bool Dark(const Transponder& t);

}  // namespace sim::satellite
