// Dialog templates are laid out in dialog units: a quarter of the dialog
// font's average character width across and an eighth of its height down.
#pragma once

#include <QRect>

class QWidget;

// The pixel rectangle of a template rectangle in pWidget's font.
QRect DialogUnitRect(const QWidget* pWidget, int x, int y, int cx, int cy);
