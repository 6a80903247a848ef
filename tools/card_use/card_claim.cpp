#include "tools/card_use/card_claim.h"

#include <string.h>

namespace tools::card_use {

// The record every tool maps. Writers take `busy` for the few instructions they need; nobody
// waits on it for long, so a window thread may read it between its messages.
struct Record {
  volatile LONG busy;
  DWORD holder;
  char holderWhat[64];
  DWORD taker;  // nonzero once another tool took the card over from the holder
  char takerWhat[64];
};

namespace {

const char kMutexName[] = "TrellToolsCardInUse";
const char kRecordName[] = "TrellToolsCardInUseRecord";
// How long a take-over waits for the holder to let the card go; one that does not (hung, or a
// tool that does not watch for it) is passed by.
constexpr DWORD kHandOverMs = 5000;

// A writer holds `busy` for a few instructions; one killed in between would hold it for ever,
// so a wait past this is taken as that, and the record is used all the same.
constexpr int kBusyTries = 200;

class RecordLock {
 public:
  explicit RecordLock(Record* r) : r_(r) {
    for (int i = 0; i < kBusyTries && InterlockedCompareExchange(&r_->busy, 1, 0) != 0; ++i) Sleep(1);
  }
  ~RecordLock() { InterlockedExchange(&r_->busy, 0); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  Record* r_;
};

void CopyName(char (&to)[64], const std::string& from) {
  const size_t n = from.size() < sizeof to - 1 ? from.size() : sizeof to - 1;
  memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

std::string HolderText(const Holder& holder) {
  return (holder.what.empty() ? std::string("another of our tools") : holder.what) + ", process " +
         std::to_string(holder.process);
}

CardClaim::~CardClaim() {
  if (record_ != nullptr) {
    RecordLock lock(record_);
    // Ours only while no tool took it over: the record then names the one that did.
    if (record_->holder == GetCurrentProcessId()) record_->holder = 0;
  }
  if (owner_) ReleaseMutex(mutex_);
  if (record_ != nullptr) UnmapViewOfFile(record_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool CardClaim::Claim(const std::string& what, bool take) {
  mutex_ = CreateMutexA(nullptr, FALSE, kMutexName);
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Record), kRecordName);
  if (mutex_ == nullptr || mapping_ == nullptr) {
    error_ = "cannot see which program uses the card: error " + std::to_string(GetLastError());
    return false;
  }
  record_ = static_cast<Record*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Record)));
  if (record_ == nullptr) {
    error_ = "cannot see which program uses the card: error " + std::to_string(GetLastError());
    return false;
  }
  // A holder that died let the mutex go (abandoned): the card is free.
  const DWORD waited = WaitForSingleObject(mutex_, 0);
  owner_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  if (!owner_) {
    {
      RecordLock lock(record_);
      holder_.process = record_->holder;
      holder_.what = record_->holderWhat;
      if (!take) return false;
      record_->taker = GetCurrentProcessId();
      CopyName(record_->takerWhat, what);
    }
    // The holder stops when it sees the mark, and closing the card cancels the tuner's lock:
    // a tune made before it has let go would be undone. No window is ours yet to dispatch.
    const DWORD handed = WaitForSingleObject(mutex_, kHandOverMs);
    owner_ = handed == WAIT_OBJECT_0 || handed == WAIT_ABANDONED;
  }
  RecordLock lock(record_);
  if (holder_.process == 0) {
    record_->taker = 0;
    record_->takerWhat[0] = '\0';
  }
  record_->holder = GetCurrentProcessId();
  CopyName(record_->holderWhat, what);
  return true;
}

bool CardClaim::TakenFromUs(Holder* by) const {
  if (record_ == nullptr) return false;
  RecordLock lock(record_);
  if (record_->taker == 0 || record_->taker == GetCurrentProcessId()) return false;
  by->process = record_->taker;
  by->what = record_->takerWhat;
  return true;
}

}  // namespace tools::card_use
