<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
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
        <location line="+7"/>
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
    <name>QAbstractFileIconProvider</name>
    <message>
        <location filename="../ui/filedialogs/NameOnlyIconProvider.cpp" line="+19"/>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drive</source>
        <translation>Drive</translation>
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
        <location line="+23"/>
        <source>Odzyskaj</source>
        <translation>Recover</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odrzuć</source>
        <translation>Discard</translation>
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
