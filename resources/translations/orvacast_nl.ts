<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>BoundedNetworkManager</name>
    <message>
        <source>The server sent no complete answer head within %1 s.</source>
        <translation>De server heeft binnen %1 s geen volledige antwoordkop verzonden.</translation>
    </message>
    <message>
        <source>The data to send ended before its announced length.</source>
        <translation>De te verzenden gegevens eindigden vóór hun aangekondigde lengte.</translation>
    </message>
    <message>
        <source>The head of the server&apos;s answer is larger than %1 KiB.</source>
        <translation>De kop van het antwoord van de server is groter dan %1 KiB.</translation>
    </message>
    <message>
        <source>The server sent its answer in a transfer coding this program does not read: %1.</source>
        <translation>De server heeft zijn antwoord verzonden in een overdrachtscodering die dit programma niet leest: %1.</translation>
    </message>
</context>
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation>Audiofout</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Ingang: %2&lt;br&gt;Uitgang: %3</translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation>Kan audio-in-/uitvoer niet starten.
Controleer de samplerate of de verbindingen.
Ingang: %1
Uitgang: %2</translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation>Geen serveradres ingevuld.
Vul de URL of het IP-adres in bij het serverveld.</translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation>Geen vrije server gevonden
Later opnieuw proberen?</translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation>Kan niet deelnemen aan multicastgroep </translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation>Kan geen lokale poort openen</translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation>U kunt uzelf niet bellen</translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation>Geen codecformaat ingesteld.
Het staat op &quot;Volg beller&quot;</translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation>Microfoon uit</translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Niet-ondersteunde instellingen.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation>Fout in de metadata.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Onvoldoende geheugen.</translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation>Verkeerde parameter in de serverinstellingen.</translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation>Codec bezet.</translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation>Codec geweigerd.</translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation>Kan niet registreren bij de SIP-server.
Gebruikersnaam of wachtwoord onjuist?</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Geen antwoord.</translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation>de server neemt de stream niet meer aan</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>de server heeft de verbinding gesloten</translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation>De stream naar %1 is beëindigd: %2.
Foutnr.:%3</translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation>De ontvangen stream kan niet worden gedecodeerd</translation>
    </message>
    <message>
        <source>no size info</source>
        <translation>geen grootte bekend</translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation>Mono/stereo gemengd</translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation>De afspeellijst bevat mono- en stereobestanden. Wilt u renderen naar een mono- of een stereobestand?</translation>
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
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation>Schijfruimte heeft de ondergrens van %1 min bereikt</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Waarschuwing</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Opname</translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation>Opnamen worden gemaakt met 16, 24 of 32 bits per sample, niet %1: kies een van deze in de opties.</translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation>De opname kon niet starten: %1 (%2)</translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation>Het ontvangen signaal wordt niet opgenomen: %1 (%2)</translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation>Delen van de opname konden niet naar %1 worden geschreven (de schijf is mogelijk vol).</translation>
    </message>
    <message>
        <source>unsupported recording format</source>
        <translation>niet-ondersteund opnameformaat</translation>
    </message>
    <message>
        <source>the recording file could not be created</source>
        <translation>het opnamebestand kon niet worden aangemaakt</translation>
    </message>
    <message>
        <source>the recording file could not be written</source>
        <translation>het opnamebestand kon niet worden geschreven</translation>
    </message>
    <message>
        <source>unknown recording error</source>
        <translation>onbekende opnamefout</translation>
    </message>
    <message>
        <source>Another program holds port %1, which the call&apos;s audio needs: the call was ended.</source>
        <translation>Een ander programma bezet poort %1, die de audio van de oproep nodig heeft: de oproep is beëindigd.</translation>
    </message>
    <message>
        <source>Can not find server: %1</source>
        <translation>Kan server niet vinden: %1</translation>
    </message>
    <message>
        <source>Can not open port %1 for listening</source>
        <translation>Kan poort %1 niet openen om te luisteren</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: %1
Error nr:%2</source>
        <translation>Het antwoord van de server is te groot: %1
Foutnr.:%2</translation>
    </message>
    <message>
        <source>Can not logon to: %1
Error nr:%2</source>
        <translation>Kan niet aanmelden bij: %1
Foutnr.:%2</translation>
    </message>
    <message>
        <source>Connect error: %1</source>
        <translation>Verbindingsfout: %1</translation>
    </message>
    <message>
        <source>No response from server: %1</source>
        <translation>Geen reactie van server: %1</translation>
    </message>
    <message>
        <source>Remaining: %1h:%2m</source>
        <translation>Resterend: %1h:%2m</translation>
    </message>
    <message>
        <source>Disk space only %1m remains</source>
        <translation>Schijfruimte nog maar %1 min resterend</translation>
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
        <translation>Projectnaam</translation>
    </message>
    <message>
        <source>name</source>
        <translation>naam</translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation>Automatisch begin</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation>Automatisch einde</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
</context>
<context>
    <name>ChooseURL</name>
    <message>
        <source>Add phonebook from a URL</source>
        <translation>Telefoonboek toevoegen van een URL</translation>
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
        <translation>Annuleren</translation>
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
        <translation>Klaar</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Bladeren</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Hernoemen</translation>
    </message>
    <message>
        <source>Create playlist</source>
        <translation>Afspeellijst maken</translation>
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
        <translation>Delen</translation>
    </message>
    <message>
        <source>Render...</source>
        <translation>Renderen...</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>verwijderen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Bestand</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bewerken</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Publiceren</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>bestandenlijst</translation>
    </message>
    <message>
        <source>zoom less</source>
        <translation>uitzoomen</translation>
    </message>
    <message>
        <source>zoom more</source>
        <translation>inzoomen</translation>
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
        <translation>begin instellen</translation>
    </message>
    <message>
        <source>kick back</source>
        <translation>stapje terug</translation>
    </message>
    <message>
        <source>kick forward</source>
        <translation>stapje vooruit</translation>
    </message>
    <message>
        <source>set end</source>
        <translation>einde instellen</translation>
    </message>
    <message>
        <source>previous</source>
        <translation>vorige</translation>
    </message>
    <message>
        <source>rewind</source>
        <translation>terugspoelen</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stoppen</translation>
    </message>
    <message>
        <source>play</source>
        <translation>afspelen</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>vooruitspoelen</translation>
    </message>
    <message>
        <source>next</source>
        <translation>volgende</translation>
    </message>
    <message>
        <source>The program&apos;s data folder is not set: editing is off.</source>
        <translation>De gegevensmap van het programma is niet ingesteld: bewerken staat uit.</translation>
    </message>
    <message>
        <source>The work folder %1 is a symbolic link: editing is off.</source>
        <translation>De werkmap %1 is een symbolische koppeling: bewerken staat uit.</translation>
    </message>
    <message>
        <source>The work folder %1 is not a folder: editing is off.</source>
        <translation>De werkmap %1 is geen map: bewerken staat uit.</translation>
    </message>
    <message>
        <source>Open ...</source>
        <translation>Openen ...</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Bestand toevoegen</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Bestand verwijderen</translation>
    </message>
    <message>
        <source>Fade In</source>
        <translation>Infaden</translation>
    </message>
    <message>
        <source>Fade Out</source>
        <translation>Uitfaden</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Knippen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopiëren</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Invoegen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Bijsnijden</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Terugzetten</translation>
    </message>
    <message>
        <source>to original file</source>
        <translation>naar het oorspronkelijke bestand</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Renderen</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>Audio editor</source>
        <translation>Audio-editor</translation>
    </message>
    <message>
        <source>The path of %1 is too long to be edited.</source>
        <translation>Het pad van %1 is te lang om te bewerken.</translation>
    </message>
    <message>
        <source>The playlist %1 could not be saved: %2</source>
        <translation>De afspeellijst %1 kon niet worden opgeslagen: %2</translation>
    </message>
    <message>
        <source>These files cannot be put in a playlist, their paths are too long:
%1</source>
        <translation>Deze bestanden kunnen niet in een afspeellijst worden opgenomen, hun paden zijn te lang:
%1</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>De afspeellijst %1 kan niet worden gelezen: %2</translation>
    </message>
    <message>
        <source>Rename the playlist item</source>
        <translation>Het item van de afspeellijst hernoemen</translation>
    </message>
    <message>
        <source>Rename the file</source>
        <translation>Het bestand hernoemen</translation>
    </message>
    <message>
        <source>These playlists could not be changed to the new name:
%1</source>
        <translation>Deze afspeellijsten konden niet naar de nieuwe naam worden gewijzigd:
%1</translation>
    </message>
    <message>
        <source>%1 cannot be deleted.</source>
        <translation>%1 kan niet worden verwijderd.</translation>
    </message>
    <message>
        <source>This file is referred to by 1 other file.
Delete both files ?</source>
        <translation>Naar dit bestand verwijst 1 ander bestand.
Beide bestanden verwijderen ?</translation>
    </message>
    <message>
        <source>This file is referred to by %1 other files.
Delete all files ?</source>
        <translation>Naar dit bestand verwijzen %1 andere bestanden.
Alle bestanden verwijderen ?</translation>
    </message>
    <message>
        <source>File referral</source>
        <translation>Bestandsverwijzing</translation>
    </message>
    <message>
        <source>Create a new playlist starting with %1</source>
        <translation>Een nieuwe afspeellijst maken die begint met %1</translation>
    </message>
    <message>
        <source>The path of %1 is too long for a playlist.</source>
        <translation>Het pad van %1 is te lang voor een afspeellijst.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Bestand bestaat</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>In plaats daarvan %1 gebruiken ?</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be created: %2</source>
        <translation>De afspeellijst %1 kan niet worden gemaakt: %2</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be written: %2</source>
        <translation>De afspeellijst %1 kan niet worden geschreven: %2</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>het bestand %1 kan niet worden gelezen</translation>
    </message>
    <message>
        <source>the result is too long for a WAV file</source>
        <translation>het resultaat is te lang voor een WAV-bestand</translation>
    </message>
    <message>
        <source>there is nothing to render</source>
        <translation>er is niets te renderen</translation>
    </message>
    <message>
        <source>the file cannot be created (%1)</source>
        <translation>het bestand kan niet worden gemaakt (%1)</translation>
    </message>
    <message>
        <source>not everything could be written (is the disk full?)</source>
        <translation>niet alles kon worden geschreven (is de schijf vol?)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bewerken</translation>
    </message>
    <message>
        <source>not changed, %1</source>
        <translation>niet gewijzigd, %1</translation>
    </message>
    <message>
        <source>not changed, no undo copy could be made</source>
        <translation>niet gewijzigd, er kon geen kopie voor ongedaan maken worden gemaakt</translation>
    </message>
    <message>
        <source>not changed, the edited file could not replace it</source>
        <translation>niet gewijzigd, het bewerkte bestand kon het niet vervangen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopiëren</translation>
    </message>
    <message>
        <source>not changed, the copy could not replace it</source>
        <translation>niet gewijzigd, de kopie kon het niet vervangen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Ongedaan maken</translation>
    </message>
    <message>
        <source>not changed, no redo copy could be made</source>
        <translation>niet gewijzigd, er kon geen kopie voor opnieuw worden gemaakt</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Opnieuw</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Terugzetten</translation>
    </message>
    <message>
        <source>not changed, the original copy could not replace it</source>
        <translation>niet gewijzigd, de kopie van het origineel kon het niet vervangen</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Ongedaan maken (%1)</translation>
    </message>
    <message>
        <source>Redo (%1)</source>
        <translation>Opnieuw (%1)</translation>
    </message>
    <message>
        <source>Save the whole playlist to a new uncompressed wave file.</source>
        <translation>De hele afspeellijst opslaan in een nieuw ongecomprimeerd WAV-bestand.</translation>
    </message>
    <message>
        <source>Save the selected area to a new uncompressed wave file.</source>
        <translation>Het geselecteerde gebied opslaan in een nieuw ongecomprimeerd WAV-bestand.</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Renderen</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Bestand bestaat</translation>
    </message>
    <message>
        <source>the file could not be read or its chunks are damaged</source>
        <translation>het bestand kon niet worden gelezen of de chunks zijn beschadigd</translation>
    </message>
    <message>
        <source>sample rate outside 8000 to 192000 Hz</source>
        <translation>samplefrequentie buiten 8000 tot 192000 Hz</translation>
    </message>
    <message>
        <source>unsupported sample size</source>
        <translation>niet-ondersteunde samplegrootte</translation>
    </message>
    <message>
        <source>no audio data</source>
        <translation>geen audiogegevens</translation>
    </message>
    <message>
        <source>the audio data is longer than the file</source>
        <translation>de audiogegevens zijn langer dan het bestand</translation>
    </message>
    <message>
        <source>unsupported number of channels</source>
        <translation>niet-ondersteund aantal kanalen</translation>
    </message>
    <message>
        <source>the file path is too long</source>
        <translation>het bestandspad is te lang</translation>
    </message>
    <message>
        <source>the rendering is too long for one file</source>
        <translation>de rendering is te lang voor één bestand</translation>
    </message>
    <message>
        <source>the encoder could not be set up</source>
        <translation>de encoder kon niet worden ingesteld</translation>
    </message>
    <message>
        <source>unsupported audio format</source>
        <translation>niet-ondersteund audioformaat</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>In plaats daarvan %1 gebruiken?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
    <message>
        <source>File was not in List</source>
        <translation>Bestand stond niet in de lijst</translation>
    </message>
    <message>
        <source>Invalid json filename</source>
        <translation>Ongeldige JSON-bestandsnaam</translation>
    </message>
    <message>
        <source>Could not create sornft directory</source>
        <translation>Kan map sornft niet aanmaken</translation>
    </message>
    <message>
        <source>The story file cannot be read</source>
        <translation>Het reportagebestand kan niet worden gelezen</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Verkeerde modelversie</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>Kan de reportage niet archiveren</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>Kan de reportage niet terughalen</translation>
    </message>
    <message>
        <source>Error: History cannot be cleared</source>
        <translation>Fout: geschiedenis kan niet worden gewist</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Geannuleerd</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Verzonden</translation>
    </message>
    <message>
        <source>! Read Error</source>
        <translation>! Leesfout</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>De server voor reportages (Upload/FT/Host) is niet ingesteld of niet bruikbaar</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Ongeldig antwoord</translation>
    </message>
    <message>
        <source>Sending: %1</source>
        <translation>Verzenden: %1</translation>
    </message>
    <message>
        <source>Sending: MetaData</source>
        <translation>Verzenden: metadata</translation>
    </message>
    <message>
        <source>Ready, Files Send Successfully</source>
        <translation>Klaar, bestanden verzonden</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Fout: %1</translation>
    </message>
