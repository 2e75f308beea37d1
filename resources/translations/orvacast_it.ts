<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>BoundedNetworkManager</name>
    <message>
        <source>The server sent no complete answer head within %1 s.</source>
        <translation>Il server non ha inviato un&apos;intestazione di risposta completa entro %1 s.</translation>
    </message>
    <message>
        <source>The data to send ended before its announced length.</source>
        <translation>I dati da inviare sono terminati prima della lunghezza annunciata.</translation>
    </message>
    <message>
        <source>The head of the server&apos;s answer is larger than %1 KiB.</source>
        <translation>L&apos;intestazione della risposta del server supera %1 KiB.</translation>
    </message>
    <message>
        <source>The server sent its answer in a transfer coding this program does not read: %1.</source>
        <translation>Il server ha inviato la risposta in una codifica di trasferimento che questo programma non legge: %1.</translation>
    </message>
</context>
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation>Errore audio</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Ingresso: %2&lt;br&gt;Uscita: %3</translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation>Impossibile avviare l&apos;I/O audio.
Controllare la frequenza di campionamento o i collegamenti.
Ingresso: %1
Uscita: %2</translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation>Nessun indirizzo del server inserito.
Inserire l&apos;URL o l&apos;indirizzo IP nel campo server.</translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation>Nessun server libero trovato
Riprovare più tardi?</translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation>Impossibile unirsi al gruppo multicast </translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation>Impossibile aprire una porta locale</translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation>Impossibile chiamare sé stessi</translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation>Nessun formato codec impostato.
È impostato su &quot;Segui chiamante&quot;</translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation>Microfono spento</translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Impostazioni non supportate.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation>Errore nei metadati.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Memoria insufficiente.</translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation>Parametro errato nelle impostazioni del server.</translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation>Codec occupato.</translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation>Rifiutato dal codec.</translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation>Impossibile registrarsi al server SIP.
Nome utente o password errati?</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Nessuna risposta.</translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation>il server ha smesso di accettare il flusso</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>il server ha chiuso la connessione</translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation>Il flusso verso %1 è terminato: %2.
Errore n.:%3</translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation>Il flusso ricevuto non può essere decodificato</translation>
    </message>
    <message>
        <source>no size info</source>
        <translation>nessuna informazione sulla dimensione</translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation>Mono e stereo misti</translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation>La playlist contiene file mono e stereo. Esportare in un file mono o stereo?</translation>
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
        <translation>Ferma</translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation>Lo spazio su disco ha raggiunto il limite minimo di %1m</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Attenzione</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Registrazione</translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation>Le registrazioni si fanno a 16, 24 o 32 bit per campione, non a %1: sceglierne uno nelle impostazioni.</translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation>Impossibile avviare la registrazione: %1 (%2)</translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation>Il segnale ricevuto non viene registrato: %1 (%2)</translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation>Non è stato possibile scrivere parti della registrazione in %1 (il disco potrebbe essere pieno).</translation>
    </message>
    <message>
        <source>unsupported recording format</source>
        <translation>formato di registrazione non supportato</translation>
    </message>
    <message>
        <source>the recording file could not be created</source>
        <translation>impossibile creare il file di registrazione</translation>
    </message>
    <message>
        <source>the recording file could not be written</source>
        <translation>impossibile scrivere il file di registrazione</translation>
    </message>
    <message>
        <source>unknown recording error</source>
        <translation>errore di registrazione sconosciuto</translation>
    </message>
    <message>
        <source>Another program holds port %1, which the call&apos;s audio needs: the call was ended.</source>
        <translation>Un altro programma occupa la porta %1, necessaria all&apos;audio della chiamata: la chiamata è stata chiusa.</translation>
    </message>
    <message>
        <source>Can not find server: %1</source>
        <translation>Server non trovato: %1</translation>
    </message>
    <message>
        <source>Can not open port %1 for listening</source>
        <translation>Impossibile aprire la porta %1 in ascolto</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: %1
Error nr:%2</source>
        <translation>La risposta del server è troppo grande: %1
Errore n.:%2</translation>
    </message>
    <message>
        <source>Can not logon to: %1
Error nr:%2</source>
        <translation>Accesso impossibile a: %1
Errore n.:%2</translation>
    </message>
    <message>
        <source>Connect error: %1</source>
        <translation>Errore di connessione: %1</translation>
    </message>
    <message>
        <source>No response from server: %1</source>
        <translation>Nessuna risposta dal server: %1</translation>
    </message>
    <message>
        <source>Remaining: %1h:%2m</source>
        <translation>Rimanente: %1h:%2m</translation>
    </message>
    <message>
        <source>Disk space only %1m remains</source>
        <translation>Spazio su disco: solo %1m rimanenti</translation>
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
        <translation>Nome del progetto</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation>Inizio automatico</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation>Fine automatica</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>ChooseURL</name>
    <message>
        <source>Add phonebook from a URL</source>
        <translation>Aggiungi rubrica da un URL</translation>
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
        <translation>Annulla</translation>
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
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Sfoglia</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>Create playlist</source>
        <translation>Crea playlist</translation>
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
        <translation>Condividi</translation>
    </message>
    <message>
        <source>Render...</source>
        <translation>Esporta...</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>elimina</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Pubblica</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>elenco file</translation>
    </message>
    <message>
        <source>zoom less</source>
        <translation>riduci zoom</translation>
    </message>
    <message>
        <source>zoom more</source>
        <translation>aumenta zoom</translation>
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
        <translation>imposta inizio</translation>
    </message>
    <message>
        <source>kick back</source>
        <translation>un passo indietro</translation>
    </message>
    <message>
        <source>kick forward</source>
        <translation>un passo avanti</translation>
    </message>
    <message>
        <source>set end</source>
        <translation>imposta fine</translation>
    </message>
    <message>
        <source>previous</source>
        <translation>precedente</translation>
    </message>
    <message>
        <source>rewind</source>
        <translation>riavvolgi</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>ferma</translation>
    </message>
    <message>
        <source>play</source>
        <translation>riproduci</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>avanti veloce</translation>
    </message>
    <message>
        <source>next</source>
        <translation>successivo</translation>
    </message>
    <message>
        <source>The program&apos;s data folder is not set: editing is off.</source>
        <translation>La cartella dati del programma non è impostata: la modifica è disattivata.</translation>
    </message>
    <message>
        <source>The work folder %1 is a symbolic link: editing is off.</source>
        <translation>La cartella di lavoro %1 è un collegamento simbolico: la modifica è disattivata.</translation>
    </message>
    <message>
        <source>The work folder %1 is not a folder: editing is off.</source>
        <translation>La cartella di lavoro %1 non è una cartella: la modifica è disattivata.</translation>
    </message>
    <message>
        <source>Open ...</source>
        <translation>Apri ...</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Aggiungi file</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Elimina file</translation>
    </message>
    <message>
        <source>Fade In</source>
        <translation>Dissolvenza in entrata</translation>
    </message>
    <message>
        <source>Fade Out</source>
        <translation>Dissolvenza in uscita</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Taglia</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Inserisci</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Ritaglia</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>to original file</source>
        <translation>al file originale</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>Audio editor</source>
        <translation>Editor audio</translation>
    </message>
    <message>
        <source>The path of %1 is too long to be edited.</source>
        <translation>Il percorso di %1 è troppo lungo per essere modificato.</translation>
    </message>
    <message>
        <source>The playlist %1 could not be saved: %2</source>
        <translation>Impossibile salvare la playlist %1: %2</translation>
    </message>
    <message>
        <source>These files cannot be put in a playlist, their paths are too long:
