<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt">
<context>
    <name>BoundedNetworkManager</name>
    <message>
        <source>The server sent no complete answer head within %1 s.</source>
        <translation>O servidor não enviou um cabeçalho de resposta completo em %1 s.</translation>
    </message>
    <message>
        <source>The data to send ended before its announced length.</source>
        <translation>Os dados a enviar terminaram antes do comprimento anunciado.</translation>
    </message>
    <message>
        <source>The head of the server&apos;s answer is larger than %1 KiB.</source>
        <translation>O cabeçalho da resposta do servidor excede %1 KiB.</translation>
    </message>
    <message>
        <source>The server sent its answer in a transfer coding this program does not read: %1.</source>
        <translation>O servidor enviou a resposta numa codificação de transferência que este programa não lê: %1.</translation>
    </message>
</context>
<context>
    <name>CLiveLib</name>
    <message>
        <source>Audio error</source>
        <translation>Erro de áudio</translation>
    </message>
    <message>
        <source>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Input: %2&lt;br&gt;Output: %3</source>
        <translation>&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Entrada: %2&lt;br&gt;Saída: %3</translation>
    </message>
    <message>
        <source>Can not start audio I/O.
Please check the sample-rate or connections.
Input: %1
Output: %2</source>
        <translation>Não é possível iniciar a E/S de áudio.
Verifique a frequência de amostragem ou as ligações.
Entrada: %1
Saída: %2</translation>
    </message>
    <message>
        <source>No server address filled in.
Please fill in the URL or ip-address at the server field.</source>
        <translation>Nenhum endereço de servidor preenchido.
Indique o URL ou o endereço IP no campo do servidor.</translation>
    </message>
    <message>
        <source>Can not find any free server
Please try again later?</source>
        <translation>Nenhum servidor livre encontrado
Tentar novamente mais tarde?</translation>
    </message>
    <message>
        <source>Can not join multicast group </source>
        <translation>Não é possível aderir ao grupo multicast </translation>
    </message>
    <message>
        <source>Can not open a local port</source>
        <translation>Não é possível abrir uma porta local</translation>
    </message>
    <message>
        <source>You can not call yourself</source>
        <translation>Não pode chamar-se a si próprio</translation>
    </message>
    <message>
        <source>No Codec format set.
It&apos;s set at &quot;Follow Caller&quot;</source>
        <translation>Nenhum formato de codec definido.
Está definido como &quot;Seguir chamador&quot;</translation>
    </message>
    <message>
        <source>Mic off</source>
        <translation>Microfone desligado</translation>
    </message>
    <message>
        <source>Unsupported settings.</source>
        <translation>Definições não suportadas.</translation>
    </message>
    <message>
        <source>Error in metadata.</source>
        <translation>Erro nos metadados.</translation>
    </message>
    <message>
        <source>Not enough memory.</source>
        <translation>Memória insuficiente.</translation>
    </message>
    <message>
        <source>Wrong parameter in server settings.</source>
        <translation>Parâmetro errado nas definições do servidor.</translation>
    </message>
    <message>
        <source>Codec busy.</source>
        <translation>Codec ocupado.</translation>
    </message>
    <message>
        <source>Codec refused.</source>
        <translation>Recusado pelo codec.</translation>
    </message>
    <message>
        <source>Can not Register to SIP server.
Username or password wrong ?</source>
        <translation>Não é possível registar no servidor SIP.
Nome de utilizador ou palavra-passe errados?</translation>
    </message>
    <message>
        <source>No answer.</source>
        <translation>Sem resposta.</translation>
    </message>
    <message>
        <source>the server stopped taking the stream</source>
        <translation>o servidor deixou de aceitar o fluxo</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>o servidor fechou a ligação</translation>
    </message>
    <message>
        <source>The stream to %1 ended: %2.
Error nr:%3</source>
        <translation>O fluxo para %1 terminou: %2.
Erro n.º:%3</translation>
    </message>
    <message>
        <source>The stream received cannot be decoded</source>
        <translation>O fluxo recebido não pode ser descodificado</translation>
    </message>
    <message>
        <source>no size info</source>
        <translation>sem informação de tamanho</translation>
    </message>
    <message>
        <source>Mixed mono/stereo</source>
        <translation>Mono e estéreo misturados</translation>
    </message>
    <message>
        <source>Playlist contains mono and stereo files. Do you want to render to a mono or stereo file ?</source>
        <translation>A lista de reprodução contém ficheiros mono e estéreo. Pretende renderizar para um ficheiro mono ou estéreo?</translation>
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
        <translation>Parar</translation>
    </message>
    <message>
        <source>Disk space reached lower limit of %1m</source>
        <translation>O espaço em disco atingiu o limite mínimo de %1m</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Gravação</translation>
    </message>
    <message>
        <source>Recordings are made with 16, 24 or 32 bits per sample, not %1: choose one of them in the settings.</source>
        <translation>As gravações são feitas com 16, 24 ou 32 bits por amostra, não com %1: escolha um destes valores nas definições.</translation>
    </message>
    <message>
        <source>The recording could not start: %1 (%2)</source>
        <translation>Não foi possível iniciar a gravação: %1 (%2)</translation>
    </message>
    <message>
        <source>The received signal is not recorded: %1 (%2)</source>
        <translation>O sinal recebido não está a ser gravado: %1 (%2)</translation>
    </message>
    <message>
        <source>Parts of the recording could not be written to %1 (the disk may be full).</source>
        <translation>Não foi possível escrever partes da gravação em %1 (o disco pode estar cheio).</translation>
    </message>
    <message>
        <source>unsupported recording format</source>
        <translation>formato de gravação não suportado</translation>
    </message>
    <message>
        <source>the recording file could not be created</source>
        <translation>não foi possível criar o ficheiro de gravação</translation>
    </message>
    <message>
        <source>the recording file could not be written</source>
        <translation>não foi possível escrever o ficheiro de gravação</translation>
    </message>
    <message>
        <source>unknown recording error</source>
        <translation>erro de gravação desconhecido</translation>
    </message>
    <message>
        <source>Another program holds port %1, which the call&apos;s audio needs: the call was ended.</source>
        <translation>Outro programa ocupa a porta %1, de que o áudio da chamada precisa: a chamada foi terminada.</translation>
    </message>
    <message>
        <source>Can not find server: %1</source>
        <translation>Servidor não encontrado: %1</translation>
    </message>
    <message>
        <source>Can not open port %1 for listening</source>
        <translation>Não é possível abrir a porta %1 para escuta</translation>
    </message>
    <message>
        <source>The server&apos;s answer is too large: %1
Error nr:%2</source>
        <translation>A resposta do servidor é demasiado grande: %1
Erro n.º:%2</translation>
    </message>
    <message>
        <source>Can not logon to: %1
Error nr:%2</source>
        <translation>Não é possível iniciar sessão em: %1
Erro n.º:%2</translation>
    </message>
    <message>
        <source>Connect error: %1</source>
        <translation>Erro de ligação: %1</translation>
    </message>
    <message>
        <source>No response from server: %1</source>
        <translation>Sem resposta do servidor: %1</translation>
    </message>
    <message>
        <source>Remaining: %1h:%2m</source>
        <translation>Restante: %1h:%2m</translation>
    </message>
    <message>
        <source>Disk space only %1m remains</source>
        <translation>Espaço em disco: só %1m restantes</translation>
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
        <translation>Nome do projeto</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>Automated Begin</source>
        <translation>Início automático</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Automated End</source>
        <translation>Fim automático</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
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
        <translation>Adicionar lista telefónica a partir de um URL</translation>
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
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Procurar</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Mudar o nome</translation>
    </message>
    <message>
        <source>Create playlist</source>
        <translation>Criar lista de reprodução</translation>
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
        <translation>Partilhar</translation>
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
        <translation>Ficheiro</translation>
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
        <translation>lista de ficheiros</translation>
    </message>
    <message>
        <source>zoom less</source>
        <translation>afastar</translation>
    </message>
    <message>
        <source>zoom more</source>
        <translation>aproximar</translation>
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
        <translation>definir início</translation>
    </message>
    <message>
        <source>kick back</source>
        <translation>um passo atrás</translation>
    </message>
    <message>
        <source>kick forward</source>
        <translation>um passo em frente</translation>
    </message>
    <message>
        <source>set end</source>
        <translation>definir fim</translation>
    </message>
    <message>
        <source>previous</source>
        <translation>anterior</translation>
    </message>
    <message>
        <source>rewind</source>
        <translation>recuar</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>parar</translation>
    </message>
    <message>
        <source>play</source>
        <translation>reproduzir</translation>
    </message>
    <message>
        <source>fast forward</source>
        <translation>avançar</translation>
    </message>
    <message>
        <source>next</source>
        <translation>seguinte</translation>
    </message>
    <message>
        <source>The program&apos;s data folder is not set: editing is off.</source>
        <translation>A pasta de dados do programa não está definida: a edição está desativada.</translation>
    </message>
    <message>
        <source>The work folder %1 is a symbolic link: editing is off.</source>
        <translation>A pasta de trabalho %1 é uma ligação simbólica: a edição está desativada.</translation>
    </message>
    <message>
        <source>The work folder %1 is not a folder: editing is off.</source>
        <translation>A pasta de trabalho %1 não é uma pasta: a edição está desativada.</translation>
    </message>
    <message>
        <source>Open ...</source>
        <translation>Abrir ...</translation>
    </message>
    <message>
        <source>Add file</source>
        <translation>Adicionar ficheiro</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Eliminar ficheiro</translation>
    </message>
    <message>
        <source>Fade In</source>
        <translation>Entrada gradual</translation>
    </message>
    <message>
        <source>Fade Out</source>
        <translation>Saída gradual</translation>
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
        <translation>Inserir</translation>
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
        <translation>Reverter</translation>
    </message>
    <message>
        <source>to original file</source>
        <translation>para o ficheiro original</translation>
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
        <translation>Editor de áudio</translation>
    </message>
    <message>
        <source>The path of %1 is too long to be edited.</source>
        <translation>O caminho de %1 é demasiado longo para ser editado.</translation>
    </message>
    <message>
        <source>The playlist %1 could not be saved: %2</source>
        <translation>Não foi possível guardar a lista de reprodução %1: %2</translation>
    </message>
    <message>
        <source>These files cannot be put in a playlist, their paths are too long:
