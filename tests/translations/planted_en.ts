<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- One text of each kind the build must refuse, beside some it must take. -->
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>TForm1</name>
    <message>
        <source>Plik</source>
        <translation>File</translation>
    </message>
    <message>
        <location filename="../../ui/mainwindow/robot.cpp" line="120"/>
        <source>Zapisz jako</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Krok %1 z %2</source>
        <translation>Step %1</translation>
    </message>
    <message>
        <source>Zapisano do pliku %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Stary tekst</source>
        <translation type="vanished">Old text</translation>
    </message>
    <message numerus="yes">
        <source>%n kroków</source>
        <translation>
            <numerusform>%n step</numerusform>
            <numerusform>steps</numerusform>
        </translation>
    </message>
</context>
</TS>
