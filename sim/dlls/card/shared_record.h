#pragma once
// A record every process of the machine sees, as they all see the one card: a named file
// mapping (zero-filled when first made) with a named mutex around each use. When either
// cannot be had the record is the process's own, and the card behaves as it did for one
// program alone.
#include <windows.h>

#include <string>

namespace sim::card {

class SharedRecordBase {
 public:
  SharedRecordBase(const std::string& name, size_t size);
  ~SharedRecordBase();
  SharedRecordBase(const SharedRecordBase&) = delete;
  SharedRecordBase& operator=(const SharedRecordBase&) = delete;

  // Holds the record's mutex for the scope's life.
  class Hold {
   public:
    explicit Hold(SharedRecordBase& r);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    SharedRecordBase& record_;
  };

 protected:
  void* view_ = nullptr;  // NOLINT(misc-non-private-member-variables-in-classes): each record's typed view

 private:
  HANDLE mapping_ = nullptr;
  HANDLE mutex_ = nullptr;
  void* own_ = nullptr;  // the fallback when nothing is shared
};

template <typename T>
class SharedRecord : public SharedRecordBase {
 public:
  explicit SharedRecord(const std::string& name) : SharedRecordBase(name, sizeof(T)) {}
  // Read or change only under a Hold.
  T& operator*() { return *static_cast<T*>(view_); }
  T* operator->() { return static_cast<T*>(view_); }
};

}  // namespace sim::card