%1</source>
        <translation>Estes ficheiros não podem ser colocados numa lista de reprodução, os seus caminhos são demasiado longos:
%1</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be read: %2</source>
        <translation>Não é possível ler a lista de reprodução %1: %2</translation>
    </message>
    <message>
        <source>Rename the playlist item</source>
        <translation>Mudar o nome do elemento da lista de reprodução</translation>
    </message>
    <message>
        <source>Rename the file</source>
        <translation>Renomear o ficheiro</translation>
    </message>
    <message>
        <source>These playlists could not be changed to the new name:
%1</source>
        <translation>Estas listas de reprodução não puderam ser alteradas para o novo nome:
%1</translation>
    </message>
    <message>
        <source>%1 cannot be deleted.</source>
        <translation>%1 não pode ser eliminado.</translation>
    </message>
    <message>
        <source>This file is referred to by 1 other file.
Delete both files ?</source>
        <translation>Este ficheiro é referido por 1 outro ficheiro.
Eliminar ambos os ficheiros ?</translation>
    </message>
    <message>
        <source>This file is referred to by %1 other files.
Delete all files ?</source>
        <translation>Este ficheiro é referido por %1 outros ficheiros.
Eliminar todos os ficheiros ?</translation>
    </message>
    <message>
        <source>File referral</source>
        <translation>Referência de ficheiro</translation>
    </message>
    <message>
        <source>Create a new playlist starting with %1</source>
        <translation>Criar uma nova lista de reprodução a começar por %1</translation>
    </message>
    <message>
        <source>The path of %1 is too long for a playlist.</source>
        <translation>O caminho de %1 é demasiado longo para uma lista de reprodução.</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>O ficheiro existe</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Usar %1 em vez disso ?</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be created: %2</source>
        <translation>Não é possível criar a lista de reprodução %1: %2</translation>
    </message>
    <message>
        <source>The playlist %1 cannot be written: %2</source>
        <translation>Não é possível escrever a lista de reprodução %1: %2</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>the file %1 cannot be read</source>
        <translation>não é possível ler o ficheiro %1</translation>
    </message>
    <message>
        <source>the result is too long for a WAV file</source>
        <translation>o resultado é demasiado longo para um ficheiro WAV</translation>
    </message>
    <message>
        <source>there is nothing to render</source>
        <translation>não há nada para renderizar</translation>
    </message>
    <message>
        <source>the file cannot be created (%1)</source>
        <translation>não é possível criar o ficheiro (%1)</translation>
    </message>
    <message>
        <source>not everything could be written (is the disk full?)</source>
        <translation>não foi possível escrever tudo (o disco está cheio?)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>not changed, %1</source>
        <translation>não alterado, %1</translation>
    </message>
    <message>
        <source>not changed, no undo copy could be made</source>
        <translation>não alterado, não foi possível criar uma cópia para desfazer</translation>
    </message>
    <message>
        <source>not changed, the edited file could not replace it</source>
        <translation>não alterado, o ficheiro editado não o pôde substituir</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>not changed, the copy could not replace it</source>
        <translation>não alterado, a cópia não o pôde substituir</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>not changed, no redo copy could be made</source>
        <translation>não alterado, não foi possível criar uma cópia para refazer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Refazer</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>Reverter</translation>
    </message>
    <message>
        <source>not changed, the original copy could not replace it</source>
        <translation>não alterado, a cópia do original não o pôde substituir</translation>
    </message>
    <message>
        <source>Undo (%1)</source>
        <translation>Desfazer (%1)</translation>
    </message>
    <message>
        <source>Redo (%1)</source>
        <translation>Refazer (%1)</translation>
    </message>
    <message>
        <source>Save the whole playlist to a new uncompressed wave file.</source>
        <translation>Guardar toda a lista de reprodução num novo ficheiro WAV não comprimido.</translation>
    </message>
    <message>
        <source>Save the selected area to a new uncompressed wave file.</source>
        <translation>Guardar a área selecionada num novo ficheiro WAV não comprimido.</translation>
    </message>
    <message>
        <source>Render</source>
        <translation>Renderizar</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>O ficheiro existe</translation>
    </message>
    <message>
        <source>the file could not be read or its chunks are damaged</source>
        <translation>não foi possível ler o ficheiro ou os seus blocos estão danificados</translation>
    </message>
    <message>
        <source>sample rate outside 8000 to 192000 Hz</source>
        <translation>frequência de amostragem fora de 8000 a 192000 Hz</translation>
    </message>
    <message>
        <source>unsupported sample size</source>
        <translation>tamanho de amostra não suportado</translation>
    </message>
    <message>
        <source>no audio data</source>
        <translation>sem dados de áudio</translation>
    </message>
    <message>
        <source>the audio data is longer than the file</source>
        <translation>os dados de áudio são mais longos do que o ficheiro</translation>
    </message>
    <message>
        <source>unsupported number of channels</source>
        <translation>número de canais não suportado</translation>
    </message>
    <message>
        <source>the file path is too long</source>
        <translation>o caminho do ficheiro é demasiado longo</translation>
    </message>
    <message>
        <source>the rendering is too long for one file</source>
        <translation>a renderização é demasiado longa para um ficheiro</translation>
    </message>
    <message>
        <source>the encoder could not be set up</source>
        <translation>não foi possível configurar o codificador</translation>
    </message>
    <message>
        <source>unsupported audio format</source>
        <translation>formato de áudio não suportado</translation>
    </message>
    <message>
        <source>Use %1 instead ?</source>
        <translation>Usar %1 em vez disso?</translation>
    </message>
</context>
<context>
    <name>FTransfer</name>
    <message>
        <source>File was not in List</source>
        <translation>O ficheiro não estava na lista</translation>
    </message>
    <message>
        <source>Invalid json filename</source>
        <translation>Nome de ficheiro JSON inválido</translation>
    </message>
    <message>
        <source>Could not create sornft directory</source>
        <translation>Não foi possível criar a pasta sornft</translation>
    </message>
    <message>
        <source>The story file cannot be read</source>
        <translation>Não é possível ler o ficheiro da peça</translation>
    </message>
    <message>
        <source>Wrong Model Version</source>
        <translation>Versão do modelo incorreta</translation>
    </message>
    <message>
        <source>Cannot Archive the story</source>
        <translation>Não é possível arquivar a peça</translation>
    </message>
    <message>
        <source>Cannot Retrieve the story</source>
        <translation>Não é possível recuperar a peça</translation>
    </message>
    <message>
        <source>Error: History cannot be cleared</source>
        <translation>Erro: o histórico não pode ser apagado</translation>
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
        <translation>! Erro de leitura</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>O servidor de peças (Upload/FT/Host) não está definido ou não pode ser usado</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Resposta inválida</translation>
    </message>
    <message>
        <source>Sending: %1</source>
        <translation>A enviar: %1</translation>
    </message>
    <message>
        <source>Sending: MetaData</source>
        <translation>A enviar: metadados</translation>
    </message>
    <message>
        <source>Ready, Files Send Successfully</source>
        <translation>Pronto, ficheiros enviados com êxito</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Erro: %1</translation>
    </message>
</context>
<context>
    <name>FtFileEntry</name>
    <message>
        <source>File cannot be read</source>
        <translation>Não é possível ler o ficheiro</translation>
    </message>
    <message>
        <source>Creating File: </source>
        <translation>A criar o ficheiro: </translation>
    </message>
    <message>
        <source>Cannot create file for uploading</source>
        <translation>Não é possível criar o ficheiro para envio</translation>
    </message>
    <message>
        <source>Invalid file locator or token: %1</source>
        <translation>Nome de ficheiro no servidor ou token inválido: %1</translation>
    </message>
    <message>
        <source>Cannot read File: %1</source>
        <translation>Não é possível ler o ficheiro: %1</translation>
    </message>
    <message>
        <source>The file has changed since it was added: %1</source>
        <translation>O ficheiro mudou desde que foi adicionado: %1</translation>
    </message>
    <message>
        <source>Read Error %1</source>
        <translation>Erro de leitura %1</translation>
    </message>
    <message>
        <source>The story-transfer server (Upload/FT/Host) is not set or not usable</source>
        <translation>O servidor de peças (Upload/FT/Host) não está definido ou não pode ser usado</translation>
    </message>
</context>
<context>
    <name>LiveBase</name>
    <message>
        <source>Button Guard</source>
        <translation>Proteção de botões</translation>
    </message>
    <message>
        <source>This will stop the Live Stream.

Disconnect ?</source>
        <translation>Isto vai parar o fluxo em direto.

Desligar?</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Ficheiro não encontrado</translation>
    </message>
    <message>
        <source>Unsupported sample-rate.</source>
        <translation>Frequência de amostragem não suportada.</translation>
    </message>
    <message>
        <source>Only 16, 24 or 32-bit files allowed.</source>
        <translation>Só são permitidos ficheiros de 16, 24 ou 32 bits.</translation>
    </message>
    <message>
        <source>File error %1</source>
        <translation>Erro de ficheiro %1</translation>
    </message>
    <message>
        <source>Unsupported data Format %1</source>
        <translation>Formato de dados não suportado %1</translation>
    </message>
    <message>
        <source>At least one file has %1</source>
        <translation>Pelo menos um ficheiro tem %1</translation>
    </message>
    <message>
        <source>Maybe a referred file doesn&apos;t exist?</source>
        <translation>Talvez um ficheiro referido não exista?</translation>
    </message>
    <message>
        <source>Can not load playlist</source>
        <translation>Não é possível carregar a lista de reprodução</translation>
    </message>
    <message>
        <source>Can not load file</source>
        <translation>Não é possível carregar o ficheiro</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Reproduzir de... prima aqui</translation>
    </message>
    <message>
        <source>Audio Disconnected</source>
        <translation>Áudio desligado</translation>
    </message>
    <message>
        <source>The audio input device%1 was lost.</source>
        <translation>O dispositivo de entrada de áudio%1 foi perdido.</translation>
    </message>
    <message>
        <source>The audio output device%1 was lost.</source>
        <translation>O dispositivo de saída de áudio%1 foi perdido.</translation>
    </message>
    <message>
        <source>The audio device%1 was lost.</source>
        <translation>O dispositivo de áudio%1 foi perdido.</translation>
    </message>
    <message>
        <source>The audio input device%1 and the audio output device%2 were lost.</source>
        <translation>O dispositivo de entrada de áudio%1 e o dispositivo de saída de áudio%2 foram perdidos.</translation>
    </message>
    <message>
        <source>The connection has been ended.</source>
        <translation>A ligação foi terminada.</translation>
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
        <translation>Nível dos auscultadores</translation>
    </message>
    <message>
        <source>Headphone Mute/Unmute</source>
        <translation>Auscultadores: silenciar/ativar</translation>
    </message>
    <message>
        <source>Headphone Mute Unmute</source>
        <translation>Auscultadores silenciar ativar</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Mic level</source>
        <translation>Nível do micro</translation>
    </message>
    <message>
        <source>Microphone level</source>
        <translation>Nível do microfone</translation>
    </message>
    <message>
        <source>Switch Cue On/Off</source>
        <translation>Ligar/desligar cue</translation>
    </message>
    <message>
        <source>Switch Cue On Off</source>
        <translation>Ligar desligar cue</translation>
    </message>
    <message>
        <source>-20dB</source>
        <translation>-20dB</translation>
    </message>
    <message>
        <source>OUT

