<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>BoundedNetworkManager</name>
    <message>
        <source>The server sent no complete answer head within %1 s.</source>
        <translation>Le serveur n&apos;a pas envoyé d&apos;en-tête de réponse complet en %1 s.</translation>
    </message>
    <message>
        <source>The data to send ended before its announced length.</source>
        <translation>Les données à envoyer se sont terminées avant leur longueur annoncée.</translation>
    </message>
    <message>
        <source>The head of the server&apos;s answer is larger than %1 KiB.</source>
        <translation>L&apos;en-tête de la réponse du serveur dépasse %1 Kio.</translation>
    </message>
    <message>
        <source>The server sent its answer in a transfer coding this program does not read: %1.</source>
        <translation>Le serveur a envoyé sa réponse dans un codage de transfert que ce programme ne lit pas : %1.</translation>
    </message>
</context>
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation>Erreur audio</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Entrée : %2&lt;br&gt;Sortie : %3</translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation>Impossible de démarrer les E/S audio.
Vérifiez la fréquence d&apos;échantillonnage ou les connexions.
Entrée : %1
Sortie : %2</translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation>Aucune adresse de serveur indiquée.
Veuillez saisir l&apos;URL ou l&apos;adresse IP dans le champ serveur.</translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation>Aucun serveur libre trouvé
Réessayer plus tard ?</translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation>Impossible de rejoindre le groupe multicast </translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation>Impossible d&apos;ouvrir un port local</translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation>Vous ne pouvez pas vous appeler vous-même</translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation>Aucun format de codec défini.
Il est réglé sur « Suivre l&apos;appelant »</translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation>Micro coupé</translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Réglages non pris en charge.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation>Erreur dans les métadonnées.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Mémoire insuffisante.</translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation>Paramètre erroné dans les réglages du serveur.</translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation>Codec occupé.</translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation>Codec refusé.</translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation>Impossible de s&apos;enregistrer sur le serveur SIP.
Nom d&apos;utilisateur ou mot de passe erroné ?</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Pas de réponse.</translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation>le serveur n&apos;accepte plus le flux</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>le serveur a fermé la connexion</translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation>Le flux vers %1 s&apos;est arrêté : %2.
Erreur n° :%3</translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation>Le flux reçu ne peut pas être décodé</translation>
    </message>
    <message>
        <source>no size info</source>
        <translation>pas d&apos;info de taille</translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation>Mono/stéréo mélangés</translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation>La liste de lecture contient des fichiers mono et stéréo. Voulez-vous générer un fichier mono ou stéréo ?</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stéréo</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation>L&apos;espace disque a atteint la limite basse de %1m</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Enregistrement</translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation>Les enregistrements se font en 16, 24 ou 32 bits par échantillon, pas en %1 : choisissez-en un dans les réglages.</translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation>L&apos;enregistrement n&apos;a pas pu démarrer : %1 (%2)</translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation>Le signal reçu n&apos;est pas enregistré : %1 (%2)</translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation>Des parties de l&apos;enregistrement n&apos;ont pas pu être écrites dans %1 (le disque est peut-être plein).</translation>
    </message>
    <message>
        <source>unsupported recording format</source>
        <translation>format d&apos;enregistrement non pris en charge</translation>
    </message>
    <message>
        <source>the recording file could not be created</source>
        <translation>le fichier d&apos;enregistrement n&apos;a pas pu être créé</translation>
    </message>
    <message>
        <source>the recording file could not be written</source>
        <translation>le fichier d&apos;enregistrement n&apos;a pas pu être écrit</translation>
    </message>
    <message>
        <source>unknown recording error</source>
        <translation>erreur d&apos;enregistrement inconnue</translation>
    </message>
    <message>
        <source>Another program holds port %1, which the call&apos;s audio needs: the call was ended.</source>
        <translation>Un autre programme occupe le port %1, dont l&apos;audio de l&apos;appel a besoin : l&apos;appel a été terminé.</translation>
    </message>
    <message>
        <source>Can not find server: %1</source>
        <translation>Serveur introuvable : %1</translation>
    </message>
    <message>
        <source>Can not open port %1 for listening</source>
        <translation>Impossible d&apos;ouvrir le port %1 en écoute</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: %1
Error nr:%2</source>
        <translation>La réponse du serveur est trop volumineuse : %1
Erreur n° :%2</translation>
    </message>
    <message>
        <source>Can not logon to: %1
Error nr:%2</source>
        <translation>Connexion impossible à : %1