</context>
<context>
    <name>FtFileEntry</name>
    <message>
        <source>File cannot be read</source>
        <translation>Bestand kan niet worden gelezen</translation>
    </message>
    <message>
        <source>Creating File: </source>
        <translation>Bestand aanmaken: </translation>
    </message>
    <message>
        <source>Cannot create file for uploading</source>
        <translation>Kan bestand voor uploaden niet aanmaken</translation>
    </message>
    <message>
        <source>Invalid file locator or token: %1</source>
        <translation>Ongeldige bestandsnaam op de server of ongeldig token: %1</translation>
    </message>
    <message>
        <source>Cannot read File: %1</source>
        <translation>Kan bestand niet lezen: %1</translation>
    </message>
    <message>
        <source>The file has changed since it was added: %1</source>
        <translation>Het bestand is gewijzigd sinds het werd toegevoegd: %1</translation>
    </message>
    <message>
        <source>Read Error %1</source>
        <translation>Leesfout %1</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>De server voor reportages (Upload/FT/Host) is niet ingesteld of niet bruikbaar</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation>Knopbeveiliging</translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation>Hiermee stopt de livestream.

Verbreken?</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Bestand niet gevonden</translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation>Niet-ondersteunde samplerate.</translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation>Alleen 16-, 24- of 32-bits bestanden toegestaan.</translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation>Bestandsfout %1</translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation>Niet-ondersteund dataformaat %1</translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation>Minstens één bestand heeft %1</translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation>Bestaat een verwezen bestand misschien niet?</translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation>Kan afspeellijst niet laden</translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation>Kan bestand niet laden</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Afspelen van... druk hier</translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation>Audio verbroken</translation>
    </message>
    <message>
        <source>The audio input device%1 was lost.</source>
        <translation>Het audio-invoerapparaat%1 is weggevallen.</translation>
    </message>
    <message>
        <source>The audio output device%1 was lost.</source>
        <translation>Het audio-uitvoerapparaat%1 is weggevallen.</translation>
    </message>
    <message>
        <source>The audio device%1 was lost.</source>
        <translation>Het audioapparaat%1 is weggevallen.</translation>
    </message>
    <message>
        <source>The audio input device%1 and the audio output device%2 were lost.</source>
        <translation>Het audio-invoerapparaat%1 en het audio-uitvoerapparaat%2 zijn weggevallen.</translation>
    </message>
    <message>
        <source>The connection has been ended.</source>
        <translation>De verbinding is beëindigd.</translation>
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
        <translation>Koptelefoonniveau</translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation>Koptelefoon dempen/aan</translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation>Koptelefoon dempen aan</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation>Microfoonniveau</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Microfoonniveau</translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation>Cue aan/uit</translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation>Cue aan uit</translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation>-20dB</translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation>UIT

IN</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Station kiezen...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation>Station kiezen</translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation>Druk &amp; knop</translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation>Gasten uitnodigen via e-mail</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Opnamebestand kiezen...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation>Opnamebestand kiezen</translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation>Opnemen naar... druk hier</translation>
    </message>
    <message>
        <source>50:00</source>
        <translation>50:00</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Bestand openen om af te spelen...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation>Bestand openen om af te spelen</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Afspelen van... druk hier</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Opnemen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Afspelen</translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation>Microfoon aan/zenden</translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation>Microfoon aan en zenden</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Talk Back</source>
        <translation>Talkback</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Dail Pad</source>
        <translation>Kiestoetsen</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation>Bel dempen</translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation>Koptelefoonniveau
%1 dB</translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation>Microfoonniveau
-∞ dB</translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation>Microfoonniveau
%1 dB</translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation>Microfoon dempen aan/uit</translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation>Geen audio-engine</translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation>Zendwaarschuwing</translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation>Er is geen codecbestemming ingesteld.
Wachten op een oproep...</translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation>Microfoonfout</translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation>Pincode onjuist</translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation>Verbindingsfout</translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation>Alle ondersteunde bestanden (*.wav *.bwf *.opl);;Audiobestanden (*.wav *.bwf);;Afspeellijst (*.opl)</translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation>Kies een naam voor uw nieuwe opnamen.</translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation>Verkeerde gebruikersnaam of wachtwoord.</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Geen antwoord</translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation>Oproep geweigerd door SIP-server.
Bent u misschien niet geregistreerd?</translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation>Ongeldig antwoord ontvangen.</translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation>SIP-server onbereikbaar.</translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation>Time-out.
Geen ingangsstream meer.</translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation>! Geen audioklok van de audio-ingang !&lt;br&gt;Controleer de digitale ingang</translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation>SIP registreren..</translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation>SIP-server onbekend,</translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation>Kan niet registreren.
Gebruikersnaam of wachtwoord onjuist?</translation>
    </message>
    <message>
        <source>Incoming call from: %1</source>
        <translation>Inkomende oproep van: %1</translation>
    </message>
    <message>
        <source>Can not connect to:
%1</source>
        <translation>Kan niet verbinden met:
%1</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is not online.</source>
        <translation>Geprobeerd te bellen naar %1
Maar die gebruiker is niet online.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user cancelled the call.</source>
        <translation>Geprobeerd te bellen naar %1
Maar die gebruiker heeft de oproep geannuleerd.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is busy.</source>
        <translation>Geprobeerd te bellen naar %1
Maar die gebruiker is in gesprek.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user refused the requested format.</source>
        <translation>Geprobeerd te bellen naar %1
Maar die gebruiker heeft het gevraagde formaat geweigerd.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user does not seem to exist.</source>
        <translation>Geprobeerd te bellen naar %1