IN</source>
        <translation>SAÍ

ENT</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Selecionar uma estação...</translation>
    </message>
    <message>
        <source>Select a station</source>
        <translation>Selecionar uma estação</translation>
    </message>
    <message>
        <source>Push &amp; Button</source>
        <translation>Premir &amp; botão</translation>
    </message>
    <message>
        <source>Invite guests via email</source>
        <translation>Convidar convidados por e-mail</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Escolher ficheiro de gravação...</translation>
    </message>
    <message>
        <source>Choose file to record to</source>
        <translation>Escolher ficheiro de gravação</translation>
    </message>
    <message>
        <source>Record to... press me</source>
        <translation>Gravar em... prima aqui</translation>
    </message>
    <message>
        <source>50:00</source>
        <translation>50:00</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Abrir ficheiro para reproduzir...</translation>
    </message>
    <message>
        <source>Open file for playing</source>
        <translation>Abrir ficheiro para reproduzir</translation>
    </message>
    <message>
        <source>Play from... press me</source>
        <translation>Reproduzir de... prima aqui</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproduzir</translation>
    </message>
    <message>
        <source>Mic on/transmit</source>
        <translation>Micro ligado/no ar</translation>
    </message>
    <message>
        <source>Microphone on and transmit</source>
        <translation>Microfone ligado e no ar</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Ligar</translation>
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
        <translation>Teclado</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Mute Bell</source>
        <translation>Silenciar campainha</translation>
    </message>
    <message>
        <source>Headphone level
%1 dB</source>
        <translation>Nível dos auscultadores
%1 dB</translation>
    </message>
    <message>
        <source>Mic level
-∞ dB</source>
        <translation>Nível do micro
-∞ dB</translation>
    </message>
    <message>
        <source>Mic level
%1 dB</source>
        <translation>Nível do micro
%1 dB</translation>
    </message>
    <message>
        <source>Mic Mute On/Off</source>
        <translation>Silenciar/ativar micro</translation>
    </message>
    <message>
        <source>No audio engine</source>
        <translation>Sem motor de áudio</translation>
    </message>
    <message>
        <source>Transmit warning</source>
        <translation>Aviso de emissão</translation>
    </message>
    <message>
        <source>There is no codec destination set.
Waiting for a call...</source>
        <translation>Não há destino de codec definido.
À espera de uma chamada...</translation>
    </message>
    <message>
        <source>Mic error</source>
        <translation>Erro do microfone</translation>
    </message>
    <message>
        <source>Pincode incorrect</source>
        <translation>Código PIN incorreto</translation>
    </message>
    <message>
        <source>Connect error</source>
        <translation>Erro de ligação</translation>
    </message>
    <message>
        <source>All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)</source>
        <translation>Todos os ficheiros suportados (*.wav *.bwf *.opl);;Ficheiros de áudio (*.wav *.bwf);;Lista de reprodução (*.opl)</translation>
    </message>
    <message>
        <source>Choose a name for your new recordings.</source>
        <translation>Escolha um nome para as novas gravações.</translation>
    </message>
    <message>
        <source>Wrong user name or password.</source>
        <translation>Nome de utilizador ou palavra-passe errados.</translation>
    </message>
    <message>
        <source>No answer</source>
        <translation>Sem resposta</translation>
    </message>
    <message>
        <source>Call refused by SIP server.
Maybe you&apos;re not registered ?</source>
        <translation>Chamada recusada pelo servidor SIP.
Talvez não esteja registado?</translation>
    </message>
    <message>
        <source>Malformed response received.</source>
        <translation>Foi recebida uma resposta malformada.</translation>
    </message>
    <message>
        <source>SIP Server down.</source>
        <translation>Servidor SIP indisponível.</translation>
    </message>
    <message>
        <source>Time out.
No input stream anymore.</source>
        <translation>Tempo esgotado.
Já não há fluxo de entrada.</translation>
    </message>
    <message>
        <source>! No Audio clock from Audioinput !&lt;br&gt;Check Digital Input</source>
        <translation>! Sem relógio de áudio na entrada de áudio !&lt;br&gt;Verifique a entrada digital</translation>
    </message>
    <message>
        <source>SIP registering..</source>
        <translation>A registar no SIP..</translation>
    </message>
    <message>
        <source>SIP Server not known,</source>
        <translation>Servidor SIP desconhecido,</translation>
    </message>
    <message>
        <source>Can not register.
Maybe username or password wrong ?</source>
        <translation>Não é possível registar.
Nome de utilizador ou palavra-passe errados?</translation>
    </message>
    <message>
        <source>Incoming call from: %1</source>
        <translation>Chamada recebida de: %1</translation>
    </message>
    <message>
        <source>Can not connect to:
%1</source>
        <translation>Não é possível ligar a:
%1</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is not online.</source>
        <translation>Tentativa de chamada para %1
Mas esse utilizador não está em linha.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user cancelled the call.</source>
        <translation>Tentativa de chamada para %1
Mas esse utilizador cancelou a chamada.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user is busy.</source>
        <translation>Tentativa de chamada para %1
Mas esse utilizador está ocupado.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user refused the requested format.</source>
        <translation>Tentativa de chamada para %1
Mas esse utilizador recusou o formato pedido.</translation>
    </message>
    <message>
        <source>Tried to call %1
But that user does not seem to exist.</source>
        <translation>Tentativa de chamada para %1
Mas esse utilizador parece não existir.</translation>
    </message>
    <message>
        <source>Audio lost before sending: %1 s</source>
        <translation>Áudio perdido antes da transmissão: %1 s</translation>
    </message>
    <message>
        <source>Audio sent %1 s after capture</source>
        <translation>Áudio enviado %1 s após a captação</translation>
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
        <translation>Ficheiro</translation>
    </message>
    <message>
        <source>Add Phonebook</source>
        <translation>Adicionar lista telefónica</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Ferramentas</translation>
    </message>
    <message>
        <source>Presence</source>
        <translation>Presença</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Anfitrião</translation>
    </message>
    <message>
        <source>Open file for playing...</source>
        <translation>Abrir ficheiro para reproduzir...</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Choose file to record to...</source>
        <translation>Escolher ficheiro de gravação...</translation>
    </message>
    <message>
        <source>From a file</source>
        <translation>A partir de um ficheiro</translation>
    </message>
    <message>
        <source>From a URL</source>
        <translation>A partir de um URL</translation>
    </message>
    <message>
        <source>Add Station...</source>
        <translation>Adicionar estação...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Sound file Player</source>
        <translation>Leitor de ficheiros de som</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>Audio Editor</source>
        <translation>Editor de áudio</translation>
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
        <translation>Transferência de ficheiros</translation>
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
        <translation>PEÇA</translation>
    </message>
    <message>
        <source>Story transfer</source>
        <translation>Transferência de peças</translation>
    </message>
    <message>
        <source>Select a station...</source>
        <translation>Selecionar uma estação...</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Select audio I/O...</source>
        <translation>Selecionar E/S de áudio...</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Select video ...</source>
        <translation>Selecionar vídeo ...</translation>
    </message>
    <message>
        <source>Select video</source>
        <translation>Selecionar vídeo</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Opções...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>available</source>
        <translation>disponível</translation>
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
        <translation>ao telefone</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>desligado</translation>
    </message>
    <message>
        <source>Invite guest...</source>
        <translation>Convidar um convidado...</translation>
    </message>
    <message>
        <source>Invite guest via email</source>
        <translation>Convidar um convidado por e-mail</translation>
    </message>
    <message>
        <source>Mixing console...</source>
        <translation>Mesa de mistura...</translation>
    </message>
    <message>
        <source>Open Mixing console</source>
        <translation>Abrir a mesa de mistura</translation>
    </message>
    <message>
        <source>Manage ...</source>
        <translation>Gerir ...</translation>
    </message>
    <message>
        <source>Open Vesko Manager </source>
        <translation>Abrir o Vesko Manager </translation>
    </message>
    <message>
        <source>Answering Machine</source>
        <translation>Atendedor de chamadas</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Registo</translation>
    </message>
    <message>
        <source>Guest list</source>
        <translation>Lista de convidados</translation>
    </message>
    <message>
        <source>PelkMailbox</source>
        <translation>PelkMailbox</translation>
    </message>
    <message>
        <source>Add phonebook from a file</source>
        <translation>Adicionar lista telefónica a partir de um ficheiro</translation>
    </message>
    <message>
        <source>csv Files (*.csv)</source>
        <translation>Ficheiros CSV (*.csv)</translation>
    </message>
    <message>
        <source>Load PhoneBook</source>
        <translation>Carregar lista telefónica</translation>
    </message>
    <message>
        <source>Phone book loaded succesfully</source>
        <translation>Lista telefónica carregada com êxito</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Due to current system policies,&lt;br&gt;a recording can not be created at this location:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Please choose a different recording location in Options</source>
        <translation>Devido às políticas atuais do sistema,&lt;br&gt;não é possível criar uma gravação nesta localização:&lt;br&gt;&lt;b&gt;%1&lt;/b&gt;&lt;br&gt;Escolha outra localização de gravação nas Opções</translation>
    </message>
    <message>
        <source>Backup data done</source>
        <translation>Cópia de segurança dos dados concluída</translation>
    </message>
    <message>
        <source>All Data Saved to:
%1</source>
        <translation>Todos os dados guardados em:
%1</translation>
    </message>
    <message>
        <source>Backup data error</source>
        <translation>Erro na cópia de segurança dos dados</translation>
    </message>
    <message>
        <source>Restore data</source>
        <translation>Restaurar dados</translation>
    </message>
    <message>
        <source>Are you sure to restore all data from:
%1</source>
        <translation>Tem a certeza de que pretende restaurar todos os dados de:
%1</translation>
    </message>
    <message>
        <source>Restore data error</source>
        <translation>Erro ao restaurar os dados</translation>
    </message>
    <message>
        <source>Restore data done</source>
        <translation>Restauro dos dados concluído</translation>
    </message>
    <message>
        <source>All Data Restored

Application needs to restart</source>
        <translation>Todos os dados restaurados

A aplicação tem de ser reiniciada</translation>
    </message>
    <message>
        <source>Load File</source>
        <translation>Carregar ficheiro</translation>
    </message>
    <message>
        <source>This type of file is not supported</source>
        <translation>Este tipo de ficheiro não é suportado</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Cannot find %1 Translation Resource</source>
        <translation>Não foi encontrada a tradução para %1</translation>
    </message>
    <message>
        <source>Added to station list:
%1</source>
        <translation>Adicionado à lista de estações:
%1</translation>
    </message>
    <message>
        <source>Load as Phonebook: %1</source>
        <translation>Carregar como lista telefónica: %1</translation>
    </message>
</context>
<context>
    <name>MicPopup</name>
    <message>
        <source>Microphone</source>
        <translation>Microfone</translation>
    </message>
    <message>
        <source>Current Preset Name</source>
        <translation>Nome da predefinição atual</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Predefinição</translation>
    </message>
    <message>
        <source>Monitor level in dB</source>
        <translation>Nível de monitorização em dB</translation>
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
        <translation>NÍVEL  CUE</translation>
    </message>
    <message>
        <source>STEREO</source>
        <translation>ESTÉREO</translation>
    </message>
    <message>
        <source>Stereo or Mono input</source>
        <translation>Entrada estéreo ou mono</translation>
    </message>
    <message>
        <source>CUE</source>
        <translation>CUE</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitorização</translation>
    </message>
    <message>
        <source>CUE POST OUTPUT FADER</source>
        <translation>CUE PÓS FADER</translation>
    </message>
    <message>
        <source>Pre output monitor</source>
        <translation>Monitorização pré-saída</translation>
    </message>
    <message>
        <source>MUTE</source>
        <translation>MUDO</translation>
    </message>
    <message>
        <source>Mute Microphone</source>
        <translation>Silenciar microfone</translation>
    </message>
    <message>
        <source>LO CUT</source>
        <translation>CORTA GRAVES</translation>
    </message>
    <message>
        <source>Lo Cut filter</source>
        <translation>Filtro corta-graves</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Options</source>
        <translation>Opções</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>User Data:</source>
        <translation>Dados do utilizador:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Cópia de segurança</translation>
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
        <translation>Tema escuro</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Procurar atualizações automaticamente</translation>
    </message>
    <message>
        <source>Auto Connect on Startup</source>
        <translation>Ligar automaticamente ao iniciar</translation>
    </message>
    <message>
        <source>Call forward automatically</source>
        <translation>Reencaminhar chamadas automaticamente</translation>
    </message>
    <message>
        <source>number On</source>
        <translation>Número de ativação</translation>
    </message>
    <message>
        <source>number on</source>
        <translation>número de ativação</translation>
    </message>
    <message>
        <source>number Off</source>
        <translation>Número de desativação</translation>
    </message>
    <message>
        <source>number off</source>
        <translation>número de desativação</translation>
    </message>
    <message>
        <source>Microphone Fader as Level Control</source>
        <translation>Fader do microfone como controlo de nível</translation>
    </message>
    <message>
        <source>Microphone Fader  lock</source>
        <translation>Bloqueio do fader do microfone</translation>
    </message>
    <message>
        <source>Mic Mute instead of Cue</source>
        <translation>Silenciar micro em vez do cue</translation>
    </message>
    <message>
        <source>Button Guard</source>
        <translation>Proteção de botões</translation>
    </message>
    <message>
        <source>Display network jitter meters</source>
        <translation>Mostrar medidores de jitter da rede</translation>
    </message>
    <message>
        <source>Large Clock Display</source>
        <translation>Relógio grande</translation>
    </message>
    <message>
        <source>Status Light</source>
        <translation>Luz de estado</translation>
    </message>
    <message>
        <source>Enable Phone UI</source>
        <translation>Ativar interface de telefone</translation>
    </message>
    <message>
        <source>TAVO-D Integration</source>
        <translation>Integração TAVO-D</translation>
    </message>
    <message>
        <source>Connection Lost Alert:</source>
        <translation>Alerta de ligação perdida:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Desligado</translation>
    </message>
    <message>
        <source>at 1 second loss</source>
        <translation>após 1 segundo de perda</translation>
    </message>
    <message>
        <source>at 2 seconds</source>
        <translation>após 2 segundos</translation>
    </message>
    <message>
        <source>at 3 seconds</source>
        <translation>após 3 segundos</translation>
    </message>
    <message>
        <source>at 4 seconds</source>
        <translation>após 4 segundos</translation>
    </message>
    <message>
        <source>at 5 seconds</source>
        <translation>após 5 segundos</translation>
    </message>
    <message>
        <source>Network interface</source>
        <translation>Interface de rede</translation>
    </message>
    <message>
        <source>Logging level :</source>
        <translation>Nível de registo :</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>NENHUM</translation>
    </message>
    <message>
        <source>CALLS</source>
        <translation>CHAMADAS</translation>
    </message>
    <message>
        <source>EVENTS</source>
        <translation>EVENTOS</translation>
    </message>
    <message>
        <source>DETAILED</source>
        <translation>DETALHADO</translation>
    </message>
    <message>
        <source>Keep log file:</source>
        <translation>Manter ficheiro de registo:</translation>
    </message>
    <message>
        <source>per Session</source>
        <translation>por sessão</translation>
    </message>
    <message>
        <source>per Day</source>
        <translation>por dia</translation>
    </message>
    <message>
        <source>per 2 Days</source>
        <translation>por 2 dias</translation>
    </message>
    <message>
        <source>per Week</source>
        <translation>por semana</translation>
    </message>
    <message>
        <source>per Month</source>
        <translation>por mês</translation>
    </message>
    <message>
        <source>per Year</source>
        <translation>por ano</translation>
    </message>
    <message>
        <source>Indefinitly</source>
        <translation>Sem limite</translation>
    </message>
    <message>
        <source>Show Files</source>
        <translation>Mostrar ficheiros</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Configuração</translation>
    </message>
    <message>
        <source>Last loaded:</source>
        <translation>Último carregamento:</translation>
    </message>
    <message>
        <source>Reload remote configuration</source>
        <translation>Recarregar configuração remota</translation>
    </message>
    <message>
        <source>Default Phonebook:</source>
        <translation>Lista telefónica predefinida:</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>phonebook url</source>
        <translation>URL da lista telefónica</translation>
    </message>
    <message>
        <source>user</source>
        <translation>utilizador</translation>
    </message>
    <message>
        <source>phonebook user</source>
        <translation>utilizador da lista telefónica</translation>
    </message>
    <message>
        <source>password</source>
        <translation>palavra-passe</translation>
    </message>
    <message>
        <source>phonebook password</source>
        <translation>palavra-passe da lista telefónica</translation>
    </message>
    <message>
        <source>Load now</source>
        <translation>Carregar agora</translation>
    </message>
    <message>
        <source>Reload at startup</source>
        <translation>Recarregar ao iniciar</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Gravação</translation>
    </message>
    <message>
        <source>Recording Stream:</source>
        <translation>Fluxo gravado:</translation>
    </message>
    <message>
        <source>Record return stream</source>
        <translation>Gravar fluxo de retorno</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Gravação automática</translation>
    </message>
    <message>
        <source>Auto load recordings for Playing</source>
        <translation>Carregar automaticamente as gravações para reprodução</translation>
    </message>
    <message>
        <source>Play loaded file in return stream at auto answer</source>
        <translation>Reproduzir o ficheiro carregado no fluxo de retorno ao atender automaticamente</translation>
    </message>
    <message>
        <source>Recording format</source>
        <translation>Formato de gravação</translation>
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
        <translation>como a estação</translation>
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
        <translation>Localização das gravações:</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>Escolher...</translation>
    </message>
    <message>
        <source>recording location</source>
        <translation>localização das gravações</translation>
    </message>
    <message>
        <source>Edit Fade Type:</source>
        <translation>Tipo de transição:</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Logarítmica</translation>
    </message>
    <message>
        <source>dB Log</source>
        <translation>Logarítmica dB</translation>
    </message>
    <message>
        <source>SIP</source>
        <translation>SIP</translation>
    </message>
    <message>
        <source>Identity</source>
        <translation>Identidade</translation>
    </message>
    <message>
        <source>sip user</source>
        <translation>utilizador SIP</translation>
    </message>
    <message>
        <source>sip password</source>
        <translation>palavra-passe SIP</translation>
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
        <translation>nome apresentado</translation>
    </message>
    <message>
        <source>sip displayname</source>
        <translation>nome apresentado SIP</translation>
    </message>
    <message>
        <source>Use extra identities for incoming calls</source>
        <translation>Usar identidades adicionais para chamadas recebidas</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Nova</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;user&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;utilizador&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;password&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;palavra-passe&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;server&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;servidor&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Use IPV6 when available</source>
        <translation>Usar IPv6 quando disponível</translation>
    </message>
    <message>
        <source>Auto answer</source>
        <translation>Atendimento automático</translation>
    </message>
    <message>
        <source>rtp port</source>
        <translation>porta RTP</translation>
    </message>
    <message>
        <source>Framing timeout</source>
        <translation>Tempo limite das tramas</translation>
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
        <translation>Presença</translation>
    </message>
    <message>
        <source>Which stations</source>
        <translation>Que estações</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Envio</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>New Server</source>
        <translation>Novo servidor</translation>
    </message>
    <message>
        <source>Remove Server</source>
        <translation>Remover servidor</translation>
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
        <translation>pasta</translation>
    </message>
    <message>
        <source>ftp directory</source>
        <translation>pasta FTP</translation>
    </message>
    <message>
        <source>ftp user</source>
        <translation>utilizador FTP</translation>
    </message>
    <message>
        <source>ftp password</source>
        <translation>palavra-passe FTP</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>repórter</translation>
    </message>
    <message>
        <source>country code</source>
        <translation>código do país</translation>
    </message>
    <message>
        <source>ftp country code</source>
        <translation>código do país FTP</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organização</translation>
    </message>
    <message>
        <source>ftp organisation</source>
        <translation>organização FTP</translation>
    </message>
    <message>
        <source>pelk url</source>
        <translation>URL Pelk</translation>
    </message>
    <message>
        <source>pelk user</source>
        <translation>utilizador Pelk</translation>
    </message>
    <message>
        <source>pelk password</source>
        <translation>palavra-passe Pelk</translation>
    </message>
    <message>
        <source>author</source>
        <translation>autor</translation>
    </message>
    <message>
        <source>pelk author</source>
        <translation>autor Pelk</translation>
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
        <translation>utilizador Brimel</translation>
    </message>
    <message>
        <source>brimel password</source>
        <translation>palavra-passe Brimel</translation>
    </message>
    <message>
        <source>brimel organisation</source>
        <translation>organização Brimel</translation>
    </message>
    <message>
        <source>FT</source>
        <translation>FT</translation>
    </message>
    <message>
        <source>Given name</source>
        <translation>Nome próprio</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Surname&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Apelido&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telephone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Telefone&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Story</source>
        <translation>Peça</translation>
    </message>
    <message>
        <source>Cloud Destination</source>
        <translation>Destino na nuvem</translation>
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
        <translation>Rede</translation>
    </message>
    <message>
        <source>Enable UPNP network tools</source>
        <translation>Ativar ferramentas de rede UPnP</translation>
    </message>
    <message>
        <source>For Port-forward Set and Test.&lt;br&gt;Not all routers support UPNP by default, make sure it is &lt;b&gt;also&lt;/b&gt; enabled in your router at least for this computer.</source>
        <translation>Para definir e testar o reencaminhamento de portas.&lt;br&gt;Nem todos os routers suportam UPnP por predefinição: certifique-se de que está &lt;b&gt;também&lt;/b&gt; ativado no router, pelo menos para este computador.</translation>
    </message>
    <message>
        <source>Ember+</source>
        <translation>Ember+</translation>
    </message>
    <message>
        <source>instance name</source>
        <translation>nome da instância</translation>
    </message>
    <message>
        <source>port</source>
        <translation>porta</translation>
    </message>
    <message>
        <source>Test Reachability</source>
        <translation>Testar acessibilidade</translation>
    </message>
    <message>
        <source>Show instance name as Window title</source>
        <translation>Nome da instância como título da janela</translation>
    </message>
    <message>
        <source>Show instance name as Group Tag</source>
        <translation>Nome da instância como etiqueta de grupo</translation>
    </message>
    <message>
        <source>Snap to Grid on Move</source>
        <translation>Ajustar à grelha ao mover</translation>
    </message>
    <message>
        <source>Max Number of columns</source>
        <translation>Número máximo de colunas</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Last 5 Connected</source>
        <translation>Últimas 5 ligadas</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>System Locale (%1)</source>
        <translation>Idioma do sistema (%1)</translation>
    </message>
    <message>
        <source>Microphone as wav</source>
        <translation>Microfone como WAV</translation>
    </message>
    <message>
        <source>Mix as wav</source>
        <translation>Mistura como WAV</translation>
    </message>
    <message>
        <source>Return stream as wav</source>
        <translation>Fluxo de retorno como WAV</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate channels</source>
        <translation>Microfone e fluxo de retorno em canais separados</translation>
    </message>
    <message>
        <source>Microphone and Return stream as separate files</source>
        <translation>Microfone e fluxo de retorno em ficheiros separados</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>A carregar...</translation>
    </message>
    <message>
        <source>Choose location to record to</source>
        <translation>Escolher a localização de gravação</translation>
    </message>
    <message>
        <source>Choose Cloud Directory</source>
        <translation>Escolher a pasta na nuvem</translation>
    </message>
    <message>
        <source>Choose File Destination for Backup</source>
        <translation>Escolher o ficheiro de destino da cópia de segurança</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Arquivo ZIP (*.zip)</translation>
    </message>
    <message>
        <source>Choose Archive File to Restore</source>
        <translation>Escolher o arquivo a restaurar</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinido</translation>
    </message>
    <message>
        <source>This identity is not registered while its user name or password holds a &quot;,&quot;. Remove the &quot;,&quot; to use it.</source>
        <translation>Esta identidade não é registada enquanto o nome de utilizador ou a palavra-passe contiver uma &quot;,&quot;. Remova a &quot;,&quot; para a utilizar.</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Nenhuma configuração disponível</translation>
    </message>
    <message>
        <source>Not yet loaded</source>
        <translation>Ainda não carregada</translation>
    </message>
    <message>
        <source>new</source>
        <translation>novo</translation>
    </message>
    <message>
        <source>Virtual</source>
        <translation>Virtual</translation>
    </message>
    <message>
        <source>System Locale</source>
        <translation>Idioma do sistema</translation>
    </message>
    <message>
        <source>Last loaded: %1</source>
        <translation>Último carregamento: %1</translation>
    </message>
