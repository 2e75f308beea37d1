<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find server: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open port </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> for listening</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Réglages non pris en charge.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not logon to: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Error nr:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No response from server: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no size info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk space only %1m %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>remains</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: </source>
        <translation>La réponse du serveur est trop volumineuse : </translation>
    </message>
</context>
<context>
    <name>ChooseName</name>
    <message>
        <source>ORVACAST VK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseURL</name>
    <message>
        <source>Add phonebook from a URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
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
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Create playlist</source>
        <translation>Créer une liste de lecture</translation>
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
        <translation>Partager</translation>
    </message>
    <message>
        <source>Render...</source>
        <translation>Générer...</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>supprimer</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Publier</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>liste des fichiers</translation>
    </message>
    <message>
        <source>zoom less</source>
        <translation>zoom arrière</translation>
    </message>
    <message>
        <source>zoom more</source>
        <translation>zoom avant</translation>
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
        <translation>définir le début</translation>
    </message>
    <message>
        <source>kick back</source>
        <translation>un pas en arrière</translation>
    </message>
    <message>
        <source>kick forward</source>
        <translation>un pas en avant</translation>
    </message>
    <message>
        <source>set end</source>
        <translation>définir la fin</translation>
    </message>
    <message>
        <source>previous</source>
        <translation>précédent</translation>
    </message>
    <message>
        <source>rewind</source>
        <translation>retour rapide</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>arrêt</translation>
    </message>
    <message>
        <source>play</source>
        <translation>lecture</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>avance rapide</translation>
    </message>
    <message>
        <source>next</source>
        <translation>suivant</translation>
    </message>
    <message>
        <source>The program&apos;s data folder is not set: editing is off.</source>
        <translation>Le dossier de données du programme n&apos;est pas défini : l&apos;édition est désactivée.</translation>
    </message>
    <message>
        <source>The work folder %1 is a symbolic link: editing is off.</source>
        <translation>Le dossier de travail %1 est un lien symbolique : l&apos;édition est désactivée.</translation>
    </message>
    <message>
        <source>The work folder %1 is not a folder: editing is off.</source>
        <translation>Le dossier de travail %1 n&apos;est pas un dossier : l&apos;édition est désactivée.</translation>
    </message>
    <message>
        <source>Open ...</source>
        <translation>Ouvrir ...</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Ajouter un fichier</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Supprimer le fichier</translation>
    </message>
    <message>
        <source>Fade In</source>
        <translation>Fondu d&apos;entrée</translation>
    </message>
    <message>
        <source>Fade Out</source>
        <translation>Fondu de sortie</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Insérer</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Rogner</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>to original file</source>
        <translation>vers le fichier d&apos;origine</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Générer</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>Audio editor</source>
        <translation>Éditeur audio</translation>
    </message>
    <message>
        <source>The path of %1 is too long to be edited.</source>
        <translation>Le chemin de %1 est trop long pour être édité.</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>le fichier %1 ne peut pas être lu</translation>
    </message>
    <message>
        <source>the result is too long for a WAV file</source>
        <translation>le résultat est trop long pour un fichier WAV</translation>
    </message>
    <message>
        <source>there is nothing to render</source>
        <translation>il n&apos;y a rien à rendre</translation>
    </message>
    <message>
        <source>the file cannot be created (%1)</source>
        <translation>le fichier ne peut pas être créé (%1)</translation>
    </message>
    <message>
        <source>not everything could be written (is the disk full?)</source>
        <translation>tout n&apos;a pas pu être écrit (le disque est-il plein ?)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>not changed, %1</source>
        <translation>non modifié, %1</translation>
    </message>
    <message>
        <source>not changed, no undo copy could be made</source>
        <translation>non modifié, aucune copie pour annuler n&apos;a pu être créée</translation>
    </message>
    <message>
        <source>not changed, the edited file could not replace it</source>
        <translation>non modifié, le fichier modifié n&apos;a pas pu le remplacer</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>not changed, the copy could not replace it</source>
        <translation>non modifié, la copie n&apos;a pas pu le remplacer</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>not changed, no redo copy could be made</source>
        <translation>non modifié, aucune copie pour rétablir n&apos;a pu être créée</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revenir</translation>
    </message>
    <message>
        <source>not changed, the original copy could not replace it</source>
        <translation>non modifié, la copie de l&apos;original n&apos;a pas pu le remplacer</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Annuler (%1)</translation>
    </message>
    <message>
        <source>Redo (%1)</source>
        <translation>Rétablir (%1)</translation>
    </message>
    <message>
        <source>Save the whole playlist to a new uncompressed wave file.</source>
        <translation>Enregistrer toute la liste de lecture dans un nouveau fichier WAV non compressé.</translation>
    </message>
    <message>
        <source>Save the selected area to a new uncompressed wave file.</source>
        <translation>Enregistrer la zone sélectionnée dans un nouveau fichier WAV non compressé.</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Rendu</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Le fichier existe</translation>
    </message>
    <message>
        <source>Use </source>
        <translation>Utiliser </translation>
    </message>
    <message>
        <source> instead ?</source>
        <translation> à la place ?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
    <message>
        <source>Error: </source>
        <translation>Erreur : </translation>
    </message>
    <message>
        <source>File was not in List</source>
        <translation>Le fichier n&apos;était pas dans la liste</translation>
    </message>
    <message>
        <source>Invalid json filename</source>
        <translation>Nom de fichier JSON invalide</translation>
    </message>
    <message>
        <source>Could not create sornft directory</source>
        <translation>Impossible de créer le dossier sornft</translation>
    </message>
    <message>
        <source>The story file cannot be read</source>
        <translation>Le fichier du reportage ne peut pas être lu</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Mauvaise version du modèle</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>Impossible d&apos;archiver le reportage</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>Impossible de récupérer le reportage</translation>
    </message>
    <message>
        <source>Error: History cannot be cleared</source>
        <translation>Erreur : l&apos;historique ne peut pas être effacé</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyé</translation>
    </message>
    <message>
        <source>! Read Error</source>
        <translation>! Erreur de lecture</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>Le serveur de reportages (Upload/FT/Host) n&apos;est pas défini ou pas utilisable</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Réponse invalide</translation>
    </message>
    <message>
        <source>Sending: %1</source>
        <translation>Envoi : %1</translation>
    </message>
    <message>
        <source>Sending: MetaData</source>
        <translation>Envoi : métadonnées</translation>
    </message>
    <message>
        <source>Ready, Files Send Successfully</source>
        <translation>Terminé, fichiers envoyés avec succès</translation>
    </message>
