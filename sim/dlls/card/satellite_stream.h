#pragma once
// The satellite as the capture filter's byte source: switched on with the card's transport-
// stream pass mode, as the real card's stream reaches the capture graph only then.
namespace sim::card {

// Installs the satellite's stream as the capture filter's source when satellite mode is on
// and the pass mode is 1; any other mode leaves the filter silent.
void SetSatelliteStreamPassMode(unsigned mode);

}  // namespace sim::card