</context>
<context>
    <name>QHttp</name>
    <message>
        <source>Too many redirects</source>
        <translation>Demasiados redirecionamentos</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Redirecionamento inseguro</translation>
    </message>
</context>
<context>
    <name>QNativeSocketEngine</name>
    <message>
        <source>Connection reset by peer</source>
        <translation>Ligação reposta pelo outro lado</translation>
    </message>
    <message>
        <source>Network dropped connection on reset</source>
        <translation>A rede interrompeu a ligação ao repor</translation>
    </message>
</context>
<context>
    <name>QNetworkReply</name>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Erro ao transferir %1 - o servidor respondeu: %2</translation>
    </message>
</context>
<context>
    <name>Redial</name>
    <message>
        <source>Redialing in %1 seconds...</source>
        <translation>A remarcar dentro de %1 segundos...</translation>
    </message>
</context>
<context>
    <name>RemoteConfig</name>
    <message>
        <source>Downloaded configuration successfully</source>
        <translation>Configuração transferida com êxito</translation>
    </message>
    <message>
        <source>No configuration available</source>
        <translation>Nenhuma configuração disponível</translation>
    </message>
</context>
<context>
    <name>SettingsBackup</name>
    <message>
        <source>SET inisettings actpath FIRST</source>
        <translation>Defina primeiro inisettings actpath</translation>
    </message>
    <message>
        <source>Cannot create archive %1</source>
        <translation>Não é possível criar o arquivo %1</translation>
    </message>
    <message>
        <source>Cannot create settings %1</source>
        <translation>Não é possível criar as definições %1</translation>
    </message>
    <message>
        <source>Cannot close the archive</source>
        <translation>Não é possível fechar o arquivo</translation>
    </message>
    <message>
        <source>SET inisettings datapath actpath FIRST</source>
        <translation>Defina primeiro inisettings datapath actpath</translation>
    </message>
    <message>
        <source>The archive holds more than %1 entries. Nothing was restored.</source>
        <translation>O arquivo contém mais de %1 entradas. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>Not a orva backup archive !</source>
        <translation>Não é um arquivo de cópia de segurança orva!</translation>
    </message>
    <message>
        <source>Corrupt zip archive</source>
        <translation>Arquivo zip danificado</translation>
    </message>
    <message>
        <source>Cannot restore settings from %1</source>
        <translation>Não é possível restaurar as definições de %1</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name leads out of the data folder: %1. Nothing was restored.</source>
        <translation>O arquivo contém uma entrada cujo nome sai da pasta de dados: %1. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is not allowed (empty, too long, or leading out of the data folder). Nothing was restored.</source>
        <translation>O arquivo contém uma entrada com um nome não permitido (vazio, demasiado longo ou que sai da pasta de dados). Nada foi restaurado.</translation>
    </message>
    <message>
        <source>The archive entry %1 is larger than %2 MiB. Nothing was restored.</source>
        <translation>A entrada do arquivo %1 é maior que %2 MiB. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>The archive&apos;s entries together are larger than %1 MiB. Nothing was restored.</source>
        <translation>As entradas do arquivo juntas são maiores que %1 MiB. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>The archive holds a symbolic link (%1), which no backup holds. Nothing was restored.</source>
        <translation>O arquivo contém uma ligação simbólica (%1), algo que nenhuma cópia de segurança contém. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name contains a control character: %1. Nothing was restored.</source>
        <translation>O arquivo contém uma entrada cujo nome contém um carácter de controlo: %1. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>The archive holds an entry whose name is too long for the file system: %1. Nothing was restored.</source>
        <translation>O arquivo contém uma entrada cujo nome é demasiado longo para o sistema de ficheiros: %1. Nada foi restaurado.</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup settings to %2</source>
        <translation>Erro de arquivo %1, não é possível guardar as definições em %2</translation>
    </message>
    <message>
        <source>Archive error %1, Cannot backup %2</source>
        <translation>Erro de arquivo %1, não é possível guardar %2</translation>
    </message>