%1</source>
        <translation>Questi file non possono essere inseriti in una playlist, i loro percorsi sono troppo lunghi:
%1</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>Impossibile leggere la playlist %1: %2</translation>
    </message>
    <message>
        <source>Rename the playlist item</source>
        <translation>Rinomina l&apos;elemento della playlist</translation>
    </message>
    <message>
        <source>Rename the file</source>
        <translation>Rinomina il file</translation>
    </message>
    <message>
        <source>These playlists could not be changed to the new name:
%1</source>
        <translation>Queste playlist non possono essere aggiornate al nuovo nome:
%1</translation>
    </message>
    <message>
        <source>%1 cannot be deleted.</source>
        <translation>%1 non può essere eliminato.</translation>
    </message>
    <message>
        <source>This file is referred to by 1 other file.
Delete both files ?</source>
        <translation>Questo file è referenziato da 1 altro file.
Eliminare entrambi i file ?</translation>
    </message>
    <message>
        <source>This file is referred to by %1 other files.
Delete all files ?</source>
        <translation>Questo file è referenziato da altri %1 file.
Eliminare tutti i file ?</translation>
    </message>
    <message>
        <source>File referral</source>
        <translation>Riferimento al file</translation>
    </message>
    <message>
        <source>Create a new playlist starting with %1</source>
        <translation>Crea una nuova playlist che inizia con %1</translation>
    </message>
    <message>
        <source>The path of %1 is too long for a playlist.</source>
        <translation>Il percorso di %1 è troppo lungo per una playlist.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Il file esiste</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Usare %1 invece ?</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be created: %2</source>
        <translation>Impossibile creare la playlist %1: %2</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be written: %2</source>
        <translation>Impossibile scrivere la playlist %1: %2</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>impossibile leggere il file %1</translation>
    </message>
    <message>
        <source>the result is too long for a WAV file</source>
        <translation>il risultato è troppo lungo per un file WAV</translation>
    </message>
    <message>
        <source>there is nothing to render</source>
        <translation>non c&apos;è nulla da esportare</translation>
    </message>
    <message>
        <source>the file cannot be created (%1)</source>
        <translation>impossibile creare il file (%1)</translation>
    </message>
    <message>
        <source>not everything could be written (is the disk full?)</source>
        <translation>non è stato possibile scrivere tutto (il disco è pieno?)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>not changed, %1</source>
        <translation>non modificato, %1</translation>
    </message>
    <message>
        <source>not changed, no undo copy could be made</source>
        <translation>non modificato, impossibile creare una copia per annullare</translation>
    </message>
    <message>
        <source>not changed, the edited file could not replace it</source>
        <translation>non modificato, il file modificato non ha potuto sostituirlo</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>not changed, the copy could not replace it</source>
        <translation>non modificato, la copia non ha potuto sostituirlo</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>not changed, no redo copy could be made</source>
        <translation>non modificato, impossibile creare una copia per ripetere</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Ripeti</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>not changed, the original copy could not replace it</source>
        <translation>non modificato, la copia dell&apos;originale non ha potuto sostituirlo</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Annulla (%1)</translation>
    </message>
    <message>
        <source>Redo (%1)</source>
        <translation>Ripeti (%1)</translation>
    </message>
    <message>
        <source>Save the whole playlist to a new uncompressed wave file.</source>
        <translation>Salva l&apos;intera playlist in un nuovo file WAV non compresso.</translation>
    </message>
    <message>
        <source>Save the selected area to a new uncompressed wave file.</source>
        <translation>Salva l&apos;area selezionata in un nuovo file WAV non compresso.</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Il file esiste</translation>
    </message>
    <message>
        <source>the file could not be read or its chunks are damaged</source>
        <translation>impossibile leggere il file o i suoi blocchi sono danneggiati</translation>
    </message>
    <message>
        <source>sample rate outside 8000 to 192000 Hz</source>
        <translation>frequenza di campionamento fuori da 8000 a 192000 Hz</translation>
    </message>
    <message>
        <source>unsupported sample size</source>
        <translation>dimensione del campione non supportata</translation>
    </message>
    <message>
        <source>no audio data</source>
        <translation>nessun dato audio</translation>
    </message>
    <message>
        <source>the audio data is longer than the file</source>
        <translation>i dati audio sono più lunghi del file</translation>
    </message>
    <message>
        <source>unsupported number of channels</source>
        <translation>numero di canali non supportato</translation>
    </message>
    <message>
        <source>the file path is too long</source>
        <translation>il percorso del file è troppo lungo</translation>
    </message>
    <message>
        <source>the rendering is too long for one file</source>
        <translation>il rendering è troppo lungo per un solo file</translation>
    </message>
    <message>
        <source>the encoder could not be set up</source>
        <translation>impossibile configurare l&apos;encoder</translation>
    </message>
    <message>
        <source>unsupported audio format</source>
        <translation>formato audio non supportato</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Usare %1 invece?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
    <message>
        <source>File was not in List</source>
        <translation>Il file non era nell&apos;elenco</translation>
    </message>
    <message>
        <source>Invalid json filename</source>
        <translation>Nome file JSON non valido</translation>
    </message>
    <message>
        <source>Could not create sornft directory</source>
        <translation>Impossibile creare la cartella sornft</translation>
    </message>
    <message>
        <source>The story file cannot be read</source>
        <translation>Impossibile leggere il file del servizio</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Versione del modello errata</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>Impossibile archiviare il servizio</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>Impossibile recuperare il servizio</translation>
    </message>
    <message>
        <source>Error: History cannot be cleared</source>
        <translation>Errore: impossibile cancellare la cronologia</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Inviato</translation>
    </message>
    <message>
        <source>! Read Error</source>
        <translation>! Errore di lettura</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>Il server dei servizi (Upload/FT/Host) non è impostato o non è utilizzabile</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Risposta non valida</translation>
    </message>
    <message>
        <source>Sending: %1</source>
        <translation>Invio: %1</translation>
    </message>
    <message>
        <source>Sending: MetaData</source>
        <translation>Invio: metadati</translation>
    </message>
    <message>
        <source>Ready, Files Send Successfully</source>
        <translation>Pronto, file inviati correttamente</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Errore: %1</translation>
    </message>
