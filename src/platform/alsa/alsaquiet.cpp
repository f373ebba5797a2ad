/*
 * Replaces alsa-lib's error handler with an empty one.
 */
#include "alsaquiet_p.h"

#include <alsa/asoundlib.h>

namespace platform {

namespace {
void ignoreAlsaMessage(const char *, int, const char *, int, const char *, ...) { }
} // namespace

void silenceAlsa()
{
    // A static's initialiser runs once, even when several threads call together.
    static const bool silenced = (snd_lib_error_set_handler(&ignoreAlsaMessage), true);
    (void)silenced;
}

} // namespace platform
