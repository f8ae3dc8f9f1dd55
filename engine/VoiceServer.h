#pragma once
#include <QByteArray>

// The work of a voice process, the velko-voice program that SynthWorkers starts with its socket
// on descriptor 3 (linked into that program alone): the library and the voice loaded, then a copy
// forked for each piece that comes on the socket, which speaks the piece into its pipe and ends,
// until the socket closes.
int serveVoice(const QByteArray& voice);