</context>
<context>
    <name>FtFileEntry</name>
    <message>
        <source>File cannot be read</source>
        <translation>Le fichier ne peut pas être lu</translation>
    </message>
    <message>
        <source>Creating File: </source>
        <translation>Création du fichier : </translation>
    </message>
    <message>
        <source>Cannot create file for uploading</source>
        <translation>Impossible de créer le fichier à envoyer</translation>
    </message>
    <message>
        <source>Invalid file locator or token: %1</source>
        <translation>Nom de fichier serveur ou jeton invalide : %1</translation>
    </message>
    <message>
        <source>Cannot read File: %1</source>
        <translation>Impossible de lire le fichier : %1</translation>
    </message>
    <message>
        <source>The file has changed since it was added: %1</source>
        <translation>Le fichier a changé depuis son ajout : %1</translation>
    </message>
    <message>
        <source>Read Error %1</source>
        <translation>Erreur de lecture %1</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>Le serveur de reportages (Upload/FT/Host) n&apos;est pas défini ou pas utilisable</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The audio input device%1 was lost.</source>
        <translation>Le périphérique d&apos;entrée audio%1 a été perdu.</translation>
    </message>
    <message>
        <source>The audio output device%1 was lost.</source>
        <translation>Le périphérique de sortie audio%1 a été perdu.</translation>
    </message>
    <message>
        <source>The audio device%1 was lost.</source>
        <translation>Le périphérique audio%1 a été perdu.</translation>
    </message>
    <message>
        <source>The connection has been ended.</source>
        <translation>La connexion a été terminée.</translation>
    </message>
