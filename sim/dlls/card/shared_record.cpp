#include "shared_record.h"

#include <stdlib.h>

namespace sim::card {

SharedRecordBase::SharedRecordBase(const std::string& name, size_t size) {
  mutex_ = CreateMutexA(nullptr, FALSE, (name + ".lock").c_str());
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                name.c_str());
  if (mapping_) view_ = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (!view_ || !mutex_) {
    if (view_) UnmapViewOfFile(view_);
    own_ = calloc(1, size);
    view_ = own_;
  }
}

SharedRecordBase::~SharedRecordBase() {
  if (own_) {
    free(own_);
  } else if (view_) {
    UnmapViewOfFile(view_);
  }
  if (mapping_) CloseHandle(mapping_);
  if (mutex_) CloseHandle(mutex_);
}

// An abandoned mutex (a program ended inside) still hands the record over: at worst a tune
// or an EEPROM byte was half written, as when a card loses power.
SharedRecordBase::Hold::Hold(SharedRecordBase& r) : record_(r) {
  if (record_.mutex_ && !record_.own_) WaitForSingleObject(record_.mutex_, INFINITE);
}

SharedRecordBase::Hold::~Hold() {
  if (record_.mutex_ && !record_.own_) ReleaseMutex(record_.mutex_);
}

}  // namespace sim::card
