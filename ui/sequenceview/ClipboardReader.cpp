// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/ClipboardReader.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int AnswerWithinMs = 2000;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* pointer)
{
    return Reply<T>(pointer, &std::free);
}

// One connection to the X server, a window of its own for the owner to
// write into, and the atoms of the exchange.
class XSelection {
public:
    explicit XSelection(const QByteArray& display)
        : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        if (!screen)
            return;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        clipboard = atom("CLIPBOARD");
        targets = atom("TARGETS");
        utf8 = atom("UTF8_STRING");
        plainUtf8 = atom("text/plain;charset=utf-8");
        incremental = atom("INCR");
        property = atom("KINETAR_PASTE");
    }
    ~XSelection()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    XSelection(const XSelection&) = delete;
    XSelection& operator=(const XSelection&) = delete;

    bool ok() const { return m_window && !xcb_connection_has_error(m_connection); }

    // Asks the owner for the selection as `target`; true once it has put it
    // into our property (false: it has none, or no answer in time).
    bool convert(xcb_atom_t target, const QDeadlineTimer& deadline, bool& answered)
    {
        xcb_delete_property(m_connection, m_window, property);
        xcb_convert_selection(m_connection, m_window, clipboard, target, property, XCB_CURRENT_TIME);
        auto event = waitFor(
            deadline, [](const xcb_generic_event_t* e) { return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY; });
        answered = event != nullptr;
        return event && reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property != XCB_NONE;
    }

    // The property's type and length in bytes, nothing of its value read.
    std::pair<xcb_atom_t, std::uint32_t> propertySize()
    {
        auto got = reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!got)
            return { XCB_NONE, 0 };
        return { got->type, got->bytes_after };
    }

    // The property's value, at most `most` bytes of it, deleting it (which
    // tells an incremental owner to write the next piece) or not.
    QByteArray take(std::uint32_t most, bool remove = true)
    {
        auto got = reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, remove, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, most / 4 + 1),
            nullptr));
        if (!got || (got->format != 8 && got->format != 32))
            return {};
        return QByteArray(
            static_cast<const char*>(xcb_get_property_value(got.get())), xcb_get_property_value_length(got.get()));
    }

    // The atoms the owner offers its selection as.
    std::vector<xcb_atom_t> offered()
    {
        auto got = reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 1, m_window, property, XCB_ATOM_ATOM, 0, 1024), nullptr));
        if (!got || got->format != 32)
            return {};
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(got.get()));
        return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(got.get()) / 4);
    }

    // Waits for the owner's next piece of an incremental transfer.
    bool nextPiece(const QDeadlineTimer& deadline)
    {
        const xcb_atom_t wanted = property;
        return waitFor(deadline, [wanted](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return change->atom == wanted && change->state == XCB_PROPERTY_NEW_VALUE;
        }) != nullptr;
    }

    void deleteProperty() { xcb_delete_property(m_connection, m_window, property); }

    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t utf8 = XCB_NONE;
    xcb_atom_t plainUtf8 = XCB_NONE;
    xcb_atom_t incremental = XCB_NONE;
    xcb_atom_t property = XCB_NONE;

