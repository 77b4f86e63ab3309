// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// What the robot makes of a reply: one pose per well-formed 21-byte frame
// ("P", "a".."h" with the low bytes, "i" and the high bits, "j" and the trim
// byte 242..252), anything else flagged with the reason.
struct ReplyCheck {
    bool wellFormed = false;
    std::array<int, 8> positions {}; // high bit applied: 0..511
    int trim = 0; // -5..5
    QString problem; // why the reply is not a frame
    QByteArray bytes;
};

// Exactly one frame.
ReplyCheck CheckFrame(const QByteArray& bytes);

// One burst from the program: frames sent back to back come out one by one;
// a burst that is not a whole number of frames is one bad reply.
QList<ReplyCheck> CheckReply(const QByteArray& burst);

// "A=300 B=0 ... H=0 trim=0", or "BAD reply (n bytes: hex): reason".
QString DescribeReply(const ReplyCheck& reply);
