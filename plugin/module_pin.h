#pragma once

namespace trell {

// Keeps the plug-in mapped until the process ends, whatever the host unloads: for when a
// thread of outside code may still call into it at any time.
void KeepPluginLoaded();

}  // namespace trell