</context>
<context>
    <name>LiveWindow</name>
    <message>
        <source>Orvacast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Headphone level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished">À propos</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation type="unfinished">Choisir une station...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation type="unfinished">Choisir le fichier d&apos;enregistrement...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>50:00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation type="unfinished">Ouvrir un fichier à lire...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Talk Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dail Pad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tried to call </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incoming call from: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not connect to:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
But that user is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
But that user cancelled the call.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
But that user is busy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
But that user refused the requested format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
But that user does not seem to exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Orvacast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Add Phonebook</source>
        <translation>Ajouter un annuaire</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Présence</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Ouvrir un fichier à lire...</translation>
    </message>
    <message>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Choisir le fichier d&apos;enregistrement...</translation>
    </message>
    <message>
        <source>From a file</source>
        <translation>À partir d&apos;un fichier</translation>
    </message>
    <message>
        <source>From a URL</source>
        <translation>À partir d&apos;une URL</translation>
    </message>
    <message>
        <source>Add Station...</source>
        <translation>Ajouter une station...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Sound file Player</source>
        <translation>Lecteur de fichiers audio</translation>
    </message>
    <message>
        <source>P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Éditeur audio</translation>
    </message>
    <message>
        <source>E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AFT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>U</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Transfer</source>
        <translation>Transfert de fichiers</translation>
    </message>
    <message>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STORY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Story transfer</source>
        <translation>Transfert de sujets</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Choisir une station...</translation>
    </message>
    <message>
        <source>S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Choisir les entrées/sorties audio...</translation>
    </message>
    <message>
        <source>A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select video ...</source>
        <translation>Choisir la vidéo ...</translation>
    </message>
    <message>
        <source>Select video</source>
        <translation>Choisir la vidéo</translation>
    </message>
    <message>
        <source>V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Options...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>available</source>
        <translation>disponible</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>occupé</translation>
    </message>
    <message>
        <source>away</source>
        <translation>absent</translation>
    </message>
    <message>
        <source>on the phone</source>
        <translation>au téléphone</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>hors ligne</translation>
    </message>
    <message>
        <source>Invite guest...</source>
        <translation>Inviter un invité...</translation>
    </message>
    <message>
        <source>Invite guest via email</source>
        <translation>Inviter un invité par e-mail</translation>
    </message>
    <message>
        <source>Mixing console...</source>
        <translation>Console de mixage...</translation>
    </message>
    <message>
        <source>Open Mixing console</source>
        <translation>Ouvrir la console de mixage</translation>
    </message>
    <message>
        <source>Manage ...</source>
        <translation>Gérer ...</translation>
    </message>
    <message>
        <source>Open Vesko Manager </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Répondeur</translation>
    </message>
    <message>
        <source>M</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Guest list</source>
        <translation>Liste des invités</translation>
    </message>
    <message>
        <source>PelkMailbox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added to station list:
</source>
        <translation>Ajouté à la liste des stations :
