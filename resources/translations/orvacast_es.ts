<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BoundedNetworkManager</name>
    <message>
        <source>The server sent no complete answer head within %1 s.</source>
        <translation>El servidor no envió una cabecera de respuesta completa en %1 s.</translation>
    </message>
    <message>
        <source>The data to send ended before its announced length.</source>
        <translation>Los datos que enviar terminaron antes de su longitud anunciada.</translation>
    </message>
    <message>
        <source>The head of the server&apos;s answer is larger than %1 KiB.</source>
        <translation>La cabecera de la respuesta del servidor supera %1 KiB.</translation>
    </message>
    <message>
        <source>The server sent its answer in a transfer coding this program does not read: %1.</source>
        <translation>El servidor envió su respuesta en una codificación de transferencia que este programa no lee: %1.</translation>
    </message>
</context>
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation>Error de audio</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Entrada: %2&lt;br&gt;Salida: %3</translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation>No se pueden iniciar las E/S de audio.
Compruebe la frecuencia de muestreo o las conexiones.
Entrada: %1
Salida: %2</translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation>No se ha indicado ninguna dirección de servidor.
Introduzca la URL o la dirección IP en el campo del servidor.</translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation>No se encuentra ningún servidor libre
¿Volver a intentarlo más tarde?</translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation>No se puede unir al grupo multicast </translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation>No se puede abrir un puerto local</translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation>No puede llamarse a sí mismo</translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation>No hay ningún formato de códec definido.
Está en &quot;Seguir al llamante&quot;</translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation>Micro apagado</translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Ajustes no compatibles.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation>Error en los metadatos.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Memoria insuficiente.</translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation>Parámetro incorrecto en los ajustes del servidor.</translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation>Códec ocupado.</translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation>Códec rechazado.</translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation>No se puede registrar en el servidor SIP.
¿Usuario o contraseña incorrectos?</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Sin respuesta.</translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation>el servidor dejó de aceptar el flujo</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>el servidor cerró la conexión</translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation>El flujo hacia %1 terminó: %2.
Error n.º:%3</translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation>El flujo recibido no se puede decodificar</translation>
    </message>
    <message>
        <source>no size info</source>
        <translation>sin información de tamaño</translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation>Mono/estéreo mezclados</translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation>La lista de reproducción contiene archivos mono y estéreo. ¿Quiere renderizar a un archivo mono o estéreo?</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Estéreo</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation>El espacio en disco alcanzó el límite inferior de %1m</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Grabación</translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation>Las grabaciones se hacen con 16, 24 o 32 bits por muestra, no con %1: elija uno de ellos en los ajustes.</translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation>La grabación no pudo iniciarse: %1 (%2)</translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation>La señal recibida no se graba: %1 (%2)</translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation>Partes de la grabación no se pudieron escribir en %1 (puede que el disco esté lleno).</translation>
    </message>
    <message>
        <source>unsupported recording format</source>
        <translation>formato de grabación no admitido</translation>
    </message>
    <message>
        <source>the recording file could not be created</source>
        <translation>no se pudo crear el archivo de grabación</translation>
    </message>
    <message>
        <source>the recording file could not be written</source>
        <translation>no se pudo escribir el archivo de grabación</translation>
    </message>
    <message>
        <source>unknown recording error</source>
        <translation>error de grabación desconocido</translation>
    </message>
    <message>
        <source>Another program holds port %1, which the call&apos;s audio needs: the call was ended.</source>
        <translation>Otro programa ocupa el puerto %1, que necesita el audio de la llamada: la llamada ha terminado.</translation>
    </message>
    <message>
        <source>Can not find server: %1</source>
        <translation>No se encuentra el servidor: %1</translation>
    </message>
    <message>
        <source>Can not open port %1 for listening</source>
        <translation>No se puede abrir el puerto %1 para escuchar</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: %1
Error nr:%2</source>
        <translation>La respuesta del servidor es demasiado grande: %1
Error n.º:%2</translation>
    </message>
    <message>
        <source>Can not logon to: %1
Error nr:%2</source>
        <translation>No se puede iniciar sesión en: %1
Error n.º:%2</translation>
    </message>
    <message>
        <source>Connect error: %1</source>
        <translation>Error de conexión: %1</translation>
    </message>
    <message>
        <source>No response from server: %1</source>
        <translation>Sin respuesta del servidor: %1</translation>
    </message>
    <message>
        <source>Remaining: %1h:%2m</source>
        <translation>Restante: %1h:%2m</translation>
    </message>
    <message>
        <source>Disk space only %1m remains</source>
        <translation>Espacio en disco: solo %1m restantes</translation>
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
        <translation>Nombre del proyecto</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nombre</translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation>Inicio automático</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation>Final automático</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ChooseURL</name>
    <message>
        <source>Add phonebook from a URL</source>
        <translation>Añadir agenda desde una URL</translation>
    </message>
    <message>
        <source>url</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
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
        <translation>Listo</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Examinar</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Create playlist</source>
        <translation>Crear lista de reproducción</translation>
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
        <translation>Compartir</translation>
    </message>
    <message>
        <source>Render...</source>
        <translation>Renderizar...</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>eliminar</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Publicar</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>lista de archivos</translation>
    </message>
    <message>
        <source>zoom less</source>
        <translation>alejar</translation>
    </message>
    <message>
        <source>zoom more</source>
        <translation>acercar</translation>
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
        <translation>fijar inicio</translation>
    </message>
    <message>
        <source>kick back</source>
        <translation>un paso atrás</translation>
    </message>
    <message>
        <source>kick forward</source>
        <translation>un paso adelante</translation>
    </message>
    <message>
        <source>set end</source>
        <translation>fijar final</translation>
    </message>
    <message>
        <source>previous</source>
        <translation>anterior</translation>
    </message>
    <message>
        <source>rewind</source>
        <translation>retroceder</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>detener</translation>
    </message>
    <message>
        <source>play</source>
        <translation>reproducir</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>avance rápido</translation>
    </message>
    <message>
        <source>next</source>
        <translation>siguiente</translation>
    </message>
    <message>
        <source>The program&apos;s data folder is not set: editing is off.</source>
        <translation>La carpeta de datos del programa no está definida: la edición está desactivada.</translation>
    </message>
    <message>
        <source>The work folder %1 is a symbolic link: editing is off.</source>
        <translation>La carpeta de trabajo %1 es un enlace simbólico: la edición está desactivada.</translation>
    </message>
    <message>
        <source>The work folder %1 is not a folder: editing is off.</source>
        <translation>La carpeta de trabajo %1 no es una carpeta: la edición está desactivada.</translation>
    </message>
    <message>
        <source>Open ...</source>
        <translation>Abrir ...</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Añadir archivo</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Eliminar archivo</translation>
    </message>
    <message>
        <source>Fade In</source>
        <translation>Fundido de entrada</translation>
    </message>
    <message>
        <source>Fade Out</source>
        <translation>Fundido de salida</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Insertar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Recortar</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revertir</translation>
    </message>
    <message>
        <source>to original file</source>
        <translation>al archivo original</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Renderizar</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>Audio editor</source>
        <translation>Editor de audio</translation>
    </message>
    <message>
        <source>The path of %1 is too long to be edited.</source>
        <translation>La ruta de %1 es demasiado larga para editarla.</translation>
    </message>
    <message>
        <source>The playlist %1 could not be saved: %2</source>
        <translation>No se ha podido guardar la lista de reproducción %1: %2</translation>
    </message>
    <message>
        <source>These files cannot be put in a playlist, their paths are too long:
%1</source>
        <translation>Estos archivos no se pueden añadir a una lista de reproducción, sus rutas son demasiado largas:
%1</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>No se puede leer la lista de reproducción %1: %2</translation>
    </message>
    <message>
        <source>Rename the playlist item</source>
        <translation>Cambiar el nombre del elemento de la lista de reproducción</translation>
    </message>
    <message>
        <source>Rename the file</source>
        <translation>Renombrar el archivo</translation>
    </message>
    <message>
        <source>These playlists could not be changed to the new name:
%1</source>
        <translation>Estas listas de reproducción no se pudieron cambiar al nuevo nombre:
%1</translation>
    </message>
    <message>
        <source>%1 cannot be deleted.</source>
        <translation>%1 no se puede eliminar.</translation>
    </message>
    <message>
        <source>This file is referred to by 1 other file.
Delete both files ?</source>
        <translation>Este archivo está referenciado por 1 otro archivo.
¿Eliminar ambos archivos ?</translation>
    </message>
    <message>
        <source>This file is referred to by %1 other files.
Delete all files ?</source>
        <translation>Este archivo está referenciado por otros %1 archivos.
¿Eliminar todos los archivos ?</translation>
    </message>
    <message>
        <source>File referral</source>
        <translation>Referencia de archivo</translation>
    </message>
    <message>
        <source>Create a new playlist starting with %1</source>
        <translation>Crear una nueva lista de reproducción que empiece con %1</translation>
    </message>
    <message>
        <source>The path of %1 is too long for a playlist.</source>
        <translation>La ruta de %1 es demasiado larga para una lista de reproducción.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>El archivo existe</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>¿Usar %1 en su lugar ?</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be created: %2</source>
        <translation>No se puede crear la lista de reproducción %1: %2</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be written: %2</source>
        <translation>No se puede escribir la lista de reproducción %1: %2</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>no se puede leer el archivo %1</translation>
    </message>
    <message>
        <source>the result is too long for a WAV file</source>
        <translation>el resultado es demasiado largo para un archivo WAV</translation>
    </message>
    <message>
        <source>there is nothing to render</source>
        <translation>no hay nada que renderizar</translation>
    </message>
    <message>
        <source>the file cannot be created (%1)</source>
        <translation>no se puede crear el archivo (%1)</translation>
    </message>
    <message>
        <source>not everything could be written (is the disk full?)</source>
        <translation>no se pudo escribir todo (¿está lleno el disco?)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>not changed, %1</source>
        <translation>sin cambios, %1</translation>
    </message>
    <message>
        <source>not changed, no undo copy could be made</source>
        <translation>sin cambios, no se pudo crear una copia para deshacer</translation>
    </message>
    <message>
        <source>not changed, the edited file could not replace it</source>
        <translation>sin cambios, el archivo editado no pudo reemplazarlo</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>not changed, the copy could not replace it</source>
        <translation>sin cambios, la copia no pudo reemplazarlo</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>not changed, no redo copy could be made</source>
        <translation>sin cambios, no se pudo crear una copia para rehacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Revertir</translation>
    </message>
    <message>
        <source>not changed, the original copy could not replace it</source>
        <translation>sin cambios, la copia del original no pudo reemplazarlo</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Deshacer (%1)</translation>
    </message>
    <message>
        <source>Redo (%1)</source>
        <translation>Rehacer (%1)</translation>
    </message>
    <message>
        <source>Save the whole playlist to a new uncompressed wave file.</source>
        <translation>Guardar toda la lista de reproducción en un nuevo archivo WAV sin comprimir.</translation>
    </message>
    <message>
        <source>Save the selected area to a new uncompressed wave file.</source>
        <translation>Guardar el área seleccionada en un nuevo archivo WAV sin comprimir.</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Renderizar</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>El archivo existe</translation>
    </message>
    <message>
        <source>the file could not be read or its chunks are damaged</source>
        <translation>no se pudo leer el archivo o sus bloques están dañados</translation>
    </message>
    <message>
        <source>sample rate outside 8000 to 192000 Hz</source>
        <translation>frecuencia de muestreo fuera de 8000 a 192000 Hz</translation>
    </message>
    <message>
        <source>unsupported sample size</source>
        <translation>tamaño de muestra no admitido</translation>
    </message>
    <message>
        <source>no audio data</source>
        <translation>sin datos de audio</translation>
    </message>
    <message>
        <source>the audio data is longer than the file</source>
        <translation>los datos de audio son más largos que el archivo</translation>
    </message>
    <message>
        <source>unsupported number of channels</source>
        <translation>número de canales no admitido</translation>
    </message>
    <message>
        <source>the file path is too long</source>
        <translation>la ruta del archivo es demasiado larga</translation>
    </message>
    <message>
        <source>the rendering is too long for one file</source>
        <translation>el renderizado es demasiado largo para un archivo</translation>
    </message>
    <message>
        <source>the encoder could not be set up</source>
        <translation>no se pudo configurar el codificador</translation>
    </message>
    <message>
        <source>unsupported audio format</source>
        <translation>formato de audio no admitido</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>¿Usar %1 en su lugar?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
    <message>
        <source>File was not in List</source>
        <translation>El archivo no estaba en la lista</translation>
    </message>
    <message>
        <source>Invalid json filename</source>
        <translation>Nombre de archivo JSON no válido</translation>
    </message>
    <message>
        <source>Could not create sornft directory</source>
        <translation>No se pudo crear la carpeta sornft</translation>
    </message>
    <message>
        <source>The story file cannot be read</source>
        <translation>No se puede leer el archivo del reportaje</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Versión de modelo incorrecta</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>No se puede archivar el reportaje</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>No se puede recuperar el reportaje</translation>
    </message>
    <message>
        <source>Error: History cannot be cleared</source>
        <translation>Error: no se puede borrar el historial</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviado</translation>
    </message>
    <message>
        <source>! Read Error</source>
        <translation>! Error de lectura</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>El servidor de reportajes (Upload/FT/Host) no está definido o no se puede usar</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Respuesta no válida</translation>
    </message>
    <message>
        <source>Sending: %1</source>
        <translation>Enviando: %1</translation>
    </message>
    <message>
        <source>Sending: MetaData</source>
        <translation>Enviando: metadatos</translation>
    </message>
    <message>
        <source>Ready, Files Send Successfully</source>
        <translation>Listo, archivos enviados correctamente</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
