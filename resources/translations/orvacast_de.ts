<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BoundedNetworkManager</name>
    <message>
        <source>The server sent no complete answer head within %1 s.</source>
        <translation>Der Server hat innerhalb von %1 s keinen vollständigen Antwortkopf gesendet.</translation>
    </message>
    <message>
        <source>The data to send ended before its announced length.</source>
        <translation>Die zu sendenden Daten endeten vor ihrer angekündigten Länge.</translation>
    </message>
    <message>
        <source>The head of the server&apos;s answer is larger than %1 KiB.</source>
        <translation>Der Kopf der Antwort des Servers ist größer als %1 KiB.</translation>
    </message>
    <message>
        <source>The server sent its answer in a transfer coding this program does not read: %1.</source>
        <translation>Der Server hat seine Antwort in einer Transferkodierung gesendet, die dieses Programm nicht liest: %1.</translation>
    </message>
</context>
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation>Audiofehler</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Eingang: %2&lt;br&gt;Ausgang: %3</translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation>Audio-Ein-/Ausgabe kann nicht gestartet werden.
Bitte Abtastrate oder Verbindungen prüfen.
Eingang: %1
Ausgang: %2</translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation>Keine Serveradresse eingetragen.
Bitte URL oder IP-Adresse im Feld Server eintragen.</translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation>Kein freier Server gefunden
Bitte später erneut versuchen.</translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation>Beitritt zur Multicast-Gruppe nicht möglich: </translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation>Kein lokaler Port kann geöffnet werden</translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation>Sie können sich nicht selbst anrufen</translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation>Kein Codec-Format gesetzt.
Es steht auf &quot;Wie Anrufer&quot;</translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation>Mikrofon aus</translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Nicht unterstützte Einstellungen.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation>Fehler in den Metadaten.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Nicht genug Speicher.</translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation>Falscher Parameter in den Servereinstellungen.</translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation>Codec belegt.</translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation>Codec hat abgelehnt.</translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation>Registrierung beim SIP-Server nicht möglich.
Benutzername oder Passwort falsch?</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Keine Antwort.</translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation>der Server nimmt den Stream nicht mehr an</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>der Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation>Der Stream zu %1 wurde beendet: %2.
Fehler-Nr.:%3</translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation>Der empfangene Stream kann nicht decodiert werden</translation>
    </message>
    <message>
        <source>no size info</source>
        <translation>keine Größenangabe</translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation>Mono/Stereo gemischt</translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation>Die Playlist enthält Mono- und Stereodateien. Soll in eine Mono- oder eine Stereodatei gerendert werden?</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation>Speicherplatz hat die Untergrenze von %1 min erreicht</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation>Aufnahmen werden mit 16, 24 oder 32 Bit pro Sample erstellt, nicht mit %1: Wählen Sie einen dieser Werte in den Einstellungen.</translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation>Die Aufnahme konnte nicht starten: %1 (%2)</translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation>Das empfangene Signal wird nicht aufgenommen: %1 (%2)</translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation>Teile der Aufnahme konnten nicht nach %1 geschrieben werden (der Datenträger ist evtl. voll).</translation>
    </message>
    <message>
        <source>unsupported recording format</source>
        <translation>nicht unterstütztes Aufnahmeformat</translation>
    </message>
    <message>
        <source>the recording file could not be created</source>
        <translation>die Aufnahmedatei konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>the recording file could not be written</source>
        <translation>die Aufnahmedatei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>unknown recording error</source>
        <translation>unbekannter Aufnahmefehler</translation>
    </message>
    <message>
        <source>Another program holds port %1, which the call&apos;s audio needs: the call was ended.</source>
        <translation>Ein anderes Programm belegt Port %1, den der Ton des Anrufs braucht: Der Anruf wurde beendet.</translation>
    </message>
    <message>
        <source>Can not find server: %1</source>
        <translation>Server nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Can not open port %1 for listening</source>
        <translation>Port %1 kann nicht zum Empfang geöffnet werden</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: %1
Error nr:%2</source>
        <translation>Die Antwort des Servers ist zu groß: %1
Fehler-Nr.:%2</translation>
    </message>
    <message>
        <source>Can not logon to: %1
Error nr:%2</source>
        <translation>Anmeldung nicht möglich bei: %1
Fehler-Nr.:%2</translation>
    </message>
    <message>
        <source>Connect error: %1</source>
        <translation>Verbindungsfehler: %1</translation>
    </message>
    <message>
        <source>No response from server: %1</source>
        <translation>Keine Antwort vom Server: %1</translation>
    </message>
    <message>
        <source>Remaining: %1h:%2m</source>
        <translation>Restzeit: %1h:%2m</translation>
    </message>
    <message>
        <source>Disk space only %1m remains</source>
        <translation>Speicherplatz reicht nur noch für %1 min</translation>
    </message>
</context>
<context>
    <name>ChooseName</name>
    <message>
        <source>ORVACAST VK</source>
        <translation>ORVACAST VK</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Project name</source>
        <translation>Projektname</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation>Automatischer Anfang</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation>Automatisches Ende</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ChooseURL</name>
    <message>
        <source>Add phonebook from a URL</source>
        <translation>Telefonbuch von einer URL hinzufügen</translation>
    </message>
    <message>
        <source>url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>Edit</name>
    <message>
        <source>ORVA EDIT</source>
        <translation>ORVA EDIT</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Create playlist</source>
        <translation>Playlist erstellen</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>AFT</source>
        <translation>AFT</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>dira!</source>
        <translation>dira!</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Render...</source>
        <translation>Rendern...</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>löschen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Veröffentlichen</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>zoom less</source>
        <translation>weniger zoomen</translation>
    </message>
    <message>
        <source>zoom more</source>
        <translation>mehr zoomen</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>22m:23s.75</source>
        <translation>22m:23s.75</translation>
    </message>
    <message>
        <source>1h:22m:23s.75</source>
        <translation>1h:22m:23s.75</translation>
    </message>
    <message>
        <source>set start</source>
        <translation>Anfang setzen</translation>
    </message>
    <message>
        <source>kick back</source>
        <translation>ein Stück zurück</translation>
    </message>
    <message>
        <source>kick forward</source>
        <translation>ein Stück vor</translation>
    </message>
    <message>
        <source>set end</source>
        <translation>Ende setzen</translation>
    </message>
    <message>
        <source>previous</source>
        <translation>zurück</translation>
    </message>
    <message>
        <source>rewind</source>
        <translation>zurückspulen</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>play</source>
        <translation>wiedergeben</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>vorspulen</translation>
    </message>
    <message>
        <source>next</source>
        <translation>weiter</translation>
    </message>
    <message>
        <source>The program&apos;s data folder is not set: editing is off.</source>
        <translation>Der Datenordner des Programms ist nicht gesetzt: Bearbeiten ist aus.</translation>
    </message>
    <message>
        <source>The work folder %1 is a symbolic link: editing is off.</source>
        <translation>Der Arbeitsordner %1 ist ein symbolischer Link: Bearbeiten ist aus.</translation>
    </message>
    <message>
        <source>The work folder %1 is not a folder: editing is off.</source>
        <translation>Der Arbeitsordner %1 ist kein Ordner: Bearbeiten ist aus.</translation>
    </message>
    <message>
        <source>Open ...</source>
        <translation>Öffnen ...</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Datei hinzufügen</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Datei löschen</translation>
    </message>
    <message>
        <source>Fade In</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Fade Out</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>to original file</source>
        <translation>zur Originaldatei</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Rendern</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>Audio editor</source>
        <translation>Audio-Editor</translation>
    </message>
    <message>
        <source>The path of %1 is too long to be edited.</source>
        <translation>Der Pfad von %1 ist zu lang zum Bearbeiten.</translation>
    </message>
    <message>
        <source>The playlist %1 could not be saved: %2</source>
        <translation>Die Playlist %1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>These files cannot be put in a playlist, their paths are too long:
%1</source>
        <translation>Diese Dateien können nicht in eine Playlist aufgenommen werden, ihre Pfade sind zu lang:
%1</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>Die Playlist %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Rename the playlist item</source>
        <translation>Playlist-Eintrag umbenennen</translation>
    </message>
    <message>
        <source>Rename the file</source>
        <translation>Datei umbenennen</translation>
    </message>
    <message>
        <source>These playlists could not be changed to the new name:
%1</source>
        <translation>Diese Playlists konnten nicht auf den neuen Namen umgestellt werden:
%1</translation>
    </message>
    <message>
        <source>%1 cannot be deleted.</source>
        <translation>%1 kann nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>This file is referred to by 1 other file.
Delete both files ?</source>
        <translation>Auf diese Datei verweist 1 andere Datei.
Beide Dateien löschen ?</translation>
    </message>
    <message>
        <source>This file is referred to by %1 other files.
Delete all files ?</source>
        <translation>Auf diese Datei verweisen %1 andere Dateien.
Alle Dateien löschen ?</translation>
    </message>
    <message>
        <source>File referral</source>
        <translation>Dateiverweis</translation>
    </message>
    <message>
        <source>Create a new playlist starting with %1</source>
        <translation>Neue Playlist anlegen, beginnend mit %1</translation>
    </message>
    <message>
        <source>The path of %1 is too long for a playlist.</source>
        <translation>Der Pfad von %1 ist für eine Playlist zu lang.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Datei existiert</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Stattdessen %1 verwenden ?</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be created: %2</source>
        <translation>Die Playlist %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be written: %2</source>
        <translation>Die Playlist %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>die Datei %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the result is too long for a WAV file</source>
        <translation>das Ergebnis ist zu lang für eine WAV-Datei</translation>
    </message>
    <message>
        <source>there is nothing to render</source>
        <translation>es gibt nichts zu rendern</translation>
    </message>
    <message>
        <source>the file cannot be created (%1)</source>
        <translation>die Datei kann nicht angelegt werden (%1)</translation>
    </message>
    <message>
        <source>not everything could be written (is the disk full?)</source>
        <translation>es konnte nicht alles geschrieben werden (ist der Datenträger voll?)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>not changed, %1</source>
        <translation>nicht geändert, %1</translation>
    </message>
    <message>
        <source>not changed, no undo copy could be made</source>
        <translation>nicht geändert, es konnte keine Kopie zum Rückgängigmachen angelegt werden</translation>
    </message>
    <message>
        <source>not changed, the edited file could not replace it</source>
        <translation>nicht geändert, die bearbeitete Datei konnte sie nicht ersetzen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>not changed, the copy could not replace it</source>
        <translation>nicht geändert, die Kopie konnte sie nicht ersetzen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>not changed, no redo copy could be made</source>
        <translation>nicht geändert, es konnte keine Kopie zum Wiederholen angelegt werden</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>not changed, the original copy could not replace it</source>
        <translation>nicht geändert, die Kopie des Originals konnte sie nicht ersetzen</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Rückgängig (%1)</translation>
    </message>
    <message>
        <source>Redo (%1)</source>
        <translation>Wiederholen (%1)</translation>
    </message>
    <message>
        <source>Save the whole playlist to a new uncompressed wave file.</source>
        <translation>Die ganze Playlist in einer neuen unkomprimierten WAV-Datei speichern.</translation>
    </message>
    <message>
        <source>Save the selected area to a new uncompressed wave file.</source>
        <translation>Den markierten Bereich in einer neuen unkomprimierten WAV-Datei speichern.</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Rendern</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Datei existiert</translation>
    </message>
    <message>
        <source>the file could not be read or its chunks are damaged</source>
        <translation>die Datei konnte nicht gelesen werden oder ihre Chunks sind beschädigt</translation>
    </message>
    <message>
        <source>sample rate outside 8000 to 192000 Hz</source>
        <translation>Abtastrate außerhalb von 8000 bis 192000 Hz</translation>
    </message>
    <message>
        <source>unsupported sample size</source>
        <translation>nicht unterstützte Samplegröße</translation>
    </message>
    <message>
        <source>no audio data</source>
        <translation>keine Audiodaten</translation>
    </message>
    <message>
        <source>the audio data is longer than the file</source>
        <translation>die Audiodaten sind länger als die Datei</translation>
    </message>
    <message>
        <source>unsupported number of channels</source>
        <translation>nicht unterstützte Kanalzahl</translation>
    </message>
    <message>
        <source>the file path is too long</source>
        <translation>der Dateipfad ist zu lang</translation>
    </message>
    <message>
        <source>the rendering is too long for one file</source>
        <translation>das Rendering ist zu lang für eine Datei</translation>
    </message>
    <message>
        <source>the encoder could not be set up</source>
        <translation>der Encoder konnte nicht eingerichtet werden</translation>
    </message>
    <message>
        <source>unsupported audio format</source>
        <translation>nicht unterstütztes Audioformat</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Stattdessen %1 verwenden?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
    <message>
        <source>File was not in List</source>
        <translation>Datei war nicht in der Liste</translation>
    </message>
    <message>
        <source>Invalid json filename</source>
        <translation>Ungültiger JSON-Dateiname</translation>
    </message>
    <message>
        <source>Could not create sornft directory</source>
        <translation>Ordner sornft konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>The story file cannot be read</source>
        <translation>Die Beitragsdatei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Falsche Modellversion</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>Beitrag kann nicht archiviert werden</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>Beitrag kann nicht zurückgeholt werden</translation>
    </message>
    <message>
        <source>Error: History cannot be cleared</source>
        <translation>Fehler: Verlauf kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>! Read Error</source>
        <translation>! Lesefehler</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>Der Server für Beiträge (Upload/FT/Host) ist nicht gesetzt oder nicht verwendbar</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Ungültige Antwort</translation>
    </message>
    <message>
        <source>Sending: %1</source>
        <translation>Senden: %1</translation>
    </message>
    <message>
        <source>Sending: MetaData</source>
        <translation>Senden: Metadaten</translation>
    </message>
    <message>
        <source>Ready, Files Send Successfully</source>
        <translation>Fertig, Dateien erfolgreich gesendet</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fehler: %1</translation>
    </message>