</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Ajouter un annuaire à partir d&apos;un fichier</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load PhoneBook</source>
        <translation>Charger l&apos;annuaire</translation>
    </message>
    <message>
        <source>Phone book loaded succesfully</source>
        <translation>Annuaire chargé avec succès</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Due to current system policies,&lt;br&gt;a recording can not be created at this location:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Please choose a different recording location in Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load as Phonebook: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Charger le fichier</translation>
    </message>
    <message>
        <source>This type of file is not supported</source>
        <translation>Ce type de fichier n&apos;est pas pris en charge</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Cannot find %1 Translation Resource</source>
        <translation>Traduction %1 introuvable</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QToolButton
{
	border: none;
	border-image: none;
}</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CUE  LEVEL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CUE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>number On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>number on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>number Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>number off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per Session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per Month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>per Year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>as Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16 bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24 bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recording location:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>recording location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dB Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SIP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sip user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sip password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sip server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>displayname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>4 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Presence</source>
        <translation type="unfinished">Présence</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ftp url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reporter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>country code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>organisation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pelk id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brimel url</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brimel user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Given name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Story</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FTP Destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>instance name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last loaded: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Cette identité n&apos;est pas enregistrée tant que son nom d&apos;utilisateur ou son mot de passe contient une &quot;,&quot;. Supprimez la &quot;,&quot; pour l&apos;utiliser.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QWizard</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsBackup</name>
    <message>
        <source>SET inisettings actpath FIRST</source>
        <translation>Définir d&apos;abord inisettings actpath</translation>
    </message>
    <message>
        <source>Cannot create archive %1</source>
        <translation>Impossible de créer l&apos;archive %1</translation>
    </message>
    <message>
        <source>Cannot backup settings to %1</source>
        <translation>Impossible de sauvegarder les réglages dans %1</translation>
    </message>
    <message>
        <source>Cannot create settings %1</source>
        <translation>Impossible de créer les réglages %1</translation>
    </message>
    <message>
        <source>Cannot backup %1</source>
        <translation>Impossible de sauvegarder %1</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>Impossible de fermer l&apos;archive</translation>
    </message>
    <message>
        <source>Archive error %1, </source>
        <translation>Erreur d&apos;archive %1, </translation>
    </message>
    <message>
        <source>SET inisettings datapath actpath FIRST</source>
        <translation>Définir d&apos;abord inisettings datapath actpath</translation>
    </message>
    <message>
        <source>The archive holds more than %1 entries. Nothing was restored.</source>
        <translation>L&apos;archive contient plus de %1 entrées. Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>Not a orva backup archive !</source>
        <translation>Ce n&apos;est pas une archive de sauvegarde orva !</translation>
    </message>
    <message>
        <source>Corrupt zip archive</source>
        <translation>Archive zip corrompue</translation>
    </message>
    <message>
        <source>Cannot restore settings from %1</source>
        <translation>Impossible de restaurer les réglages depuis %1</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name leads out of the data folder: %1. Nothing was restored.</source>
        <translation>L&apos;archive contient une entrée dont le nom sort du dossier de données : %1. Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is not allowed (empty, too long, or leading out of the data folder). Nothing was restored.</source>
        <translation>L&apos;archive contient une entrée au nom non autorisé (vide, trop long ou sortant du dossier de données). Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>The archive entry %1 is larger than %2 MiB. Nothing was restored.</source>
        <translation>L&apos;entrée d&apos;archive %1 dépasse %2 Mio. Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>The archive&apos;s entries together are larger than %1 MiB. Nothing was restored.</source>
        <translation>Les entrées de l&apos;archive dépassent ensemble %1 Mio. Rien n&apos;a été restauré.</translation>
    </message>
</context>
<context>
    <name>Upload</name>
    <message>
        <source>Upload</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>nom du fichier</translation>
    </message>
    <message>
        <source>server</source>
        <translation>serveur</translation>
    </message>
    <message>
        <source>codec</source>
        <translation>codec</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>débit</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>fichier BWF</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>reporter</translation>
    </message>
    <message>
        <source>description</source>
        <translation>description</translation>
    </message>
    <message>
        <source>country</source>
        <translation>pays</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organisation</translation>
    </message>
    <message>
        <source>department</source>
        <translation>service</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Masquer</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Création du fichier : </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Impossible de créer le fichier à transférer</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion...</translation>
    </message>
    <message>
        <source>Uploading: </source>
        <translation>Envoi en cours : </translation>
    </message>
    <message>
        <source>FTP error: </source>
        <translation>Erreur FTP : </translation>
    </message>
    <message>
        <source>The server stopped answering</source>
        <translation>Le serveur ne répond plus</translation>
    </message>
    <message>
        <source>The server did not take the whole file</source>
        <translation>Le serveur n’a pas reçu tout le fichier</translation>
    </message>
    <message>
        <source>Upload ready: </source>
        <translation>Envoi terminé : </translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>About Info</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Halvorn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>&lt;span&gt;Made with care by &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</source>
        <translation>&lt;span&gt;Conçu avec soin par &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</translation>
    </message>
    <message>
        <source>ORVACAST VK Build %1</source>
        <translation>ORVACAST VK version %1</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>destination</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mount</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>answer format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sample rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>framerate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Force format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7.1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>asktocall</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This station&apos;s audio format cannot be sent. Choose another format in the station editor before calling.</source>
        <translation>Le format audio de cette station ne peut pas être envoyé. Choisissez un autre format dans l&apos;éditeur de station avant d&apos;appeler.</translation>
    </message>