Erreur n° :%2</translation>
    </message>
    <message>
        <source>Connect error: %1</source>
        <translation>Erreur de connexion : %1</translation>
    </message>
    <message>
        <source>No response from server: %1</source>
        <translation>Pas de réponse du serveur : %1</translation>
    </message>
    <message>
        <source>Remaining: %1h:%2m</source>
        <translation>Restant: %1h:%2m</translation>
    </message>
    <message>
        <source>Disk space only %1m remains</source>
        <translation>Espace disque : seulement %1m restantes</translation>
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
        <translation>Nom du projet</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation>Début automatique</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation>Fin automatique</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>ChooseURL</name>
    <message>
        <source>Add phonebook from a URL</source>
        <translation>Ajouter un annuaire depuis une URL</translation>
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
        <translation>Annuler</translation>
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
        <translation>Restaurer</translation>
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
    <message>
        <source>The playlist %1 could not be saved: %2</source>
        <translation>La liste de lecture %1 n&apos;a pas pu être enregistrée : %2</translation>
    </message>
    <message>
        <source>These files cannot be put in a playlist, their paths are too long:
%1</source>
        <translation>Ces fichiers ne peuvent pas être ajoutés à une liste de lecture, leurs chemins sont trop longs :
%1</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>La liste de lecture %1 ne peut pas être lue : %2</translation>
    </message>
    <message>
        <source>Rename the playlist item</source>
        <translation>Renommer l&apos;élément de la liste de lecture</translation>
    </message>
    <message>
        <source>Rename the file</source>
        <translation>Renommer le fichier</translation>
    </message>
    <message>
        <source>These playlists could not be changed to the new name:
%1</source>
        <translation>Ces listes de lecture n&apos;ont pas pu être adaptées au nouveau nom :
%1</translation>
    </message>
    <message>
        <source>%1 cannot be deleted.</source>
        <translation>%1 ne peut pas être supprimé.</translation>
    </message>
    <message>
        <source>This file is referred to by 1 other file.
Delete both files ?</source>
        <translation>Ce fichier est référencé par 1 autre fichier.
Supprimer les deux fichiers ?</translation>
    </message>
    <message>
        <source>This file is referred to by %1 other files.
Delete all files ?</source>
        <translation>Ce fichier est référencé par %1 autres fichiers.
Supprimer tous les fichiers ?</translation>
    </message>
    <message>
        <source>File referral</source>
        <translation>Référence de fichier</translation>
    </message>
    <message>
        <source>Create a new playlist starting with %1</source>
        <translation>Créer une nouvelle liste de lecture commençant par %1</translation>
    </message>
    <message>
        <source>The path of %1 is too long for a playlist.</source>
        <translation>Le chemin de %1 est trop long pour une liste de lecture.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Le fichier existe</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Utiliser %1 à la place ?</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be created: %2</source>
        <translation>La liste de lecture %1 ne peut pas être créée : %2</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be written: %2</source>
        <translation>La liste de lecture %1 ne peut pas être écrite : %2</translation>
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
        <translation>il n&apos;y a rien à générer</translation>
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
        <translation>Restaurer</translation>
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
        <source>the file could not be read or its chunks are damaged</source>
        <translation>le fichier n&apos;a pas pu être lu ou ses blocs sont endommagés</translation>
    </message>
    <message>
        <source>sample rate outside 8000 to 192000 Hz</source>
        <translation>fréquence d&apos;échantillonnage hors de 8000 à 192000 Hz</translation>
    </message>
    <message>
        <source>unsupported sample size</source>
        <translation>taille d&apos;échantillon non prise en charge</translation>
    </message>
    <message>
        <source>no audio data</source>
        <translation>aucune donnée audio</translation>
    </message>
    <message>
        <source>the audio data is longer than the file</source>
        <translation>les données audio dépassent la fin du fichier</translation>
    </message>
    <message>
        <source>unsupported number of channels</source>
        <translation>nombre de canaux non pris en charge</translation>
    </message>
    <message>
        <source>the file path is too long</source>
        <translation>le chemin du fichier est trop long</translation>
    </message>
    <message>
        <source>the rendering is too long for one file</source>
        <translation>le rendu est trop long pour un seul fichier</translation>
    </message>
    <message>
        <source>the encoder could not be set up</source>
        <translation>l&apos;encodeur n&apos;a pas pu être configuré</translation>
    </message>
    <message>
        <source>unsupported audio format</source>
        <translation>format audio non pris en charge</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Utiliser %1 à la place ?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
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
        <translation>Le fichier du sujet ne peut pas être lu</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Mauvaise version du modèle</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>Impossible d&apos;archiver le sujet</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>Impossible de récupérer le sujet</translation>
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
        <translation>Le serveur de sujets (Upload/FT/Host) n&apos;est pas défini ou pas utilisable</translation>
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
    <message>
        <source>Error: %1</source>
        <translation>Erreur : %1</translation>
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
        <translation>Le serveur de sujets (Upload/FT/Host) n&apos;est pas défini ou pas utilisable</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation>Protection des boutons</translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation>Ceci arrêtera le flux en direct.

