#pragma once

#include <QColor>
#include <QFont>

// Fonts and colours shared by the windows. "MS Sans Serif" rarely exists
// outside Windows; the style hint picks a sans-serif stand-in of the same
// pixel height.
namespace Look {

QFont sansSerif(int pixelHeight);

inline const QColor Aqua { 0, 255, 255 };
inline const QColor Yellow { 255, 255, 0 };
inline const QColor Red { 255, 0, 0 };
inline const QColor Lime { 0, 255, 0 };
inline const QColor Silver { 192, 192, 192 };
inline const QColor ActiveBorder { 180, 180, 180 }; // the classic system colour of an active window's border
inline const QColor InactiveCaption { 191, 205, 219 }; // the classic system colour of an inactive caption

} // namespace Look
