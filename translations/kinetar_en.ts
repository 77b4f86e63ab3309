<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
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
    <name>OtherPortDialog</name>
    <message>
        <location filename="../ui/mainwindow/OtherPortDialog.cpp" line="+62"/>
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
        <location line="+28"/>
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
        <location line="+38"/>
        <source> (brak w profilu)</source>
        <translation> (not in the profile)</translation>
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
        <location line="+77"/>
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
    <name>TForm1</name>
    <message>
        <location filename="../ui/mainwindow/robot.cpp" line="+313"/>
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
