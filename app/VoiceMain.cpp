// velko-voice: a voice process of VELKO's own, started by the program that speaks through
// libespeak-ng, with its socket on descriptor 3. It takes the voice's name as its argument.
#include "engine/VoiceServer.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    return serveVoice(QByteArray(argv[1]));
}
