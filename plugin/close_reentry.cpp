/*
 * Zero stands for no close running, as no thread has that id.
 */
#include "close_reentry.h"

namespace trell {

std::atomic<DWORD> CloseInProgress::closingThread_{0};

}  // namespace trell