</context>
<context>
    <name>callwarning</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pickup call</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reject</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mono</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>audio input list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left+Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QPushButton { height: 2em; background: transparent; border-image: url(:/pushbuttongray) 6 6 6 6; border-width: 6px; color: white; font: bold; font-family: &quot;Neo Sans&quot;; }
QPushButton:disabled { border-image: url(:/pushbuttonoffgray) 6 6 6 6; color: rgba(255, 255, 255, 50%); }
QPushButton:checked { border-image: url(:/pushbuttonsel) 6 6 6 6; }
QPushButton:pressed { border-image: url(:/pushbuttonselh) 6 6 6 6; }</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>L</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LFE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SLs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SRs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SLr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SRr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>station list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last used</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server sent nothing for %1 s.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>La réponse dépasse %1 Mio.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not load phonebook
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Web links</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>swupdate</name>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer version of Orvacast is available: 1.1.7
Do you want to quit Orvacast and download this latest version ?
After downloading you can install Orvacast over the old one.
Version history:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>history list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No browser could open the address
%1
Please open it yourself.</source>
        <translation>Aucun navigateur n&apos;a pu ouvrir l&apos;adresse
%1
Veuillez l&apos;ouvrir vous-même.</translation>
    </message>
</context>
<context>
    <name>uploadAFT</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;File name&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nom du fichier&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Priority</translation>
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
        <translation>Fichier BWF</translation>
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
        <translation>Historique</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Titre</translation>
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
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Chargement de l’historique...</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Fichier chargé</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Création du fichier : </translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Impossible de créer le fichier à transférer</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Connexion impossible</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Envoi en cours</translation>
    </message>
    <message>
        <source>SSL certificate error:
</source>
        <translation>Erreur de certificat SSL :
</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>Impossible d’obtenir l’identifiant de transaction</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Erreur d’envoi :%1, état :%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>Enregistrement de l’envoi</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Erreur à l’enregistrement de l’envoi</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Terminé !</translation>
    </message>
</context>
<context>
    <name>uploadDIRA</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Boîte</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Remarques</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>BWF</source>
        <translation>BWF</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>Fichier BWF</translation>
    </message>
    <message>
        <source>Destinations</source>
        <translation>Destinations</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Chargement de l’historique...</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Création du fichier : </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Impossible de créer le fichier à transférer</translation>
    </message>
    <message>
        <source>Creating box...</source>
        <translation>Création de la boîte...</translation>
    </message>
    <message>
        <source>Send file metadata...</source>
        <translation>Envoi des métadonnées du fichier...</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Envoi en cours</translation>
    </message>
    <message>
        <source>Finishing upload...</source>
        <translation>Fin de l’envoi...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Erreur d’envoi :%1, état :%2</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Connexion impossible</translation>
    </message>
    <message>
        <source>Error at getting destinations:%1, status:%2</source>
        <translation>Erreur au chargement des destinations :%1, état :%2</translation>
    </message>
    <message>
        <source>Error at history:%1, status:%2</source>
        <translation>Erreur d’historique :%1, état :%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Erreur à la création de la boîte</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Erreur à l’envoi des métadonnées du fichier</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Erreur pendant l’envoi</translation>
    </message>
    <message>
        <source>Error at finishing box</source>
        <translation>Erreur à la clôture de la boîte</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Terminé !</translation>
    </message>
