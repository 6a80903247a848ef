#pragma once
// Whether the Hal.dll this library's ordinals were bound to is the card's driver library.

namespace i2c {

// False when any of the six ordinals reaches a module other than the card's: the platform's
// own hal.dll (the kernel's HAL in the system folder on Windows, Wine's builtin one), which a
// program's search finds when the card's driver is not beside it, or a stub the loader made.
bool BoundHalIsTheCards();

}  // namespace i2c