</context>
<context>
    <name>FtFileEntry</name>
    <message>
        <source>File cannot be read</source>
        <translation>Impossibile leggere il file</translation>
    </message>
    <message>
        <source>Creating File: </source>
        <translation>Creazione del file: </translation>
    </message>
    <message>
        <source>Cannot create file for uploading</source>
        <translation>Impossibile creare il file da caricare</translation>
    </message>
    <message>
        <source>Invalid file locator or token: %1</source>
        <translation>Nome file sul server o token non valido: %1</translation>
    </message>
    <message>
        <source>Cannot read File: %1</source>
        <translation>Impossibile leggere il file: %1</translation>
    </message>
    <message>
        <source>The file has changed since it was added: %1</source>
        <translation>Il file è cambiato da quando è stato aggiunto: %1</translation>
    </message>
    <message>
        <source>Read Error %1</source>
        <translation>Errore di lettura %1</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>Il server dei servizi (Upload/FT/Host) non è impostato o non è utilizzabile</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation>Protezione pulsanti</translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation>Questo interromperà il flusso in diretta.

Disconnettere?</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>File non trovato</translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation>Frequenza di campionamento non supportata.</translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation>Sono ammessi solo file a 16, 24 o 32 bit.</translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation>Errore del file %1</translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation>Formato dati non supportato %1</translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation>Almeno un file ha %1</translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation>Forse un file a cui si fa riferimento non esiste?</translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation>Impossibile caricare la playlist</translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation>Impossibile caricare il file</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Riproduci da... premi qui</translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation>Audio scollegato</translation>
    </message>
    <message>
        <source>The audio input device%1 was lost.</source>
        <translation>Il dispositivo di ingresso audio%1 è andato perso.</translation>
    </message>
    <message>
        <source>The audio output device%1 was lost.</source>
        <translation>Il dispositivo di uscita audio%1 è andato perso.</translation>
    </message>
    <message>
        <source>The audio device%1 was lost.</source>
        <translation>Il dispositivo audio%1 è andato perso.</translation>
    </message>
    <message>
        <source>The audio input device%1 and the audio output device%2 were lost.</source>
        <translation>Il dispositivo di ingresso audio%1 e il dispositivo di uscita audio%2 sono andati persi.</translation>
    </message>
    <message>
        <source>The connection has been ended.</source>
        <translation>La connessione è stata terminata.</translation>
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
        <translation>Livello cuffia</translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation>Cuffia: silenzia/riattiva</translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation>Cuffia silenzia riattiva</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation>Livello micro</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Livello microfono</translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation>Attiva/disattiva cue</translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation>Attiva disattiva cue</translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation>-20dB</translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation>USC

ING</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Seleziona una stazione...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation>Seleziona una stazione</translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation>Premi &amp; pulsante</translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation>Invita ospiti via e-mail</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Scegli file di registrazione...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation>Scegli file di registrazione</translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation>Registra su... premi qui</translation>
    </message>
    <message>
        <source>50:00</source>
        <translation>50:00</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Apri file da riprodurre...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation>Apri file da riprodurre</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Riproduci da... premi qui</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Registra</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Riproduci</translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation>Micro aperto/in onda</translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation>Microfono aperto e in onda</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connetti</translation>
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
        <translation>Tastierino</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation>Silenzia suoneria</translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation>Livello cuffia
%1 dB</translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation>Livello micro
-∞ dB</translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation>Livello micro
%1 dB</translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation>Silenzia/riattiva micro</translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation>Nessun motore audio</translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation>Avviso di trasmissione</translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation>Nessuna destinazione codec impostata.
In attesa di una chiamata...</translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation>Errore microfono</translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation>Codice PIN errato</translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation>Errore di connessione</translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation>Tutti i file supportati (*.wav *.bwf *.opl);;File audio (*.wav *.bwf);;Playlist (*.opl)</translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation>Scegliere un nome per le nuove registrazioni.</translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation>Nome utente o password errati.</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Nessuna risposta</translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation>Chiamata rifiutata dal server SIP.
Forse la registrazione non è avvenuta?</translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation>Ricevuta una risposta non valida.</translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation>Server SIP non disponibile.</translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation>Timeout.
Nessun flusso in ingresso.</translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation>! Nessun clock audio dall&apos;ingresso audio !&lt;br&gt;Controllare l&apos;ingresso digitale</translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation>Registrazione SIP in corso..</translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation>Server SIP sconosciuto,</translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation>Impossibile registrarsi.
Nome utente o password errati?</translation>
    </message>
    <message>
        <source>Incoming call from: %1</source>
        <translation>Chiamata in arrivo da: %1</translation>
    </message>
    <message>
        <source>Can not connect to:
%1</source>
        <translation>Impossibile connettersi a:
%1</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is not online.</source>
        <translation>Chiamata tentata a %1
Ma l&apos;utente non è in linea.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user cancelled the call.</source>
        <translation>Chiamata tentata a %1
Ma l&apos;utente ha annullato la chiamata.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is busy.</source>
        <translation>Chiamata tentata a %1
Ma l&apos;utente è occupato.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user refused the requested format.</source>
        <translation>Chiamata tentata a %1
Ma l&apos;utente ha rifiutato il formato richiesto.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user does not seem to exist.</source>
        <translation>Chiamata tentata a %1