Maar die gebruiker lijkt niet te bestaan.</translation>
    </message>
    <message>
        <source>Audio lost before sending: %1 s</source>
        <translation>Audio verloren vóór verzending: %1 s</translation>
    </message>
    <message>
        <source>Audio sent %1 s after capture</source>
        <translation>Audio %1 s na opname verzonden</translation>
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
        <translation>Bestand</translation>
    </message>
    <message>
        <source>Add Phonebook</source>
        <translation>Telefoonboek toevoegen</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Extra</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Aanwezigheid</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Bestand openen om af te spelen...</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Opnamebestand kiezen...</translation>
    </message>
    <message>
        <source>From a file</source>
        <translation>Uit een bestand</translation>
    </message>
    <message>
        <source>From a URL</source>
        <translation>Van een URL</translation>
    </message>
    <message>
        <source>Add Station...</source>
        <translation>Station toevoegen...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Afsluiten</translation>
    </message>
    <message>
        <source>Sound file Player</source>
        <translation>Geluidsbestandspeler</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Audio-editor</translation>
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
        <translation>Bestandsoverdracht</translation>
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
        <translation>REPORTAGE</translation>
    </message>
    <message>
        <source>Story transfer</source>
        <translation>Reportageoverdracht</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Station kiezen...</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Audio-in-/uitvoer kiezen...</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Select video ...</source>
        <translation>Video kiezen ...</translation>
    </message>
    <message>
        <source>Select video</source>
        <translation>Video kiezen</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Opties...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Over</translation>
    </message>
    <message>
        <source>available</source>
        <translation>beschikbaar</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>bezet</translation>
    </message>
    <message>
        <source>away</source>
        <translation>afwezig</translation>
    </message>
    <message>
        <source>on the phone</source>
        <translation>aan de telefoon</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>Invite guest...</source>
        <translation>Gast uitnodigen...</translation>
    </message>
    <message>
        <source>Invite guest via email</source>
        <translation>Gast uitnodigen via e-mail</translation>
    </message>
    <message>
        <source>Mixing console...</source>
        <translation>Mengpaneel...</translation>
    </message>
    <message>
        <source>Open Mixing console</source>
        <translation>Mengpaneel openen</translation>
    </message>
    <message>
        <source>Manage ...</source>
        <translation>Beheren ...</translation>
    </message>
    <message>
        <source>Open Vesko Manager </source>
        <translation>Vesko Manager openen </translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Antwoordapparaat</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Logboek</translation>
    </message>
    <message>
        <source>Guest list</source>
        <translation>Gastenlijst</translation>
    </message>
    <message>
        <source>PelkMailbox</source>
        <translation>PelkMailbox</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Telefoonboek uit een bestand toevoegen</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation>CSV-bestanden (*.csv)</translation>
    </message>
    <message>
        <source>Load PhoneBook</source>
        <translation>Telefoonboek laden</translation>
    </message>
    <message>
        <source>Phone book loaded succesfully</source>
        <translation>Telefoonboek geladen</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>Due to current system policies,&lt;br&gt;a recording can not be created at this location:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Please choose a different recording location in Options</source>
        <translation>Door het huidige systeembeleid&lt;br&gt;kan op deze locatie geen opname worden gemaakt:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Kies een andere opnamelocatie in Opties</translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation>Back-up van gegevens klaar</translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation>Alle gegevens opgeslagen in:
%1</translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation>Fout bij back-up van gegevens</translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation>Gegevens herstellen</translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation>Weet u zeker dat u alle gegevens wilt herstellen uit:
%1</translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation>Fout bij herstellen van gegevens</translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation>Gegevens hersteld</translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation>Alle gegevens hersteld

Het programma moet opnieuw starten</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Bestand laden</translation>
    </message>
    <message>
        <source>This type of file is not supported</source>
        <translation>Dit bestandstype wordt niet ondersteund</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Taal</translation>
    </message>
    <message>
        <source>Cannot find %1 Translation Resource</source>
        <translation>Vertaling voor %1 niet gevonden</translation>
    </message>
    <message>
        <source>Added to station list:
%1</source>
        <translation>Toegevoegd aan de stationslijst:
%1</translation>
    </message>
    <message>
        <source>Load as Phonebook: %1</source>
        <translation>Laden als telefoonboek: %1</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation>Microfoon</translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation>Naam van de huidige preset</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation>Monitorniveau in dB</translation>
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
        <translation>CUE  NIVEAU</translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation>STEREO</translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation>Stereo- of mono-ingang</translation>
    </message>
    <message>
        <source>CUE</source>
        <translation>CUE</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation>CUE NA FADER</translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation>Monitor vóór de uitgang</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>DEMP</translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation>Microfoon dempen</translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation>LO CUT</translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation>Laagafsnijfilter</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation>Opties</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation>Gebruikersgegevens:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Back-up</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Herstellen</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Taal:</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>Licht</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>Donker</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Systeem</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Automatisch op updates controleren</translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation>Bij opstarten automatisch verbinden</translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation>Automatisch doorschakelen</translation>
    </message>
    <message>
        <source>number On</source>
        <translation>nummer aan</translation>
    </message>
    <message>
        <source>number on</source>
        <translation>nummer aan</translation>
    </message>
    <message>
        <source>number Off</source>
        <translation>nummer uit</translation>
    </message>
    <message>
        <source>number off</source>
        <translation>nummer uit</translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation>Microfoonfader als niveauregeling</translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation>Microfoonfader vergrendelen</translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation>Microfoon dempen i.p.v. cue</translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation>Knopbeveiliging</translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation>Netwerkjittermeters tonen</translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation>Grote klok</translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation>Statuslampje</translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation>Telefoonweergave</translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation>TAVO-D-integratie</translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation>Alarm bij verbindingsverlies:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Uit</translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation>na 1 seconde verlies</translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation>na 2 seconden</translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation>na 3 seconden</translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation>na 4 seconden</translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation>na 5 seconden</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Netwerkinterface</translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation>Logniveau :</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>UIT</translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation>OPROEPEN</translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation>GEBEURTENISSEN</translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation>GEDETAILLEERD</translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation>Logbestand bewaren:</translation>
    </message>
    <message>
        <source>per Session</source>
        <translation>per sessie</translation>
    </message>
    <message>
        <source>per Day</source>
        <translation>per dag</translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation>per 2 dagen</translation>
    </message>
    <message>
        <source>per Week</source>
        <translation>per week</translation>
    </message>
    <message>
        <source>per Month</source>
        <translation>per maand</translation>
    </message>
    <message>
        <source>per Year</source>
        <translation>per jaar</translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation>Onbeperkt</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Bestanden tonen</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Config</translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation>Laatst geladen:</translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation>Externe configuratie opnieuw laden</translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation>Standaardtelefoonboek:</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation>telefoonboek-URL</translation>
    </message>
    <message>
        <source>user</source>
        <translation>gebruiker</translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation>telefoonboekgebruiker</translation>
    </message>
    <message>
        <source>password</source>
        <translation>wachtwoord</translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation>telefoonboekwachtwoord</translation>
    </message>
    <message>
        <source>Load now</source>
        <translation>Nu laden</translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation>Bij opstarten opnieuw laden</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Opname</translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation>Opnamestream:</translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation>Retourstream opnemen</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Automatisch opnemen</translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation>Opnamen automatisch laden om af te spelen</translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation>Geladen bestand in de retourstream afspelen bij automatisch beantwoorden</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>Opnameformaat</translation>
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
        <translation>als station</translation>
    </message>
    <message>
        <source>16 bit</source>
        <translation>16 bit</translation>
    </message>
    <message>
        <source>24 bit</source>
        <translation>24 bit</translation>
    </message>
    <message>
        <source>Recording location:</source>
        <translation>Opnamelocatie:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Kiezen...</translation>
    </message>
    <message>
        <source>recording location</source>
        <translation>opnamelocatie</translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation>Fadetype editor:</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Lineair</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>dB Log</source>
        <translation>dB-log</translation>
    </message>
    <message>
        <source>SIP</source>
        <translation>SIP</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identiteit</translation>
    </message>
    <message>
        <source>sip user</source>
        <translation>SIP-gebruiker</translation>
    </message>
    <message>
        <source>sip password</source>
        <translation>SIP-wachtwoord</translation>
    </message>
    <message>
        <source>server</source>
        <translation>server</translation>
    </message>
    <message>
        <source>sip server</source>
        <translation>SIP-server</translation>
    </message>
    <message>
        <source>displayname</source>
        <translation>weergavenaam</translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation>SIP-weergavenaam</translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation>Extra identiteiten voor inkomende oproepen</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nieuw</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>name</source>
        <translation>naam</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;gebruiker&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;wachtwoord&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation>IPv6 gebruiken indien beschikbaar</translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation>Automatisch beantwoorden</translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation>RTP-poort</translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation>Framing-time-out</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 seconde</translation>
    </message>
    <message>
        <source>2 seconds</source>
        <translation>2 seconden</translation>
    </message>
    <message>
        <source>3 seconds</source>
        <translation>3 seconden</translation>
    </message>
    <message>
        <source>4 seconds</source>
        <translation>4 seconden</translation>
    </message>
    <message>
        <source>5 seconds</source>
        <translation>5 seconden</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Aanwezigheid</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation>Welke stations</translation>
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
        <translation>Nieuwe server</translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation>Server verwijderen</translation>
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
        <translation>map</translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation>FTP-map</translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation>FTP-gebruiker</translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation>FTP-wachtwoord</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>verslaggever</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>landcode</translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation>FTP-landcode</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organisatie</translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation>FTP-organisatie</translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation>Pelk-URL</translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation>Pelk-gebruiker</translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation>Pelk-wachtwoord</translation>
    </message>
    <message>
        <source>author</source>
        <translation>auteur</translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation>Pelk-auteur</translation>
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
        <translation>Brimel-gebruiker</translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation>Brimel-wachtwoord</translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation>Brimel-organisatie</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Voornaam</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Achternaam&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telefoon&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Story</source>
        <translation>Reportage</translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation>Cloudbestemming</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>FTP Destination</source>
        <translation>FTP-bestemming</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netwerk</translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation>UPNP-netwerktools inschakelen</translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation>Voor het instellen en testen van port forwarding.&lt;br&gt;Niet alle routers ondersteunen standaard UPNP; zorg dat het &lt;b&gt;ook&lt;/b&gt; in uw router is ingeschakeld, minstens voor deze computer.</translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation>Ember+</translation>
    </message>
    <message>
        <source>instance name</source>
        <translation>instantienaam</translation>
    </message>
    <message>
        <source>port</source>
        <translation>poort</translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation>Bereikbaarheid testen</translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation>Instantienaam als venstertitel tonen</translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation>Instantienaam als groepslabel tonen</translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation>Bij verplaatsen op raster uitlijnen</translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation>Max. aantal kolommen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation>Laatste 5 verbonden</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation>Systeemtaal (%1)</translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation>Microfoon als wav</translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation>Mix als wav</translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation>Retourstream als wav</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation>Microfoon en retourstream als aparte kanalen</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation>Microfoon en retourstream als aparte bestanden</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation>Locatie voor opnamen kiezen</translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation>Cloudmap kiezen</translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation>Doelbestand voor back-up kiezen</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Zip-archief (*.zip)</translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation>Archiefbestand om te herstellen kiezen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Deze identiteit wordt niet geregistreerd zolang de gebruikersnaam of het wachtwoord een &quot;,&quot; bevat. Verwijder de &quot;,&quot; om haar te gebruiken.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Geen configuratie beschikbaar</translation>
    </message>
    <message>
        <source>Not yet loaded</source>
        <translation>Nog niet geladen</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nieuw</translation>
    </message>
    <message>
        <source>Virtual</source>
        <translation>Virtueel</translation>
    </message>
    <message>
        <source>System Locale</source>
        <translation>Systeemtaal</translation>
    </message>
    <message>
        <source>Last loaded: %1</source>
        <translation>Laatst geladen: %1</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Too many redirects</source>
        <translation>Te veel omleidingen</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Onveilige omleiding</translation>
    </message>
</context>
<context>
    <name>QNativeSocketEngine</name>
    <message>
        <source>Connection reset by peer</source>
        <translation>Verbinding gereset door andere kant</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>Netwerkverbinding verbroken bij reset</translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Fout bij overdragen van %1 - server antwoordde: %2</translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation>Opnieuw bellen over %1 seconden...</translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation>Configuratie gedownload</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Geen configuratie beschikbaar</translation>
    </message>
