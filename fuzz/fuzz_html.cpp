// HTML pages through gumbo.
#include "fuzz/documentcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReader(readHtml, data, size, "document.html");
}
