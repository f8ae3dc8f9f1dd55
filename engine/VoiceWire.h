#pragma once
#include "engine/SynthRequest.h"
#include "platform/Fd.h"

#include <QByteArray>
#include <optional>

// How a piece travels from SynthWorkers to a voice process (velko-voice): its request encoded
// into an anonymous in-memory file, sent with the writing end of the pipe its sound goes to, as
// two descriptors in one message on the voice process's socket.
namespace VoiceWire {
// Where a voice process finds its socket.
constexpr int socketFd = 3;

// A request's numbers (each set one after a 1, an unset one as a 0), its choices, then its byte
// strings, each after its length and before a NUL.
QByteArray encoded(const SynthRequest& request);
// Read without a copy of its own, straight from the memory it arrives in: the byte strings
// point into `data`. Nothing when the bytes are no request.
std::optional<SynthRequest> decoded(const char* data, qsizetype size);

// Sends a piece's request and pipe, without waiting. False when the voice process takes no more
// pieces (it has ended, or its socket is full).
bool sendPiece(int socket, int request, int pipe);
// Waits for the next piece. False once the other end of the socket has closed.
bool receivePiece(int socket, Fd* request, Fd* pipe);
} // namespace VoiceWire