</context>
<context>
    <name>SettingsBackup</name>
    <message>
        <source>SET inisettings actpath FIRST</source>
        <translation>Stel eerst inisettings actpath in</translation>
    </message>
    <message>
        <source>Cannot create archive %1</source>
        <translation>Kan archief %1 niet maken</translation>
    </message>
    <message>
        <source>Cannot create settings %1</source>
        <translation>Kan instellingen %1 niet maken</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>Kan het archief niet sluiten</translation>
    </message>
    <message>
        <source>SET inisettings datapath actpath FIRST</source>
        <translation>Stel eerst inisettings datapath actpath in</translation>
    </message>
    <message>
        <source>The archive holds more than %1 entries. Nothing was restored.</source>
        <translation>Het archief bevat meer dan %1 items. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>Not a orva backup archive !</source>
        <translation>Geen orva-back-uparchief!</translation>
    </message>
    <message>
        <source>Corrupt zip archive</source>
        <translation>Beschadigd zip-archief</translation>
    </message>
    <message>
        <source>Cannot restore settings from %1</source>
        <translation>Kan instellingen niet herstellen uit %1</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name leads out of the data folder: %1. Nothing was restored.</source>
        <translation>Het archief bevat een item waarvan de naam buiten de gegevensmap leidt: %1. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is not allowed (empty, too long, or leading out of the data folder). Nothing was restored.</source>
        <translation>Het archief bevat een item met een niet-toegestane naam (leeg, te lang of buiten de gegevensmap leidend). Er is niets hersteld.</translation>
    </message>
    <message>
        <source>The archive entry %1 is larger than %2 MiB. Nothing was restored.</source>
        <translation>Het archiefitem %1 is groter dan %2 MiB. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>The archive&apos;s entries together are larger than %1 MiB. Nothing was restored.</source>
        <translation>De items van het archief zijn samen groter dan %1 MiB. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>The archive holds a symbolic link (%1), which no backup holds. Nothing was restored.</source>
        <translation>Het archief bevat een symbolische koppeling (%1), wat in geen enkele back-up voorkomt. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name contains a control character: %1. Nothing was restored.</source>
        <translation>Het archief bevat een item waarvan de naam een stuurteken bevat: %1. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is too long for the file system: %1. Nothing was restored.</source>
        <translation>Het archief bevat een item waarvan de naam te lang is voor het bestandssysteem: %1. Er is niets hersteld.</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup settings to %2</source>
        <translation>Archieffout %1, kan instellingen niet opslaan in %2</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup %2</source>
        <translation>Archieffout %1, kan %2 niet opslaan</translation>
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
        <translation>bestandsnaam</translation>
    </message>
    <message>
        <source>server</source>
        <translation>server</translation>
    </message>
    <message>
        <source>codec</source>
        <translation>codec</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>bitrate</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>BWF-bestand</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>verslaggever</translation>
    </message>
    <message>
        <source>description</source>
        <translation>beschrijving</translation>
    </message>
    <message>
        <source>country</source>
        <translation>land</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organisatie</translation>
    </message>
    <message>
        <source>department</source>
        <translation>afdeling</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Verzenden</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Verbergen</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Bestand wordt gemaakt: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Het over te dragen bestand kan niet worden gemaakt</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestopt</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden...</translation>
    </message>
    <message>
        <source>Uploading: </source>
        <translation>Bezig met uploaden: </translation>
    </message>
    <message>
        <source>Upload ready: </source>
        <translation>Upload klaar: </translation>
    </message>
    <message>
        <source>FTP error: The server stopped answering</source>
        <translation>FTP-fout: De server reageert niet meer</translation>
    </message>
    <message>
        <source>FTP error: %1</source>
        <translation>FTP-fout: %1</translation>
    </message>
    <message>
        <source>FTP error: The server did not take the whole file</source>
        <translation>FTP-fout: De server heeft niet het hele bestand ontvangen</translation>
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
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>&lt;span&gt;Made with care by &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</source>
        <translation>&lt;span&gt;Met zorg gemaakt door &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</translation>
    </message>
    <message>
        <source>ORVACAST VK Build %1</source>
        <translation>ORVACAST VK build %1</translation>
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
        <translation>Station bewerken</translation>
    </message>
    <message>
        <source>name</source>
        <translation>naam</translation>
    </message>
    <message>
        <source>protocol</source>
        <translation>protocol</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Stel het te gebruiken protocol in.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;verzendt en ontvangt een symmetrische RTP-stream met geïntegreerde signalering.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;verzendt en ontvangt een symmetrische RTP-stream met geïntegreerde signalering. Dezelfde stream wordt via alle beschikbare actieve netwerkinterfaces verzonden. Met een 3G-dongle en een wifiverbinding verzendt Orva dus 2 streams. Valt 1 verbinding weg, dan ontvangt de studio nog steeds de andere. Daarnaast verzendt Orva ook streams via IPv4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;en&lt;/span&gt; IPv6 als de netwerkinterface en de studio dat ondersteunen.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is een EBU-standaard die in wezen gelijk is aan SIP. U kunt N/ACIP combineren met formaten als G711 en G722 om met standaard VoIP-apparatuur te verbinden. Of gebruik andere codecs zoals AAC-HE of MP2 om met andere N/ACIP-compatibele codecs te verbinden.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva kan de bron zijn voor een Shoutcast-internetradiostation dat u beheert.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva kan de bron zijn voor een Icecast-internetradiostation dat u beheert.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation>Stream klonen</translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation>Opnieuw bellen</translation>
    </message>
    <message>
        <source>destination</source>
        <translation>bestemming</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Vul de gegevens in van de server/codec waarmee u wilt verbinden.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:POORT of URL:POORT, bijvoorbeeld 192.0.2.10:5004 of studio.example.com:5004&lt;br/&gt;of een SRV-DNS-record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;de naam van de codec, @ en de SIP-server (URL of IP-adres van de SIP-server), bijvoorbeeld studio1@sip.example.com of studio1@192.0.2.20&lt;br/&gt;of alleen de naam van de codec als er geen SIP-server is, bijvoorbeeld studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast of Icecast&lt;/span&gt;&lt;br/&gt;IP:POORT of URL:POORT, bijvoorbeeld stream.example.com:8000 of 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>stun</source>
        <translation>STUN</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Vul het adres van de STUN-server in als URL of IP-adres.&lt;/p&gt;&lt;p&gt;Verschijnt alleen als u N/ACIP als protocol kiest.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titel</translation>
    </message>
    <message>
        <source>user</source>
        <translation>gebruiker</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Gebruiker kan worden gebruikt met het protocol N/ACIP, Shoutcast of Icecast.&lt;/p&gt;&lt;p&gt;Dit zijn UW aanmeldgegevens.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>password</source>
        <translation>wachtwoord</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Wachtwoord kan worden gebruikt met het protocol N/ACIP, Shoutcast of Icecast.&lt;/p&gt;&lt;p&gt;Dit zijn UW aanmeldgegevens.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>mount</source>
        <translation>mount</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Vul een mountnaam in als u het protocol Shoutcast of Icecast gebruikt.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>answer format</source>
        <translation>antwoordformaat</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Kies het codecformaat van de &lt;span style=&quot; font-weight:600;&quot;&gt;uitgaande&lt;/span&gt; stream naar de studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>description</source>
        <translation>beschrijving</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Vul een beschrijving in als u het protocol Shoutcast of Icecast gebruikt.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>format</source>
        <translation>formaat</translation>
    </message>
    <message>
        <source>Clear Mode</source>
        <translation>Clear Mode</translation>
    </message>
    <message>
        <source>sample rate</source>
        <translation>samplerate</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Stel de samplerate in van het gekozen codecformaat. Voor de &lt;span style=&quot; font-weight:600;&quot;&gt;uitgaande&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>bitrate</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Stel de bitrate in van het gekozen codecformaat. Voor de &lt;span style=&quot; font-weight:600;&quot;&gt;uitgaande&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>frames</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Kies het aantal audioframes dat in 1 netwerkpakket wordt verzonden. Zo kunt u de bruto bitrate op het internet verlagen. Bij elke optie ziet u de resulterende bruto bitrate Rb en het aantal pakketten per seconde p/s.&lt;/p&gt;&lt;p&gt;Een hoger aantal verlengt ook de pakketten en daarmee de vertraging een beetje, maar door de lagere pakketrate kan het netwerk de data makkelijker vervoeren.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation>jitter-
buffer (ms)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Dit is de jitterbuffer die Orva gebruikt voor de &lt;span style=&quot; font-weight:600;&quot;&gt;retour&lt;/span&gt;stream.&lt;/p&gt;&lt;p&gt;Deze heeft &lt;span style=&quot; font-weight:600;&quot;&gt;geen&lt;/span&gt; invloed op de uitgaande stream naar de studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation>jitterbuffer</translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation>dynamische
jitterbuffer (ms)</translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation>dynamische jitter</translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation>Talkback (push-to-talk)</translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation>Automatisch opnemen</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>resolutie</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>framerate</translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation>keyframe-
interval</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation>Poortbereikbaarheid testen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Force format</source>
        <translation>Formaat forceren</translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation>Volg beller</translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation>Station toevoegen</translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation>Het veld &quot;%1&quot; is te lang: er kunnen hoogstens %2 bytes worden opgeslagen. Maak het korter.</translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation>Standaard (%1x%2)</translation>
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
        <translation>RTP-multicastontvanger</translation>
    </message>
    <message>
        <source>RTP Multicast source</source>
        <translation>RTP-multicastbron</translation>
    </message>