</context>
<context>
    <name>uploadFT</name>
    <message>
        <source>File Transfer</source>
        <translation>Transfert de fichiers</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Ajouter des fichiers</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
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
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texte</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Metadaten</source>
        <translation>Métadonnées</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Codec audio</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Lieu</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Given name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Prénom&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Téléphone</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Commentaire</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Destinataires</translation>
    </message>
    <message>
        <source>Request targets...</source>
        <translation>Demander les destinataires...</translation>
    </message>
    <message>
        <source>Files to Transfer</source>
        <translation>Fichiers à transférer</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Date / Heure</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Effacer l&apos;historique</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Disable SSL only for this Transmission</source>
        <translation>Désactiver SSL pour cette transmission uniquement</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Try Resend</source>
        <translation>Réessayer l&apos;envoi</translation>
    </message>
    <message>
        <source>Resend</source>
        <translation>Renvoyer</translation>
    </message>
    <message>
        <source>%1 GB used / %2 GB remaining</source>
        <translation>%1 Go utilisés / %2 Go restants</translation>
    </message>
    <message>
        <source>File added</source>
        <translation>Fichier ajouté</translation>
    </message>
    <message>
        <source>Error: %1 is not a regular file</source>
        <translation>Erreur : %1 n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>Error: File %1 is empty</source>
        <translation>Erreur : le fichier %1 est vide</translation>
    </message>
    <message>
        <source>Error: transmission of executable not supported</source>
        <translation>Erreur : la transmission d&apos;exécutables n&apos;est pas prise en charge</translation>
    </message>
    <message>
        <source>Please complete required (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) fields</source>
        <translation>Veuillez remplir les champs obligatoires (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;)</translation>
    </message>
    <message>
        <source>Error: Trying again in %1 seconds</source>
        <translation>Erreur : nouvel essai dans %1 secondes</translation>
    </message>
    <message>
        <source>Transfer stopped by user</source>
        <translation>Transfert arrêté par l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Story Cancelled</source>
        <translation>Sujet annulé</translation>
    </message>
    <message>
        <source>Select Audio to Add</source>
        <translation>Choisir l&apos;audio à ajouter</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)</source>
        <translation>Fichiers audio (*.wav *.bwf *.opl *.mus *.mp3);Liste de lecture (*.opl);Tous (*.*)</translation>
    </message>
    <message>
        <source>Select Video to Add</source>
        <translation>Choisir la vidéo à ajouter</translation>
    </message>
    <message>
        <source>Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)</source>
        <translation>Fichiers vidéo (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Tous (*.*)</translation>
    </message>
    <message>
        <source>Select Image to Add</source>
        <translation>Choisir l&apos;image à ajouter</translation>
    </message>
    <message>
        <source>Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)</source>
        <translation>Fichiers image (*.png *.gif *.jpg *.bmp *.tiff);Tous (*.*)</translation>
    </message>
    <message>
        <source>Select Text File to Add</source>
        <translation>Choisir le fichier texte à ajouter</translation>
    </message>
    <message>
        <source>Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)</source>
        <translation>Fichiers texte (*.txt *.doc *.docx *.odt *.pdf);Tous (*.*)</translation>
    </message>
    <message>
        <source>Select File to Add</source>
        <translation>Choisir le fichier à ajouter</translation>
    </message>
    <message>
        <source>Any (*.*)</source>
        <translation>Tous (*.*)</translation>
    </message>
    <message>
        <source>Meta data retrieved from story %1</source>
        <translation>Métadonnées reprises du sujet %1</translation>
    </message>
    <message>
        <source>Error at upload request, Server replied: %1</source>
        <translation>Erreur lors de la demande d&apos;envoi, réponse du serveur : %1</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Réponse non valide</translation>
    </message>
    <message>
        <source>Ready, Story sent successfully</source>
        <translation>Terminé, sujet envoyé avec succès</translation>
    </message>
    <message>
        <source>Error at upload, Server replied: %1</source>
        <translation>Erreur lors de l&apos;envoi, réponse du serveur : %1</translation>
    </message>
    <message>
        <source>Error at LRA list request, Server replied: %1</source>
        <translation>Erreur lors de la demande de la liste LRA, réponse du serveur : %1</translation>
    </message>
    <message>
        <source>LRA list empty response</source>
        <translation>Liste LRA : réponse vide</translation>
    </message>
    <message>
        <source>LRA list read error</source>
        <translation>Liste LRA : erreur de lecture</translation>
    </message>
    <message>
        <source>SSL certificate Error</source>
        <translation>Erreur de certificat SSL</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