Ma l&apos;utente sembra non esistere.</translation>
    </message>
    <message>
        <source>Audio lost before sending: %1 s</source>
        <translation>Audio perso prima dell&apos;invio: %1 s</translation>
    </message>
    <message>
        <source>Audio sent %1 s after capture</source>
        <translation>Audio inviato %1 s dopo l&apos;acquisizione</translation>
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
        <translation>File</translation>
    </message>
    <message>
        <source>Add Phonebook</source>
        <translation>Aggiungi rubrica</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Strumenti</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Presenza</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Conduzione</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Apri file da riprodurre...</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Scegli file di registrazione...</translation>
    </message>
    <message>
        <source>From a file</source>
        <translation>Da un file</translation>
    </message>
    <message>
        <source>From a URL</source>
        <translation>Da un URL</translation>
    </message>
    <message>
        <source>Add Station...</source>
        <translation>Aggiungi stazione...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Sound file Player</source>
        <translation>Lettore di file audio</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Editor audio</translation>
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
        <translation>Trasferimento file</translation>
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
        <translation>SERVIZIO</translation>
    </message>
    <message>
        <source>Story transfer</source>
        <translation>Trasferimento servizi</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Seleziona una stazione...</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Seleziona I/O audio...</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Select video ...</source>
        <translation>Seleziona video ...</translation>
    </message>
    <message>
        <source>Select video</source>
        <translation>Seleziona video</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Opzioni...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>available</source>
        <translation>disponibile</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>occupato</translation>
    </message>
    <message>
        <source>away</source>
        <translation>assente</translation>
    </message>
    <message>
        <source>on the phone</source>
        <translation>al telefono</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>non in linea</translation>
    </message>
    <message>
        <source>Invite guest...</source>
        <translation>Invita ospite...</translation>
    </message>
    <message>
        <source>Invite guest via email</source>
        <translation>Invita ospite via e-mail</translation>
    </message>
    <message>
        <source>Mixing console...</source>
        <translation>Mixer...</translation>
    </message>
    <message>
        <source>Open Mixing console</source>
        <translation>Apri il mixer</translation>
    </message>
    <message>
        <source>Manage ...</source>
        <translation>Gestisci ...</translation>
    </message>
    <message>
        <source>Open Vesko Manager </source>
        <translation>Apri Vesko Manager </translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Segreteria telefonica</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Guest list</source>
        <translation>Elenco ospiti</translation>
    </message>
    <message>
        <source>PelkMailbox</source>
        <translation>PelkMailbox</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Aggiungi rubrica da un file</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation>File CSV (*.csv)</translation>
    </message>
    <message>
        <source>Load PhoneBook</source>
        <translation>Carica rubrica</translation>
    </message>
    <message>
        <source>Phone book loaded succesfully</source>
        <translation>Rubrica caricata correttamente</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Due to current system policies,&lt;br&gt;a recording can not be created at this location:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Please choose a different recording location in Options</source>
        <translation>A causa delle attuali policy di sistema,&lt;br&gt;non è possibile creare una registrazione in questa posizione:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Scegliere un&apos;altra posizione di registrazione nelle Opzioni</translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation>Backup dei dati completato</translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation>Tutti i dati salvati in:
%1</translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation>Errore nel backup dei dati</translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation>Ripristina dati</translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation>Ripristinare davvero tutti i dati da:
%1</translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation>Errore nel ripristino dei dati</translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation>Ripristino dei dati completato</translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation>Tutti i dati ripristinati

L&apos;applicazione deve essere riavviata</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Carica file</translation>
    </message>
    <message>
        <source>This type of file is not supported</source>
        <translation>Questo tipo di file non è supportato</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>Cannot find %1 Translation Resource</source>
        <translation>Traduzione %1 non trovata</translation>
    </message>
    <message>
        <source>Added to station list:
%1</source>
        <translation>Aggiunto all&apos;elenco stazioni:
%1</translation>
    </message>
    <message>
        <source>Load as Phonebook: %1</source>
        <translation>Carica come rubrica: %1</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation>Microfono</translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation>Nome del preset attuale</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation>Livello di ascolto in dB</translation>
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
        <translation>LIVELLO  CUE</translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation>STEREO</translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation>Ingresso stereo o mono</translation>
    </message>
    <message>
        <source>CUE</source>
        <translation>CUE</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Ascolto</translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation>CUE POST FADER</translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation>Ascolto pre-uscita</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>MUTO</translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation>Silenzia microfono</translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation>TAGLIA BASSI</translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation>Filtro taglia-bassi</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation>Dati utente:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Lingua:</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>Tema chiaro</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>Tema scuro</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Controlla aggiornamenti automaticamente</translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation>Connessione automatica all&apos;avvio</translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation>Inoltro automatico delle chiamate</translation>
    </message>
    <message>
        <source>number On</source>
        <translation>Numero attivazione</translation>
    </message>
    <message>
        <source>number on</source>
        <translation>numero attivazione</translation>
    </message>
    <message>
        <source>number Off</source>
        <translation>Numero disattivazione</translation>
    </message>
    <message>
        <source>number off</source>
        <translation>numero disattivazione</translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation>Fader microfono come controllo di livello</translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation>Blocco fader microfono</translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation>Muto micro invece del cue</translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation>Protezione pulsanti</translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation>Mostra indicatori di jitter di rete</translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation>Orologio grande</translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation>Spia di stato</translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation>Attiva interfaccia telefono</translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation>Integrazione TAVO-D</translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation>Avviso connessione persa:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Disattivato</translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation>dopo 1 secondo di perdita</translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation>dopo 2 secondi</translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation>dopo 3 secondi</translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation>dopo 4 secondi</translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation>dopo 5 secondi</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Interfaccia di rete</translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation>Livello di log :</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>NESSUNO</translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation>CHIAMATE</translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation>EVENTI</translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation>DETTAGLIATO</translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation>Conserva file di log:</translation>
    </message>
    <message>
        <source>per Session</source>
        <translation>per sessione</translation>
    </message>
    <message>
        <source>per Day</source>
        <translation>per giorno</translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation>per 2 giorni</translation>
    </message>
    <message>
        <source>per Week</source>
        <translation>per settimana</translation>
    </message>
    <message>
        <source>per Month</source>
        <translation>per mese</translation>
    </message>
    <message>
        <source>per Year</source>
        <translation>per anno</translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation>Senza limite</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Mostra file</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Config.</translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation>Ultimo caricamento:</translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation>Ricarica configurazione remota</translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation>Rubrica predefinita:</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation>URL rubrica</translation>
    </message>
    <message>
        <source>user</source>
        <translation>utente</translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation>utente rubrica</translation>
    </message>
    <message>
        <source>password</source>
        <translation>password</translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation>password rubrica</translation>
    </message>
    <message>
        <source>Load now</source>
        <translation>Carica ora</translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation>Ricarica all&apos;avvio</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Registrazione</translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation>Flusso registrato:</translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation>Registra flusso di ritorno</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Registrazione automatica</translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation>Carica automaticamente le registrazioni da riprodurre</translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation>Riproduci il file caricato nel flusso di ritorno alla risposta automatica</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>Formato di registrazione</translation>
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
        <translation>come la stazione</translation>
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
        <translation>Posizione registrazioni:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Scegli...</translation>
    </message>
    <message>
        <source>recording location</source>
        <translation>posizione registrazioni</translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation>Tipo di dissolvenza:</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Lineare</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Logaritmica</translation>
    </message>
    <message>
        <source>dB Log</source>
        <translation>Logaritmica dB</translation>
    </message>
    <message>
        <source>SIP</source>
        <translation>SIP</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identità</translation>
    </message>
    <message>
        <source>sip user</source>
        <translation>utente SIP</translation>
    </message>
    <message>
        <source>sip password</source>
        <translation>password SIP</translation>
    </message>
    <message>
        <source>server</source>
        <translation>server</translation>
    </message>
    <message>
        <source>sip server</source>
        <translation>server SIP</translation>
    </message>
    <message>
        <source>displayname</source>
        <translation>nome visualizzato</translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation>nome visualizzato SIP</translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation>Usa identità aggiuntive per le chiamate in arrivo</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nuova</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;utente&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation>Usa IPv6 se disponibile</translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation>Risposta automatica</translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation>porta RTP</translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation>Timeout dei frame</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 secondo</translation>
    </message>
    <message>
        <source>2 seconds</source>
        <translation>2 secondi</translation>
    </message>
    <message>
        <source>3 seconds</source>
        <translation>3 secondi</translation>
    </message>
    <message>
        <source>4 seconds</source>
        <translation>4 secondi</translation>
    </message>
    <message>
        <source>5 seconds</source>
        <translation>5 secondi</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Presenza</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation>Quali stazioni</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Caricamento</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>New Server</source>
        <translation>Nuovo server</translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation>Rimuovi server</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>ftp url</source>
        <translation>URL FTP</translation>
    </message>
    <message>
        <source>directory</source>
        <translation>cartella</translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation>cartella FTP</translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation>utente FTP</translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation>password FTP</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>giornalista</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>codice paese</translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation>codice paese FTP</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organizzazione</translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation>organizzazione FTP</translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation>URL Pelk</translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation>utente Pelk</translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation>password Pelk</translation>
    </message>
    <message>
        <source>author</source>
        <translation>autore</translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation>autore Pelk</translation>
    </message>
    <message>
        <source>id</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>pelk id</source>
        <translation>ID Pelk</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>brimel url</source>
        <translation>URL Brimel</translation>
    </message>
    <message>
        <source>brimel user</source>
        <translation>utente Brimel</translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation>password Brimel</translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation>organizzazione Brimel</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Cognome&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telefono&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Story</source>
        <translation>Servizio</translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation>Destinazione cloud</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>FTP Destination</source>
        <translation>Destinazione FTP</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Rete</translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation>Attiva strumenti di rete UPnP</translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation>Per impostare e verificare l&apos;inoltro delle porte.&lt;br&gt;Non tutti i router supportano UPnP in modo predefinito: assicurarsi che sia &lt;b&gt;anche&lt;/b&gt; attivato nel router, almeno per questo computer.</translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation>Ember+</translation>
    </message>
    <message>
        <source>instance name</source>
        <translation>nome istanza</translation>
    </message>
    <message>
        <source>port</source>
        <translation>porta</translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation>Verifica raggiungibilità</translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation>Mostra il nome istanza come titolo della finestra</translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation>Mostra il nome istanza come etichetta di gruppo</translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation>Aggancia alla griglia durante lo spostamento</translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation>Numero massimo di colonne</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation>Ultime 5 connesse</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutte</translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation>Lingua di sistema (%1)</translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation>Microfono come WAV</translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation>Mix come WAV</translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation>Flusso di ritorno come WAV</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation>Microfono e flusso di ritorno su canali separati</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation>Microfono e flusso di ritorno in file separati</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Caricamento...</translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation>Scegli la posizione di registrazione</translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation>Scegli la cartella cloud</translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation>Scegli il file di destinazione del backup</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archivio ZIP (*.zip)</translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation>Scegli l&apos;archivio da ripristinare</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Questa identità non viene registrata finché il nome utente o la password contiene una &quot;,&quot;. Rimuovere la &quot;,&quot; per usarla.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Nessuna configurazione disponibile</translation>
    </message>
    <message>
        <source>Not yet loaded</source>
        <translation>Non ancora caricata</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nuovo</translation>
    </message>
    <message>
        <source>Virtual</source>
        <translation>Virtuale</translation>
    </message>
    <message>
        <source>System Locale</source>
        <translation>Lingua di sistema</translation>
    </message>
    <message>
        <source>Last loaded: %1</source>
        <translation>Ultimo caricamento: %1</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Too many redirects</source>
        <translation>Troppi reindirizzamenti</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Reindirizzamento non sicuro</translation>
    </message>
