/*
 * Replaces ALSA's error handler with an empty function, so the library's messages are dropped.
 */
#include "Platform/Audio/AlsaDiagnostics.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {

void ignoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaDiagnostics() noexcept { snd_lib_error_set_handler(&ignoreAlsaDiagnostic); }

}  // namespace platform
