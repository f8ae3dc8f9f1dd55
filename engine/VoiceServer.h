#pragma once
#include <QByteArray>

// The work of a voice process, the velko-voice program that SynthWorkers starts with its socket
// on descriptor 3 (linked into that program alone): the library and the voice loaded, then the
// pieces that come on the socket spoken until it closes, each into its pipe. With `servers` > 0,
// that many copies of the loaded process share the socket, each speaking the pieces it takes
// itself and putting its memory back as it was before the first (MemorySnapshot), which spares a
// fork for each piece; with 0, or where that cannot be, a copy is forked for each piece, which
// speaks it and ends.
int serveVoice(const QByteArray& voice, int servers);
