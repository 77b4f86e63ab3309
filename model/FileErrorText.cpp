// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FileErrorText.h"

#include <QFileInfo>

#include <cerrno>
#include <string.h> // strerrordesc_np

namespace FileErrorText {
namespace {

// The system error numbers that InOutError keeps as they are, in Polish;
// others by their number and the system's own text.
std::string ofErrno(int error)
{
    switch (error) {
    case EISDIR:
        return "to jest folder";
    case EIO:
        return "błąd odczytu lub zapisu na nośniku";
    case EFBIG:
        return "plik byłby za duży dla tego systemu plików";
    case EBUSY:
    case ETXTBSY:
        return "plik jest zajęty";
    case EEXIST:
        return "plik już istnieje";
    case ENXIO:
    case ENODEV:
        return "nie ma takiego urządzenia";
    case ENOMEM:
        return "za mało pamięci";
    case EAGAIN:
        return "plik jest chwilowo niedostępny";
    case EMLINK:
        return "za dużo dowiązań";
    case ESTALE:
        return "plik na serwerze zniknął lub został zastąpiony";
    case ENOTEMPTY:
        return "folder nie jest pusty";
    case EXDEV:
        return "nie można przenieść pliku między systemami plików";
    default: {
        // The description alone: thread-safe, unlike strerror().
        const char* description = ::strerrordesc_np(error);
        return "błąd systemu nr " + std::to_string(error) + (description ? std::string(" (") + description + ")" : "");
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
        return "nie ma takiego pliku ani folderu";
    case 3:
        return "nieprawidłowa nazwa albo ścieżka pliku";
    case 4:
        return "za dużo otwartych plików";
    case 5:
        return "brak dostępu (brak uprawnień albo nośnik tylko do odczytu)";
    case 100:
        return "plik skończył się wcześniej, niż powinien";
    case 101:
        return "brak miejsca na dysku";
    case InOutError::NotRegularFile:
        return QFileInfo(fileName).isDir() ? "to jest folder"
                                           : "to nie jest zwykły plik (urządzenie, potok lub gniazdo)";
    case InOutError::FileChanged:
        return "plik został podmieniony podczas otwierania";
    case InOutError::KernelFile:
        return "to plik jądra systemu (/proc, /sys), nie plik z danymi";
    default:
        return {}; // a code of our own with a text of its own
    }
}

} // namespace FileErrorText