</context>
<context>
    <name>asktocall</name>
    <message>
        <source>Dialog</source>
        <translation>Dialoogvenster</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Bellen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <source>This station&apos;s audio format cannot be sent. Choose another format in the station editor before calling.</source>
        <translation>Het audioformaat van dit station kan niet worden verzonden. Kies een ander formaat in de stationseditor voordat u belt.</translation>
    </message>
</context>
<context>
    <name>callwarning</name>
    <message>
        <source>Dialog</source>
        <translation>Dialoogvenster</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Pickup call</source>
        <translation>Oproep aannemen</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Negeren</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Weigeren</translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation>Audio-in-/uitvoer kiezen</translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation>Wasapi-latentie</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation>Ingang FS = 44100 Hz </translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation>Uitgang FS = 44100 Hz </translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation>ASIO-apparaat</translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation>ASIO-
configuratiescherm</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Invoerapparaat</translation>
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
        <translation>5.1 surround</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 surround</translation>
    </message>
    <message>
        <source>audio input list</source>
        <translation>lijst audio-ingangen</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation>Ingangskanaal voor monostream:</translation>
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
        <translation>Uitvoerapparaat</translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation>lijst audio-uitgangen</translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation>Uitgangskanaal:</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Beide</translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation>Qor-instellingen</translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation>Qor-bediening</translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation>Qor Controller-app openen</translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation>TAVO-instellingen</translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation>TAVO-D-bediening</translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation>Tavo-D Controller-app openen</translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation>Mic naar koptelefoon testen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation>Type audiodriver</translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation>Standaard Windows</translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation>Wasapi gedeeld</translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation>Wasapi exclusief</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>uitgeschakeld</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>verwijderd</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>losgekoppeld</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>device</source>
        <translation>apparaat</translation>
    </message>
    <message>
        <source>input</source>
        <translation>ingang</translation>
    </message>
    <message>
        <source>output</source>
        <translation>uitgang</translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation>Uw gekozen audio-%1 is %2:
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
        <translation>Ingang</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Uitgang</translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation>! Ingang FS = %1 Hz</translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation>! Uitgang FS = %1 Hz</translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation>Samplerates ongelijk</translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation>Bij Wasapi gedeeld moeten de samplerates van ingang en uitgang gelijk zijn!</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Systeemstandaard</translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation>Station kiezen</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nieuw</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bewerken</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>verwijderen</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sorteren</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>wissen</translation>
    </message>
    <message>
        <source>station list</source>
        <translation>stationslijst</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>Laatst gebruikt</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation>Telefoonboek</translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation>Geen volledig antwoord binnen %1 s.</translation>
    </message>
    <message>
        <source>The server sent no data of the answer for %1 s.</source>
        <translation>De server heeft %1 s geen gegevens van het antwoord gestuurd.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>Het antwoord is groter dan %1 MiB.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Downloadfout</translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation>Er wordt al een ander telefoonboek geladen. Probeer het opnieuw als het binnen is.</translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation>Onjuiste telefoonboek-URL</translation>
    </message>
    <message>
        <source>Open error</source>
        <translation>Fout bij openen</translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation>Telefoonboek-URL</translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation>De download van %1 is beëindigd. %2</translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation>De server heeft doorgestuurd zonder een doel te noemen.</translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation>De server heeft doorgestuurd naar een &quot;%1&quot;-adres, dat niet wordt geladen.</translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation>De server heeft doorgestuurd naar een ongeldig adres.</translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation>De server heeft van https naar onversleuteld http doorgestuurd; dat wordt niet gevolgd.</translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation>De server heeft meer dan %1 keer doorgestuurd.</translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation>Fout in bestandsnaam</translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation>Kan het lokale telefoonboek niet overschrijven.
Geef het op uw webserver een andere naam.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation>Het ontvangen telefoonboek %1 bevat geen station dat dit programma kan lezen. Het opgeslagen telefoonboek blijft zoals het was.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation>Het ontvangen telefoonboek %1 bevat geen station dat dit programma kan lezen. Er is niets toegevoegd.</translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation>Het telefoonboek %1 is niet toegevoegd: de lijst met telefoonboeken is vol.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation>Het telefoonboekbestand %1 bevat meer stations dan het programma bijhoudt; wijzigingen worden er daarom niet in geschreven.</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation>Het telefoonboekbestand %1 kon niet worden geschreven (%2). Het behoudt de vorige inhoud.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation>Het telefoonboekbestand %1 bevat geen station dat dit programma kan lezen, en het kon niet onder een andere naam worden bewaard.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation>Het telefoonboekbestand %1 bevat geen station dat dit programma kan lezen. Het is bewaard als %2.</translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation>Het bestand %1 kon niet worden gelezen (%2).</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation>Het telefoonboekbestand %1 kon niet worden geschreven (%2).</translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation>Er is geen telefoonboek toegevoegd uit %1: het bevat geen station dat dit programma leest, of de lijst met telefoonboeken is vol.</translation>
    </message>
    <message>
        <source>Web links</source>
        <translation>Weblinks</translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation>Niet-ondersteunde codec</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Bijwerken</translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation>Station verwijderen</translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation>&quot;%1&quot; wordt verwijderd.
Weet u het zeker?</translation>
    </message>
    <message>
        <source>true</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>false</source>
        <translation>nee</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>geen bestand</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>ontbreekt</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>groter dan %1 bytes</translation>
    </message>
    <message>
        <source>short write</source>
        <translation>onvolledig geschreven</translation>
    </message>
    <message>
        <source>the scrambler refused the text</source>
        <translation>de versleuteling weigerde de tekst</translation>
    </message>
    <message>
        <source>Can not load phonebook
%1</source>
        <translation>Kan telefoonboek niet laden
%1</translation>
    </message>
    <message>
        <source>Check SSL libs
Support SSL:  %1
Lib Version: %2
Lib Build Version: %3</source>
        <translation>Controleer de SSL-bibliotheken
SSL ondersteund:  %1
Bibliotheekversie: %2
Bouwversie bibliotheek: %3</translation>
    </message>
</context>
<context>
    <name>fileview</name>
    <message>
        <source>Rename</source>
        <translation>Hernoemen</translation>
    </message>
    <message>
        <source>%1 cannot be renamed to %2: %3</source>
        <translation>%1 kan niet worden hernoemd naar %2: %3</translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation>Pincode van station</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>Pincode</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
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
        <translation>Er is een nieuwere versie van Orvacast beschikbaar: 1.1.7
Wilt u Orvacast afsluiten en deze nieuwste versie downloaden?
Na het downloaden kunt u Orvacast over de oude versie heen installeren.
Versiegeschiedenis:</translation>
    </message>
    <message>
        <source>history list</source>
        <translation>versiegeschiedenis</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Downloaden</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Overslaan</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation>Er is een nieuwere versie van %1 beschikbaar: %2
%3
Versiegeschiedenis sinds uw versie %4:</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation>Er is een nieuwere versie van %1 beschikbaar: %2
Versiegeschiedenis sinds uw versie %3:</translation>
    </message>
    <message>
        <source>No browser could open the address
%1
Please open it yourself.</source>
        <translation>Geen browser kon het adres openen
%1
Open het zelf.</translation>
    </message>