</context>
<context>
    <name>Upload</name>
    <message>
        <source>Upload</source>
        <translation>Envio</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>nome do ficheiro</translation>
    </message>
    <message>
        <source>server</source>
        <translation>servidor</translation>
    </message>
    <message>
        <source>codec</source>
        <translation>codec</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>taxa de bits</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>ficheiro BWF</translation>
    </message>
    <message>
        <source>reporter</source>
        <translation>repórter</translation>
    </message>
    <message>
        <source>description</source>
        <translation>descrição</translation>
    </message>
    <message>
        <source>country</source>
        <translation>país</translation>
    </message>
    <message>
        <source>organisation</source>
        <translation>organização</translation>
    </message>
    <message>
        <source>department</source>
        <translation>departamento</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ocultar</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>A criar o ficheiro: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Não é possível criar o ficheiro a transferir</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Parado</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>A ligar...</translation>
    </message>
    <message>
        <source>Uploading: </source>
        <translation>A enviar: </translation>
    </message>
    <message>
        <source>Upload ready: </source>
        <translation>Envio concluído: </translation>
    </message>
    <message>
        <source>FTP error: The server stopped answering</source>
        <translation>Erro de FTP: O servidor deixou de responder</translation>
    </message>
    <message>
        <source>FTP error: %1</source>
        <translation>Erro de FTP: %1</translation>
    </message>
    <message>
        <source>FTP error: The server did not take the whole file</source>
        <translation>Erro de FTP: O servidor não recebeu o ficheiro inteiro</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>About Info</source>
        <translation>Informações</translation>
    </message>
    <message>
        <source>Halvorn</source>
        <translation>Halvorn</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>&lt;span&gt;Made with care by &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</source>
        <translation>&lt;span&gt;Feito com cuidado pela &lt;b&gt;Halvorn&lt;/b&gt; &amp;copy; %1&lt;/span&gt;</translation>
    </message>
    <message>
        <source>ORVACAST VK Build %1</source>
        <translation>ORVACAST VK compilação %1</translation>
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
        <translation>Editar estação</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>protocol</source>
        <translation>protocolo</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the protocol to use.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;send and receive a symmetric RTP stream with integrated signalling. Send the same stream on all available active network-interfaces. So when you have a 3G dongle and a WIFI connection, Orva will send 2 streams. This way, if 1 connection breaks up, the studio will still receive the other. In addition to this, Orva will send also streams via IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;and&lt;/span&gt; PV6 if the network-interface and the studio support it.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP is an EBU standard that is basically the same as SIP. You can use N/ACIP in combination with formats like G711, G722 to connect to standard VOIP equipment. Or use other codecs like AAC-HE or MP2 to connect to other N/ACIP compliant codecs.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;Orva can be a source for a Shoutcast internet radio station you operate.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;Orva can be a source for an Icecast internet radio station you operate.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Defina o protocolo a utilizar.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;envia e recebe um fluxo RTP simétrico com sinalização integrada.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;SC-RTP&lt;/span&gt;&lt;br/&gt;envia e recebe um fluxo RTP simétrico com sinalização integrada. Envia o mesmo fluxo em todas as interfaces de rede ativas disponíveis. Assim, se tiver uma pen 3G e uma ligação WIFI, o Orva envia 2 fluxos. Deste modo, se 1 ligação cair, o estúdio continua a receber o outro. Além disso, o Orva envia também fluxos por IPV4 &lt;span style=&quot; text-decoration: underline;&quot;&gt;e&lt;/span&gt; IPV6 se a interface de rede e o estúdio o suportarem.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;N/ACIP é uma norma da EBU que é basicamente igual ao SIP. Pode usar N/ACIP com formatos como G711, G722 para ligar a equipamento VOIP padrão. Ou usar outros codecs como AAC-HE ou MP2 para ligar a outros codecs compatíveis com N/ACIP.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast&lt;/span&gt;&lt;br/&gt;O Orva pode ser a fonte de uma estação de rádio Shoutcast na internet gerida por si.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Icecast&lt;/span&gt;&lt;br/&gt;O Orva pode ser a fonte de uma estação de rádio Icecast na internet gerida por si.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Stream Cloning</source>
        <translation>Clonagem do fluxo</translation>
    </message>
    <message>
        <source>Redial On</source>
        <translation>Remarcação ativa</translation>
    </message>
    <message>
        <source>destination</source>
        <translation>destino</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in the details of the server/codec you want to connect to.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example 192.0.2.10:5004 or studio.example.com:5004&lt;br/&gt;or an SRV DNS record: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;the codec&apos;s name, @ and the SIP server (URL or IP-address of the SIP server), for example studio1@sip.example.com or studio1@192.0.2.20&lt;br/&gt;or the codec&apos;s name alone when there is no SIP server, for example studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast or Icecast&lt;/span&gt;&lt;br/&gt;IP:PORT or URL:PORT, for example stream.example.com:8000 or 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Preencha os dados do servidor/codec a que se pretende ligar.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;RTP&lt;/span&gt;&lt;br/&gt;IP:PORTA ou URL:PORTA, por exemplo 192.0.2.10:5004 ou studio.example.com:5004&lt;br/&gt;ou um registo DNS SRV: SRV:_orva._udp.example.com&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;N/ACIP&lt;/span&gt;&lt;br/&gt;o nome do codec, @ e o servidor SIP (URL ou endereço IP do servidor SIP), por exemplo studio1@sip.example.com ou studio1@192.0.2.20&lt;br/&gt;ou apenas o nome do codec quando não há servidor SIP, por exemplo studio1&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Shoutcast ou Icecast&lt;/span&gt;&lt;br/&gt;IP:PORTA ou URL:PORTA, por exemplo stream.example.com:8000 ou 192.0.2.30:8000&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>stun</source>
        <translation>STUN</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Enter the Stun server addres as URL or IP-address.&lt;/p&gt;&lt;p&gt;Appears only when you choose N/ACIP as Protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Indique o endereço do servidor STUN como URL ou endereço IP.&lt;/p&gt;&lt;p&gt;Só aparece quando escolhe N/ACIP como protocolo.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>title</source>
        <translation>título</translation>
    </message>
    <message>
        <source>user</source>
        <translation>utilizador</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;User can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;O utilizador pode ser usado com os protocolos N/ACIP, Shoutcast ou Icecast.&lt;/p&gt;&lt;p&gt;Estas são as SUAS credenciais de acesso.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinido</translation>
    </message>
    <message>
        <source>password</source>
        <translation>palavra-passe</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Password can be used with N/ACIP, Shoutcast or Icecast protocol.&lt;/p&gt;&lt;p&gt;These are YOUR Logon credentials.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;A palavra-passe pode ser usada com os protocolos N/ACIP, Shoutcast ou Icecast.&lt;/p&gt;&lt;p&gt;Estas são as SUAS credenciais de acesso.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>mount</source>
        <translation>ponto de montagem</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a mount name when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Preencha um ponto de montagem quando usar o protocolo Shoutcast ou Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>answer format</source>
        <translation>formato de resposta</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the codec format of the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Selecione o formato de codec do fluxo &lt;span style=&quot; font-weight:600;&quot;&gt;de saída&lt;/span&gt; para o estúdio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>description</source>
        <translation>descrição</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Fill in a description when you use the Shoutcast or Icecast protocol.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Preencha uma descrição quando usar o protocolo Shoutcast ou Icecast.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>frequência de amostragem</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the Sample-rate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Defina a frequência de amostragem do formato de codec selecionado. Para o fluxo &lt;span style=&quot; font-weight:600;&quot;&gt;de saída&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>bitrate</source>
        <translation>taxa de bits</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Set the bitrate of the codec format you select. For the &lt;span style=&quot; font-weight:600;&quot;&gt;outgoing&lt;/span&gt; stream.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Defina a taxa de bits do formato de codec selecionado. Para o fluxo &lt;span style=&quot; font-weight:600;&quot;&gt;de saída&lt;/span&gt;.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>frames</source>
        <translation>tramas</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Select the number of audio frames that will be sent in 1 network packet. This enables you to lower the gross bitrate as transmitted on the internet. With each option you see the resulting gross bitrate Rb and packets per second p/s.&lt;/p&gt;&lt;p&gt;Increasing this number will also increase packet length and therefore the delay also a little, but the lower packetrate will make it easier for the network to carry the data.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Selecione o número de tramas de áudio enviadas em 1 pacote de rede. Isto permite reduzir a taxa de bits bruta transmitida na internet. Em cada opção vê a taxa de bits bruta resultante Rb e os pacotes por segundo p/s.&lt;/p&gt;&lt;p&gt;Aumentar este número aumenta também o comprimento dos pacotes e, por isso, um pouco o atraso, mas a menor taxa de pacotes facilita o transporte dos dados pela rede.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter
buffer(ms)</source>
        <translation>buffer de
jitter (ms)</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;This is the jitter buffer that Orva uses for the &lt;span style=&quot; font-weight:600;&quot;&gt;return&lt;/span&gt; stream.&lt;/p&gt;&lt;p&gt;This will &lt;span style=&quot; font-weight:600;&quot;&gt;not&lt;/span&gt; have any influence on the outgoing stream to the studio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Este é o buffer de jitter que o Orva usa para o fluxo de &lt;span style=&quot; font-weight:600;&quot;&gt;retorno&lt;/span&gt;.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Não&lt;/span&gt; tem qualquer influência no fluxo de saída para o estúdio.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>jitter buffer</source>
        <translation>buffer de jitter</translation>
    </message>
    <message>
        <source>dynamic jitter
buffer(ms)</source>
        <translation>buffer de jitter
dinâmico (ms)</translation>
    </message>
    <message>
        <source>dynamic jitter</source>
        <translation>jitter dinâmico</translation>
    </message>
    <message>
        <source>Talk Back mode ( Push to Talk )</source>
        <translation>Modo talkback (premir para falar)</translation>
    </message>
    <message>
        <source>Auto Record on</source>
        <translation>Gravação automática ativa</translation>
    </message>
    <message>
        <source>VIDEO</source>
        <translation>VÍDEO</translation>
    </message>
    <message>
        <source>resolution</source>
        <translation>resolução</translation>
    </message>
    <message>
        <source>framerate</source>
        <translation>taxa de fotogramas</translation>
    </message>
    <message>
        <source>full frame
interval</source>
        <translation>intervalo de
fotogramas completos</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Port Reachability Test</source>
        <translation>Teste de acessibilidade da porta</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Force format</source>
        <translation>Forçar formato</translation>
    </message>
    <message>
        <source>Follow caller</source>
        <translation>Seguir chamador</translation>
    </message>
    <message>
        <source>Add a station</source>
        <translation>Adicionar uma estação</translation>
    </message>
    <message>
        <source>The %1 is too long: at most %2 bytes can be stored. Please shorten it.</source>
        <translation>O campo %1 é demasiado longo: só podem ser guardados %2 bytes no máximo. Encurte-o.</translation>
    </message>
    <message>
        <source>Default (%1x%2)</source>
        <translation>Predefinida (%1x%2)</translation>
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
        <translation>Recetor RTP multicast</translation>
    </message>
    <message>
        <source>RTP Multicast source</source>
        <translation>Fonte RTP multicast</translation>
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
        <translation>Chamar</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>This station&apos;s audio format cannot be sent. Choose another format in the station editor before calling.</source>
        <translation>O formato de áudio desta estação não pode ser enviado. Escolha outro formato no editor de estações antes de ligar.</translation>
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
        <translation>Atender</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>Reject</source>
        <translation>Rejeitar</translation>
    </message>
