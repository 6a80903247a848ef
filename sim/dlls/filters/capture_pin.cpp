/*
 * Connects an output pin to a receiver and feeds it from a worker thread. Connect agrees on a type
 * and an allocator, and keeps both the receiver's input interface and the allocator for the
 * thread. The thread then loops: wait for go_, take a free sample, fill it, deliver it. The filter
 * steers it through go_, pushing_ and quit_, and StopStreaming has to finish before the allocator
 * and input are released.
 */
#include "capture_pin.h"

#include <algorithm>

#include "base_filter.h"
#include "media_type.h"
#include "media_type_enumerator.h"
#include "sim/dlls/card/sim_card.h"

namespace sim::filters {
namespace {

constexpr long kSampleBuffers = 4;

}  // namespace

const InterfaceTable<CapturePin> CapturePin::kInterfaces = OneInterface<CapturePin, IPin, IID_IPin>::kTable;

CapturePin::CapturePin(BaseFilter* filter, IPin* fakePeer)
    : PinObject(filter, L"Capture", PINDIR_OUTPUT),
      fakePeer_(fakePeer),
      go_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CapturePin::~CapturePin() {
  // The thread uses allocator_, input_ and go_, so it must have ended before they are given up.
  StopStreaming();
  if (allocator_) allocator_->Release();
  if (input_) input_->Release();
  CloseHandle(go_);
}

// On success the caller owns one reference on the allocator in *out; on failure *out is left
// untouched.
HRESULT CapturePin::NegotiateAllocator(IMemInputPin* input, IMemAllocator** out) {
  IMemAllocator* allocator = nullptr;
  HRESULT hr = input->GetAllocator(&allocator);
  // A receiver without an allocator of its own, such as GrabberPin, gets the standard memory
  // allocator instead.
  if (FAILED(hr)) {
    hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                          reinterpret_cast<void**>(&allocator));
    if (FAILED(hr)) return hr;
  }
  ALLOCATOR_PROPERTIES wanted = {kSampleBuffers, SIM_MAX_SAMPLE_BYTES, 1, 0};
  ALLOCATOR_PROPERTIES got = {};
  hr = allocator->SetProperties(&wanted, &got);
  // SetProperties may succeed with smaller buffers than asked for, and those could not hold the
  // largest sample.
  if (SUCCEEDED(hr) && got.cbBuffer < static_cast<long>(SIM_MAX_SAMPLE_BYTES)) hr = VFW_E_SIZENOTSET;
  if (SUCCEEDED(hr)) hr = input->NotifyAllocator(allocator, FALSE);
  if (FAILED(hr)) {
    allocator->Release();
    return hr;
  }
  *out = allocator;
  return S_OK;
}

STDMETHODIMP CapturePin::Connect(IPin* receiver, const AM_MEDIA_TYPE* type) {
  if (!receiver) return E_POINTER;
  common::win32::SectionHold hold(lock_);
  if (peer_ || fakePeer_) return VFW_E_ALREADY_CONNECTED;
  if (!filter_->Stopped()) return VFW_E_NOT_STOPPED;
  if (SimFilters_Faults() & SIM_FAULT_PINS_REFUSE) return VFW_E_NO_ACCEPTABLE_TYPES;
  if (!AcceptsType(type)) return VFW_E_TYPE_NOT_ACCEPTED;

  AM_MEDIA_TYPE offered;
  FillTransportType(&offered);
  HRESULT hr = receiver->ReceiveConnection(this, &offered);
  if (FAILED(hr)) return VFW_E_NO_ACCEPTABLE_TYPES;
  IMemInputPin* input = nullptr;
  hr = receiver->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input));
  IMemAllocator* allocator = nullptr;
  if (SUCCEEDED(hr)) {
    hr = NegotiateAllocator(input, &allocator);
    if (FAILED(hr)) input->Release();
  }
  // The receiver has already recorded this pin as its peer, so it must be told to let go; nothing
  // is stored here until every step has worked.
  if (FAILED(hr)) {
    receiver->Disconnect();
    return hr;
  }
  peer_ = receiver;
  peer_->AddRef();
  // The references from QueryInterface and NegotiateAllocator move into the members, and
  // DropConnection releases them.
  input_ = input;
  allocator_ = allocator;
  type_ = offered;
  return S_OK;
}