</context>
<context>
    <name>FtFileEntry</name>
    <message>
        <source>File cannot be read</source>
        <translation>No se puede leer el archivo</translation>
    </message>
    <message>
        <source>Creating File: </source>
        <translation>Creando archivo: </translation>
    </message>
    <message>
        <source>Cannot create file for uploading</source>
        <translation>No se puede crear el archivo para subir</translation>
    </message>
    <message>
        <source>Invalid file locator or token: %1</source>
        <translation>Nombre de archivo en el servidor o token no válido: %1</translation>
    </message>
    <message>
        <source>Cannot read File: %1</source>
        <translation>No se puede leer el archivo: %1</translation>
    </message>
    <message>
        <source>The file has changed since it was added: %1</source>
        <translation>El archivo ha cambiado desde que se añadió: %1</translation>
    </message>
    <message>
        <source>Read Error %1</source>
        <translation>Error de lectura %1</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>El servidor de reportajes (Upload/FT/Host) no está definido o no se puede usar</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation>Protección de botones</translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation>Esto detendrá el flujo en directo.

¿Desconectar?</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Archivo no encontrado</translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation>Frecuencia de muestreo no compatible.</translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation>Solo se admiten archivos de 16, 24 o 32 bits.</translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation>Error de archivo %1</translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation>Formato de datos no compatible %1</translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation>Al menos un archivo tiene %1</translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation>¿Quizá no existe un archivo referenciado?</translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation>No se puede cargar la lista de reproducción</translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation>No se puede cargar el archivo</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Reproducir desde... pulse</translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation>Audio desconectado</translation>
    </message>
    <message>
        <source>The audio input device%1 was lost.</source>
        <translation>Se perdió el dispositivo de entrada de audio%1.</translation>
    </message>
    <message>
        <source>The audio output device%1 was lost.</source>
        <translation>Se perdió el dispositivo de salida de audio%1.</translation>
    </message>
    <message>
        <source>The audio device%1 was lost.</source>
        <translation>Se perdió el dispositivo de audio%1.</translation>
    </message>
    <message>
        <source>The audio input device%1 and the audio output device%2 were lost.</source>
        <translation>Se perdieron el dispositivo de entrada de audio%1 y el dispositivo de salida de audio%2.</translation>
    </message>
    <message>
        <source>The connection has been ended.</source>
        <translation>La conexión se ha terminado.</translation>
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
        <translation>Nivel de auriculares</translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation>Silenciar/activar auriculares</translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation>Silenciar activar auriculares</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation>Nivel de micro</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Nivel del micrófono</translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation>Activar/desactivar preescucha</translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation>Activar desactivar preescucha</translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation>-20dB</translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation>SAL

ENT</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Seleccionar una estación...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation>Seleccionar una estación</translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation>Botón &amp; pulsador</translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation>Invitar a invitados por correo</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Elegir archivo de grabación...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation>Elegir archivo de grabación</translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation>Grabar en... pulse</translation>
    </message>
    <message>
        <source>50:00</source>
        <translation>50:00</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Abrir archivo para reproducir...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation>Abrir archivo para reproducir</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Reproducir desde... pulse</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation>Micro abierto/emisión</translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation>Micrófono abierto y en emisión</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Talk Back</source>
        <translation>Órdenes</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>Dail Pad</source>
        <translation>Teclado de marcación</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation>Silenciar el timbre</translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation>Nivel de auriculares
%1 dB</translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation>Nivel de micro
-∞ dB</translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation>Nivel de micro
%1 dB</translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation>Activar/desactivar silencio de micro</translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation>Sin motor de audio</translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation>Aviso de emisión</translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation>No hay ningún destino de códec definido.
Esperando una llamada...</translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation>Error de micro</translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation>Código PIN incorrecto</translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation>Error de conexión</translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation>Todos los archivos compatibles (*.wav *.bwf *.opl);;Archivos de audio (*.wav *.bwf);;Lista de reproducción (*.opl)</translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation>Elija un nombre para sus nuevas grabaciones.</translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation>Usuario o contraseña incorrectos.</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Sin respuesta</translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation>Llamada rechazada por el servidor SIP.
¿Quizá no está registrado?</translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation>Se recibió una respuesta mal formada.</translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation>Servidor SIP caído.</translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation>Tiempo agotado.
Ya no hay flujo de entrada.</translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation>! Sin reloj de audio en la entrada de audio !&lt;br&gt;Compruebe la entrada digital</translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation>Registro SIP..</translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation>Servidor SIP desconocido,</translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation>No se puede registrar.
¿Usuario o contraseña incorrectos?</translation>
    </message>
    <message>
        <source>Incoming call from: %1</source>
        <translation>Llamada entrante de: %1</translation>
    </message>
    <message>
        <source>Can not connect to:
%1</source>
        <translation>No se puede conectar con:
%1</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is not online.</source>
        <translation>Se intentó llamar a %1
Pero ese usuario no está conectado.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user cancelled the call.</source>
        <translation>Se intentó llamar a %1
Pero ese usuario canceló la llamada.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is busy.</source>
        <translation>Se intentó llamar a %1
Pero ese usuario está ocupado.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user refused the requested format.</source>
        <translation>Se intentó llamar a %1
Pero ese usuario rechazó el formato solicitado.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user does not seem to exist.</source>
        <translation>Se intentó llamar a %1