</context>
<context>
    <name>FtFileEntry</name>
    <message>
        <source>File cannot be read</source>
        <translation>Datei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Creating File: </source>
        <translation>Datei wird erstellt: </translation>
    </message>
    <message>
        <source>Cannot create file for uploading</source>
        <translation>Datei zum Hochladen kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Invalid file locator or token: %1</source>
        <translation>Ungültiger Dateiname beim Server oder ungültiges Token: %1</translation>
    </message>
    <message>
        <source>Cannot read File: %1</source>
        <translation>Datei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The file has changed since it was added: %1</source>
        <translation>Die Datei hat sich seit dem Hinzufügen geändert: %1</translation>
    </message>
    <message>
        <source>Read Error %1</source>
        <translation>Lesefehler %1</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>Der Server für Beiträge (Upload/FT/Host) ist nicht gesetzt oder nicht verwendbar</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation>Tastenschutz</translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation>Damit wird der Live-Stream beendet.

Trennen?</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation>Abtastrate nicht unterstützt.</translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation>Nur 16-, 24- oder 32-Bit-Dateien erlaubt.</translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation>Dateifehler %1</translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation>Datenformat %1 nicht unterstützt</translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation>Mindestens eine Datei hat %1</translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation>Fehlt vielleicht eine referenzierte Datei?</translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation>Playlist kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation>Datei kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Abspielen von... hier drücken</translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation>Audio getrennt</translation>
    </message>
    <message>
        <source>The audio input device%1 was lost.</source>
        <translation>Das Audio-Eingabegerät%1 ist nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>The audio output device%1 was lost.</source>
        <translation>Das Audio-Ausgabegerät%1 ist nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>The audio device%1 was lost.</source>
        <translation>Das Audiogerät%1 ist nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>The audio input device%1 and the audio output device%2 were lost.</source>
        <translation>Das Audio-Eingabegerät%1 und das Audio-Ausgabegerät%2 sind nicht mehr verfügbar.</translation>
    </message>
    <message>
        <source>The connection has been ended.</source>
        <translation>Die Verbindung wurde beendet.</translation>
    </message>
</context>
<context>
    <name>LiveWindow</name>
    <message>
        <source>Orvacast</source>
        <translation>Orvacast</translation>
    </message>
    <message>
        <source>Headphone level</source>
        <translation>Kopfhörerpegel</translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation>Kopfhörer stumm/laut</translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation>Kopfhörer stumm laut</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation>Mikrofonpegel</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Mikrofonpegel</translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation>Cue ein/aus</translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation>Cue ein aus</translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation>-20dB</translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation>A

E</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Gegenstelle wählen...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation>Gegenstelle wählen</translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation>Taste &amp; drücken</translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation>Gäste per E-Mail einladen</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Aufnahmedatei wählen...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation>Aufnahmedatei wählen</translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation>Aufnahme nach... hier drücken</translation>
    </message>
    <message>
        <source>50:00</source>
        <translation>50:00</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Datei zum Abspielen öffnen...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation>Datei zum Abspielen öffnen</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Abspielen von... hier drücken</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation>Mikrofon ein/senden</translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation>Mikrofon ein und senden</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Talk Back</source>
        <translation>Rücksprache</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Dail Pad</source>
        <translation>Wähltastatur</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation>Klingel stumm</translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation>Kopfhörerpegel
%1 dB</translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation>Mikrofonpegel
-∞ dB</translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation>Mikrofonpegel
%1 dB</translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation>Mikrofon stumm ein/aus</translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation>Keine Audio-Engine</translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation>Sendewarnung</translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation>Es ist kein Codec-Ziel gesetzt.
Warte auf einen Anruf...</translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation>Mikrofonfehler</translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation>PIN-Code falsch</translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation>Verbindungsfehler</translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation>Alle unterstützten Dateien (*.wav *.bwf *.opl);;Audiodateien (*.wav *.bwf);;Playlist (*.opl)</translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation>Wählen Sie einen Namen für Ihre neuen Aufnahmen.</translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation>Falscher Benutzername oder falsches Passwort.</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Keine Antwort</translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation>Anruf vom SIP-Server abgelehnt.
Sind Sie vielleicht nicht registriert?</translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation>Fehlerhafte Antwort empfangen.</translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation>SIP-Server ausgefallen.</translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation>Zeitüberschreitung.
Kein Eingangsstream mehr.</translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation>! Kein Audiotakt vom Audioeingang !&lt;br&gt;Digitaleingang prüfen</translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation>SIP-Registrierung..</translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation>SIP-Server unbekannt,</translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation>Registrierung nicht möglich.
Benutzername oder Passwort falsch?</translation>
    </message>
    <message>
        <source>Incoming call from: %1</source>
        <translation>Anruf von: %1</translation>
    </message>
    <message>
        <source>Can not connect to:
%1</source>
        <translation>Verbindung nicht möglich mit:
%1</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is not online.</source>
        <translation>Anrufversuch bei %1
Dieser Teilnehmer ist aber nicht online.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user cancelled the call.</source>
        <translation>Anrufversuch bei %1
Dieser Teilnehmer hat den Anruf aber abgebrochen.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is busy.</source>
        <translation>Anrufversuch bei %1
Dieser Teilnehmer ist aber besetzt.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user refused the requested format.</source>
        <translation>Anrufversuch bei %1
Dieser Teilnehmer hat das angeforderte Format aber abgelehnt.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user does not seem to exist.</source>
        <translation>Anrufversuch bei %1
Diesen Teilnehmer scheint es aber nicht zu geben.</translation>
    </message>
    <message>
        <source>Audio lost before sending: %1 s</source>
        <translation>Vor dem Senden verlorenes Audio: %1 s</translation>
    </message>
    <message>
        <source>Audio sent %1 s after capture</source>
        <translation>Audio %1 s nach der Aufnahme gesendet</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Orvacast</source>
        <translation>Orvacast</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Add Phonebook</source>
        <translation>Telefonbuch hinzufügen</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Präsenz</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Moderation</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Datei zum Abspielen öffnen...</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Aufnahmedatei wählen...</translation>
    </message>
    <message>
        <source>From a file</source>
        <translation>Aus einer Datei</translation>
    </message>
    <message>
        <source>From a URL</source>
        <translation>Von einer URL</translation>
    </message>
    <message>
        <source>Add Station...</source>
        <translation>Gegenstelle hinzufügen...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Sound file Player</source>
        <translation>Audiodatei-Player</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Audio-Editor</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>AFT</source>
        <translation>AFT</translation>
    </message>
    <message>
        <source>U</source>
        <translation>U</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>File Transfer</source>
        <translation>Dateiübertragung</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>STORY</source>
        <translation>BEITRAG</translation>
    </message>
    <message>
        <source>Story transfer</source>
        <translation>Beitragsübertragung</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Gegenstelle wählen...</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Audio-Ein-/Ausgabe wählen...</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Select video ...</source>
        <translation>Video wählen ...</translation>
    </message>
    <message>
        <source>Select video</source>
        <translation>Video wählen</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Einstellungen...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>available</source>
        <translation>verfügbar</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>beschäftigt</translation>
    </message>
    <message>
        <source>away</source>
        <translation>abwesend</translation>
    </message>
    <message>
        <source>on the phone</source>
        <translation>am Telefon</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>Invite guest...</source>
        <translation>Gast einladen...</translation>
    </message>
    <message>
        <source>Invite guest via email</source>
        <translation>Gast per E-Mail einladen</translation>
    </message>
    <message>
        <source>Mixing console...</source>
        <translation>Mischpult...</translation>
    </message>
    <message>
        <source>Open Mixing console</source>
        <translation>Mischpult öffnen</translation>
    </message>
    <message>
        <source>Manage ...</source>
        <translation>Verwalten ...</translation>
    </message>
    <message>
        <source>Open Vesko Manager </source>
        <translation>Vesko Manager öffnen </translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Anrufbeantworter</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Guest list</source>
        <translation>Gästeliste</translation>
    </message>
    <message>
        <source>PelkMailbox</source>
        <translation>PelkMailbox</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Telefonbuch aus einer Datei hinzufügen</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Load PhoneBook</source>
        <translation>Telefonbuch laden</translation>
    </message>
    <message>
        <source>Phone book loaded succesfully</source>
        <translation>Telefonbuch erfolgreich geladen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Due to current system policies,&lt;br&gt;a recording can not be created at this location:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Please choose a different recording location in Options</source>
        <translation>Aufgrund der aktuellen Systemrichtlinien&lt;br&gt;kann an diesem Ort keine Aufnahme angelegt werden:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Bitte wählen Sie in den Einstellungen einen anderen Aufnahmeort</translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation>Datensicherung fertig</translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation>Alle Daten gesichert in:
%1</translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation>Fehler bei der Datensicherung</translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation>Daten wiederherstellen</translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation>Wirklich alle Daten wiederherstellen aus:
%1</translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation>Fehler bei der Wiederherstellung</translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation>Wiederherstellung fertig</translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation>Alle Daten wiederhergestellt

Das Programm muss neu starten</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Datei laden</translation>
    </message>
    <message>
        <source>This type of file is not supported</source>
        <translation>Dieser Dateityp wird nicht unterstützt</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Cannot find %1 Translation Resource</source>
        <translation>Übersetzung für %1 nicht gefunden</translation>
    </message>
    <message>
        <source>Added to station list:
%1</source>
        <translation>Zur Liste der Gegenstellen hinzugefügt:
%1</translation>
    </message>
    <message>
        <source>Load as Phonebook: %1</source>
        <translation>Als Telefonbuch laden: %1</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation>Name der aktuellen Voreinstellung</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Voreinstellung</translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation>Abhörpegel in dB</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>CUE  LEVEL</source>
        <translation>CUE  PEGEL</translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation>STEREO</translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation>Stereo- oder Mono-Eingang</translation>
    </message>
    <message>
        <source>CUE</source>
        <translation>CUE</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Abhören</translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation>CUE NACH REGLER</translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation>Abhören vor dem Ausgang</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>STUMM</translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation>Mikrofon stumm</translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation>LO CUT</translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation>Tiefenfilter</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation>Benutzerdaten:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation>Beim Start automatisch verbinden</translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation>Automatisch weiterleiten</translation>
    </message>
    <message>
        <source>number On</source>
        <translation>Nummer ein</translation>
    </message>
    <message>
        <source>number on</source>
        <translation>Nummer ein</translation>
    </message>
    <message>
        <source>number Off</source>
        <translation>Nummer aus</translation>
    </message>
    <message>
        <source>number off</source>
        <translation>Nummer aus</translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation>Mikrofonregler als Pegelsteller</translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation>Mikrofonregler sperren</translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation>Mikrofon stumm statt Cue</translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation>Tastenschutz</translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation>Netzwerk-Jitteranzeige</translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation>Große Uhr</translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation>Statuslicht</translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation>Telefonansicht</translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation>TAVO-D-Integration</translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation>Alarm bei Verbindungsverlust:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation>nach 1 Sekunde Verlust</translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation>nach 2 Sekunden</translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation>nach 3 Sekunden</translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation>nach 4 Sekunden</translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation>nach 5 Sekunden</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Netzwerkschnittstelle</translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation>Protokollstufe:</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation>ANRUFE</translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation>EREIGNISSE</translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation>DETAILLIERT</translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation>Protokoll behalten:</translation>
    </message>
    <message>
        <source>per Session</source>
        <translation>pro Sitzung</translation>
    </message>
    <message>
        <source>per Day</source>
        <translation>pro Tag</translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation>pro 2 Tage</translation>
    </message>
    <message>
        <source>per Week</source>
        <translation>pro Woche</translation>
    </message>
    <message>
        <source>per Month</source>
        <translation>pro Monat</translation>
    </message>
    <message>
        <source>per Year</source>
        <translation>pro Jahr</translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Dateien zeigen</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Konfig</translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation>Zuletzt geladen:</translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation>Fernkonfiguration neu laden</translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation>Standard-Telefonbuch:</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation>Telefonbuch-URL</translation>
    </message>
    <message>
        <source>user</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation>Telefonbuch-Benutzer</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation>Telefonbuch-Passwort</translation>
    </message>
    <message>
        <source>Load now</source>
        <translation>Jetzt laden</translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation>Beim Start neu laden</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation>Aufnahme-Stream:</translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation>Rückweg aufnehmen</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Automatisch aufnehmen</translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation>Aufnahmen automatisch zum Abspielen laden</translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation>Geladene Datei bei automatischer Annahme im Rückweg abspielen</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>Aufnahmeformat</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>as Station</source>
        <translation>wie Gegenstelle</translation>
    </message>
    <message>
        <source>16 bit</source>
        <translation>16 Bit</translation>
    </message>
    <message>
        <source>24 bit</source>
        <translation>24 Bit</translation>
    </message>
    <message>
        <source>Recording location:</source>
        <translation>Aufnahmeort:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Wählen...</translation>
    </message>
    <message>
        <source>recording location</source>
        <translation>Aufnahmeort</translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation>Editor-Blendkurve:</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>dB Log</source>
        <translation>dB-Log</translation>
    </message>
    <message>
        <source>SIP</source>
        <translation>SIP</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identität</translation>
    </message>
    <message>
        <source>sip user</source>
        <translation>SIP-Benutzer</translation>
    </message>
    <message>
        <source>sip password</source>
        <translation>SIP-Passwort</translation>
    </message>
    <message>
        <source>server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>sip server</source>
        <translation>SIP-Server</translation>
    </message>
    <message>
        <source>displayname</source>
        <translation>Anzeigename</translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation>SIP-Anzeigename</translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation>Weitere Identitäten für eingehende Anrufe</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Benutzer&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Passwort&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation>IPv6 nutzen, wenn verfügbar</translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation>Automatisch annehmen</translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation>RTP-Port</translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation>Framing-Zeitlimit</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 Sekunde</translation>
    </message>
    <message>
        <source>2 seconds</source>
        <translation>2 Sekunden</translation>
    </message>
    <message>
        <source>3 seconds</source>
        <translation>3 Sekunden</translation>
    </message>
    <message>
        <source>4 seconds</source>
        <translation>4 Sekunden</translation>
    </message>
    <message>
        <source>5 seconds</source>
        <translation>5 Sekunden</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Präsenz</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation>Welche Gegenstellen</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>New Server</source>
        <translation>Neuer Server</translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation>Server entfernen</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>ftp url</source>
        <translation>FTP-URL</translation>
    </message>
    <message>
        <source>directory</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation>FTP-Ordner</translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation>FTP-Benutzer</translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation>FTP-Passwort</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>Reporter</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>Ländercode</translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation>FTP-Ländercode</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>Organisation</translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation>FTP-Organisation</translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation>Pelk-URL</translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation>Pelk-Benutzer</translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation>Pelk-Passwort</translation>
    </message>
    <message>
        <source>author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation>Pelk-Autor</translation>
    </message>
    <message>
        <source>id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>pelk id</source>
        <translation>Pelk-ID</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>brimel url</source>
        <translation>Brimel-URL</translation>
    </message>
    <message>
        <source>brimel user</source>
        <translation>Brimel-Benutzer</translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation>Brimel-Passwort</translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation>Brimel-Organisation</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Vorname</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nachname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telefon&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Story</source>
        <translation>Beitrag</translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation>Cloud-Ziel</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>FTP Destination</source>
        <translation>FTP-Ziel</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation>UPNP-Netzwerktools aktivieren</translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation>Zum Einrichten und Testen von Portweiterleitungen.&lt;br&gt;Nicht alle Router unterstützen UPNP standardmäßig; stellen Sie sicher, dass es &lt;b&gt;auch&lt;/b&gt; im Router aktiviert ist, zumindest für diesen Computer.</translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation>Ember+</translation>
    </message>
    <message>
        <source>instance name</source>
        <translation>Instanzname</translation>
    </message>
    <message>
        <source>port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation>Erreichbarkeit testen</translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation>Instanzname als Fenstertitel zeigen</translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation>Instanzname als Gruppen-Tag</translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation>Beim Verschieben am Raster ausrichten</translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation>Max. Spalten</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation>Letzte 5 verbundene</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation>Systemsprache (%1)</translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation>Mikrofon als WAV</translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation>Mischung als WAV</translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation>Rückweg als WAV</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation>Mikrofon und Rückweg als getrennte Kanäle</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation>Mikrofon und Rückweg als getrennte Dateien</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation>Ort für Aufnahmen wählen</translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation>Cloud-Ordner wählen</translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation>Zieldatei für die Sicherung wählen</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Zip-Archiv (*.zip)</translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation>Archivdatei zum Wiederherstellen wählen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Diese Identität wird nicht registriert, solange ihr Benutzername oder Passwort ein &quot;,&quot; enthält. Entfernen Sie das &quot;,&quot;, um sie zu nutzen.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Keine Konfiguration verfügbar</translation>
    </message>
    <message>
        <source>Not yet loaded</source>
        <translation>Noch nicht geladen</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>Virtual</source>
        <translation>Virtuell</translation>
    </message>
    <message>
        <source>System Locale</source>
        <translation>Systemsprache</translation>
    </message>
    <message>
        <source>Last loaded: %1</source>
        <translation>Zuletzt geladen: %1</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Too many redirects</source>
        <translation>Zu viele Weiterleitungen</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Unsichere Weiterleitung</translation>
    </message>
