// A simulator button: drawn from a released and a pressed image in skinned
// mode, a plain push button with text and colour otherwise; clicked by up to
// two keyboard shortcuts, once for a key held down.
#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

class QShortcut;

class SkinnedButton : public QPushButton {
  Q_OBJECT

 public:
  // accel1, accel2: key sequences in the toolkit's text form, empty for
  // none; the second works only while the button's window is active.
  // noSkin: a plain button even in skinned mode. terminalFunctionButton: a
  // plain button's top edge counts up from the parent's bottom edge.
  SkinnedButton(QWidget* parent, const QRect& geometry, QString icon, QString icon_down, QString color,
                QString text, QString accel1, QString accel2, bool noSkin, bool terminalFunctionButton);

  // Loads the two images; false (traced, error box shown) when either file
  // does not exist. Only geometry and the images are used.
  bool initSkin(const QRect& geometry, QString icon, QString icon_down, QString color, QString text,
                QString accel1, QString accel2);

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  // A shortcut typed: an animated click, and a press of its own even while
  // the last typed click still shows the button down; nothing for the
  // window system's repeats of a key held down.
  void typed();

  QShortcut* theShortcut2 = nullptr;
  bool theNoSkin;
  // An animated click of a shortcut is under way (until it lets go).
  bool theTypedDown = false;
};
