#pragma once
// Binding of the card's driver libraries Hal and TunerS while the card is open.

namespace trell {

// Loads both libraries and looks up the ten entry points in order; logs "Error on %s" for
// the first name not found and reports false. The names after it are not looked up.
bool BindDriverLibraries();

// Releases Hal, then TunerS; a library whose load failed is skipped.
void UnbindDriverLibraries();

}  // namespace trell
