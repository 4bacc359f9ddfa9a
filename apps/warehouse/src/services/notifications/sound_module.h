#pragma once

// What passes between the application and its sound module (data/sound beside the program), which
// holds the players and the multimedia library they need, loaded when a sound first plays. Only Qt's
// own types and this header's cross; nothing of either side's QObjects.

#include <QString>

#include <functional>

namespace velkaro::sound {

// What the players report, on the UI thread.
struct SoundEvents {
    // A device or playback error of the alert, or of the looping sound; that sound is not heard.
    std::function<void(const QString& error)> alertFailed;
    std::function<void(const QString& error)> loopFailed;
    // The looping sound ended and started over.
    std::function<void()> looped;
};

// The two sounds of an order: the short alert and the loop.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // The alert `times` times, `gapMs` apart, without waiting for it.
    virtual void playAlert(int times, int gapMs) = 0;
    // The order sound at `volume` (0..1) over and over until stopLoop.
    virtual void startLoop(double volume) = 0;
    virtual void stopLoop() = 0;
    virtual bool isLooping() const = 0;
};

// The module's one entry: a new player reporting through `events`; the caller deletes it.
using SoundPlayerEntry = SoundPlayer* (*)(const SoundEvents* events);
inline constexpr char kSoundPlayerEntry[] = "velkaro_sound_player";

}  // namespace velkaro::sound