</context>
<context>
    <name>chooseaudioio</name>
    <message>
        <source>Select audio I/O</source>
        <translation>Selecionar E/S de áudio</translation>
    </message>
    <message>
        <source>ASIO</source>
        <translation>ASIO</translation>
    </message>
    <message>
        <source>Wasapi Latency</source>
        <translation>Latência WASAPI</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinido</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Input FS = 44100 Hz </source>
        <translation>FS entrada = 44100 Hz </translation>
    </message>
    <message>
        <source>Output FS = 44100 Hz </source>
        <translation>FS saída = 44100 Hz </translation>
    </message>
    <message>
        <source>ASIO device</source>
        <translation>Dispositivo ASIO</translation>
    </message>
    <message>
        <source>ASIO
Control Panel</source>
        <translation>Painel de
controlo ASIO</translation>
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
        <translation>Surround 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Surround 7.1</translation>
    </message>
    <message>
        <source>audio input list</source>
        <translation>lista de entradas de áudio</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Input channel for mono stream:</source>
        <translation>Canal de entrada para o fluxo mono:</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Esquerdo</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Direito</translation>
    </message>
    <message>
        <source>Left+Right</source>
        <translation>Esquerdo+Direito</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Dispositivo de saída</translation>
    </message>
    <message>
        <source>audio output list</source>
        <translation>lista de saídas de áudio</translation>
    </message>
    <message>
        <source>Output channel:</source>
        <translation>Canal de saída:</translation>
    </message>
    <message>
        <source>Both</source>
        <translation>Ambos</translation>
    </message>
    <message>
        <source>Qor settings</source>
        <translation>Definições Qor</translation>
    </message>
    <message>
        <source>Qor Control</source>
        <translation>Controlo Qor</translation>
    </message>
    <message>
        <source>Open Qor Controller App</source>
        <translation>Abrir a aplicação Qor Controller</translation>
    </message>
    <message>
        <source>TAVO settings</source>
        <translation>Definições TAVO</translation>
    </message>
    <message>
        <source>TAVO-D Control</source>
        <translation>Controlo TAVO-D</translation>
    </message>
    <message>
        <source>Open Tavo-D Controller app</source>
        <translation>Abrir a aplicação Tavo-D Controller</translation>
    </message>
    <message>
        <source>Test Mic to Heaphones</source>
        <translation>Testar micro nos auscultadores</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Audio driver type</source>
        <translation>Tipo de controlador de áudio</translation>
    </message>
    <message>
        <source>Standard Windows</source>
        <translation>Windows padrão</translation>
    </message>
    <message>
        <source>Wasapi Shared Mode</source>
        <translation>Modo WASAPI partilhado</translation>
    </message>
    <message>
        <source>Wasapi Exclusive Mode</source>
        <translation>Modo WASAPI exclusivo</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>desativado</translation>
    </message>
    <message>
        <source>removed</source>
        <translation>removido</translation>
    </message>
    <message>
        <source>unplugged</source>
        <translation>desligado</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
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
        <translation>saída</translation>
    </message>
    <message>
        <source>Your currently selected audio %1 is %2:
%3</source>
        <translation>O áudio selecionado (%1) está %2:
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
        <translation>Saída</translation>
    </message>
    <message>
        <source>! Input FS = %1 Hz</source>
        <translation>! FS entrada = %1 Hz</translation>
    </message>
    <message>
        <source>! Output FS = %1 Hz</source>
        <translation>! FS saída = %1 Hz</translation>
    </message>
    <message>
        <source>Samplerates not Equal</source>
        <translation>Frequências de amostragem diferentes</translation>
    </message>
    <message>
        <source>For Wasapi Shared, samplerates of input and output have to be the same !</source>
        <translation>Com WASAPI partilhado, as frequências de amostragem de entrada e saída têm de ser iguais!</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Predefinição do sistema</translation>
    </message>
</context>
<context>
    <name>choosestation</name>
    <message>
        <source>Select a station</source>
        <translation>Selecionar uma estação</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nova</translation>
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
        <translation>limpar</translation>
    </message>
    <message>
        <source>station list</source>
        <translation>lista de estações</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Last used</source>
        <translation>Última utilização</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Phonebook</source>
        <translation>Lista telefónica</translation>
    </message>
    <message>
        <source>No complete answer within %1 s.</source>
        <translation>Sem resposta completa em %1 s.</translation>
    </message>
    <message>
        <source>The server sent no data of the answer for %1 s.</source>
        <translation>O servidor não enviou dados da resposta durante %1 s.</translation>
    </message>
    <message>
        <source>The answer is larger than %1 MiB.</source>
        <translation>A resposta é maior que %1 MiB.</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Erro de transferência</translation>
    </message>
    <message>
        <source>Another phonebook is being loaded. Please try again when it has arrived.</source>
        <translation>Está a ser carregada outra lista telefónica. Tente novamente quando tiver chegado.</translation>
    </message>
    <message>
        <source>Incorrect Phonebook URL</source>
        <translation>URL da lista telefónica incorreto</translation>
    </message>
    <message>
        <source>Open error</source>
        <translation>Erro ao abrir</translation>
    </message>
    <message>
        <source>Phonebook URL</source>
        <translation>URL da lista telefónica</translation>
    </message>
    <message>
        <source>The download of %1 was ended. %2</source>
        <translation>A transferência de %1 foi terminada. %2</translation>
    </message>
    <message>
        <source>The server redirected without naming a target.</source>
        <translation>O servidor redirecionou sem indicar um destino.</translation>
    </message>
    <message>
        <source>The server redirected to a &quot;%1&quot; address, which is not loaded.</source>
        <translation>O servidor redirecionou para um endereço &quot;%1&quot;, que não é carregado.</translation>
    </message>
    <message>
        <source>The server redirected to an address that is not valid.</source>
        <translation>O servidor redirecionou para um endereço inválido.</translation>
    </message>
    <message>
        <source>The server redirected from https to plain http, which is not followed.</source>
        <translation>O servidor redirecionou de https para http simples, o que não é seguido.</translation>
    </message>
    <message>
        <source>The server redirected more than %1 times.</source>
        <translation>O servidor redirecionou mais de %1 vezes.</translation>
    </message>
    <message>
        <source>Filename error</source>
        <translation>Erro no nome do ficheiro</translation>
    </message>
    <message>
        <source>Can not overwrite local phonebook.
Please rename it on your webserver.</source>
        <translation>Não é possível substituir a lista telefónica local.
Mude-lhe o nome no seu servidor web.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. The stored phonebook is kept as it was.</source>
        <translation>A lista telefónica %1 recebida não contém nenhuma estação que este programa consiga ler. A lista telefónica guardada mantém-se como estava.</translation>
    </message>
    <message>
        <source>The phonebook %1 that arrived holds no station this program can read. Nothing was added.</source>
        <translation>A lista telefónica %1 recebida não contém nenhuma estação que este programa consiga ler. Nada foi adicionado.</translation>
    </message>
    <message>
        <source>The phonebook %1 was not added: the list of phonebooks is full.</source>
        <translation>A lista telefónica %1 não foi adicionada: o conjunto de listas telefónicas está cheio.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds more stations than the program keeps, so changes are not written to it.</source>
        <translation>O ficheiro de lista telefónica %1 contém mais estações do que o programa guarda, por isso as alterações não são escritas nele.</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2). It keeps its previous content.</source>
        <translation>Não foi possível escrever o ficheiro de lista telefónica %1 (%2). Mantém o conteúdo anterior.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read, and it could not be kept under another name.</source>
        <translation>O ficheiro de lista telefónica %1 não contém nenhuma estação que este programa consiga ler e não foi possível guardá-lo com outro nome.</translation>
    </message>
    <message>
        <source>The phonebook file %1 holds no station this program can read. It was kept as %2.</source>
        <translation>O ficheiro de lista telefónica %1 não contém nenhuma estação que este programa consiga ler. Foi guardado como %2.</translation>
    </message>
    <message>
        <source>The file %1 could not be read (%2).</source>
        <translation>Não foi possível ler o ficheiro %1 (%2).</translation>
    </message>
    <message>
        <source>The phonebook file %1 could not be written (%2).</source>
        <translation>Não foi possível escrever o ficheiro de lista telefónica %1 (%2).</translation>
    </message>
    <message>
        <source>No phonebook was added from %1: it holds no station this program reads, or the list of phonebooks is full.</source>
        <translation>Nenhuma lista telefónica adicionada a partir de %1: não contém estações que este programa consiga ler, ou o conjunto de listas telefónicas está cheio.</translation>
    </message>
    <message>
        <source>Web links</source>
        <translation>Ligações web</translation>
    </message>
    <message>
        <source>Unsupported codec</source>
        <translation>Codec não suportado</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation>Eliminar estação</translation>
    </message>
    <message>
        <source>Removing &quot;%1&quot;,
Are you sure ?</source>
        <translation>Remover &quot;%1&quot;?
Tem a certeza?</translation>
    </message>
    <message>
        <source>true</source>
        <translation>sim</translation>
    </message>
    <message>
        <source>false</source>
        <translation>não</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>não é um ficheiro</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>em falta</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>maior do que %1 bytes</translation>
    </message>
    <message>
        <source>short write</source>
        <translation>escrita incompleta</translation>
    </message>
    <message>
        <source>the scrambler refused the text</source>
        <translation>o codificador recusou o texto</translation>
    </message>
    <message>
        <source>Can not load phonebook
%1</source>
        <translation>Não é possível carregar a lista telefónica
%1</translation>
    </message>
    <message>
        <source>Check SSL libs
Support SSL:  %1
Lib Version: %2
Lib Build Version: %3</source>
        <translation>Verifique as bibliotecas SSL
SSL suportado:  %1
Versão da biblioteca: %2
Versão de compilação: %3</translation>
    </message>
</context>
<context>
    <name>fileview</name>
    <message>
        <source>Rename</source>
        <translation>Renomear</translation>
    </message>
    <message>
        <source>%1 cannot be renamed to %2: %3</source>
        <translation>%1 não pode ser renomeado para %2: %3</translation>
    </message>