</context>
<context>
    <name>QNativeSocketEngine</name>
    <message>
        <source>Connection reset by peer</source>
        <translation>Verbindung durch Gegenseite zurückgesetzt</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>Beim Rücksetzen wurde die Verbindung getrennt</translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Bei der Übertragung von %1 trat ein Fehler auf - Die Antwort des Servers ist: %2</translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation>Wahlwiederholung in %1 Sekunden...</translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation>Konfiguration erfolgreich heruntergeladen</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Keine Konfiguration verfügbar</translation>
    </message>
</context>
<context>
    <name>SettingsBackup</name>
    <message>
        <source>SET inisettings actpath FIRST</source>
        <translation>Zuerst inisettings actpath SETZEN</translation>
    </message>
    <message>
        <source>Cannot create archive %1</source>
        <translation>Archiv %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Cannot create settings %1</source>
        <translation>Einstellungen %1 können nicht erstellt werden</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>Das Archiv kann nicht geschlossen werden</translation>
    </message>
    <message>
        <source>SET inisettings datapath actpath FIRST</source>
        <translation>Zuerst inisettings datapath actpath SETZEN</translation>
    </message>
    <message>
        <source>The archive holds more than %1 entries. Nothing was restored.</source>
        <translation>Das Archiv enthält mehr als %1 Einträge. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>Not a orva backup archive !</source>
        <translation>Kein Orva-Sicherungsarchiv!</translation>
    </message>
    <message>
        <source>Corrupt zip archive</source>
        <translation>Beschädigtes Zip-Archiv</translation>
    </message>
    <message>
        <source>Cannot restore settings from %1</source>
        <translation>Einstellungen können nicht aus %1 wiederhergestellt werden</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name leads out of the data folder: %1. Nothing was restored.</source>
        <translation>Das Archiv enthält einen Eintrag, dessen Name aus dem Datenordner herausführt: %1. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is not allowed (empty, too long, or leading out of the data folder). Nothing was restored.</source>
        <translation>Das Archiv enthält einen Eintrag mit unzulässigem Namen (leer, zu lang oder aus dem Datenordner herausführend). Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>The archive entry %1 is larger than %2 MiB. Nothing was restored.</source>
        <translation>Der Archiveintrag %1 ist größer als %2 MiB. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>The archive&apos;s entries together are larger than %1 MiB. Nothing was restored.</source>
        <translation>Die Einträge des Archivs sind zusammen größer als %1 MiB. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>The archive holds a symbolic link (%1), which no backup holds. Nothing was restored.</source>
        <translation>Das Archiv enthält einen symbolischen Link (%1), den keine Sicherung enthält. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name contains a control character: %1. Nothing was restored.</source>
        <translation>Das Archiv enthält einen Eintrag, dessen Name ein Steuerzeichen enthält: %1. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is too long for the file system: %1. Nothing was restored.</source>
        <translation>Das Archiv enthält einen Eintrag, dessen Name für das Dateisystem zu lang ist: %1. Es wurde nichts wiederhergestellt.</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup settings to %2</source>
        <translation>Archivfehler %1, Einstellungen können nicht in %2 gesichert werden</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup %2</source>
        <translation>Archivfehler %1, %2 kann nicht gesichert werden</translation>
    </message>
