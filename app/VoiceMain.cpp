// velko-voice: a voice process of VELKO's own, started by the program that speaks through
// libespeak-ng, with its socket on descriptor 3. It takes the voice's name as its argument.
#include "engine/SynthWorkers.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    return SynthWorkers::serveVoice(QByteArray(argv[1]));
}