</context>
<context>
    <name>stationpincode</name>
    <message>
        <source>Station PIN code</source>
        <translation>Código PIN da estação</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Estação</translation>
    </message>
    <message>
        <source>PIN code</source>
        <translation>Código PIN</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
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
        <translation>Atualização</translation>
    </message>
    <message>
        <source>A newer version of Orvacast is available: 1.1.7
Do you want to quit Orvacast and download this latest version ?
After downloading you can install Orvacast over the old one.
Version history:</source>
        <translation>Está disponível uma versão mais recente do Orvacast: 1.1.7
Pretende sair do Orvacast e transferir esta versão mais recente?
Após a transferência pode instalar o Orvacast sobre a versão antiga.
Histórico de versões:</translation>
    </message>
    <message>
        <source>history list</source>
        <translation>histórico de versões</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Transferir</translation>
    </message>
    <message>
        <source>Skip this version</source>
        <translation>Ignorar esta versão</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
%3
Version history since your version %4:</source>
        <translation>Está disponível uma versão mais recente do %1: %2
%3
Histórico de versões desde a sua versão %4:</translation>
    </message>
    <message>
        <source>A newer version of %1 is available: %2
Version history since your version %3:</source>
        <translation>Está disponível uma versão mais recente do %1: %2
Histórico de versões desde a sua versão %3:</translation>
    </message>
    <message>
        <source>No browser could open the address
%1
Please open it yourself.</source>
        <translation>Nenhum navegador conseguiu abrir o endereço
%1
Abra-o manualmente.</translation>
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
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nome do ficheiro&lt;span style=&quot; color:#ff0000;&quot;&gt;*&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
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
        <translation>Prioridade</translation>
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
        <translation>Ficheiro BWF</translation>
    </message>
    <message>
        <source>VSat</source>
        <translation>VSat</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Codec de áudio</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Taxa de bits</translation>
    </message>
    <message>
        <source>Replicatorziele</source>
        <translation>Replicatorziele</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Histórico</translation>
    </message>
    <message>
        <source>Titel</source>
        <translation>Título</translation>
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
        <translation>Estado</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>A obter o histórico...</translation>
    </message>
    <message>
        <source>File loaded</source>
        <translation>Ficheiro carregado</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>A criar o ficheiro: </translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Parado</translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Não é possível criar o ficheiro a transferir</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Não é possível iniciar sessão</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>A ligar</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>A enviar</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Sessão iniciada</translation>
    </message>
    <message>
        <source>Can not get transaction ID</source>
        <translation>Não é possível obter o ID da transação</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Erro no envio:%1, estado:%2</translation>
    </message>
    <message>
        <source>Registering upload</source>
        <translation>A registar o envio</translation>
    </message>
    <message>
        <source>Error at registering upload</source>
        <translation>Erro ao registar o envio</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Concluído !</translation>
    </message>
    <message>
        <source>SSL certificate error:
%1</source>
        <translation>Erro de certificado SSL:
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
        <translation>Nome do ficheiro</translation>
    </message>
    <message>
        <source>Box</source>
        <translation>Caixa</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrição</translation>
    </message>
    <message>
        <source>Remarks</source>
        <translation>Observações</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Taxa de bits</translation>
    </message>
    <message>
        <source>BWF</source>
        <translation>BWF</translation>
    </message>
    <message>
        <source>BWF file</source>
        <translation>Ficheiro BWF</translation>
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
        <translation>Histórico</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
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
        <translation>Concluído</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>Getting history...</source>
        <translation>A obter o histórico...</translation>
    </message>
    <message>
        <source>Creating the file: </source>
        <translation>A criar o ficheiro: </translation>
    </message>
    <message>
        <source>Can not create the file to transfer</source>
        <translation>Não é possível criar o ficheiro a transferir</translation>
    </message>
    <message>
        <source>Creating box...</source>
        <translation>A criar a caixa...</translation>
    </message>
    <message>
        <source>Send file metadata...</source>
        <translation>A enviar os metadados do ficheiro...</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>A ligar</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>A enviar</translation>
    </message>
    <message>
        <source>Finishing upload...</source>
        <translation>A concluir o envio...</translation>
    </message>
    <message>
        <source>Error at upload:%1, status:%2</source>
        <translation>Erro no envio:%1, estado:%2</translation>
    </message>
    <message>
        <source>Can not log in</source>
        <translation>Não é possível iniciar sessão</translation>
    </message>
    <message>
        <source>Error at getting destinations:%1, status:%2</source>
        <translation>Erro ao obter os destinos:%1, estado:%2</translation>
    </message>
    <message>
        <source>Error at history:%1, status:%2</source>
        <translation>Erro no histórico:%1, estado:%2</translation>
    </message>
    <message>
        <source>Error at creating box</source>
        <translation>Erro ao criar a caixa</translation>
    </message>
    <message>
        <source>Error at post file metadata</source>
        <translation>Erro ao enviar os metadados do ficheiro</translation>
    </message>
    <message>
        <source>Error at uploading</source>
        <translation>Erro durante o envio</translation>
    </message>
    <message>
        <source>Error at finishing box</source>
        <translation>Erro ao concluir a caixa</translation>
    </message>
    <message>
        <source>Ready !</source>
        <translation>Concluído !</translation>
    </message>
</context>
<context>
    <name>uploadFT</name>
    <message>
        <source>File Transfer</source>
        <translation>Transferência de ficheiros</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Adicionar ficheiros</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Ficheiros</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Caminho</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Áudio</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagem</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>Metadaten</source>
        <translation>Metadados</translation>
    </message>
    <message>
        <source>Audiocodec</source>
        <translation>Codec de áudio</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Título</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Given name&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Nome próprio&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Surname</source>
        <translation>Apelido</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Telefone</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comentário</translation>
    </message>
    <message>
        <source>Targets</source>
        <translation>Destinos</translation>
    </message>
    <message>
        <source>Request targets...</source>
        <translation>Pedir destinos...</translation>
    </message>
    <message>
        <source>Files to Transfer</source>
        <translation>Ficheiros a transferir</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>Data / Hora</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Clear History</source>
        <translation>Limpar histórico</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Histórico</translation>
    </message>
    <message>
        <source>Disable SSL only for this Transmission</source>
        <translation>Desativar SSL apenas para esta transmissão</translation>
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
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Try Resend</source>
        <translation>Tentar reenviar</translation>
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
        <translation>Ficheiro adicionado</translation>
    </message>
    <message>
        <source>Error: %1 is not a regular file</source>
        <translation>Erro: %1 não é um ficheiro normal</translation>
    </message>
    <message>
        <source>Error: File %1 is empty</source>
        <translation>Erro: o ficheiro %1 está vazio</translation>
    </message>
    <message>
        <source>Error: transmission of executable not supported</source>
        <translation>Erro: a transmissão de executáveis não é suportada</translation>
    </message>
    <message>
        <source>Please complete required (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;) fields</source>
        <translation>Preencha os campos obrigatórios (&lt;span style=&quot;color:red;&quot;&gt;*&lt;/span&gt;)</translation>
    </message>
    <message>
        <source>Error: Trying again in %1 seconds</source>
        <translation>Erro: nova tentativa dentro de %1 segundos</translation>
    </message>
    <message>
        <source>Transfer stopped by user</source>
        <translation>Transferência parada pelo utilizador</translation>
    </message>
    <message>
        <source>Story Cancelled</source>
        <translation>Peça cancelada</translation>
    </message>
    <message>
        <source>Select Audio to Add</source>
        <translation>Selecionar áudio a adicionar</translation>
    </message>
    <message>
        <source>Audio files (*.wav *.bwf *.opl *.mus *.mp3);Playlist (*.opl);Any (*.*)</source>
        <translation>Ficheiros de áudio (*.wav *.bwf *.opl *.mus *.mp3);Lista de reprodução (*.opl);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select Video to Add</source>
        <translation>Selecionar vídeo a adicionar</translation>
    </message>
    <message>
        <source>Video files (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Any (*.*)</source>
        <translation>Ficheiros de vídeo (*.mp4 *.avi *.3gp *.mv4 *.mpeg *.mkv *.wmv *.mov);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select Image to Add</source>
        <translation>Selecionar imagem a adicionar</translation>
    </message>
    <message>
        <source>Image files (*.png *.gif *.jpg *.bmp *.tiff);Any (*.*)</source>
        <translation>Ficheiros de imagem (*.png *.gif *.jpg *.bmp *.tiff);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select Text File to Add</source>
        <translation>Selecionar ficheiro de texto a adicionar</translation>
    </message>
    <message>
        <source>Text Files (*.txt *.doc *.docx *.odt *.pdf);Any (*.*)</source>
        <translation>Ficheiros de texto (*.txt *.doc *.docx *.odt *.pdf);Todos (*.*)</translation>
    </message>
    <message>
        <source>Select File to Add</source>
        <translation>Selecionar ficheiro a adicionar</translation>
    </message>
    <message>
        <source>Any (*.*)</source>
        <translation>Todos (*.*)</translation>
    </message>
    <message>
        <source>Meta data retrieved from story %1</source>
        <translation>Metadados recuperados da peça %1</translation>
    </message>
    <message>
        <source>Error at upload request, Server replied: %1</source>
        <translation>Erro no pedido de envio, o servidor respondeu: %1</translation>
    </message>
    <message>
        <source>Invalid Response</source>
        <translation>Resposta inválida</translation>
    </message>
    <message>
        <source>Ready, Story sent successfully</source>
        <translation>Pronto, peça enviada com êxito</translation>
    </message>
    <message>
        <source>Error at upload, Server replied: %1</source>
        <translation>Erro no envio, o servidor respondeu: %1</translation>
    </message>
    <message>
        <source>Error at LRA list request, Server replied: %1</source>
        <translation>Erro no pedido da lista LRA, o servidor respondeu: %1</translation>
    </message>
    <message>
        <source>LRA list empty response</source>
        <translation>Lista LRA: resposta vazia</translation>
    </message>
    <message>
        <source>LRA list read error</source>
        <translation>Lista LRA: erro de leitura</translation>
    </message>
    <message>
        <source>SSL certificate Error</source>
        <translation>Erro de certificado SSL</translation>
    </message>
    <message>
        <source>Transferred Files</source>
        <translation>Ficheiros transferidos</translation>
    </message>
</context>
<context>
    <name>xplatform</name>
    <message>
        <source>Incoming call from:
%1</source>
        <translation>Chamada recebida de:
%1</translation>
    </message>
</context>
</TS>
