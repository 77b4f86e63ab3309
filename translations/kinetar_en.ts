<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>ClipboardReader</name>
    <message>
        <location filename="../ui/sequenceview/ClipboardReader.h" line="+43"/>
        <source>Nie wklejono: tekst w schowku jest większy niż pełna tabela kroków (ponad %1 KB)</source>
        <translation>Not pasted: the clipboard holds more text than a full step table (over %1 KB)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nie wklejono: program, który trzyma schowek, nie odpowiada</source>
        <translation>Not pasted: the program that holds the clipboard does not answer</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <location filename="../editor/Config.cpp" line="+108"/>
        <source>plik ustawień „%1” pominięty (%2); ustawienia domyślne</source>
        <translation>settings file “%1” skipped (%2); using the default settings</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>profil robota „%1” nie zapisany (%2); krańce serw domyślne</source>
        <translation>robot profile “%1” not saved (%2); using the default servo end stops</translation>
    </message>
</context>
<context>
    <name>EditHistory</name>
    <message>
        <location filename="../editor/EditHistory.cpp" line="+132"/>
        <source>dodaj</source>
        <translation>add</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>zapętl</source>
        <translation>loop</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>reset</source>
        <translation>reset</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nowy</source>
        <translation>New</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+8"/>
        <source>Wstaw krok</source>
        <translation>Insert Step</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zapisz suwaki w kroku</source>
        <translation>Store Sliders in Step</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Powiel</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>W górę</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>W dół</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wytnij</source>
        <translation>Cut</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wklej</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wklej za</source>
        <translation>Paste After</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+9"/>
        <source>Zmień wartość</source>
        <translation>Change Value</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>przeciągnij</source>
        <translation>drag</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Podziel ruch</source>
        <translation>Split Move</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Odbij lewo↔prawo</source>
        <translation>Mirror Left↔Right</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Kopiuj lewą stronę na prawą</source>
        <translation>Copy Left Side to Right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kopiuj prawą stronę na lewą</source>
        <translation>Copy Right Side to Left</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Przesuń stronę o pół cyklu</source>
        <translation>Shift Side by Half a Cycle</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wstaw pozę</source>
        <translation>Insert Pose</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nałóż pozę na grupę</source>
        <translation>Apply Pose to Group</translation>
    </message>
    <message>
        <location filename="../editor/EditHistory.h" line="+92"/>
        <source>wczytanie %1</source>
        <translation>open %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>import %1</source>
        <translation>import %1</translation>
    </message>
</context>
<context>
    <name>ExportImportDialog</name>
    <message>
        <location filename="../ui/filedialogs/ExportImportDialog.cpp" line="+109"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Szukaj w:</source>
        <translation>Look in:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nazwa &amp;pliku:</source>
        <translation>File &amp;name:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pliki rodzaju:</source>
        <translation>Files of type:</translation>
    </message>
    <message>
        <location line="+141"/>
        <source>Nie ma pliku „%1”.</source>
        <translation>The file “%1” does not exist.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Nie ma katalogu „%1”.</source>
        <translation>The folder “%1” does not exist.</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>%1 już istnieje.
Czy chcesz go zastąpić?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&amp;Tak</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Nie</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>FileErrorText</name>
    <message>
        <location filename="../model/FileErrorText.cpp" line="+32"/>
        <location line="+65"/>
        <source>to jest folder</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <location line="-63"/>
        <source>błąd odczytu lub zapisu na nośniku</source>
        <translation>read or write error on the medium</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>plik byłby za duży dla tego systemu plików</source>
        <translation>the file would be too big for this file system</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>plik jest zajęty</source>
        <translation>the file is busy</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>plik już istnieje</source>
        <translation>the file already exists</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>nie ma takiego urządzenia</source>
        <translation>no such device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>za mało pamięci</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>plik jest chwilowo niedostępny</source>
        <translation>the file is unavailable for the moment</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>za dużo dowiązań</source>
        <translation>too many links</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>plik na serwerze zniknął lub został zastąpiony</source>
        <translation>the file on the server is gone or was replaced</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>folder nie jest pusty</source>
        <translation>the folder is not empty</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nie można przenieść pliku między systemami plików</source>
        <translation>a file cannot be moved between file systems</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>błąd systemu nr %1 (%2)</source>
        <translation>system error %1 (%2)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>błąd systemu nr %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>nie ma takiego pliku ani folderu</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>nieprawidłowa nazwa albo ścieżka pliku</source>
        <translation>invalid file name or path</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>za dużo otwartych plików</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>brak dostępu (brak uprawnień albo nośnik tylko do odczytu)</source>
        <translation>access denied (no permission, or a read-only medium)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>plik skończył się wcześniej, niż powinien</source>
        <translation>the file ends sooner than it should</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>brak miejsca na dysku</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>to nie jest zwykły plik (urządzenie, potok lub gniazdo)</source>
        <translation>not a regular file (a device, a pipe or a socket)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>plik został podmieniony podczas otwierania</source>
        <translation>the file was replaced while it was being opened</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>to plik jądra systemu (/proc, /sys), nie plik z danymi</source>
        <translation>a file of the system kernel (/proc, /sys), not a data file</translation>
    </message>
</context>
<context>
    <name>FrameComposer</name>
    <message>
        <location filename="../editor/FrameComposer.h" line="+110"/>
        <source>Ochrona serw: kanał %1 przycięty do granic</source>
        <translation>Servo guard: channel %1 clamped to its end stops</translation>
    </message>