Déconnecter ?</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation>Fréquence d&apos;échantillonnage non prise en charge.</translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation>Seuls les fichiers 16, 24 ou 32 bits sont acceptés.</translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation>Erreur de fichier %1</translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation>Format de données non pris en charge %1</translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation>Au moins un fichier a %1</translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation>Un fichier référencé n&apos;existe peut-être pas ?</translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation>Impossible de charger la liste de lecture</translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation>Impossible de charger le fichier</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Lire depuis... appuyez</translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation>Audio déconnecté</translation>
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
        <source>The audio input device%1 and the audio output device%2 were lost.</source>
        <translation>Le périphérique d&apos;entrée audio%1 et le périphérique de sortie audio%2 ont été perdus.</translation>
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
        <translation>Orvacast</translation>
    </message>
    <message>
        <source>Headphone level</source>
        <translation>Niveau casque</translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation>Couper/rétablir le casque</translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation>Couper rétablir le casque</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation>Niveau micro</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Niveau du microphone</translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation>Activer/désactiver la pré-écoute</translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation>Activer désactiver la pré-écoute</translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation>-20dB</translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation>S

E</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Choisir une station...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation>Choisir une station</translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation>Bouton &amp; poussoir</translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation>Inviter des invités par e-mail</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Choisir le fichier d&apos;enregistrement...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation>Choisir le fichier d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation>Enregistrer dans... appuyez</translation>
    </message>
    <message>
        <source>50:00</source>
        <translation>50:00</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Ouvrir un fichier à lire...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation>Ouvrir un fichier à lire</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Lire depuis... appuyez</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation>Micro ouvert/antenne</translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation>Micro ouvert et à l&apos;antenne</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Talk Back</source>
        <translation>Ordres</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Dail Pad</source>
        <translation>Clavier de numérotation</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation>Couper la sonnerie</translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation>Niveau casque
%1 dB</translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation>Niveau micro
-∞ dB</translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation>Niveau micro
%1 dB</translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation>Activer/désactiver la coupure micro</translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation>Pas de moteur audio</translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation>Avertissement d&apos;émission</translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation>Aucune destination de codec n&apos;est définie.
En attente d&apos;un appel...</translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation>Erreur micro</translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation>Code PIN incorrect</translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation>Erreur de connexion</translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation>Tous les fichiers pris en charge (*.wav *.bwf *.opl);;Fichiers audio (*.wav *.bwf);;Liste de lecture (*.opl)</translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation>Choisissez un nom pour vos nouveaux enregistrements.</translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation>Nom d&apos;utilisateur ou mot de passe erroné.</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Pas de réponse</translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation>Appel refusé par le serveur SIP.
N&apos;êtes-vous pas enregistré ?</translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation>Réponse mal formée reçue.</translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation>Serveur SIP hors service.</translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation>Délai dépassé.
Plus de flux entrant.</translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation>! Pas d&apos;horloge audio sur l&apos;entrée audio !&lt;br&gt;Vérifiez l&apos;entrée numérique</translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation>Enregistrement SIP..</translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation>Serveur SIP inconnu,</translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation>Enregistrement SIP impossible.
Nom d&apos;utilisateur ou mot de passe erroné ?</translation>
    </message>
    <message>
        <source>Incoming call from: %1</source>
        <translation>Appel entrant de : %1</translation>
    </message>
    <message>
        <source>Can not connect to:
%1</source>
        <translation>Connexion impossible à :
%1</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is not online.</source>
        <translation>Tentative d&apos;appel vers %1
Mais cet utilisateur n&apos;est pas en ligne.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user cancelled the call.</source>
        <translation>Tentative d&apos;appel vers %1
Mais cet utilisateur a annulé l&apos;appel.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is busy.</source>
        <translation>Tentative d&apos;appel vers %1
Mais cet utilisateur est occupé.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user refused the requested format.</source>
        <translation>Tentative d&apos;appel vers %1
Mais cet utilisateur a refusé le format demandé.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user does not seem to exist.</source>
        <translation>Tentative d&apos;appel vers %1
Mais cet utilisateur ne semble pas exister.</translation>
    </message>
    <message>
        <source>Audio lost before sending: %1 s</source>
        <translation>Audio perdu avant la transmission : %1 s</translation>
    </message>
    <message>
        <source>Audio sent %1 s after capture</source>
        <translation>Audio transmis %1 s après la capture</translation>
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
        <translation>Hôte</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Ouvrir un fichier à lire...</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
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
        <translation>P</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Éditeur audio</translation>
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
        <translation>Transfert de fichiers</translation>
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
        <translation>SUJET</translation>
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
        <translation>S</translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Choisir les entrées/sorties audio...</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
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
        <translation>V</translation>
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
        <translation>Ouvrir Vesko Manager </translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Répondeur</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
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
        <translation>PelkMailbox</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Ajouter un annuaire à partir d&apos;un fichier</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation>Fichiers csv (*.csv)</translation>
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
        <translation>En raison des règles actuelles du système,&lt;br&gt;aucun enregistrement ne peut être créé à cet emplacement :&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Veuillez choisir un autre emplacement d&apos;enregistrement dans les Options</translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation>Sauvegarde des données terminée</translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation>Toutes les données ont été sauvegardées dans :
