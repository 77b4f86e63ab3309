#include "support/ErrorRecorder.h"

#include "ui/ErrorBoundary.h"

#include <gtest/gtest.h>

ErrorRecorder::ErrorRecorder()
{
    ErrorBoundary::setReporter([this](const QString& text) { m_messages.append(text); });
}

ErrorRecorder::~ErrorRecorder()
{
    // Outside a recorder, any error box is a test failure, never a modal wait.
    ErrorBoundary::setReporter(
        [](const QString& text) { ADD_FAILURE() << "unexpected error box: " << text.toStdString(); });
}
