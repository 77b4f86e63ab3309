// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ClipboardOwner.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Serves the X clipboard from a connection and a thread of its own. The constructor starts serve()
// and waits for m_ready; the destructor raises m_stop and joins. In between, serve() answers a
// request by writing a property on the requestor's window and then calling notify(), and sends the
// next piece of a long text when a property is deleted. The two threads meet only in the atomics,
// as the text and the answer mode stay unchanged once the thread runs.
xcb_atom_t atomOf(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> got(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    // No reply (a broken connection, say) gives XCB_NONE rather than a null dereference.
    return got ? got->atom : XCB_NONE;
}

// Must follow the property's write, as the requestor reads the property on this notice. A property
// of XCB_NONE says the request was refused.
void notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t answer {};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
}

} // namespace

ClipboardOwner::ClipboardOwner(const QByteArray& display, QByteArray text, Answer answer)
    : m_display(display)
    , m_text(std::move(text))
    , m_answer(answer)
    , m_thread([this] { serve(); })
{
    // serve() sets m_ready on its failure path too, or this would wait for ever; owns() is settled
    // from here on.
    while (!m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ClipboardOwner::~ClipboardOwner()
{
    // Raised before the join: the loop looks at it at least after each 20 ms poll.
    m_stop = true;
    m_thread.join();
}

void ClipboardOwner::serve()
{
    xcb_connection_t* connection = xcb_connect(m_display.constData(), nullptr);
    // xcb_connect() gives an object even on failure, which still has to be disconnected; m_owns
    // stays false.
    if (xcb_connection_has_error(connection)) {
        m_ready = true;
        xcb_disconnect(connection);
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atomOf(connection, "CLIPBOARD");
    const xcb_atom_t targets = atomOf(connection, "TARGETS");
    const xcb_atom_t utf8 = atomOf(connection, "UTF8_STRING");
    const xcb_atom_t incremental = atomOf(connection, "INCR");
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    // Taking a selection has no reply of its own, so the server is asked who holds it now.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr), &std::free);
    // Set before m_ready, which lets the constructor return.
    m_owns = owner && owner->owner == window;
    m_ready = true;

    // An incremental transfer under way: the next piece goes once the
    // requestor has deleted the last.
    xcb_window_t pieceTo = XCB_NONE;
    xcb_atom_t pieceProperty = XCB_NONE;
    qsizetype offset = 0;
    while (!m_stop && !xcb_connection_has_error(connection)) {
        // Answers queued in the last round must leave before the poll sleeps.
        xcb_flush(connection);
        pollfd ready { xcb_get_file_descriptor(connection), POLLIN, 0 };
        ::poll(&ready, 1, 20);
        // Drained whatever poll() said: xcb may have read events into its own queue already, where
        // the descriptor no longer shows them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> held(event, &std::free);
            // The top bit only marks an event sent by another client.
            const int type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST && m_answer != Answer::Never) {
                const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
                // Old requestors name no property; by convention the target's name then serves.
                const xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
                if (request.target == targets) {
                    const xcb_atom_t offered[] = { targets, utf8 };
                    xcb_change_property(
                        connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
                    notify(connection, request, property);
                } else if (request.target == utf8 && m_answer == Answer::Whole) {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8,
                        static_cast<std::uint32_t>(m_text.size()), m_text.constData());
                    m_sent += m_text.size();
                    notify(connection, request, property);
                } else if (request.target == utf8) {
                    // Selected before the INCR notice goes out, or the first deletion could be
                    // missed.
                    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, request.requestor, XCB_CW_EVENT_MASK, &events);
                    const auto size = static_cast<std::uint32_t>(m_text.size());
                    xcb_change_property(
                        connection, XCB_PROP_MODE_REPLACE, request.requestor, property, incremental, 32, 1, &size);
                    pieceTo = request.requestor;
                    pieceProperty = property;
                    // One transfer is tracked at a time: a new request takes the place of one
                    // under way.
                    offset = 0;
                    notify(connection, request, property);
                } else {
                    notify(connection, request, XCB_NONE);
                }
            } else if (type == XCB_PROPERTY_NOTIFY && pieceTo != XCB_NONE) {
                const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // Our own writes raise this event too, as new values; only a deletion asks for
                // more. The first one removes the INCR announcement itself.
                if (change.window != pieceTo || change.atom != pieceProperty || change.state != XCB_PROPERTY_DELETE)
                    continue;
                // 40000 bytes go as 16384, 16384, 7232 and then 0.
                const qsizetype length = std::min<qsizetype>(PieceSize, m_text.size() - offset);
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, pieceTo, pieceProperty, utf8, 8,
                    static_cast<std::uint32_t>(length), m_text.constData() + offset);
                m_sent += length;
                offset += length;
                if (length == 0)
                    pieceTo = XCB_NONE; // the empty piece ends it
            }
        }
    }
    xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}
