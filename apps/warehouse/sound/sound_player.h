#pragma once

#include "services/notifications/sound_module.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTimer>

namespace velkaro::sound {

// The alert through QSoundEffect, the order sound through QMediaPlayer looping without end. The
// sounds ship inside the module and are written out once, for the players to read as files.
class QtSoundPlayer final : public SoundPlayer {
public:
    explicit QtSoundPlayer(SoundEvents events);
    ~QtSoundPlayer() override;

    void playAlert(int times, int gapMs) override;
    void startLoop(double volume) override;
    void stopLoop() override;
    bool isLooping() const override;

private:
    QString file(const QString& name);

    SoundEvents m_events;
    QTemporaryDir m_dir;
    QSoundEffect* m_alert = nullptr;
    QTimer m_repeat;
    int m_repeatsLeft = 0;
    QMediaPlayer* m_loop = nullptr;
    QAudioOutput* m_output = nullptr;
    qint64 m_lastPosition = 0;
};

}  // namespace velkaro::sound
