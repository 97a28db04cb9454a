/*
 * Provides a push button that either paints one of two skin images or stays a plain coloured one,
 * as chosen in the constructor and checked again at each paint. Both shortcuts end in typed(): the
 * first arrives as an event in event(), the second through the signal of a QShortcut. typed()
 * starts the toolkit's animated click, and theTypedDown stays set until the released signal ends
 * it.
 */
#include "platforms/simulator/gui/skinned_button.h"

#include <QBitmap>
#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>
#include <QShortcut>
#include <QShortcutEvent>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/gui/held_keys.h"
#include "platforms/simulator/gui/plain_palette.h"
#include "platforms/simulator/gui/skin_image.h"
#include "platforms/simulator/gui/window_helpers.h"
#include "utils/tracelog/tracelog.h"

SkinnedButton::SkinnedButton(QWidget* parent, const QRect& geometry, QString icon, QString icon_down, QString color,
                             QString text, QString accel1, QString accel2, bool noSkin, bool terminalFunctionButton)
    : QPushButton(parent), theNoSkin(noSkin) {
  // Otherwise Enter pressed elsewhere in a dialog could click this button as the default one.
  setAutoDefault(false);
  setDefault(false);
  move(geometry.topLeft());
  if (!skinned_mode() || noSkin) {
    resize(geometry.size());
    // With a parent 200 high and a top of 40 the button lands at y = 160, so the parent needs its
    // height before the button is made.
    if (parent != nullptr && terminalFunctionButton) move(geometry.left(), parent->height() - geometry.top());
    setText(text);
    setPalette(with_plain_colour(QPalette(), QColor(color)));
  } else if (!initSkin(geometry, icon, icon_down, color, text, accel1, accel2)) {
    sim_exit(-1);
  }
  watch_held_keys(QCoreApplication::instance());
  if (!accel1.isEmpty()) {
    const QKeySequence first(accel1);
    if (!first.isEmpty()) setShortcut(first);
  }
  if (!accel2.isEmpty()) {
    const QKeySequence second(accel2);
    if (!second.isEmpty()) {
      theShortcut2 = new QShortcut(second, this);
      theShortcut2->setContext(Qt::WindowShortcut);
      connect(theShortcut2, &QShortcut::activated, this, &SkinnedButton::typed);
    }
  }
  connect(this, &QAbstractButton::released, this, [this] { theTypedDown = false; });
  flush_window_system();
}

bool SkinnedButton::event(QEvent* e) {
  // Caught before the base class, which would click without the check for held keys in typed().
  // Ambiguous shortcuts and those of a disabled button still go to the base class.
  if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous() && isEnabled()) {
    typed();
    return true;
  }
  return QPushButton::event(e);
}

void SkinnedButton::typed() {
  // A key held down is one press, as a button held with the mouse.
  if (take_held_key_repeat()) return;
  // The toolkit's animated click, asked again before it lets go, only
  // stretches itself: the key typed again would be lost.
  if (theTypedDown) emit pressed();
  // Two keys typed within one animation thus give two pressed signals but a single released and
  // clicked.
  theTypedDown = true;
  animateClick();
}

bool SkinnedButton::initSkin(const QRect& geometry, QString icon, QString icon_down, QString /*color*/,
                             QString /*text*/, QString /*accel1*/, QString /*accel2*/) {
  setFocusPolicy(Qt::NoFocus);
  if (!QFileInfo::exists(icon) || !QFileInfo::exists(icon_down)) {
    TRACE(SIMUL, "QPushButtonShaper: No skin files %s, %s", icon.toLocal8Bit().constData(),
          icon_down.toLocal8Bit().constData());
    showError(QStringLiteral("QPushButtonShaper: No skin files %1, %2").arg(icon, icon_down));
    return false;
  }
  const QPixmap released = masked_skin(icon);
  // This image gets no mask of its own: the widget's outline is cut from the released image and
  // serves both states.
  const QPixmap pressed(icon_down);
  QIcon images(released);
  images.addPixmap(pressed, QIcon::Normal, QIcon::On);
  setIcon(images);
  if (geometry.width() == 0 && geometry.height() == 0)
    setFixedSize(released.size());
  else
    setFixedSize(geometry.size());
  // A file that exists but cannot be decoded passes the check above; the button then keeps its
  // rectangular outline.
  const QBitmap mask = released.isNull() ? QBitmap() : released.mask();
  if (!mask.isNull()) setMask(mask);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  return true;
}

void SkinnedButton::paintEvent(QPaintEvent* e) {
  if (!skinned_mode() || theNoSkin || icon().isNull()) {
    QPushButton::paintEvent(e);
    return;
  }
  QPainter painter(this);
  icon().paint(&painter, rect(), Qt::AlignLeft | Qt::AlignTop, isEnabled() ? QIcon::Normal : QIcon::Disabled,
               isDown() ? QIcon::On : QIcon::Off);
}
