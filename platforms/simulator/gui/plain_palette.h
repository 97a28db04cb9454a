// The colours of the windows drawn without skin: a widget's buttons and
// background in one colour.
#pragma once

class QColor;
class QPalette;
class QWidget;

// `palette` with its button and window roles in `colour`.
QPalette with_plain_colour(QPalette palette, const QColor& colour);

// The widget's own palette with its button and window roles in `colour`.
void set_plain_colour(QWidget* widget, const QColor& colour);

// A label on a skin: light grey behind its text.
void set_skin_label_colour(QWidget* label);