</context>
<context>
    <name>Upload</name>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>BWF-Datei</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>Reporter</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>Organisation</translation>
    </message>
    <message>
        <source>department</source>
        <translation>Abteilung</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Datei wird erstellt: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Die zu übertragende Datei kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird hergestellt...</translation>
    </message>
    <message>
        <source>Uploading: </source>
        <translation>Wird hochgeladen: </translation>
    </message>
    <message>
        <source>Upload ready: </source>
        <translation>Upload fertig: </translation>
    </message>
    <message>
        <source>FTP error: The server stopped answering</source>
        <translation>FTP-Fehler: Der Server antwortet nicht mehr</translation>
    </message>
    <message>
        <source>FTP error: %1</source>
        <translation>FTP-Fehler: %1</translation>
    </message>
    <message>
        <source>FTP error: The server did not take the whole file</source>
        <translation>FTP-Fehler: Der Server hat nicht die ganze Datei angenommen</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>About Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Halvorn</source>
        <translation>Halvorn</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&lt;span&gt;Made with care by &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</source>
        <translation>&lt;span&gt;Mit Sorgfalt gemacht von &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</translation>
    </message>
    <message>
        <source>ORVACAST VK Build %1</source>
        <translation>ORVACAST VK Build %1</translation>
    </message>
    <message>
        <source>ORVACAST Varnok V %1</source>
        <translation>ORVACAST Varnok V %1</translation>
    </message>
</context>
<context>
    <name>addstation</name>
    <message>
        <source>Edit station</source>
        <translation>Gegenstelle bearbeiten</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Legt das zu verwendende Protokoll fest.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;sendet und empfängt einen symmetrischen RTP-Stream mit integrierter Signalisierung.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;sendet und empfängt einen symmetrischen RTP-Stream mit integrierter Signalisierung. Derselbe Stream wird über alle verfügbaren aktiven Netzwerkschnittstellen gesendet. Bei einem 3G-Stick und einer WLAN-Verbindung sendet Orva also 2 Streams. Bricht eine Verbindung ab, empfängt das Studio weiterhin die andere. Zusätzlich sendet Orva Streams über IPv4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;und&lt;/span&gt; IPv6, wenn Netzwerkschnittstelle und Studio dies unterstützen.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP ist ein EBU-Standard, der im Wesentlichen SIP entspricht. Mit N/ACIP und Formaten wie G711 oder G722 können Sie sich mit üblichen VoIP-Geräten verbinden. Oder Sie nutzen andere Codecs wie AAC-HE oder MP2, um sich mit anderen N/ACIP-kompatiblen Codecs zu verbinden.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva kann als Quelle für einen Shoutcast-Internetradiosender dienen, den Sie betreiben.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva kann als Quelle für einen Icecast-Internetradiosender dienen, den Sie betreiben.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation>Stream klonen</translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation>Wahlwiederholung</translation>
    </message>
    <message>
        <source>destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Tragen Sie die Daten des Servers/Codecs ein, mit dem Sie sich verbinden möchten.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT oder URL:PORT, zum Beispiel 192.0.2.10:5004 oder studio.example.com:5004&lt;br/&gt;oder ein SRV-DNS-Eintrag: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;der Name des Codecs, @ und der SIP-Server (URL oder IP-Adresse des SIP-Servers), zum Beispiel studio1@sip.example.com oder studio1@192.0.2.20&lt;br/&gt;oder nur der Name des Codecs, wenn es keinen SIP-Server gibt, zum Beispiel studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast oder Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT oder URL:PORT, zum Beispiel stream.example.com:8000 oder 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>stun</source>
        <translation>STUN</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Geben Sie die Adresse des STUN-Servers als URL oder IP-Adresse ein.&lt;/p&gt;&lt;p&gt;Erscheint nur, wenn Sie N/ACIP als Protokoll wählen.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>user</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Der Benutzer wird bei den Protokollen N/ACIP, Shoutcast oder Icecast verwendet.&lt;/p&gt;&lt;p&gt;Das sind IHRE Anmeldedaten.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Das Passwort wird bei den Protokollen N/ACIP, Shoutcast oder Icecast verwendet.&lt;/p&gt;&lt;p&gt;Das sind IHRE Anmeldedaten.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>mount</source>
        <translation>Mount</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Tragen Sie einen Mount-Namen ein, wenn Sie das Protokoll Shoutcast oder Icecast verwenden.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>answer format</source>
        <translation>Antwortformat</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Wählen Sie das Codec-Format des &lt;span style=&quot; font-weight:600;&quot;&gt;ausgehenden&lt;/span&gt; Streams zum Studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Tragen Sie eine Beschreibung ein, wenn Sie das Protokoll Shoutcast oder Icecast verwenden.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Clear Mode</source>
        <translation>Clear Mode</translation>
    </message>
    <message>
        <source>sample rate</source>
        <translation>Abtastrate</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Legt die Abtastrate des gewählten Codec-Formats fest. Für den &lt;span style=&quot; font-weight:600;&quot;&gt;ausgehenden&lt;/span&gt; Stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Legt die Bitrate des gewählten Codec-Formats fest. Für den &lt;span style=&quot; font-weight:600;&quot;&gt;ausgehenden&lt;/span&gt; Stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Wählen Sie die Anzahl der Audio-Frames, die in 1 Netzwerkpaket gesendet werden. So lässt sich die im Internet übertragene Brutto-Bitrate senken. Bei jeder Option sehen Sie die resultierende Brutto-Bitrate Rb und die Pakete pro Sekunde p/s.&lt;/p&gt;&lt;p&gt;Eine höhere Anzahl verlängert die Pakete und damit auch die Verzögerung ein wenig, aber die niedrigere Paketrate erleichtert dem Netzwerk den Transport der Daten.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation>Jitter-
puffer (ms)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Dies ist der Jitterpuffer, den Orva für den &lt;span style=&quot; font-weight:600;&quot;&gt;Rückweg&lt;/span&gt; verwendet.&lt;/p&gt;&lt;p&gt;Er hat &lt;span style=&quot; font-weight:600;&quot;&gt;keinen&lt;/span&gt; Einfluss auf den ausgehenden Stream zum Studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation>Jitterpuffer</translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation>dynamischer
Jitterpuffer (ms)</translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation>dynamischer Jitter</translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation>Rücksprache (Push to Talk)</translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation>Automatische Aufnahme</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>Bildrate</translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation>Vollbild-
intervall</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation>Port-Erreichbarkeit testen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Force format</source>
        <translation>Format erzwingen</translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation>Wie Anrufer</translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation>Gegenstelle hinzufügen</translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation>Das Feld &quot;%1&quot; ist zu lang: Es können höchstens %2 Bytes gespeichert werden. Bitte kürzen.</translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation>Standard (%1x%2)</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>5.1</source>
        <translation>5.1</translation>
    </message>
    <message>
        <source>7.1</source>
        <translation>7.1</translation>
    </message>
    <message>
        <source>RTP Multicast receiver</source>
        <translation>RTP-Multicast-Empfänger</translation>
    </message>
    <message>
        <source>RTP Multicast source</source>
        <translation>RTP-Multicast-Quelle</translation>
    </message>
</context>
<context>
    <name>asktocall</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Anrufen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>This station&apos;s audio format cannot be sent. Choose another format in the station editor before calling.</source>
        <translation>Das Audioformat dieser Gegenstelle kann nicht gesendet werden. Wählen Sie vor dem Anruf im Editor der Gegenstelle ein anderes Format.</translation>
    </message>
