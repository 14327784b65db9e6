// Places of the recording-health cells on the capture display (panel
// coordinates): the lower row's profile-and-level and bit-rate places, a
// little wider, short of the input-source cell at x 158.
#pragma once

#include <QRect>

inline QRect HealthLostCell() { return QRect(19, 34, 60, 11); }
inline QRect HealthDiskCell() { return QRect(85, 34, 71, 11); }