</context>
<context>
    <name>LeftoverListDialog</name>
    <message>
        <location filename="../ui/recovery/LeftoverListDialog.cpp" line="+32"/>
        <source>Niezapisane sekwencje programów, które już nie działają:</source>
        <translation>Unsaved sequences of programs that are no longer running:</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sekwencja</source>
        <translation>Sequence</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ostatni zapis</source>
        <translation>Last saved</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Pokazano %1 najnowszych; starsze pojawią się przy następnym uruchomieniu.</source>
        <translation>Showing the %1 newest; older ones will appear the next time Kinetar starts.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Odzyskaj</source>
        <translation>Recover</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odrzuć zaznaczone</source>
        <translation>Discard Selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MirrorPairs</name>
    <message>
        <location filename="../editor/MirrorPairs.h" line="+41"/>
        <source>Profil robota nie ma par lustrzanych (mirror): brak stron do odbicia</source>
        <translation>The robot profile has no mirror pairs: there are no sides to mirror</translation>
    </message>
</context>
<context>
    <name>MusicControls</name>
    <message>
        <location filename="../ui/sequenceview/MusicControls.cpp" line="+97"/>
        <location line="+74"/>
        <source>Muzyka: wczytywanie %1 %</source>
        <translation>Music: loading %1 %</translation>
    </message>
    <message>
        <location line="-71"/>
        <source>Muzyka</source>
        <translation>Music</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>&amp;Muzyka</source>
        <translation>&amp;Music</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wczytaj…</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Usuń muzykę</source>
        <translation>&amp;Remove Music</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tempo…</source>
        <translation>&amp;Tempo…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tempo ×2</source>
        <translation>Tempo ×&amp;2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tempo ÷2</source>
        <translation>Tempo ÷2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wystukaj tempo</source>
        <translation>Tap Tempo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jednostka czasu</source>
        <translation>Time &amp;Unit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>1 uderzenie</source>
        <translation>1 beat</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>½ uderzenia</source>
        <translation>½ beat</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>0,5 s (jak START)</source>
        <translation>0.5 s (as START plays)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wycisz muzykę poniżej 100 %</source>
        <translation>Mute the Music Below 100 %</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Muzyka: %1</source>
        <translation>Music: %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Wczytaj muzykę</source>
        <translation>Open Music</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Uderzenia na minutę (BPM):</source>
        <translation>Beats per minute (BPM):</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Stukanie tempa: %1 z %2</source>
        <translation>Tapping the tempo: %1 of %2</translation>
    </message>
    <message>
        <location filename="../ui/sequenceview/MusicControls.h" line="+44"/>
        <source>Muzyka (*.wav *.flac *.ogg *.oga *.mp3);;Wszystkie pliki (*)</source>
        <translation>Music (*.wav *.flac *.ogg *.oga *.mp3);;All files (*)</translation>
    </message>
</context>
<context>
    <name>MusicTrack</name>
    <message>
        <location filename="../editor/MusicTrack.cpp" line="+89"/>
        <source>Nie można wczytać muzyki z pliku „%1”: %2</source>
        <translation>Cannot load music from the file “%1”: %2</translation>
    </message>
    <message>
        <location line="+164"/>
        <source>Nie zapisano pliku „%1”: %2</source>
        <translation>The file “%1” was not saved: %2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Plik „%1” jest uszkodzony (%2): sekwencja bez muzyki</source>
        <translation>The file “%1” is damaged (%2): the sequence has no music</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Brak pliku muzyki „%1”</source>
        <translation>The music file “%1” is missing</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>Brak pliku muzyki „%1” (z pliku „%2”)</source>
        <translation>The music file “%1” is missing (named in “%2”)</translation>
    </message>
    <message>
        <location filename="../editor/MusicTrack.h" line="+110"/>
        <source>Wczytywanie muzyki „%1”: %2 %</source>
        <translation>Loading the music “%1”: %2%</translation>
    </message>
</context>
<context>
    <name>NumberLocale</name>
    <message>
        <location filename="../ui/shared/NumberLocale.cpp" line="+13"/>
        <source>pl_PL</source>
        <comment>the locale numbers are written in</comment>
        <translation>en_US</translation>
    </message>
</context>
<context>
    <name>OtherPortDialog</name>
    <message>
        <location filename="../ui/mainwindow/OtherPortDialog.cpp" line="+59"/>
        <source>Inny port</source>
        <translation>Other Port</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ścieżka urządzenia (np. /dev/ttyACM0):</source>
        <translation>Device path (e.g. /dev/ttyACM0):</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Przeglądaj…</source>
        <translation>&amp;Browse…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Otwórz</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Podaj ścieżkę urządzenia.</source>
        <translation>Enter a device path.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Sprawdzam %1…</source>
        <translation>Checking %1…</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Otwieram %1…</source>
        <translation>Opening %1…</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Nie otwarto portu %1: %2</source>
        <translation>Could not open port %1: %2</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Wybierz urządzenie</source>
        <translation>Choose Device</translation>
    </message>
</context>
<context>
    <name>ParkingPoseMenu</name>
    <message>
        <location filename="../ui/mainwindow/ParkingPoseMenu.cpp" line="+13"/>
        <location line="+16"/>
        <source>Pozycja &amp;parkowania</source>
        <translation>&amp;Parking Pose</translation>
    </message>
    <message>
        <location line="-6"/>
        <source>brak</source>
        <translation>none</translation>
    </message>
    <message>
        <location line="+37"/>
        <source> (brak w profilu)</source>
        <translation> (not in the profile)</translation>
    </message>
