/*
 * Plays two sounds: a short alert repeated a set number of times by a timer, and an order sound
 * that loops until stopped. Players are made on first use, after file() has copied the sound from
 * the module's resources into a temporary directory. If that copy fails, the failure callback is
 * told and no player is kept, so the next call tries again.
 */
#include "sound_player.h"

#include <QFile>
#include <QUrl>

namespace velkaro::sound {

QtSoundPlayer::QtSoundPlayer(SoundEvents events) : m_events(std::move(events)) {
    m_repeat.setSingleShot(true);
    QObject::connect(&m_repeat, &QTimer::timeout, [this] {
        // With times at 3, playAlert() plays once and leaves 2; the first timeout plays and leaves
        // 1, the second plays and leaves 0, and the timer is not started again.
        if (m_alert && m_repeatsLeft-- > 0) {
            m_alert->play();
            if (m_repeatsLeft > 0) m_repeat.start();
        }
    });
}

QtSoundPlayer::~QtSoundPlayer() {
    m_repeat.stop();
    if (m_loop) m_loop->stop();
    // The player goes before the audio output it was given, so it does not point at a deleted
    // output.
    delete m_loop;
    delete m_output;
    delete m_alert;
}

QString QtSoundPlayer::file(const QString& name) {
    // An existing copy is reused; the copies last until m_dir is destroyed with this object.
    const QString path = m_dir.filePath(name);
    if (QFile::exists(path)) return path;
    if (!m_dir.isValid() || !QFile::copy(QStringLiteral(":/velkaro/sounds/") + name, path)) return {};
    return path;
}

namespace {
void report(const std::function<void(const QString&)>& to, const QString& error) {
    if (to) to(error);
}
}  // namespace

void QtSoundPlayer::playAlert(int times, int gapMs) {
    if (!m_alert) {
        const QString path = file(QStringLiteral("order_alert.wav"));
        if (path.isEmpty()) return report(m_events.alertFailed, QStringLiteral("the alert sound could not be written out"));
        m_alert = new QSoundEffect;
        m_alert->setSource(QUrl::fromLocalFile(path));
        QObject::connect(m_alert, &QSoundEffect::statusChanged, [this] {
            if (m_alert->status() == QSoundEffect::Error)
                report(m_events.alertFailed, QStringLiteral("the alert sound cannot be played"));
        });
    }
    m_alert->play();
    m_repeatsLeft = times - 1;
    if (m_repeatsLeft > 0) {
        m_repeat.setInterval(gapMs);
        m_repeat.start();
    }
}

void QtSoundPlayer::startLoop(double volume) {
    if (!m_loop) {
        const QString path = file(QStringLiteral("warehouse_order.mp3"));
        if (path.isEmpty()) return report(m_events.loopFailed, QStringLiteral("the order sound could not be written out"));
        m_output = new QAudioOutput;
        m_loop = new QMediaPlayer;
        m_loop->setAudioOutput(m_output);
        m_loop->setLoops(QMediaPlayer::Infinite);
        m_loop->setSource(QUrl::fromLocalFile(path));
        QObject::connect(m_loop, &QMediaPlayer::errorOccurred,
                         [this](QMediaPlayer::Error, const QString& error) { report(m_events.loopFailed, error); });
        // A position that goes back while playing is the loop starting over.
        QObject::connect(m_loop, &QMediaPlayer::positionChanged, [this](qint64 position) {
            // For example, positions 100, 2500, 40 report one loop, at 40.
            if (position < m_lastPosition && m_events.looped) m_events.looped();
            m_lastPosition = position;
        });
    }
    // Applied on each call, so calling again during playback changes the volume with the same
    // player.
    m_output->setVolume(float(volume));
    m_lastPosition = 0;
    m_loop->play();
}

void QtSoundPlayer::stopLoop() {
    if (m_loop) m_loop->stop();
    m_lastPosition = 0;
}

bool QtSoundPlayer::isLooping() const {
    return m_loop && m_loop->playbackState() == QMediaPlayer::PlayingState;
}

}  // namespace velkaro::sound