%1</translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation>Erreur de sauvegarde des données</translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation>Restaurer les données</translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation>Voulez-vous vraiment restaurer toutes les données depuis :
%1</translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation>Erreur de restauration des données</translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation>Restauration des données terminée</translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation>Toutes les données ont été restaurées

Le programme doit redémarrer</translation>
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
    <message>
        <source>Added to station list:
%1</source>
        <translation>Ajouté à la liste des stations :
%1</translation>
    </message>
    <message>
        <source>Load as Phonebook: %1</source>
        <translation>Charger comme annuaire : %1</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation>Micro</translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation>Nom du préréglage actuel</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation>Niveau d&apos;écoute en dB</translation>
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
        <translation>NIV. PRÉ-ÉC.</translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation>STÉRÉO</translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation>Entrée stéréo ou mono</translation>
    </message>
    <message>
        <source>CUE</source>
        <translation>PRÉ-ÉCOUTE</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Écoute</translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation>PRÉ-ÉC. POST-FADER</translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation>Écoute avant la sortie</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>MUET</translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation>Couper le micro</translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation>COUPE-BAS</translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation>Filtre coupe-bas</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation>Données utilisateur :</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarder</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Langue :</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>Thème clair</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>Thème sombre</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Mises à jour automatiques</translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation>Connexion auto au démarrage</translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation>Renvoi d&apos;appel automatique</translation>
    </message>
    <message>
        <source>number On</source>
        <translation>Numéro si actif</translation>
    </message>
    <message>
        <source>number on</source>
        <translation>numéro si actif</translation>
    </message>
    <message>
        <source>number Off</source>
        <translation>Numéro si inactif</translation>
    </message>
    <message>
        <source>number off</source>
        <translation>numéro si inactif</translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation>Fader micro comme réglage de niveau</translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation>Verrouiller le fader micro</translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation>Micro muet au lieu de pré-écoute</translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation>Protection des boutons</translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation>Afficher la gigue réseau</translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation>Grande horloge</translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation>Voyant d&apos;état</translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation>Activer l&apos;interface téléphone</translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation>Intégration TAVO-D</translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation>Alerte perte de liaison :</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation>dès 1 s de perte</translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation>dès 2 secondes</translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation>dès 3 secondes</translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation>dès 4 secondes</translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation>dès 5 secondes</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Interface réseau</translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation>Niveau de journal :</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUCUN</translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation>APPELS</translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation>ÉVÉNEMENTS</translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation>DÉTAILLÉ</translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation>Conserver le journal :</translation>
    </message>
    <message>
        <source>per Session</source>
        <translation>par session</translation>
    </message>
    <message>
        <source>per Day</source>
        <translation>par jour</translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation>par 2 jours</translation>
    </message>
    <message>
        <source>per Week</source>
        <translation>par semaine</translation>
    </message>
    <message>
        <source>per Month</source>
        <translation>par mois</translation>
    </message>
    <message>
        <source>per Year</source>
        <translation>par an</translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation>Sans limite</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Voir les fichiers</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation>Dernier chargement :</translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation>Recharger la configuration distante</translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation>Annuaire par défaut :</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation>URL de l&apos;annuaire</translation>
    </message>
    <message>
        <source>user</source>
        <translation>utilisateur</translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation>utilisateur de l&apos;annuaire</translation>
    </message>
    <message>
        <source>password</source>
        <translation>mot de passe</translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation>mot de passe de l&apos;annuaire</translation>
    </message>
    <message>
        <source>Load now</source>
        <translation>Charger</translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation>Recharger au démarrage</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Enregistrement</translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation>Flux enregistré :</translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation>Enregistrer le flux de retour</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Enreg. auto</translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation>Charger auto. les enregistrements à lire</translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation>Lire le fichier chargé dans le flux de retour en réponse auto</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>Format d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stéréo</translation>
    </message>
    <message>
        <source>as Station</source>
        <translation>comme la station</translation>
    </message>
    <message>
        <source>16 bit</source>
        <translation>16 bits</translation>
    </message>
    <message>
        <source>24 bit</source>
        <translation>24 bits</translation>
    </message>
    <message>
        <source>Recording location:</source>
        <translation>Dossier d&apos;enregistrement :</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Choisir...</translation>
    </message>
    <message>
        <source>recording location</source>
        <translation>dossier d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation>Type de fondu :</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Linéaire</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>dB Log</source>
        <translation>Log dB</translation>
    </message>
    <message>
        <source>SIP</source>
        <translation>SIP</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identité</translation>
    </message>
    <message>
        <source>sip user</source>
        <translation>utilisateur SIP</translation>
    </message>
    <message>
        <source>sip password</source>
        <translation>mot de passe SIP</translation>
    </message>
    <message>
        <source>server</source>
        <translation>serveur</translation>
    </message>
    <message>
        <source>sip server</source>
        <translation>serveur SIP</translation>
    </message>
    <message>
        <source>displayname</source>
        <translation>nom affiché</translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation>nom affiché SIP</translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation>Utiliser d&apos;autres identités pour les appels entrants</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nouvelle</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;utilisateur&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;mot de passe&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;serveur&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation>Utiliser IPv6 si disponible</translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation>Réponse auto</translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation>port RTP</translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation>Délai de perte de trame</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 seconde</translation>
    </message>
    <message>
        <source>2 seconds</source>
        <translation>2 secondes</translation>
    </message>
    <message>
        <source>3 seconds</source>
        <translation>3 secondes</translation>
    </message>
    <message>
        <source>4 seconds</source>
        <translation>4 secondes</translation>
    </message>
    <message>
        <source>5 seconds</source>
        <translation>5 secondes</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Présence</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation>Quelles stations</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>New Server</source>
        <translation>Nouveau serveur</translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation>Retirer le serveur</translation>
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
        <translation>dossier</translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation>dossier FTP</translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation>utilisateur FTP</translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation>mot de passe FTP</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>journaliste</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>code pays</translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation>code pays FTP</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organisation</translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation>organisation FTP</translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation>URL Pelk</translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation>utilisateur Pelk</translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation>mot de passe Pelk</translation>
    </message>
    <message>
        <source>author</source>
        <translation>auteur</translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation>auteur Pelk</translation>
    </message>
    <message>
        <source>id</source>
        <translation>identifiant</translation>
    </message>
    <message>
        <source>pelk id</source>
        <translation>identifiant Pelk</translation>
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
        <translation>utilisateur Brimel</translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation>mot de passe Brimel</translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation>organisation Brimel</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Prénom</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nom&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Téléphone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Story</source>
        <translation>Sujet</translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation>Destination cloud</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>FTP Destination</source>
        <translation>Destination FTP</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation>Activer les outils réseau UPnP</translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation>Pour configurer et tester la redirection de port.&lt;br&gt;Tous les routeurs n&apos;activent pas UPnP par défaut : vérifiez qu&apos;il est &lt;b&gt;aussi&lt;/b&gt; activé dans votre routeur, au moins pour cet ordinateur.</translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation>Ember+</translation>
    </message>
    <message>
        <source>instance name</source>
        <translation>nom d&apos;instance</translation>
    </message>
    <message>
        <source>port</source>
        <translation>port</translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation>Tester l&apos;accessibilité</translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation>Nom d&apos;instance comme titre de fenêtre</translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation>Nom d&apos;instance comme étiquette de groupe</translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation>Aimanter à la grille</translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation>Nombre max. de colonnes</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation>5 dernières connectées</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation>Langue du système (%1)</translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation>Micro en WAV</translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation>Mixage en WAV</translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation>Flux de retour en WAV</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation>Micro et flux de retour sur des canaux séparés</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation>Micro et flux de retour dans des fichiers séparés</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation>Choisir l&apos;emplacement d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation>Choisir le dossier cloud</translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation>Choisir le fichier de destination de la sauvegarde</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archive zip (*.zip)</translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation>Choisir l&apos;archive à restaurer</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Cette identité n&apos;est pas enregistrée tant que son nom d&apos;utilisateur ou son mot de passe contient une &quot;,&quot;. Supprimez la &quot;,&quot; pour l&apos;utiliser.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Aucune configuration disponible</translation>
    </message>
    <message>
        <source>Not yet loaded</source>
        <translation>Pas encore chargée</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>Virtual</source>
        <translation>Virtuel</translation>
    </message>
    <message>
        <source>System Locale</source>
        <translation>Langue du système</translation>
    </message>
    <message>
        <source>Last loaded: %1</source>
        <translation>Dernier chargement : %1</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Too many redirects</source>
        <translation>Trop de redirections</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Redirection non sécurisée</translation>
    </message>
