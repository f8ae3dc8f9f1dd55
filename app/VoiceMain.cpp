// velko-voice: a voice process of VELKO's own, started by the program that speaks through
// libespeak-ng, with its socket on descriptor 3. It takes the voice's name as its argument, and
// the number of pieces it speaks at a time (servers, one by default; 0 forks a copy for each).
#include "engine/VoiceServer.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    const int servers = argc == 3 ? std::atoi(argv[2]) : 1;
    return serveVoice(QByteArray(argv[1]), servers);
}
