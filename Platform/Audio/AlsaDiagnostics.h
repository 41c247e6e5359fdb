#pragma once

namespace platform {

/// ALSA prints its own diagnostics to stderr while cards, mixers and plug-ins are probed (on a
/// machine without a sound card, one line for every attempt). Callers report the outcome through
/// our log instead; this turns ALSA's printing off for the process.
void silenceAlsaDiagnostics() noexcept;

}  // namespace platform