</context>
<context>
    <name>QNativeSocketEngine</name>
    <message>
        <source>Connection reset by peer</source>
        <translation>Connessione annullata dalla controparte</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>La rete ha interrotto la connessione al ripristino</translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Errore durante il trasferimento di %1 - il server ha risposto: %2</translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation>Richiamata tra %1 secondi...</translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation>Configurazione scaricata correttamente</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Nessuna configurazione disponibile</translation>
    </message>
</context>
<context>
    <name>SettingsBackup</name>
    <message>
        <source>SET inisettings actpath FIRST</source>
        <translation>Impostare prima inisettings actpath</translation>
    </message>
    <message>
        <source>Cannot create archive %1</source>
        <translation>Impossibile creare l&apos;archivio %1</translation>
    </message>
    <message>
        <source>Cannot create settings %1</source>
        <translation>Impossibile creare le impostazioni %1</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>Impossibile chiudere l&apos;archivio</translation>
    </message>
    <message>
        <source>SET inisettings datapath actpath FIRST</source>
        <translation>Impostare prima inisettings datapath actpath</translation>
    </message>
    <message>
        <source>The archive holds more than %1 entries. Nothing was restored.</source>
        <translation>L&apos;archivio contiene più di %1 voci. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>Not a orva backup archive !</source>
        <translation>Non è un archivio di backup orva!</translation>
    </message>
    <message>
        <source>Corrupt zip archive</source>
        <translation>Archivio zip danneggiato</translation>
    </message>
    <message>
        <source>Cannot restore settings from %1</source>
        <translation>Impossibile ripristinare le impostazioni da %1</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name leads out of the data folder: %1. Nothing was restored.</source>
        <translation>L&apos;archivio contiene una voce il cui nome esce dalla cartella dei dati: %1. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is not allowed (empty, too long, or leading out of the data folder). Nothing was restored.</source>
        <translation>L&apos;archivio contiene una voce con un nome non consentito (vuoto, troppo lungo o che esce dalla cartella dei dati). Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>The archive entry %1 is larger than %2 MiB. Nothing was restored.</source>
        <translation>La voce dell&apos;archivio %1 supera %2 MiB. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>The archive&apos;s entries together are larger than %1 MiB. Nothing was restored.</source>
        <translation>Le voci dell&apos;archivio superano insieme %1 MiB. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>The archive holds a symbolic link (%1), which no backup holds. Nothing was restored.</source>
        <translation>L&apos;archivio contiene un collegamento simbolico (%1), che nessun backup contiene. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name contains a control character: %1. Nothing was restored.</source>
        <translation>L&apos;archivio contiene una voce il cui nome contiene un carattere di controllo: %1. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is too long for the file system: %1. Nothing was restored.</source>
        <translation>L&apos;archivio contiene una voce il cui nome è troppo lungo per il file system: %1. Non è stato ripristinato nulla.</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup settings to %2</source>
        <translation>Errore di archivio %1, impossibile salvare le impostazioni in %2</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup %2</source>
        <translation>Errore di archivio %1, impossibile salvare %2</translation>
    </message>