// Connect sets both pointers together with peer_, so a recorded connection has both.
void CapturePin::DropConnection() {
  allocator_->Release();
  allocator_ = nullptr;
  input_->Release();
  input_ = nullptr;
}

STDMETHODIMP CapturePin::ConnectedTo(IPin** peer) {
  if (!fakePeer_) return BasePin::ConnectedTo(peer);
  if (!peer) return E_POINTER;
  *peer = fakePeer_;
  fakePeer_->AddRef();
  return S_OK;
}

STDMETHODIMP CapturePin::QueryAccept(const AM_MEDIA_TYPE* type) { return AcceptsType(type) ? S_OK : S_FALSE; }

STDMETHODIMP CapturePin::EnumMediaTypes(IEnumMediaTypes** out) {
  if (!out) return E_POINTER;
  *out = new MediaTypeEnumerator();
  return S_OK;
}

void CapturePin::StartStreaming() {
  // An unconnected pin has no allocator and starts no thread; a thread that already runs is kept.
  if (!allocator_ || thread_) return;
  if (FAILED(allocator_->Commit())) return;
  // The last StopStreaming left this true, and the new thread would end at once if it still were.
  quit_ = false;
  thread_ = CreateThread(nullptr, 0, &Stream, this, 0, nullptr);
}

void CapturePin::SetPushing(bool pushing) {
  pushing_ = pushing;
  if (pushing) {
    SetEvent(go_);
  } else {
    ResetEvent(go_);
  }
}

void CapturePin::StopStreaming() {
  pushing_ = false;
  if (!thread_) return;
  quit_ = true;
  // quit_ is set before the event so that a thread waiting in pause wakes up and sees it.
  SetEvent(go_);
  allocator_->Decommit();  // a GetBuffer waiting for a free sample fails now
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  // Leaves the event unset, so the next thread starts out paused.
  ResetEvent(go_);
}

bool CapturePin::Fill(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data))) return false;
  // Never more than the buffer holds: a next size of 1000 with an 800-byte buffer gives 800, which
  // may arrive as reads of 300, 300 and 200.
  uint32_t size = std::min<uint32_t>(SimFilters_NextSampleSize(), static_cast<uint32_t>(sample->GetSize()));
  uint32_t have = 0;
  while (have < size) {
    // Checked on each round, since a stream with nothing due would otherwise keep StopStreaming
    // waiting.
    if (quit_) return false;
    uint32_t n = SimFilters_ReadStream(data + have, size - have);
    have += n;
    if (n == 0) Sleep(1);  // nothing due yet
  }
  sample->SetActualDataLength(static_cast<long>(size));
  return true;
}

DWORD WINAPI CapturePin::Stream(void* self) {
  CapturePin* pin = static_cast<CapturePin*>(self);
  for (;;) {
    // The event is manual-reset: while it stays set, each round passes straight through, and after
    // ResetEvent the thread stops here.
    WaitForSingleObject(pin->go_, INFINITE);
    if (pin->quit_) break;
    IMediaSample* sample = nullptr;
    if (FAILED(pin->allocator_->GetBuffer(&sample, nullptr, nullptr, 0))) break;
    bool filled = pin->Fill(sample);
    // A paused or stopped sink answers VFW_E_WRONG_STATE; the stream goes on regardless.
    if (filled && pin->pushing_) pin->input_->Receive(sample);
    sample->Release();
    // Fill fails when the pin is quitting or the sample has no buffer; either way the thread ends.
    if (!filled) break;
  }
  return 0;
}

}  // namespace sim::filters