</context>
<context>
    <name>PictureTemplates</name>
    <message>
        <location filename="../editor/PictureTemplate.cpp" line="+37"/>
        <source>dwunożny z rękami</source>
        <translation>two-legged with arms</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>czworonożny</source>
        <translation>four-legged</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ramię</source>
        <translation>arm</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>brak</source>
        <translation>none</translation>
    </message>
</context>
<context>
    <name>PlaybackControl</name>
    <message>
        <location filename="../editor/PlaybackControl.h" line="+50"/>
        <source>Koniec</source>
        <translation>End</translation>
    </message>
</context>
<context>
    <name>PoseList</name>
    <message>
        <location filename="../ui/sequenceview/PoseList.cpp" line="+39"/>
        <source>Pozy</source>
        <translation>Poses</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grupa kanałów, na którą „Nałóż pozę na grupę” kładzie pozę</source>
        <translation>The channel group that “Apply Pose to Group” sets from the pose</translation>
    </message>
</context>
<context>
    <name>PosePanel</name>
    <message>
        <location filename="../ui/sequenceview/PosePanel.cpp" line="+80"/>
        <source>Serwo %1 (0–511)</source>
        <translation>Servo %1 (0–511)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Czas</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Czas kroku (1–255)</source>
        <translation>Step time (1–255)</translation>
    </message>
</context>
<context>
    <name>PosePicture</name>
    <message>
        <location filename="../ui/sequenceview/PosePicture.cpp" line="+17"/>
        <location line="+6"/>
        <source>Poza robota: wybrany krok, a w czasie odtwarzania to, co dostaje robot</source>
        <translation>The robot’s pose: the selected step, or while playing what the robot gets</translation>
    </message>
</context>
<context>
    <name>ProfileDialog</name>
    <message>
        <location filename="../ui/profile/ProfileDialog.cpp" line="+40"/>
        <source>Eksportuj profil</source>
        <translation>Export Profile</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Importuj profil</source>
        <translation>Import Profile</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Profile robota (*.ini);;Wszystkie pliki (*)</source>
        <translation>Robot profiles (*.ini);;All files (*)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>Profil robota</source>
        <translation>Robot Profile</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Nazwa robota</source>
        <translation>Robot &amp;name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Obrazek robota</source>
        <translation>Robot &amp;picture</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nazwa</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Najmniej</source>
        <translation>Min</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Najwięcej</source>
        <translation>Max</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Środek</source>
        <translation>Centre</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Odwrócone</source>
        <translation>Reversed</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Lustro</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Staw</source>
        <translation>Joint</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Kąt min</source>
        <translation>Min angle</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Kąt max</source>
        <translation>Max angle</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Serwo %1</source>
        <translation>Servo %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grupa</source>
        <translation>Group</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Kanały (np. ACE)</source>
        <translation>Channels (e.g. ACE)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dodaj grupę</source>
        <translation>Add Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Usuń grupę</source>
        <translation>Remove Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Importuj…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eksportuj…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grupy kanałów</source>
        <translation>Channel groups</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>[groups] %1: nieznany kanał „%2”</source>
        <translation>[groups] %1: unknown channel “%2”</translation>
    </message>
    <message>
        <location line="+70"/>
        <location line="+23"/>
        <source>Profil robota odrzucony: %1</source>
        <translation>Robot profile refused: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Profil robota nie zapisany do „%1”: %2</source>
        <translation>Robot profile not saved to “%1”: %2</translation>
    </message>
</context>
<context>
    <name>ProgramCore</name>
    <message>
        <location filename="../editor/ProgramCore.h" line="+132"/>
        <source>%1; pozycja robota nieznana do pierwszej pozy</source>
        <translation>%1; the robot’s position is unknown until its first pose</translation>
    </message>
    <message>
        <location filename="../editor/ProgramCore.cpp" line="+74"/>
        <source>Muzyka nie gra: %1</source>
        <translation>The music does not play: %1</translation>
    </message>
</context>
<context>
    <name>Quotes</name>
    <message>
        <location filename="../editor/RobotProfile.cpp" line="+39"/>
        <location filename="../model/StepsCsv.cpp" line="+97"/>
        <source>„%1”</source>
        <translation>“%1”</translation>
    </message>
</context>
<context>
    <name>RecoveryOffer</name>
    <message>
        <location filename="../ui/recovery/RecoveryOffer.cpp" line="+19"/>
        <source>Odzyskać niezapisaną sekwencję „%1” z %2?</source>
        <translation>Recover the unsaved sequence “%1” from %2?</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Odzyskaj</source>
        <translation>Recover</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odrzuć</source>
        <translation>Discard</translation>
    </message>
