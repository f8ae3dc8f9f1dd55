// PDF files through poppler.
#include "fuzz/documentcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReader(readPdf, data, size, "document.pdf");
}