</context>
<context>
    <name>uploadAFT</name>
    <message>
        <source>Dialog</source>
        <translation>Dialoogvenster</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Verzenden</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;File name&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Bestandsnaam&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Prioriteit</translation>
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
        <translation>BWF-bestand</translation>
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
        <translation>Geschiedenis</translation>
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
        <translation>Klaar</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Geschiedenis ophalen...</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Bestand geladen</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Bestand aanmaken: </translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Gestopt</translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Het over te dragen bestand kan niet worden aangemaakt</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Aanmelden niet mogelijk</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Uploaden</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Aangemeld</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>Transactie-ID niet ontvangen</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Fout bij uploaden:%1, status:%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>Upload registreren</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Fout bij registreren van de upload</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Klaar !</translation>
    </message>
    <message>
        <source>SSL certificate error:
%1</source>
        <translation>SSL-certificaatfout:
%1</translation>
    </message>
</context>
<context>
    <name>uploadDIRA</name>
    <message>
        <source>Dialog</source>
        <translation>Dialoogvenster</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Verzenden</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Bestandsnaam</translation>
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
        <translation>Beschrijving</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Opmerkingen</translation>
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
        <translation>BWF-bestand</translation>
    </message>
    <message>
        <source>Destinations</source>
        <translation>Bestemmingen</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Bestemming</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Geschiedenis</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Geschiedenis ophalen...</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Bestand aanmaken: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Het over te dragen bestand kan niet worden aangemaakt</translation>
    </message>
    <message>
        <source>Creating box...</source>
        <translation>Box aanmaken...</translation>
    </message>
    <message>
        <source>Send file metadata...</source>
        <translation>Bestandsmetadata verzenden...</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Uploaden</translation>
    </message>
    <message>
        <source>Finishing upload...</source>
        <translation>Upload afronden...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Fout bij uploaden:%1, status:%2</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Aanmelden niet mogelijk</translation>
    </message>
    <message>
        <source>Error at getting destinations:%1, status:%2</source>
        <translation>Fout bij ophalen van de bestemmingen:%1, status:%2</translation>
    </message>
    <message>
        <source>Error at history:%1, status:%2</source>
        <translation>Fout bij geschiedenis:%1, status:%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Fout bij aanmaken van de box</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Fout bij verzenden van de bestandsmetadata</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Fout tijdens uploaden</translation>
    </message>
    <message>
        <source>Error at finishing box</source>
        <translation>Fout bij afronden van de box</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Klaar !</translation>
    </message>
</context>
<context>
    <name>uploadFT</name>
    <message>
        <source>File Transfer</source>
        <translation>Bestandsoverdracht</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Bestanden toevoegen</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Bestanden</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pad</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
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
        <translation>Afbeelding</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Tekst</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Metadaten</source>
        <translation>Metadata</translation>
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
        <translation>Plaats</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Given name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Voornaam&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Achternaam</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefoon</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Opmerking</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Bestemmingen</translation>
    </message>
    <message>
        <source>Request targets...</source>
        <translation>Bestemmingen opvragen...</translation>
    </message>
    <message>
        <source>Files to Transfer</source>
        <translation>Te verzenden bestanden</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Datum / Tijd</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Geschiedenis wissen</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Geschiedenis</translation>
    </message>
    <message>
        <source>Disable SSL only for this Transmission</source>
        <translation>SSL alleen voor deze verzending uitschakelen</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Verzenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pauze</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>Try Resend</source>
        <translation>Opnieuw proberen</translation>
    </message>
    <message>
        <source>Resend</source>
        <translation>Opnieuw verzenden</translation>
    </message>
    <message>
        <source>%1 GB used / %2 GB remaining</source>
        <translation>%1 GB gebruikt / %2 GB over</translation>
    </message>
    <message>
        <source>File added</source>
        <translation>Bestand toegevoegd</translation>
    </message>
    <message>
        <source>Error: %1 is not a regular file</source>
        <translation>Fout: %1 is geen gewoon bestand</translation>
    </message>
    <message>
        <source>Error: File %1 is empty</source>
        <translation>Fout: bestand %1 is leeg</translation>
    </message>
    <message>
        <source>Error: transmission of executable not supported</source>
        <translation>Fout: het verzenden van programma&apos;s wordt niet ondersteund</translation>
    </message>
    <message>
        <source>Please complete required (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) fields</source>
        <translation>Vul de verplichte velden (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) in</translation>
    </message>
    <message>
        <source>Error: Trying again in %1 seconds</source>
        <translation>Fout: nieuwe poging over %1 seconden</translation>
    </message>
    <message>
        <source>Transfer stopped by user</source>
        <translation>Overdracht gestopt door gebruiker</translation>
    </message>
    <message>
        <source>Story Cancelled</source>
        <translation>Reportage geannuleerd</translation>
    </message>
    <message>
        <source>Select Audio to Add</source>
        <translation>Audio kiezen om toe te voegen</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)</source>
        <translation>Audiobestanden (*.wav *.bwf *.opl *.mus *.mp3);Afspeellijst (*.opl);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select Video to Add</source>
        <translation>Video kiezen om toe te voegen</translation>
    </message>
    <message>
        <source>Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)</source>
        <translation>Videobestanden (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select Image to Add</source>
        <translation>Afbeelding kiezen om toe te voegen</translation>
    </message>
    <message>
        <source>Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)</source>
        <translation>Afbeeldingen (*.png *.gif *.jpg *.bmp *.tiff);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select Text File to Add</source>
        <translation>Tekstbestand kiezen om toe te voegen</translation>
    </message>
    <message>
        <source>Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)</source>
        <translation>Tekstbestanden (*.txt *.doc *.docx *.odt *.pdf);Alle (*.*)</translation>
    </message>
    <message>
        <source>Select File to Add</source>
        <translation>Bestand kiezen om toe te voegen</translation>
    </message>
    <message>
        <source>Any (*.*)</source>
        <translation>Alle (*.*)</translation>
    </message>
    <message>
        <source>Meta data retrieved from story %1</source>
        <translation>Metadata overgenomen uit reportage %1</translation>
    </message>
    <message>
        <source>Error at upload request, Server replied: %1</source>
        <translation>Fout bij de uploadaanvraag, de server antwoordde: %1</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Ongeldig antwoord</translation>
    </message>
    <message>
        <source>Ready, Story sent successfully</source>
        <translation>Klaar, reportage verzonden</translation>
    </message>
    <message>
        <source>Error at upload, Server replied: %1</source>
        <translation>Fout bij het uploaden, de server antwoordde: %1</translation>
    </message>
    <message>
        <source>Error at LRA list request, Server replied: %1</source>
        <translation>Fout bij het opvragen van de LRA-lijst, de server antwoordde: %1</translation>
    </message>
    <message>
        <source>LRA list empty response</source>
        <translation>LRA-lijst: leeg antwoord</translation>
    </message>
    <message>
        <source>LRA list read error</source>
        <translation>LRA-lijst: leesfout</translation>
    </message>
    <message>
        <source>SSL certificate Error</source>
        <translation>SSL-certificaatfout</translation>
    </message>
    <message>
        <source>Transferred Files</source>
        <translation>Verzonden bestanden</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
%1</source>
        <translation>Inkomende oproep van:
%1</translation>
    </message>
</context>
</TS>
