// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/ExtensionIconStyle.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <array>
#include <optional>
#include <utility>

namespace {

// The arrow's pictures, read the first time the arrow is drawn or measured:
// every menu bar asks for its arrow when it is made, and most never show it.
class PngFilesIconEngine : public QIconEngine {
public:
    explicit PngFilesIconEngine(QStringList files)
        : m_files(std::move(files))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new PngFilesIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon) {
            m_icon.emplace();
            for (const QString& file : std::as_const(m_files)) {
                // Told the format and not to guess it: Qt's reader would otherwise
                // ask every plugin whether it knows the file before trying PNG.
                QImageReader reader(file, "png");
                reader.setAutoDetectImageFormat(false);
                const QImage picture = reader.read();
                if (!picture.isNull())
                    m_icon->addPixmap(QPixmap::fromImage(picture));
            }
        }
        return *m_icon;
    }

    QStringList m_files;
    std::optional<QIcon> m_icon;
};

} // namespace

ExtensionIconStyle::ExtensionIconStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle)
{
}

QIcon ExtensionIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    const bool rightToLeft
        = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    // The pictures Qt's common style has of the arrow, in Qt's resources.
    QString name;
    std::array<int, 3> sizes {};
    if (which == SP_ToolBarHorizontalExtensionButton && !rightToLeft) {
        name = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1.png");
        sizes = { 8, 16, 32 };
    } else if (which == SP_ToolBarVerticalExtensionButton) {
        name = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-v-%1.png");
        sizes = { 5, 10, 20 };
    } else {
        return QProxyStyle::standardIcon(which, option, widget);
    }

    // Qt's own resources: there unless this Qt is built without them.
    QStringList files;
    for (const int size : sizes) {
        if (QFile::exists(name.arg(size)))
            files.append(name.arg(size));
    }
    return files.isEmpty() ? QProxyStyle::standardIcon(which, option, widget)
                           : QIcon(new PngFilesIconEngine(std::move(files)));
}

void ExtensionIconStyle::install()
{
    QApplication::setStyle(new ExtensionIconStyle(QApplication::style()->name()));
}