</context>
<context>
    <name>RecoveryStore</name>
    <message>
        <location filename="../editor/RecoveryStore.cpp" line="+44"/>
        <source>Kopia niezapisanej sekwencji nie powstała: </source>
        <translation>The copy of the unsaved sequence was not made: </translation>
    </message>
    <message>
        <location line="+55"/>
        <source>„%1” nie jest folderem</source>
        <translation>“%1” is not a folder</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>folder „%1” należy do innego użytkownika</source>
        <translation>the folder “%1” belongs to another user</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>do folderu „%1” mogą pisać inni użytkownicy</source>
        <translation>other users can write to the folder “%1”</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>nie można utworzyć folderu „%1” (%2)</source>
        <translation>cannot create the folder “%1” (%2)</translation>
    </message>
    <message>
        <location line="+340"/>
        <source>brak wolnej nazwy w folderze „%1”</source>
        <translation>no free name left in the folder “%1”</translation>
    </message>
    <message>
        <location line="+125"/>
        <source>Sekwencję „%1” odzyskuje już inny program</source>
        <translation>Another program is already recovering the sequence “%1”</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Kopii niezapisanej sekwencji „%1” (plik „%2”) nie można odzyskać: %3</source>
        <translation>The copy of the unsaved sequence “%1” (file “%2”) cannot be recovered: %3</translation>
    </message>
</context>
<context>
    <name>Rehearsal</name>
    <message>
        <location filename="../editor/Rehearsal.h" line="+116"/>
        <source>Ochrona serw: dojazd do pozycji po %1 na takt</source>
        <translation>Servo guard: moving to the position by %1 per tick</translation>
    </message>
</context>
<context>
    <name>RehearsalControls</name>
    <message>
        <location filename="../ui/sequenceview/RehearsalControls.cpp" line="+78"/>
        <source>Zatrzymaj</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Krok wstecz</source>
        <translation>Step Back</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Takt wstecz</source>
        <translation>Tick Back</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Takt dalej</source>
        <translation>Tick Forward</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Krok dalej</source>
        <translation>Step Forward</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prędkość odtwarzania</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Zatrzymaj odtwarzanie</source>
        <translation>Stop Playing</translation>
    </message>
    <message>
        <location filename="../ui/sequenceview/RehearsalControls.h" line="+43"/>
        <source>Odtwórz od zaznaczonego</source>
        <translation>Play from Selected</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zapętl zaznaczenie</source>
        <translation>Loop Selection</translation>
    </message>
