#pragma once
// A recording's packets one after the other from its first whole packet, read in chunks, and
// from the first again after its last, the joint stitched (loop_stitch.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "loop_stitch.h"
#include "recording_file.h"

namespace sim::recording {

class RecordingPlayer {
 public:
  // layout: what CheckRecording found in the file at path.
  RecordingPlayer(std::string path, const RecordingLayout& layout);
  ~RecordingPlayer();
  RecordingPlayer(const RecordingPlayer&) = delete;
  RecordingPlayer& operator=(const RecordingPlayer&) = delete;

  // Writes the next packet; false once the file cannot be read (gone, cut short since its
  // check): the stream stops there.
  bool NextPacket(uint8_t* packet);

 private:
  bool Refill();

  std::string path_;
  RecordingLayout layout_;
  FILE* file_ = nullptr;
  bool failed_ = false;
  LoopStitch stitch_;
  std::vector<uint8_t> chunk_;
  size_t chunkPackets_ = 0;
  size_t nextInChunk_ = 0;
  uint64_t passPackets_ = 0;  // read in this pass so far
};

}  // namespace sim::recording