</context>
<context>
    <name>Upload</name>
    <message>
        <source>Upload</source>
        <translation>Caricamento</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>nome del file</translation>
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
        <translation>file BWF</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>giornalista</translation>
    </message>
    <message>
        <source>description</source>
        <translation>descrizione</translation>
    </message>
    <message>
        <source>country</source>
        <translation>paese</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organizzazione</translation>
    </message>
    <message>
        <source>department</source>
        <translation>reparto</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ferma</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Nascondi</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Creazione del file: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Impossibile creare il file da trasferire</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Interrotto</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connessione...</translation>
    </message>
    <message>
        <source>Uploading: </source>
        <translation>Caricamento in corso: </translation>
    </message>
    <message>
        <source>Upload ready: </source>
        <translation>Caricamento completato: </translation>
    </message>
    <message>
        <source>FTP error: The server stopped answering</source>
        <translation>Errore FTP: Il server non risponde più</translation>
    </message>
    <message>
        <source>FTP error: %1</source>
        <translation>Errore FTP: %1</translation>
    </message>
    <message>
        <source>FTP error: The server did not take the whole file</source>
        <translation>Errore FTP: Il server non ha ricevuto tutto il file</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>About Info</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Halvorn</source>
        <translation>Halvorn</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>&lt;span&gt;Made with care by &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</source>
        <translation>&lt;span&gt;Realizzato con cura da &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</translation>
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
        <translation>Modifica stazione</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>protocol</source>
        <translation>protocollo</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Impostare il protocollo da usare.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;invia e riceve un flusso RTP simmetrico con segnalazione integrata.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;invia e riceve un flusso RTP simmetrico con segnalazione integrata. Invia lo stesso flusso su tutte le interfacce di rete attive disponibili. Così, con una chiavetta 3G e una connessione WIFI, Orva invia 2 flussi. In questo modo, se 1 connessione cade, lo studio riceve ancora l&apos;altro. Inoltre Orva invia i flussi anche via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;e&lt;/span&gt; IPV6, se l&apos;interfaccia di rete e lo studio lo supportano.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP è uno standard EBU sostanzialmente uguale a SIP. Si può usare N/ACIP con formati come G711, G722 per collegarsi ad apparati VOIP standard. Oppure usare altri codec come AAC-HE o MP2 per collegarsi ad altri codec conformi a N/ACIP.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva può fare da sorgente per una stazione radio Shoutcast su internet gestita da voi.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva può fare da sorgente per una stazione radio Icecast su internet gestita da voi.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation>Clonazione flusso</translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation>Richiamata attiva</translation>
    </message>
    <message>
        <source>destination</source>
        <translation>destinazione</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inserire i dati del server/codec a cui collegarsi.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORTA o URL:PORTA, per esempio 192.0.2.10:5004 o studio.example.com:5004&lt;br/&gt;oppure un record DNS SRV: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;il nome del codec, @ e il server SIP (URL o indirizzo IP del server SIP), per esempio studio1@sip.example.com o studio1@192.0.2.20&lt;br/&gt;oppure solo il nome del codec se non c&apos;è un server SIP, per esempio studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast o Icecast&lt;/span&gt;&lt;br/&gt;IP:PORTA o URL:PORTA, per esempio stream.example.com:8000 o 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>stun</source>
        <translation>STUN</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inserire l&apos;indirizzo del server STUN come URL o indirizzo IP.&lt;/p&gt;&lt;p&gt;Compare solo se come protocollo si sceglie N/ACIP.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titolo</translation>
    </message>
    <message>
        <source>user</source>
        <translation>utente</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;L&apos;utente si può usare con i protocolli N/ACIP, Shoutcast o Icecast.&lt;/p&gt;&lt;p&gt;Sono le VOSTRE credenziali di accesso.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>password</source>
        <translation>password</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;La password si può usare con i protocolli N/ACIP, Shoutcast o Icecast.&lt;/p&gt;&lt;p&gt;Sono le VOSTRE credenziali di accesso.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>mount</source>
        <translation>punto di mount</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inserire un nome di mount quando si usa il protocollo Shoutcast o Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>answer format</source>
        <translation>formato di risposta</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Selezionare il formato codec del flusso &lt;span style=&quot; font-weight:600;&quot;&gt;in uscita&lt;/span&gt; verso lo studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>description</source>
        <translation>descrizione</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Inserire una descrizione quando si usa il protocollo Shoutcast o Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>format</source>
        <translation>formato</translation>
    </message>
    <message>
        <source>Clear Mode</source>
        <translation>Modalità trasparente</translation>
    </message>
    <message>
        <source>sample rate</source>
        <translation>frequenza di campionamento</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Impostare la frequenza di campionamento del formato codec selezionato. Per il flusso &lt;span style=&quot; font-weight:600;&quot;&gt;in uscita&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>bitrate</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Impostare il bitrate del formato codec selezionato. Per il flusso &lt;span style=&quot; font-weight:600;&quot;&gt;in uscita&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>frame</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Selezionare il numero di frame audio inviati in 1 pacchetto di rete. Così si può ridurre il bitrate lordo trasmesso su internet. Per ogni opzione si vedono il bitrate lordo risultante Rb e i pacchetti al secondo p/s.&lt;/p&gt;&lt;p&gt;Aumentando questo numero aumentano anche la lunghezza dei pacchetti e quindi, di poco, il ritardo, ma la minore frequenza dei pacchetti rende più facile il trasporto dei dati in rete.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation>buffer di
jitter (ms)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Questo è il buffer di jitter che Orva usa per il flusso di &lt;span style=&quot; font-weight:600;&quot;&gt;ritorno&lt;/span&gt;.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Non&lt;/span&gt; ha alcuna influenza sul flusso in uscita verso lo studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation>buffer di jitter</translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation>buffer di jitter
dinamico (ms)</translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation>jitter dinamico</translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation>Modalità talkback (premi per parlare)</translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation>Registrazione automatica attiva</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDEO</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>risoluzione</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>frequenza fotogrammi</translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation>intervallo
frame completi</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation>Test di raggiungibilità della porta</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Force format</source>
        <translation>Forza formato</translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation>Segui chiamante</translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation>Aggiungi una stazione</translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation>Il campo %1 è troppo lungo: si possono memorizzare al massimo %2 byte. Accorciarlo.</translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation>Predefinita (%1x%2)</translation>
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
        <translation>Ricevitore RTP multicast</translation>
    </message>
    <message>
        <source>RTP Multicast source</source>
        <translation>Sorgente RTP multicast</translation>
    </message>
</context>
<context>
    <name>asktocall</name>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Chiama</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>This station&apos;s audio format cannot be sent. Choose another format in the station editor before calling.</source>
        <translation>Il formato audio di questa stazione non può essere inviato. Scegliere un altro formato nell&apos;editor della stazione prima di chiamare.</translation>
    </message>
