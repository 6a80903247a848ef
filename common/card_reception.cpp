/*
 * Checks the delivery system before the modulation, so a signal wrong in both is refused for its
 * system.
 */
#include "common/card_reception.h"

namespace common {

std::string WhyCardCannotReceive(const std::string& deliverySystem, const std::string& modulation) {
  if (deliverySystem != "DVBS") return "delivery system " + deliverySystem;
  if (!modulation.empty() && modulation != "QPSK") return "modulation " + modulation;
  return "";
}

}  // namespace common
