/*
 * Recolours widgets by editing a copy of their current palette, so roles other than button and
 * window keep the colours they had.
 */
#include "platforms/simulator/gui/plain_palette.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

QPalette with_plain_colour(QPalette palette, const QColor& colour) {
  palette.setColor(QPalette::Button, colour);
  palette.setColor(QPalette::Window, colour);
  return palette;
}

void set_plain_colour(QWidget* widget, const QColor& colour) {
  widget->setPalette(with_plain_colour(widget->palette(), colour));
}

void set_skin_label_colour(QWidget* label) { set_plain_colour(label, QColor(241, 241, 241)); }