</context>
<context>
    <name>QNativeSocketEngine</name>
    <message>
        <source>Connection reset by peer</source>
        <translation>Connexion réinitialisée par le correspondant</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>Le réseau a coupé la connexion lors de la réinitialisation</translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Erreur lors du transfert de %1 - le serveur a répondu : %2</translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation>Rappel dans %1 secondes...</translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation>Configuration téléchargée avec succès</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Aucune configuration disponible</translation>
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
        <source>Cannot create settings %1</source>
        <translation>Impossible de créer les réglages %1</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>Impossible de fermer l&apos;archive</translation>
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
    <message>
        <source>The archive holds a symbolic link (%1), which no backup holds. Nothing was restored.</source>
        <translation>L&apos;archive contient un lien symbolique (%1), ce qu&apos;aucune sauvegarde ne contient. Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name contains a control character: %1. Nothing was restored.</source>
        <translation>L&apos;archive contient une entrée dont le nom contient un caractère de contrôle : %1. Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is too long for the file system: %1. Nothing was restored.</source>
        <translation>L&apos;archive contient une entrée dont le nom est trop long pour le système de fichiers : %1. Rien n&apos;a été restauré.</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup settings to %2</source>
        <translation>Erreur d&apos;archive %1, impossible de sauvegarder les réglages dans %2</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup %2</source>
        <translation>Erreur d&apos;archive %1, impossible de sauvegarder %2</translation>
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
        <translation>journaliste</translation>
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
        <source>Upload ready: </source>
        <translation>Envoi terminé : </translation>
    </message>
    <message>
        <source>FTP error: The server stopped answering</source>
        <translation>Erreur FTP : Le serveur ne répond plus</translation>
    </message>
    <message>
        <source>FTP error: %1</source>
        <translation>Erreur FTP : %1</translation>
    </message>
    <message>
        <source>FTP error: The server did not take the whole file</source>
        <translation>Erreur FTP : Le serveur n&apos;a pas reçu tout le fichier</translation>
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
        <translation>Halvorn</translation>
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
        <translation>Modifier la station</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <source>protocol</source>
        <translation>protocole</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Choisissez le protocole à utiliser.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;envoie et reçoit un flux RTP symétrique avec signalisation intégrée.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;envoie et reçoit un flux RTP symétrique avec signalisation intégrée. Le même flux est envoyé sur toutes les interfaces réseau actives disponibles. Avec une clé 3G et une connexion WIFI, Orva envoie donc 2 flux. Ainsi, si une connexion tombe, le studio reçoit toujours l&apos;autre. En outre, Orva envoie aussi les flux en IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;et&lt;/span&gt; en PV6 si l&apos;interface réseau et le studio le permettent.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP est une norme de l&apos;UER qui équivaut pour l&apos;essentiel à SIP. N/ACIP s&apos;utilise avec des formats comme G711 ou G722 pour se connecter à des équipements VOIP standard, ou avec d&apos;autres codecs comme AAC-HE ou MP2 pour se connecter à d&apos;autres codecs compatibles N/ACIP.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva peut être la source d&apos;une station de radio Internet Shoutcast que vous exploitez.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva peut être la source d&apos;une station de radio Internet Icecast que vous exploitez.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation>Clonage du flux</translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation>Rappel activé</translation>
    </message>
    <message>
        <source>destination</source>
        <translation>destination</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indiquez les coordonnées du serveur/codec auquel vous voulez vous connecter.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT ou URL:PORT, par exemple 192.0.2.10:5004 ou studio.example.com:5004&lt;br/&gt;ou un enregistrement DNS SRV : SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;le nom du codec, @ et le serveur SIP (URL ou adresse IP du serveur SIP), par exemple studio1@sip.example.com ou studio1@192.0.2.20&lt;br/&gt;ou le nom du codec seul s&apos;il n&apos;y a pas de serveur SIP, par exemple studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast ou Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT ou URL:PORT, par exemple stream.example.com:8000 ou 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>stun</source>
        <translation>STUN</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Saisissez l&apos;adresse du serveur STUN sous forme d&apos;URL ou d&apos;adresse IP.&lt;/p&gt;&lt;p&gt;N&apos;apparaît que si vous choisissez N/ACIP comme protocole.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>title</source>
        <translation>titre</translation>
    </message>
    <message>
        <source>user</source>
        <translation>utilisateur</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;L&apos;utilisateur sert avec les protocoles N/ACIP, Shoutcast ou Icecast.&lt;/p&gt;&lt;p&gt;Ce sont VOS identifiants de connexion.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>password</source>
        <translation>mot de passe</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Le mot de passe sert avec les protocoles N/ACIP, Shoutcast ou Icecast.&lt;/p&gt;&lt;p&gt;Ce sont VOS identifiants de connexion.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>mount</source>
        <translation>point de montage</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indiquez un point de montage si vous utilisez le protocole Shoutcast ou Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>answer format</source>
        <translation>format de réponse</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Choisissez le format de codec du flux &lt;span style=&quot; font-weight:600;&quot;&gt;sortant&lt;/span&gt; vers le studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>description</source>
        <translation>description</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indiquez une description si vous utilisez le protocole Shoutcast ou Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>format</source>
        <translation>format</translation>
    </message>
    <message>
        <source>Clear Mode</source>
        <translation>Mode transparent</translation>
    </message>
    <message>
        <source>sample rate</source>
        <translation>fréq. d&apos;échant.</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Réglez la fréquence d&apos;échantillonnage du format de codec choisi. Pour le flux &lt;span style=&quot; font-weight:600;&quot;&gt;sortant&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>débit</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Réglez le débit du format de codec choisi. Pour le flux &lt;span style=&quot; font-weight:600;&quot;&gt;sortant&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>trames</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Choisissez le nombre de trames audio envoyées dans 1 paquet réseau. Cela permet de réduire le débit brut transmis sur Internet. Chaque option indique le débit brut Rb obtenu et le nombre de paquets par seconde p/s.&lt;/p&gt;&lt;p&gt;Augmenter ce nombre allonge aussi les paquets et donc un peu le délai, mais la cadence de paquets plus faible facilite le transport des données par le réseau.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation>tampon de