</context>
<context>
    <name>callwarning</name>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Pickup call</source>
        <translation>Rispondi</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignora</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rifiuta</translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation>Seleziona I/O audio</translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation>Latenza WASAPI</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation>FS ingresso = 44100 Hz </translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation>FS uscita = 44100 Hz </translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation>Dispositivo ASIO</translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation>Pannello di
controllo ASIO</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Dispositivo di ingresso</translation>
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
        <translation>Surround 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Surround 7.1</translation>
    </message>
    <message>
        <source>audio input list</source>
        <translation>elenco ingressi audio</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation>Canale di ingresso per il flusso mono:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Sinistro</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Destro</translation>
    </message>
    <message>
        <source>Left+Right</source>
        <translation>Sinistro+Destro</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Dispositivo di uscita</translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation>elenco uscite audio</translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation>Canale di uscita:</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Entrambi</translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation>Impostazioni Qor</translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation>Controllo Qor</translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation>Apri l&apos;app Qor Controller</translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation>Impostazioni TAVO</translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation>Controllo TAVO-D</translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation>Apri l&apos;app Tavo-D Controller</translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation>Prova micro in cuffia</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation>Tipo di driver audio</translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation>Windows standard</translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation>Modalità WASAPI condivisa</translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation>Modalità WASAPI esclusiva</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>disattivato</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>rimosso</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>scollegato</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>device</source>
        <translation>dispositivo</translation>
    </message>
    <message>
        <source>input</source>
        <translation>ingresso</translation>
    </message>
    <message>
        <source>output</source>
        <translation>uscita</translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation>L&apos;audio selezionato (%1) risulta %2:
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
        <translation>Ingresso</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Uscita</translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation>! FS ingresso = %1 Hz</translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation>! FS uscita = %1 Hz</translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation>Frequenze di campionamento diverse</translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation>Con WASAPI condiviso, le frequenze di campionamento di ingresso e uscita devono essere uguali!</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Predefinito di sistema</translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation>Seleziona una stazione</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nuova</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>elimina</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Ordina</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>svuota</translation>
    </message>
    <message>
        <source>station list</source>
        <translation>elenco stazioni</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>Ultimo uso</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation>Rubrica</translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation>Nessuna risposta completa entro %1 s.</translation>
    </message>
    <message>
        <source>The server sent no data of the answer for %1 s.</source>
        <translation>Il server non ha inviato dati della risposta per %1 s.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>La risposta supera %1 MiB.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Errore di download</translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation>È in corso il caricamento di un&apos;altra rubrica. Riprovare quando sarà arrivata.</translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation>URL della rubrica errato</translation>
    </message>
    <message>
        <source>Open error</source>
        <translation>Errore di apertura</translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation>URL della rubrica</translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation>Il download di %1 è stato interrotto. %2</translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation>Il server ha reindirizzato senza indicare una destinazione.</translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation>Il server ha reindirizzato a un indirizzo &quot;%1&quot;, che non viene caricato.</translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation>Il server ha reindirizzato a un indirizzo non valido.</translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation>Il server ha reindirizzato da https a http semplice, che non viene seguito.</translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation>Il server ha reindirizzato più di %1 volte.</translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation>Errore nel nome del file</translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation>Impossibile sovrascrivere la rubrica locale.
Rinominarla sul server web.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation>La rubrica %1 ricevuta non contiene alcuna stazione leggibile da questo programma. La rubrica memorizzata resta invariata.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation>La rubrica %1 ricevuta non contiene alcuna stazione leggibile da questo programma. Non è stato aggiunto nulla.</translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation>La rubrica %1 non è stata aggiunta: l&apos;elenco delle rubriche è pieno.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation>Il file di rubrica %1 contiene più stazioni di quante il programma ne gestisca, quindi le modifiche non vi vengono scritte.</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation>Impossibile scrivere il file di rubrica %1 (%2). Mantiene il contenuto precedente.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation>Il file di rubrica %1 non contiene alcuna stazione leggibile da questo programma e non è stato possibile conservarlo con un altro nome.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation>Il file di rubrica %1 non contiene alcuna stazione leggibile da questo programma. È stato conservato come %2.</translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation>Impossibile leggere il file %1 (%2).</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation>Impossibile scrivere il file di rubrica %1 (%2).</translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation>Nessuna rubrica aggiunta da %1: non contiene stazioni leggibili da questo programma, oppure l&apos;elenco delle rubriche è pieno.</translation>
    </message>
    <message>
        <source>Web links</source>
        <translation>Link web</translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation>Codec non supportato</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation>Elimina stazione</translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation>Rimuovere &quot;%1&quot;?
Confermare?</translation>
    </message>
    <message>
        <source>true</source>
        <translation>sì</translation>
    </message>
    <message>
        <source>false</source>
        <translation>no</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>non è un file</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>mancante</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>più grande di %1 byte</translation>
    </message>
    <message>
        <source>short write</source>
        <translation>scrittura incompleta</translation>
    </message>
    <message>
        <source>the scrambler refused the text</source>
        <translation>il codificatore ha rifiutato il testo</translation>
    </message>
    <message>
        <source>Can not load phonebook
%1</source>
        <translation>Impossibile caricare la rubrica
%1</translation>
    </message>
    <message>
        <source>Check SSL libs
Support SSL:  %1
Lib Version: %2
Lib Build Version: %3</source>
        <translation>Verificare le librerie SSL
SSL supportato:  %1
Versione della libreria: %2
Versione di compilazione: %3</translation>
    </message>
</context>
<context>
    <name>fileview</name>
    <message>
        <source>Rename</source>
        <translation>Rinomina</translation>
    </message>
    <message>
        <source>%1 cannot be renamed to %2: %3</source>
        <translation>%1 non può essere rinominato in %2: %3</translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation>Codice PIN della stazione</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Stazione</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>Codice PIN</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>swupdate</name>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>A newer version of Orvacast is available: 1.1.7
Do you want to quit Orvacast and download this latest version ?
After downloading you can install Orvacast over the old one.
Version history:</source>
        <translation>È disponibile una versione più recente di Orvacast: 1.1.7
Chiudere Orvacast e scaricare quest&apos;ultima versione?
Dopo il download è possibile installare Orvacast sopra quella precedente.
Cronologia delle versioni:</translation>
    </message>
    <message>
        <source>history list</source>
        <translation>cronologia versioni</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Scarica</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Salta versione</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation>È disponibile una versione più recente di %1: %2
%3
Cronologia delle versioni dalla versione installata %4:</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation>È disponibile una versione più recente di %1: %2
Cronologia delle versioni dalla versione installata %3:</translation>
    </message>
    <message>
        <source>No browser could open the address
%1
Please open it yourself.</source>
        <translation>Nessun browser ha potuto aprire l&apos;indirizzo
