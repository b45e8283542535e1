<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddFiles</name>
    <message>
        <source>Add File(s) - Hold Ctrl to select multiple files</source>
        <translation>Datei(en) hinzufügen - Strg halten, um mehrere Dateien zu wählen</translation>
    </message>
    <message>
        <source>JPG Files (*.jpg;*.jpeg)|*.jpg;*.jpeg|</source>
        <translation>JPG-Dateien (*.jpg;*.jpeg)|*.jpg;*.jpeg|</translation>
    </message>
    <message>
        <source>You&apos;ve selected too many files to add.<byte value="xd"/><byte value="xd"/>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Sie haben zu viele Dateien zum Hinzufügen gewählt.<byte value="xd"/><byte value="xd"/>Bitte fügen Sie sie über die Schaltfläche „Alle … hinzufügen“ hinzu.</translation>
    </message>
    <message>
        <source>All pictures (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif|All files (*)|*|</source>
        <translation>Alle Bilder (*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif|Alle Dateien (*)|*|</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>die Standardausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Convert the pictures without opening the window.</source>
        <translation>Die Bilder konvertieren, ohne das Fenster zu öffnen.</translation>
    </message>
    <message>
        <source>Save each icon in the folder of its picture.</source>
        <translation>Jedes Icon im Ordner seines Bildes speichern.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und beenden.</translation>
    </message>
    <message>
        <source>Pictures, and folders to search for them.</source>
        <translation>Bilder und Ordner, in denen sie gesucht werden.</translation>
    </message>
    <message>
        <source>%1 needs at least one picture or folder.</source>
        <translation>%1 braucht mindestens ein Bild oder einen Ordner.</translation>
    </message>
    <message>
        <source>there is no display to open the window on. Use --convert to convert without one (see --help).</source>
        <translation>Es gibt keinen Bildschirm, auf dem sich das Fenster öffnen könnte. Mit --convert geht es ohne (siehe --help).</translation>
    </message>
    <message>
        <source>Largest icon size: N for at most N x N pixels keeping the picture&apos;s shape (16, 24, 32, 48, 64, 72 as in the window), or WxH for at most W x H; each side 1 to 256. Default: the stored size.</source>
        <translation>Größte Icon-Größe: N für höchstens N x N Pixel in der Form des Bildes (16, 24, 32, 48, 64, 72 wie im Fenster) oder BxH für höchstens B x H; jede Seite 1 bis 256. Vorgabe: die gespeicherte Größe.</translation>
    </message>
    <message>
        <source>Save the icons in this folder. Default: the stored choice of where icons go (the stored folder, or beside).</source>
        <translation>Die Icons in diesem Ordner speichern. Vorgabe: die gespeicherte Wahl (der gespeicherte Ordner oder neben den Bildern).</translation>
    </message>
    <message>
        <source>Create the output folder, with its parents, when it does not exist (otherwise nothing is converted).</source>
        <translation>Den Ausgabeordner samt übergeordneten Ordnern anlegen, wenn es ihn nicht gibt (sonst wird nichts konvertiert).</translation>
    </message>
    <message>
        <source>Put every standard size up to the largest in each icon. Default: the stored choice.</source>
        <translation>Jede Standardgröße bis zur größten in jedes Icon legen. Vorgabe: die gespeicherte Wahl.</translation>
    </message>
    <message>
        <source>Put only the largest size in each icon. Default: the stored choice.</source>
        <translation>Nur die größte Größe in jedes Icon legen. Vorgabe: die gespeicherte Wahl.</translation>
    </message>
    <message>
        <source>Make square icons with transparent margins. Default: the stored choice.</source>
        <translation>Quadratische Icons mit durchsichtigen Rändern machen. Vorgabe: die gespeicherte Wahl.</translation>
    </message>
    <message>
        <source>Make icons of the picture&apos;s own shape. Default: the stored choice.</source>
        <translation>Icons in der Form des Bildes machen. Vorgabe: die gespeicherte Wahl.</translation>
    </message>
    <message>
        <source>Turns pictures into icon (.ico) files, many at a time.

Without --convert the window opens with the named pictures and folders in its list.
With --convert the pictures are converted here, and the choices not given on the command line are the ones the window last stored; nothing is stored.
In the lines it writes, control characters and backslashes in names are escaped (\n, \t, \x1b, \\). After the last picture, a summary goes to standard error.
Exit status: 0 when every picture converted, 1 when some failed or none was found, 2 when the command line is not understood.</source>
        <translation>Macht aus Bildern Icon-Dateien (.ico), viele auf einmal.

Ohne --convert öffnet sich das Fenster mit den genannten Bildern und Ordnern in seiner Liste.
Mit --convert werden die Bilder hier konvertiert; was die Befehlszeile nicht angibt, ist die zuletzt im Fenster gespeicherte Wahl; nichts wird gespeichert.
In den ausgegebenen Zeilen werden Steuerzeichen und umgekehrte Schrägstriche in Namen maskiert (\n, \t, \x1b, \\). Nach dem letzten Bild geht eine Zusammenfassung auf die Standardfehlerausgabe.
Rückgabewert: 0, wenn jedes Bild konvertiert wurde, 1, wenn welche scheiterten oder keines gefunden wurde, 2, wenn die Befehlszeile nicht verstanden wurde.</translation>
    </message>
    <message>
        <source>%1 and %2 cannot go together.</source>
        <translation>%1 und %2 schließen einander aus.</translation>
    </message>
    <message>
        <source>the output folder &quot;%1&quot; does not exist; nothing was converted (--create-output makes it).</source>
        <translation>den Ausgabeordner „%1“ gibt es nicht; nichts wurde konvertiert (--create-output legt ihn an).</translation>
    </message>
    <message>
        <source>Try &apos;brindlewick --help&apos;.</source>
        <translation>Mehr mit „brindlewick --help“.</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Aufruf:</translation>
    </message>
    <message>
        <source>ImageMagick: not found
</source>
        <translation>ImageMagick: nicht gefunden
</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a size. </source>
        <translation>%1 „%2“ ist keine Größe. </translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a number of at least 1.</source>
        <translation>%1 „%2“ ist keine Zahl ab 1.</translation>
    </message>
    <message>
        <source>%1 and %2 go with %3.</source>
        <translation>%1 und %2 gehören zu %3.</translation>
    </message>
    <message>
        <source>the stored size &quot;%1&quot; is not a size; give --size. </source>
        <translation>die gespeicherte Größe „%1“ ist keine Größe; geben Sie --size an. </translation>
    </message>
    <message>
        <source>no destination is chosen for the icons (the stored choice is neither a folder nor beside the pictures): give --output FOLDER or --beside.</source>
        <translation>für die Icons ist kein Ziel gewählt (die gespeicherte Wahl ist weder ein Ordner noch neben den Bildern): geben Sie --output ORDNER oder --beside an.</translation>
    </message>
    <message>
        <source>no folder for the icons is stored and there is no desktop folder: give --output FOLDER or --beside.</source>
        <translation>für die Icons ist kein Ordner gespeichert, und es gibt keinen Schreibtischordner: geben Sie --output ORDNER oder --beside an.</translation>
    </message>
    <message>
        <source>no pictures found.</source>
        <translation>keine Bilder gefunden.</translation>
    </message>
    <message>
        <source>cannot create the output folder &quot;%1&quot;: %2.</source>
        <translation>der Ausgabeordner „%1“ lässt sich nicht anlegen: %2.</translation>
    </message>
    <message>
        <source>Convert this many pictures at once, at most twice the cores and 16. Default: one per core, or one when &quot;One picture at a time&quot; is stored.</source>
        <translation>So viele Bilder zugleich konvertieren, höchstens doppelt so viele wie Kerne und 16. Vorgabe: eines je Kern, oder eines, wenn „Ein Bild nach dem anderen“ gespeichert ist.</translation>
    </message>
    <message>
        <source>--jobs %1 is more than this computer can use: converting %2 at once.</source>
        <translation>--jobs %1 ist mehr, als dieser Computer nutzen kann: es werden %2 zugleich konvertiert.</translation>
    </message>
    <message>
        <source>In folders, take files with this extension, given without a dot, or with any of several separated by commas (default jpg; jpg,png for both; * for every file).</source>
        <translation>In Ordnern die Dateien mit dieser Endung nehmen, ohne Punkt angegeben, oder mit einer von mehreren, durch Kommas getrennt (Vorgabe jpg; jpg,png für beide; * für jede Datei).</translation>
    </message>
    <message>
        <source>Tell the desktop how the run goes in a notification: its progress after a second, then the counts, with &quot;Open Folder&quot; where the desktop offers it (answered for up to 20 seconds after the run).</source>
        <translation>Dem Desktop in einer Benachrichtigung mitteilen, wie der Lauf vorangeht: nach einer Sekunde den Fortschritt, dann die Zahlen, mit „Ordner öffnen“, wo der Desktop es anbietet (bis zu 20 Sekunden nach dem Lauf beantwortet).</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not an extension: give one without a dot or wildcard, such as jpg or png, several separated by commas (jpg,png), or * for every file.</source>
        <translation>%1 „%2“ ist keine Endung: geben Sie eine ohne Punkt oder Platzhalter an, etwa jpg oder png, mehrere durch Kommas getrennt (jpg,png), oder * für jede Datei.</translation>
    </message>
    <message>
        <source>no notifications can be shown: %1</source>
        <translation>es können keine Benachrichtigungen angezeigt werden: %1</translation>
    </message>
</context>
<context>
    <name>ConversionEngine</name>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>and %1 more %2.</source>
        <translation>und %1 weitere %2.</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>These icons got a new name, as an earlier picture of this run, or a file that is no icon, had taken theirs:</source>
        <translation>Diese Icons haben einen neuen Namen bekommen, weil ein früheres Bild dieses Laufs oder eine Datei, die kein Icon ist, ihren schon trug:</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message numerus="yes">
        <source>Stopped: %n of %1 were converted.</source>
        <translation>
            <numerusform>Angehalten: %n von %1 wurde konvertiert.</numerusform>
            <numerusform>Angehalten: %n von %1 wurden konvertiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of %1 could not be converted.</source>
        <translation>
            <numerusform>%n von %1 konnte nicht konvertiert werden.</numerusform>
            <numerusform>%n von %1 konnten nicht konvertiert werden.</numerusform>
        </translation>
    </message>
    <message>
        <source>Processing: </source>
        <translation>Verarbeitung: </translation>
    </message>
    <message>
        <source>no folder for the icon is chosen</source>
        <translation>es ist kein Ordner für das Icon gewählt</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>die Datei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the converter gave no readable icon</source>
        <translation>der Konverter lieferte kein lesbares Icon</translation>
    </message>
    <message>
        <source>These pictures were converted with a warning:</source>
        <translation>Diese Bilder wurden mit einer Warnung konvertiert:</translation>
    </message>
    <message numerus="yes">
        <source>%n converted</source>
        <translation>
            <numerusform>%n konvertiert</numerusform>
            <numerusform>%n konvertiert</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>converted, failed</comment>
        <translation>%1, %2</translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n gescheitert</numerusform>
            <numerusform>%n gescheitert</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ErrorTrap</name>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
    <message>
        <source>at line </source>
        <translation>in Zeile </translation>
    </message>
    <message>
        <source>Please email screenshot of this message to </source>
        <translation>Bitte senden Sie ein Bildschirmfoto dieser Meldung per E-Mail an </translation>
    </message>
</context>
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
    <message>
        <source>%1
Converted with a warning: %2</source>
        <translation>%1
Mit einer Warnung konvertiert: %2</translation>
    </message>
</context>
<context>
    <name>FileListing</name>
    <message>
        <source>Path/File access error: cannot list %1 (%2)</source>
        <translation>Pfad-/Dateizugriffsfehler: %1 kann nicht aufgelistet werden (%2)</translation>
    </message>
</context>
<context>
    <name>FolderSearch</name>
    <message>
        <source>Enter file extension to load:</source>
        <translation>Dateiendung der zu ladenden Dateien:</translation>
    </message>
    <message>
        <source>(* for all files, txt for all txt files, doc for all doc files, etc.)</source>
        <translation>(* für alle Dateien, txt für alle txt-Dateien, doc für alle doc-Dateien usw.)</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte wählen Sie einen Ordner:</translation>
    </message>
    <message>
        <source>Searching: %1 folders, %2 pictures found</source>
        <translation>Suche: %1 Ordner, %2 Bilder gefunden</translation>
    </message>
</context>
<context>
    <name>FolderWalk</name>
    <message>
        <source>Path/File access error: cannot read %1 (%2)</source>
        <translation>Pfad-/Dateizugriffsfehler: %1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>The folder %1 belongs to the system and holds no pictures.</source>
        <translation>Der Ordner %1 gehört zum System und enthält keine Bilder.</translation>
    </message>
</context>
<context>
    <name>IconFile</name>
    <message>
        <source>this is a folder, not a picture</source>
        <translation>das ist ein Ordner, kein Bild</translation>
    </message>
    <message>
        <source>this is a pipe (FIFO), not a picture file</source>
        <translation>das ist eine Pipe (FIFO), keine Bilddatei</translation>
    </message>
    <message>
        <source>this is a device, not a picture file</source>
        <translation>das ist ein Gerät, keine Bilddatei</translation>
    </message>
    <message>
        <source>this is a socket, not a picture file</source>
        <translation>das ist ein Socket, keine Bilddatei</translation>
    </message>
    <message>
        <source>this is not a regular file</source>
        <translation>das ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file is not there (any more)</source>
        <translation>die Datei ist nicht (mehr) da</translation>
    </message>
    <message>
        <source>the file cannot be opened: </source>
        <translation>die Datei kann nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>the file cannot be read: </source>
        <translation>die Datei kann nicht gelesen werden: </translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>the icon cannot be written in that folder: </source>
        <translation>das Icon kann in diesem Ordner nicht geschrieben werden: </translation>
    </message>
    <message>
        <source>the icon could not be written: </source>
        <translation>das Icon konnte nicht geschrieben werden: </translation>
    </message>
    <message>
        <source>the icon&apos;s path holds a NUL byte, which no file name can hold</source>
        <translation>der Pfad des Icons enthält ein NUL-Byte, das kein Dateiname enthalten kann</translation>
    </message>
    <message>
        <source>the icon could not be put in place: </source>
        <translation>das Icon konnte nicht an seinen Platz gebracht werden: </translation>
    </message>
    <message>
        <source>too large: the file holds %1 MB, and a picture may hold at most %2 MB</source>
        <translation>zu groß: die Datei hat %1 MB, ein Bild darf höchstens %2 MB haben</translation>
    </message>
</context>
<context>
    <name>IconSize</name>
    <message>
        <source>A size is a whole number from 1 to %1, or a width and a height such as 64x48, each from 1 to %1.</source>
        <translation>Eine Größe ist eine ganze Zahl von 1 bis %1 oder eine Breite und eine Höhe wie 64x48, jede von 1 bis %1.</translation>
    </message>
</context>
<context>
    <name>MainPanel</name>
    <message>
        <source>The icon size &quot;%1&quot; cannot be used. %2</source>
        <translation>Die Icon-Größe „%1“ ist nicht verwendbar. %2</translation>
    </message>
    <message>
        <source>Invalid picture: %1</source>
        <translation>Ungültiges Bild: %1</translation>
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
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>JPG File(s)</source>
        <translation>JPG-Datei(en)</translation>
    </message>
    <message>
        <source>Cannot read the skin %1: %2</source>
        <translation>Die Oberfläche %1 kann nicht gelesen werden: %2</translation>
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
    <message>
        <source>Brindlewick %1

Turns JPEG pictures into icons.

Copyright © 2026 the Brindlewick developers
Licence: MIT

ImageMagick: %2
Settings file: %3</source>
        <translation>Brindlewick %1

Macht aus JPEG-Bildern Icons.

Copyright © 2026 die Brindlewick-Entwickler
Lizenz: MIT

ImageMagick: %2
Einstellungsdatei: %3</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <translation>&amp;Vorschau</translation>
    </message>
</context>
<context>
    <name>OutputFolderChoice</name>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte wählen Sie einen Ordner:</translation>
    </message>
</context>
<context>
    <name>PathHelpers</name>
    <message>
        <source>a file of that name is in the way</source>
        <translation>eine Datei dieses Namens ist im Weg</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>Each size of the icon as it is, then four times larger, on a light and on a dark background.</source>
        <translation>Jede Größe des Symbols, wie sie ist, dann viermal größer, auf hellem und auf dunklem Hintergrund.</translation>
    </message>
    <message>
        <source>Preview - %1</source>
        <translation>Vorschau - %1</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>kein Bild</translation>
    </message>
    <message>
        <source>Add a picture to the list to see its icon here.</source>
        <translation>Fügen Sie der Liste ein Bild hinzu, um hier sein Symbol zu sehen.</translation>
    </message>
    <message>
        <source>on light</source>
        <translation>auf hell</translation>
    </message>
    <message>
        <source>on dark</source>
        <translation>auf dunkel</translation>
    </message>
    <message>
        <source>%1 %2, four times larger</source>
        <translation>%1 %2, viermal größer</translation>
    </message>
</context>
<context>
    <name>RunController</name>
    <message>
        <source>The folder %1 does not exist. Create it?</source>
        <translation>Den Ordner %1 gibt es nicht. Soll er angelegt werden?</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Anlegen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created: %2</source>
        <translation>Der Ordner %1 lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>RunNotification</name>
    <message>
        <source>Making icons</source>
        <translation>Symbole werden erstellt</translation>
    </message>
    <message>
        <source>%1 of %2: %3</source>
        <translation>%1 von %2: %3</translation>
    </message>
    <message>
        <source>Icons made</source>
        <translation>Symbole erstellt</translation>
    </message>
    <message>
        <source>No icons made</source>
        <translation>Keine Symbole erstellt</translation>
    </message>
    <message>
        <source>Some icons could not be made</source>
        <translation>Einige Symbole konnten nicht erstellt werden</translation>
    </message>
    <message numerus="yes">
        <source>%n icon made</source>
        <translation>
            <numerusform>%n Symbol erstellt</numerusform>
            <numerusform>%n Symbole erstellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n icons made</source>
        <translation>
            <numerusform>%n Symbol erstellt</numerusform>
            <numerusform>%n Symbole erstellt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n gescheitert</numerusform>
            <numerusform>%n gescheitert</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiteres</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>RuntimeError</name>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Division by zero</source>
        <translation>Division durch Null</translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation>Typen unverträglich</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Path not found</source>
        <translation>Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>The file name buffer is too small for the selected names</source>
        <translation>Der Puffer für Dateinamen ist zu klein für die gewählten Namen</translation>
    </message>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Anwendungs- oder objektdefinierter Fehler</translation>
    </message>
</context>
<context>
    <name>Samples</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll das Programm den Ordner öffnen, in dem diese Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Cannot write the settings file %1</source>
        <translation>Die Einstellungsdatei %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>ShellFolders</name>
    <message>
        <source>Invalid procedure call or argument: the desktop folder cannot be found</source>
        <translation>Ungültiger Prozeduraufruf oder ungültiges Argument: Der Schreibtischordner ist nicht zu finden</translation>
    </message>
</context>
<context>
    <name>WaitingDisplay</name>
    <message>
        <source>Please wait.. </source>
        <translation>Bitte warten.. </translation>
    </message>
</context>
<context>
    <name>WorkerPool</name>
    <message>
        <source>Brindlewick&apos;s converter &quot;%1&quot; is missing or cannot be run. Please install Brindlewick again.</source>
        <translation>Der Konverter „%1“ von Brindlewick fehlt oder lässt sich nicht starten. Bitte installieren Sie Brindlewick neu.</translation>
    </message>
    <message>
        <source>no converter was free for it</source>
        <translation>kein Konverter war dafür frei</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>sie ist leer</translation>
    </message>
    <message>
        <source>the file cannot be read: %1</source>
        <translation>die Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>not a picture Brindlewick can read</source>
        <translation>kein Bild, das Brindlewick lesen kann</translation>
    </message>
    <message>
        <source>the converter gave an answer Brindlewick cannot read</source>
        <translation>der Konverter gab eine Antwort, die Brindlewick nicht lesen kann</translation>
    </message>
    <message>
        <source>the converter could not be started: %1</source>
        <translation>der Konverter ließ sich nicht starten: %1</translation>
    </message>
    <message>
        <source>the converter stopped while converting it (it crashed or was ended)</source>
        <translation>der Konverter hielt beim Konvertieren an (er stürzte ab oder wurde beendet)</translation>
    </message>
    <message>
        <source>the converter ended while converting it (status %1)</source>
        <translation>der Konverter endete beim Konvertieren (Status %1)</translation>
    </message>
    <message>
        <source>stopped before it was converted</source>
        <translation>angehalten, bevor es konvertiert wurde</translation>
    </message>
    <message>
        <source>the converter did not answer in time and was stopped</source>
        <translation>der Konverter hat nicht rechtzeitig geantwortet und wurde beendet</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>zu groß</translation>
    </message>
    <message>
        <source>too large: %1</source>
        <translation>zu groß: %1</translation>
    </message>
    <message>
        <source>too large for this computer&apos;s ImageMagick limits</source>
        <translation>zu groß für die ImageMagick-Grenzen dieses Computers</translation>
    </message>
    <message>
        <source>the picture is damaged</source>
        <translation>das Bild ist beschädigt</translation>
    </message>
    <message>
        <source>the picture needs more memory than one conversion may take</source>
        <translation>das Bild braucht mehr Speicher, als eine Konvertierung nehmen darf</translation>
    </message>
    <message>
        <source>the converter did not understand what it was asked to make</source>
        <translation>der Konverter hat nicht verstanden, was er machen sollte</translation>
    </message>
    <message>
        <source>ImageMagick could not load its %1 coder</source>
        <translation>ImageMagick konnte seinen %1-Coder nicht laden</translation>
    </message>
    <message>
        <source>ImageMagick could not convert it</source>
        <translation>ImageMagick konnte es nicht konvertieren</translation>
    </message>
    <message>
        <source>the picture is damaged (%1)</source>
        <translation>das Bild ist beschädigt (%1)</translation>
    </message>
    <message>
        <source>too large: %1, wider or taller than %2 pixels</source>
        <translation>zu groß: %1, breiter oder höher als %2 Pixel</translation>
    </message>
    <message>
        <source>too large: %1, more than %2 million pixels</source>
        <translation>zu groß: %1, mehr als %2 Millionen Pixel</translation>
    </message>
</context>
</TS>