gigue (ms)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;C&apos;est le tampon de gigue qu&apos;Orva utilise pour le flux de &lt;span style=&quot; font-weight:600;&quot;&gt;retour&lt;/span&gt;.&lt;/p&gt;&lt;p&gt;Il n&apos;a &lt;span style=&quot; font-weight:600;&quot;&gt;aucune&lt;/span&gt; influence sur le flux sortant vers le studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation>tampon de gigue</translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation>tampon de gigue
dynamique (ms)</translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation>gigue dynamique</translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation>Mode ordres ( appuyer pour parler )</translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation>Enreg. auto activé</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VIDÉO</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>résolution</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>images/s</translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation>intervalle
image clé</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation>Test d&apos;accessibilité du port</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Force format</source>
        <translation>Imposer le format</translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation>Suivre l&apos;appelant</translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation>Ajouter une station</translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation>Le champ %1 est trop long : %2 octets au plus peuvent être enregistrés. Veuillez le raccourcir.</translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation>Par défaut (%1x%2)</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stéréo</translation>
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
        <translation>Récepteur RTP multicast</translation>
    </message>
    <message>
        <source>RTP Multicast source</source>
        <translation>Source RTP multicast</translation>
    </message>
</context>
<context>
    <name>asktocall</name>
    <message>
        <source>Dialog</source>
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Appeler</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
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
        <translation>Dialogue</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Pickup call</source>
        <translation>Décrocher</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Refuser</translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation>Choisir les E/S audio</translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation>Latence Wasapi</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation>Fréq. entrée = 44100 Hz </translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation>Fréq. sortie = 44100 Hz </translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation>Périphérique ASIO</translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation>Panneau de