Pero ese usuario no parece existir.</translation>
    </message>
    <message>
        <source>Audio lost before sending: %1 s</source>
        <translation>Audio perdido antes del envío: %1 s</translation>
    </message>
    <message>
        <source>Audio sent %1 s after capture</source>
        <translation>Audio enviado %1 s después de la captura</translation>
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
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Add Phonebook</source>
        <translation>Añadir agenda</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Herramientas</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Presencia</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Anfitrión</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Abrir archivo para reproducir...</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Elegir archivo de grabación...</translation>
    </message>
    <message>
        <source>From a file</source>
        <translation>Desde un archivo</translation>
    </message>
    <message>
        <source>From a URL</source>
        <translation>Desde una URL</translation>
    </message>
    <message>
        <source>Add Station...</source>
        <translation>Añadir estación...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Sound file Player</source>
        <translation>Reproductor de archivos de audio</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Editor de audio</translation>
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
        <translation>Transferencia de archivos</translation>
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
        <translation>REPORTAJE</translation>
    </message>
    <message>
        <source>Story transfer</source>
        <translation>Transferencia de reportajes</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Seleccionar una estación...</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Seleccionar E/S de audio...</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Select video ...</source>
        <translation>Seleccionar vídeo ...</translation>
    </message>
    <message>
        <source>Select video</source>
        <translation>Seleccionar vídeo</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Opciones...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>available</source>
        <translation>disponible</translation>
    </message>
    <message>
        <source>busy</source>
        <translation>ocupado</translation>
    </message>
    <message>
        <source>away</source>
        <translation>ausente</translation>
    </message>
    <message>
        <source>on the phone</source>
        <translation>al teléfono</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>desconectado</translation>
    </message>
    <message>
        <source>Invite guest...</source>
        <translation>Invitar a un invitado...</translation>
    </message>
    <message>
        <source>Invite guest via email</source>
        <translation>Invitar a un invitado por correo</translation>
    </message>
    <message>
        <source>Mixing console...</source>
        <translation>Mesa de mezclas...</translation>
    </message>
    <message>
        <source>Open Mixing console</source>
        <translation>Abrir la mesa de mezclas</translation>
    </message>
    <message>
        <source>Manage ...</source>
        <translation>Gestionar ...</translation>
    </message>
    <message>
        <source>Open Vesko Manager </source>
        <translation>Abrir Vesko Manager </translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Contestador</translation>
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
        <translation>Lista de invitados</translation>
    </message>
    <message>
        <source>PelkMailbox</source>
        <translation>PelkMailbox</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Añadir agenda desde un archivo</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation>Archivos csv (*.csv)</translation>
    </message>
    <message>
        <source>Load PhoneBook</source>
        <translation>Cargar agenda</translation>
    </message>
    <message>
        <source>Phone book loaded succesfully</source>
        <translation>Agenda cargada correctamente</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Due to current system policies,&lt;br&gt;a recording can not be created at this location:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Please choose a different recording location in Options</source>
        <translation>Debido a las directivas actuales del sistema,&lt;br&gt;no se puede crear una grabación en esta ubicación:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Elija otra ubicación de grabación en Opciones</translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation>Copia de seguridad terminada</translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation>Todos los datos se guardaron en:
%1</translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation>Error en la copia de seguridad</translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation>Restaurar datos</translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation>¿Seguro que quiere restaurar todos los datos desde:
%1?</translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation>Error al restaurar los datos</translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation>Restauración de datos terminada</translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation>Todos los datos se restauraron

El programa debe reiniciarse</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Cargar archivo</translation>
    </message>
    <message>
        <source>This type of file is not supported</source>
        <translation>Este tipo de archivo no es compatible</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Cannot find %1 Translation Resource</source>
        <translation>No se encuentra la traducción al %1</translation>
    </message>
    <message>
        <source>Added to station list:
%1</source>
        <translation>Añadido a la lista de estaciones:
%1</translation>
    </message>
    <message>
        <source>Load as Phonebook: %1</source>
        <translation>Cargar como agenda: %1</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation>Nombre del preajuste actual</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preajuste</translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation>Nivel de escucha en dB</translation>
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
        <translation>NIVEL PFL</translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation>ESTÉREO</translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation>Entrada estéreo o mono</translation>
    </message>
    <message>
        <source>CUE</source>
        <translation>PFL</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Escucha</translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation>PFL POST-FADER</translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation>Escucha antes de la salida</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>MUDO</translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation>Silenciar el micrófono</translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation>CORTE GRAVES</translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation>Filtro de corte de graves</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation>Datos de usuario:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Respaldar</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Light Theme</source>
        <translation>Tema claro</translation>
    </message>
    <message>
        <source>Dark Theme</source>
        <translation>Tema oscuro</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Buscar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation>Autoconectar al iniciar</translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation>Desvío de llamadas automático</translation>
    </message>
    <message>
        <source>number On</source>
        <translation>Número activado</translation>
    </message>
    <message>
        <source>number on</source>
        <translation>número activado</translation>
    </message>
    <message>
        <source>number Off</source>
        <translation>Número desactivado</translation>
    </message>
    <message>
        <source>number off</source>
        <translation>número desactivado</translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation>Fader de micro como control de nivel</translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation>Bloquear el fader de micro</translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation>Micro mudo en vez de preescucha</translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation>Protección de botones</translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation>Mostrar medidores de jitter de red</translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation>Reloj grande</translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation>Piloto de estado</translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation>Activar interfaz de teléfono</translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation>Integración TAVO-D</translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation>Aviso de conexión perdida:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation>tras 1 s de pérdida</translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation>tras 2 segundos</translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation>tras 3 segundos</translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation>tras 4 segundos</translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation>tras 5 segundos</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Interfaz de red</translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation>Nivel de registro:</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>NINGUNO</translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation>LLAMADAS</translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation>EVENTOS</translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation>DETALLADO</translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation>Conservar el registro:</translation>
    </message>
    <message>
        <source>per Session</source>
        <translation>por sesión</translation>
    </message>
    <message>
        <source>per Day</source>
        <translation>por día</translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation>por 2 días</translation>
    </message>
    <message>
        <source>per Week</source>
        <translation>por semana</translation>
    </message>
    <message>
        <source>per Month</source>
        <translation>por mes</translation>
    </message>
    <message>
        <source>per Year</source>
        <translation>por año</translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation>Indefinidamente</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Ver archivos</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Config.</translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation>Última carga:</translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation>Recargar la configuración remota</translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation>Agenda predeterminada:</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation>URL de la agenda</translation>
    </message>
    <message>
        <source>user</source>
        <translation>usuario</translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation>usuario de la agenda</translation>
    </message>
    <message>
        <source>password</source>
        <translation>contraseña</translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation>contraseña de la agenda</translation>
    </message>
    <message>
        <source>Load now</source>
        <translation>Cargar ahora</translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation>Recargar al iniciar</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Grabación</translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation>Flujo grabado:</translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation>Grabar el flujo de retorno</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Grabación auto</translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation>Autocargar grabaciones para reproducir</translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation>Reproducir archivo cargado en flujo de retorno en respuesta auto</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>Formato de grabación</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Estéreo</translation>
    </message>
    <message>
        <source>as Station</source>
        <translation>como la estación</translation>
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
        <translation>Carpeta de grabación:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Elegir...</translation>
    </message>
    <message>
        <source>recording location</source>
        <translation>carpeta de grabación</translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation>Tipo de fundido:</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Lineal</translation>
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
        <translation>Identidad</translation>
    </message>
    <message>
        <source>sip user</source>
        <translation>usuario SIP</translation>
    </message>
    <message>
        <source>sip password</source>
        <translation>contraseña SIP</translation>
    </message>
    <message>
        <source>server</source>
        <translation>servidor</translation>
    </message>
    <message>
        <source>sip server</source>
        <translation>servidor SIP</translation>
    </message>
    <message>
        <source>displayname</source>
        <translation>nombre visible</translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation>nombre visible SIP</translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation>Usar identidades extra para llamadas entrantes</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nueva</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nombre</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;usuario&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;contraseña&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;servidor&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation>Usar IPv6 si está disponible</translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation>Autorespuesta</translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation>puerto RTP</translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation>Tiempo de espera de trama</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 segundo</translation>
    </message>
    <message>
        <source>2 seconds</source>
        <translation>2 segundos</translation>
    </message>
    <message>
        <source>3 seconds</source>
        <translation>3 segundos</translation>
    </message>
    <message>
        <source>4 seconds</source>
        <translation>4 segundos</translation>
    </message>
    <message>
        <source>5 seconds</source>
        <translation>5 segundos</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Presencia</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation>Qué estaciones</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Subida</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>New Server</source>
        <translation>Nuevo servidor</translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation>Quitar servidor</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;URL&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>ftp url</source>
        <translation>URL de FTP</translation>
    </message>
    <message>
        <source>directory</source>
        <translation>carpeta</translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation>carpeta de FTP</translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation>usuario de FTP</translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation>contraseña de FTP</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>reportero</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>código de país</translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation>código de país de FTP</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organización</translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation>organización de FTP</translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation>URL de Pelk</translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation>usuario de Pelk</translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation>contraseña de Pelk</translation>
    </message>
    <message>
        <source>author</source>
        <translation>autor</translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation>autor de Pelk</translation>
    </message>
    <message>
        <source>id</source>
        <translation>identificador</translation>
    </message>
    <message>
        <source>pelk id</source>
        <translation>identificador de Pelk</translation>
    </message>
    <message>
        <source>Brimel</source>
        <translation>Brimel</translation>
    </message>
    <message>
        <source>brimel url</source>
        <translation>URL de Brimel</translation>
    </message>
    <message>
        <source>brimel user</source>
        <translation>usuario de Brimel</translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation>contraseña de Brimel</translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation>organización de Brimel</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apellido&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Teléfono&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Story</source>
        <translation>Reportaje</translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation>Destino en la nube</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>FTP Destination</source>
        <translation>Destino FTP</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation>Activar herramientas de red UPnP</translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation>Para configurar y probar la redirección de puertos.&lt;br&gt;No todos los routers activan UPnP por defecto: compruebe que esté &lt;b&gt;también&lt;/b&gt; activado en su router, al menos para este equipo.</translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation>Ember+</translation>
    </message>
    <message>
        <source>instance name</source>
        <translation>nombre de instancia</translation>
    </message>
    <message>
        <source>port</source>
        <translation>puerto</translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation>Probar accesibilidad</translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation>Nombre de instancia como título de ventana</translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation>Nombre de instancia como etiqueta de grupo</translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation>Ajustar a la cuadrícula</translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation>Número máx. de columnas</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation>Últimas 5 conectadas</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation>Idioma del sistema (%1)</translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation>Micrófono en WAV</translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation>Mezcla en WAV</translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation>Flujo de retorno en WAV</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation>Micrófono y flujo de retorno en canales separados</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation>Micrófono y flujo de retorno en archivos separados</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation>Elegir la ubicación de grabación</translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation>Elegir la carpeta en la nube</translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation>Elegir el archivo de destino de la copia de seguridad</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archivo zip (*.zip)</translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation>Elegir el archivo que se va a restaurar</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Esta identidad no se registra mientras su nombre de usuario o su contraseña contenga una &quot;,&quot;. Elimine la &quot;,&quot; para usarla.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>No hay configuración disponible</translation>
    </message>
    <message>
        <source>Not yet loaded</source>
        <translation>Aún no cargada</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nuevo</translation>
    </message>
    <message>
        <source>Virtual</source>
        <translation>Virtual</translation>
    </message>
    <message>
        <source>System Locale</source>
        <translation>Idioma del sistema</translation>
    </message>
    <message>
        <source>Last loaded: %1</source>
        <translation>Última carga: %1</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Too many redirects</source>
        <translation>Demasiadas redirecciones</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Redirección insegura</translation>
    </message>
</context>
<context>
    <name>QNativeSocketEngine</name>
    <message>
        <source>Connection reset by peer</source>
        <translation>El otro extremo restableció la conexión</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>La red cerró la conexión al restablecerse</translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Error al transferir %1 - el servidor respondió: %2</translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation>Rellamada en %1 segundos...</translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation>Configuración descargada correctamente</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>No hay configuración disponible</translation>
    </message>
</context>
<context>
    <name>SettingsBackup</name>
    <message>
        <source>SET inisettings actpath FIRST</source>
        <translation>Defina primero inisettings actpath</translation>
    </message>
    <message>
        <source>Cannot create archive %1</source>
        <translation>No se puede crear el archivo %1</translation>
    </message>
    <message>
        <source>Cannot create settings %1</source>
        <translation>No se pueden crear los ajustes %1</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>No se puede cerrar el archivo</translation>
    </message>
    <message>
        <source>SET inisettings datapath actpath FIRST</source>
        <translation>Defina primero inisettings datapath actpath</translation>
    </message>
    <message>
        <source>The archive holds more than %1 entries. Nothing was restored.</source>
        <translation>El archivo contiene más de %1 entradas. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>Not a orva backup archive !</source>
        <translation>¡No es un archivo de copia de seguridad de orva!</translation>
    </message>
    <message>
        <source>Corrupt zip archive</source>
        <translation>Archivo zip dañado</translation>
    </message>
    <message>
        <source>Cannot restore settings from %1</source>
        <translation>No se pueden restaurar los ajustes desde %1</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name leads out of the data folder: %1. Nothing was restored.</source>
        <translation>El archivo contiene una entrada cuyo nombre sale de la carpeta de datos: %1. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is not allowed (empty, too long, or leading out of the data folder). Nothing was restored.</source>
        <translation>El archivo contiene una entrada con un nombre no permitido (vacío, demasiado largo o que sale de la carpeta de datos). No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>The archive entry %1 is larger than %2 MiB. Nothing was restored.</source>
        <translation>La entrada del archivo %1 supera los %2 MiB. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>The archive&apos;s entries together are larger than %1 MiB. Nothing was restored.</source>
        <translation>Las entradas del archivo superan juntas los %1 MiB. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>The archive holds a symbolic link (%1), which no backup holds. Nothing was restored.</source>
        <translation>El archivo contiene un enlace simbólico (%1), algo que ninguna copia de seguridad contiene. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name contains a control character: %1. Nothing was restored.</source>
        <translation>El archivo contiene una entrada cuyo nombre contiene un carácter de control: %1. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is too long for the file system: %1. Nothing was restored.</source>
        <translation>El archivo contiene una entrada cuyo nombre es demasiado largo para el sistema de archivos: %1. No se ha restaurado nada.</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup settings to %2</source>
        <translation>Error de archivo %1, no se pueden guardar los ajustes en %2</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup %2</source>
        <translation>Error de archivo %1, no se puede guardar %2</translation>
    </message>
