/*
 * Turns a SynthRequest into a flat little-endian byte string and back, and passes a pair of
 * descriptors over a Unix socket as SCM_RIGHTS data beside one tag byte. encoded and decoded
 * mirror each other field for field, so a change to one must be made in the other in the same
 * order. sendPiece and receivePiece share PieceMessage, whose control buffer holds up to four
 * descriptors, and a received message counts only when it brings exactly two.
 */
#include "engine/VoiceWire.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <vector>

namespace VoiceWire {
namespace {
// One flag byte and one 32-bit number: each of the six optional numbers takes these 5 bytes, 30 in
// all.
constexpr qsizetype numberBytes = 1 + 4;

// A message of one byte, with room for descriptors beside it. Not to be copied: it points into
// itself.
struct PieceMessage {
    char tag = 'P';
    iovec iov{&tag, 1};
    // Room for four descriptors, though a piece carries two; the receiver offers all of it, so a
    // message carrying up to four arrives with every one, and they are then closed.
    alignas(cmsghdr) char space[CMSG_SPACE(4 * sizeof(int))] = {};
    msghdr msg{};
    explicit PieceMessage(size_t room) {
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = space;
        msg.msg_controllen = room;
    }
    PieceMessage(const PieceMessage&) = delete;
};
} // namespace

QByteArray encoded(const SynthRequest& r) {
    QByteArray bytes;
    auto number = [&](qint32 n) {
        char b[4];
        qToLittleEndian(n, b);
        bytes.append(b, 4);
    };
    for (const std::optional<int>& v :
         {r.rate, r.volume, r.pitch, r.wordGap, r.capitals, r.lineLength}) {
        // A request with three empty strings encodes to 30 + 4 + 3 × 5 = 49 bytes.
        bytes.append(char(v.has_value()));
        number(v.value_or(0));
    }
    bytes.append(char(r.punctuation));
    bytes.append(char(r.encoding));
    bytes.append(char(r.ssml));
    bytes.append(char(r.endPause));
    for (const QByteArray* b : {&r.voice, &r.punctuationList, &r.text}) {
        number(qint32(b->size()));
        bytes.append(*b);
        bytes.append('\0');
    }
    return bytes;
}

std::optional<SynthRequest> decoded(const char* data, qsizetype size) {
    SynthRequest r;
    qsizetype at = 0;
    auto number = [&](qint32* n) {
        if (size - at < 4) return false;
        *n = qFromLittleEndian<qint32>(data + at);
        at += 4;
        return true;
    };
    for (std::optional<int>* v :
         {&r.rate, &r.volume, &r.pitch, &r.wordGap, &r.capitals, &r.lineLength}) {
        qint32 n = 0;
        if (size - at < numberBytes) return std::nullopt;
        const bool set = data[at++] != 0;
        number(&n);
        *v = set ? std::optional<int>(n) : std::nullopt;
    }
    if (size - at < 4) return std::nullopt;
    r.punctuation = SynthRequest::Punctuation(data[at]);
    r.encoding = SynthRequest::Encoding(data[at + 1]);
    r.ssml = data[at + 2] != 0;
    r.endPause = data[at + 3] != 0;
    at += 4;
    for (QByteArray* b : {&r.voice, &r.punctuationList, &r.text}) {
        qint32 n = 0;
        // The length must not be negative, and the string plus its NUL must lie within what is
        // left; widening to qsizetype keeps n + 1 from overflowing at the 32-bit maximum.
        if (!number(&n) || n < 0 || size - at < qsizetype(n) + 1) return std::nullopt;
        *b = QByteArray::fromRawData(data + at, n);
        at += n + 1;
    }
    return r;
}

bool sendPiece(int socket, int request, int pipe) {
    PieceMessage m(CMSG_SPACE(2 * sizeof(int)));
    cmsghdr* c = CMSG_FIRSTHDR(&m.msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {request, pipe};
    std::memcpy(CMSG_DATA(c), fds, sizeof fds);
    ssize_t n;
    do {
        // MSG_DONTWAIT turns a full socket into a failure instead of a wait, and MSG_NOSIGNAL
        // makes a closed peer an EPIPE error rather than a SIGPIPE.
        n = ::sendmsg(socket, &m.msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    return n == 1;
}

bool receivePiece(int socket, Fd* request, Fd* pipe) {
    for (;;) {
        PieceMessage m(sizeof PieceMessage::space);
        // MSG_CMSG_CLOEXEC marks the received descriptors close-on-exec as they arrive.
        const ssize_t n = ::recvmsg(socket, &m.msg, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        std::vector<Fd> fds;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m.msg); c; c = CMSG_NXTHDR(&m.msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                fds.emplace_back(fd);
            }
        }
        // Anything else is closed with `fds`, and the next message waited for.
        if (fds.size() == 2) {
            *request = std::move(fds[0]);
            *pipe = std::move(fds[1]);
            return true;
        }
    }
}
} // namespace VoiceWire