</context>
<context>
    <name>RobotLink</name>
    <message>
        <location filename="../link/RobotLink.cpp" line="+42"/>
        <source>brak urządzenia</source>
        <translation>no device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>brak uprawnień do portu; dołącz do grupy dialout (sudo usermod -aG dialout $USER) i zaloguj się ponownie</source>
        <translation>no permission for the port; join the dialout group (sudo usermod -aG dialout $USER) and log in again</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>zajęty przez inny program (PID %1)</source>
        <translation>in use by another program (PID %1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>zajęty przez inny program</source>
        <translation>in use by another program</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zajęty: terminal ma ustawioną flagę wyłączności (TIOCEXCL), a żaden program nie zostawił pliku blokady; trzyma go program bez blokady albo flaga została po programie zabitym w trakcie pracy (kill -9). Zamknij tamten program albo odłącz i podłącz urządzenie (symulator: uruchom go ponownie); Kinetar próbuje co %1 s</source>
        <translation>in use: the terminal has its exclusive flag set (TIOCEXCL) and no program left a lock file; a program without a lock holds it, or the flag was left by a program killed while it ran (kill -9). Close that program, or unplug the device and plug it in again (the simulator: start it again); Kinetar tries again every %1 s</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>to nie jest port szeregowy</source>
        <translation>not a serial port</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>port konsoli systemu, nie jest otwierany</source>
        <translation>the system console’s port; it is not opened</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>terminal używany przez inny program (czyjś terminal sterujący), nie jest otwierany</source>
        <translation>a terminal in use by another program (someone’s controlling terminal); it is not opened</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>dowiązanie symboliczne w folderze wspólnym (z bitem sticky) należy do innego użytkownika; nie jest otwierane</source>
        <translation>a symbolic link in a shared folder (with the sticky bit) belongs to another user; it is not opened</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>nie można otworzyć (%1)</source>
        <translation>cannot be opened (%1)</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>zapytanie</source>
        <translation>request</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapytania</source>
        <translation>requests</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>zapytań</source>
        <translation>requests</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>dowiązanie prowadzi do innego pseudoterminala niż wtedy, gdy zaczęto go używać (numer zamkniętego terminala dostał inny); nie jest otwierane, dopóki dowiązanie nie powstanie na nowo</source>
        <translation>the link leads to another pseudo-terminal than when it was first used (the closed terminal’s number went to another); it is not opened until the link is made again</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>pseudoterminal zamknięty; jego numer dostanie następny otwarty terminal, więc nie jest otwierany ponownie (Szukaj robota albo Inny port… otworzą go)</source>
        <translation>pseudo-terminal closed; the next terminal opened gets its number, so it is not opened again (Find Robot or Other Port… will open it)</translation>
    </message>
    <message>
        <location line="+254"/>
        <source>Port robota zamknięty</source>
        <translation>Robot port closed</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Nie znaleziono kelMARA na %1</source>
        <translation>kelMAR not found on %1</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>robot odpowiedział „A”</source>
        <translation>the robot answered “A”</translation>
    </message>
    <message>
        <location line="+45"/>
        <source>odpowiedź 0x%1 zamiast „A”</source>
        <translation>the answer 0x%1 instead of “A”</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>urządzenie zniknęło</source>
        <translation>the device is gone</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>brak „A” w ciągu %1 ms</source>
        <translation>no “A” within %1 ms</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1; port otwarty, czeka na „A”</source>
        <translation>%1; the port is open, waiting for “A”</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>urządzenie odłączone; czeka na jego powrót</source>
        <translation>the device is unplugged; waiting for it to come back</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>kelMAR odłączony (%1)</source>
        <translation>kelMAR disconnected (%1)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Znaleziono kelMAR na %1</source>
        <translation>kelMAR found on %1</translation>
    </message>
    <message>
        <location line="+138"/>
        <source>brak portu</source>
        <translation>no port</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>szukam robota…</source>
        <translation>looking for the robot…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1: robot milczy</source>
        <translation>%1: the robot is silent</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1: %2 %3/s</source>
        <translation>%1: %2 %3/s</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: odłączony</source>
        <translation>%1: unplugged</translation>
    </message>
    <message>
        <location filename="../link/RobotLink.h" line="+101"/>
        <source>Znaleziono kelMAR na com1</source>
        <translation>kelMAR found on com1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Znaleziono kelMAR na com2</source>
        <translation>kelMAR found on com2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nie znaleziono kelMARA</source>
        <translation>kelMAR not found</translation>
    </message>
</context>
<context>
    <name>RobotMenu</name>
    <message>
        <location filename="../ui/mainwindow/RobotMenu.cpp" line="+48"/>
        <source>&amp;Robot</source>
        <translation>&amp;Robot</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Szukaj robota</source>
        <translation>&amp;Find Robot</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Rozłącz</source>
        <translation>&amp;Disconnect</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Inny port…</source>
        <translation>&amp;Other Port…</translation>
    </message>
    <message>
        <location line="+43"/>
        <source> (brak urządzenia)</source>
        <translation> (no device)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>(brak portów szeregowych)</source>
        <translation>(no serial ports)</translation>
    </message>
</context>
<context>
    <name>RobotProfile</name>
    <message>
        <location filename="../editor/RobotProfile.cpp" line="-7"/>
        <source>Profil robota „%1” odrzucony: %2</source>
        <translation>The robot profile “%1” was rejected: %2</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Profil robota nie wczytany: brak miejsca na kopię roboczą</source>
        <translation>The robot profile was not loaded: no room for a working copy</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>Poza bez nazwy nie zapisana</source>
        <translation>A pose without a name was not stored</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nazwa pozy %1: bez znaków / i \</source>
        <translation>Pose name %1: no / or \ allowed</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>min: %1 poza zakresem %2</source>
        <translation>min: %1 is outside the range %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>max: %1 poza zakresem %2</source>
        <translation>max: %1 is outside the range %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>min: %1 większe niż max %2</source>
        <translation>min: %1 is greater than max %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>centre: %1 poza zakresem min…max (%2…%3)</source>
        <translation>centre: %1 is outside min…max (%2…%3)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1: %2 poza zakresem -%3…%3</source>
        <translation>%1: %2 is outside the range -%3…%3</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>joint: %1 bez szablonu ([picture] template)</source>
        <translation>joint: %1 without a template ([picture] template)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>joint: %1 nie jest stawem szablonu %2</source>
        <translation>joint: %1 is not a joint of the template %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>joint: %1 ma już kanał %2</source>
        <translation>joint: %1 already has channel %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>mirror: nieznany kanał</source>
        <translation>mirror: unknown channel</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>mirror: kanał nie jest lustrem samego siebie</source>
        <translation>mirror: a channel cannot mirror itself</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>mirror: %1, a [%1] mirror nie wskazuje %2 (lustro musi być wzajemne)</source>
        <translation>mirror: %1, but [%1] mirror does not point to %2 (mirroring must go both ways)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>[groups]: grupa bez nazwy</source>
        <translation>[groups]: a group without a name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>[groups] %1: brak kanałów A…H</source>
        <translation>[groups] %1: no channels A…H</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>[poses]: poza bez nazwy</source>
        <translation>[poses]: a pose without a name</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>[poses] %1: %2 poza zakresem %3</source>
        <translation>[poses] %1: %2 is outside the range %3</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>to nie jest plik INI</source>
        <translation>not an INI file</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+13"/>
        <location line="+54"/>
        <location line="+8"/>
        <source>%1: nieznany klucz</source>
        <translation>%1: unknown key</translation>
    </message>
    <message>
        <location line="-53"/>
        <location line="+97"/>
        <source>%1: %2 nie jest liczbą całkowitą</source>
        <translation>%1: %2 is not a whole number</translation>
    </message>
    <message>
        <location line="-70"/>
        <source>reversed: %1 nie jest true ani false</source>
        <translation>reversed: %1 is neither true nor false</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>mirror: nieznany kanał %1</source>
        <translation>mirror: unknown channel %1</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>template: %1 nie jest biped, quadruped ani arm</source>
        <translation>template: %1 is not biped, quadruped or arm</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>%1: nieznany kanał %2</source>
        <translation>%1: unknown channel %2</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1: %2 pozycji zamiast %3</source>
        <translation>%1: %2 positions instead of %3</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1: %2 poza zakresem %3</source>
        <translation>%1: %2 is outside the range %3</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>[%1]: nieznana sekcja</source>
        <translation>[%1]: unknown section</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Profil robota „%1” nie wczytany: %2</source>
        <translation>The robot profile “%1” was not loaded: %2</translation>
    </message>
</context>
<context>
    <name>SequenceChart</name>
    <message>
        <location filename="../ui/sequenceview/ChartViewport.cpp" line="+23"/>
        <source>czas [s]</source>
        <translation>time [s]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>pozycja</source>
        <translation>position</translation>
    </message>
    <message>
        <location filename="../ui/sequenceview/CurveLayer.cpp" line="+185"/>
        <source>Sekwencja nie ma ruchów: START nic nie odtworzy</source>
        <translation>The sequence has no moves: START would play nothing</translation>
    </message>
    <message>
        <location filename="../ui/sequenceview/FailureLayer.cpp" line="+44"/>
        <source>krok %1: %2</source>
        <translation>step %1: %2</translation>
    </message>
    <message>
        <location filename="../ui/sequenceview/SequenceChart.cpp" line="+269"/>
        <source>takt %1 · %2 s · krok %3 ·</source>
        <translation>tick %1 · %2 s · step %3 ·</translation>
    </message>
</context>
<context>
    <name>SequenceDocument</name>
    <message>
        <location filename="../editor/SequenceDocument.h" line="+193"/>
        <source>Sekwencja musi mieć co najmniej jeden krok</source>
        <translation>A sequence must have at least one step</translation>
    </message>
</context>
<context>
    <name>SequenceEditor</name>
    <message>
        <location filename="../editor/SequenceEditor.h" line="+196"/>
        <source>Zapisano do pliku %1</source>
        <translation>Saved to the file %1</translation>
    </message>
</context>
<context>
    <name>SequenceExport</name>
    <message>
        <location filename="../editor/SequenceExport.cpp" line="+213"/>
        <source>Przebieg jest za długi na plik: %1 taktów, a najwięcej %2</source>
        <translation>The run is too long for a file: %1 ticks, at most %2</translation>
    </message>
    <message>
        <location line="+151"/>
        <source>Nie można wyeksportować do pliku %1: %2</source>
        <translation>Cannot export to the file %1: %2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Nie można zaimportować pliku %1: %2</source>
        <translation>Cannot import the file %1: %2</translation>
    </message>
</context>
<context>
    <name>SequenceExporter</name>
    <message>
        <location filename="../editor/SequenceExporter.cpp" line="+37"/>
        <source>Eksport do pliku %1…</source>
        <translation>Exporting to the file %1…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Eksport do pliku %1: %2%</source>
        <translation>Exporting to the file %1: %2%</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Eksport do pliku %1 jeszcze trwa</source>
        <translation>The export to the file %1 is still running</translation>
    </message>
    <message>
        <location filename="../editor/SequenceExporter.h" line="+46"/>
        <source>Wyeksportowano do pliku %1</source>
        <translation>Exported to the file %1</translation>
    </message>
</context>
<context>
    <name>SequenceView</name>
    <message>
        <location filename="../ui/sequenceview/SequenceView.cpp" line="+115"/>
        <source>Wstaw krok</source>
        <translation>Insert Step</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nowy krok z suwakami przed zaznaczonym</source>
        <translation>A new step from the sliders before the selected one</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zapisz suwaki w kroku</source>
        <translation>Store Sliders in Step</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Suwaki do zaznaczonego kroku</source>
        <translation>The sliders into the selected step</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Powiel</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kopie zaznaczonych kroków za nimi</source>
        <translation>Copies of the selected steps after them</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Usuwa zaznaczone kroki</source>
        <translation>Deletes the selected steps</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>W górę</source>
        <translation>Move Up</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki o jeden wyżej</source>
        <translation>The selected steps one place up</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>W dół</source>
        <translation>Move Down</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki o jeden niżej</source>
        <translation>The selected steps one place down</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki do schowka</source>
        <translation>The selected steps to the clipboard</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wytnij</source>
        <translation>Cut</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki do schowka i z sekwencji</source>
        <translation>The selected steps to the clipboard and out of the sequence</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Wklej</source>
        <translation>Paste</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kroki ze schowka przed zaznaczonym</source>
        <translation>Steps from the clipboard before the selected one</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Robot podąża</source>
        <translation>Robot Follows</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Robot dostaje pozę przeciąganego kroku</source>
        <translation>The robot gets the pose of the step being dragged</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wklej za</source>
        <translation>Paste After</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kroki ze schowka za zaznaczonym</source>
        <translation>Steps from the clipboard after the selected one</translation>
    </message>
    <message>
        <location line="+252"/>
        <source>Serwo %1: krzywa widoczna lub ukryta</source>
        <translation>Servo %1: show or hide its curve</translation>
    </message>
    <message>
        <location line="+109"/>
        <source>&amp;Edycja</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Widok</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Całość</source>
        <translation>Fit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cały przebieg w oknie (Home)</source>
        <translation>The whole run in the window (Home)</translation>
    </message>
    <message>
        <location line="+259"/>
        <source>Ruch do kroku %1 podzielony w takcie %2: </source>
        <translation>Move to step %1 split at tick %2: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>długość sekwencji bez zmian</source>
        <translation>sequence length unchanged</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>sekwencja dłuższa o %1 s</source>
        <translation>sequence %1 s longer</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>sekwencja krótsza o %1 s</source>
        <translation>sequence %1 s shorter</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Długość sekwencji: %1 s, takty: %2</source>
        <translation>Length: %1 s, ticks: %2</translation>
    </message>
    <message>
        <location line="+211"/>
        <source>Odbij lewo↔prawo</source>
        <translation>Mirror Left↔Right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki: lewa strona z prawą zamienione</source>
        <translation>The selected steps with left and right swapped</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kopiuj lewą stronę na prawą</source>
        <translation>Copy Left Side to Right</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki: prawa strona jak lewa</source>
        <translation>The selected steps: the right side as the left</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Kopiuj prawą stronę na lewą</source>
        <translation>Copy Right Side to Left</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zaznaczone kroki: lewa strona jak prawa</source>
        <translation>The selected steps: the left side as the right</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Przesuń stronę o pół cyklu</source>
        <translation>Shift Side by Half a Cycle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prawa strona zaznaczonych kroków o połowę z nich później (chód)</source>
        <translation>The right side of the selected steps half of them later (a walk)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zapisz pozę…</source>
        <translation>Store Pose…</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zaznaczony krok jako poza profilu robota</source>
        <translation>The selected step as a pose of the robot profile</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Wstaw pozę</source>
        <translation>Insert Pose</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wybrana poza jako krok przed zaznaczonym</source>
        <translation>The chosen pose as a step before the selected one</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Nałóż pozę na grupę</source>
        <translation>Apply Pose to Group</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kanały wybranej grupy z wybranej pozy w zaznaczonych krokach</source>
        <translation>The chosen group’s channels from the chosen pose in the selected steps</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Profil robota nie ma póz</source>
        <translation>The robot profile has no poses</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wybierz pozę z listy „Pozy”</source>
        <translation>Choose a pose from the “Poses” list</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Profil robota nie ma grup kanałów</source>
        <translation>The robot profile has no channel groups</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Zapisz pozę</source>
        <translation>Store Pose</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nazwa pozy:</source>
        <translation>Pose name:</translation>
    </message>
    <message>
        <location filename="../ui/sequenceview/SequenceView.h" line="+138"/>
        <source>Przebieg sekwencji</source>
        <translation>Sequence View</translation>
    </message>
</context>
<context>
    <name>ServoGuardDialog</name>
    <message>
        <location filename="../ui/mainwindow/ServoGuardDialog.cpp" line="+55"/>
        <source>Ustawienia serw</source>
        <translation>Servo Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Najmniej</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Najwięcej</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Serwo %1</source>
        <translation>Servo %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Największa zmiana na takt</source>
        <translation>Largest change per tick</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SongCompanion</name>
    <message>
        <location filename="../editor/SongCompanion.cpp" line="+39"/>
        <source>„%1” nie jest liczbą milisekund</source>
        <translation>“%1” is not a number of milliseconds</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>to nie jest JSON (%1, znak %2)</source>
        <translation>not JSON (%1, character %2)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>brak obiektu JSON</source>
        <translation>no JSON object</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>„%1” nie jest nazwą pliku</source>
        <translation>“%1” is not a file name</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>„%1” nie jest tempem od %2 do %3</source>
        <translation>“%1” is not a tempo from %2 to %3</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>nieznana jednostka „%1”</source>
        <translation>unknown unit “%1”</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>to nie jest zwykły plik</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+15"/>
        <source>plik jest za długi</source>
        <translation>the file is too long</translation>
    </message>
</context>
<context>
    <name>StepListModel</name>
    <message>
        <location filename="../ui/sequenceview/StepListModel.cpp" line="+79"/>
        <source>%1 ud. · %2 s</source>
        <translation>%1 beats · %2 s</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Czas kroku, jak zapisany w sekwencji</source>
        <translation>The step time as stored in the sequence</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Takty po 50 ms, które trwa ruch do kroku</source>
        <translation>The 50 ms ticks the move to the step lasts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ile sekund trwa ruch do kroku</source>
        <translation>How many seconds the move to the step lasts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kiedy zaczyna się ruch do kroku, licząc od „start”</source>
        <translation>When the move to the step begins, counted from “start”</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Największa zmiana pozycji któregoś kanału w ruchu do kroku</source>
        <translation>The largest change of any channel’s position in the move to the step</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Największa zmiana pozycji któregoś kanału z taktu na takt w ruchu do kroku</source>
        <translation>The largest change of any channel’s position from tick to tick in the move to the step</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Krok</source>
        <translation>Step</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Czas</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Takty</source>
        <translation>Ticks</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Długość [ud. · s]</source>
        <translation>Length [beats · s]</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Długość [s]</source>
        <translation>Length [s]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Początek [ud. · s]</source>
        <translation>Start [beats · s]</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Początek [s]</source>
        <translation>Start [s]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zmiana</source>
        <translation>Change</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Na takt</source>
        <translation>Per Tick</translation>
    </message>
    <message>
        <location line="+101"/>
        <source>Zapisane %1, poza zakresem suwaka (%2…%3): suwak pokazuje %4</source>
        <translation>Stored %1, beyond the slider’s range (%2…%3): the slider shows %4</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Ponad %1 na takt: więcej, niż strażnik serw pozwala w próbie</source>
        <translation>Over %1 per tick: more than the servo guard allows in a rehearsal</translation>
    </message>
</context>
<context>
    <name>StepSequence</name>
    <message>
        <location filename="../editor/StepSequence.h" line="+71"/>
        <source>Tablica kroków pełna (1024 kroki)</source>
        <translation>The step table is full (1024 steps)</translation>
    </message>
</context>
<context>
    <name>StepsCsv</name>
    <message>
        <location filename="../model/StepsCsv.cpp" line="-32"/>
        <source>Wiersz %1, pole „%2”: %3</source>
        <translation>Line %1, field “%2”: %3</translation>
    </message>
    <message>
        <location line="+106"/>
        <source>brak wartości</source>
        <translation>no value</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+143"/>
        <source>%1 nie jest liczbą całkowitą</source>
        <translation>%1 is not a whole number</translation>
    </message>
    <message>
        <location line="-141"/>
        <source>%1 nie jest liczbą</source>
        <translation>%1 is not a number</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 poza zakresem %2…%3</source>
        <translation>%1 is out of the range %2…%3</translation>
    </message>
    <message>
        <location line="+101"/>
        <source>Plik ma zakończenia wierszy tylko CR; zapisz go z zakończeniami CRLF lub LF</source>
        <translation>The file’s lines end in CR alone; save it with CRLF or LF line ends</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wiersz %1 kończy się samym CR (zakończenia wierszy tylko CR); zapisz plik z zakończeniami CRLF lub LF</source>
        <translation>Line %1 ends in CR alone (CR-only line ends); save the file with CRLF or LF line ends</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>pusty wiersz</source>
        <translation>empty line</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 zawiera %2, a pola rozdziela %3 (jak w pierwszym wierszu)</source>
        <translation>%1 contains %2, but the fields are separated by %3 (as in the first line)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1 nie jest liczbą (%2 w cudzysłowie nie rozdziela pól)</source>
        <translation>%1 is not a number (a %2 in quotes does not separate fields)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>brak pola (pól w wierszu: %1 zamiast %2)</source>
        <translation>a field is missing (%1 fields in the line instead of %2)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>za nim są jeszcze pola (pól w wierszu: %1 zamiast %2)</source>
        <translation>more fields follow it (%1 fields in the line instead of %2)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>nagłówek %1 zamiast „%2”</source>
        <translation>the header %1 instead of “%2”</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>%1 zamiast %2 (kroki są numerowane po kolei od 0)</source>
        <translation>%1 instead of %2 (steps are numbered in order from 0)</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Plik jest za duży na tabelę kroków (ponad %1 KiB)</source>
        <translation>The file is too big for a step table (over %1 KiB)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Plik nie jest w UTF-8/ASCII (UTF-16?); zapisz tabelę kroków jako CSV w UTF-8</source>
        <translation>The file is not UTF-8/ASCII (UTF-16?); save the step table as CSV in UTF-8</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>plik jest pusty, nie ma w nim kroków</source>
        <translation>the file is empty and has no steps</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>brak kroków, plik ma tylko nagłówek</source>
        <translation>no steps: the file has only a header</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>więcej niż %1 kroki</source>
        <translation>more than %1 steps</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <location filename="../ui/mainwindow/robot.cpp" line="+314"/>
        <source>&amp;Cofnij</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Ponów</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Krok nr</source>
        <translation>Step</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Czas kroku</source>
        <translation>Step time</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+92"/>
        <source>Serwo %1</source>
        <translation>Servo %1</translation>
    </message>
    <message>
        <location line="-91"/>
        <source>Adjustacja</source>
        <translation>Trim</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PROGRAM</source>
        <translation>PROGRAM</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>kroków</source>
        <translation>steps</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>zapętl</source>
        <translation>loop</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>dodaj</source>
        <translation>add</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>reset</source>
        <translation>reset</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&amp;Zbiór</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Nowy</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Otwórz</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Zapisz</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Za&amp;pisz jako</source>
        <translation>Save &amp;As…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Eksportuj…</source>
        <translation>&amp;Export…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Importuj…</source>
        <translation>&amp;Import…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Koniec</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Edycja</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Widok</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Przebieg &amp;sekwencji</source>
        <translation>&amp;Sequence View</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ustawienia serw…</source>
        <translation>Servo Settings…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Profil robota…</source>
        <translation>Robot &amp;Profile…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Pomoc</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>O programie</source>
        <translation>About Kinetar</translation>
    </message>
    <message>
        <location line="+163"/>
        <source>Sekwencja „%1” ma niezapisane zmiany. Zapisać je?</source>
        <translation>The sequence “%1” has unsaved changes. Save them?</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+33"/>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="-32"/>
        <source>Nie zapisuj</source>
        <translation>Don’t Save</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+71"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="-40"/>
        <source>Eksportuj</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Importuj</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wszystkie pliki (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Otwórz</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Plik „%1” już istnieje. Zastąpić go?</source>
        <translation>The file “%1” already exists. Replace it?</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zastąp</source>
        <translation>Replace</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <location filename="../ui/filedialogs/Unit2.cpp" line="+20"/>
        <location line="+15"/>
        <source>Otwórz</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>sekwencje(*.seq)|*.seq|wszystkie(*.*)|*.*</source>
        <translation>Sequences (*.seq)|*.seq|All files (*.*)|*.*</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <location filename="../ui/filedialogs/Unit3.cpp" line="+20"/>
        <source>Zapisz jako</source>
        <translation>Save As</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>sekwencje(*.seq)|*.seq|wszystke(*.*)|*.*</source>
        <translation>Sequences (*.seq)|*.seq|All files (*.*)|*.*</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <location filename="../ui/playback/Unit4.cpp" line="+81"/>
        <source>Wykonanie sekwencji</source>
        <translation>Sequence Playback</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Krok nr </source>
        <translation>Step </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>start</source>
        <translation>start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>stop</source>
        <translation>stop</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>reset</source>
        <translation>reset</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>zamknij</source>
        <translation>close</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <location filename="../ui/about/Unit5.cpp" line="+63"/>
        <source>O programie</source>
        <translation>About Kinetar</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Kinetar %1 — zespół Kinetar, 2026</source>
        <translation>Kinetar %1 — the Kinetar team, 2026</translation>
    </message>
</context>
</TS>