</context>
<context>
    <name>Upload</name>
    <message>
        <source>Upload</source>
        <translation>Subida</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>nombre del archivo</translation>
    </message>
    <message>
        <source>server</source>
        <translation>servidor</translation>
    </message>
    <message>
        <source>codec</source>
        <translation>códec</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>tasa de bits</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>archivo BWF</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>reportero</translation>
    </message>
    <message>
        <source>description</source>
        <translation>descripción</translation>
    </message>
    <message>
        <source>country</source>
        <translation>país</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organización</translation>
    </message>
    <message>
        <source>department</source>
        <translation>departamento</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Creando el archivo: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>No se puede crear el archivo que se va a transferir</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Detenido</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>Uploading: </source>
        <translation>Subiendo: </translation>
    </message>
    <message>
        <source>Upload ready: </source>
        <translation>Subida terminada: </translation>
    </message>
    <message>
        <source>FTP error: The server stopped answering</source>
        <translation>Error de FTP: El servidor ha dejado de responder</translation>
    </message>
    <message>
        <source>FTP error: %1</source>
        <translation>Error de FTP: %1</translation>
    </message>
    <message>
        <source>FTP error: The server did not take the whole file</source>
        <translation>Error de FTP: El servidor no ha recibido todo el archivo</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>About Info</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Halvorn</source>
        <translation>Halvorn</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>&lt;span&gt;Made with care by &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</source>
        <translation>&lt;span&gt;Hecho con esmero por &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</translation>
    </message>
    <message>
        <source>ORVACAST VK Build %1</source>
        <translation>ORVACAST VK compilación %1</translation>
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
        <translation>Editar estación</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nombre</translation>
    </message>
    <message>
        <source>protocol</source>
        <translation>protocolo</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Elija el protocolo que se va a usar.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;envía y recibe un flujo RTP simétrico con señalización integrada.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;envía y recibe un flujo RTP simétrico con señalización integrada. Envía el mismo flujo por todas las interfaces de red activas disponibles. Así, si tiene un módem 3G y una conexión WIFI, Orva enviará 2 flujos. De este modo, si se corta una conexión, el estudio seguirá recibiendo la otra. Además, Orva enviará también flujos por IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;y&lt;/span&gt; PV6 si la interfaz de red y el estudio lo admiten.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP es una norma de la UER que en esencia equivale a SIP. Puede usar N/ACIP con formatos como G711 o G722 para conectarse a equipos VOIP estándar, o usar otros códecs como AAC-HE o MP2 para conectarse a otros códecs compatibles con N/ACIP.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva puede ser la fuente de una emisora de radio por Internet Shoutcast que usted gestione.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva puede ser la fuente de una emisora de radio por Internet Icecast que usted gestione.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation>Clonación del flujo</translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation>Rellamada activada</translation>
    </message>
    <message>
        <source>destination</source>
        <translation>destino</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indique los datos del servidor/códec al que quiere conectarse.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PUERTO o URL:PUERTO, por ejemplo 192.0.2.10:5004 o studio.example.com:5004&lt;br/&gt;o un registro DNS SRV: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;el nombre del códec, @ y el servidor SIP (URL o dirección IP del servidor SIP), por ejemplo studio1@sip.example.com o studio1@192.0.2.20&lt;br/&gt;o solo el nombre del códec si no hay servidor SIP, por ejemplo studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast o Icecast&lt;/span&gt;&lt;br/&gt;IP:PUERTO o URL:PUERTO, por ejemplo stream.example.com:8000 o 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>stun</source>
        <translation>STUN</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Introduzca la dirección del servidor STUN como URL o dirección IP.&lt;/p&gt;&lt;p&gt;Solo aparece si elige N/ACIP como protocolo.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>title</source>
        <translation>título</translation>
    </message>
    <message>
        <source>user</source>
        <translation>usuario</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;El usuario se usa con los protocolos N/ACIP, Shoutcast o Icecast.&lt;/p&gt;&lt;p&gt;Son SUS credenciales de inicio de sesión.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>password</source>
        <translation>contraseña</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;La contraseña se usa con los protocolos N/ACIP, Shoutcast o Icecast.&lt;/p&gt;&lt;p&gt;Son SUS credenciales de inicio de sesión.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>mount</source>
        <translation>punto de montaje</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indique un punto de montaje si usa el protocolo Shoutcast o Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>answer format</source>
        <translation>formato de respuesta</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Elija el formato de códec del flujo &lt;span style=&quot; font-weight:600;&quot;&gt;saliente&lt;/span&gt; hacia el estudio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>description</source>
        <translation>descripción</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indique una descripción si usa el protocolo Shoutcast o Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>format</source>
        <translation>formato</translation>
    </message>
    <message>
        <source>Clear Mode</source>
        <translation>Modo transparente</translation>
    </message>
    <message>
        <source>sample rate</source>
        <translation>frec. de muestreo</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ajuste la frecuencia de muestreo del formato de códec elegido. Para el flujo &lt;span style=&quot; font-weight:600;&quot;&gt;saliente&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>tasa de bits</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Ajuste la tasa de bits del formato de códec elegido. Para el flujo &lt;span style=&quot; font-weight:600;&quot;&gt;saliente&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>tramas</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Elija el número de tramas de audio que se envían en 1 paquete de red. Así puede reducir la tasa de bits bruta transmitida por Internet. Cada opción muestra la tasa de bits bruta Rb resultante y los paquetes por segundo p/s.&lt;/p&gt;&lt;p&gt;Aumentar este número también alarga los paquetes y por tanto un poco el retardo, pero con menos paquetes por segundo a la red le resulta más fácil transportar los datos.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation>búfer de
jitter (ms)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Es el búfer de jitter que Orva usa para el flujo de &lt;span style=&quot; font-weight:600;&quot;&gt;retorno&lt;/span&gt;.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;No&lt;/span&gt; influye en el flujo saliente hacia el estudio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation>búfer de jitter</translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation>búfer de jitter
dinámico (ms)</translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation>jitter dinámico</translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation>Modo órdenes ( pulsar para hablar )</translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation>Grabación auto activada</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VÍDEO</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>resolución</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>fotogramas/s</translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation>intervalo de
fotograma clave</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation>Prueba de accesibilidad del puerto</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Force format</source>
        <translation>Forzar formato</translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation>Seguir al llamante</translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation>Añadir una estación</translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation>El campo %1 es demasiado largo: se pueden guardar como máximo %2 bytes. Acórtelo.</translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation>Predeterminado (%1x%2)</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Estéreo</translation>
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
        <translation>Receptor RTP multicast</translation>
    </message>
    <message>
        <source>RTP Multicast source</source>
        <translation>Fuente RTP multicast</translation>
    </message>