config. ASIO</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Périphérique d&apos;entrée</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stéréo</translation>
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
        <translation>liste des entrées audio</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation>Canal d&apos;entrée du flux mono :</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Left+Right</source>
        <translation>Gauche+Droite</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Périphérique de sortie</translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation>liste des sorties audio</translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation>Canal de sortie :</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Les deux</translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation>Réglages Qor</translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation>Contrôle Qor</translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation>Ouvrir l&apos;appli Qor Controller</translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation>Réglages TAVO</translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation>Contrôle TAVO-D</translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation>Ouvrir l&apos;appli Tavo-D Controller</translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation>Test micro vers casque</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation>Type de pilote audio</translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation>Windows standard</translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation>Wasapi mode partagé</translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation>Wasapi mode exclusif</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>désactivé</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>retiré</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>débranché</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>device</source>
        <translation>périphérique</translation>
    </message>
    <message>
        <source>input</source>
        <translation>entrée</translation>
    </message>
    <message>
        <source>output</source>
        <translation>sortie</translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation>L&apos;audio choisi (%1) est %2 :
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
        <translation>Entrée</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation>! Fréq. entrée = %1 Hz</translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation>! Fréq. sortie = %1 Hz</translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation>Fréquences d&apos;échantillonnage différentes</translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation>En Wasapi partagé, les fréquences d&apos;échantillonnage d&apos;entrée et de sortie doivent être identiques !</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Par défaut du système</translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation>Choisir une station</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouvelle</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>supprimer</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Trier</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>effacer</translation>
    </message>
    <message>
        <source>station list</source>
        <translation>liste des stations</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>Dernier usage</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation>Annuaire</translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation>Pas de réponse complète en %1 s.</translation>
    </message>
    <message>
        <source>The server sent no data of the answer for %1 s.</source>
        <translation>Le serveur n&apos;a envoyé aucune donnée de la réponse pendant %1 s.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>La réponse dépasse %1 Mio.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Erreur de téléchargement</translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation>Un autre annuaire est en cours de chargement. Réessayez quand il sera arrivé.</translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation>URL d&apos;annuaire incorrecte</translation>
    </message>
    <message>
        <source>Open error</source>
        <translation>Erreur d&apos;ouverture</translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation>URL de l&apos;annuaire</translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation>Le téléchargement de %1 a été interrompu. %2</translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation>Le serveur a redirigé sans indiquer de cible.</translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation>Le serveur a redirigé vers une adresse « %1 », qui n&apos;est pas chargée.</translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation>Le serveur a redirigé vers une adresse non valide.</translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation>Le serveur a redirigé de https vers http simple, ce qui n&apos;est pas suivi.</translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation>Le serveur a redirigé plus de %1 fois.</translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation>Erreur de nom de fichier</translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation>Impossible d&apos;écraser l&apos;annuaire local.