%1
Aprirlo manualmente.</translation>
    </message>
</context>
<context>
    <name>uploadAFT</name>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;File name&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nome del file&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Priorità</translation>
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
        <translation>File BWF</translation>
    </message>
    <message>
        <source>VSat</source>
        <translation>VSat</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Codec audio</translation>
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
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Titolo</translation>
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
        <translation>Stato</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ferma</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Caricamento della cronologia...</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>File caricato</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Creazione del file: </translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Interrotto</translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Impossibile creare il file da trasferire</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Accesso impossibile</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Caricamento</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Accesso eseguito</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>Impossibile ottenere l’ID della transazione</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Errore di caricamento:%1, stato:%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>Registrazione del caricamento</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Errore nella registrazione del caricamento</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Pronto !</translation>
    </message>
    <message>
        <source>SSL certificate error:
%1</source>
        <translation>Errore del certificato SSL:
%1</translation>
    </message>
</context>
<context>
    <name>uploadDIRA</name>
    <message>
        <source>Dialog</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Nome del file</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Casella</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Note</translation>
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
        <translation>File BWF</translation>
    </message>
    <message>
        <source>Destinations</source>
        <translation>Destinazioni</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destinazione</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Ora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ferma</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Caricamento della cronologia...</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Creazione del file: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Impossibile creare il file da trasferire</translation>
    </message>
    <message>
        <source>Creating box...</source>
        <translation>Creazione della casella...</translation>
    </message>
    <message>
        <source>Send file metadata...</source>
        <translation>Invio dei metadati del file...</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Caricamento</translation>
    </message>
    <message>
        <source>Finishing upload...</source>
        <translation>Completamento del caricamento...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Errore di caricamento:%1, stato:%2</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Accesso impossibile</translation>
    </message>
    <message>
        <source>Error at getting destinations:%1, status:%2</source>
        <translation>Errore nel caricamento delle destinazioni:%1, stato:%2</translation>
    </message>
    <message>
        <source>Error at history:%1, status:%2</source>
        <translation>Errore nella cronologia:%1, stato:%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Errore nella creazione della casella</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Errore nell’invio dei metadati del file</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Errore durante il caricamento</translation>
    </message>
    <message>
        <source>Error at finishing box</source>
        <translation>Errore nella chiusura della casella</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Pronto !</translation>
    </message>
</context>
<context>
    <name>uploadFT</name>
    <message>
        <source>File Transfer</source>
        <translation>Trasferimento file</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Aggiungi file</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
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
        <translation>Immagine</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Testo</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Metadaten</source>
        <translation>Metadati</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Codec audio</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Luogo</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Given name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nome&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Cognome</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefono</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commento</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Destinatari</translation>
    </message>
    <message>
        <source>Request targets...</source>
        <translation>Richiedi destinatari...</translation>
    </message>
    <message>
        <source>Files to Transfer</source>
        <translation>File da trasferire</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Data / Ora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Cancella cronologia</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>Disable SSL only for this Transmission</source>
        <translation>Disattiva SSL solo per questa trasmissione</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Try Resend</source>
        <translation>Riprova invio</translation>
    </message>
    <message>
        <source>Resend</source>
        <translation>Reinvia</translation>
    </message>
    <message>
        <source>%1 GB used / %2 GB remaining</source>
        <translation>%1 GB usati / %2 GB rimanenti</translation>
    </message>
    <message>
        <source>File added</source>
        <translation>File aggiunto</translation>
    </message>
    <message>
        <source>Error: %1 is not a regular file</source>
        <translation>Errore: %1 non è un file normale</translation>
    </message>
    <message>
        <source>Error: File %1 is empty</source>
        <translation>Errore: il file %1 è vuoto</translation>
    </message>
    <message>
        <source>Error: transmission of executable not supported</source>
        <translation>Errore: la trasmissione di eseguibili non è supportata</translation>
    </message>
    <message>
        <source>Please complete required (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) fields</source>
        <translation>Compilare i campi obbligatori (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;)</translation>
    </message>
    <message>
        <source>Error: Trying again in %1 seconds</source>
        <translation>Errore: nuovo tentativo tra %1 secondi</translation>
    </message>
    <message>
        <source>Transfer stopped by user</source>
        <translation>Trasferimento interrotto dall&apos;utente</translation>
    </message>
    <message>
        <source>Story Cancelled</source>
        <translation>Servizio annullato</translation>
    </message>
    <message>
        <source>Select Audio to Add</source>
        <translation>Seleziona audio da aggiungere</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)</source>
        <translation>File audio (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Tutti (*.*)</translation>
    </message>
    <message>
        <source>Select Video to Add</source>
        <translation>Seleziona video da aggiungere</translation>
    </message>
    <message>
        <source>Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)</source>
        <translation>File video (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Tutti (*.*)</translation>
    </message>
    <message>
        <source>Select Image to Add</source>
        <translation>Seleziona immagine da aggiungere</translation>
    </message>
    <message>
        <source>Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)</source>
        <translation>File immagine (*.png *.gif *.jpg *.bmp *.tiff);Tutti (*.*)</translation>
    </message>
    <message>
        <source>Select Text File to Add</source>
        <translation>Seleziona file di testo da aggiungere</translation>
    </message>
    <message>
        <source>Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)</source>
        <translation>File di testo (*.txt *.doc *.docx *.odt *.pdf);Tutti (*.*)</translation>
    </message>
    <message>
        <source>Select File to Add</source>
        <translation>Seleziona file da aggiungere</translation>
    </message>
    <message>
        <source>Any (*.*)</source>
        <translation>Tutti (*.*)</translation>
    </message>
    <message>
        <source>Meta data retrieved from story %1</source>
        <translation>Metadati ripresi dal servizio %1</translation>
    </message>
    <message>
        <source>Error at upload request, Server replied: %1</source>
        <translation>Errore nella richiesta di caricamento, il server ha risposto: %1</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Risposta non valida</translation>
    </message>
    <message>
        <source>Ready, Story sent successfully</source>
        <translation>Pronto, servizio inviato correttamente</translation>
    </message>
    <message>
        <source>Error at upload, Server replied: %1</source>
        <translation>Errore nel caricamento, il server ha risposto: %1</translation>
    </message>
    <message>
        <source>Error at LRA list request, Server replied: %1</source>
        <translation>Errore nella richiesta della lista LRA, il server ha risposto: %1</translation>
    </message>
    <message>
        <source>LRA list empty response</source>
        <translation>Lista LRA: risposta vuota</translation>
    </message>
    <message>
        <source>LRA list read error</source>
        <translation>Lista LRA: errore di lettura</translation>
    </message>
    <message>
        <source>SSL certificate Error</source>
        <translation>Errore del certificato SSL</translation>
    </message>
    <message>
        <source>Transferred Files</source>
        <translation>File trasferiti</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
%1</source>
        <translation>Chiamata in arrivo da:
%1</translation>
    </message>
</context>
</TS>