</context>
<context>
    <name>asktocall</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Call</source>
        <translation>Llamar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>This station&apos;s audio format cannot be sent. Choose another format in the station editor before calling.</source>
        <translation>El formato de audio de esta estación no se puede enviar. Elija otro formato en el editor de estaciones antes de llamar.</translation>
    </message>
</context>
<context>
    <name>callwarning</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Pickup call</source>
        <translation>Descolgar</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rechazar</translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation>Seleccionar E/S de audio</translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation>Latencia Wasapi</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation>Frec. entrada = 44100 Hz </translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation>Frec. salida = 44100 Hz </translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation>Dispositivo ASIO</translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation>Panel de
control ASIO</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Dispositivo de entrada</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Estéreo</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Envolvente 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Envolvente 7.1</translation>
    </message>
    <message>
        <source>audio input list</source>
        <translation>lista de entradas de audio</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation>Canal de entrada del flujo mono:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>Left+Right</source>
        <translation>Izquierda+Derecha</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Dispositivo de salida</translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation>lista de salidas de audio</translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation>Canal de salida:</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Ambos</translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation>Ajustes de Qor</translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation>Control de Qor</translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation>Abrir la aplicación Qor Controller</translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation>Ajustes de TAVO</translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation>Control de TAVO-D</translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation>Abrir la aplicación Tavo-D Controller</translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation>Probar micro en auriculares</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation>Tipo de controlador de audio</translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation>Windows estándar</translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation>Wasapi modo compartido</translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation>Wasapi modo exclusivo</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>desactivado</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>retirado</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>desenchufado</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>device</source>
        <translation>dispositivo</translation>
    </message>
    <message>
        <source>input</source>
        <translation>entrada</translation>
    </message>
    <message>
        <source>output</source>
        <translation>salida</translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation>El audio seleccionado (%1) está %2:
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
        <translation>Entrada</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Salida</translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation>! Frec. entrada = %1 Hz</translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation>! Frec. salida = %1 Hz</translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation>Frecuencias de muestreo distintas</translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation>¡En Wasapi compartido, las frecuencias de muestreo de entrada y salida deben ser iguales!</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Predeterminado del sistema</translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation>Seleccionar una estación</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nueva</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>eliminar</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Ordenar</translation>
    </message>
    <message>
        <source>clear</source>
        <translation>borrar</translation>
    </message>
    <message>
        <source>station list</source>
        <translation>lista de estaciones</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>Último uso</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation>Agenda</translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation>No hubo respuesta completa en %1 s.</translation>
    </message>
    <message>
        <source>The server sent no data of the answer for %1 s.</source>
        <translation>El servidor no envió datos de la respuesta durante %1 s.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>La respuesta supera los %1 MiB.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Error de descarga</translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation>Se está cargando otra agenda. Vuelva a intentarlo cuando haya llegado.</translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation>URL de agenda incorrecta</translation>
    </message>
    <message>
        <source>Open error</source>
        <translation>Error al abrir</translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation>URL de la agenda</translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation>La descarga de %1 se interrumpió. %2</translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation>El servidor redirigió sin indicar un destino.</translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation>El servidor redirigió a una dirección &quot;%1&quot;, que no se carga.</translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation>El servidor redirigió a una dirección no válida.</translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation>El servidor redirigió de https a http simple, lo cual no se sigue.</translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation>El servidor redirigió más de %1 veces.</translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation>Error en el nombre de archivo</translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation>No se puede sobrescribir la agenda local.
Cámbiele el nombre en su servidor web.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation>La agenda %1 recibida no contiene ninguna estación que este programa pueda leer. La agenda guardada se conserva como estaba.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation>La agenda %1 recibida no contiene ninguna estación que este programa pueda leer. No se añadió nada.</translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation>La agenda %1 no se añadió: la lista de agendas está llena.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation>El archivo de agenda %1 contiene más estaciones de las que guarda el programa, por lo que los cambios no se escriben en él.</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation>No se pudo escribir el archivo de agenda %1 (%2). Conserva su contenido anterior.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation>El archivo de agenda %1 no contiene ninguna estación que este programa pueda leer y no se pudo conservar con otro nombre.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation>El archivo de agenda %1 no contiene ninguna estación que este programa pueda leer. Se conservó como %2.</translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation>No se pudo leer el archivo %1 (%2).</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation>No se pudo escribir el archivo de agenda %1 (%2).</translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation>No se añadió ninguna agenda desde %1: no contiene ninguna estación que este programa lea, o la lista de agendas está llena.</translation>
    </message>
    <message>
        <source>Web links</source>
        <translation>Enlaces web</translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation>Códec no compatible</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation>Eliminar estación</translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation>Se eliminará &quot;%1&quot;,
¿Está seguro?</translation>
    </message>
    <message>
        <source>true</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>false</source>
        <translation>no</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>no es un archivo</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>no existe</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>mayor de %1 bytes</translation>
    </message>
    <message>
        <source>short write</source>
        <translation>escritura incompleta</translation>
    </message>
    <message>
        <source>the scrambler refused the text</source>
        <translation>el codificador rechazó el texto</translation>
    </message>
    <message>
        <source>Can not load phonebook
%1</source>
        <translation>No se puede cargar la agenda
%1</translation>
    </message>
    <message>
        <source>Check SSL libs
Support SSL:  %1
Lib Version: %2
Lib Build Version: %3</source>
        <translation>Compruebe las bibliotecas SSL
SSL admitido:  %1
Versión de la biblioteca: %2
Versión de compilación: %3</translation>
    </message>
</context>
<context>
    <name>fileview</name>
    <message>
        <source>Rename</source>
        <translation>Renombrar</translation>
    </message>
    <message>
        <source>%1 cannot be renamed to %2: %3</source>
        <translation>%1 no se puede renombrar a %2: %3</translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation>Código PIN de la estación</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Estación</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>Código PIN</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>swupdate</name>
    <message>
        <source>Update</source>
        <translation>Actualización</translation>
    </message>
    <message>
        <source>A newer version of Orvacast is available: 1.1.7
Do you want to quit Orvacast and download this latest version ?
After downloading you can install Orvacast over the old one.
Version history:</source>
        <translation>Hay una versión más reciente de Orvacast disponible: 1.1.7
¿Quiere salir de Orvacast y descargar esta última versión?
Tras la descarga puede instalar Orvacast sobre la anterior.
Historial de versiones:</translation>
    </message>
    <message>
        <source>history list</source>
        <translation>lista del historial</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Omitir esta versión</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation>Hay una versión más reciente de %1 disponible: %2
