<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FileListModel</name>
    <message>
        <source>Index out of bounds: entry %1 of %2</source>
        <translation>Index außerhalb des Bereichs: Eintrag %1 von %2</translation>
    </message>
    <message>
        <source>%1
Converted</source>
        <translation>%1
Konvertiert</translation>
    </message>
    <message>
        <source>%1
Not converted: %2</source>
        <translation>%1
Nicht konvertiert: %2</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Invalid procedure call or argument: the desktop folder cannot be found</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument: Der Schreibtischordner ist nicht zu finden</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicheroption</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>In diesem Ordner speichern:</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Im Ordner der Originaldatei speichern</translation>
    </message>
    <message>
        <source>Maximum Pixel Size (For Icon Output File)</source>
        <translation>Maximale Pixelgröße (für die Icon-Ausgabedatei)</translation>
    </message>
    <message>
        <source>User-Defined:</source>
        <translation>Eigene:</translation>
    </message>
    <message>
        <source>Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal full names.</source>
        <translation>Dateien hierher ziehen und ablegen. Doppelklick auf einen Eintrag entfernt ihn. Die Linie | nach rechts aus dem Fenster ziehen, um ganze Namen zu sehen.</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>Add JPG File(s)</source>
        <translation>JPG-Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Add All JPG File(s) In Folder</source>
        <translation>Alle JPGs im Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Konvertierung starten</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>The folder the icons are saved to</source>
        <translation>Der Ordner, in dem die Icons gespeichert werden</translation>
    </message>
    <message>
        <source>User-defined size</source>
        <translation>Benutzerdefinierte Größe</translation>
    </message>
    <message>
        <source>The icon size in pixels, or a size ImageMagick understands such as 64x48</source>
        <translation>Die Icon-Größe in Pixeln oder eine Größe, die ImageMagick versteht, etwa 64x48</translation>
    </message>
    <message>
        <source>Choose output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Picks the folder the icons are saved to</source>
        <translation>Wählt den Ordner, in dem die Icons gespeichert werden</translation>
    </message>
    <message>
        <source>Folder to save to</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Pictures to convert</source>
        <translation>Zu konvertierende Bilder</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>JPG File(s)</source>
        <translation>JPG-Datei(en)</translation>
    </message>
    <message>
        <source>Cannot read the skin %1: %2</source>
        <translation>Die Oberfläche %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Invalid picture: %1</source>
        <translation>Ungültiges Bild: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Add JPG File(s)...</source>
        <translation>JPG-Datei(en) &amp;hinzufügen...</translation>
    </message>
    <message>
        <source>Add All JPG File(s) In &amp;Folder...</source>
        <translation>Alle JPG-Dateien im &amp;Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Load &amp;Sample/Example Files</source>
        <translation>Beis&amp;pieldateien laden</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Icon</source>
        <translation>&amp;Icon</translation>
    </message>
    <message>
        <source>Several &amp;sizes in one icon</source>
        <translation>&amp;Mehrere Größen in einem Icon</translation>
    </message>
    <message>
        <source>S&amp;quare icons</source>
        <translation>&amp;Quadratische Icons</translation>
    </message>
    <message>
        <source>&amp;Convert</source>
        <translation>&amp;Konvertieren</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Starten</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;One picture at a time</source>
        <translation>&amp;Ein Bild nach dem anderen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Brindlewick...</source>
        <translation>Ü&amp;ber Brindlewick...</translation>
    </message>
    <message>
        <source>Brindlewick %1

Turns JPEG pictures into icons.

ImageMagick: %2
Licence: MIT
Settings file: %3</source>
        <translation>Brindlewick %1

Macht aus JPEG-Bildern Icons.

ImageMagick: %2
Lizenz: MIT
Einstellungsdatei: %3</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>unknown (%1 gave no version)</source>
        <translation>unbekannt (%1 nannte keine Version)</translation>
    </message>
    <message>
        <source>%1 cannot be started</source>
        <translation>%1 lässt sich nicht starten</translation>
    </message>
    <message>
        <source>%1 did not answer</source>
        <translation>%1 hat nicht geantwortet</translation>
    </message>
    <message>
        <source>About Brindlewick</source>
        <translation>Über Brindlewick</translation>
    </message>
</context>
</TS>
