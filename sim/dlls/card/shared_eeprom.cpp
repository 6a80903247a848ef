/*
 * Keeps a program's EEPROM model in step with a 256-byte record shared between processes. The
 * constructor loads the record into the model, filling it from the contents file first if need be.
 * From then on TakeOthersWrites copies the record in when its generation has moved, and
 * PublishWrites merges out the bytes that differ from seen_.
 */
#include "shared_eeprom.h"

#include <windows.h>

#include <string.h>

#include "eeprom_file.h"
#include "module_folder.h"

namespace sim::card {
namespace {

// A path too long for the buffer makes n at least MAX_PATH, and the default file is used as if the
// variable were unset.
std::string ContentsFile() {
  char named[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("TRELL_SIM_EEPROM", named, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return named;
  return SimCardFolder() + "eeprom.txt";
}

// One shared record per contents file: programs keeping their EEPROM in different files
// have different cards.
std::string RecordName(const std::string& path) {
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  const std::string key = n > 0 && n < MAX_PATH ? std::string(full, n) : path;
  uint32_t hash = 2166136261u;  // FNV-1a over the lower-cased path
  // 'C' (67) becomes 'c' (99), so paths differing only in ASCII case share one record.
  for (char c : key) hash = (hash ^ static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c)) * 16777619u;
  return "TrellSimCard.Eeprom." + std::to_string(hash);
}

// Swapping 0 for 0 never changes the value, yet gives an atomic read without the record's mutex.
uint32_t AtomicRead(const uint32_t& v) {
  return static_cast<uint32_t>(InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(const_cast<uint32_t*>(&v)), 0, 0));
}

}  // namespace

std::unique_ptr<SharedEeprom> SharedEeprom::ForContentsFile(sim::bus::Eeprom& eeprom) {
  const std::string path = ContentsFile();
  uint8_t bytes[256];
  if (!LoadEepromFile(path, bytes)) return nullptr;
  return std::unique_ptr<SharedEeprom>(new SharedEeprom(path, bytes, eeprom));
}

SharedEeprom::SharedEeprom(const std::string& path, const uint8_t fileBytes[256], sim::bus::Eeprom& eeprom)
    : path_(path), shared_(RecordName(path)) {
  SharedRecordBase::Hold hold(shared_);
  // Tested under the hold, so only one program fills the record; a later one drops its own
  // fileBytes.
  if (!shared_->filled) {
    memcpy(shared_->bytes, fileBytes, 256);
    shared_->filled = 1;
  }
  TakeShared(eeprom);
}

void SharedEeprom::TakeShared(sim::bus::Eeprom& eeprom) {
  for (int i = 0; i < 256; ++i) eeprom.Poke(static_cast<uint8_t>(i), shared_->bytes[i]);
  memcpy(seen_, shared_->bytes, 256);
  generation_ = shared_->generation;
}

void SharedEeprom::TakeOthersWrites(sim::bus::Eeprom& eeprom) {
  if (AtomicRead(shared_->generation) == generation_) return;
  SharedRecordBase::Hold hold(shared_);
  TakeShared(eeprom);
}

void SharedEeprom::PublishWrites(sim::bus::Eeprom& eeprom) {
  bool changed = false;
  for (int i = 0; i < 256 && !changed; ++i) changed = eeprom.Peek(static_cast<uint8_t>(i)) != seen_[i];
  if (!changed) return;
  SharedRecordBase::Hold hold(shared_);
  for (int i = 0; i < 256; ++i) {
    const uint8_t now = eeprom.Peek(static_cast<uint8_t>(i));
    // Copying only changed bytes keeps what others wrote elsewhere since the last exchange. If two
    // programs change the same byte, the later publisher wins.
    if (now != seen_[i]) shared_->bytes[i] = now;
  }
  ++shared_->generation;
  // Saved under the hold, so that the file's last version is the last write.
  SaveEepromFile(path_, shared_->bytes);
  // Also records the new generation, so this program's own write does not look like another's.
  TakeShared(eeprom);
}

}  // namespace sim::card
