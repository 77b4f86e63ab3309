// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ErrorRecorder.h"

#include "model/ErrorSink.h"

#include <gtest/gtest.h>

ErrorRecorder::ErrorRecorder()
{
    ErrorSink::setSink([this](const QString& text) { m_messages.append(text); });
}

ErrorRecorder::~ErrorRecorder()
{
    failOnAnyError();
}

void failOnAnyError()
{
    // Outside a recorder, any error is a test failure, never a modal wait.
    ErrorSink::setSink([](const QString& text) { ADD_FAILURE() << "unexpected error box: " << text.toStdString(); });
}
