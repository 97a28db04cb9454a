#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

#include <array>

#include "platforms/simulator/gui/sim_glue.h"

namespace {

template <typename E>
struct BeepName {
  E value;
  const char* text;
};

// Rows are taken by the enumerator's value.
constexpr std::array<BeepName<beep_freq>, 3> freqToStrs{{
    {BEEP_LOW, "low"},
    {BEEP_MEDIUM, "mid"},
    {BEEP_HIGH, "high"},
}};
constexpr std::array<BeepName<beep_len>, 3> lenToStrs{{
    {BEEP_CLICK, "click"},
    {BEEP_SHORT, "short"},
    {BEEP_LONG, "long"},
}};

void play_detached(const QString& file) {
  auto* effect = new QSoundEffect(QCoreApplication::instance());
  // The effect frees itself when the sound has ended or cannot be played.
  QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
    if (!effect->isPlaying()) effect->deleteLater();
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
    if (effect->status() == QSoundEffect::Error) effect->deleteLater();
  });
  effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  effect->play();
}

}  // namespace

std::int8_t sim_beep(beep_freq freq, beep_len len) {
  const auto f = static_cast<std::size_t>(freq);
  const auto l = static_cast<std::size_t>(len);
  if (f >= freqToStrs.size() || l >= lenToStrs.size()) return 0;
  const QString file =
      QStringLiteral("common/sound/%1-%2.wav").arg(freqToStrs[f].text, lenToStrs[l].text);
  if (file.isEmpty() || !QFileInfo::exists(file)) return 0;
  // Sounds play through the application's event processing; with no
  // application object there is nothing to play them, but the beep counts.
  if (QCoreApplication::instance() != nullptr) play_detached(file);
  return 1;
}
