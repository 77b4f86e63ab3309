// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FileErrorText.h"

#include "model/TextRecipe.h"

#include <QFileInfo>

#include <cerrno>
#include <string.h> // strerrordesc_np
#include <utility>
#include <vector>

namespace FileErrorText {
namespace {

// In the language chosen (the window's; the command line's is Polish).
std::string translated(const char* source, const std::vector<std::string>& arguments = {})
{
    std::vector<TextRecipe> filled;
    filled.reserve(arguments.size());
    for (const std::string& argument : arguments)
        filled.emplace_back(QString::fromStdString(argument));
    return TextRecipe("FileErrorText", source, std::move(filled)).text().toStdString();
}

// The system error numbers that InOutError keeps as they are, in Polish;
// others by their number and the system's own text.
std::string ofErrno(int error)
{
    switch (error) {
    case EISDIR:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "to jest folder"));
    case EIO:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "błąd odczytu lub zapisu na nośniku"));
    case EFBIG:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik byłby za duży dla tego systemu plików"));
    case EBUSY:
    case ETXTBSY:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik jest zajęty"));
    case EEXIST:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik już istnieje"));
    case ENXIO:
    case ENODEV:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "nie ma takiego urządzenia"));
    case ENOMEM:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "za mało pamięci"));
    case EAGAIN:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik jest chwilowo niedostępny"));
    case EMLINK:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "za dużo dowiązań"));
    case ESTALE:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik na serwerze zniknął lub został zastąpiony"));
    case ENOTEMPTY:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "folder nie jest pusty"));
    case EXDEV:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "nie można przenieść pliku między systemami plików"));
    default: {
        // The description alone: thread-safe, unlike strerror().
        const char* description = ::strerrordesc_np(error);
        // The system's description is English, as the system gives it.
        const std::string number = std::to_string(error);
        return description
            ? translated(QT_TRANSLATE_NOOP("FileErrorText", "błąd systemu nr %1 (%2)"), { number, description })
            : translated(QT_TRANSLATE_NOOP("FileErrorText", "błąd systemu nr %1"), { number });
    }
    }
}

} // namespace

std::string reason(const InOutError& failure, const QString& fileName)
{
    const int code = failure.code();
    const std::string text = failure.what();
    // A bare number: the system's, kept as it is (errno 5 among them, which
    // shares its code with "File access denied" but not its text).
    if (code < InOutError::EmptyFile && text == "I/O error " + std::to_string(code))
        return ofErrno(code);
    if (text != InOutError::textFor(code))
        return {};
    switch (code) {
    case 2:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "nie ma takiego pliku ani folderu"));
    case 3:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "nieprawidłowa nazwa albo ścieżka pliku"));
    case 4:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "za dużo otwartych plików"));
    case 5:
        return translated(
            QT_TRANSLATE_NOOP("FileErrorText", "brak dostępu (brak uprawnień albo nośnik tylko do odczytu)"));
    case 100:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik skończył się wcześniej, niż powinien"));
    case 101:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "brak miejsca na dysku"));
    case InOutError::NotRegularFile:
        return QFileInfo(fileName).isDir()
            ? translated(QT_TRANSLATE_NOOP("FileErrorText", "to jest folder"))
            : translated(QT_TRANSLATE_NOOP("FileErrorText", "to nie jest zwykły plik (urządzenie, potok lub gniazdo)"));
    case InOutError::FileChanged:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "plik został podmieniony podczas otwierania"));
    case InOutError::KernelFile:
        return translated(QT_TRANSLATE_NOOP("FileErrorText", "to plik jądra systemu (/proc, /sys), nie plik z danymi"));
    default:
        return {}; // a code of our own with a text of its own
    }
}

} // namespace FileErrorText
