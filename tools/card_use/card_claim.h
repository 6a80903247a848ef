#pragma once
// Which of our tools is using the card: the plug-in lets two programs open it and the second
// retunes it under the first, so each tool claims the card for as long as it uses it. A named
// mutex held by the claimant (the system lets it go when the process dies) and a small shared
// record that names the holder and, when another tool took the card over, the one that took it.
#include <windows.h>

#include <string>

namespace tools::card_use {

struct Holder {
  DWORD process = 0;
  std::string what;  // "trellhost capture", "trelli2c get"
};

// "trellhost capture, process 1234", for a message.
std::string HolderText(const Holder& holder);

class CardClaim {
 public:
  CardClaim() = default;
  ~CardClaim();
  CardClaim(const CardClaim&) = delete;
  CardClaim& operator=(const CardClaim&) = delete;

  // Claims the card for `what`. When another of our tools holds it: false with holder() saying
  // who, unless take, which takes it over and marks the record so that the holder learns it.
  bool Claim(const std::string& what, bool take);
  const Holder& holder() const { return holder_; }
  // Whether another tool has taken the card over since our claim; *by names it.
  bool TakenFromUs(Holder* by) const;
  const std::string& error() const { return error_; }

 private:
  HANDLE mutex_ = nullptr;
  HANDLE mapping_ = nullptr;
  struct Record* record_ = nullptr;
  bool owner_ = false;
  Holder holder_;
  std::string error_;
};

}  // namespace tools::card_use
