/*
 * Supplies the interface table that lists IPin for this pin.
 */
#include "inert_pin.h"

namespace sim::filters {

const InterfaceTable<InertPin> InertPin::kInterfaces = OneInterface<InertPin, IPin, IID_IPin>::kTable;

}  // namespace sim::filters
