// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
class QWindow;

// Where a secondary window comes up: the first time beside its anchor (the
// main window), to its right or, where the screen has no room there, below
// it, within the screen's free area, so that it hides nothing of the anchor;
// afterwards where the user left it, in this run and the next, as long as
// that place is still on a screen. A place is kept within the screen it lies
// on, coming up and remembered alike: a size larger than the screen (a
// screen changed since, an edited settings file) is never taken nor saved.
// Owned by the window it places.
class WindowPlacement : public QObject {
public:
    // The place is remembered under settingsKey in the program's settings.
    WindowPlacement(QWidget& window, const QWidget& anchor, const QString& settingsKey);

    // The outer rectangle (frame included) of a window that would like the
    // outer size `wanted` and needs at least `smallest`, beside the outer
    // rectangle `anchor` on a screen whose free area is `available`: right of
    // the anchor where the whole window fits there, else below it; where it
    // fits on neither side, shrunk on the side that leaves it larger, and
    // where even the smallest size fits on neither side, whole at the
    // screen's right edge.
    static QRect beside(const QRect& anchor, QSize wanted, QSize smallest, const QRect& available);

    // Whether enough of a window's rectangle lies on one of the screens for
    // the user to see it and take it by its title bar.
    static bool isOnAScreen(const QRect& frame);

    // An outer rectangle kept within a screen's free area `available`: no
    // larger than it (nor smaller than `smallest`, where that fits), and
    // moved as little as needed to lie on it.
    static QRect withinScreen(const QRect& frame, QSize smallest, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void remember();
    QRect kept(const QRect& geometry, const QMargins& frame) const;

    QWidget& m_window;
    const QWidget& m_anchor;
    QString m_key;
    QPointer<QWindow> m_handle; // watched for its showing, which comes after the window's own
    bool m_placed = false;
};
