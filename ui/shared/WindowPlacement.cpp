// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/WindowPlacement.h"

#include "editor/Config.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How much of a window must lie on a screen for its place to be kept: a grip
// of its title bar, or all of a window smaller than that.
constexpr QSize VisiblePart { 100, 50 };

// A rectangle's left or top edge, moved as little as needed to keep it
// within [low, high] (low where it is wider than that).
int clampStart(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length + 1));
}

bool fits(QSize size, QSize room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, const QWidget& anchor, const QString& settingsKey)
    : QObject(&window)
    , m_window(window)
    , m_anchor(anchor)
    , m_key(settingsKey)
{
    m_window.installEventFilter(this);
    // A window open when the program ends is remembered where it stands.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (m_window.isVisible())
            remember();
    });
}

QRect WindowPlacement::beside(const QRect& anchor, QSize wanted, QSize smallest, const QRect& available)
{
    wanted = wanted.expandedTo(smallest);
    const QRect right(QPoint(anchor.right() + 1, available.top()), available.bottomRight());
    const QRect below(QPoint(available.left(), anchor.bottom() + 1), available.bottomRight());
    const auto besideRight = [&](QSize size) {
        return QRect(QPoint(right.left(), clampStart(anchor.top(), size.height(), right.top(), right.bottom())), size);
    };
    const auto besideBelow = [&](QSize size) {
        return QRect(QPoint(clampStart(anchor.left(), size.width(), below.left(), below.right()), below.top()), size);
    };
    // An empty side (the anchor reaching past the screen) has no room at all.
    const QSize rightRoom = right.isValid() ? right.size() : QSize(0, 0);
    const QSize belowRoom = below.isValid() ? below.size() : QSize(0, 0);
    if (fits(wanted, rightRoom))
        return besideRight(wanted);
    if (fits(wanted, belowRoom))
        return besideBelow(wanted);

    const QSize rightSize = wanted.boundedTo(rightRoom);
    const QSize belowSize = wanted.boundedTo(belowRoom);
    const bool rightWill = fits(smallest, rightSize);
    const bool belowWill = fits(smallest, belowSize);
    const auto area = [](QSize size) { return qint64(size.width()) * size.height(); };
    if (rightWill && (!belowWill || area(rightSize) >= area(belowSize)))
        return besideRight(rightSize);
    if (belowWill)
        return besideBelow(belowSize);

    // No side has room: the whole window at the screen's right edge, over
    // part of the anchor; on a screen smaller than the window, from its
    // top left corner.
    return QRect(QPoint(clampStart(available.right(), wanted.width(), available.left(), available.right()),
                     clampStart(anchor.top(), wanted.height(), available.top(), available.bottom())),
        wanted);
}

bool WindowPlacement::isOnAScreen(const QRect& frame)
{
    const QSize needed = VisiblePart.boundedTo(frame.size());
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
        [&](const QScreen* screen) { return fits(needed, screen->availableGeometry().intersected(frame).size()); });
}

QRect WindowPlacement::withinScreen(const QRect& frame, QSize smallest, const QRect& available)
{
    const QSize size = frame.size().boundedTo(available.size()).expandedTo(smallest.boundedTo(available.size()));
    return QRect(QPoint(clampStart(frame.left(), size.width(), available.left(), available.right()),
                     clampStart(frame.top(), size.height(), available.top(), available.bottom())),
        size);
}

// A window's geometry (its frame left out) within the free area of the
// screen that holds most of it, or of the anchor's screen.
QRect WindowPlacement::kept(const QRect& geometry, const QMargins& frame) const
{
    const QRect outer = geometry + frame;
    const QScreen* holder = m_anchor.screen();
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(outer);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            holder = screen;
        }
    }
    if (!holder)
        return geometry;
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize smallest = m_window.minimumSizeHint().expandedTo(m_window.minimumSize()) + frameSize;
    return withinScreen(outer, smallest, holder->availableGeometry()) - frame;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // The window's native window shows after the window has built
            // its contents (and so knows its smallest size) and before the
            // window manager is asked to map it: the place is chosen then.
            if (!m_placed && m_window.windowHandle() && m_handle != m_window.windowHandle()) {
                m_handle = m_window.windowHandle();
                m_handle->installEventFilter(this);
            }
            break;
        case QEvent::Hide:
            remember();
            break;
        default:
            break;
        }
    } else if (watched == m_handle && event->type() == QEvent::Show && !m_placed) {
        m_placed = true;
        m_handle->removeEventFilter(this);
        place();
    }
    return QObject::eventFilter(watched, event);
}

// Through the native window, as a window manager's own placing: the window
// follows as it does after a move or resize by the user.
void WindowPlacement::place()
{
    const Config& config = Config::instance();
    const QRect saved = config.get(Config::windowGeometry(m_key));
    const bool maximized = config.get(Config::windowMaximized(m_key));
    // The window has no frame yet: it will get one like the anchor's.
    const QWindow* anchorHandle = m_anchor.windowHandle();
    const QMargins frame = anchorHandle ? anchorHandle->frameMargins() : QMargins();
    if (saved.isValid() && isOnAScreen(saved + frame)) {
        m_handle->setGeometry(kept(saved, frame));
        if (maximized)
            m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
        return;
    }
    const QScreen* screen = m_anchor.screen();
    if (!screen)
        return;
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Shrunk to less than half its size the window is of little use: then
    // it had better come up whole over part of the anchor.
    const QSize smallest
        = m_window.minimumSizeHint().expandedTo(m_window.minimumSize()).expandedTo(m_window.size() / 2);
    // The anchor's frame as its native window has it: the widget keeps the
    // frame from its last move or resize, which may have come before the
    // window manager told the frame.
    const QRect anchorFrame = anchorHandle ? anchorHandle->frameGeometry() : m_anchor.frameGeometry();
    const QRect outer
        = beside(anchorFrame, m_window.size() + frameSize, smallest + frameSize, screen->availableGeometry());
    m_handle->setGeometry(outer - frame);
}

void WindowPlacement::remember()
{
    Config& config = Config::instance();
    const QWindow* handle = m_window.windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    // One on no screen stays as it is: the next start leaves it alone.
    const QRect geometry = m_window.normalGeometry();
    config.set(Config::windowGeometry(m_key), isOnAScreen(geometry + frame) ? kept(geometry, frame) : geometry);
    config.set(Config::windowMaximized(m_key), m_window.isMaximized());
}