private:
    xcb_atom_t atom(const char* name)
    {
        auto got = reply(xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        return got ? got->atom : XCB_NONE;
    }

    template <typename Wanted> Reply<xcb_generic_event_t> waitFor(const QDeadlineTimer& deadline, Wanted wanted)
    {
        xcb_flush(m_connection);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                auto held = reply(event);
                if (wanted(event))
                    return held;
            }
            const qint64 left = deadline.remainingTime();
            if (xcb_connection_has_error(m_connection) || left == 0)
                return reply<xcb_generic_event_t>(nullptr);
            pollfd ready { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
            ::poll(&ready, 1, static_cast<int>(left));
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

// Another X program's clipboard text, its size looked at before it is read.
ClipboardReader::Result readFromOwner(const QByteArray& display, qsizetype limit)
{
    const QString tooLarge = ClipboardReader::TooLargeText.arg(limit / 1024);
    const QDeadlineTimer deadline(AnswerWithinMs);
    XSelection selection(display);
    if (!selection.ok())
        return { QByteArray(), {} };
    bool answered = false;
    xcb_atom_t target = XCB_ATOM_STRING;
    if (selection.convert(selection.targets, deadline, answered)) {
        const std::vector<xcb_atom_t> offered = selection.offered();
        for (const xcb_atom_t preferred : { selection.plainUtf8, selection.utf8 })
            if (std::find(offered.begin(), offered.end(), preferred) != offered.end())
                target = preferred;
    }
    if (!answered)
        return { std::nullopt, ClipboardReader::NoAnswerText };
    if (!selection.convert(target, deadline, answered))
        return answered ? ClipboardReader::Result { QByteArray(), {} }
                        : ClipboardReader::Result { std::nullopt, ClipboardReader::NoAnswerText };
    const auto [type, size] = selection.propertySize();
    const auto most = static_cast<std::uint32_t>(limit);
    if (type != selection.incremental) {
        if (size > most)
            return { std::nullopt, tooLarge };
        QByteArray text = selection.take(most);
        return { target == XCB_ATOM_STRING ? QString::fromLatin1(text).toUtf8() : text, {} };
    }
    // An incremental transfer announces a lower bound of its size first; it
    // begins only once that is deleted, so a refusal reads none of it.
    const QByteArray announced = selection.take(4, false);
    std::uint32_t atLeast = 0;
    if (announced.size() == 4)
        std::memcpy(&atLeast, announced.constData(), 4);
    if (atLeast > most)
        return { std::nullopt, tooLarge };
    selection.deleteProperty();
    QByteArray text;
    for (;;) {
        if (!selection.nextPiece(deadline))
            return { std::nullopt, ClipboardReader::NoAnswerText };
        const QByteArray piece = selection.take(most);
        if (piece.isEmpty())
            break;
        text += piece;
        if (text.size() > limit)
            return { std::nullopt, tooLarge };
    }
    return { target == XCB_ATOM_STRING ? QString::fromLatin1(text).toUtf8() : text, {} };
}

} // namespace

ClipboardReader::ClipboardReader(qsizetype limit, QObject* parent)
    : QObject(parent)
    , m_limit(limit)
{
}

ClipboardReader::~ClipboardReader()
{
    // A reading under way ends within its two seconds; its answer is dropped.
    m_asking.cancel();
    m_asking.wait();
}

// The reading's thread names its refusal in Polish; here it is told in the
// language chosen now.
ClipboardReader::Result ClipboardReader::translated(Result result) const
{
    if (result.refusal == NoAnswerText)
        result.refusal = tr(NoAnswerSource);
    else if (result.refusal == TooLargeText.arg(m_limit / 1024))
        result.refusal = tr(TooLargeSource).arg(m_limit / 1024);
    return result;
}

bool ClipboardReader::read(Done done)
{
    if (m_reading)
        return false;
    const QString tooLarge = tr(TooLargeSource).arg(m_limit / 1024);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || clipboard->ownsClipboard()) {
        // Held in this process already: no other program to wait for.
        const QMimeData* data = clipboard->mimeData();
        const QString text = data ? data->text() : QString();
        const QByteArray bytes = text.size() > m_limit ? QByteArray() : text.toUtf8();
        if (text.size() > m_limit || bytes.size() > m_limit)
            done({ std::nullopt, tooLarge });
        else
            done({ bytes, {} });
        return true;
    }
    m_reading = true;
    m_asking = BackgroundTask::start(
        "kinetar-paste", this, &readFromOwner,
        [this, done = std::move(done)](BackgroundTask::Result<Result> result) {
            m_reading = false;
            m_asking.release(); // it has handed its answer over
            done(translated(std::move(result.get())));
        },
        qgetenv("DISPLAY"), m_limit);
    return true;
}
