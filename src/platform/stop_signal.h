#pragma once

namespace kolven::platform {

// Thrown by the platform when F10 is noticed (or a key script runs out).
// Only main catches it: the program ends at once, files close with what was
// written, and the screen stays as it is.
struct StopSignal {};

}  // namespace kolven::platform
