/*
 * Decides whether a recording can be played and works out the layout the player needs.
 * CheckRecording tests in order: open, a one-byte read, the size, then a read of the head, from
 * which both the packet alignment and the PCR rate are taken. The first test that fails ends the
 * check and its text becomes the fault.
 */
#include "recording_file.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "common/files.h"
#include "dvb/ts/packet.h"
#include "packet_alignment.h"
#include "stream_rate.h"

namespace sim::recording {
namespace {

struct Closer {
  void operator()(FILE* f) const { (void)fclose(f); }  // only read: its close loses nothing
};
using File = std::unique_ptr<FILE, Closer>;

RecordingCheck Fail(std::string why) { return RecordingCheck{{}, common::Fault{0, std::move(why)}}; }

// Leaves the file at offset 0, which also undoes the byte CheckRecording reads as a probe; the
// read of the head relies on that.
std::optional<uint64_t> FileSize(FILE* file) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return std::nullopt;
  const int64_t size = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return std::nullopt;
  const int64_t size = ftello(file);
#endif
  if (size < 0 || !SeekTo(file, 0)) return std::nullopt;
  return static_cast<uint64_t>(size);
}

// Rounds up, so that a file one byte over 512 MB is given as 513 MB and not as the limit itself.
std::string MegaBytes(uint64_t bytes) { return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MB"; }

}  // namespace

bool SeekTo(FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

RecordingCheck CheckRecording(const std::string& path) {
  const File file(common::OpenFile(path, "rb"));
  if (!file) {
    // Saved at once, because building the message could change errno.
    const int code = errno;
    return Fail(code == ENOENT ? "not found" : "cannot be opened: " + common::ErrnoText(code));
  }
  // A folder opens as a file on some systems; its first read fails.
  if (fgetc(file.get()) == EOF && ferror(file.get())) return Fail("cannot be read: " + common::ErrnoText(errno));
  const std::optional<uint64_t> size = FileSize(file.get());
  if (!size) return Fail("cannot be read: its size is unknown");
  if (*size == 0) return Fail("empty");
  if (*size > kMaxRecordingBytes) {
    return Fail(MegaBytes(*size) + ", more than the " + MegaBytes(kMaxRecordingBytes) + " a recording may hold");
  }
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(*size, kRateWindowBytes)));
  if (fread(head.data(), 1, head.size(), file.get()) != head.size()) {
    return Fail("cannot be read: " + common::ErrnoText(errno));
  }
  const std::optional<size_t> start = FindPacketStart(head.data(), head.size());
  if (!start) return Fail("not a transport stream: no sync byte every 188 bytes");
  RecordingLayout layout;
  layout.start = *start;
  // Counted over the whole file, not just the head: 1000 bytes with start 100 leave 900, which is
  // 4 packets and 148 bytes not counted.
  layout.packets = (*size - *start) / dvb::ts::kPacketSize;
  const std::optional<PcrRate> rate = RateFromPcrs(head.data() + *start, (head.size() - *start) / dvb::ts::kPacketSize);
  if (rate) {
    layout.pcrPid = rate->pcrPid;
    layout.pcrBitsPerSecond = rate->bitsPerSecond;
  }
  return RecordingCheck{layout, std::nullopt};
}

}  // namespace sim::recording