Veuillez le renommer sur votre serveur web.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation>L&apos;annuaire %1 reçu ne contient aucune station lisible par ce programme. L&apos;annuaire enregistré est conservé tel quel.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation>L&apos;annuaire %1 reçu ne contient aucune station lisible par ce programme. Rien n&apos;a été ajouté.</translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation>L&apos;annuaire %1 n&apos;a pas été ajouté : la liste des annuaires est pleine.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation>Le fichier d&apos;annuaire %1 contient plus de stations que le programme n&apos;en garde : les modifications n&apos;y sont donc pas écrites.</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation>Le fichier d&apos;annuaire %1 n&apos;a pas pu être écrit (%2). Il garde son contenu précédent.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation>Le fichier d&apos;annuaire %1 ne contient aucune station lisible par ce programme et n&apos;a pas pu être conservé sous un autre nom.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation>Le fichier d&apos;annuaire %1 ne contient aucune station lisible par ce programme. Il a été conservé sous le nom %2.</translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation>Le fichier %1 n&apos;a pas pu être lu (%2).</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation>Le fichier d&apos;annuaire %1 n&apos;a pas pu être écrit (%2).</translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation>Aucun annuaire n&apos;a été ajouté depuis %1 : il ne contient aucune station lisible par ce programme, ou la liste des annuaires est pleine.</translation>
    </message>
    <message>
        <source>Web links</source>
        <translation>Liens web</translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation>Codec non pris en charge</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation>Supprimer la station</translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation>Suppression de « %1 »,
Êtes-vous sûr ?</translation>
    </message>
    <message>
        <source>true</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>false</source>
        <translation>non</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>n&apos;est pas un fichier</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>introuvable</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>plus de %1 octets</translation>
    </message>
    <message>
        <source>short write</source>
        <translation>écriture incomplète</translation>
    </message>
    <message>
        <source>the scrambler refused the text</source>
        <translation>le brouilleur a refusé le texte</translation>
    </message>
    <message>
        <source>Can not load phonebook
%1</source>
        <translation>Impossible de charger l&apos;annuaire
%1</translation>
    </message>
    <message>
        <source>Check SSL libs
Support SSL:  %1
Lib Version: %2
Lib Build Version: %3</source>
        <translation>Vérifiez les bibliothèques SSL
SSL pris en charge :  %1
Version de la bibliothèque : %2
Version de compilation : %3</translation>
    </message>
</context>
<context>
    <name>fileview</name>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>%1 cannot be renamed to %2: %3</source>
        <translation>%1 ne peut pas être renommé en %2 : %3</translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation>Code PIN de la station</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>Code PIN</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>swupdate</name>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>A newer version of Orvacast is available: 1.1.7
Do you want to quit Orvacast and download this latest version ?
After downloading you can install Orvacast over the old one.
Version history:</source>
        <translation>Une version plus récente d&apos;Orvacast est disponible : 1.1.7
Voulez-vous quitter Orvacast et télécharger cette dernière version ?
Après le téléchargement, vous pouvez installer Orvacast par-dessus l&apos;ancienne.
Historique des versions :</translation>
    </message>
    <message>
        <source>history list</source>
        <translation>liste de l&apos;historique</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation>Une version plus récente de %1 est disponible : %2
%3
Historique des versions depuis votre version %4 :</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation>Une version plus récente de %1 est disponible : %2
Historique des versions depuis votre version %3 :</translation>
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
        <translation>Priorité</translation>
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
        <translation>Date</translation>
    </message>
    <message>
        <source>Zeit</source>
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
        <translation>Chargement de l&apos;historique...</translation>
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
        <source>Logged in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>Impossible d&apos;obtenir l&apos;identifiant de transaction</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Erreur d&apos;envoi :%1, état :%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>Enregistrement de l&apos;envoi</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Erreur à l&apos;enregistrement de l&apos;envoi</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Terminé !</translation>
    </message>
    <message>
        <source>SSL certificate error:
%1</source>
        <translation>Erreur de certificat SSL :
%1</translation>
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
        <translation>Chargement de l&apos;historique...</translation>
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
        <translation>Fin de l&apos;envoi...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Erreur d&apos;envoi :%1, état :%2</translation>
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
        <translation>Erreur d&apos;historique :%1, état :%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Erreur à la création de la boîte</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Erreur à l&apos;envoi des métadonnées du fichier</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Erreur pendant l&apos;envoi</translation>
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
    <message>
        <source>Transferred Files</source>
        <translation>Fichiers transférés</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
%1</source>
        <translation>Appel entrant de :
%1</translation>
    </message>
</context>
</TS>
