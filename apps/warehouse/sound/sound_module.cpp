// Entry of the sound module, looked up by name when a sound first plays.

#include "sound_player.h"

extern "C" Q_DECL_EXPORT velkaro::sound::SoundPlayer* velkaro_sound_player(const velkaro::sound::SoundEvents* events) {
    return new velkaro::sound::QtSoundPlayer(events ? *events : velkaro::sound::SoundEvents{});
}