</context>
<context>
    <name>callwarning</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Pickup call</source>
        <translation>Anruf annehmen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Ablehnen</translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation>Audio-Ein-/Ausgabe wählen</translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation>Wasapi-Latenz</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation>Eingang FS = 44100 Hz </translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation>Ausgang FS = 44100 Hz </translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation>ASIO-Gerät</translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation>ASIO-
Systemsteuerung</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Eingabegerät</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 Surround</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 Surround</translation>
    </message>
    <message>
        <source>audio input list</source>
        <translation>Liste der Audioeingänge</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation>Eingangskanal für Mono-Stream:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>R</translation>
    </message>
    <message>
        <source>Left+Right</source>
        <translation>L+R</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Ausgabegerät</translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation>Liste der Audioausgänge</translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation>Ausgangskanal:</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Beide</translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation>Qor-Einstellungen</translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation>Qor-Steuerung</translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation>Qor-Controller-App öffnen</translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation>TAVO-Einstellungen</translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation>TAVO-D-Steuerung</translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation>Tavo-D-Controller-App öffnen</translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation>Mikrofon-Mithörtest</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation>Audiotreibertyp</translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation>Windows-Standard</translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation>Wasapi geteilt</translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation>Wasapi exklusiv</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>entfernt</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>nicht angeschlossen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>output</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation>Audio-%1 (Ihre Auswahl) ist %2:
%3</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>LFE</source>
        <translation>LFE</translation>
    </message>
    <message>
        <source>SL</source>
        <translation>SL</translation>
    </message>
    <message>
        <source>SR</source>
        <translation>SR</translation>
    </message>
    <message>
        <source>SLs</source>
        <translation>SLs</translation>
    </message>
    <message>
        <source>SRs</source>
        <translation>SRs</translation>
    </message>
    <message>
        <source>SLr</source>
        <translation>SLr</translation>
    </message>
    <message>
        <source>SRr</source>
        <translation>SRr</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation>! Eingang FS = %1 Hz</translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation>! Ausgang FS = %1 Hz</translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation>Abtastraten ungleich</translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation>Im Modus Wasapi geteilt müssen die Abtastraten von Eingang und Ausgang gleich sein!</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Systemstandard</translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation>Gegenstelle wählen</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>löschen</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sortieren</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>leeren</translation>
    </message>
    <message>
        <source>station list</source>
        <translation>Liste der Gegenstellen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>Zuletzt benutzt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation>Telefonbuch</translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation>Keine vollständige Antwort innerhalb von %1 s.</translation>
    </message>
    <message>
        <source>The server sent no data of the answer for %1 s.</source>
        <translation>Der Server hat %1 s lang keine Daten der Antwort gesendet.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>Die Antwort ist größer als %1 MiB.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Download-Fehler</translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation>Es wird bereits ein anderes Telefonbuch geladen. Bitte erneut versuchen, wenn es angekommen ist.</translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation>Falsche Telefonbuch-URL</translation>
    </message>
    <message>
        <source>Open error</source>
        <translation>Fehler beim Öffnen</translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation>Telefonbuch-URL</translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation>Der Download von %1 wurde beendet. %2</translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation>Der Server hat umgeleitet, ohne ein Ziel zu nennen.</translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation>Der Server hat auf eine &quot;%1&quot;-Adresse umgeleitet, die nicht geladen wird.</translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation>Der Server hat auf eine ungültige Adresse umgeleitet.</translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation>Der Server hat von https auf unverschlüsseltes http umgeleitet; dem wird nicht gefolgt.</translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation>Der Server hat mehr als %1-mal umgeleitet.</translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation>Fehler im Dateinamen</translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation>Das lokale Telefonbuch kann nicht überschrieben werden.
Bitte benennen Sie es auf Ihrem Webserver um.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation>Das angekommene Telefonbuch %1 enthält keine Gegenstelle, die dieses Programm lesen kann. Das gespeicherte Telefonbuch bleibt unverändert.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation>Das angekommene Telefonbuch %1 enthält keine Gegenstelle, die dieses Programm lesen kann. Es wurde nichts hinzugefügt.</translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation>Das Telefonbuch %1 wurde nicht hinzugefügt: Die Liste der Telefonbücher ist voll.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation>Die Telefonbuchdatei %1 enthält mehr Gegenstellen, als das Programm verwaltet; Änderungen werden daher nicht in sie geschrieben.</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation>Die Telefonbuchdatei %1 konnte nicht geschrieben werden (%2). Sie behält ihren bisherigen Inhalt.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation>Die Telefonbuchdatei %1 enthält keine Gegenstelle, die dieses Programm lesen kann, und konnte nicht unter einem anderen Namen aufbewahrt werden.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation>Die Telefonbuchdatei %1 enthält keine Gegenstelle, die dieses Programm lesen kann. Sie wurde als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation>Die Datei %1 konnte nicht gelesen werden (%2).</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation>Die Telefonbuchdatei %1 konnte nicht geschrieben werden (%2).</translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation>Aus %1 wurde kein Telefonbuch hinzugefügt: Es enthält keine Gegenstelle, die dieses Programm liest, oder die Liste der Telefonbücher ist voll.</translation>
    </message>
    <message>
        <source>Web links</source>
        <translation>Weblinks</translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation>Codec nicht unterstützt</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation>Gegenstelle löschen</translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation>&quot;%1&quot; wird entfernt.
Sind Sie sicher?</translation>
    </message>
    <message>
        <source>true</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>false</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>keine Datei</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>größer als %1 Bytes</translation>
    </message>
    <message>
        <source>short write</source>
        <translation>unvollständig geschrieben</translation>
    </message>
    <message>
        <source>the scrambler refused the text</source>
        <translation>die Verschlüsselung hat den Text abgelehnt</translation>
    </message>
    <message>
        <source>Can not load phonebook
%1</source>
        <translation>Telefonbuch kann nicht geladen werden
%1</translation>
    </message>
    <message>
        <source>Check SSL libs
Support SSL:  %1
Lib Version: %2
Lib Build Version: %3</source>
        <translation>SSL-Bibliotheken prüfen
SSL unterstützt:  %1
Bibliotheksversion: %2
Bibliotheksversion beim Bau: %3</translation>
    </message>
</context>
<context>
    <name>fileview</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>%1 cannot be renamed to %2: %3</source>
        <translation>%1 kann nicht in %2 umbenannt werden: %3</translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation>PIN-Code der Gegenstelle</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Gegenstelle</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>PIN-Code</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>swupdate</name>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>A newer version of Orvacast is available: 1.1.7
Do you want to quit Orvacast and download this latest version ?
After downloading you can install Orvacast over the old one.
Version history:</source>
        <translation>Eine neuere Version von Orvacast ist verfügbar: 1.1.7
Möchten Sie Orvacast beenden und diese neueste Version herunterladen?
Nach dem Download können Sie Orvacast über die alte Version installieren.
Versionsverlauf:</translation>
    </message>
    <message>
        <source>history list</source>
        <translation>Versionsverlauf</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation>Eine neuere Version von %1 ist verfügbar: %2
%3
Versionsverlauf seit Ihrer Version %4:</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation>Eine neuere Version von %1 ist verfügbar: %2
Versionsverlauf seit Ihrer Version %3:</translation>
    </message>
    <message>
        <source>No browser could open the address