%3
Historial de versiones desde su versión %4:</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation>Hay una versión más reciente de %1 disponible: %2
Historial de versiones desde su versión %3:</translation>
    </message>
    <message>
        <source>No browser could open the address
%1
Please open it yourself.</source>
        <translation>Ningún navegador pudo abrir la dirección
%1
Ábrala usted mismo.</translation>
    </message>
</context>
<context>
    <name>uploadAFT</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;File name&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nombre del archivo&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Prioridad</translation>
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
        <translation>Archivo BWF</translation>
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
        <translation>Historial</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Obteniendo el historial...</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Archivo cargado</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Creando el archivo: </translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Detenido</translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>No se puede crear el archivo que se va a transferir</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>No se puede iniciar sesión</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Subiendo</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Sesión iniciada</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>No se puede obtener el ID de transacción</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Error al subir:%1, estado:%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>Registrando la subida</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Error al registrar la subida</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>¡Listo!</translation>
    </message>
    <message>
        <source>SSL certificate error:
%1</source>
        <translation>Error de certificado SSL:
%1</translation>
    </message>
</context>
<context>
    <name>uploadDIRA</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Nombre del archivo</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Caja</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Observaciones</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Códec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Tasa de bits</translation>
    </message>
    <message>
        <source>BWF</source>
        <translation>BWF</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>Archivo BWF</translation>
    </message>
    <message>
        <source>Destinations</source>
        <translation>Destinos</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>Obteniendo el historial...</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>Creando el archivo: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>No se puede crear el archivo que se va a transferir</translation>
    </message>
    <message>
        <source>Creating box...</source>
        <translation>Creando la caja...</translation>
    </message>
    <message>
        <source>Send file metadata...</source>
        <translation>Enviando los metadatos del archivo...</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Subiendo</translation>
    </message>
    <message>
        <source>Finishing upload...</source>
        <translation>Finalizando la subida...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Error al subir:%1, estado:%2</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>No se puede iniciar sesión</translation>
    </message>
    <message>
        <source>Error at getting destinations:%1, status:%2</source>
        <translation>Error al obtener los destinos:%1, estado:%2</translation>
    </message>
    <message>
        <source>Error at history:%1, status:%2</source>
        <translation>Error en el historial:%1, estado:%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Error al crear la caja</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Error al enviar los metadatos del archivo</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Error durante la subida</translation>
    </message>
    <message>
        <source>Error at finishing box</source>
        <translation>Error al finalizar la caja</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>¡Listo!</translation>
    </message>
</context>
<context>
    <name>uploadFT</name>
    <message>
        <source>File Transfer</source>
        <translation>Transferencia de archivos</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Añadir archivos</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Ruta</translation>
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
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagen</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Metadaten</source>
        <translation>Metadatos</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Códec de audio</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Lugar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Given name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nombre&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Apellido</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Teléfono</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentario</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Destinos</translation>
    </message>
    <message>
        <source>Request targets...</source>
        <translation>Solicitar destinos...</translation>
    </message>
    <message>
        <source>Files to Transfer</source>
        <translation>Archivos a transferir</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Fecha / Hora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Borrar historial</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Disable SSL only for this Transmission</source>
        <translation>Desactivar SSL solo para esta transmisión</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Try Resend</source>
        <translation>Reintentar envío</translation>
    </message>
    <message>
        <source>Resend</source>
        <translation>Reenviar</translation>
    </message>
    <message>
        <source>%1 GB used / %2 GB remaining</source>
        <translation>%1 GB usados / %2 GB restantes</translation>
    </message>
    <message>
        <source>File added</source>
        <translation>Archivo añadido</translation>
    </message>
    <message>
        <source>Error: %1 is not a regular file</source>
        <translation>Error: %1 no es un archivo normal</translation>
    </message>
    <message>
        <source>Error: File %1 is empty</source>
        <translation>Error: el archivo %1 está vacío</translation>
    </message>
    <message>
        <source>Error: transmission of executable not supported</source>
        <translation>Error: no se admite la transmisión de ejecutables</translation>
    </message>
    <message>
        <source>Please complete required (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) fields</source>
        <translation>Complete los campos obligatorios (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;)</translation>
    </message>
    <message>
        <source>Error: Trying again in %1 seconds</source>
        <translation>Error: nuevo intento en %1 segundos</translation>
    </message>
    <message>
        <source>Transfer stopped by user</source>
        <translation>Transferencia detenida por el usuario</translation>
    </message>
    <message>
        <source>Story Cancelled</source>
        <translation>Reportaje cancelado</translation>
    </message>
    <message>
        <source>Select Audio to Add</source>
        <translation>Seleccionar audio para añadir</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)</source>
        <translation>Archivos de audio (*.wav *.bwf *.opl *.mus *.mp3);Lista de reproducción (*.opl);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select Video to Add</source>
        <translation>Seleccionar vídeo para añadir</translation>
    </message>
    <message>
        <source>Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)</source>
        <translation>Archivos de vídeo (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select Image to Add</source>
        <translation>Seleccionar imagen para añadir</translation>
    </message>
    <message>
        <source>Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)</source>
        <translation>Archivos de imagen (*.png *.gif *.jpg *.bmp *.tiff);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select Text File to Add</source>
        <translation>Seleccionar archivo de texto para añadir</translation>
    </message>
    <message>
        <source>Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)</source>
        <translation>Archivos de texto (*.txt *.doc *.docx *.odt *.pdf);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select File to Add</source>
        <translation>Seleccionar archivo para añadir</translation>
    </message>
    <message>
        <source>Any (*.*)</source>
        <translation>Todos (*.*)</translation>
    </message>
    <message>
        <source>Meta data retrieved from story %1</source>
        <translation>Metadatos recuperados del reportaje %1</translation>
    </message>
    <message>
        <source>Error at upload request, Server replied: %1</source>
        <translation>Error en la solicitud de subida, el servidor respondió: %1</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Respuesta no válida</translation>
    </message>
    <message>
        <source>Ready, Story sent successfully</source>
        <translation>Listo, reportaje enviado correctamente</translation>
    </message>
    <message>
        <source>Error at upload, Server replied: %1</source>
        <translation>Error en la subida, el servidor respondió: %1</translation>
    </message>
    <message>
        <source>Error at LRA list request, Server replied: %1</source>
        <translation>Error al solicitar la lista LRA, el servidor respondió: %1</translation>
    </message>
    <message>
        <source>LRA list empty response</source>
        <translation>Lista LRA: respuesta vacía</translation>
    </message>
    <message>
        <source>LRA list read error</source>
        <translation>Lista LRA: error de lectura</translation>
    </message>
    <message>
        <source>SSL certificate Error</source>
        <translation>Error de certificado SSL</translation>
    </message>
    <message>
        <source>Transferred Files</source>
        <translation>Archivos transferidos</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
%1</source>
        <translation>Llamada entrante de:
%1</translation>
    </message>
</context>
</TS>
