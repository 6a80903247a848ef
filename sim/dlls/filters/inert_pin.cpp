#include "inert_pin.h"

namespace simfilters {
namespace {

const InterfaceEntry<InertPin> kRows[] = {
    {&IID_IUnknown, &Reach<IPin>},
    {&IID_IPin, &Reach<IPin>},
};

}  // namespace

const InterfaceTable<InertPin> InertPin::kInterfaces{kRows};

}  // namespace simfilters