%1
Please open it yourself.</source>
        <translation>Kein Browser konnte die Adresse öffnen
%1
Bitte öffnen Sie sie selbst.</translation>
    </message>
</context>
<context>
    <name>uploadAFT</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;File name&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Dateiname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>RA-Zieltabelle</source>
        <translation>RA-Zieltabelle</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Beitragstyp&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Beitragstyp&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Themenkennung&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Themenkennung&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Titel&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Titel&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Quelle&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Quelle&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aufnahmeort&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Aufnahmeort&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Informat&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Informat&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Ressort</source>
        <translation>Ressort</translation>
    </message>
    <message>
        <source>Bearbeiter</source>
        <translation>Bearbeiter</translation>
    </message>
    <message>
        <source>Rechteinhaber</source>
        <translation>Rechteinhaber</translation>
    </message>
    <message>
        <source>Kommentar</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>BWF-Datei</translation>
    </message>
    <message>
        <source>VSat</source>
        <translation>VSat</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Audiocodec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Replicatorziele</source>
        <translation>Replicatorziele</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Verlauf wird geladen...</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Datei geladen</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Datei wird erstellt: </translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Die zu übertragende Datei kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Anmeldung nicht möglich</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird aufgebaut</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>Transaktions-ID nicht erhalten</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Fehler beim Hochladen:%1, Status:%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>Upload wird registriert</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Fehler beim Registrieren des Uploads</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Fertig !</translation>
    </message>
    <message>
        <source>SSL certificate error:
%1</source>
        <translation>SSL-Zertifikatsfehler:
%1</translation>
    </message>
</context>
<context>
    <name>uploadDIRA</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Box</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Bemerkungen</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>BWF</source>
        <translation>BWF</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>BWF-Datei</translation>
    </message>
    <message>
        <source>Destinations</source>
        <translation>Ziele</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Verlauf wird geladen...</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Datei wird erstellt: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Die zu übertragende Datei kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Creating box...</source>
        <translation>Box wird angelegt...</translation>
    </message>
    <message>
        <source>Send file metadata...</source>
        <translation>Dateimetadaten werden gesendet...</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird aufgebaut</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <source>Finishing upload...</source>
        <translation>Upload wird abgeschlossen...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Fehler beim Hochladen:%1, Status:%2</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Anmeldung nicht möglich</translation>
    </message>
    <message>
        <source>Error at getting destinations:%1, status:%2</source>
        <translation>Fehler beim Laden der Ziele:%1, Status:%2</translation>
    </message>
    <message>
        <source>Error at history:%1, status:%2</source>
        <translation>Fehler beim Verlauf:%1, Status:%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Fehler beim Anlegen der Box</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Fehler beim Senden der Dateimetadaten</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Fehler beim Hochladen</translation>
    </message>
    <message>
        <source>Error at finishing box</source>
        <translation>Fehler beim Abschließen der Box</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Fertig !</translation>
    </message>
</context>
<context>
    <name>uploadFT</name>
    <message>
        <source>File Transfer</source>
        <translation>Dateiübertragung</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Metadaten</source>
        <translation>Metadaten</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Audiocodec</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Given name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Vorname&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Nachname</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Ziele</translation>
    </message>
    <message>
        <source>Request targets...</source>
        <translation>Ziele abfragen...</translation>
    </message>
    <message>
        <source>Files to Transfer</source>
        <translation>Zu übertragende Dateien</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Datum / Uhrzeit</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Verlauf löschen</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Disable SSL only for this Transmission</source>
        <translation>SSL nur für diese Übertragung abschalten</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Try Resend</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Resend</source>
        <translation>Erneut senden</translation>
    </message>
    <message>
        <source>%1 GB used / %2 GB remaining</source>
        <translation>%1 GB belegt / %2 GB frei</translation>
    </message>
    <message>
        <source>File added</source>
        <translation>Datei hinzugefügt</translation>
    </message>
    <message>
        <source>Error: %1 is not a regular file</source>
        <translation>Fehler: %1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>Error: File %1 is empty</source>
        <translation>Fehler: Datei %1 ist leer</translation>
    </message>
    <message>
        <source>Error: transmission of executable not supported</source>
        <translation>Fehler: Programme können nicht übertragen werden</translation>
    </message>
    <message>
        <source>Please complete required (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) fields</source>
        <translation>Bitte die Pflichtfelder (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) ausfüllen</translation>
    </message>
    <message>
        <source>Error: Trying again in %1 seconds</source>
        <translation>Fehler: Neuer Versuch in %1 Sekunden</translation>
    </message>
    <message>
        <source>Transfer stopped by user</source>
        <translation>Übertragung vom Benutzer angehalten</translation>
    </message>
    <message>
        <source>Story Cancelled</source>
        <translation>Beitrag abgebrochen</translation>
    </message>
    <message>
        <source>Select Audio to Add</source>
        <translation>Audio zum Hinzufügen wählen</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)</source>
        <translation>Audiodateien (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select Video to Add</source>
        <translation>Video zum Hinzufügen wählen</translation>
    </message>
    <message>
        <source>Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)</source>
        <translation>Videodateien (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select Image to Add</source>
        <translation>Bild zum Hinzufügen wählen</translation>
    </message>
    <message>
        <source>Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)</source>
        <translation>Bilddateien (*.png *.gif *.jpg *.bmp *.tiff);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select Text File to Add</source>
        <translation>Textdatei zum Hinzufügen wählen</translation>
    </message>
    <message>
        <source>Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)</source>
        <translation>Textdateien (*.txt *.doc *.docx *.odt *.pdf);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select File to Add</source>
        <translation>Datei zum Hinzufügen wählen</translation>
    </message>
    <message>
        <source>Any (*.*)</source>
        <translation>Alle (*.*)</translation>
    </message>
    <message>
        <source>Meta data retrieved from story %1</source>
        <translation>Metadaten aus Beitrag %1 übernommen</translation>
    </message>
    <message>
        <source>Error at upload request, Server replied: %1</source>
        <translation>Fehler bei der Upload-Anfrage, Antwort des Servers: %1</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Ungültige Antwort</translation>
    </message>
    <message>
        <source>Ready, Story sent successfully</source>
        <translation>Fertig, Beitrag erfolgreich gesendet</translation>
    </message>
    <message>
        <source>Error at upload, Server replied: %1</source>
        <translation>Fehler beim Upload, Antwort des Servers: %1</translation>
    </message>
    <message>
        <source>Error at LRA list request, Server replied: %1</source>
        <translation>Fehler beim Abruf der LRA-Liste, Antwort des Servers: %1</translation>
    </message>
    <message>
        <source>LRA list empty response</source>
        <translation>LRA-Liste: leere Antwort</translation>
    </message>
    <message>
        <source>LRA list read error</source>
        <translation>LRA-Liste: Lesefehler</translation>
    </message>
    <message>
        <source>SSL certificate Error</source>
        <translation>SSL-Zertifikatsfehler</translation>
    </message>
    <message>
        <source>Transferred Files</source>
        <translation>Übertragene Dateien</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
%1</source>
        <translation>Anruf von:
%1</translation>
    </message>
</context>
</TS>
